#include "staging.h"

#include <random>
#include <utility>

#include "path_names.h"

namespace {

// Makes a new hidden name in `folder` for a file standing for `final_path`
// with `make`, which creates (or names) the file at a path; tries other
// names while one exists. The name is armed for removal from the moment it
// may exist.
template <typename Make>
bool TryNames(const std::string& folder, const std::string& final_path,
              StagedFile* staged, Make make) {
  static std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(folder, final_path, random());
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
  staged->file = OwnedFile(files, files.CreateUnnamed(folder.c_str(), error));
  if (staged->file.is_open()) return true;
  if (*error == kOpenNotAllowed) return false;
  // No unnamed files here: a hidden name.
  if (!TryNames(folder, final_path, staged,
                [&](const char* path, OpenError* made) {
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

bool NameStaged(FileSystem& files, const std::string& folder,
                const std::string& final_path, StagedFile* staged) {
  if (!staged->path.empty()) return true;
  return TryNames(
      folder, final_path, staged, [&](const char* path, OpenError* made) {
        if (files.NameUnnamed(staged->file.get(), path)) {
          return true;
        }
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
