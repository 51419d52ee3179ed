// An open file with one owner, which closes it once.
#ifndef VELMORA_OWNED_FILE_H_
#define VELMORA_OWNED_FILE_H_

#include "file_system.h"

namespace velmora {

// Close() closes it where the result matters (a file written); otherwise
// the destructor does, and a failure there changes nothing. Moving hands
// the file over.
class OwnedFile {
 public:
  OwnedFile() = default;
  // Owns `file`, opened through `files` (none: kNoFile).
  OwnedFile(FileSystem& files, FileHandle file) : files_(&files), file_(file) {}
  OwnedFile(OwnedFile&& other) noexcept
      : files_(other.files_), file_(other.Release()) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() { static_cast<void>(Close()); }

  FileHandle get() const { return file_; }
  bool is_open() const { return file_ != kNoFile; }

  // Closes the file through the file system it came from: how the close
  // went (the file is closed all the same). Success when none is open.
  Status Close();

 private:
  FileHandle Release();

  FileSystem* files_ = nullptr;
  FileHandle file_ = kNoFile;
};

// Opens the file named `path` again, to read, into `*file`, where it was
// known as `expected` before: a file that took its name meanwhile is not
// that file, and is refused as if none were there (Cause::kNotFound).
Status OpenAgain(FileSystem& files, const char* path, const FileInfo& expected,
                 OwnedFile* file);

}  // namespace velmora

#endif  // VELMORA_OWNED_FILE_H_
