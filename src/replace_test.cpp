// Replacing a destination all or nothing, whatever the destination is (new,
// an existing file, a symbolic link, one of several hard links) and
// whatever fails (a read or a write at any byte): afterwards the
// destination is as it was, no stray file is left in either folder, and
// the run ends with status 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "byte_loop.h"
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
  };
  for (Kind kind : kKinds) {
    for (const FailureCase& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ", " + c.name);
      Prepare(kind);
      Faults faults = c.faults;
      faults.temporary_folders = files_.faults.temporary_folders;
      files_.faults = faults;
      const auto [screen, status] = Encrypt(source_);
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

// A folder that allows no new file, holding a file that may be written (a
// shared folder): the whole result is staged in the temporary folder, then
// copied over the file in place, all or nothing; nothing is left anywhere.
TEST_F(ReplaceTest, AFolderThatAllowsNoNewFileHasItsFileCopiedOver) {
  Prepare(kExisting);
  files_.faults.refuse_in = near_ + "/";
  const std::uint64_t inode = InodeOf(destination_);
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

// An existing destination keeps its owner, group and attributes (the
// file system's own choice of which travel is the platform's, tested
// with it).
TEST_F(ReplaceTest, AnExistingDestinationKeepsItsOwnerAndAttributes) {
  for (Kind kind : {kExisting, kSymbolicLink}) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind);
    memory_.SetOwner(Holder(kind), 4242, 4343);
    memory_.SetAttribute(Holder(kind), "user.note", "kept");
    EXPECT_EQ(Encrypt(source_).first, kSuccess);
    EXPECT_EQ(memory_.Owner(Holder(kind)), std::make_pair(4242L, 4343L));
    EXPECT_EQ(memory_.Attributes(Holder(kind)).at("user.note"), "kept");
  }
}

TEST_F(ReplaceTest, PermissionsComeFromTheSourceOrStayTheDestinations) {
  // A new destination: the source's bits, as a new file in its folder
  // gets them (here, less the umask).
  Prepare(kNew, 0600);
  EXPECT_EQ(Encrypt(source_).first, kSuccess);
  EXPECT_EQ(ModeOf(destination_), 0600u) << "a private file became readable";

  Prepare(kNew, 0666);
  memory_.umask = 027;
  EXPECT_EQ(Encrypt(source_).first, kSuccess);
  EXPECT_EQ(ModeOf(destination_), 0640u);

  // An existing destination, or a link's target, keeps its own bits, but
  // for set-user-id and set-group-id.
  for (Kind kind : {kExisting, kSymbolicLink}) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind, 0600);
    memory_.SetMode(Holder(kind), 06640);
    EXPECT_EQ(Encrypt(source_).first, kSuccess);
    EXPECT_EQ(ModeOf(Holder(kind)), 0640u);
  }
}

// Nothing that the screen opened stays open, whatever road the result
// took.
TEST_F(ReplaceTest, NoFileIsLeftOpen) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind);
    EXPECT_EQ(Encrypt(source_).first, kSuccess);
    EXPECT_EQ(memory_.OpenHandles(), 0u);
    Prepare(kind);
    files_.faults.write_budget = kFileBlockSize;
    EXPECT_NE(Encrypt(source_).first, kSuccess);
    EXPECT_EQ(memory_.OpenHandles(), 0u);
  }
}

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
