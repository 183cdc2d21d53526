/*
 * Both functions draw from one shared Mersenne Twister under g_mutex, because every draw changes
 * the engine's state. The engine is built and seeded at the first draw and is never freed.
 */
#include "core/base/random.h"

#include <mutex>
#include <random>

namespace Tulk {

namespace {

std::mutex g_mutex;

std::mt19937_64& generator() {
  static std::mt19937_64* engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return new std::mt19937_64(seed);
  }();
  return *engine;
}

}  // namespace

std::string randomAlphanumeric(std::size_t count) {
  static char const kChars[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Both bounds are inclusive: 62 characters sit at 0 to 61, and the literal's terminator at 62 is
  // never picked.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string out(count, '0');
  std::lock_guard<std::mutex> lock(g_mutex);
  for (std::size_t i = 0; i < count; ++i) out[i] = kChars[pick(generator())];
  return out;
}

std::uint32_t randomUint32() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Keeps the low 32 bits of a 64-bit draw.
  return static_cast<std::uint32_t>(generator()());
}

}  // namespace Tulk
