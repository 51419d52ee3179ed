// The file work's test fixture: a source, a destination of each kind (new,
// existing, a symbolic link, one of two hard links), and the file
// encryption screen run on them through a faulty file system.
#ifndef VELMORA_TESTS_SUPPORT_REPLACE_FIXTURE_H_
#define VELMORA_TESTS_SUPPORT_REPLACE_FIXTURE_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "byte_pipeline.h"
#include "console.h"
#include "faulty_file_system.h"
#include "main.h"
#include "test_files.h"

namespace velmora {

namespace replace_testing {

using test_files::Listing;
using test_files::ReadAll;
using test_files::Shifted;
using test_files::WriteAll;

inline bool IsLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

inline unsigned ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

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
// hard link, is in far/. The source is near/plain.bin.
class ReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_folder_.path().empty());
    root_ = root_folder_.path();
    near_ = root_ + "/near";
    far_ = root_ + "/far";
    tmp_ = root_ + "/tmp";
    full_ = root_ + "/full";
    source_ = near_ + "/plain.bin";
    destination_ = near_ + "/out.vel";
    for (std::size_t i = 0; i < kSourceSize; ++i) {
      plain_ += static_cast<char>((i * 7919) >> 3);
    }
  }
  // Sets the two folders up afresh for a destination of `kind`.
  void Prepare(Kind kind, unsigned source_mode = 0644) {
    Prepare(kind, plain_);
    chmod(source_.c_str(), source_mode);
  }

  // The same, with a source that holds `plain`.
  void Prepare(Kind kind, const std::string& plain) {
    files_.Reset();
    files_.faults.temporary_folders = {tmp_ + "/"};
    for (const std::string* folder : {&near_, &far_, &tmp_, &full_}) {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    }
    mkdir(near_.c_str(), 0755);
    mkdir(far_.c_str(), 0755);
    mkdir(tmp_.c_str(), 0700);
    mkdir(full_.c_str(), 0700);
    WriteAll(source_, plain);
    switch (kind) {
      case kNew: break;
      case kExisting: WriteAll(destination_, kOld); break;
      case kSymbolicLink:
        WriteAll(far_ + "/target.vel", kOld);
        ASSERT_EQ(symlink("../far/target.vel", destination_.c_str()), 0);
        break;
      case kHardLink:
        WriteAll(destination_, kOld);
        ASSERT_EQ(link(destination_.c_str(), (far_ + "/other.vel").c_str()), 0);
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

  // Large enough for the byte loop's two stages: four blocks and a part.
  static constexpr std::size_t kSourceSize = kTwoStageMinimum + 1000;
  const std::string kOld = "old content, to be kept\n";
  SystemFileSystem system_;
  FaultyFileSystem files_{system_};
  test_files::ScratchFolder root_folder_;  // and all it holds, whatever ends
  std::string root_, near_, far_, tmp_, full_, source_, destination_, plain_;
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
