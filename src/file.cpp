#include "file.h"

#include <cstdint>
#include <string>
#include <utility>

#include "byte_pipeline.h"
#include "input.h"
#include "output.h"
#include "owned_file.h"
#include "progress.h"
#include "progress_line.h"
#include "replace.h"
#include "screen.h"
#include "shift.h"

namespace {

// The longest path named: 199 characters, as the historical buffer of 200
// characters with its terminating zero held.
constexpr std::size_t kLongestPath = 199;

// State of the file screens, set up again by each screen before use. The
// paths hold the names of the files typed, as the file system takes them.
OwnedFile fp;  // the source, opened and closed by the screen
std::string NonCryptedFilePath;
std::string CryptedFilePath;
std::int32_t FileKey = 0;

// Reads a path answer into `path`, which the screen has emptied. A path
// longer than 199 characters, one that holds a zero byte or one whose bytes
// make no name leaves it empty, so that neither it nor a shortened form of
// it is ever opened. Returns false when the input ended.
bool ReadPathInto(std::string* path) {
  PathRead read;
  if (!ReadPath(&read)) return false;
  if (read.length <= kLongestPath &&
      read.name.find('\0') == std::string::npos) {
    *path = std::move(read.name);
  }
  return true;
}

// Reads the source path and opens it, describing it into `info`. Returns
// the open source, or none when the input ended or the source could not be
// opened or described (reported).
OwnedFile AskSource(FileSystem& files, std::string* path, FileInfo* info) {
  PromptMarker();
  if (!ReadPathInto(path)) return OwnedFile();
  OwnedFile source(files,
                   path->empty() ? kNoFile : files.OpenForReading(path->c_str()));
  if (!source.is_open() || !files.Describe(source.get(), info)) {
    ReportFailure("Erreur d'ouverture fichier. Le fichier existe t'il?");
    return OwnedFile();
  }
  return source;
}

// Reads the destination path, then the key after its prompt, into `key`.
// False when either answer is missing.
bool AskDestinationAndKey(std::string* path, const char* key_prompt,
                          std::int32_t* key) {
  PromptMarker();
  if (!ReadPathInto(path)) return false;
  WriteLine();
  WriteLine(key_prompt);
  PromptMarker();
  return ReadWholeKey(*key);
}

// Converts `source`, described by `source_info`, into the destination at
// `path`, shifting every byte: opens the destination, runs the byte loop
// and finishes the destination. A failure is reported in place of the
// closing messages; returns true when every byte reached the destination.
bool Convert(FileSystem& files, FileHandle source, const FileInfo& source_info,
             const std::string& path, unsigned char shift) {
  Destination destination;
  if (path.empty() ||
      !OpenDestination(files, path.c_str(), source_info, &destination)) {
    ReportFailure("Erreur d'ouverture fichier.");
    return false;
  }
  destination.waiting = [path] {
    WriteErrorLine("velmora : " + ShownOnError(path) +
                   " est en cours d'ecriture par un autre velmora, attente...");
  };
  ProgressMeter meter;
  meter.total = source_info.size;
  std::uint64_t length = 0;
  LoopResult result = ByteLoop(files, source, WrittenFile(destination), shift,
                               WorthTwoStages(source_info),
                               [&](std::uint64_t written) {
                                 length = written;
                                 CountWritten(&meter, written);
                               });
  EraseProgress();
  if (!FinishDestination(files, &destination, result == kLoopDone, length) &&
      result == kLoopDone) {
    result = kLoopWriteError;
  }
  if (!destination.kept_backup.empty()) {
    WriteErrorLine("velmora : le contenu d'origine de " + ShownOnError(path) +
                   " est conserve dans " +
                   ShownOnError(destination.kept_backup));
  }
  if (result == kLoopDone) return true;
  ReportFailure(result == kLoopReadError ? "Erreur de lecture fichier."
                                         : "Erreur d'ecriture fichier.");
  return false;
}

// The closing messages of both screens. The decryption screen says
// "Cryptage" too: the screen text is kept as it is.
void ReportSuccess() {
  WriteLine("Creation du fichier final...");
  WriteLine("Enregistrement du fichier...");
  WriteLine("Fermeture fichiers...");
  WriteLine();
  WriteLine("Cryptage fichier termine avec succes.");
}

// What both screens do first: the paths of an earlier screen are forgotten.
void StartScreen(const char* title, std::string* source_path,
                 std::string* destination_path) {
  // English spelling, unlike the saw-tooth screen's "Initialisation...":
  // the screen text is kept as it is.
  Write("Initialization...");
  source_path->clear();
  destination_path->clear();
  ClearScreen();
  ScreenHeader(1);
  WriteLine(title);
  WriteLine();
}

}  // namespace

void FileCrypte(FileSystem& files) {
  StartScreen("Cryptage de fichier...", &NonCryptedFilePath, &CryptedFilePath);
  WriteLine("Indiquez le chemin COMPLET du fichier a crypter");
  FileInfo source_info;
  fp = AskSource(files, &NonCryptedFilePath, &source_info);
  if (!fp.is_open()) return;
  WriteLine();
  WriteLine();
  WriteLine("Indiquez le chemin COMPLET du fichier crypte au final");
  bool converted = false;
  if (AskDestinationAndKey(&CryptedFilePath,
                           "Entrez la cle de cryptage (chiffre ou nombre)",
                           &FileKey)) {
    WriteLine();
    WriteLine("Cryptage...");
    WriteLine();
    converted = Convert(files, fp.get(), source_info, CryptedFilePath,
                        KeyShift(FileKey));
  }
  fp.Close();
  if (converted) ReportSuccess();
}

void FileDecrypte(FileSystem& files) {
  StartScreen("Decryptage de fichier...", &CryptedFilePath,
              &NonCryptedFilePath);
  WriteLine("Indiquez le chemin COMPLET du fichier deja crypte");
  FileInfo source_info;
  fp = AskSource(files, &CryptedFilePath, &source_info);
  if (!fp.is_open()) return;
  WriteLine();
  WriteLine("Decryptage...");
  WriteLine();
  WriteLine();
  WriteLine("Indiquez le chemin COMPLET du fichier decrypte au final");
  bool converted = false;
  if (AskDestinationAndKey(&NonCryptedFilePath,
                           "Entrez la cle de decryptage (chiffre ou nombre)",
                           &FileKey)) {
    WriteLine();
    WriteLine();
    converted = Convert(files, fp.get(), source_info, NonCryptedFilePath,
                        InverseShift(KeyShift(FileKey)));
  }
  fp.Close();
  if (!converted) return;
  // A lone ")" after the decryption loop: the screen text is kept as it is.
  WriteLine(")");
  WriteLine();
  ReportSuccess();
}
