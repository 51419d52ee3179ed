// File names shown at a terminal whose character set reads one byte a
// character (ISO 8859-1): there the bytes 0x80 to 0x9F are C1 controls
// (0x9D opens an operating system command that may retitle the terminal,
// 0x9B a control sequence that may clear it or make it answer), whatever
// UTF-8 character they belong to. A name in UTF-8 holding such bytes is
// listed by Tab, named in a reason line and in the interruption line; none
// of its C1 bytes may reach the terminal raw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

using test_files::ReadAll;
using test_files::WriteAll;

// "zÝ2;PWNEDÜ" in UTF-8: Ý is C3 9D, Ü is C3 9C.
const char kName[] =
    "z\xC3\x9D"
    "2;PWNED\xC3\x9C";
// As the terminal must be shown it.
const char kShown[] = "z\xC3\\x9D2;PWNED\xC3\\x9C";

class Latin1Test : public PtyTest {
 protected:
  void SetUp() override {
    folder_ = MakeFolder();
    ASSERT_FALSE(folder_.empty());
    WriteAll(folder_ + "/" + kName, "old content");
    WriteAll(folder_ + "/zz", "zz");
    WriteAll(folder_ + "/plain.txt", "plain");
    ASSERT_EQ(mkfifo((folder_ + "/slow.fifo").c_str(), 0600), 0);
    // The locale where the system lacks it, so that the line editor reads
    // and draws in it; the program itself goes by the name alone.
    locales_ = MakeFolder();
    const std::string make = "localedef -i fr_FR -f ISO-8859-1 '" + locales_ +
                             "/fr_FR.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) locales_.clear();
  }

  void StartAtLatin1() {
    Launch launch;
    launch.columns = 120;
    launch.folder = folder_;
    launch.locale = {{"LANG", "fr_FR.ISO-8859-1"}};
    if (!locales_.empty())
      launch.locale.push_back({"LOCPATH", locales_.c_str()});
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
  }

  // No C1 byte reached the terminal raw.
  void ExpectNoC1Byte() {
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      const auto byte = static_cast<unsigned char>(seen_[i]);
      ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F)
          << "byte " << std::hex << int{byte} << " at " << std::dec << i
          << " in: " << seen_.substr(i > 40 ? i - 40 : 0, 80);
    }
  }

  std::string folder_;
  std::string locales_;
};

// Tab lists the names with the C1 bytes shown, the line editor draws the
// completed one visibly, and the reason line names it shown.
TEST_F(Latin1Test, TabAndTheReasonLineShowTheNameHarmlessly) {
  StartAtLatin1();
  Type("3\nplain.txt\n");
  ASSERT_TRUE(ReadUntil("au final\r\n>"));
  Type("z\t\t");
  ASSERT_TRUE(ReadUntil(kShown)) << seen_;
  // The name completed, then a file under it, which cannot be: a folder
  // on its way that is no folder.
  Type("\xC3\t/out\n1\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << seen_;
  EXPECT_NE(seen_.find(std::string("velmora : ") + kShown +
                       "/out : dossier introuvable"),
            std::string::npos)
      << seen_;
  ExpectNoC1Byte();
}

// The line that an interruption writes names the destination shown.
TEST_F(Latin1Test, TheInterruptionLineShowsTheNameHarmlessly) {
  StartAtLatin1();
  // Written and never closed by the test: the conversion waits for more.
  const int feed = open((folder_ + "/slow.fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(feed, 0);
  ASSERT_EQ(write(feed, "abc", 3), 3);
  Type("3\nslow.fifo\nz\xC3\t\n");
  // The existing file is asked about, named as names are shown.
  ASSERT_TRUE(ReadUntil(std::string("Le fichier ") + kShown +
                        " existe deja. Le remplacer ? (o/n)\r\n>"))
      << seen_;
  Type("o\n1\n");
  ASSERT_TRUE(ReadUntil("Cryptage...\r\n\r\n")) << seen_;
  // Its bytes taken by the conversion, which waits for more.
  ASSERT_TRUE(Eventually([&] {
    int waiting = -1;
    return ioctl(feed, FIONREAD, &waiting) == 0 && waiting == 0 && Reading("");
  }));
  Type("\x03");
  ASSERT_TRUE(ReadUntil(std::string("velmora : interrompu, ") + kShown +
                        " est inchange"))
      << seen_;
  EXPECT_EQ(EndStatus(), 128 + SIGINT);
  close(feed);
  EXPECT_EQ(ReadAll(folder_ + "/" + kName), "old content");
  ExpectNoC1Byte();
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
