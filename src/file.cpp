#include "file.h"

#include <cstdint>
#include <string>
#include <utility>

#include "backup.h"
#include "byte_loop.h"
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

// Why a path answer names no file that may be opened, if so: more words
// typed after it, a path longer than 199 characters, one that holds a zero
// byte or one whose bytes make no name. Neither it nor a shortened form of
// it is ever opened.
Status WhyRefused(const PathRead& path) {
  if (!path.let_go.empty()) return Status::Refused(Cause::kUnquotedBlanks);
  if (path.length > kLongestPath) return Status::Refused(Cause::kNameTooLong);
  if (path.name.empty() || path.name.find('\0') != std::string::npos) {
    return Status::Refused(Cause::kNotFound);
  }
  return Status();
}

// The path as the reason line names it: what was typed on the line let go,
// else the name (without its quotes or escapes).
const std::string& Shown(const PathRead& path) {
  return path.let_go.empty() ? path.name : path.let_go;
}

// Reads a path answer into `read`, and its name into the screen's `path`,
// which the screen has emptied, unless it is refused. Returns false when
// the input ended.
bool ReadPathInto(std::string* path, PathRead* read) {
  if (!ReadPathAlone(read)) return false;
  if (WhyRefused(*read).ok()) *path = read->name;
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

// The source, open.
struct Source {
  FileHandle file = kNoFile;
  FileInfo info;
  std::string_view path;  // as named
};

// Reads the source path and opens it, describing it into `info`. Returns
// the open source, or none when the input ended or the source could not be
// opened or described (reported: which file and why on standard error,
// and at a terminal the rest of the line typed is let go, so that the
// message stays until the next line).
OwnedFile AskSource(FileSystem& files, std::string* path, FileInfo* info) {
  PromptMarker();
  PathRead read;
  if (!ReadPathInto(path, &read)) return OwnedFile();
  FileHandle file = kNoFile;
  Status status = WhyRefused(read);
  if (status.ok()) {
    status =
        WhereNotFound(files, *path, files.OpenForReading(path->c_str(), &file));
  }
  OwnedFile source(files, file);
  if (status.ok()) status = files.Describe(source.get(), info);
  if (!status.ok()) {
    ReportFailure("Erreur d'ouverture fichier. Le fichier existe t'il?");
    SayWhy(Shown(read), status, read.more_words);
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

// Reads the destination path into `path` and `read`, then the key after
// its prompt into `key`. At a terminal, a destination that would replace
// an existing file is asked about first, and another destination asked
// for, after `question`, until the person says yes. False when an answer
// is missing.
bool AskDestinationAndKey(FileSystem& files, const FileInfo& source_info,
                          const char* question, std::string* path,
                          PathRead* read, const char* key_prompt,
                          std::int32_t* key) {
  PromptMarker();
  while (true) {
    if (!ReadPathInto(path, read)) return false;
    if (!InputIsTerminal() || !WhyRefused(*read).ok() ||
        !ReplacesExistingFile(files, path->c_str(), source_info)) {
      break;
    }
    bool yes = false;
    if (!AskToReplace(*path, &yes)) return false;
    if (yes) break;
    path->clear();
    *read = PathRead();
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

// What a copy in place over the destination `shown` says as it goes.
InPlaceWords InPlaceWordsFor(const std::string& shown) {
  InPlaceWords words;
  words.waiting = "velmora : " + shown +
                  " est en cours d'ecriture par un autre velmora, attente...";
  words.kept_before_name =
      "velmora : le contenu d'origine de " + shown + " est conserve dans ";
  return words;
}

// Converts `source` into the destination that `read` names, shifting every
// byte: opens the destination, runs the byte loop and finishes the
// destination. A failure is reported in place of the closing messages,
// with which file and why on standard error; returns true when every byte
// reached the destination.
bool Convert(FileSystem& files, const Source& source, const PathRead& read,
             unsigned char shift) {
  const std::string& path = read.name;
  Destination destination;
  Status opened = WhyRefused(read);
  if (opened.ok()) {
    opened = OpenDestination(files, path.c_str(), source.info, &destination);
  }
  if (!opened.ok()) {
    ReportFailure("Erreur d'ouverture fichier.");
    SayWhy(Shown(read), opened);
    return false;
  }
  ArmInterruption(path, &destination);
  destination.words = InPlaceWordsFor(ShownOnError(path));
  const HeldFileSizeSignal held;
  ProgressMeter meter;
  meter.total = source.info.size;
  std::uint64_t length = 0;
  const LoopEnd loop =
      ByteLoop(files, source.file, WrittenFile(destination), shift,
               WorthTwoStages(source.info), [&](std::uint64_t written) {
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
  SayWhy(in_source ? source.path : std::string_view(path), finished);
  if (!destination.kept_backup.empty()) {
    WriteErrorLine(KeptLine(destination.words, destination.kept_backup));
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
  PathRead destination;
  if (AskDestinationAndKey(
          files, source_info, question, &CryptedFilePath, &destination,
          "Entrez la cle de cryptage (chiffre ou nombre)", &FileKey)) {
    WriteLine();
    WriteLine("Cryptage...");
    WriteLine();
    converted = Convert(files, {fp.get(), source_info, NonCryptedFilePath},
                        destination, KeyShift(FileKey));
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
  PathRead destination;
  if (AskDestinationAndKey(
          files, source_info, question, &NonCryptedFilePath, &destination,
          "Entrez la cle de decryptage (chiffre ou nombre)", &FileKey)) {
    WriteLine();
    WriteLine();
    converted = Convert(files, {fp.get(), source_info, CryptedFilePath},
                        destination, InverseShift(KeyShift(FileKey)));
  }
  static_cast<void>(fp.Close());
  if (!converted) return;
  // A lone ")" after the decryption loop: the screen text is kept as it is.
  WriteLine(")");
  WriteLine();
  ReportSuccess();
}

}  // namespace velmora
