#include "replace.h"

#include <cstdint>
#include <utility>

#include "copy_in_place.h"
#include "path_names.h"
#include "platform.h"

namespace velmora {

namespace {

// A destination that must not be written: the source itself, under any
// name; the program's own standard input, which holds the dialogue; its
// standard output or error where that is a regular file (a log), which
// the rest of the dialogue goes to.
Status Forbidden(FileSystem& files, const FileInfo& file,
                 const FileInfo& source) {
  if (SameFile(file, source)) return Status::Refused(Cause::kSourceItself);
  for (int stream = 0; stream < 3; ++stream) {
    FileInfo standard;
    if (files.DescribeStandardStream(stream, &standard).ok() &&
        SameFile(file, standard) && (stream == 0 || standard.regular)) {
      return Status::Refused(Cause::kOwnStream);
    }
  }
  return Status();
}

// Opens the existing destination to read, for the backup of its old
// content before it is copied over: another file that took its name
// meanwhile cannot be backed up.
Status OpenOldContent(FileSystem& files, Destination* destination) {
  return OpenAgain(files, destination->path.c_str(), destination->kept,
                   &destination->old_content);
}

// Stages the result beside the final file, to be renamed into place.
Status StageBeside(FileSystem& files, Destination* destination) {
  return CreateStaged(files, destination->target.folder, destination->target,
                      kToRename, &destination->staged);
}

// A destination that does not exist yet: a new file, whose bits are the
// source's as any file created with them in its folder gets them.
Status OpenNewFile(FileSystem& files, const FileInfo& source,
                   Destination* destination) {
  destination->road = Road::kNewFile;
  destination->target = TargetOf(files, destination->path.c_str());
  const Status staged = StageBeside(files, destination);
  // Nothing is found where the file is made: its folder.
  if (staged.cause() == Cause::kNotFound) {
    return Status::SystemError(staged.call(), staged.error(),
                               Cause::kFolderNotFound);
  }
  if (!staged.ok()) return staged;
  destination->permissions = files.NewFilePermissions(
      destination->staged.folder.c_str(), source.permissions & 0777);
  return staged;
}

// Whether a folder refused a new file to this user: the file itself may
// still be written over in place.
bool FolderRefused(const Status& status) {
  return status.cause() == Cause::kPermission ||
         status.cause() == Cause::kReadOnly;
}

// An existing regular file, described by `info`, to receive `size` bytes:
// renamed over where its folder allows a new file beside it, else copied
// over in place, which needs its old content read for the backup.
Status OpenExistingFile(FileSystem& files, const FileInfo& info,
                        std::uint64_t size, Destination* destination) {
  destination->target = TargetOf(files, destination->path.c_str());
  destination->kept = info;
  destination->permissions = info.permissions & ~kSetIdBits;
  // A file with no name to rename over (a deleted file behind /proc, say)
  // can only be copied over.
  FileInfo named;
  const bool has_name =
      files.DescribePath(destination->target.final_path.c_str(), &named).ok() &&
      SameFile(named, info);
  if (has_name) {
    const Status beside = StageBeside(files, destination);
    if (beside.ok()) {
      destination->road = Road::kRename;
      return beside;
    }
    if (!FolderRefused(beside)) return beside;
  }
  destination->road = Road::kCopyInPlace;
  const Status old_content = OpenOldContent(files, destination);
  if (!old_content.ok()) return old_content;
  return StageInTemporaryFolder(files, destination->target, size, nullptr,
                                &destination->staged);
}

// Gives the complete staged result the destination's permissions and, for
// an existing one, its owner, group and attributes. Fails when the result
// would not let in exactly whom the old file let in.
Status GiveAccess(FileSystem& files, const Destination& destination) {
  const FileHandle result = destination.staged.file.get();
  if (destination.road == Road::kNewFile) {
    // A new file: at most private, never wider.
    static_cast<void>(files.ApplyPermissions(result, destination.permissions));
    return Status();
  }
  const FileInfo& kept = destination.kept;
  Status status = files.ApplyOwner(result, kept.owner, kept.group);
  if (status.ok())
    status = files.CopyAttributes(destination.file.get(), result);
  if (status.ok())
    status = files.ApplyPermissions(result, destination.permissions);
  return status;
}

// Renames the staged result, named and closed, over the final file. From
// the moment it takes its place, an interruption has nothing more to say of
// it.
Status RenameIntoPlace(FileSystem& files, Destination* destination) {
  StagedFile& staged = destination->staged;
  const char* from = staged.path.c_str();
  const char* to = destination->target.final_path.c_str();
  const HeldEndingSignals held;
  const Status status = destination->road == Road::kRename
                            ? files.ReplaceExisting(from, to)
                            : files.Rename(from, to);
  if (!status.ok()) return status;
  ForgetStagedName(&staged);
  destination->interruption.Disarm();
  return status;
}

// Copies the staged result over the existing file, open to read as
// `old_content`.
Status CopyIntoPlace(FileSystem& files, Destination* destination) {
  InPlace in_place;
  in_place.file = destination->file.get();
  in_place.old_content = destination->old_content.get();
  in_place.permissions = destination->kept.permissions;
  in_place.words = destination->words;
  in_place.interruption = &destination->interruption;
  return CopyInPlace(files, destination->staged, in_place, destination->target,
                     &destination->kept_backup);
}

// Puts the complete result in place, on a road that stages it.
Status Finish(FileSystem& files, Destination* destination) {
  if (destination->road == Road::kCopyInPlace) {
    return CopyIntoPlace(files, destination);
  }
  StagedFile& staged = destination->staged;
  Status placed = GiveAccess(files, *destination);
  const Status synced = files.Sync(staged.file.get());
  if (!synced.ok()) return synced;
  if (placed.ok()) placed = NameStaged(files, destination->target, &staged);
  if (placed.ok()) {
    // Closed before it moves: a close that fails is a write that failed.
    const Status closed = CloseStaged(files, &staged);
    if (!closed.ok()) return closed;
    placed = RenameIntoPlace(files, destination);
  }
  if (placed.ok()) {
    // Its name on the disk before success is said. A folder that cannot
    // be synced leaves the new content where it is (taking the rename
    // back could lose both), and the failure is said.
    const Target& target = destination->target;
    return files.SyncFolder(target.folder.c_str(), target.final_path.c_str());
  }
  if (destination->road == Road::kNewFile) return placed;
  // Learnt only now: the result is copied over the old file instead. Its
  // name beside it goes first, so that a run killed during the long copy
  // leaves nothing there.
  if (!staged.file.is_open()) {
    const Status reopened = ReopenStaged(files, &staged);
    if (!reopened.ok()) return reopened;
  }
  UnnameStaged(files, &staged);
  const Status old_content = OpenOldContent(files, destination);
  if (!old_content.ok()) return old_content;
  return CopyIntoPlace(files, destination);
}

}  // namespace

Status OpenDestination(FileSystem& files, const char* path,
                       const FileInfo& source, Destination* destination) {
  destination->path = path;
  FileHandle file = kNoFile;
  const Status opened = files.OpenForWriting(path, &file);
  OwnedFile existing(files, file);
  if (!opened.ok()) {
    if (opened.cause() != Cause::kNotFound) return opened;
    return OpenNewFile(files, source, destination);
  }
  FileInfo info;
  Status status = files.Describe(existing.get(), &info);
  if (status.ok()) status = Forbidden(files, info, source);
  if (!status.ok()) return status;
  destination->file = std::move(existing);
  if (!info.regular) {
    destination->road = Road::kDevice;
    return Status();
  }
  return OpenExistingFile(files, info, source.size, destination);
}

bool ReplacesExistingFile(FileSystem& files, const char* path,
                          const FileInfo& source) {
  FileInfo info;
  return files.DescribePath(path, &info).ok() && info.regular &&
         Forbidden(files, info, source).ok();
}

FileHandle WrittenFile(const Destination& destination) {
  return destination.road == Road::kDevice ? destination.file.get()
                                           : destination.staged.file.get();
}

Status FinishDestination(FileSystem& files, Destination* destination,
                         const Status& converted, std::uint64_t length) {
  if (destination->road == Road::kDevice) {
    const Status closed = destination->file.Close();
    return converted.ok() ? closed : converted;
  }
  destination->staged.length = length;
  const Status finished =
      converted.ok() ? Finish(files, destination) : converted;
  DiscardStaged(files, &destination->staged);
  static_cast<void>(destination->old_content.Close());
  // And with it the lock of a copy in place.
  static_cast<void>(destination->file.Close());
  return finished;
}

}  // namespace velmora
