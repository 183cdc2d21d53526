// A plain program around one fuzz target, for the test suite: runs every
// file of the folders (or the files) given through the target once, in name
// order, naming each before it runs, so that a case that crashes names
// itself. Exits 0 when every case ran; 1 when a path cannot be read or
// holds no case.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

namespace {

bool readFile(std::filesystem::path const& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> cases;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path const given(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(given, error)) {
      for (auto const& entry : std::filesystem::directory_iterator(given, error))
        if (entry.is_regular_file(error)) cases.push_back(entry.path());
    } else {
      cases.push_back(given);
    }
    if (error) {
      std::cerr << given << ": " << error.message() << std::endl;
      return 1;
    }
  }
  if (cases.empty()) {
    std::cerr << "no cases given" << std::endl;
    return 1;
  }
  std::sort(cases.begin(), cases.end());
  for (auto const& path : cases) {
    std::string bytes;
    if (!readFile(path, &bytes)) {
      std::cerr << path << ": cannot be read" << std::endl;
      return 1;
    }
    std::cout << path.string() << std::endl;
    LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
  }
  std::cout << cases.size() << " cases ran" << std::endl;
  return 0;
}
