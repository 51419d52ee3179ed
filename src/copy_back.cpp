#include "copy_back.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "byte_pipeline.h"
#include "owned_file.h"
#include "platform.h"

namespace velmora {

namespace {

// Copies exactly the first `length` bytes of `from` into `to`, both from
// their start. Fails when `from` gives back fewer bytes than that
// (Cause::kShortRead): a copy is never taken for complete short of its
// length.
Status CopyExactly(FileSystem& files, FileHandle from, FileHandle to,
                   std::uint64_t length) {
  const std::unique_ptr<unsigned char[]> block(
      new unsigned char[kFileBlockSize]);
  std::uint64_t offset = 0;
  while (offset < length) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(kFileBlockSize, length - offset));
    std::size_t read = 0;
    const Status got = files.ReadAt(from, offset, block.get(), wanted, &read);
    if (!got.ok()) return got;
    if (read == 0) return Status::Refused(Cause::kShortRead);
    const Status written = files.WriteAt(to, offset, block.get(), read);
    if (!written.ok()) return written;
    offset += read;
  }
  return Status();
}

// A staged file, complete, read back through a handle of its own, which
// sees everything written to it; where none can be had, through the one
// that wrote it.
class ReadBack {
 public:
  ReadBack(FileSystem& files, const StagedFile& staged)
      : writer_(staged.file.get()) {
    FileHandle again = kNoFile;
    if (files.OpenAgain(staged.file.get(), staged.path.c_str(), &again).ok()) {
      fresh_ = OwnedFile(files, again);
    }
  }
  FileHandle get() const { return fresh_.is_open() ? fresh_.get() : writer_; }

 private:
  OwnedFile fresh_;
  FileHandle writer_;
};

// Copies the whole of the staged file `from` over `to` and gives `to` its
// length, written through.
Status Overwrite(FileSystem& files, const StagedFile& from, FileHandle to) {
  const ReadBack source(files, from);
  Status status = CopyExactly(files, source.get(), to, from.length);
  FileInfo now;
  if (status.ok()) status = files.Describe(to, &now);
  // Some FUSE file systems refuse a length a file has already.
  if (status.ok() && now.size != from.length) {
    status = files.SetLength(to, from.length);
  }
  if (status.ok()) status = files.Sync(to);
  return status;
}

// Stages the old content of `destination` as a backup, in the first
// temporary folder that has room for it.
Status StageBackup(FileSystem& files, const InPlace& destination,
                   StagedFile* backup) {
  FileInfo now;
  const Status described = files.Describe(destination.file, &now);
  if (!described.ok()) return described;
  return StageInTemporaryFolder(
      files, destination.final_path, now.size,
      [&](FileHandle file) {
        return CopyExactly(files, destination.old_content, file, now.size);
      },
      backup);
}

// Keeps the backup for good under a name in its folder, readable by its
// owner only: its own, given now where it has none; where a file that lost
// its name cannot take one again, that of a new file holding a copy. The
// name, or empty when none could be given.
std::string KeepBackup(FileSystem& files, StagedFile* backup) {
  std::string kept;
  if (NameStaged(files, backup).ok()) {
    kept = backup->path;
    ForgetStagedName(backup);
    return kept;
  }
  StagedFile copy;
  if (CreateStaged(files, backup->folder, backup->final_path, kToRename, &copy)
          .ok() &&
      CopyExactly(files, ReadBack(files, *backup).get(), copy.file.get(),
                  backup->length)
          .ok() &&
      NameStaged(files, &copy).ok()) {
    kept = copy.path;
    ForgetStagedName(&copy);
  }
  DiscardStaged(files, &copy);
  return kept;
}

// Writes the new content over the destination, set-id bits taken off
// first; after a failure, puts the old content back from `backup`.
// *restored tells whether the old content is back in full.
Status WriteNewContent(FileSystem& files, const StagedFile& result,
                       const InPlace& destination, const StagedFile& backup,
                       bool* restored) {
  const unsigned set_ids = destination.permissions & kSetIdBits;
  // Where the bits cannot be taken off (another user's file), the system
  // takes them off at the first write.
  if (set_ids != 0) {
    static_cast<void>(files.ApplyPermissions(
        destination.file, destination.permissions & ~kSetIdBits));
  }
  const Status copied = Overwrite(files, result, destination.file);
  if (copied.ok()) return copied;
  *restored =
      Overwrite(files, backup, destination.file).ok() &&
      (set_ids == 0 ||
       files.ApplyPermissions(destination.file, destination.permissions).ok());
  return copied;
}

// What an interruption says once the copy has ended as `status` says:
// nothing once the new content is in place; the old content unchanged
// where it is back; where it could not be put back, where it is kept, or
// nothing at all rather than a line no longer true.
void TellInterruption(const InPlace& destination, const Status& status,
                      bool restored, const std::string& kept_backup) {
  if (restored && !status.ok()) return;
  if (!status.ok() && !kept_backup.empty() && destination.words.kept_line) {
    destination.interruption->Arm(destination.words.kept_line(kept_backup) +
                                  "\n");
  } else {
    destination.interruption->Disarm();
  }
}

}  // namespace

Status CopyBack(FileSystem& files, const StagedFile& result,
                const InPlace& destination, std::string* kept_backup) {
  // The staged file must hold what was written to it, no more, no less.
  FileInfo info;
  Status status = files.Describe(result.file.get(), &info);
  if (!status.ok()) return status;
  if (info.size != result.length) return Status::Refused(Cause::kShortRead);
  // A second run copying over the same file waits here, saying so, then
  // backs up what the first left.
  status = files.TryLock(destination.file);
  if (status.cause() == Cause::kBusy) {
    if (destination.words.waiting) destination.words.waiting();
    status = files.Lock(destination.file);
  }
  if (!status.ok()) return status;
  StagedFile backup;
  status = StageBackup(files, destination, &backup);
  if (!status.ok()) return status;
  bool restored = true;
  {
    // An ending signal waits for the outcome, and then says what is true.
    const HeldEndingSignals held;
    status = files.Reserve(destination.file, result.length);
    if (status.ok()) {
      status = WriteNewContent(files, result, destination, backup, &restored);
    }
    if (!restored) *kept_backup = KeepBackup(files, &backup);
    if (destination.interruption != nullptr) {
      TellInterruption(destination, status, restored, *kept_backup);
    }
  }
  DiscardStaged(files, &backup);
  return status;
}

}  // namespace velmora
