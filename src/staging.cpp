#include "staging.h"

#include <random>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// Makes a new hidden name in the staged file's folder for a file standing
// for `target` with `make`, which creates (or names) the file at a path;
// tries other names while one exists. The name is armed for removal from
// the moment it may exist.
template <typename Make>
Status TryNames(const Target& target, StagedFile* staged, Make make) {
  static std::random_device random;
  Status made;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(staged->folder, target, random());
    staged->cleanup.Arm(name);
    made = make(name.c_str());
    if (made.ok()) {
      staged->path = std::move(name);
      return made;
    }
    staged->cleanup.Disarm();
    if (made.cause() != Cause::kExists) return made;
  }
  return made;
}

}  // namespace

Status CreateStaged(FileSystem& files, const std::string& folder,
                    const Target& target, StagedUse use, StagedFile* staged) {
  staged->folder = folder;
  FileHandle file = kNoFile;
  const Status unnamed = files.CreateUnnamed(folder.c_str(), &file);
  staged->file = OwnedFile(files, file);
  if (unnamed.ok()) return unnamed;
  if (unnamed.cause() != Cause::kUnsupported) return unnamed;
  // No unnamed files here: a hidden name.
  const Status named = TryNames(target, staged, [&](const char* path) {
    FileHandle created = kNoFile;
    const Status status = files.CreateNew(path, &created);
    staged->file = OwnedFile(files, created);
    return status;
  });
  if (!named.ok()) return named;
  // The open file outlives its name: then nothing is left behind.
  if (use == kToReadBack) UnnameStaged(files, staged);
  return named;
}

Status CloseStaged(FileSystem& files, StagedFile* staged) {
  const Status described =
      files.Describe(staged->file.get(), &staged->closed_as);
  const Status closed = staged->file.Close();
  return described.ok() ? closed : described;
}

Status ReopenStaged(FileSystem& files, StagedFile* staged) {
  return OpenAgain(files, staged->path.c_str(), staged->closed_as,
                   &staged->file);
}

void UnnameStaged(FileSystem& files, StagedFile* staged) {
  if (!staged->path.empty() && files.ReadsUnnamed(staged->file.get()) &&
      files.Remove(staged->path.c_str()).ok()) {
    ForgetStagedName(staged);
  }
}

Status StageInTemporaryFolder(FileSystem& files, const Target& target,
                              std::uint64_t size,
                              const std::function<Status(FileHandle)>& fill,
                              StagedFile* staged) {
  const std::vector<std::string> folders = files.TemporaryFolders();
  // With no folder at all, nothing could be made.
  Status last = Status::Refused(Cause::kNotFound);
  for (const std::string& folder : folders) {
    last = CreateStaged(files, folder, target, kToReadBack, staged);
    if (!last.ok()) continue;
    last = files.Reserve(staged->file.get(), size);
    if (last.ok() && fill) last = fill(staged->file.get());
    if (last.ok()) {
      if (fill) staged->length = size;
      return last;
    }
    DiscardStaged(files, staged);  // a folder too full for it
  }
  return last;
}

Status NameStaged(FileSystem& files, const Target& target, StagedFile* staged) {
  if (!staged->path.empty()) return Status();
  return TryNames(target, staged, [&](const char* path) {
    const Status named = files.NameUnnamed(staged->file.get(), path);
    if (named.ok()) return named;
    // A name already there, or none to be given.
    FileInfo there;
    return files.DescribePath(path, &there).ok()
               ? Status::Refused(Cause::kExists)
               : named;
  });
}

Status NameStagedAs(FileSystem& files, StagedFile* staged,
                    const std::function<std::string(unsigned)>& name_of) {
  static std::random_device random;
  Status made;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = name_of(random());
    FileInfo there;
    if (files.DescribePath(name.c_str(), &there).ok()) {
      made = Status::Refused(Cause::kExists);
      continue;
    }
    // The hidden name, if any, stays armed until it is gone.
    RemoveOnInterrupt hidden;
    if (!staged->path.empty()) hidden.Arm(staged->path);
    staged->cleanup.Arm(name);
    made = staged->path.empty()
               ? files.NameUnnamed(staged->file.get(), name.c_str())
               : files.Rename(staged->path.c_str(), name.c_str());
    if (made.ok()) {
      staged->path = std::move(name);
      return made;
    }
    if (staged->path.empty()) {
      staged->cleanup.Disarm();
    } else {
      staged->cleanup.Arm(staged->path);
    }
    if (made.cause() != Cause::kExists) return made;
  }
  return made;
}

void DiscardStaged(FileSystem& files, StagedFile* staged) {
  static_cast<void>(staged->file.Close());
  if (!staged->path.empty()) {
    static_cast<void>(files.Remove(staged->path.c_str()));
  }
  ForgetStagedName(staged);
}

void ForgetStagedName(StagedFile* staged) {
  staged->path.clear();
  staged->cleanup.Disarm();
}

}  // namespace velmora
