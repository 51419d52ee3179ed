#include "backup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "memory_file_system.h"

namespace velmora {

void PrintTo(const LeftBackup& left, std::ostream* out) {
  *out << left.backup << " of " << left.destination;
}

namespace {

// What a run left in the state folder is found: each backup with the
// destination its record names, or where the record is missing or cut
// short (no line end), the file name the backup's own name tells. A record
// alone, another file, and a backup that another run holds locked are not
// backups left behind.
TEST(BackupTest, LeftBackupsAreFoundWithTheDestinationsTheirRecordsName) {
  MemoryFileSystem files;
  files.state_folder = "/state/velmora/";
  EXPECT_TRUE(LeftBackups(files).empty()) << "no state folder yet";
  files.AddFolder("/state");
  files.AddFolder("/state/velmora");
  const std::string folder = "/state/velmora/";
  files.WriteFile(folder + "b.txt.bbbbbb.sauvegarde", "old b");
  files.WriteFile(folder + "b.txt.bbbbbb.chemin", "/home/moi/b.txt\n");
  files.WriteFile(folder + "a.txt.aaaaaa.sauvegarde", "old a");
  files.WriteFile(folder + "c.txt.cccccc.sauvegarde", "old c");
  files.WriteFile(folder + "c.txt.cccccc.chemin", "/home/moi/c.t");
  files.WriteFile(folder + "d.txt.dddddd.chemin", "/home/moi/d.txt\n");
  files.WriteFile(folder + "notes", "mine");
  files.WriteFile(folder + "e.txt.eeeeee.sauvegarde", "in use");
  FileHandle held = kNoFile;
  ASSERT_TRUE(
      files.OpenForReading((folder + "e.txt.eeeeee.sauvegarde").c_str(), &held)
          .ok());
  ASSERT_TRUE(files.TryLock(held).ok());
  const std::vector<LeftBackup> expected = {
      {folder + "a.txt.aaaaaa.sauvegarde", "a.txt"},
      {folder + "b.txt.bbbbbb.sauvegarde", "/home/moi/b.txt"},
      {folder + "c.txt.cccccc.sauvegarde", "c.txt"},
  };
  EXPECT_EQ(LeftBackups(files), expected);
  // Found again: looking changes nothing, and never removes one.
  EXPECT_EQ(LeftBackups(files), expected);
  EXPECT_EQ(files.Listing("/state/velmora").size(), 8u);
  static_cast<void>(files.Close(held));

  files.state_folder.clear();  // no home folder at all
  EXPECT_TRUE(LeftBackups(files).empty());
}

}  // namespace

}  // namespace velmora
