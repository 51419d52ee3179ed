#include "replace.h"

#include <algorithm>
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

// Stages the result beside the final file, or where that folder allows
// none (or the final file has no name to rename over), in a temporary
// folder, to be copied back.
bool StageForExisting(Destination* destination, bool named) {
  OpenError error = kOpenFailed;
  const std::string beside = Folder(destination->final_path);
  if (named && CreateStaged(beside, destination->final_path, kToRename,
                            &destination->staged, &error)) {
    destination->folder = beside;
    destination->beside = true;
    return true;
  }
  if (named && error != kOpenNotAllowed) return false;
  const std::vector<std::string> folders = Fs().temporary_folders();
  return std::any_of(
      folders.begin(), folders.end(), [&](const std::string& folder) {
        destination->folder = folder;
        return CreateStaged(folder, destination->final_path, kToReadBack,
                            &destination->staged, &error);
      });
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

// Copies the staged result over the existing file. Its own permission
// bits stay, less set-user-id and set-group-id, which new content never
// inherits.
bool CopyIntoPlace(Destination* destination) {
  const FileHandle file = destination->file.get();
  if (!CopyBack(destination->staged, file, destination->path,
                destination->folder)) {
    return false;
  }
  Fs().apply_permissions(file, destination->kept.permissions);
  return true;
}

bool Finish(Destination* destination) {
  if (!destination->beside) return CopyIntoPlace(destination);
  const bool access = GiveAccess(*destination);
  if (!Fs().sync(destination->staged.file.get())) return false;
  if (access && RenameIntoPlace(destination)) return true;
  return destination->existed && CopyIntoPlace(destination);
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
    destination->permissions = source.permissions & ~CreationMask();
    destination->folder = Folder(destination->final_path);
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
  destination->permissions = info.permissions;
  // A file with no name to rename over (a deleted file behind /proc, say)
  // can only be copied over.
  FileInfo named;
  const bool has_name =
      Fs().describe_path(destination->final_path.c_str(), &named) &&
      SameFile(named, info);
  return StageForExisting(destination, has_name);
}

FileHandle WrittenFile(const Destination& destination) {
  return destination.in_place ? destination.file.get()
                              : destination.staged.file.get();
}

bool FinishDestination(Destination* destination, bool complete) {
  if (destination->in_place) return destination->file.Close() && complete;
  if (complete) complete = Finish(destination);
  DiscardStaged(&destination->staged);
  destination->file.Close();
  return complete;
}
