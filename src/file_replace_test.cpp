// Replacing a destination all or nothing, whatever the destination is (new,
// an existing file, a symbolic link, one of several hard links) and
// whatever fails (a read, a write at any byte, the close, the rename):
// afterwards the destination is as it was, no stray file is left in either
// folder, and the run ends with status 2. Test doubles of the file calls
// inject the failures.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "console.h"
#include "file.h"
#include "main.h"

namespace {

// What the doubles let through before they fail; SIZE_MAX never fails.
struct Faults {
  std::size_t read_budget = SIZE_MAX;
  std::size_t write_budget = SIZE_MAX;
  bool fail_close = false;  // of the file written
  bool fail_rename = false;
  bool refuse_temporary = false;  // as a folder without write permission
};

Faults faults;
FileHandle written = kNoFile;  // the file the screen opened last to write

FileHandle TrackedOpenForWriting(const char* path, OpenError* error) {
  written = OpenFileForWriting(path, error);
  return written;
}

FileHandle TrackedCreateNew(const char* path, OpenError* error) {
  if (faults.refuse_temporary &&
      std::string(path).find(".velmora-") != std::string::npos) {
    *error = kOpenNotAllowed;
    return kNoFile;
  }
  const FileHandle file = CreateNewFile(path, error);
  if (file != kNoFile) written = file;
  return file;
}

long FailingRead(FileHandle file, unsigned char* data, std::size_t size) {
  if (faults.read_budget == 0) return -1;
  const long n = ReadFromFile(file, data, std::min(size, faults.read_budget));
  if (n > 0) faults.read_budget -= static_cast<std::size_t>(n);
  return n;
}

bool FailingWrite(FileHandle file, const unsigned char* data,
                  std::size_t size) {
  const std::size_t n = std::min(size, faults.write_budget);
  faults.write_budget -= n;
  return WriteToFile(file, data, n) && n == size;
}

bool FailingClose(FileHandle file) {
  return CloseFile(file) && !(faults.fail_close && file == written);
}

bool FailingRename(const char* from, const char* to) {
  return !faults.fail_rename && RenameOver(from, to);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

bool IsLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

unsigned ModeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::string Shifted(const std::string& bytes, unsigned char shift) {
  std::string result = bytes;
  std::transform(result.begin(), result.end(), result.begin(), [&](char c) {
    return static_cast<char>(static_cast<unsigned char>(c) + shift);
  });
  return result;
}

void RemoveFolder(const std::string& folder) {
  for (const std::string& name : Listing(folder)) {
    unlink((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
}

// The destination as the user finds it before the screen runs.
enum Kind { kNew, kExisting, kSymbolicLink, kHardLink };

const char* KindName(Kind kind) {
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
    char root[] = "/tmp/velmora-replace.XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    near_ = root_ + "/near";
    far_ = root_ + "/far";
    source_ = near_ + "/plain.bin";
    destination_ = near_ + "/out.vel";
    for (std::size_t i = 0; i < kSourceSize; ++i) {
      plain_ += static_cast<char>((i * 7919) >> 3);
    }
    faults = Faults();
    SetFileCalls({OpenFileForReading, TrackedOpenForWriting, TrackedCreateNew,
                  FailingRead, FailingWrite, FailingClose, FailingRename});
  }
  void TearDown() override {
    SetFileCalls(PlatformFileCalls());
    RemoveFolder(near_);
    RemoveFolder(far_);
    rmdir(root_.c_str());
  }

  // Sets the two folders up afresh for a destination of `kind`.
  void Prepare(Kind kind, unsigned source_mode = 0644) {
    faults = Faults();
    RemoveFolder(near_);
    RemoveFolder(far_);
    mkdir(near_.c_str(), 0755);
    mkdir(far_.c_str(), 0755);
    WriteAll(source_, plain_);
    chmod(source_.c_str(), source_mode);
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
  // "Cryptage..." line, and the exit status.
  std::pair<std::string, int> Encrypt(const std::string& source) {
    std::istringstream in("3\n" + source + "\n" + destination_ + "\n1\n1\n");
    std::ostringstream out;
    UseConsoleStreams(in, out);
    const int status = MainLoop();
    const std::string screen = out.str();
    const std::size_t start = screen.find("Cryptage...\n\n");
    const std::size_t end = screen.find("\n0)Menu - 1)Quitter");
    if (start == std::string::npos || end == std::string::npos) {
      return {screen, status};
    }
    return {screen.substr(start + 13, end - start - 13), status};
  }

  // The file that holds the destination's content: a link's target.
  std::string Holder(Kind kind) const {
    return kind == kSymbolicLink ? far_ + "/target.vel" : destination_;
  }

  static constexpr std::size_t kSourceSize = 3 * kFileBlockSize + 1000;
  const std::string kOld = "old content, to be kept\n";
  std::string root_, near_, far_, source_, destination_, plain_;
  std::set<std::string> near_before_, far_before_;
};

const char kSuccess[] =
    "Creation du fichier final...\n"
    "Enregistrement du fichier...\n"
    "Fermeture fichiers...\n"
    "\n"
    "Cryptage fichier termine avec succes.\n";

const Kind kKinds[] = {kNew, kExisting, kSymbolicLink, kHardLink};

TEST_F(ReplaceTest, EachKindOfDestinationReceivesTheWholeResult) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind);
    const auto [screen, status] = Encrypt(source_);
    EXPECT_EQ(screen, kSuccess);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadAll(Holder(kind)) == Shifted(plain_, 1));
    EXPECT_EQ(IsLink(destination_), kind == kSymbolicLink);
    if (kind == kHardLink) {
      EXPECT_EQ(ReadAll(far_ + "/other.vel"), kOld);
    }
    std::set<std::string> near_after = near_before_;
    near_after.insert("out.vel");
    EXPECT_EQ(Listing(near_), near_after);
    EXPECT_EQ(Listing(far_), far_before_);
    EXPECT_TRUE(ReadAll(source_) == plain_) << "the source changed";
  }
}

struct FailureCase {
  const char* name;
  Faults faults;
  const char* message;
  bool unreadable_source = false;  // /proc/self/mem: every read fails
};

TEST_F(ReplaceTest, AFailureLeavesEveryKindOfDestinationAsItWas) {
  constexpr std::size_t b = kFileBlockSize;
  const char* kWrite = "Erreur d'ecriture fichier.\n";
  const char* kRead = "Erreur de lecture fichier.\n";
  auto write_fails_at = [](std::size_t n) {
    Faults f;
    f.write_budget = n;
    return f;
  };
  auto read_fails_at = [](std::size_t n) {
    Faults f;
    f.read_budget = n;
    return f;
  };
  Faults close_fails;
  close_fails.fail_close = true;
  Faults rename_fails;
  rename_fails.fail_rename = true;
  const FailureCase cases[] = {
      {"write fails at 0", write_fails_at(0), kWrite},
      {"write fails at 1", write_fails_at(1), kWrite},
      {"write fails at block - 1", write_fails_at(b - 1), kWrite},
      {"write fails at block", write_fails_at(b), kWrite},
      {"write fails at block + 1", write_fails_at(b + 1), kWrite},
      {"write fails at 2 blocks", write_fails_at(2 * b), kWrite},
      {"write fails at the last byte", write_fails_at(kSourceSize - 1), kWrite},
      {"read fails at 0", read_fails_at(0), kRead},
      {"read fails at block", read_fails_at(b), kRead},
      {"read fails at the last byte", read_fails_at(kSourceSize - 1), kRead},
      {"/proc/self/mem", Faults(), kRead, true},
      {"close fails", close_fails, kWrite},
      {"rename fails", rename_fails, kWrite},
  };
  for (Kind kind : kKinds) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ", " + c.name);
      Prepare(kind);
      faults = c.faults;
      const auto [screen, status] =
          Encrypt(c.unreadable_source ? "/proc/self/mem" : source_);
      EXPECT_EQ(screen, c.message);
      EXPECT_EQ(status, 2);
      EXPECT_EQ(Listing(near_), near_before_) << "a stray file";
      EXPECT_EQ(Listing(far_), far_before_) << "a stray file";
      if (kind != kNew) {
        EXPECT_EQ(ReadAll(Holder(kind)), kOld);
      }
      if (kind == kHardLink) {
        EXPECT_EQ(ReadAll(far_ + "/other.vel"), kOld);
      }
      EXPECT_EQ(IsLink(destination_), kind == kSymbolicLink);
      EXPECT_TRUE(ReadAll(source_) == plain_) << "the source changed";
    }
  }
}

// A folder that allows no temporary file: the destination is written in
// place, and a failure removes it only if this screen created it.
TEST_F(ReplaceTest, WithoutATemporaryFileTheDestinationIsWrittenInPlace) {
  for (Kind kind : {kNew, kExisting}) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind);
    faults.refuse_temporary = true;
    EXPECT_EQ(Encrypt(source_).first, kSuccess);
    EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 1));

    Prepare(kind);
    faults.refuse_temporary = true;
    faults.write_budget = kFileBlockSize;
    EXPECT_EQ(Encrypt(source_).first, "Erreur d'ecriture fichier.\n");
    EXPECT_EQ(access(destination_.c_str(), F_OK) == 0, kind == kExisting);
    EXPECT_EQ(Listing(far_), far_before_);
  }
}

TEST_F(ReplaceTest, PermissionsComeFromTheSourceOrStayTheDestinations) {
  const mode_t saved_mask = umask(022);
  // A new destination: the source's bits, less the umask.
  Prepare(kNew, 0600);
  EXPECT_EQ(Encrypt(source_).first, kSuccess);
  EXPECT_EQ(ModeOf(destination_), 0600u) << "a private file became readable";

  umask(027);
  Prepare(kNew, 0666);
  EXPECT_EQ(Encrypt(source_).first, kSuccess);
  EXPECT_EQ(ModeOf(destination_), 0640u);
  umask(022);

  // An existing destination, or a link's target, keeps its own bits.
  for (Kind kind : {kExisting, kSymbolicLink}) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind, 0600);
    chmod(Holder(kind).c_str(), 0640);
    EXPECT_EQ(Encrypt(source_).first, kSuccess);
    EXPECT_EQ(ModeOf(Holder(kind)), 0640u);
  }
  umask(saved_mask);
}

}  // namespace
