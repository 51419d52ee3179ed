#include "owned_file.h"

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    Close();
    files_ = other.files_;
    file_ = other.Release();
  }
  return *this;
}

bool OwnedFile::Close() {
  if (file_ == kNoFile) return true;
  return files_->Close(Release());
}

FileHandle OwnedFile::Release() {
  const FileHandle file = file_;
  file_ = kNoFile;
  return file;
}
