// Answers typed at a terminal, as a person types them: edited with the
// arrows and the emacs keys, recalled with Up, file names completed with
// Tab; the terminal given back whatever ends the editing. Each row types
// its keys and reads the screen the terminal shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::Shifted;
using test_files::WriteAll;

const char kSourcePrompt[] = "a crypter\r\n>";
const char kDestinationPrompt[] = "au final\r\n>";

class EditTest : public PtyTest {
 protected:
  void SetUp() override {
    folder_ = MakeFolder();
    ASSERT_FALSE(folder_.empty());
    WriteAll(folder_ + "/plain.txt", "plain\n");
    ASSERT_EQ(mkdir((folder_ + "/Mes documents").c_str(), 0755), 0);
    WriteAll(folder_ + "/Mes documents/note.txt", "note\n");
    WriteAll(folder_ + "/rapport (final).txt", "final\n");
    WriteAll(folder_ + "/notes.txt", "notes\n");
    WriteAll(folder_ + "/notice.txt", "notice\n");
  }

  // Starts the program in the folder, at its main menu.
  void StartInFolder(Launch launch = Launch()) {
    launch.folder = folder_;
    launch.locale = {{"LANG", "C.UTF-8"}};
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
  }

  // Goes from the main menu to the encryption screen's source prompt.
  void OpenEncryption() {
    Type("3\n");
    ASSERT_TRUE(ReadUntil(kSourcePrompt));
  }

  std::string folder_;
};

// Keys typed at the source prompt, the row they show, and then Enter: the
// path they make must open, which brings the destination prompt.
TEST_F(EditTest, KeysEditTheLineAndTabWritesNamesThatOpen) {
  const struct {
    const char* name;
    const char* keys;
    const char* shown;
  } rows[] = {
      {"Left, Home and End", "lain.tx\x1b[D\x1b[D\x1b[Hp\x1b[Ft", ">plain.txt"},
      {"Ctrl+A and Ctrl+E", "lain.tx\x01p\x05t", ">plain.txt"},
      {"Backspace and Delete", "pXlain.txtt\x7f\x01\x1b[C\x1b[3~",
       ">plain.txt"},
      {"Ctrl+U takes the line, Ctrl+W a word", "wrong\x15plain.txt tmp\x17",
       ">plain.txt"},
      {"Tab completes a unique name", "pl\t", ">plain.txt"},
      {"a folder, then a file in it", "Me\t\t", ">Mes\\ documents/note.txt"},
      {"a name with blanks and brackets", "rap\t",
       ">rapport\\ \\(final\\).txt"},
      {"inside quotes", "\"Me\tn\t", ">\"Mes documents/note.txt\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartInFolder();
    OpenEncryption();
    Type(row.keys);
    EXPECT_TRUE(ScreenShows(row.shown)) << ScreenText();
    Type("\n");
    EXPECT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
    Stop();
  }
}

TEST_F(EditTest, TabTwiceListsTheNamesThatFitAndDrawsTheLineAgain) {
  StartInFolder();
  OpenEncryption();
  Type("no\t");
  ASSERT_TRUE(ScreenShows(">not")) << ScreenText();
  Type("\t");
  EXPECT_TRUE(ScreenEndsWith({"Indiquez le chemin COMPLET du fichier a crypter",
                              ">not", "notes.txt   notice.txt", ">not"}))
      << ScreenText();
  Type("es.txt\n");
  EXPECT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
}

// "~" names the home folder, as the shells read it, and Tab reads it so
// too, leaving the "~" as typed in the line.
TEST_F(EditTest, TabReadsATildeAsTheHomeFolderAndLeavesItAsTyped) {
  Launch launch;
  launch.home = folder_ + "/Mes documents";
  StartInFolder(launch);
  OpenEncryption();
  Type("~/no\t");
  ASSERT_TRUE(ScreenShows(">~/note.txt")) << ScreenText();
  Type("\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("~/note.vel\n5\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_EQ(ReadAll(folder_ + "/Mes documents/note.vel"), Shifted("note\n", 5));
}

// A folder that cannot be listed completes nothing; the second Tab says
// why under the line, as a screen says it, and draws the line again.
TEST_F(EditTest, TabTwiceSaysWhyAFolderCannotBeListed) {
  StartInFolder();
  OpenEncryption();
  Type("nulle/pa\t");
  ASSERT_TRUE(ScreenShows(">nulle/pa")) << ScreenText();
  Type("\t");
  EXPECT_TRUE(ScreenEndsWith(
      {"Indiquez le chemin COMPLET du fichier a crypter", ">nulle/pa",
       "velmora : nulle/ : dossier introuvable", ">nulle/pa"}))
      << ScreenText();
}

// File names that hold control characters (ESC, BEL, a CSI in UTF-8) are
// listed and completed visibly, never sent raw: the terminal keeps its
// title and its screen, and types no cursor report into the answer. The
// completed name still opens its file.
TEST_F(EditTest, NamesWithControlCharactersNeverDriveTheTerminal) {
  const std::string csi =
      "\xC2\x9B";  // U+009B, the C1 control sequence introducer
  WriteAll(folder_ + "/z\x1b]2;PWNED\x07", "title\n");
  WriteAll(folder_ + "/z\x1b[?1049h", "screen\n");
  WriteAll(folder_ + "/z" + csi + "6n", "c1\n");
  WriteAll(folder_ + "/q\x1b[6n", "report\n");
  StartInFolder();
  OpenEncryption();
  Type("z\t\t");
  EXPECT_TRUE(ScreenShows("z^[[?1049h     z^[]2;PWNED^G  z\\x9B6n"))
      << ScreenText();
  Type("\x15q\t");
  EXPECT_TRUE(ScreenShows(">q^[\\[6n")) << ScreenText();
  Type("\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  for (const char* raw : {"\x1b]2;", "\x1b[?1049h", "\x1b[6n", "\x9B"}) {
    EXPECT_EQ(seen_.find(raw), std::string::npos)
        << "sent to the terminal: " << raw + 1;
  }
  Type("out.vel\n1\n");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("report\n", 1));
}

// Tab at an answer that is no path is a blank, as typed: the saw-tooth
// screen takes the word before it, and lets the rest of the line go.
TEST_F(EditTest, TabIsTakenAsTypedAtOtherAnswers) {
  StartInFolder();
  Type("1\n");
  ASSERT_TRUE(ReadUntil("  0) Retour\r\n>"));
  Type("2\n");
  ASSERT_TRUE(ReadUntil("(max 100 caracteres) :\r\n>"));
  Type("pl\tain\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenShows(
      "velmora : un seul mot est lu, le reste de la ligne est ignore : ain"))
      << ScreenText();
  EXPECT_NE(seen_.find("Voici le texte crypte :\r\n\r\npl\r\n"),
            std::string::npos);
}

TEST_F(EditTest, UpRecallsTheSourcePathToEditIntoTheDestination) {
  StartInFolder();
  OpenEncryption();
  Type("plain.txt\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt));
  Type("\x1b[A");
  ASSERT_TRUE(ScreenShows(">plain.txt")) << ScreenText();
  Type("\x7f\x7f\x7fvel\n");
  ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>"));
  Type("1\n");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_EQ(ReadAll(folder_ + "/plain.vel"), Shifted("plain\n", 1));
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
}

// A name with a blank typed without quotes names no file: the screen says
// so, naming the whole line with the hint, and keeps saying it until the
// next line is typed, the line let go; no part of it answers the follow-up
// prompt, which would clear the screen at once.
TEST_F(EditTest, ASourceThatCannotBeOpenedStaysOnTheScreen) {
  Launch wide;
  wide.columns = 120;  // the reason line on one row
  StartInFolder(wide);
  OpenEncryption();
  Type("Mes documents/note.txt\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenEndsWith(
      {">Mes documents/note.txt",
       "Erreur d'ouverture fichier. Le fichier existe t'il?",
       "velmora : Mes documents/note.txt : nom avec des blancs sans "
       "guillemets (un nom avec des blancs s'ecrit entre guillemets)",
       "", "0)Menu - 1)Quitter", ">"}))
      << ScreenText();
  // The follow-up prompt waits for a line: nothing more comes meanwhile.
  EXPECT_TRUE(Eventually([this] { return WaitingForALine(); }));
  ReadAvailable();
  EXPECT_TRUE(ScreenEndsWith({"0)Menu - 1)Quitter", ">"})) << ScreenText();
  Type("1\n");
  EXPECT_EQ(EndStatus(), 2);
}

// Up recalls the lines typed at the same kind of answer: at the second
// file screen's source prompt the paths typed at the first, not the menu
// answers and the key typed since.
TEST_F(EditTest, UpRecallsTheLinesOfTheSameKindOfAnswer) {
  StartInFolder();
  OpenEncryption();
  Type("plain.txt\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt));
  Type("out.vel\n7\n");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  Type("0\n");
  ASSERT_TRUE(ReadUntil(kMenu));
  OpenEncryption();
  Type("\x1b[A");
  EXPECT_TRUE(ScreenShows(">out.vel")) << ScreenText();
  Type("\x1b[A");
  EXPECT_TRUE(ScreenShows(">plain.txt")) << ScreenText();
  Type("\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("\x1b[A");  // a path again: the destination before
  EXPECT_TRUE(ScreenShows(">plain.txt")) << ScreenText();
}

TEST_F(EditTest, LinesPastedAtOnceAreAllAnswered) {
  StartInFolder();
  Type("3\nplain.txt\nout.vel\n2\n1\n");
  EXPECT_EQ(EndStatus(), 0) << ScreenText();
  EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("plain\n", 2));
}

TEST_F(EditTest, CtrlDOnAnEmptyLineEndsTheInput) {
  StartInFolder();
  Type("\x04");
  EXPECT_EQ(EndStatus(), 1);
  EXPECT_TRUE(ScreenEndsWith({"   0) Quitter", ">", ""})) << ScreenText();
}

// The modes of a terminal that nothing has touched, as the program found
// its own.
termios UntouchedModes() {
  int master = -1;
  int slave = -1;
  termios modes = {};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(slave);
    close(master);
  }
  return modes;
}

void ExpectSameModes(const termios& found, const termios& expected) {
  EXPECT_EQ(found.c_iflag, expected.c_iflag);
  EXPECT_EQ(found.c_oflag, expected.c_oflag);
  EXPECT_EQ(found.c_cflag, expected.c_cflag);
  EXPECT_EQ(found.c_lflag, expected.c_lflag);
  EXPECT_EQ(std::memcmp(found.c_cc, expected.c_cc, sizeof found.c_cc), 0);
}

TEST_F(EditTest, CtrlCWhileEditingGivesTheTerminalItsModesAndEnds) {
  StartInFolder();
  OpenEncryption();
  Type("plai");
  ASSERT_TRUE(ScreenShows(">plai"));
  Type("\x03");
  EXPECT_EQ(EndStatus(), 128 + SIGINT);
  termios modes = {};
  ASSERT_EQ(tcgetattr(fd_, &modes), 0);
  ExpectSameModes(modes, UntouchedModes());
}

// A user who turned modes off (stty -echoctl, -isig, -icrnl, -iexten) has
// exactly them between answers (while a file is converted from a pipe that
// the test holds open), after the end, after Ctrl+C and after SIGTERM: the
// editing library's own modes only while a line is edited. With -isig,
// Ctrl+C during the conversion is a key like another.
TEST_F(EditTest, TheUsersOwnModesHoldBetweenAnswersAndWhateverEnds) {
  const struct {
    const char* name;
    tcflag_t iflag_off;
    tcflag_t lflag_off;
  } users[] = {
      {"-echoctl", 0, ECHOCTL},
      {"-isig", 0, ISIG},
      {"-icrnl", ICRNL, 0},
      {"-iexten", 0, IEXTEN},
  };
  const std::string fifo = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& user : users) {
    termios expected = UntouchedModes();
    expected.c_iflag &= ~user.iflag_off;
    expected.c_lflag &= ~user.lflag_off;
    for (const char* ending : {"the end", "Ctrl+C", "SIGTERM"}) {
      SCOPED_TRACE(std::string(user.name) + ", " + ending);
      Launch launch;
      launch.iflag_off = user.iflag_off;
      launch.lflag_off = user.lflag_off;
      StartInFolder(launch);
      OpenEncryption();
      Type("pipe\n");
      const int writer = open(fifo.c_str(), O_WRONLY);  // meets the program
      ASSERT_GE(writer, 0);
      ASSERT_TRUE(ReadUntil(kDestinationPrompt));
      Type("out.vel\n5\n");
      ASSERT_TRUE(ReadUntil("Cryptage...\r\n"));
      Eventually([this] { return Reading(""); });
      termios modes = {};
      ASSERT_EQ(tcgetattr(fd_, &modes), 0);
      ExpectSameModes(modes, expected);
      if ((user.lflag_off & ISIG) != 0) Type("\x03");  // no signal at all
      ASSERT_EQ(write(writer, "abc", 3), 3);
      close(writer);
      ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
      EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("abc", 5));
      if (std::string(ending) == "the end") {
        Type("1\n");
        EXPECT_EQ(EndStatus(), 0);
      } else if (std::string(ending) == "Ctrl+C") {
        if ((user.lflag_off & ISIG) != 0) {
          kill(pid_, SIGINT);
        } else {
          Type("\x03");
        }
        EXPECT_EQ(EndStatus(), 128 + SIGINT);
      } else {
        kill(pid_, SIGTERM);
        EXPECT_EQ(EndStatus(), 128 + SIGTERM);
      }
      ASSERT_EQ(tcgetattr(fd_, &modes), 0);
      ExpectSameModes(modes, expected);
      Stop();
      unlink((folder_ + "/out.vel").c_str());
    }
  }
}

TEST_F(EditTest, AfterCtrlZAndFgTheLineIsDrawnAgainAndEditingGoesOn) {
  Launch launch;
  launch.shell = true;
  launch.folder = folder_;
  launch.locale = {{"LANG", "C.UTF-8"}};
  Start(launch);
  ASSERT_TRUE(ReadUntil("$ "));
  Type(std::string(VELMORA_EXE) + "\n");
  ASSERT_TRUE(ReadUntil(kMenu));
  OpenEncryption();
  Type("plai");
  ASSERT_TRUE(ScreenShows(">plai"));
  Type("\x1a");
  ASSERT_TRUE(ReadUntil("Stopped")) << ScreenText();
  ASSERT_TRUE(ReadUntil("$ "));
  Type("fg\n");
  ASSERT_TRUE(ReadUntil(std::string(VELMORA_EXE) + "\r\n"));
  ASSERT_TRUE(ReadUntil(">plai")) << "the prompt and line were not drawn again";
  Type("n.txt\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("out.vel\n3\n1\n");
  ASSERT_TRUE(ReadUntil("$ "));
  Type("exit\n");
  EXPECT_EQ(EndStatus(), 0);  // the shell's: the program's own
  EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("plain\n", 3));
}

// The program reads no configuration of the editor, and writes nothing in
// the user's folder: a ~/.editrc that sends Ctrl+A to the end of the line
// and Left to the right changes nothing.
TEST_F(EditTest, AnEditrcChangesNothingAndNothingIsWrittenInHome) {
  const std::string home = MakeFolder();
  const std::string editrc =
      "bind ^A ed-move-to-end\nbind ^[[D ed-next-char\n"
      "velmora:bind ^A ed-move-to-end\n";
  WriteAll(home + "/.editrc", editrc);
  Launch launch;
  launch.home = home;
  StartInFolder(launch);
  OpenEncryption();
  Type("lain.tx\x01p\x05t\x1b[D\x1b[D\x1b[C\x1b[C\n");
  EXPECT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("\x04");
  EXPECT_EQ(EndStatus(), 1);
  EXPECT_EQ(Listing(home), std::set<std::string>{".editrc"});
  EXPECT_EQ(ReadAll(home + "/.editrc"), editrc);
}

// The program's output through a pipe, run in `folder`, for `typed`.
std::string PipedOutput(const std::string& folder, const std::string& typed) {
  int input[2];
  int output[2];
  if (pipe(input) != 0 || pipe(output) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(input[1]);
    close(output[0]);
    execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  const ssize_t written = write(input[1], typed.data(), typed.size());
  static_cast<void>(written);
  close(input[1]);
  std::string out;
  char chunk[4096];
  ssize_t n;
  while ((n = read(output[0], chunk, sizeof chunk)) > 0) out.append(chunk, n);
  close(output[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// Typed at a terminal, written to a file: no editor, and the file holds
// the dialogue exactly as a pipe gives it.
TEST_F(EditTest, OutputToAFileHasNoEditorAndTheDialogueAsBefore) {
  const std::string log = folder_ + "/dialogue.log";
  Launch launch;
  launch.output_file = log;
  launch.folder = folder_;
  Start(launch);
  const std::string typed =
      "5\n0\n3\n\"Mes documents/note.txt\"\nout.vel\n1\n1\n";
  Type(typed);
  EXPECT_EQ(EndStatus(), 0);
  const std::string logged = ReadAll(log);
  EXPECT_EQ(logged, PipedOutput(folder_, typed));
  EXPECT_EQ(logged.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
