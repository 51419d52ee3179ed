// POSIX side of the file system: raw files through descriptors.
#include "file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "retry_posix.h"

namespace {

int Descriptor(FileHandle file) { return static_cast<int>(file); }

void FromStatus(const struct stat& status, FileInfo* info) {
  info->identified = true;
  info->volume = static_cast<std::uint64_t>(status.st_dev);
  info->index = static_cast<std::uint64_t>(status.st_ino);
  info->regular = S_ISREG(status.st_mode);
  info->size = info->regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  info->permissions = status.st_mode & 07777;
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

FileHandle SystemFileSystem::OpenForReading(const char* path) {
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

FileHandle SystemFileSystem::OpenForWriting(const char* path,
                                            OpenError* error) {
  const int fd =
      Retried([&] { return open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) *error = ErrorOf(errno);
  return fd < 0 ? kNoFile : fd;
}

FileHandle SystemFileSystem::CreateNew(const char* path, OpenError* error) {
  // O_EXCL never follows a link: a name that exists in any form fails.
  const int fd = Retried([&] {
    return open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  });
  if (fd < 0) *error = ErrorOf(errno);
  return fd < 0 ? kNoFile : fd;
}

FileHandle SystemFileSystem::CreateUnnamed(const char* folder,
                                           OpenError* error) {
#ifdef O_TMPFILE
  const char* where = folder[0] == '\0' ? "." : folder;
  const int fd = Retried(
      [&] { return open(where, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (fd >= 0) return fd;
  // A kernel or a file system without unnamed files.
  *error = errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL
               ? kOpenUnsupported
               : ErrorOf(errno);
#else
  static_cast<void>(folder);
  *error = kOpenUnsupported;
#endif
  return kNoFile;
}

bool SystemFileSystem::NameUnnamed(FileHandle file, const char* path) {
  // Through /proc: linking the descriptor itself (AT_EMPTY_PATH) needs a
  // privilege that users do not have, and is the way left where /proc is
  // not mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(file));
  if (Retried([&] {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path,
                      AT_SYMLINK_FOLLOW);
      }) == 0) {
    return true;
  }
#ifdef AT_EMPTY_PATH
  if (errno == ENOENT) {
    return Retried([&] {
             return linkat(Descriptor(file), "", AT_FDCWD, path, AT_EMPTY_PATH);
           }) == 0;
  }
#endif
  return false;
}

bool SystemFileSystem::Describe(FileHandle file, FileInfo* info) {
  struct stat status;
  if (Retried([&] { return fstat(Descriptor(file), &status); }) != 0) {
    return false;
  }
  FromStatus(status, info);
  return true;
}

bool SystemFileSystem::DescribePath(const char* path, FileInfo* info) {
  struct stat status;
  if (Retried([&] { return stat(path, &status); }) != 0) return false;
  FromStatus(status, info);
  return true;
}

bool SystemFileSystem::DescribeStandardStream(int stream, FileInfo* info) {
  return Describe(stream, info);
}

long SystemFileSystem::Read(FileHandle file, unsigned char* data,
                            std::size_t size) {
  return static_cast<long>(
      Retried([&] { return read(Descriptor(file), data, size); }));
}

bool SystemFileSystem::Write(FileHandle file, const unsigned char* data,
                             std::size_t size) {
  return WriteFully(Descriptor(file), data, size, nullptr);
}

long SystemFileSystem::ReadAt(FileHandle file, std::uint64_t offset,
                              unsigned char* data, std::size_t size) {
  return static_cast<long>(Retried([&] {
    return pread(Descriptor(file), data, size, static_cast<off_t>(offset));
  }));
}

bool SystemFileSystem::WriteAt(FileHandle file, std::uint64_t offset,
                               const unsigned char* data, std::size_t size) {
  return WriteFully(Descriptor(file), data, size, &offset);
}

bool SystemFileSystem::Reserve(FileHandle file, std::uint64_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
  if (size == 0) return true;
  const int result = Retried([&] {
    return fallocate(Descriptor(file), FALLOC_FL_KEEP_SIZE, 0,
                     static_cast<off_t>(size));
  });
  return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
#else
  static_cast<void>(file);
  static_cast<void>(size);
  return true;
#endif
}

bool SystemFileSystem::SetLength(FileHandle file, std::uint64_t size) {
  return Retried([&] {
           return ftruncate(Descriptor(file), static_cast<off_t>(size));
         }) == 0;
}

bool SystemFileSystem::ApplyPermissions(FileHandle file, unsigned permissions) {
  return Retried([&] {
           return fchmod(Descriptor(file), static_cast<mode_t>(permissions));
         }) == 0;
}

bool SystemFileSystem::ApplyOwner(FileHandle file, long owner, long group) {
  return Retried([&] {
           return fchown(Descriptor(file), static_cast<uid_t>(owner),
                         static_cast<gid_t>(group));
         }) == 0;
}

bool SystemFileSystem::Sync(FileHandle file) {
  // A file system that cannot sync (EINVAL) has nothing more to write.
  return Retried([&] { return fsync(Descriptor(file)); }) == 0 ||
         errno == EINVAL;
}

bool SystemFileSystem::Close(FileHandle file) {
  // After EINTR the descriptor is closed all the same (Linux): a retry
  // could close another file opened meanwhile.
  return close(Descriptor(file)) == 0 || errno == EINTR;
}

bool SystemFileSystem::Rename(const char* from, const char* to) {
  return Retried([&] { return rename(from, to); }) == 0;
}

bool SystemFileSystem::ReplaceExisting(const char* from, const char* to) {
  return Rename(from, to);
}

bool SystemFileSystem::Remove(const char* path) {
  return Retried([&] { return unlink(path); }) == 0;
}

bool SystemFileSystem::ReadLink(const char* path, std::string* target) {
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

std::vector<std::string> SystemFileSystem::TemporaryFolders() {
  std::vector<std::string> folders;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') {
    folders.emplace_back(tmpdir);
    if (folders.back().back() != '/') folders.back() += '/';
  }
  folders.emplace_back("/tmp/");
  return folders;
}

FileHandle SystemFileSystem::OpenAgain(FileHandle file, const char* path) {
  if (path != nullptr && path[0] != '\0') {
    const FileHandle named = OpenForReading(path);
    FileInfo opened;
    FileInfo written;
    if (named != kNoFile && Describe(named, &opened) &&
        Describe(file, &written) && SameFile(opened, written)) {
      return named;
    }
    if (named != kNoFile) close(Descriptor(named));
  }
  // Opening the descriptor's link makes a new open file, unlike dup.
  const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(file));
  const int fd = Retried(
      [&] { return open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  return fd < 0 ? kNoFile : fd;
}

bool SystemFileSystem::Lock(FileHandle file) {
  return Retried([&] { return flock(Descriptor(file), LOCK_EX); }) == 0;
}

bool SystemFileSystem::TryLock(FileHandle file, bool* busy) {
  const int result =
      Retried([&] { return flock(Descriptor(file), LOCK_EX | LOCK_NB); });
  *busy = result != 0 && errno == EWOULDBLOCK;
  return result == 0;
}

bool SystemFileSystem::ReadsUnnamed(FileHandle file) {
#ifdef __linux__
  // A FUSE file system may keep nothing of a file but its name.
  constexpr long kFuseMagic = 0x65735546;
  struct statfs about;
  return Retried([&] { return fstatfs(Descriptor(file), &about); }) != 0 ||
         static_cast<long>(about.f_type) != kFuseMagic;
#else
  static_cast<void>(file);
  return true;
#endif
}
