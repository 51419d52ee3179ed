// Failures of the disk under the file screens: a destination that fills up
// after N bytes, a destination whose close fails, a source whose read fails
// after N bytes. Test doubles of the file layer wrap the real files in glibc
// cookie streams that fail on cue.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "console.h"
#include "file.h"
#include "platform.h"

namespace {

// What the double lets through before it fails; SIZE_MAX never fails.
std::size_t write_budget = SIZE_MAX;
std::size_t read_budget = SIZE_MAX;
bool fail_close = false;

ssize_t LimitedWrite(void* cookie, const char* data, size_t size) {
  if (write_budget == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t n = std::min(size, write_budget);
  write_budget -= n;
  return static_cast<ssize_t>(
      std::fwrite(data, 1, n, static_cast<std::FILE*>(cookie)));
}

ssize_t LimitedRead(void* cookie, char* data, size_t size) {
  if (read_budget == 0) {
    errno = EIO;
    return -1;
  }
  const size_t n = std::min(size, read_budget);
  const size_t got = std::fread(data, 1, n, static_cast<std::FILE*>(cookie));
  read_budget -= got;
  return static_cast<ssize_t>(got);
}

int CloseInner(void* cookie) {
  const int result = std::fclose(static_cast<std::FILE*>(cookie));
  if (fail_close) {
    errno = EIO;
    return -1;
  }
  return result;
}

std::FILE* Wrap(std::FILE* inner, const char* mode) {
  if (inner == nullptr) return nullptr;
  cookie_io_functions_t io = {LimitedRead, LimitedWrite, nullptr, CloseInner};
  std::FILE* file = fopencookie(inner, mode, io);
  // Writes reach the double at once, as they reach the disk in the program.
  if (mode[0] == 'w') setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// The real source behind its wrapper: the identity check needs it.
std::FILE* inner_source = nullptr;

std::FILE* OpenFailingSource(const char* path) {
  inner_source = OpenFileForReading(path);
  return Wrap(inner_source, "rb");
}

std::FILE* OpenFailingDestination(const char* path, std::FILE*,
                                  bool* regular) {
  return Wrap(OpenFileForWriting(path, inner_source, regular), "wb");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/velmora-faults.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    source_ = folder_ + "/plain.bin";
    destination_ = folder_ + "/crypted.bin";
    for (std::size_t i = 0; i < kSourceSize; ++i) {
      plain_ += static_cast<char>((i * 7919) >> 3);
    }
    std::ofstream(source_, std::ios::binary) << plain_;
    SetFileOpeners(OpenFailingSource, OpenFailingDestination);
    write_budget = read_budget = SIZE_MAX;
    fail_close = false;
  }
  void TearDown() override {
    SetFileOpeners(OpenFileForReading, OpenFileForWriting);
    std::remove(source_.c_str());
    std::remove(destination_.c_str());
    rmdir(folder_.c_str());
  }

  // Runs the encryption screen with key 1 and gives back what follows the
  // "Cryptage..." progress line.
  std::string Encrypt() {
    std::istringstream in(source_ + "\n" + destination_ + "\n1\n");
    std::ostringstream out;
    UseConsoleStreams(in, out);
    FileCrypte();
    const std::string screen = out.str();
    return screen.substr(screen.find("Cryptage...\n\n") + 13);
  }

  static constexpr std::size_t kSourceSize = 3 * kFileBlockSize + 1000;
  std::string folder_, source_, destination_, plain_;
};

const char kSuccess[] =
    "Creation du fichier final...\n"
    "Enregistrement du fichier...\n"
    "Fermeture fichiers...\n"
    "\n"
    "Cryptage fichier termine avec succes.\n";

TEST_F(FileFaultTest, FullDiskAfterNBytesIsReportedAndCleanedUp) {
  const std::size_t b = kFileBlockSize;
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, b - 1, b, b + 1,
                        2 * b, kSourceSize - 1}) {
    SCOPED_TRACE(n);
    write_budget = n;
    EXPECT_EQ(Encrypt(), "Erreur d'ecriture fichier.\n");
    EXPECT_FALSE(Exists(destination_)) << "the incomplete file stays";
    EXPECT_EQ(ReadAll(source_), plain_);
  }
}

TEST_F(FileFaultTest, DestinationThatJustFitsSucceeds) {
  write_budget = kSourceSize;
  EXPECT_EQ(Encrypt(), kSuccess);
  const std::string crypted = ReadAll(destination_);
  ASSERT_EQ(crypted.size(), plain_.size());
  for (std::size_t i = 0; i < plain_.size(); ++i) {
    ASSERT_EQ(static_cast<unsigned char>(crypted[i]),
              static_cast<unsigned char>(plain_[i] + 1))
        << "at " << i;
  }
}

TEST_F(FileFaultTest, FailedCloseOfTheDestinationIsAWriteError) {
  fail_close = true;
  EXPECT_EQ(Encrypt(), "Erreur d'ecriture fichier.\n");
  EXPECT_FALSE(Exists(destination_));
  EXPECT_EQ(ReadAll(source_), plain_);
}

TEST_F(FileFaultTest, ReadErrorAfterNBytesIsReportedAndCleanedUp) {
  const std::size_t b = kFileBlockSize;
  for (std::size_t n : {std::size_t{0}, b - 1, b, b + 1, kSourceSize - 1}) {
    SCOPED_TRACE(n);
    read_budget = n;
    EXPECT_EQ(Encrypt(), "Erreur de lecture fichier.\n");
    EXPECT_FALSE(Exists(destination_));
    EXPECT_EQ(ReadAll(source_), plain_);
  }
}

}  // namespace
