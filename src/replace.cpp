#include "replace.h"

#include <random>
#include <utility>

#include "file_calls.h"
#include "path_names.h"

namespace {

bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.identified && b.identified && a.volume == b.volume &&
         a.index == b.index;
}

// A destination that must not be written: the source itself, under any
// name, or the program's own standard input, which holds the dialogue.
bool IsSourceOrInput(const FileInfo& file, const FileInfo& source) {
  FileInfo input;
  return SameFile(file, source) ||
         (Fs().describe_standard_input(&input) && SameFile(file, input));
}

// Creates the temporary file that the bytes go to, beside the final one.
// An interruption from here on removes it.
OwnedFile CreateTemporary(Destination* destination, OpenError* error) {
  static std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(destination->final_path, random());
    destination->cleanup.Arm(name);
    OwnedFile file(Fs().create_new(name.c_str(), error));
    if (file.is_open()) {
      destination->temporary_path = std::move(name);
      return file;
    }
    destination->cleanup.Disarm();
    if (*error != kOpenExists) break;
  }
  return OwnedFile();
}

// Empties `existing` to be written in place; closes it when it cannot be
// emptied.
OwnedFile EmptyInPlace(OwnedFile existing) {
  if (!Fs().truncate(existing.get())) existing.Close();
  return existing;
}

// Opens what the bytes are written to for the regular or new destination
// described: a temporary file beside it. Where its folder allows none, the
// destination itself: `existing` emptied, or a file created here.
OwnedFile OpenReplacement(Destination* destination, OwnedFile existing) {
  OpenError error = kOpenFailed;
  OwnedFile temporary = CreateTemporary(destination, &error);
  if (temporary.is_open() || error != kOpenNotAllowed) return temporary;
  if (existing.is_open()) return EmptyInPlace(std::move(existing));
  const std::string& path = destination->final_path;
  destination->cleanup.Arm(path);
  OwnedFile created(Fs().create_new(path.c_str(), &error));
  if (!created.is_open()) destination->cleanup.Disarm();
  destination->created = created.is_open();
  return created;
}

// Gives the finished temporary or created file the destination's
// attributes, and writes it through to the disk.
bool Settle(const Destination& destination) {
  const FileHandle file = destination.file.get();
  const FileInfo& kept = destination.kept;
  if (destination.existed && !Fs().apply_owner(file, kept.owner, kept.group)) {
    Fs().apply_owner(file, -1, kept.group);
  }
  Fs().apply_permissions(file, destination.permissions);
  return Fs().sync(file);
}

}  // namespace

bool OpenDestination(const char* path, const FileInfo& source,
                     Destination* destination) {
  OpenError error = kOpenFailed;
  OwnedFile existing(Fs().open_for_writing(path, &error));
  if (!existing.is_open()) {
    if (error != kOpenMissing) return false;
    destination->final_path = FinalTarget(path);
    destination->permissions = source.permissions & ~CreationMask();
    destination->file = OpenReplacement(destination, OwnedFile());
    return destination->file.is_open();
  }
  FileInfo info;
  if (!Fs().describe(existing.get(), &info) || IsSourceOrInput(info, source)) {
    return false;
  }
  if (!info.regular) {
    destination->file = std::move(existing);
    return true;
  }
  destination->final_path = FinalTarget(path);
  FileInfo named;
  if (!Fs().describe_path(destination->final_path.c_str(), &named) ||
      !SameFile(named, info)) {
    // No name to replace it under (a deleted file behind /proc, say).
    destination->file = EmptyInPlace(std::move(existing));
    return destination->file.is_open();
  }
  destination->existed = true;
  destination->kept = info;
  destination->permissions = info.permissions;
  destination->file = OpenReplacement(destination, std::move(existing));
  return destination->file.is_open();
}

bool FinishDestination(Destination* destination, bool complete) {
  const bool replacing = !destination->temporary_path.empty();
  const bool made_here = replacing || destination->created;
  if (complete && made_here) complete = Settle(*destination);
  if (!destination->file.Close()) complete = false;
  const char* temporary = destination->temporary_path.c_str();
  const char* final_path = destination->final_path.c_str();
  if (complete && replacing) {
    complete = Fs().rename(temporary, final_path);
  }
  if (!complete && made_here) {
    Fs().remove(replacing ? temporary : final_path);
  }
  destination->cleanup.Disarm();
  return complete;
}
