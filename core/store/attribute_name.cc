#include "core/store/attribute_name.h"

#include <array>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace Base {

namespace {

// The process's names; never destroyed, since values may still be made
// while the process ends.
struct NameTable {
  std::mutex mutex;
  std::unordered_set<std::string> names;  // nodes never move
};

NameTable& table() {
  static NameTable* const names = new NameTable;
  return *names;
}

std::string const* intern(char const* data, std::size_t size) {
  std::string_view const text(data, size);
  std::size_t const hash = std::hash<std::string_view>()(text);
  // Each thread remembers the names it met last, so reading a library's
  // records takes the table's lock only for the first few.
  thread_local std::array<std::string const*, 64> recent = {};
  std::string const*& slot = recent[hash % recent.size()];
  if (slot && std::string_view(*slot) == text) return slot;
  NameTable& names = table();
  std::lock_guard<std::mutex> lock(names.mutex);
  slot = &*names.names.emplace(data, size).first;
  return slot;
}

}  // namespace

AttributeName::AttributeName(std::string const& name)
    : _name(intern(name.data(), name.size())) {}

AttributeName::AttributeName(char const* name)
    : _name(intern(name, std::strlen(name))) {}

AttributeName::AttributeName(char const* data, std::size_t size)
    : _name(intern(data, size)) {}

}  // namespace Base
