// Fuzz target: the whole program, in-process, with arbitrary bytes as its
// standard input. The file screens are confined to a scratch folder: a path
// that could leave it (absolute, or with a ".." component) counts as a file
// that cannot be opened. Every run must end, at "0) Quitter", "1)Quitter" or
// the end of the input, with one of the program's exit statuses.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "file_system.h"
#include "forwarding_file_system.h"
#include "main.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// What a path outside the scratch folder meets: no such file.
Status Outside() { return Status::Refused(Cause::kNotFound); }

bool StaysInScratch(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The system's file system, confined to the scratch folder.
class ConfinedFileSystem final : public ForwardingFileSystem {
 public:
  explicit ConfinedFileSystem(FileSystem& system)
      : ForwardingFileSystem(system) {}

  Status OpenForReading(const char* path, FileHandle* file) override {
    return StaysInScratch(path) ? inner_.OpenForReading(path, file) : Outside();
  }
  Status OpenForWriting(const char* path, FileHandle* file) override {
    return StaysInScratch(path) ? inner_.OpenForWriting(path, file) : Outside();
  }
  Status CreateNew(const char* path, FileHandle* file) override {
    return StaysInScratch(path) ? inner_.CreateNew(path, file) : Outside();
  }
  Status CreateUnnamed(const char* folder, FileHandle* file) override {
    return folder[0] == '\0' || StaysInScratch(folder)
               ? inner_.CreateUnnamed(folder, file)
               : Outside();
  }
  Status NameUnnamed(FileHandle file, const char* path) override {
    return StaysInScratch(path) ? inner_.NameUnnamed(file, path) : Outside();
  }
  Status OpenAgain(FileHandle file, const char* path,
                   FileHandle* again) override {
    return inner_.OpenAgain(file, StaysInScratch(path) ? path : "", again);
  }
  // No temporary folder outside the scratch folder.
  std::vector<std::string> TemporaryFolders() override { return {}; }
};

SystemFileSystem system_files;
ConfinedFileSystem confined_files(system_files);

// The scratch folder as every run finds it: a small file with awkward
// bytes, an empty one, a hard and a symbolic link to the first, a folder.
void ResetScratch() {
  for (const auto& entry : fs::directory_iterator(fs::current_path())) {
    fs::remove_all(entry.path());
  }
  std::ofstream("a", std::ios::binary) << std::string("ab\0\r\n\x1a\xff", 7);
  std::ofstream empty("b", std::ios::binary);
  fs::create_hard_link("a", "h");
  fs::create_symlink("a", "l");
  fs::create_directory("d");
}

char scratch[] = "/tmp/velmora-fuzz.XXXXXX";

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(velmora::scratch) == nullptr || chdir(velmora::scratch) != 0)
    std::abort();
  std::atexit(velmora::RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  velmora::ResetScratch();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  velmora::UseConsoleStreams(in, out);
  const int status = velmora::MainLoop(velmora::confined_files);
  if (status < 0 || status > 2) std::abort();
  return 0;
}
