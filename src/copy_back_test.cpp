// Copying a result over the destination in place keeps the promises of
// the rename: the set-id bits never reach new content, the run locks the
// file before it backs it up, the old content comes back after a failure
// or stays, kept and named, and a destination that cannot be read for its
// backup is refused before a byte is converted where the road is known.
#include "copy_back.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "forwarding_file_system.h"
#include "replace_fixture.h"

namespace velmora {

namespace replace_testing {
namespace {

// The faulty file system, taking note of the destination's mode when its
// first byte is written over, and of how many reads at an offset came
// before the lock.
class WatchingFileSystem final : public ForwardingFileSystem {
 public:
  explicit WatchingFileSystem(FileSystem& inner)
      : ForwardingFileSystem(inner) {}

  std::uint64_t destination = 0;
  unsigned mode_at_first_write = 0;
  int reads_before_lock = -1;

  Status WriteAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) override {
    FileInfo info;
    if (mode_at_first_write == 0 && inner_.Describe(file, &info).ok() &&
        info.index == destination) {
      mode_at_first_write = info.permissions;
    }
    return ForwardingFileSystem::WriteAt(file, offset, data, size);
  }
  Status ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
                std::size_t size, std::size_t* read) override {
    ++reads_;
    return ForwardingFileSystem::ReadAt(file, offset, data, size, read);
  }
  Status Lock(FileHandle file) override {
    if (reads_before_lock < 0) reads_before_lock = reads_;
    return ForwardingFileSystem::Lock(file);
  }
  Status TryLock(FileHandle file) override {
    if (reads_before_lock < 0) reads_before_lock = reads_;
    return ForwardingFileSystem::TryLock(file);
  }

 private:
  int reads_ = 0;
};

class CopyBackTest : public ReplaceTest {
 protected:
  // An existing destination in a folder that allows no new file: the
  // result is copied over it in place.
  void PrepareCopyInPlace(unsigned mode) {
    Prepare(kExisting);
    memory_.SetMode(destination_, mode);
    files_.faults.refuse_in = near_ + "/";
    watching_ = std::make_unique<WatchingFileSystem>(files_);
    watching_->destination = InodeOf(destination_);
  }

  // Encrypts `source_` as Encrypt does, through the watching file system.
  std::pair<std::string, int> EncryptWatched() {
    return EncryptThrough(*watching_, source_);
  }

  std::unique_ptr<WatchingFileSystem> watching_;
};

TEST_F(CopyBackTest, SetIdBitsAreOffBeforeTheFirstByteAndNeverOnNewContent) {
  PrepareCopyInPlace(04755);
  EXPECT_EQ(EncryptWatched().first, kSuccess);
  EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 1));
  EXPECT_EQ(watching_->mode_at_first_write, 0755u)
      << "set-user-id on at the first byte";
  EXPECT_EQ(ModeOf(destination_), 0755u);

  // The copy fails once it has begun: the old content comes back with its
  // set-user-id and set-group-id.
  PrepareCopyInPlace(06750);
  files_.FailAt("Sync", 1);
  EXPECT_EQ(EncryptWatched(),
            std::make_pair(std::string("Erreur d'ecriture fichier.\n"), 2));
  EXPECT_EQ(watching_->mode_at_first_write, 0750u);
  EXPECT_EQ(ReadAll(destination_), kOld);
  EXPECT_EQ(ModeOf(destination_), 06750u);
  EXPECT_TRUE(Listing(tmp_).empty());
}

TEST_F(CopyBackTest, TheFileIsLockedBeforeItsOldContentIsReadForTheBackup) {
  PrepareCopyInPlace(0644);
  EXPECT_EQ(EncryptWatched().first, kSuccess);
  EXPECT_EQ(watching_->reads_before_lock, 0);
}

// The copy fails, and so does putting the old content back (the disk
// refuses every write from the middle of the copy on): the backup stays,
// readable by its owner only, and standard error names it.
TEST_F(CopyBackTest, AFailedRestoreKeepsTheOldContentAndNamesIt) {
  PrepareCopyInPlace(0640);
  files_.faults.write_at_budget = kFileBlockSize + 100;
  std::ostringstream error;
  std::streambuf* const saved = std::cerr.rdbuf(error.rdbuf());
  const auto [screen, status] = Encrypt(source_);
  std::cerr.rdbuf(saved);
  EXPECT_EQ(screen, "Erreur d'ecriture fichier.\n");
  EXPECT_EQ(status, 2);
  const std::set<std::string> kept = Listing(tmp_);
  ASSERT_EQ(kept.size(), 1u) << "the old content was not kept";
  const std::string backup = tmp_ + "/" + *kept.begin();
  EXPECT_EQ(ReadAll(backup), kOld);
  EXPECT_EQ(ModeOf(backup), 0600u);
  EXPECT_EQ(error.str(), "velmora : " + destination_ + " : disque plein\n" +
                             "velmora : le contenu d'origine de " +
                             destination_ + " est conserve dans " + backup +
                             "\n");
}

// A destination that can be written but not read cannot be backed up.
TEST_F(CopyBackTest, ADestinationThatCannotBeReadIsRefused) {
  // Known when the screen opens it: before a byte is converted.
  PrepareCopyInPlace(0200);
  files_.faults.unreadable = destination_;
  EXPECT_EQ(Encrypt(source_),
            std::make_pair(std::string("Erreur d'ouverture fichier.\n"), 2));
  EXPECT_EQ(files_.Count("Read"), 0) << "bytes were converted";
  EXPECT_EQ(ReadAll(destination_), kOld);
  EXPECT_TRUE(Listing(tmp_).empty());

  // Learnt once the rename is refused, after the conversion.
  Prepare(kExisting);
  files_.faults.rename_refused = true;
  files_.faults.unreadable = destination_;
  EXPECT_EQ(Encrypt(source_),
            std::make_pair(std::string("Erreur d'ecriture fichier.\n"), 2));
  EXPECT_EQ(ReadAll(destination_), kOld);
  EXPECT_EQ(Listing(near_), near_before_);
  EXPECT_TRUE(Listing(tmp_).empty());
}

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
