#include "file.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "cesar.h"
#include "console.h"
#include "progress.h"

namespace {

// Room for a path of 199 characters and its terminating zero.
constexpr std::size_t kPathSize = 200;

constexpr FileCalls kPlatformFileCalls = {
    OpenFileForReading, OpenFileForWriting, CreateNewFile, ReadFromFile,
    WriteToFile,        CloseFile,          RenameOver,
};

// State of the file screens, set up again by each screen before use.
// The blocks the byte loop moves the bytes through, used in turn: one
// stretch of kRingBytes, placed at a 2 MiB boundary inside a larger reserve
// so that it can be one large page where the platform has them. The kernel
// copies into and out of such memory markedly faster (a 256 MiB conversion
// took 6 to 10 % less time here than with page-aligned small pages).
constexpr std::size_t kRingBytes = kRingBlocks * kFileBlockSize;
constexpr std::size_t kLargePage = std::size_t{2} << 20;
alignas(4096) unsigned char BlockReserve[kRingBytes + kLargePage];
FileHandle fp = kNoFile;   // the source, opened and closed by the screen
FileHandle cry = kNoFile;  // what is written, opened and closed by Convert
char NonCryptedFilePath[kPathSize];
char CryptedFilePath[kPathSize];
std::int32_t FileKey = 0;
FileCalls calls = kPlatformFileCalls;

// Block i of the ring.
unsigned char* FileBlock(std::size_t i) {
  const std::uintptr_t past =
      reinterpret_cast<std::uintptr_t>(BlockReserve) % kLargePage;
  const std::size_t skip = past == 0 ? 0 : kLargePage - past;
  return BlockReserve + skip + i * kFileBlockSize;
}

// How the converted bytes reach the destination.
struct Destination {
  std::string final_path;      // the file that finally holds the result
  std::string temporary_path;  // renamed over final_path once complete;
                               // empty when written in place
  bool created = false;        // written in place to a file made here
  bool existed = false;        // final_path was a regular file: `kept`
  FileInfo kept;
  unsigned permissions = 0;  // of the result
};

// Reads a path answer into `path`, which the screen has emptied. A path
// longer than 199 characters, or one that holds a zero byte, leaves it
// empty again, so that neither it nor a shortened form of it is ever
// opened. Returns false when the input ended.
bool ReadPath(char* path) {
  const std::size_t length = ReadWord(path, kPathSize);
  if (length == 0) return false;
  if (length >= kPathSize || std::strlen(path) != length) {
    std::memset(path, 0, kPathSize);
  }
  return true;
}

// Reads the source path and opens it. Returns the open source, or kNoFile
// when the input ended or the source could not be opened (reported).
FileHandle AskSource(char* path) {
  PromptMarker();
  if (!ReadPath(path)) return kNoFile;
  const FileHandle source =
      path[0] == '\0' ? kNoFile : calls.open_for_reading(path);
  if (source == kNoFile) {
    ReportFailure("Erreur d'ouverture fichier. Le fichier existe t'il?");
  }
  return source;
}

// Reads the destination path, then the key after its prompt, into FileKey.
// False when either answer is missing.
bool AskDestinationAndKey(char* path, const char* key_prompt) {
  PromptMarker();
  if (!ReadPath(path)) return false;
  WriteLine();
  WriteLine(key_prompt);
  PromptMarker();
  return ReadKey(FileKey);
}

bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.identified && b.identified && a.volume == b.volume &&
         a.index == b.index;
}

// A destination that must not be written: the source itself, under any
// name, or the program's own standard input, which holds the dialogue.
bool IsSourceOrInput(const FileInfo& file, const FileInfo& source) {
  FileInfo input;
  return SameFile(file, source) ||
         (DescribeStandardInput(&input) && SameFile(file, input));
}

// The folder part of `path`, with its last separator; empty for a bare name.
std::string Folder(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

// The file that `path` finally names: symbolic links are followed to their
// target, which need not exist yet. A chain of more than 40 links is left
// where it stops; opening it fails.
std::string FinalTarget(const char* path) {
  std::string current = path;
  std::string target;
  for (int links = 0; links < 40 && ReadSymbolicLink(current.c_str(), &target);
       ++links) {
    const bool absolute = !target.empty() && IsPathSeparator(target[0]);
    std::string next = absolute ? std::string() : Folder(current);
    next += target;
    current = std::move(next);
  }
  return current;
}

// A new name beside `final_path`, hidden, that says whose it is:
// "folder/.name.velmora-k3x9qa".
std::string TemporaryName(const std::string& final_path) {
  static std::random_device random;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = Folder(final_path);
  const std::size_t base = name.size();
  name += '.';
  name.append(final_path, base);
  name += ".velmora-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % 36];
  return name;
}

// Creates the temporary file that the bytes go to, beside the final one.
// An interruption from here on removes it.
FileHandle CreateTemporary(Destination* destination, OpenError* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(destination->final_path);
    RemoveOnInterrupt(name.c_str());
    const FileHandle file = calls.create_new(name.c_str(), error);
    if (file != kNoFile) {
      destination->temporary_path = std::move(name);
      return file;
    }
    RemoveOnInterrupt(nullptr);
    if (*error != kOpenExists) break;
  }
  return kNoFile;
}

// Empties `existing` to be written in place; closes it and gives kNoFile
// when it cannot be emptied.
FileHandle EmptyInPlace(FileHandle existing) {
  if (TruncateFile(existing)) return existing;
  calls.close(existing);
  return kNoFile;
}

// Opens what the bytes are written to for the regular or new destination
// described: a temporary file beside it. Where its folder allows none, the
// destination itself: `existing` emptied, or a file created here. Takes
// `existing` (kNoFile when there is none) and closes it when not used.
FileHandle OpenReplacement(Destination* destination, FileHandle existing) {
  OpenError error = kOpenFailed;
  const FileHandle temporary = CreateTemporary(destination, &error);
  if (temporary != kNoFile || error != kOpenNotAllowed) {
    if (existing != kNoFile) calls.close(existing);
    return temporary;
  }
  if (existing != kNoFile) return EmptyInPlace(existing);
  const char* path = destination->final_path.c_str();
  RemoveOnInterrupt(path);
  const FileHandle created = calls.create_new(path, &error);
  if (created == kNoFile) RemoveOnInterrupt(nullptr);
  destination->created = created != kNoFile;
  return created;
}

// Opens what the converted bytes are written to, for the destination at
// `path`, and fills `destination` with how they finally reach it. Devices
// and pipes are written in place. kNoFile when the destination cannot be
// opened, or is the source or the program's standard input.
FileHandle OpenDestination(const char* path, const FileInfo& source,
                           Destination* destination) {
  OpenError error = kOpenFailed;
  const FileHandle existing = calls.open_for_writing(path, &error);
  if (existing == kNoFile) {
    if (error != kOpenMissing) return kNoFile;
    destination->final_path = FinalTarget(path);
    destination->permissions = source.permissions & ~CreationMask();
    return OpenReplacement(destination, kNoFile);
  }
  FileInfo info;
  if (!DescribeFile(existing, &info) || IsSourceOrInput(info, source)) {
    calls.close(existing);
    return kNoFile;
  }
  if (!info.regular) return existing;
  destination->final_path = FinalTarget(path);
  FileInfo named;
  if (!DescribePath(destination->final_path.c_str(), &named) ||
      !SameFile(named, info)) {
    // No name to replace it under (a deleted file behind /proc, say).
    return EmptyInPlace(existing);
  }
  destination->existed = true;
  destination->kept = info;
  destination->permissions = info.permissions;
  return OpenReplacement(destination, existing);
}

// Closes `file`, written for `destination`. After a complete conversion, a
// temporary file gets the destination's attributes and takes its place;
// after a failure, what this screen created is removed. Returns `result`,
// or the failure met in finishing.
LoopResult CloseDestination(FileHandle file, const Destination& destination,
                            LoopResult result) {
  const bool replacing = !destination.temporary_path.empty();
  if (result == kLoopDone && (replacing || destination.created)) {
    const FileInfo& kept = destination.kept;
    if (destination.existed && !ApplyOwner(file, kept.owner, kept.group)) {
      ApplyOwner(file, -1, kept.group);
    }
    ApplyPermissions(file, destination.permissions);
    if (!SyncFile(file)) result = kLoopWriteError;
  }
  if (!calls.close(file) && result == kLoopDone) result = kLoopWriteError;
  const char* temporary = destination.temporary_path.c_str();
  const char* final_path = destination.final_path.c_str();
  if (replacing && result == kLoopDone &&
      !calls.rename(temporary, final_path)) {
    result = kLoopWriteError;
  }
  if (result != kLoopDone && (replacing || destination.created)) {
    RemoveFilePath(replacing ? temporary : final_path);
  }
  RemoveOnInterrupt(nullptr);
  return result;
}

using Clock = std::chrono::steady_clock;

// A long byte loop shows its progress once it has run for a second, then
// four times a second.
constexpr auto kProgressDelay = std::chrono::seconds(1);
constexpr auto kProgressPeriod = std::chrono::milliseconds(250);

// The bytes written so far, and when the progress line is next due.
struct Progress {
  std::uint64_t total;  // the size of the source; 0 when unknown
  Clock::time_point start = Clock::now();
  Clock::time_point next = start + kProgressDelay;
  std::uint64_t done = 0;
};

// Counts `size` more bytes written, and shows the progress when it is due.
void CountWritten(std::size_t size, Progress* progress) {
  progress->done += size;
  const Clock::time_point now = Clock::now();
  if (now < progress->next) return;
  const double seconds =
      std::chrono::duration<double>(now - progress->start).count();
  ShowProgress(ProgressLine(progress->done, progress->total, seconds));
  progress->next = now + kProgressPeriod;
}

// The byte loop on one thread: read a block, shift it, write it.
LoopResult OneStageLoop(FileHandle source, FileHandle destination,
                        unsigned char shift, Progress* progress) {
  unsigned char* block = FileBlock(0);
  while (true) {
    const long n = calls.read(source, block, kFileBlockSize);
    if (n < 0) return kLoopReadError;
    if (n == 0) return kLoopDone;
    const auto size = static_cast<std::size_t>(n);
    ShiftBytes(block, size, shift);
    if (!calls.write(destination, block, size)) return kLoopWriteError;
    CountWritten(size, progress);
  }
}

// What the two stages of the byte loop share, under `mutex`. Block i
// belongs to the reader until it is filled, then to the writer until it is
// written.
struct Ring {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t sizes[kRingBlocks] = {};  // bytes in each filled block
  std::size_t filled = 0;               // blocks filled, not yet written
  bool ended = false;                   // the whole source is read
  LoopResult failure = kLoopDone;       // the first failure stops both
};

// The reader stage: reads blocks of `source` and shifts them, in turn,
// while the ring has room, until the end, a failure, or a failure of the
// writer.
void ReadStage(FileHandle source, unsigned char shift, Ring* ring) {
  for (std::size_t i = 0;; i = (i + 1) % kRingBlocks) {
    {
      std::unique_lock<std::mutex> lock(ring->mutex);
      ring->changed.wait(lock, [ring] {
        return ring->filled < kRingBlocks || ring->failure != kLoopDone;
      });
      if (ring->failure != kLoopDone) return;
    }
    unsigned char* block = FileBlock(i);
    const long n = calls.read(source, block, kFileBlockSize);
    if (n > 0) ShiftBytes(block, static_cast<std::size_t>(n), shift);
    const std::lock_guard<std::mutex> lock(ring->mutex);
    if (n > 0) {
      ring->sizes[i] = static_cast<std::size_t>(n);
      ++ring->filled;
    } else if (n == 0) {
      ring->ended = true;
    } else if (ring->failure == kLoopDone) {
      ring->failure = kLoopReadError;
    }
    ring->changed.notify_all();
    if (n <= 0) return;
  }
}

// The writer stage: writes the filled blocks in turn to `destination`,
// until the reader has ended and every block is written, or a failure.
LoopResult WriteStage(FileHandle destination, Ring* ring, Progress* progress) {
  for (std::size_t i = 0;; i = (i + 1) % kRingBlocks) {
    std::size_t size = 0;
    {
      std::unique_lock<std::mutex> lock(ring->mutex);
      ring->changed.wait(lock, [ring] {
        return ring->filled > 0 || ring->ended || ring->failure != kLoopDone;
      });
      if (ring->failure != kLoopDone) return ring->failure;
      if (ring->filled == 0) return kLoopDone;
      size = ring->sizes[i];
    }
    const bool written = calls.write(destination, FileBlock(i), size);
    {
      const std::lock_guard<std::mutex> lock(ring->mutex);
      if (!written && ring->failure == kLoopDone) {
        ring->failure = kLoopWriteError;
      }
      if (written) --ring->filled;
      ring->changed.notify_all();
      if (!written) return ring->failure;
    }
    CountWritten(size, progress);
  }
}

// The byte loop on two threads: a reader stage reads and shifts while this
// thread writes, so that the two copies between the kernel and the program
// overlap. One thread when no second one can be started.
LoopResult TwoStageLoop(FileHandle source, FileHandle destination,
                        unsigned char shift, Progress* progress) {
  // Only here: clearing a large page costs more than a small file gains.
  PreferLargePages(FileBlock(0), kRingBytes);
  Ring ring;
  std::thread reader;
  try {
    reader = std::thread(ReadStage, source, shift, &ring);
  } catch (const std::system_error&) {
    return OneStageLoop(source, destination, shift, progress);
  }
  const LoopResult result = WriteStage(destination, &ring, progress);
  reader.join();
  return result;
}

// Whether a second thread pays for itself: only with a second core, and on
// a regular source large enough for the stages to overlap. Measured on two
// cores, files in /dev/shm, medians of 41 runs of the loop alone: at 1 MiB
// one thread took 0.37 ms and two 0.43 ms, a difference lost in the 7 ms of
// a whole run of the program; at 2 MiB 0.78 and 0.71 ms; at 16 MiB 8.3 and
// 5.3 ms. A pipe or a device stays on one thread: its reader could wait
// forever for bytes after the writer has failed.
bool WorthTwoStages(const FileInfo& source) {
  return source.regular && source.size >= kTwoStageMinimum &&
         std::thread::hardware_concurrency() > 1;
}

// Converts `source` into the destination at `path`, shifting every byte:
// opens the destination, runs the byte loop and closes it. A failure is
// reported in place of the closing messages; returns true when every byte
// reached the destination.
bool Convert(FileHandle source, const char* path, unsigned char shift) {
  FileInfo source_info;
  DescribeFile(source, &source_info);
  Destination destination;
  cry = path[0] == '\0' ? kNoFile
                        : OpenDestination(path, source_info, &destination);
  if (cry == kNoFile) {
    ReportFailure("Erreur d'ouverture fichier.");
    return false;
  }
  LoopResult result = ByteLoop(source, cry, shift, source_info.size,
                               WorthTwoStages(source_info));
  EraseProgress();
  result = CloseDestination(cry, destination, result);
  cry = kNoFile;
  if (result == kLoopDone) return true;
  ReportFailure(result == kLoopReadError ? "Erreur de lecture fichier."
                                         : "Erreur d'ecriture fichier.");
  return false;
}

void CloseSource() {
  calls.close(fp);
  fp = kNoFile;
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
void StartScreen(const char* title) {
  // English spelling, unlike the saw-tooth screen's "Initialisation...":
  // the screen text is kept as it is.
  Write("Initialization...");
  std::memset(NonCryptedFilePath, 0, kPathSize);
  std::memset(CryptedFilePath, 0, kPathSize);
  ClearScreen();
  ScreenHeader(1);
  WriteLine(title);
  WriteLine();
}

}  // namespace

FileCalls PlatformFileCalls() { return kPlatformFileCalls; }

void SetFileCalls(const FileCalls& file_calls) { calls = file_calls; }

LoopResult ByteLoop(FileHandle source, FileHandle destination,
                    unsigned char shift, std::uint64_t total, bool two_stages) {
  Progress progress = {total};
  return two_stages ? TwoStageLoop(source, destination, shift, &progress)
                    : OneStageLoop(source, destination, shift, &progress);
}

void FileCrypte() {
  StartScreen("Cryptage de fichier...");
  WriteLine("Indiquez le chemin COMPLET du fichier a crypter");
  fp = AskSource(NonCryptedFilePath);
  if (fp == kNoFile) return;
  WriteLine();
  WriteLine();
  WriteLine("Indiquez le chemin COMPLET du fichier crypte au final");
  bool converted = false;
  if (AskDestinationAndKey(CryptedFilePath,
                           "Entrez la cle de cryptage (chiffre ou nombre)")) {
    WriteLine();
    WriteLine("Cryptage...");
    WriteLine();
    converted = Convert(fp, CryptedFilePath, KeyShift(FileKey));
  }
  CloseSource();
  if (converted) ReportSuccess();
}

void FileDecrypte() {
  StartScreen("Decryptage de fichier...");
  WriteLine("Indiquez le chemin COMPLET du fichier deja crypte");
  fp = AskSource(CryptedFilePath);
  if (fp == kNoFile) return;
  WriteLine();
  WriteLine("Decryptage...");
  WriteLine();
  WriteLine();
  WriteLine("Indiquez le chemin COMPLET du fichier decrypte au final");
  bool converted = false;
  if (AskDestinationAndKey(NonCryptedFilePath,
                           "Entrez la cle de decryptage (chiffre ou nombre)")) {
    WriteLine();
    WriteLine();
    converted =
        Convert(fp, NonCryptedFilePath, InverseShift(KeyShift(FileKey)));
  }
  CloseSource();
  if (!converted) return;
  // A lone ")" after the decryption loop: the screen text is kept as it is.
  WriteLine(")");
  WriteLine();
  ReportSuccess();
}
