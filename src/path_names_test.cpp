#include "path_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "forwarding_file_system.h"
#include "memory_file_system.h"

namespace velmora {

namespace {

TEST(PathNamesTest, TheFolderOfAPathKeepsItsLastSeparator) {
  EXPECT_EQ(Folder("near/far/out.vel"), "near/far/");
  EXPECT_EQ(Folder("/out.vel"), "/");
  EXPECT_EQ(Folder("out.vel"), "");
  EXPECT_EQ(Folder("near/"), "near/");
  // The separators of another platform's rule.
  EXPECT_EQ(Folder("C:\\Users\\moi\\z", "\\/:"), "C:\\Users\\moi\\");
  EXPECT_EQ(Folder("C:z", "\\/:"), "C:");
  EXPECT_EQ(Folder("a\\b/c", "/"), "a\\b/");
}

TEST(PathNamesTest, ATemporaryNameIsHiddenAndSaysWhoseItIs) {
  EXPECT_EQ(TemporaryName("near/", {"far/out.vel", "far/"}, 0),
            "near/.out.vel.velmora-aaaaaa");
  // Six letters and digits, the random number's, lowest first.
  EXPECT_EQ(TemporaryName("", {"out.vel", ""}, 1 + 36 * 35),
            ".out.vel.velmora-b9aaaa");
  EXPECT_EQ(TemporaryName("/tmp/", {"/home/u/x", "/home/u/"},
                          36 * 36 * 36 * 36 * 36 - 1),
            "/tmp/.x.velmora-99999a");
}

// A backup is named after the destination's file, with its record beside
// it, and its name tells that file again; no other name is a backup's.
TEST(PathNamesTest, ABackupsNameTellsItsDestinationsFile) {
  const std::string backup =
      BackupName("/s/velmora/", {"far/out.vel", "far/"}, 1);
  EXPECT_EQ(backup, "/s/velmora/out.vel.baaaaa.sauvegarde");
  EXPECT_EQ(RecordName(backup), "/s/velmora/out.vel.baaaaa.chemin");
  EXPECT_EQ(BackedUpName(backup), "out.vel");
  EXPECT_EQ(BackedUpName("/s/a.b.c.k3x9qa.sauvegarde"), "a.b.c");
  for (const char* other : {"/s/out.vel.baaaaa.chemin", "/s/.sauvegarde",
                            "/s/baaaaa.sauvegarde", "/s/out.vel"}) {
    EXPECT_EQ(BackedUpName(other), "") << other;
  }
}

// "~" and "~name" read as the home folders that the file system knows;
// as typed where it knows none.
TEST(PathNamesTest, AHomeFolderTakesThePlaceOfItsTilde) {
  MemoryFileSystem files;
  files.home_folders = {{"", "/home/moi"}, {"bob", "/srv/bob/"}};
  EXPECT_EQ(WithHomeFolder(files, "~/Documents/a.txt", 1),
            "/home/moi/Documents/a.txt");
  EXPECT_EQ(WithHomeFolder(files, "~", 1), "/home/moi");
  EXPECT_EQ(WithHomeFolder(files, "~bob/x", 4), "/srv/bob//x");
  EXPECT_EQ(WithHomeFolder(files, "~nobody/x", 7), "~nobody/x");
  EXPECT_EQ(WithHomeFolder(files, "~/x", 0), "~/x");
  files.home_folders.clear();  // HOME unset or empty
  EXPECT_EQ(WithHomeFolder(files, "~/x", 1), "~/x");
}

// Symbolic links as a table: no file system is touched.
class LinkTable final : public ForwardingFileSystem {
 public:
  explicit LinkTable(FileSystem& unused) : ForwardingFileSystem(unused) {}
  std::map<std::string, std::string> links;

  Status ReadLink(const char* path, std::string* target) override {
    const auto found = links.find(path);
    if (found == links.end()) return Status::Refused(Cause::kOther);
    *target = found->second;
    return Status();
  }
};

TEST(PathNamesTest, TheFinalTargetFollowsEveryLinkToWhereItStops) {
  SystemFileSystem system;
  LinkTable table(system);
  table.links = {
      {"near/out.vel", "../far/target.vel"},  // relative to its folder
      {"near/../far/target.vel", "/abs/end.vel"},
      {"chain", "near/out.vel"},
      {"loop", "loop"},
  };
  const struct {
    const char* path;
    const char* final_path;
    const char* folder;
  } cases[] = {
      {"plain.vel", "plain.vel", ""},
      {"near/out.vel", "/abs/end.vel", "/abs/"},
      {"chain", "/abs/end.vel", "/abs/"},
      // A loop of links is left where the count stops: opening it fails.
      {"loop", "loop", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Target target = TargetOf(table, c.path);
    EXPECT_EQ(target.final_path, c.final_path);
    EXPECT_EQ(target.folder, c.folder);
  }
}

}  // namespace

}  // namespace velmora
