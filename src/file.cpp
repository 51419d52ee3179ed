#include "file.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cesar.h"
#include "console.h"
#include "platform.h"

namespace {

// Room for a path of 199 characters and its terminating zero.
constexpr std::size_t kPathSize = 200;

// State of the file screens, set up again by each screen before use.
// Page-aligned: the kernel copies into and out of it markedly faster.
alignas(4096) unsigned char FileBlock[kFileBlockSize];
std::FILE* fp = nullptr;   // the source
std::FILE* cry = nullptr;  // the destination
bool cry_is_regular = false;
char NonCryptedFilePath[kPathSize];
char CryptedFilePath[kPathSize];
std::int32_t FileKey = 0;
OpenForReadingFunction open_source = OpenFileForReading;
OpenForWritingFunction open_destination = OpenFileForWriting;

// Reads a path answer into an emptied buffer. A path that does not fit, or holds a zero byte, is
// left empty so that neither it nor a shortened form of it is ever opened.
// Returns false when the input ended.
bool ReadPath(char* path) {
  const std::size_t length = ReadWord(path, kPathSize);
  if (length == 0) return false;
  if (length >= kPathSize || std::strlen(path) != length) {
    std::memset(path, 0, kPathSize);
  }
  return true;
}

void CloseSource() {
  std::fclose(fp);
  fp = nullptr;
}

// Reads the source path and opens it; reports a source that cannot be
// opened. Returns true when the source is open.
bool AskSource(char* path) {
  PromptMarker();
  if (!ReadPath(path)) return false;
  fp = path[0] == '\0' ? nullptr : open_source(path);
  if (fp == nullptr) {
    WriteLine("Erreur d'ouverture fichier. Le fichier existe t'il?");
    return false;
  }
  return true;
}

// Reads the destination path, then the key after its prompt. The source is
// closed when either answer is missing.
bool AskDestinationAndKey(char* path, const char* key_prompt) {
  PromptMarker();
  if (ReadPath(path)) {
    WriteLine();
    WriteLine(key_prompt);
    PromptMarker();
    if (ReadKey(FileKey)) return true;
  }
  CloseSource();
  return false;
}

// Opens the destination; reports one that cannot be opened, or that is the
// source itself, and closes the source.
bool OpenDestination(const char* path) {
  cry = path[0] == '\0' ? nullptr
                        : open_destination(path, fp, &cry_is_regular);
  if (cry == nullptr) {
    WriteLine("Erreur d'ouverture fichier.");
    CloseSource();
    return false;
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// A long byte loop shows its progress once it has run for a second, then
// four times a second.
constexpr auto kProgressDelay = std::chrono::seconds(1);
constexpr auto kProgressPeriod = std::chrono::milliseconds(250);

// "Progression : 42 % - 107.5 Mo sur 256.0 Mo - 812.3 Mo/s"; without the
// percentage and the total when the size of the source is unknown (0).
std::string ProgressLine(std::uint64_t done, std::uint64_t total,
                         Clock::duration elapsed) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double rate = static_cast<double>(done) / kMegabyte / seconds;
  char line[128];
  if (total > 0) {
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    std::snprintf(line, sizeof line,
                  "Progression : %d %% - %.1f Mo sur %.1f Mo - %.1f Mo/s",
                  static_cast<int>(percent),
                  static_cast<double>(done) / kMegabyte,
                  static_cast<double>(total) / kMegabyte, rate);
  } else {
    std::snprintf(line, sizeof line, "Progression : %.1f Mo - %.1f Mo/s",
                  static_cast<double>(done) / kMegabyte, rate);
  }
  return line;
}

enum LoopResult { kLoopDone, kLoopReadError, kLoopWriteError };

// Moves every byte of the source to the destination, shifted. `total` is
// the size of the source, for the progress line (0 when unknown).
LoopResult ByteLoop(unsigned char shift, std::uint64_t total) {
  const Clock::time_point start = Clock::now();
  Clock::time_point next_progress = start + kProgressDelay;
  std::uint64_t done = 0;
  while (true) {
    const std::size_t n = std::fread(FileBlock, 1, kFileBlockSize, fp);
    ShiftBytes(FileBlock, n, shift);
    if (std::fwrite(FileBlock, 1, n, cry) != n || std::ferror(cry)) {
      return kLoopWriteError;
    }
    if (n < kFileBlockSize) return std::ferror(fp) ? kLoopReadError : kLoopDone;
    done += n;
    const Clock::time_point now = Clock::now();
    if (now >= next_progress) {
      ShowProgress(ProgressLine(done, total, now - start));
      next_progress = now + kProgressPeriod;
    }
  }
}

// Size of a regular source file; 0 when it is unknown (a pipe, say).
std::uint64_t SourceSize(const char* path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Opens the destination, runs the byte loop and closes both files. A
// failure is reported in place of the closing messages, and an incomplete
// destination is removed. Returns true when every byte is written and both
// files closed.
bool Convert(const char* source, const char* destination,
             unsigned char shift) {
  if (!OpenDestination(destination)) return false;
  LoopResult result = ByteLoop(shift, SourceSize(source));
  EraseProgress();
  CloseSource();
  if (std::fclose(cry) != 0 && result == kLoopDone) result = kLoopWriteError;
  cry = nullptr;
  if (result == kLoopDone) return true;
  WriteLine(result == kLoopReadError ? "Erreur de lecture fichier."
                                     : "Erreur d'ecriture fichier.");
  if (cry_is_regular) std::remove(destination);
  return false;
}

void ReportSuccess() {
  WriteLine("Creation du fichier final...");
  WriteLine("Enregistrement du fichier...");
  WriteLine("Fermeture fichiers...");
  WriteLine();
  WriteLine("Cryptage fichier termine avec succes.");
}

// What both screens do first: the paths of an earlier screen are forgotten.
void StartScreen(const char* title) {
  Write("Initialization...");
  std::memset(NonCryptedFilePath, 0, kPathSize);
  std::memset(CryptedFilePath, 0, kPathSize);
  ClearScreen();
  ScreenHeader(1);
  WriteLine(title);
  WriteLine();
}

}  // namespace

void SetFileOpeners(OpenForReadingFunction open_for_reading,
                    OpenForWritingFunction open_for_writing) {
  open_source = open_for_reading;
  open_destination = open_for_writing;
}

void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift) {
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<unsigned char>(data[i] + shift);
  }
}

void FileCrypte() {
  StartScreen("Cryptage de fichier...");
  WriteLine("Indiquez le chemin COMPLET du fichier a crypter");
  if (!AskSource(NonCryptedFilePath)) return;
  WriteLine();
  WriteLine();
  WriteLine("Indiquez le chemin COMPLET du fichier crypte au final");
  if (!AskDestinationAndKey(CryptedFilePath,
                            "Entrez la cle de cryptage (chiffre ou nombre)")) {
    return;
  }
  WriteLine();
  WriteLine("Cryptage...");
  WriteLine();
  if (!Convert(NonCryptedFilePath, CryptedFilePath, KeyShift(FileKey))) {
    return;
  }
  ReportSuccess();
}

void FileDecrypte() {
  StartScreen("Decryptage de fichier...");
  WriteLine("Indiquez le chemin COMPLET du fichier deja crypte");
  if (!AskSource(CryptedFilePath)) return;
  WriteLine();
  WriteLine("Decryptage...");
  WriteLine();
  WriteLine();
  WriteLine("Indiquez le chemin COMPLET du fichier decrypte au final");
  if (!AskDestinationAndKey(NonCryptedFilePath,
                            "Entrez la cle de decryptage (chiffre ou nombre)")) {
    return;
  }
  WriteLine();
  WriteLine();
  if (!Convert(CryptedFilePath, NonCryptedFilePath,
               InverseShift(KeyShift(FileKey)))) {
    return;
  }
  WriteLine(")");
  WriteLine();
  ReportSuccess();
}
