// The POSIX file system's own behaviour, on a real disk: what the file
// work's tests in memory cannot show. Errors read from errno, files
// without a name named through /proc, a folder refused as a file, the
// lock between two handles; and, through the file screen, links and hard
// links renamed over for real, user attributes kept and security ones
// not, a folder's default access list, the umask, a source whose every
// read fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "console.h"
#include "file_system.h"
#include "main.h"
#include "test_files.h"

namespace velmora {
namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::ScratchFolder;
using test_files::Shifted;
using test_files::WriteAll;

class SystemFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.empty()); }

  // Encrypts `source` into `destination` with key 1 on the system's file
  // system: the screen after "Cryptage...", and standard error.
  std::pair<std::string, std::string> Encrypt(const std::string& source,
                                              const std::string& destination) {
    std::istringstream in("3\n" + source + "\n" + destination + "\n1\n1\n");
    std::ostringstream out;
    std::ostringstream error;
    std::streambuf* const saved = std::cerr.rdbuf(error.rdbuf());
    UseConsoleStreams(in, out);
    MainLoop(files_);
    std::cerr.rdbuf(saved);
    const std::string screen = out.str();
    const std::size_t start = screen.find("Cryptage...\n\n");
    const std::size_t end = screen.find("\n0)Menu", start);
    if (start == std::string::npos || end == std::string::npos) {
      return {screen, error.str()};
    }
    return {screen.substr(start + 13, end - start - 13), error.str()};
  }

  static unsigned ModeOf(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }

  const ScratchFolder scratch_;
  const std::string folder_ = scratch_.path();
  SystemFileSystem files_;
};

const char kSuccess[] =
    "Creation du fichier final...\nEnregistrement du fichier...\n"
    "Fermeture fichiers...\n\nCryptage fichier termine avec succes.\n";

TEST_F(SystemFileSystemTest, FailuresSayWhatTheSystemSaid) {
  FileHandle file = kNoFile;
  Status status = files_.OpenForReading((folder_ + "/missing").c_str(), &file);
  EXPECT_EQ(status.cause(), Cause::kNotFound);
  EXPECT_EQ(status.error(), ENOENT);
  EXPECT_EQ(std::string(status.call()), "open");
  EXPECT_EQ(files_.OpenForReading(folder_.c_str(), &file).cause(),
            Cause::kIsFolder);
  EXPECT_EQ(files_.OpenForWriting(folder_.c_str(), &file).cause(),
            Cause::kIsFolder);
  WriteAll(folder_ + "/there", "x");
  EXPECT_EQ(files_.CreateNew((folder_ + "/there").c_str(), &file).cause(),
            Cause::kExists);
  EXPECT_EQ(
      files_.OpenForReading((folder_ + "/there/x").c_str(), &file).cause(),
      Cause::kNotFound);  // a file on the way: no such folder
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
}

// Tab's listing on a real disk: the names that begin with what is typed,
// a link to a folder taken as a folder, and a folder that is not there
// said as a folder.
TEST_F(SystemFileSystemTest, AFolderIsListedForTab) {
  WriteAll(folder_ + "/notes.txt", "");
  WriteAll(folder_ + "/plain.txt", "");
  ASSERT_EQ(mkdir((folder_ + "/nouveau").c_str(), 0755), 0);
  ASSERT_EQ(symlink("nouveau", (folder_ + "/nid").c_str()), 0);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(files_.ListFolder(folder_.c_str(), "n", &entries).ok());
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) {
              return a.name < b.name;
            });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "nid");
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[1].name, "notes.txt");
  EXPECT_FALSE(entries[1].folder);
  EXPECT_EQ(entries[2].name, "nouveau");
  EXPECT_TRUE(entries[2].folder);

  for (const char* missing : {"/absent", "/notes.txt"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(
        files_.ListFolder((folder_ + missing).c_str(), "", &entries).cause(),
        Cause::kFolderNotFound);
  }
}

TEST_F(SystemFileSystemTest, AnUnnamedFileIsReadAgainAndNamed) {
  FileHandle file = kNoFile;
  const Status made = files_.CreateUnnamed(folder_.c_str(), &file);
  if (made.cause() == Cause::kUnsupported) {
    GTEST_SKIP() << "no unnamed files here";
  }
  ASSERT_TRUE(made.ok());
  const unsigned char bytes[] = {'a', 'b', 'c'};
  ASSERT_TRUE(files_.Write(file, bytes, 3).ok());
  FileHandle again = kNoFile;
  ASSERT_TRUE(files_.OpenAgain(file, "", &again).ok());
  unsigned char read_back[4] = {};
  std::size_t read = 0;
  ASSERT_TRUE(files_.ReadAt(again, 0, read_back, 4, &read).ok());
  EXPECT_EQ(read, 3u);
  EXPECT_TRUE(files_.NameUnnamed(file, (folder_ + "/named").c_str()).ok());
  EXPECT_EQ(ReadAll(folder_ + "/named"), "abc");
  EXPECT_TRUE(files_.Close(again).ok());
  EXPECT_TRUE(files_.Close(file).ok());
}

TEST_F(SystemFileSystemTest, ALockHeldByOneHandleMakesAnotherWait) {
  WriteAll(folder_ + "/locked", "x");
  FileHandle first = kNoFile;
  FileHandle second = kNoFile;
  ASSERT_TRUE(
      files_.OpenForWriting((folder_ + "/locked").c_str(), &first).ok());
  ASSERT_TRUE(
      files_.OpenForWriting((folder_ + "/locked").c_str(), &second).ok());
  EXPECT_TRUE(files_.TryLock(first).ok());
  EXPECT_EQ(files_.TryLock(second).cause(), Cause::kBusy);
  EXPECT_TRUE(files_.Close(first).ok());
  EXPECT_TRUE(files_.TryLock(second).ok());
  EXPECT_TRUE(files_.Close(second).ok());
}

// Links and hard links renamed over for real: a link stays a link, its
// target receives the result; the other name of a hard link keeps the old
// content.
TEST_F(SystemFileSystemTest, LinksAndHardLinksOnDisk) {
  const std::string source = folder_ + "/plain.bin";
  WriteAll(source, "plain");
  WriteAll(folder_ + "/target.vel", "old");
  ASSERT_EQ(symlink("target.vel", (folder_ + "/link.vel").c_str()), 0);
  EXPECT_EQ(Encrypt(source, folder_ + "/link.vel").first, kSuccess);
  EXPECT_EQ(ReadAll(folder_ + "/target.vel"), Shifted("plain", 1));
  struct stat status;
  ASSERT_EQ(lstat((folder_ + "/link.vel").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));

  WriteAll(folder_ + "/hard.vel", "old");
  ASSERT_EQ(
      link((folder_ + "/hard.vel").c_str(), (folder_ + "/other.vel").c_str()),
      0);
  EXPECT_EQ(Encrypt(source, folder_ + "/hard.vel").first, kSuccess);
  EXPECT_EQ(ReadAll(folder_ + "/hard.vel"), Shifted("plain", 1));
  EXPECT_EQ(ReadAll(folder_ + "/other.vel"), "old");
  EXPECT_EQ(Listing(folder_),
            (std::set<std::string>{"plain.bin", "target.vel", "link.vel",
                                   "hard.vel", "other.vel"}))
      << "a stray temporary file";
}

// The attributes that say who may use the file, or that its users set,
// stay with an existing destination; those of the system's security
// modules and trusted.* never travel with new content.
TEST_F(SystemFileSystemTest, UserAttributesStayWithTheDestination) {
  const std::string source = folder_ + "/plain.bin";
  const std::string destination = folder_ + "/out.vel";
  WriteAll(source, "plain");
  WriteAll(destination, "old");
  const char kNote[] = "kept";
  if (setxattr(destination.c_str(), "user.velmora-note", kNote, 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  const bool trusted =
      setxattr(destination.c_str(), "trusted.velmora", "x", 1, 0) == 0;
  EXPECT_EQ(Encrypt(source, destination).first, kSuccess);
  char value[16] = {};
  EXPECT_EQ(
      getxattr(destination.c_str(), "user.velmora-note", value, sizeof value),
      4);
  EXPECT_STREQ(value, kNote);
  if (trusted) {
    EXPECT_LT(
        getxattr(destination.c_str(), "trusted.velmora", value, sizeof value),
        0);
  }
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

// Without a default access list, a new destination gets the source's bits
// less the umask; where the folder has one, what any file created there
// with the source's bits gets: the list limited by them, the umask left
// aside.
TEST_F(SystemFileSystemTest, ANewDestinationGetsItsBitsAsTheFolderGivesThem) {
  const mode_t saved_mask = umask(027);
  const std::string source = folder_ + "/plain.bin";
  WriteAll(source, "plain");
  chmod(source.c_str(), 0666);
  EXPECT_EQ(Encrypt(source, folder_ + "/masked.vel").first, kSuccess);
  EXPECT_EQ(ModeOf(folder_ + "/masked.vel"), 0640u);
  umask(022);
  chmod(source.c_str(), 0644);
  const std::string listed = folder_ + "/listed";
  mkdir(listed.c_str(), 0755);
  const std::string list = DefaultAcl(7, 5, 0);  // d:o::- shuts others out
  if (setxattr(listed.c_str(), "system.posix_acl_default", list.data(),
               list.size(), 0) != 0) {
    umask(saved_mask);
    GTEST_SKIP() << "no access lists on this file system";
  }
  const std::string destination = listed + "/out.vel";
  EXPECT_EQ(Encrypt(source, destination).first, kSuccess);
  const std::string made = listed + "/made-by-the-system";
  close(open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
  EXPECT_EQ(ModeOf(destination), ModeOf(made));
  EXPECT_EQ(ModeOf(destination), 0640u) << "others may read it";
  umask(saved_mask);
}

// A source whose every read fails: the read error, and on standard error
// the system's words for it.
TEST_F(SystemFileSystemTest, ASourceThatCannotBeReadSaysWhy) {
  const auto [screen, error] = Encrypt("/proc/self/mem", folder_ + "/out.vel");
  EXPECT_EQ(screen, "Erreur de lecture fichier.\n");
  EXPECT_EQ(error, "velmora : /proc/self/mem : erreur du systeme : " +
                       SystemErrorText(EIO) + "\n");
  EXPECT_TRUE(Listing(folder_).empty());
}

}  // namespace
}  // namespace velmora
