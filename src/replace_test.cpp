// Replacing a destination all or nothing, whatever the destination is (new,
// an existing file, a symbolic link, one of several hard links) and
// whatever fails (a read or a write at any byte, any call of the file work
// at any occurrence): afterwards the destination is wholly as it was or
// wholly new, no stray file is left in either folder, and a run that kept
// the old content ends with status 2. Test doubles of the file calls
// inject the failures.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "byte_pipeline.h"
#include "console.h"
#include "file_calls.h"
#include "main.h"

namespace {

// What the doubles let through before they fail; SIZE_MAX never fails.
struct Faults {
  std::size_t read_budget = SIZE_MAX;
  std::size_t write_budget = SIZE_MAX;
  bool refuse_temporary = false;  // as a folder without write permission
};

Faults faults;

FileHandle RefusingCreateNew(const char* path, OpenError* error) {
  if (faults.refuse_temporary &&
      std::string(path).find(".velmora-") != std::string::npos) {
    *error = kOpenNotAllowed;
    return kNoFile;
  }
  return CreateNewFile(path, error);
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

// Every call of the seam, counted, and one of them failing at a chosen
// occurrence.
enum Call {
  kOpenForReading,
  kOpenForWriting,
  kCreateNew,
  kDescribe,
  kDescribePath,
  kDescribeStandardInput,
  kRead,
  kWrite,
  kTruncate,
  kApplyPermissions,
  kApplyOwner,
  kSync,
  kClose,
  kRename,
  kRemove,
  kReadLink,
  kCallCount
};

const char* const kCallNames[kCallCount] = {
    "open_for_reading",
    "open_for_writing",
    "create_new",
    "describe",
    "describe_path",
    "describe_standard_input",
    "read",
    "write",
    "truncate",
    "apply_permissions",
    "apply_owner",
    "sync",
    "close",
    "rename",
    "remove",
    "read_link",
};

std::array<std::atomic<int>, kCallCount> call_counts;
Call failing_call = kCallCount;
int failing_occurrence = 0;  // counting from 1

bool FailsNow(Call call) {
  return call_counts[call].fetch_add(1) + 1 == failing_occurrence &&
         call == failing_call;
}

template <typename R>
R Failure() {
  if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else if constexpr (std::is_same_v<R, long>) {
    return -1;
  } else {
    return kNoFile;
  }
}

template <Call call, auto real>
struct Counted;
template <Call call, typename R, typename... A, R (*real)(A...)>
struct Counted<call, real> {
  static R Run(A... arguments) {
    return FailsNow(call) ? Failure<R>() : real(arguments...);
  }
};

FileCalls CountedCalls() {
  return {
      Counted<kOpenForReading, OpenFileForReading>::Run,
      Counted<kOpenForWriting, OpenFileForWriting>::Run,
      Counted<kCreateNew, RefusingCreateNew>::Run,
      Counted<kDescribe, DescribeFile>::Run,
      Counted<kDescribePath, DescribePath>::Run,
      Counted<kDescribeStandardInput, DescribeStandardInput>::Run,
      Counted<kRead, FailingRead>::Run,
      Counted<kWrite, FailingWrite>::Run,
      Counted<kTruncate, TruncateFile>::Run,
      Counted<kApplyPermissions, ApplyPermissions>::Run,
      Counted<kApplyOwner, ApplyOwner>::Run,
      Counted<kSync, SyncFile>::Run,
      Counted<kClose, CloseFile>::Run,
      Counted<kRename, RenameOver>::Run,
      Counted<kRemove, RemoveFilePath>::Run,
      Counted<kReadLink, ReadSymbolicLink>::Run,
  };
}

// No call fails, and the counts start again.
void ResetCalls() {
  for (auto& count : call_counts) count = 0;
  failing_call = kCallCount;
  failing_occurrence = 0;
}

// What shifting by `shift` makes of each byte value, found without
// arithmetic on the bytes: the 256 values in order, turned `shift` places.
std::array<unsigned char, 256> Wheel(unsigned char shift) {
  std::array<unsigned char, 256> wheel;
  std::iota(wheel.begin(), wheel.end(), 0);
  std::rotate(wheel.begin(), wheel.begin() + shift, wheel.end());
  return wheel;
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
  const auto wheel = Wheel(shift);
  std::string result = bytes;
  std::transform(result.begin(), result.end(), result.begin(), [&](char c) {
    return static_cast<char>(wheel[static_cast<unsigned char>(c)]);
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
    ResetCalls();
    SetFileCalls(CountedCalls());
  }
  void TearDown() override {
    SetFileCalls(PlatformFileCalls());
    RemoveFolder(near_);
    RemoveFolder(far_);
    rmdir(root_.c_str());
  }

  // Sets the two folders up afresh for a destination of `kind`.
  void Prepare(Kind kind, unsigned source_mode = 0644) {
    Prepare(kind, plain_);
    chmod(source_.c_str(), source_mode);
  }

  // The same, with a source that holds `plain`.
  void Prepare(Kind kind, const std::string& plain) {
    faults = Faults();
    ResetCalls();
    RemoveFolder(near_);
    RemoveFolder(far_);
    mkdir(near_.c_str(), 0755);
    mkdir(far_.c_str(), 0755);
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
    std::istringstream in("3\n" + source + "\n" + destination_ + "\n1\n1\n");
    std::ostringstream out;
    UseConsoleStreams(in, out);
    const int status = MainLoop();
    const std::string screen = out.str();
    const char kNoSource[] =
        "Erreur d'ouverture fichier. Le fichier existe t'il?\n";
    if (screen.find(kNoSource) != std::string::npos) return {kNoSource, status};
    const std::size_t start = screen.find("Cryptage...\n\n");
    const std::size_t end = screen.find("\n0)Menu - 1)Quitter", start);
    if (start == std::string::npos || end == std::string::npos) {
      return {screen, status};
    }
    return {screen.substr(start + 13, end - start - 13), status};
  }

  // The file that holds the destination's content: a link's target.
  std::string Holder(Kind kind) const {
    return kind == kSymbolicLink ? far_ + "/target.vel" : destination_;
  }

  // Large enough for the byte loop's two stages.
  static constexpr std::size_t kSourceSize =
      kTwoStageMinimum + 3 * kFileBlockSize + 1000;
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

// Every call of the file work failing in turn, at its first, a middle and
// its last occurrence in a clean run, for a new and an existing
// destination, with a source that the byte loop moves on one thread and
// one that it moves on two.
TEST_F(ReplaceTest, EveryCallFailingInTurnLeavesTheOldOrTheNew) {
  for (const bool two_stages : {false, true}) {
    const std::string plain =
        two_stages ? plain_ : plain_.substr(0, 3 * kFileBlockSize + 1000);
    for (const Kind kind : {kNew, kExisting}) {
      Prepare(kind, plain);
      ASSERT_EQ(Encrypt(source_).first, kSuccess);
      std::array<int, kCallCount> clean_counts;
      for (int call = 0; call < kCallCount; ++call) {
        clean_counts[call] = call_counts[call];
      }
      for (int call = 0; call < kCallCount; ++call) {
        const int n = clean_counts[call];
        const std::set<int> occurrences =
            n == 0 ? std::set<int>() : std::set<int>{1, (n + 1) / 2, n};
        for (const int occurrence : occurrences) {
          SCOPED_TRACE(testing::Message()
                       << KindName(kind) << ", two stages " << two_stages
                       << ", " << kCallNames[call] << " failing at "
                       << occurrence << " of " << n);
          Prepare(kind, plain);
          failing_call = static_cast<Call>(call);
          failing_occurrence = occurrence;
          const auto [screen, status] = Encrypt(source_);
          EXPECT_GE(call_counts[call].load(), occurrence) << "never failed";
          EXPECT_TRUE(ReadAll(source_) == plain) << "the source changed";
          std::set<std::string> listing = near_before_;
          if (screen == kSuccess) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(ReadAll(destination_) == Shifted(plain, 1))
                << "success without the whole new content";
            listing.insert("out.vel");
          } else {
            // A source that failed leaves the rest of the dialogue to the
            // menus; the failure is remembered all the same.
            EXPECT_TRUE(FailureReported()) << screen;
            if (screen.find("existe t'il?") == std::string::npos) {
              EXPECT_EQ(status, 2) << screen;
            }
            if (kind == kExisting) {
              EXPECT_EQ(ReadAll(destination_), kOld);
            }
          }
          EXPECT_EQ(Listing(near_), listing) << "a stray or missing file";
        }
      }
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
