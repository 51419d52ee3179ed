#include "file.h"

#include <cstdint>
#include <string>
#include <utility>

#include "backup.h"
#include "byte_pipeline.h"
#include "input.h"
#include "line_answer.h"
#include "owned_file.h"
#include "path_names.h"
#include "platform.h"
#include "progress.h"
#include "progress_line.h"
#include "reasons.h"
#include "replace.h"
#include "screen_furniture.h"
#include "shift.h"
#include "writer.h"

namespace velmora {

namespace {

// The longest path named: 199 characters, as the historical buffer of 200
// characters with its terminating zero held.
constexpr std::size_t kLongestPath = 199;

// State of the file screens. Each screen empties both paths before it asks
// for them; they hold the names of the files typed, as the file system
// takes them. The key is kept from one screen to the next, and every screen
// that uses it reads it first.
OwnedFile fp;  // the source, opened and closed by the screen
std::string NonCryptedFilePath;
std::string CryptedFilePath;
std::int32_t FileKey = 0;

// A path answer as the screen asked for it.
struct PathAsked {
  PathRead read;  // the name typed, however long
  // At a terminal, the line it was typed on where more words followed it:
  // it names no file.
  std::string let_go;
  Status refused;  // why it names no file that may be opened, if so

  // The path as the reason line names it: what was typed on the line let
  // go, else the name (without its quotes or escapes).
  const std::string& shown() const {
    return let_go.empty() ? read.name : let_go;
  }
};

// Reads a path answer into `path`, which the screen has emptied, and
// `asked`. A path longer than 199 characters, one that holds a zero byte
// or one whose bytes make no name leaves it empty, so that neither it nor
// a shortened form of it is ever opened, and `asked->refused` says why.
// Returns false when the input ended.
bool ReadPathInto(std::string* path, PathAsked* asked) {
  if (!ReadPathAlone(&asked->read, &asked->let_go)) return false;
  const std::string& name = asked->read.name;
  if (!asked->let_go.empty()) {
    asked->refused = Status::Refused(Cause::kUnquotedBlanks);
  } else if (asked->read.length > kLongestPath) {
    asked->refused = Status::Refused(Cause::kNameTooLong);
  } else if (name.empty() || name.find('\0') != std::string::npos) {
    asked->refused = Status::Refused(Cause::kNotFound);
  } else {
    *path = name;
  }
  return true;
}

// Says on standard error which file failed and why.
void SayWhy(std::string_view name, const Status& status,
            bool more_words = false) {
  WriteErrorLine(ReasonLine(ShownOnError(name), status, more_words));
}

// A file that was not found: the file itself, or a folder on its way (one
// that does not exist, or is no folder).
Status WhereNotFound(FileSystem& files, const std::string& path,
                     const Status& status) {
  if (status.cause() != Cause::kNotFound) return status;
  const std::string folder = Folder(path);
  FileInfo info;
  if (folder.empty() ||
      (files.DescribePath(folder.c_str(), &info).ok() && info.folder)) {
    return status;
  }
  return Status::SystemError(status.call(), status.error(),
                             Cause::kFolderNotFound);
}

// Reads the source path and opens it, describing it into `info`. Returns
// the open source, or none when the input ended or the source could not be
// opened or described (reported: which file and why on standard error,
// and at a terminal the rest of the line typed is let go, so that the
// message stays until the next line).
OwnedFile AskSource(FileSystem& files, std::string* path, FileInfo* info) {
  PromptMarker();
  PathAsked asked;
  if (!ReadPathInto(path, &asked)) return OwnedFile();
  FileHandle file = kNoFile;
  Status status = asked.refused;
  if (status.ok()) {
    status =
        WhereNotFound(files, *path, files.OpenForReading(path->c_str(), &file));
  }
  OwnedFile source(files, file);
  if (status.ok()) status = files.Describe(source.get(), info);
  if (!status.ok()) {
    ReportFailure("Erreur d'ouverture fichier. Le fichier existe t'il?");
    SayWhy(asked.shown(), status, asked.read.more_words);
    DiscardRestOfTypedLine();
    return OwnedFile();
  }
  return source;
}

// Whether a question's answer is yes: "o" or "oui", in any case, with
// blanks around it or not.
bool IsYes(std::string_view answer) {
  std::string lower;
  for (const char c : Trimmed(answer)) {
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower == "o" || lower == "oui";
}

// At a terminal, asks whether the existing file at `path` may be replaced:
// a slip of the keyboard, or Tab, must not cost a person a file. Sets
// `*yes`; false when the input ended.
bool AskToReplace(const std::string& path, bool* yes) {
  Write("Le fichier ");
  WriteName(path);
  WriteLine(" existe deja. Le remplacer ? (o/n)");
  PromptMarker();
  std::string answer;
  if (!ReadLine(&answer)) return false;
  *yes = IsYes(answer);
  return true;
}

// Reads the destination path into `path` and `asked`, then the key after
// its prompt into `key`. At a terminal, a destination that would replace
// an existing file is asked about first, and another destination asked
// for, after `question`, until the person says yes. False when an answer
// is missing.
bool AskDestinationAndKey(FileSystem& files, const FileInfo& source_info,
                          const char* question, std::string* path,
                          PathAsked* asked, const char* key_prompt,
                          std::int32_t* key) {
  PromptMarker();
  while (true) {
    if (!ReadPathInto(path, asked)) return false;
    if (!InputIsTerminal() || !asked->refused.ok() ||
        !ReplacesExistingFile(files, path->c_str(), source_info)) {
      break;
    }
    bool yes = false;
    if (!AskToReplace(*path, &yes)) return false;
    if (yes) break;
    path->clear();
    *asked = PathAsked();
    WriteLine(question);
    PromptMarker();
  }
  WriteLine();
  WriteLine(key_prompt);
  PromptMarker();
  return ReadWholeKey(*key);
}

// What an interruption says of the destination: unchanged, or not made.
// Nothing for a device or a pipe, written as the bytes come.
void ArmInterruption(const std::string& path, Destination* destination) {
  const char* spared = destination->road == Road::kNewFile ? " n'a pas ete cree"
                       : destination->road == Road::kDevice ? nullptr
                                                            : " est inchange";
  if (spared == nullptr) return;
  destination->interruption.Arm("velmora : interrompu, " + ShownOnError(path) +
                                spared + "\n");
}

// Converts `source` (named `source_path`), described by `source_info`,
// into the destination at `path`, shifting every byte: opens the
// destination, runs the byte loop and finishes the destination. A failure
// is reported in place of the closing messages, with which file and why on
// standard error; returns true when every byte reached the destination.
bool Convert(FileSystem& files, FileHandle source, const FileInfo& source_info,
             const std::string& source_path, const std::string& path,
             const PathAsked& asked, unsigned char shift) {
  Destination destination;
  Status opened = asked.refused;
  if (opened.ok()) {
    opened = OpenDestination(files, path.c_str(), source_info, &destination);
  }
  if (!opened.ok()) {
    ReportFailure("Erreur d'ouverture fichier.");
    SayWhy(asked.shown(), opened);
    return false;
  }
  ArmInterruption(path, &destination);
  destination.words.waiting = [path] {
    WriteErrorLine("velmora : " + ShownOnError(path) +
                   " est en cours d'ecriture par un autre velmora, attente...");
  };
  destination.words.kept_line = [path](const std::string& backup) {
    return "velmora : le contenu d'origine de " + ShownOnError(path) +
           " est conserve dans " + ShownOnError(backup);
  };
  const HeldFileSizeSignal held;
  ProgressMeter meter;
  meter.total = source_info.size;
  std::uint64_t length = 0;
  const LoopEnd loop =
      ByteLoop(files, source, WrittenFile(destination), shift,
               WorthTwoStages(source_info), [&](std::uint64_t written) {
                 length = written;
                 CountWritten(&meter, written);
               });
  EraseProgress();
  const Status finished =
      FinishDestination(files, &destination, loop.status, length);
  if (finished.ok()) return true;
  const bool in_source = !loop.status.ok() && loop.in_source;
  ReportFailure(in_source ? "Erreur de lecture fichier."
                          : "Erreur d'ecriture fichier.");
  SayWhy(in_source ? source_path : path, finished);
  if (!destination.kept_backup.empty()) {
    WriteErrorLine(destination.words.kept_line(destination.kept_backup));
    destination.interruption.Disarm();  // said once
  }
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

// Says on standard error where each backup that a run left is: a power
// cut or a kill during a copy in place. The person decides what becomes
// of it; the program never removes or applies it.
void SayLeftBackups(FileSystem& files) {
  for (const LeftBackup& left : LeftBackups(files)) {
    WriteErrorLine(
        "velmora : une copie interrompue a laisse le contenu d'origine de " +
        ShownOnError(left.destination) + " dans " + ShownOnError(left.backup));
  }
}

// What both screens do first: the paths of an earlier screen are
// forgotten, and backups left behind are said.
void StartScreen(FileSystem& files, const char* title, std::string* source_path,
                 std::string* destination_path) {
  // English spelling, unlike the saw-tooth screen's "Initialisation...":
  // the screen text is kept as it is.
  Write("Initialization...");
  source_path->clear();
  destination_path->clear();
  ClearScreen();
  ScreenHeader(1);
  SayLeftBackups(files);
  WriteLine(title);
  WriteLine();
}

}  // namespace

void FileCrypte(FileSystem& files) {
  StartScreen(files, "Cryptage de fichier...", &NonCryptedFilePath,
              &CryptedFilePath);
  WriteLine("Indiquez le chemin COMPLET du fichier a crypter");
  FileInfo source_info;
  fp = AskSource(files, &NonCryptedFilePath, &source_info);
  if (!fp.is_open()) return;
  WriteLine();
  WriteLine();
  const char* question =
      "Indiquez le chemin COMPLET du fichier crypte au final";
  WriteLine(question);
  bool converted = false;
  PathAsked destination;
  if (AskDestinationAndKey(
          files, source_info, question, &CryptedFilePath, &destination,
          "Entrez la cle de cryptage (chiffre ou nombre)", &FileKey)) {
    WriteLine();
    WriteLine("Cryptage...");
    WriteLine();
    converted = Convert(files, fp.get(), source_info, NonCryptedFilePath,
                        CryptedFilePath, destination, KeyShift(FileKey));
  }
  static_cast<void>(fp.Close());
  if (converted) ReportSuccess();
}

void FileDecrypte(FileSystem& files) {
  StartScreen(files, "Decryptage de fichier...", &CryptedFilePath,
              &NonCryptedFilePath);
  WriteLine("Indiquez le chemin COMPLET du fichier deja crypte");
  FileInfo source_info;
  fp = AskSource(files, &CryptedFilePath, &source_info);
  if (!fp.is_open()) return;
  WriteLine();
  WriteLine("Decryptage...");
  WriteLine();
  WriteLine();
  const char* question =
      "Indiquez le chemin COMPLET du fichier decrypte au final";
  WriteLine(question);
  bool converted = false;
  PathAsked destination;
  if (AskDestinationAndKey(
          files, source_info, question, &NonCryptedFilePath, &destination,
          "Entrez la cle de decryptage (chiffre ou nombre)", &FileKey)) {
    WriteLine();
    WriteLine();
    converted = Convert(files, fp.get(), source_info, CryptedFilePath,
                        NonCryptedFilePath, destination,
                        InverseShift(KeyShift(FileKey)));
  }
  static_cast<void>(fp.Close());
  if (!converted) return;
  // A lone ")" after the decryption loop: the screen text is kept as it is.
  WriteLine(")");
  WriteLine();
  ReportSuccess();
}

}  // namespace velmora
