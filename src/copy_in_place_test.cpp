// Copying a result over the destination in place keeps the promises of
// the rename: the set-id bits never reach new content, the run locks the
// file before it backs it up, the old content comes back after a failure
// or stays, kept and named, and a destination that cannot be read for its
// backup is refused before a byte is converted where the road is known.
#include "copy_in_place.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "backup.h"
#include "forwarding_file_system.h"
#include "memory_power_cut.h"
#include "path_names.h"
#include "replace_fixture.h"

namespace velmora {

namespace replace_testing {
namespace {

// The faulty file system, taking note of the destination's mode when its
// first byte is written over, and of how many reads at an offset came
// before the lock; the destination's first sync fails where a test says
// so.
class WatchingFileSystem final : public ForwardingFileSystem {
 public:
  explicit WatchingFileSystem(FileSystem& inner)
      : ForwardingFileSystem(inner) {}

  std::uint64_t destination = 0;
  unsigned mode_at_first_write = 0;
  std::function<void()> at_first_write;
  int reads_before_lock = -1;
  bool destination_sync_fails = false;

  Status Sync(FileHandle file) override {
    FileInfo info;
    if (destination_sync_fails && inner_.Describe(file, &info).ok() &&
        info.index == destination) {
      destination_sync_fails = false;
      return Injected("fsync");
    }
    return ForwardingFileSystem::Sync(file);
  }

  Status WriteAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) override {
    FileInfo info;
    if (mode_at_first_write == 0 && inner_.Describe(file, &info).ok() &&
        info.index == destination) {
      mode_at_first_write = info.permissions;
      if (at_first_write) at_first_write();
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

class CopyInPlaceTest : public ReplaceTest {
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

TEST_F(CopyInPlaceTest, SetIdBitsAreOffBeforeTheFirstByteAndNeverOnNewContent) {
  PrepareCopyInPlace(04755);
  EXPECT_EQ(EncryptWatched().first, kSuccess);
  EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 1));
  EXPECT_EQ(watching_->mode_at_first_write, 0755u)
      << "set-user-id on at the first byte";
  EXPECT_EQ(ModeOf(destination_), 0755u);

  // The copy fails once it has begun: the old content comes back with its
  // set-user-id and set-group-id.
  PrepareCopyInPlace(06750);
  watching_->destination_sync_fails = true;
  EXPECT_EQ(EncryptWatched(),
            std::make_pair(std::string("Erreur d'ecriture fichier.\n"), 2));
  EXPECT_EQ(watching_->mode_at_first_write, 0750u);
  EXPECT_EQ(ReadAll(destination_), kOld);
  EXPECT_EQ(ModeOf(destination_), 06750u);
  EXPECT_TRUE(Listing(tmp_).empty());
  EXPECT_TRUE(Listing(state_).empty()) << "the backup was not removed";
}

// Before the destination's first byte changes, what a power cut keeps holds
// its old content whole in a backup in the state folder, with the record
// that names the destination, which the next run finds; once the copy is
// done, nothing is left there.
TEST_F(CopyInPlaceTest, TheBackupIsOnTheDiskBeforeTheFirstByteChanges) {
  PrepareCopyInPlace(0644);
  MakeDurable(memory_);
  bool looked = false;
  watching_->at_first_write = [&] {
    looked = true;
    MemoryFileSystem after;
    PowerCutInto(memory_, &after, CutKeeps::kNothing, 0);
    after.state_folder = state_ + "/";
    const std::vector<LeftBackup> left = LeftBackups(after);
    ASSERT_EQ(left.size(), 1u) << "no backup on the disk";
    EXPECT_EQ(left[0].destination, destination_);
    EXPECT_EQ(after.Contents(left[0].backup), kOld);
  };
  EXPECT_EQ(EncryptWatched().first, kSuccess);
  EXPECT_TRUE(looked);
  EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 1));
  EXPECT_TRUE(Listing(state_).empty()) << "a backup was left";
}

// Where the state folder cannot be made (a file on its way, or no home
// folder at all), the backup is made in the temporary folder, as nothing
// outlives, and the copy goes on.
TEST_F(CopyInPlaceTest, WithoutAStateFolderTheBackupGoesToTheTemporaryFolder) {
  for (const bool no_home : {false, true}) {
    SCOPED_TRACE(no_home ? "no home folder" : "a file on its way");
    PrepareCopyInPlace(0644);
    if (no_home) {
      memory_.state_folder.clear();
    } else {
      memory_.WriteFile(home_ + "/.local", "not a folder");
    }
    EXPECT_EQ(EncryptWatched().first, kSuccess);
    EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 1));
    EXPECT_TRUE(Listing(tmp_).empty());
    EXPECT_EQ(Listing(home_).size(), no_home ? 0u : 1u);
  }
}

TEST_F(CopyInPlaceTest, TheFileIsLockedBeforeItsOldContentIsReadForTheBackup) {
  PrepareCopyInPlace(0644);
  EXPECT_EQ(EncryptWatched().first, kSuccess);
  EXPECT_EQ(watching_->reads_before_lock, 0);
}

// The copy fails, and so does putting the old content back (the disk
// refuses every write from the middle of the copy on): the backup stays in
// the state folder with its record, readable by its owner only, and
// standard error names it.
TEST_F(CopyInPlaceTest, AFailedRestoreKeepsTheOldContentAndNamesIt) {
  PrepareCopyInPlace(0640);
  // The backup's bytes, then a block and a part of the copy.
  files_.faults.write_at_budget = kOld.size() + kFileBlockSize + 100;
  std::ostringstream error;
  std::streambuf* const saved = std::cerr.rdbuf(error.rdbuf());
  const auto [screen, status] = Encrypt(source_);
  std::cerr.rdbuf(saved);
  EXPECT_EQ(screen, "Erreur d'ecriture fichier.\n");
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(Listing(tmp_).empty());
  const std::set<std::string> kept = Listing(state_);
  ASSERT_EQ(kept.size(), 2u) << "the old content was not kept";
  const std::string backup = state_ + "/" + *kept.rbegin();
  EXPECT_EQ(BackedUpName(backup), "out.vel");
  EXPECT_EQ(ReadAll(backup), kOld);
  EXPECT_EQ(ModeOf(backup), 0600u);
  EXPECT_EQ(ReadAll(state_ + "/" + *kept.begin()), destination_ + "\n");
  EXPECT_EQ(error.str(), "velmora : " + destination_ + " : disque plein\n" +
                             "velmora : le contenu d'origine de " +
                             destination_ + " est conserve dans " + backup +
                             "\n");
}

// A destination that can be written but not read cannot be backed up.
TEST_F(CopyInPlaceTest, ADestinationThatCannotBeReadIsRefused) {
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
