#include "replace.h"

#include <cstdint>
#include <utility>

#include "copy_back.h"
#include "path_names.h"

namespace {

// A destination that must not be written: the source itself, under any
// name; the program's own standard input, which holds the dialogue; its
// standard output or error where that is a regular file (a log), which
// the rest of the dialogue goes to.
bool IsForbidden(FileSystem& files, const FileInfo& file,
                 const FileInfo& source) {
  if (SameFile(file, source)) return true;
  for (int stream = 0; stream < 3; ++stream) {
    FileInfo standard;
    if (files.DescribeStandardStream(stream, &standard) &&
        SameFile(file, standard) && (stream == 0 || standard.regular)) {
      return true;
    }
  }
  return false;
}

// Opens the existing destination to read, for the backup of its old
// content before it is copied over.
bool OpenOldContent(FileSystem& files, Destination* destination) {
  destination->old_content =
      OwnedFile(files, files.OpenForReading(destination->path.c_str()));
  FileInfo opened;
  return destination->old_content.is_open() &&
         files.Describe(destination->old_content.get(), &opened) &&
         SameFile(opened, destination->kept);
}

// Stages the result beside the final file, to be renamed into place.
// `*error` tells why it could not.
bool StageBeside(FileSystem& files, Destination* destination,
                 OpenError* error) {
  return CreateStaged(files, Folder(destination->final_path),
                      destination->final_path, kToRename, &destination->staged,
                      error);
}

// A destination that does not exist yet: a new file, whose bits are the
// source's as any file created with them in its folder gets them.
bool OpenNewFile(FileSystem& files, const FileInfo& source,
                 Destination* destination) {
  destination->road = Road::kNewFile;
  destination->final_path = FinalTarget(files, destination->path.c_str());
  OpenError error = kOpenFailed;
  if (!StageBeside(files, destination, &error)) return false;
  destination->permissions = files.NewFilePermissions(
      destination->staged.folder.c_str(), source.permissions & 0777);
  return true;
}

// An existing regular file, described by `info`, to receive `size` bytes:
// renamed over where its folder allows a new file beside it, else copied
// over in place, which needs its old content read for the backup.
bool OpenExistingFile(FileSystem& files, const FileInfo& info,
                      std::uint64_t size, Destination* destination) {
  destination->final_path = FinalTarget(files, destination->path.c_str());
  destination->kept = info;
  destination->permissions = info.permissions & ~kSetIdBits;
  // A file with no name to rename over (a deleted file behind /proc, say)
  // can only be copied over.
  FileInfo named;
  const bool has_name =
      files.DescribePath(destination->final_path.c_str(), &named) &&
      SameFile(named, info);
  OpenError error = kOpenNotAllowed;
  if (has_name && StageBeside(files, destination, &error)) {
    destination->road = Road::kRename;
    return true;
  }
  if (error != kOpenNotAllowed) return false;
  destination->road = Road::kCopyInPlace;
  return OpenOldContent(files, destination) &&
         StageInTemporaryFolder(files, destination->final_path, size, nullptr,
                                &destination->staged);
}

// Gives the complete staged result the destination's permissions and, for
// an existing one, its owner, group and attributes. False when the result
// would not let in exactly whom the old file let in.
bool GiveAccess(FileSystem& files, const Destination& destination) {
  const FileHandle result = destination.staged.file.get();
  if (destination.road == Road::kNewFile) {
    files.ApplyPermissions(result, destination.permissions);
    return true;  // a new file: at most private, never wider
  }
  const FileInfo& kept = destination.kept;
  return files.ApplyOwner(result, kept.owner, kept.group) &&
         files.CopyAttributes(destination.file.get(), result) &&
         files.ApplyPermissions(result, destination.permissions);
}

// Renames the staged result over the final file.
bool RenameIntoPlace(FileSystem& files, Destination* destination) {
  StagedFile& staged = destination->staged;
  if (!NameStaged(files, &staged)) return false;
  const char* from = staged.path.c_str();
  const char* to = destination->final_path.c_str();
  if (!(destination->road == Road::kRename ? files.ReplaceExisting(from, to)
                                           : files.Rename(from, to))) {
    return false;
  }
  KeepStaged(&staged);
  return true;
}

// Copies the staged result over the existing file, open to read as
// `old_content`.
bool CopyIntoPlace(FileSystem& files, Destination* destination) {
  InPlace in_place;
  in_place.file = destination->file.get();
  in_place.old_content = destination->old_content.get();
  in_place.permissions = destination->kept.permissions;
  in_place.final_path = destination->final_path;
  in_place.waiting = destination->waiting;
  return CopyBack(files, destination->staged, in_place,
                  &destination->kept_backup);
}

// Puts the complete result in place, on a road that stages it.
bool Finish(FileSystem& files, Destination* destination) {
  if (destination->road == Road::kCopyInPlace) {
    return CopyIntoPlace(files, destination);
  }
  const bool access = GiveAccess(files, *destination);
  if (!files.Sync(destination->staged.file.get())) return false;
  if (access && RenameIntoPlace(files, destination)) return true;
  if (destination->road == Road::kNewFile) return false;
  // Learnt only now: the result is copied over the old file instead. Its
  // name beside it goes first, so that a run killed during the long copy
  // leaves nothing there.
  UnnameStaged(files, &destination->staged);
  return OpenOldContent(files, destination) &&
         CopyIntoPlace(files, destination);
}

}  // namespace

bool OpenDestination(FileSystem& files, const char* path,
                     const FileInfo& source, Destination* destination) {
  destination->path = path;
  OpenError error = kOpenFailed;
  OwnedFile existing(files, files.OpenForWriting(path, &error));
  if (!existing.is_open()) {
    return error == kOpenMissing && OpenNewFile(files, source, destination);
  }
  FileInfo info;
  if (!files.Describe(existing.get(), &info) ||
      IsForbidden(files, info, source)) {
    return false;
  }
  destination->file = std::move(existing);
  if (!info.regular) {
    destination->road = Road::kDevice;
    return true;
  }
  return OpenExistingFile(files, info, source.size, destination);
}

FileHandle WrittenFile(const Destination& destination) {
  return destination.road == Road::kDevice ? destination.file.get()
                                           : destination.staged.file.get();
}

bool FinishDestination(FileSystem& files, Destination* destination,
                       bool complete, std::uint64_t length) {
  if (destination->road == Road::kDevice) {
    return destination->file.Close() && complete;
  }
  destination->staged.length = length;
  if (complete) complete = Finish(files, destination);
  DiscardStaged(files, &destination->staged);
  destination->old_content.Close();
  destination->file.Close();  // and with it the lock of a copy in place
  return complete;
}
