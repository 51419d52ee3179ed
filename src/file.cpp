#include "file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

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

// Reads a path answer. A path that does not fit, or holds a zero byte, is
// left empty so that neither it nor a shortened form of it is ever opened.
// Returns false when the input ended.
bool ReadPath(char* path) {
  std::memset(path, 0, kPathSize);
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

enum LoopResult { kLoopDone, kLoopReadError, kLoopWriteError };

// Moves every byte of the source to the destination, shifted.
LoopResult ByteLoop(unsigned char shift) {
  while (true) {
    const std::size_t n = std::fread(FileBlock, 1, kFileBlockSize, fp);
    ShiftBytes(FileBlock, n, shift);
    if (std::fwrite(FileBlock, 1, n, cry) != n || std::ferror(cry)) {
      return kLoopWriteError;
    }
    if (n < kFileBlockSize) return std::ferror(fp) ? kLoopReadError : kLoopDone;
  }
}

// Runs the byte loop and closes both files. A failure is reported in place
// of the closing messages, and the incomplete destination is removed.
// Returns true when every byte is written and both files closed.
bool Convert(const char* destination, unsigned char shift) {
  LoopResult result = ByteLoop(shift);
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
  if (!OpenDestination(CryptedFilePath)) return;
  if (!Convert(CryptedFilePath, KeyShift(FileKey))) return;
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
  if (!OpenDestination(NonCryptedFilePath)) return;
  if (!Convert(NonCryptedFilePath, InverseShift(KeyShift(FileKey)))) return;
  WriteLine(")");
  WriteLine();
  ReportSuccess();
}
