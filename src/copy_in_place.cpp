#include "copy_in_place.h"

#include <cstdint>

#include "backup.h"
#include "exact_copy.h"
#include "platform.h"
#include "writer.h"

namespace velmora {

namespace {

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

// Stages the old content of `destination` as a backup, where a power cut
// during the copy cannot take it (backup.h).
Status StageDestinationBackup(FileSystem& files, const InPlace& destination,
                              const Target& target, Backup* backup) {
  FileInfo now;
  const Status described = files.Describe(destination.file, &now);
  if (!described.ok()) return described;
  return StageBackup(
      files, target, now.size,
      [&](FileHandle file) {
        return CopyExactly(files, destination.old_content, file, now.size);
      },
      backup);
}

// Writes the new content over the destination, set-id bits taken off
// first; after a failure, puts the old content back from `backup`.
// *restored tells whether the old content is back in full.
Status WriteNewContent(FileSystem& files, const StagedFile& result,
                       const InPlace& destination, const Backup& backup,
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
      Overwrite(files, backup.content, destination.file).ok() &&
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
  if (!status.ok() && !kept_backup.empty() &&
      !destination.words.kept_before_name.empty()) {
    destination.interruption->Arm(KeptLine(destination.words, kept_backup) +
                                  "\n");
  } else {
    destination.interruption->Disarm();
  }
}

}  // namespace

std::string KeptLine(const InPlaceWords& words, const std::string& backup) {
  return words.kept_before_name + ShownOnError(backup);
}

Status CopyInPlace(FileSystem& files, const StagedFile& result,
                   const InPlace& destination, const Target& target,
                   std::string* kept_backup) {
  // The staged file must hold what was written to it, no more, no less.
  FileInfo info;
  Status status = files.Describe(result.file.get(), &info);
  if (!status.ok()) return status;
  if (info.size != result.length) return Status::Refused(Cause::kShortRead);
  // A second run copying over the same file waits here, saying so, then
  // backs up what the first left.
  status = files.TryLock(destination.file);
  if (status.cause() == Cause::kBusy) {
    if (!destination.words.waiting.empty()) {
      WriteErrorLine(destination.words.waiting);
    }
    status = files.Lock(destination.file);
  }
  if (!status.ok()) return status;
  Backup backup;
  status = StageDestinationBackup(files, destination, target, &backup);
  if (!status.ok()) return status;
  bool restored = true;
  {
    // An ending signal waits for the outcome, and then says what is true.
    const HeldEndingSignals held;
    status = files.Reserve(destination.file, result.length);
    if (status.ok()) {
      status = WriteNewContent(files, result, destination, backup, &restored);
    }
    if (!restored) *kept_backup = KeepBackup(files, target, &backup);
    if (destination.interruption != nullptr) {
      TellInterruption(destination, status, restored, *kept_backup);
    }
  }
  DiscardBackup(files, &backup);
  return status;
}

}  // namespace velmora
