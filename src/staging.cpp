#include "staging.h"

#include <random>
#include <utility>

#include "file_calls.h"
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

bool CreateStaged(const std::string& folder, const std::string& final_path,
                  StagedUse use, StagedFile* staged, OpenError* error) {
  staged->file = OwnedFile(Fs().create_unnamed(folder.c_str(), error));
  if (staged->file.is_open()) return true;
  if (*error == kOpenNotAllowed) return false;
  // No unnamed files here: a hidden name.
  if (!TryNames(folder, final_path, staged,
                [&](const char* path, OpenError* made) {
                  staged->file = OwnedFile(Fs().create_new(path, made));
                  *error = *made;
                  return staged->file.is_open();
                })) {
    return false;
  }
  // The open file outlives its name: then nothing is left behind.
  if (use == kToReadBack) UnnameStaged(staged);
  return true;
}

void UnnameStaged(StagedFile* staged) {
  if (!staged->path.empty() && Fs().reads_unnamed(staged->file.get()) &&
      Fs().remove(staged->path.c_str())) {
    KeepStaged(staged);
  }
}

bool NameStaged(const std::string& folder, const std::string& final_path,
                StagedFile* staged) {
  if (!staged->path.empty()) return true;
  return TryNames(
      folder, final_path, staged, [&](const char* path, OpenError* made) {
        if (Fs().name_unnamed(staged->file.get(), path)) {
          return true;
        }
        // A name already there, or none to be given.
        FileInfo there;
        *made = Fs().describe_path(path, &there) ? kOpenExists : kOpenFailed;
        return false;
      });
}

void DiscardStaged(StagedFile* staged) {
  staged->file.Close();
  if (!staged->path.empty()) Fs().remove(staged->path.c_str());
  KeepStaged(staged);
}

void KeepStaged(StagedFile* staged) {
  staged->path.clear();
  staged->cleanup.Disarm();
}
