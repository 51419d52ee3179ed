// What the tests of the file work need of the file system: whole files
// read and written, a folder's names, a scratch folder that goes with the
// test however it ends, and the byte shift as a table made without the
// program's arithmetic.
#ifndef VELMORA_TESTS_SUPPORT_TEST_FILES_H_
#define VELMORA_TESTS_SUPPORT_TEST_FILES_H_

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <set>
#include <string>

namespace velmora {

namespace test_files {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `folder`, "." and ".." left out.
inline std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

// A new empty folder in the system's temporary folder, removed with all
// it holds when it goes, a failed assertion included. Empty path when none
// could be made. A name is tried until one is free, as mkdtemp does, in a
// form the Windows build has too.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::random_device seed;
    std::mt19937_64 draw(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto folder =
          temporary / ("velmora-test." + std::to_string(draw() % 1000000000));
      if (std::filesystem::create_directory(folder, error)) {
        path_ = folder.string();
        return;
      }
      if (error) return;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What shifting by `shift` makes of each byte value, found without
// arithmetic on the bytes: the 256 values in order, turned `shift` places,
// as the wheel of a cipher disc turns.
inline std::array<unsigned char, 256> Wheel(unsigned char shift) {
  std::array<unsigned char, 256> wheel;
  std::iota(wheel.begin(), wheel.end(), 0);
  std::rotate(wheel.begin(), wheel.begin() + shift, wheel.end());
  return wheel;
}

// `bytes` turned by the wheel of `shift`.
inline std::string Shifted(std::string bytes, unsigned char shift) {
  const auto wheel = Wheel(shift);
  std::transform(bytes.begin(), bytes.end(), bytes.begin(), [&](char c) {
    return static_cast<char>(wheel[static_cast<unsigned char>(c)]);
  });
  return bytes;
}

}  // namespace test_files

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_TEST_FILES_H_
