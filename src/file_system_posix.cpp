// POSIX side of the file system: raw files through descriptors.
#include "file_system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "retry_posix.h"

namespace {

int Descriptor(FileHandle file) { return static_cast<int>(file); }

void Describe(const struct stat& status, FileInfo* info) {
  info->identified = true;
  info->volume = static_cast<std::uint64_t>(status.st_dev);
  info->index = static_cast<std::uint64_t>(status.st_ino);
  info->regular = S_ISREG(status.st_mode);
  info->size = info->regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  info->permissions = status.st_mode & 0777;
  info->owner = static_cast<long>(status.st_uid);
  info->group = static_cast<long>(status.st_gid);
}

OpenError ErrorOf(int error) {
  switch (error) {
    case ENOENT: return kOpenMissing;
    case EEXIST: return kOpenExists;
    case EACCES:
    case EPERM:
    case EROFS: return kOpenNotAllowed;
    default: return kOpenFailed;
  }
}

}  // namespace

FileHandle OpenFileForReading(const char* path) {
  const int fd =
      Retried([&] { return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return kNoFile;
  struct stat status;
  if (Retried([&] { return fstat(fd, &status); }) != 0 ||
      S_ISDIR(status.st_mode)) {
    close(fd);
    return kNoFile;
  }
  return fd;
}

FileHandle OpenFileForWriting(const char* path, OpenError* error) {
  const int fd =
      Retried([&] { return open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) *error = ErrorOf(errno);
  return fd < 0 ? kNoFile : fd;
}

FileHandle CreateNewFile(const char* path, OpenError* error) {
  // O_EXCL never follows a link: a name that exists in any form fails.
  const int fd = Retried([&] {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  });
  if (fd < 0) *error = ErrorOf(errno);
  return fd < 0 ? kNoFile : fd;
}

bool DescribeFile(FileHandle file, FileInfo* info) {
  struct stat status;
  if (Retried([&] { return fstat(Descriptor(file), &status); }) != 0) {
    return false;
  }
  Describe(status, info);
  return true;
}

bool DescribePath(const char* path, FileInfo* info) {
  struct stat status;
  if (Retried([&] { return stat(path, &status); }) != 0) return false;
  Describe(status, info);
  return true;
}

bool DescribeStandardInput(FileInfo* info) {
  return DescribeFile(STDIN_FILENO, info);
}

long ReadFromFile(FileHandle file, unsigned char* data, std::size_t size) {
  return static_cast<long>(
      Retried([&] { return read(Descriptor(file), data, size); }));
}

bool WriteToFile(FileHandle file, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n =
        Retried([&] { return write(Descriptor(file), data, size); });
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool TruncateFile(FileHandle file) {
  return Retried([&] { return ftruncate(Descriptor(file), 0); }) == 0;
}

bool ApplyPermissions(FileHandle file, unsigned permissions) {
  return Retried([&] {
           return fchmod(Descriptor(file), static_cast<mode_t>(permissions));
         }) == 0;
}

bool ApplyOwner(FileHandle file, long owner, long group) {
  return Retried([&] {
           return fchown(Descriptor(file), static_cast<uid_t>(owner),
                         static_cast<gid_t>(group));
         }) == 0;
}

bool SyncFile(FileHandle file) {
  // A file system that cannot sync (EINVAL) has nothing more to write.
  return Retried([&] { return fsync(Descriptor(file)); }) == 0 ||
         errno == EINVAL;
}

bool CloseFile(FileHandle file) {
  // After EINTR the descriptor is closed all the same (Linux): a retry
  // could close another file opened meanwhile.
  return close(Descriptor(file)) == 0 || errno == EINTR;
}

bool RenameOver(const char* from, const char* to) {
  return Retried([&] { return rename(from, to); }) == 0;
}

bool RemoveFilePath(const char* path) {
  return Retried([&] { return unlink(path); }) == 0;
}

bool ReadSymbolicLink(const char* path, std::string* target) {
  char buffer[4096];
  const ssize_t n =
      Retried([&] { return readlink(path, buffer, sizeof buffer); });
  if (n < 0 || static_cast<size_t>(n) == sizeof buffer) return false;
  target->assign(buffer, static_cast<size_t>(n));
  return true;
}

void PreferLargePages(void* memory, std::size_t size) {
#ifdef MADV_HUGEPAGE
  madvise(memory, size, MADV_HUGEPAGE);
#else
  static_cast<void>(memory);
  static_cast<void>(size);
#endif
}

bool IsPathSeparator(char c) { return c == '/'; }

unsigned CreationMask() {
  // umask can only be read by setting it; the program has one thread here.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}
