#include "replace.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "copy_back.h"
#include "file_calls.h"
#include "path_names.h"

namespace {

// A destination that must not be written: the source itself, under any
// name; the program's own standard input, which holds the dialogue; its
// standard output or error where that is a regular file (a log), which
// the rest of the dialogue goes to.
bool IsForbidden(const FileInfo& file, const FileInfo& source) {
  if (SameFile(file, source)) return true;
  for (int stream = 0; stream < 3; ++stream) {
    FileInfo standard;
    if (Fs().describe_standard_stream(stream, &standard) &&
        SameFile(file, standard) && (stream == 0 || standard.regular)) {
      return true;
    }
  }
  return false;
}

// Opens the existing destination to read, for the backup of its old
// content before it is copied over.
bool OpenOldContent(Destination* destination) {
  destination->old_content =
      OwnedFile(Fs().open_for_reading(destination->path.c_str()));
  FileInfo opened;
  return destination->old_content.is_open() &&
         Fs().describe(destination->old_content.get(), &opened) &&
         SameFile(opened, destination->kept);
}

// Stages the result in the first temporary folder that has room for
// `size` bytes, to be copied over the existing file.
bool StageInTemporaryFolder(Destination* destination, std::uint64_t size) {
  const std::vector<std::string> folders = Fs().temporary_folders();
  for (const std::string& folder : folders) {
    OpenError error = kOpenFailed;
    if (!CreateStaged(folder, destination->final_path, kToReadBack,
                      &destination->staged, &error)) {
      continue;
    }
    if (Fs().reserve(destination->staged.file.get(), size)) {
      destination->folder = folder;
      return true;
    }
    DiscardStaged(&destination->staged);  // a folder too full for it
  }
  return false;
}

// Stages the result of `size` bytes beside the final file; or where that
// folder allows none (or the final file has no name to rename over) in a
// temporary folder, to be copied back, which needs the old content read
// first.
bool StageForExisting(Destination* destination, bool named,
                      std::uint64_t size) {
  OpenError error = kOpenFailed;
  const std::string beside = Folder(destination->final_path);
  if (named && CreateStaged(beside, destination->final_path, kToRename,
                            &destination->staged, &error)) {
    destination->folder = beside;
    destination->beside = true;
    return true;
  }
  if (named && error != kOpenNotAllowed) return false;
  return OpenOldContent(destination) &&
         StageInTemporaryFolder(destination, size);
}

// Gives the complete staged result the destination's permissions and, for
// an existing one, its owner, group and attributes. False when the result
// would not let in exactly whom the old file let in.
bool GiveAccess(const Destination& destination) {
  const FileHandle result = destination.staged.file.get();
  if (!destination.existed) {
    Fs().apply_permissions(result, destination.permissions);
    return true;  // a new file: at most private, never wider
  }
  const FileInfo& kept = destination.kept;
  return Fs().apply_owner(result, kept.owner, kept.group) &&
         Fs().copy_attributes(destination.file.get(), result) &&
         Fs().apply_permissions(result, destination.permissions);
}

// Renames the staged result over the final file.
bool RenameIntoPlace(Destination* destination) {
  StagedFile& staged = destination->staged;
  if (!NameStaged(destination->folder, destination->final_path, &staged)) {
    return false;
  }
  const char* from = staged.path.c_str();
  const char* to = destination->final_path.c_str();
  if (!(destination->existed ? Fs().replace_existing(from, to)
                             : Fs().rename(from, to))) {
    return false;
  }
  KeepStaged(&staged);
  return true;
}

// Copies the staged result over the existing file, open to read as
// `old_content`.
bool CopyIntoPlace(Destination* destination) {
  InPlace in_place;
  in_place.file = destination->file.get();
  in_place.old_content = destination->old_content.get();
  in_place.permissions = destination->kept.permissions;
  in_place.final_path = destination->final_path;
  return CopyBack(destination->staged, in_place, &destination->kept_backup);
}

bool Finish(Destination* destination) {
  if (!destination->beside) return CopyIntoPlace(destination);
  const bool access = GiveAccess(*destination);
  if (!Fs().sync(destination->staged.file.get())) return false;
  if (access && RenameIntoPlace(destination)) return true;
  if (!destination->existed) return false;
  // Learnt only now: the result is copied over the old file instead. Its
  // name beside it goes first, so that a run killed during the long copy
  // leaves nothing there.
  UnnameStaged(&destination->staged);
  return OpenOldContent(destination) && CopyIntoPlace(destination);
}

}  // namespace

bool OpenDestination(const char* path, const FileInfo& source,
                     Destination* destination) {
  destination->path = path;
  OpenError error = kOpenFailed;
  OwnedFile existing(Fs().open_for_writing(path, &error));
  if (!existing.is_open()) {
    if (error != kOpenMissing) return false;
    destination->final_path = FinalTarget(path);
    destination->folder = Folder(destination->final_path);
    destination->permissions = Fs().new_file_permissions(
        destination->folder.c_str(), source.permissions & 0777);
    destination->beside = true;
    return CreateStaged(destination->folder, destination->final_path, kToRename,
                        &destination->staged, &error);
  }
  FileInfo info;
  if (!Fs().describe(existing.get(), &info) || IsForbidden(info, source)) {
    return false;
  }
  destination->file = std::move(existing);
  if (!info.regular) {
    destination->in_place = true;
    return true;
  }
  destination->final_path = FinalTarget(path);
  destination->existed = true;
  destination->kept = info;
  // New content never inherits set-user-id and set-group-id.
  destination->permissions = info.permissions & ~06000u;
  // A file with no name to rename over (a deleted file behind /proc, say)
  // can only be copied over.
  FileInfo named;
  const bool has_name =
      Fs().describe_path(destination->final_path.c_str(), &named) &&
      SameFile(named, info);
  return StageForExisting(destination, has_name, source.size);
}

FileHandle WrittenFile(const Destination& destination) {
  return destination.in_place ? destination.file.get()
                              : destination.staged.file.get();
}

bool FinishDestination(Destination* destination, bool complete) {
  if (destination->in_place) return destination->file.Close() && complete;
  if (complete) complete = Finish(destination);
  DiscardStaged(&destination->staged);
  destination->old_content.Close();
  destination->file.Close();  // and with it the lock of a copy in place
  return complete;
}
