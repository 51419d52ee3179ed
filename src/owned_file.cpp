#include "owned_file.h"

namespace velmora {

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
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

}  // namespace velmora
