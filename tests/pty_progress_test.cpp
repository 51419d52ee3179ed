// The progress line of a long conversion on a terminal: it shows whole
// fields only, never wider than the terminal, and leaves no trace, whether
// the conversion ends, Ctrl+C ends it, or the terminal is narrowed or
// resized again and again meanwhile. The destination is a FIFO that the
// test drains slowly, so that the byte loop runs long enough to show it;
// a terminal model renders what the program wrote, re-flowing its rows as
// terminals do when their width changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "pty_fixture.h"
#include "terminal_model.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The byte that position `i` of the source holds, and of the result.
char SourceByte(std::size_t i) { return static_cast<char>((i % kMiB) * 7); }

// Drains a FIFO slowly (a MiB each `pause`), checking every byte against
// the source shifted by 1, until `size` bytes have come or the test ends:
// the thread is stopped and joined whatever ends the test. A few MiB last
// the second or two that the progress line needs to show.
class SlowDrain {
 public:
  SlowDrain(const std::string& fifo, std::size_t size,
            std::chrono::milliseconds pause = std::chrono::milliseconds(250))
      : size_(size), pause_(pause) {
    // Read and write: the program's open for writing never waits, and no
    // end of file comes before the test says so.
    fd_ = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    thread_ = std::thread([this] { Drain(); });
  }
  ~SlowDrain() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  SlowDrain(const SlowDrain&) = delete;
  SlowDrain& operator=(const SlowDrain&) = delete;

  // Waits until every byte has come; false after 30 s.
  bool Done() {
    for (int tries = 0; tries < 3000 && drained_ < size_; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return drained_ == size_;
  }
  bool Shifted() const { return shifted_; }

 private:
  void Drain() {
    std::vector<char> buffer(kMiB);
    while (!stop_ && drained_ < size_) {
      pollfd ready = {fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n <= 0) continue;
      for (ssize_t i = 0; i < n; ++i) {
        const char want = static_cast<char>(SourceByte(drained_ + i) + 1);
        if (buffer[i] != want) shifted_ = false;
      }
      if ((drained_ + n) / kMiB != drained_ / kMiB) {
        std::this_thread::sleep_for(pause_);
      }
      drained_ += static_cast<std::size_t>(n);
    }
  }

  int fd_ = -1;
  std::size_t size_;
  std::chrono::milliseconds pause_;
  std::atomic<std::size_t> drained_{0};
  std::atomic<bool> shifted_{true};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ProgressTest : public PtyTest {
 protected:
  // A source of `size` bytes and a FIFO to receive it, in a new folder.
  void MakeFiles(std::size_t size) {
    const std::string folder = MakeFolder();
    source_ = folder + "/plain.bin";
    fifo_ = folder + "/slow.pipe";
    std::string mebibyte(kMiB, '\0');
    for (std::size_t i = 0; i < kMiB; ++i) mebibyte[i] = SourceByte(i);
    std::string bytes;
    for (std::size_t i = 0; i < size / kMiB; ++i) bytes += mebibyte;
    test_files::WriteAll(source_, bytes);
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }

  // Starts the program on a terminal of `columns` and answers the file
  // encryption screen up to its key.
  void StartConversion(unsigned short columns) {
    Launch launch;
    launch.columns = columns;
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
    Type("3\n");
    ASSERT_TRUE(ReadUntil("a crypter\r\n>"));
    Type(source_ + "\n");
    ASSERT_TRUE(ReadUntil("au final\r\n>"));
    Type(fifo_ + "\n");
    ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>"));
    Type("1\n");
  }

  // The screen's lines up to the conversion, then `after` them.
  std::vector<std::string> Lines(const std::vector<std::string>& after) const {
    std::vector<std::string> lines = {
        "---------------------------",
        "Velmora 1.3 by Tandrel",
        "---------------------------",
        "",
        "Cryptage de fichier...",
        "",
        "Indiquez le chemin COMPLET du fichier a crypter",
        ">" + source_,
        "",
        "",
        "Indiquez le chemin COMPLET du fichier crypte au final",
        ">" + fifo_,
        "",
        "Entrez la cle de cryptage (chiffre ou nombre)",
        ">1",
        "",
        "Cryptage...",
        "",
    };
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
  }

  const std::vector<std::string> kFinished = {
      "Creation du fichier final...",
      "Enregistrement du fichier...",
      "Fermeture fichiers...",
      "",
      "Cryptage fichier termine avec succes.",
      "",
      "0)Menu - 1)Quitter",
      ">",
  };

  std::string source_;
  std::string fifo_;
};

// The progress line as a terminal shows it: whole fields only, the speed
// going first, then the sizes; never a figure cut.
bool IsWholeFields(const std::string& row) {
  static const std::regex kForms(
      "(Progression : [0-9]+ %( - [0-9]+,[0-9] Mo sur [0-9]+,[0-9] Mo"
      "( - [0-9]+,[0-9]+ Mo/s)?)?)|([0-9]+ %)|");
  return std::regex_match(row, kForms);
}

// On wide, narrow and narrowed terminals the finished screen reads as if
// the progress line had never been there.
struct Width {
  unsigned short columns;
  unsigned short narrowed;  // 0: kept
};

void PrintTo(const Width& width, std::ostream* out) {
  *out << width.columns << " columns";
  if (width.narrowed > 0) *out << " narrowed to " << width.narrowed;
}

class FinishedProgressTest : public ProgressTest,
                             public ::testing::WithParamInterface<Width> {};

TEST_P(FinishedProgressTest, LeavesTheScreenAsIfItWasNeverThere) {
  const Width width = GetParam();
  MakeFiles(6 * kMiB);
  SlowDrain drain(fifo_, 6 * kMiB);
  StartConversion(width.columns);
  ASSERT_TRUE(ReadUntil("Progression : "));
  std::size_t narrowed_at = std::string::npos;
  if (width.narrowed > 0) {
    // Stopped, so that everything written before the terminal narrows is
    // read before it, and nothing after.
    kill(pid_, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, WUNTRACED), pid_);
    ReadAvailable();
    narrowed_at = seen_.size();
    winsize size = {24, width.narrowed, 0, 0};
    ASSERT_EQ(ioctl(fd_, TIOCSWINSZ, &size), 0);
    kill(pid_, SIGCONT);
  }
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_TRUE(drain.Done());
  EXPECT_TRUE(drain.Shifted());
  if (width.narrowed == 0) {
    EXPECT_EQ(Screen(), Wrapped(Lines(kFinished), width.columns));
  } else {
    const std::size_t cleared = seen_.rfind(kClear);
    Terminal terminal(width.columns);
    terminal.Write(seen_.substr(cleared, narrowed_at - cleared));
    terminal.Narrow(width.narrowed);
    terminal.Write(seen_.substr(narrowed_at));
    EXPECT_EQ(terminal.Rows(), Wrapped(Lines(kFinished), width.narrowed));
  }
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, FinishedProgressTest,
                         ::testing::Values(Width{80, 0}, Width{40, 0},
                                           Width{80, 40}));

// At widths where the whole line does not fit: each line shown keeps whole
// fields, within the width with a column to spare; Ctrl+C, which the
// terminal echoes as "^C" on the line, leaves nothing of either.
class NarrowProgressTest : public ProgressTest,
                           public ::testing::WithParamInterface<int> {};

TEST_P(NarrowProgressTest, ShowsWholeFieldsAndCtrlCLeavesNothing) {
  const auto columns = static_cast<unsigned short>(GetParam());
  MakeFiles(8 * kMiB);
  SlowDrain drain(fifo_, 8 * kMiB);
  StartConversion(columns);
  for (int shown = 0; shown < 2; ++shown) {
    ASSERT_TRUE(ReadUntil("Progression : "));
    const std::string row = Screen().back();
    EXPECT_TRUE(IsWholeFields(row)) << '"' << row << '"';
    EXPECT_LT(row.size(), columns);
  }
  Type("\x03");
  EXPECT_EQ(EndStatus(), 128 + SIGINT);
  ReadToEnd();
  EXPECT_EQ(Screen(), Wrapped(Lines({""}), columns)) << ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowProgressTest,
                         ::testing::Values(20, 25, 32, 40));

// The terminal resized again and again while the line is shown, narrower
// and wider, each time just after the program measured it, so that the
// line it then draws was made for the width before: no fragment of it is
// left, and no row of the dialogue above it is touched.
TEST_F(ProgressTest, AStormOfResizesLeavesNothingAndTouchesNothingAbove) {
  MakeFiles(12 * kMiB);
  SlowDrain drain(fifo_, 12 * kMiB);
  StartConversion(80);
  ASSERT_TRUE(ReadUntil("Progression : "));
  Terminal terminal(80);
  std::size_t fed = seen_.rfind(kClear);
  unsigned short width = 80;
  for (const unsigned short next : {30, 70, 21, 55, 26, 61}) {
    // Stopped, with everything it wrote read: the terminal takes its new
    // width before the last line drawn, which was measured for the old.
    kill(pid_, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, WUNTRACED), pid_);
    ReadAvailable();
    const std::size_t drawn = seen_.rfind("Progression : ");
    ASSERT_GE(drawn, fed);
    terminal.Write(seen_.substr(fed, drawn - fed));
    terminal.Narrow(next);
    terminal.Write(seen_.substr(drawn));
    fed = seen_.size();
    winsize size = {24, next, 0, 0};
    ASSERT_EQ(ioctl(fd_, TIOCSWINSZ, &size), 0);
    width = next;
    kill(pid_, SIGCONT);
    // The next line; none once the loop has ended and the follow-up shows.
    if (NextOf("Progression : ", kFollowUp) != "Progression : ") break;
  }
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_TRUE(drain.Done());
  terminal.Write(seen_.substr(fed));
  EXPECT_EQ(terminal.Rows(), Wrapped(Lines(kFinished), width));
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
