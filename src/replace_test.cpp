// Replacing a destination all or nothing, whatever the destination is (new,
// an existing file, a symbolic link, one of several hard links) and
// whatever fails (a read or a write at any byte): afterwards the
// destination is as it was, no stray file is left in either folder, and
// the run ends with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>

#include "byte_pipeline.h"
#include "replace_fixture.h"

namespace velmora {

namespace replace_testing {
namespace {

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
      Faults faults = c.faults;
      faults.temporary_folders = files_.faults.temporary_folders;
      files_.faults = faults;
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

ino_t InodeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A folder that allows no new file, holding a file that may be written (a
// shared folder): the whole result is staged in the temporary folder, then
// copied over the file in place, all or nothing; nothing is left anywhere.
TEST_F(ReplaceTest, AFolderThatAllowsNoNewFileHasItsFileCopiedOver) {
  Prepare(kExisting);
  files_.faults.refuse_in = near_ + "/";
  const ino_t inode = InodeOf(destination_);
  EXPECT_EQ(Encrypt(source_), std::make_pair(std::string(kSuccess), 0));
  EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 1));
  EXPECT_EQ(InodeOf(destination_), inode) << "not the same file";
  EXPECT_EQ(Listing(near_), near_before_);
  EXPECT_TRUE(Listing(tmp_).empty());

  // A failure while staging, or while copying over, leaves the old content.
  for (const std::size_t budget :
       {std::size_t{0}, kFileBlockSize, kSourceSize - 1}) {
    SCOPED_TRACE(budget);
    Prepare(kExisting);
    files_.faults.refuse_in = near_ + "/";
    files_.faults.write_budget = budget;
    EXPECT_EQ(Encrypt(source_),
              std::make_pair(std::string("Erreur d'ecriture fichier.\n"), 2));
    EXPECT_TRUE(ReadAll(destination_) == kOld);
    EXPECT_EQ(Listing(near_), near_before_);
    EXPECT_TRUE(Listing(tmp_).empty());
  }

  // No temporary file anywhere: nothing is touched.
  Prepare(kExisting);
  files_.faults.refuse_in = near_ + "/";
  files_.faults.temporary_folders = {near_ + "/"};
  EXPECT_EQ(Encrypt(source_),
            std::make_pair(std::string("Erreur d'ouverture fichier.\n"), 2));
  EXPECT_TRUE(ReadAll(destination_) == kOld);

  // A new destination cannot be made there at all.
  Prepare(kNew);
  files_.faults.refuse_in = near_ + "/";
  EXPECT_EQ(Encrypt(source_),
            std::make_pair(std::string("Erreur d'ouverture fichier.\n"), 2));
  EXPECT_EQ(Listing(near_), near_before_);
  EXPECT_TRUE(Listing(tmp_).empty());
}

// The attributes that say who may use the file, or that its users set,
// stay with an existing destination; those of the system's security
// modules and trusted.* never travel with new content.
TEST_F(ReplaceTest, UserAttributesStayWithTheDestination) {
  Prepare(kExisting);
  const char kNote[] = "kept";
  if (setxattr(destination_.c_str(), "user.velmora-note", kNote, 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  const bool trusted =
      setxattr(destination_.c_str(), "trusted.velmora", "x", 1, 0) == 0;
  EXPECT_EQ(Encrypt(source_).first, kSuccess);
  char value[16] = {};
  EXPECT_EQ(
      getxattr(destination_.c_str(), "user.velmora-note", value, sizeof value),
      4);
  EXPECT_STREQ(value, kNote);
  if (trusted) {
    EXPECT_LT(
        getxattr(destination_.c_str(), "trusted.velmora", value, sizeof value),
        0);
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

// A folder's default access list as the system stores it: owner, group
// and others entries with these bits.
std::string DefaultAcl(unsigned owner, unsigned group, unsigned others) {
  std::string list = {2, 0, 0, 0};
  const unsigned entries[][2] = {{0x01, owner}, {0x04, group}, {0x20, others}};
  for (const auto& [tag, bits] : entries) {
    list += {static_cast<char>(tag), 0, static_cast<char>(bits), 0};
    list += {'\xff', '\xff', '\xff', '\xff'};
  }
  return list;
}

// Where the folder has a default access list, a new destination gets what
// any file created there with the source's bits gets: the list limited by
// them, the umask left aside.
TEST_F(ReplaceTest, ANewDestinationGetsWhatTheFoldersDefaultAclGives) {
  const mode_t saved_mask = umask(022);
  Prepare(kNew, 0644);
  const std::string list = DefaultAcl(7, 5, 0);  // d:o::- shuts others out
  if (setxattr(near_.c_str(), "system.posix_acl_default", list.data(),
               list.size(), 0) != 0) {
    umask(saved_mask);
    GTEST_SKIP() << "no access lists on this file system";
  }
  EXPECT_EQ(Encrypt(source_).first, kSuccess);
  const std::string made = near_ + "/made-by-the-system";
  close(open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
  EXPECT_EQ(ModeOf(destination_), ModeOf(made));
  EXPECT_EQ(ModeOf(destination_), 0640u) << "others may read it";
  char found[256];
  char expected[256];
  const ssize_t found_size =
      getxattr(destination_.c_str(), "system.posix_acl_access", found, 256);
  const ssize_t expected_size =
      getxattr(made.c_str(), "system.posix_acl_access", expected, 256);
  EXPECT_EQ(found_size, expected_size);
  unlink(made.c_str());
  umask(saved_mask);
}

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
