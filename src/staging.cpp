#include "staging.h"

#include <random>
#include <utility>
#include <vector>

#include "path_names.h"

namespace {

// Makes a new hidden name in `folder` for a file standing for `final_path`
// with `make`, which creates (or names) the file at a path; tries other
// names while one exists. The name is armed for removal from the moment it
// may exist.
template <typename Make>
bool TryNames(StagedFile* staged, Make make) {
  static std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name =
        TemporaryName(staged->folder, staged->final_path, random());
    staged->cleanup.Arm(name);
    OpenError error = kOpenFailed;
    if (make(name.c_str(), &error)) {
      staged->path = std::move(name);
      return true;
    }
    staged->cleanup.Disarm();
    if (error != kOpenExists) return false;
  }
  return false;
}

}  // namespace

bool CreateStaged(FileSystem& files, const std::string& folder,
                  const std::string& final_path, StagedUse use,
                  StagedFile* staged, OpenError* error) {
  staged->folder = folder;
  staged->final_path = final_path;
  staged->file = OwnedFile(files, files.CreateUnnamed(folder.c_str(), error));
  if (staged->file.is_open()) return true;
  if (*error == kOpenNotAllowed) return false;
  // No unnamed files here: a hidden name.
  if (!TryNames(staged, [&](const char* path, OpenError* made) {
        staged->file = OwnedFile(files, files.CreateNew(path, made));
        *error = *made;
        return staged->file.is_open();
      })) {
    return false;
  }
  // The open file outlives its name: then nothing is left behind.
  if (use == kToReadBack) UnnameStaged(files, staged);
  return true;
}

void UnnameStaged(FileSystem& files, StagedFile* staged) {
  if (!staged->path.empty() && files.ReadsUnnamed(staged->file.get()) &&
      files.Remove(staged->path.c_str())) {
    KeepStaged(staged);
  }
}

bool StageInTemporaryFolder(FileSystem& files, const std::string& final_path,
                            std::uint64_t size,
                            const std::function<bool(FileHandle)>& fill,
                            StagedFile* staged) {
  const std::vector<std::string> folders = files.TemporaryFolders();
  for (const std::string& folder : folders) {
    OpenError error = kOpenFailed;
    if (!CreateStaged(files, folder, final_path, kToReadBack, staged, &error)) {
      continue;
    }
    if (files.Reserve(staged->file.get(), size) &&
        (!fill || fill(staged->file.get()))) {
      if (fill) staged->length = size;
      return true;
    }
    DiscardStaged(files, staged);  // a folder too full for it
  }
  return false;
}

bool NameStaged(FileSystem& files, StagedFile* staged) {
  if (!staged->path.empty()) return true;
  return TryNames(staged, [&](const char* path, OpenError* made) {
    if (files.NameUnnamed(staged->file.get(), path)) return true;
    // A name already there, or none to be given.
    FileInfo there;
    *made = files.DescribePath(path, &there) ? kOpenExists : kOpenFailed;
    return false;
  });
}

void DiscardStaged(FileSystem& files, StagedFile* staged) {
  staged->file.Close();
  if (!staged->path.empty()) files.Remove(staged->path.c_str());
  KeepStaged(staged);
}

void KeepStaged(StagedFile* staged) {
  staged->path.clear();
  staged->cleanup.Disarm();
}
