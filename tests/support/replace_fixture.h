// The file work's test fixture: a source, a destination of each kind (new,
// existing, a symbolic link, one of two hard links), and the file
// encryption screen run on them through a faulty file system over one in
// memory, on every platform.
#ifndef VELMORA_TESTS_SUPPORT_REPLACE_FIXTURE_H_
#define VELMORA_TESTS_SUPPORT_REPLACE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "byte_loop.h"
#include "console.h"
#include "faulty_file_system.h"
#include "main.h"
#include "memory_file_system.h"
#include "test_files.h"

namespace velmora {
namespace replace_testing {

using test_files::Shifted;

// The destination as the user finds it before the screen runs.
enum Kind { kNew, kExisting, kSymbolicLink, kHardLink };

inline const char* KindName(Kind kind) {
  switch (kind) {
    case kNew: return "new";
    case kExisting: return "existing";
    case kSymbolicLink: return "symbolic link";
    case kHardLink: return "hard link";
  }
  return "";
}

// The destination typed is near/out.vel; its link's target, or its other
// hard link, is in far/. The source is near/plain.bin. The temporary folder
// is tmp/; full/ a temporary folder with no room, where a test wants one.
// The state folder, home/.local/state/velmora/, is made by the program.
class ReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < kSourceSize; ++i) {
      plain_ += static_cast<char>((i * 7919) >> 3);
    }
  }

  // Sets the folders up afresh for a destination of `kind`, the source's
  // bits `source_mode`.
  void Prepare(Kind kind, unsigned source_mode = 0644) {
    Prepare(kind, plain_);
    memory_.SetMode(source_, source_mode);
  }

  // The same, with a source that holds `plain`.
  void Prepare(Kind kind, const std::string& plain) {
    memory_.Reset();
    files_.Reset();
    files_.faults.temporary_folders = {tmp_ + "/"};
    for (const std::string* folder :
         {&root_, &near_, &far_, &tmp_, &full_, &home_}) {
      memory_.AddFolder(*folder);
    }
    memory_.state_folder = state_ + "/";
    memory_.WriteFile(source_, plain);
    switch (kind) {
      case kNew: break;
      case kExisting: memory_.WriteFile(destination_, kOld); break;
      case kSymbolicLink:
        memory_.WriteFile(far_ + "/target.vel", kOld);
        memory_.SymbolicLink(destination_, "../far/target.vel");
        break;
      case kHardLink:
        memory_.WriteFile(destination_, kOld);
        memory_.HardLink(destination_, far_ + "/other.vel");
        break;
    }
    near_before_ = Listing(near_);
    far_before_ = Listing(far_);
  }

  // Encrypts `source` into the destination with key 1, then answers 1 at
  // the follow-up prompt. Gives back what the screen wrote after its
  // "Cryptage..." line (or its message for a source that cannot be
  // opened), and the exit status.
  std::pair<std::string, int> Encrypt(const std::string& source) {
    return EncryptThrough(files_, source);
  }

  // The same, the file screens working on `files`.
  std::pair<std::string, int> EncryptThrough(FileSystem& files,
                                             const std::string& source) {
    std::istringstream in("3\n" + source + "\n" + destination_ + "\n1\n1\n");
    std::ostringstream out;
    UseConsoleStreams(in, out);
    const int status = MainLoop(files);
    const std::string screen = out.str();
    const std::string no_source =
        "Erreur d'ouverture fichier. Le fichier existe t'il?\n";
    if (screen.find(no_source) != std::string::npos) return {no_source, status};
    const std::string converting = "Cryptage...\n\n";
    const std::size_t start = screen.find(converting);
    const std::size_t end = screen.find("\n0)Menu - 1)Quitter", start);
    if (start == std::string::npos || end == std::string::npos) {
      return {screen, status};
    }
    const std::size_t after = start + converting.size();
    return {screen.substr(after, end - after), status};
  }

  // The file that holds the destination's content: a link's target.
  std::string Holder(Kind kind) const {
    return kind == kSymbolicLink ? far_ + "/target.vel" : destination_;
  }

  // The files in memory, as a test looks at them.
  std::string ReadAll(const std::string& path) const {
    return memory_.Contents(path);
  }
  std::set<std::string> Listing(const std::string& folder) const {
    return memory_.Listing(folder);
  }
  bool IsLink(const std::string& path) const { return memory_.IsLink(path); }
  unsigned ModeOf(const std::string& path) const { return memory_.Mode(path); }
  std::uint64_t InodeOf(const std::string& path) const {
    return memory_.Index(path);
  }

  // Large enough for the byte loop's two stages: four blocks and a part.
  static constexpr std::size_t kSourceSize = kTwoStageMinimum + 1000;
  const std::string kOld = "old content, to be kept\n";
  MemoryFileSystem memory_;
  FaultyFileSystem files_{memory_};
  const std::string root_ = "/velmora";
  const std::string near_ = root_ + "/near";
  const std::string far_ = root_ + "/far";
  const std::string tmp_ = root_ + "/tmp";
  const std::string full_ = root_ + "/full";
  const std::string home_ = root_ + "/home";
  const std::string state_ = home_ + "/.local/state/velmora";
  const std::string source_ = near_ + "/plain.bin";
  const std::string destination_ = near_ + "/out.vel";
  std::string plain_;
  std::set<std::string> near_before_, far_before_;
};

inline const char kSuccess[] =
    "Creation du fichier final...\n"
    "Enregistrement du fichier...\n"
    "Fermeture fichiers...\n"
    "\n"
    "Cryptage fichier termine avec succes.\n";

inline const Kind kKinds[] = {kNew, kExisting, kSymbolicLink, kHardLink};

}  // namespace replace_testing
}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_REPLACE_FIXTURE_H_
