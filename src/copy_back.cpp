#include "copy_back.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "owned_file.h"
#include "platform.h"

namespace {

constexpr std::size_t kCopyBlock = std::size_t{256} * 1024;

// Copies exactly the first `length` bytes of `from` into `to`, both from
// their start. False on a failure, and when `from` gives back fewer bytes
// than that: a copy is never taken for complete short of its length.
bool CopyExactly(FileSystem& files, FileHandle from, FileHandle to,
                 std::uint64_t length) {
  const std::unique_ptr<unsigned char[]> block(new unsigned char[kCopyBlock]);
  std::uint64_t offset = 0;
  while (offset < length) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(kCopyBlock, length - offset));
    const long n = files.ReadAt(from, offset, block.get(), wanted);
    if (n <= 0) return false;
    const auto size = static_cast<std::size_t>(n);
    if (!files.WriteAt(to, offset, block.get(), size)) return false;
    offset += size;
  }
  return true;
}

// A staged file, complete, read back through a handle of its own, which
// sees everything written to it; where none can be had, through the one
// that wrote it.
class ReadBack {
 public:
  ReadBack(FileSystem& files, const StagedFile& staged)
      : fresh_(files, files.OpenAgain(staged.file.get(), staged.path.c_str())),
        writer_(staged.file.get()) {}
  FileHandle get() const { return fresh_.is_open() ? fresh_.get() : writer_; }

 private:
  OwnedFile fresh_;
  FileHandle writer_;
};

// Copies the whole of the staged file `from` over `to` and gives `to` its
// length, written through.
bool Overwrite(FileSystem& files, const StagedFile& from, FileHandle to) {
  const ReadBack source(files, from);
  if (!CopyExactly(files, source.get(), to, from.length)) return false;
  FileInfo now;
  if (!files.Describe(to, &now)) return false;
  // Some FUSE file systems refuse a length a file has already.
  return (now.size == from.length || files.SetLength(to, from.length)) &&
         files.Sync(to);
}

// Stages the old content of `destination` as a backup, in the first
// temporary folder that has room for it.
bool StageBackup(FileSystem& files, const InPlace& destination,
                 StagedFile* backup) {
  FileInfo now;
  return files.Describe(destination.file, &now) &&
         StageInTemporaryFolder(
             files, destination.final_path, now.size,
             [&](FileHandle file) {
               return CopyExactly(files, destination.old_content, file,
                                  now.size);
             },
             backup);
}

// Keeps the backup for good under a name in its folder, readable by its
// owner only: its own, given now where it has none; where a file that lost
// its name cannot take one again, that of a new file holding a copy. The
// name, or empty when none could be given.
std::string KeepBackup(FileSystem& files, StagedFile* backup) {
  std::string kept;
  if (NameStaged(files, backup)) {
    kept = backup->path;
    KeepStaged(backup);
    return kept;
  }
  StagedFile copy;
  OpenError error = kOpenFailed;
  if (CreateStaged(files, backup->folder, backup->final_path, kToRename, &copy,
                   &error) &&
      CopyExactly(files, ReadBack(files, *backup).get(), copy.file.get(),
                  backup->length) &&
      NameStaged(files, &copy)) {
    kept = copy.path;
    KeepStaged(&copy);
  }
  DiscardStaged(files, &copy);
  return kept;
}

// Holds ending signals off for as long as it lives.
struct HeldSignals {
  HeldSignals() { HoldEndingSignals(true); }
  ~HeldSignals() { HoldEndingSignals(false); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

// Writes the new content over the destination, set-id bits taken off
// first; after a failure, puts the old content back from `backup`.
// *restored tells whether the old content is back in full.
bool WriteNewContent(FileSystem& files, const StagedFile& result,
                     const InPlace& destination, const StagedFile& backup,
                     bool* restored) {
  const unsigned set_ids = destination.permissions & kSetIdBits;
  // Where the bits cannot be taken off (another user's file), the system
  // takes them off at the first write.
  if (set_ids != 0) {
    files.ApplyPermissions(destination.file,
                           destination.permissions & ~kSetIdBits);
  }
  if (Overwrite(files, result, destination.file)) return true;
  *restored = Overwrite(files, backup, destination.file) &&
              (set_ids == 0 || files.ApplyPermissions(destination.file,
                                                      destination.permissions));
  return false;
}

}  // namespace

bool CopyBack(FileSystem& files, const StagedFile& result,
              const InPlace& destination, std::string* kept_backup) {
  // The staged file must hold what was written to it, no more, no less.
  FileInfo info;
  if (!files.Describe(result.file.get(), &info) || info.size != result.length) {
    return false;
  }
  // A second run copying over the same file waits here, saying so, then
  // backs up what the first left.
  bool busy = false;
  if (!files.TryLock(destination.file, &busy)) {
    if (!busy) return false;
    if (destination.waiting) destination.waiting();
    if (!files.Lock(destination.file)) return false;
  }
  StagedFile backup;
  if (!StageBackup(files, destination, &backup)) return false;
  bool copied = false;
  bool restored = true;
  {
    const HeldSignals held;
    copied = files.Reserve(destination.file, result.length) &&
             WriteNewContent(files, result, destination, backup, &restored);
  }
  if (!restored) *kept_backup = KeepBackup(files, &backup);
  DiscardStaged(files, &backup);
  return copied;
}
