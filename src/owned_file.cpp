#include "owned_file.h"

#include "file_calls.h"

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = other.Release();
  }
  return *this;
}

bool OwnedFile::Close() {
  if (file_ == kNoFile) return true;
  return Fs().close(Release());
}

FileHandle OwnedFile::Release() {
  const FileHandle file = file_;
  file_ = kNoFile;
  return file;
}
