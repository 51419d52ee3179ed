/*
 * Passes an open handle between owners, emptying the old one so it is closed once, and reopens a
 * file only as the one known before.
 */
#include "owned_file.h"

namespace velmora {

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    // Comes before files_ changes, since the old handle closes through its own file system.
    static_cast<void>(Close());
    files_ = other.files_;
    file_ = other.Release();
  }
  return *this;
}

Status OwnedFile::Close() {
  if (file_ == kNoFile) return Status();
  return files_->Close(Release());
}

FileHandle OwnedFile::Release() {
  const FileHandle file = file_;
  file_ = kNoFile;
  return file;
}

Status OpenAgain(FileSystem& files, const char* path, const FileInfo& expected,
                 OwnedFile* file) {
  FileHandle opened = kNoFile;
  Status status = files.OpenForReading(path, &opened);
  *file = OwnedFile(files, opened);
  FileInfo found;
  // Describes the opened handle, not the path; if refused, `*file` still owns it.
  if (status.ok()) status = files.Describe(opened, &found);
  if (status.ok() && !SameFile(found, expected)) {
    status = Status::Refused(Cause::kNotFound);
  }
  return status;
}

}  // namespace velmora
