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
#include <vector>

#include "descriptor_posix.h"
#include "retry_posix.h"

namespace velmora {

namespace {

// Describe and DescribePath both fill their answer here, so one file gives the same volume and
// index by handle or by path, which SameFile relies on.
void FromStatus(const struct stat& status, FileInfo* info) {
  info->identified = true;
  info->volume = static_cast<std::uint64_t>(status.st_dev);
  info->index = static_cast<std::uint64_t>(status.st_ino);
  info->regular = S_ISREG(status.st_mode);
  info->folder = S_ISDIR(status.st_mode);
  // st_size counts bytes of content for a regular file only, so a folder or device reports 0.
  info->size = info->regular ? static_cast<std::uint64_t>(status.st_size) : 0;
  info->links = static_cast<std::uint64_t>(status.st_nlink);
  // The mask drops the file type that st_mode also carries: 0100644 becomes 0644. The set-id bits
  // (06000) and the sticky bit stay.
  info->permissions = status.st_mode & 07777;
  info->owner = static_cast<long>(status.st_uid);
  info->group = static_cast<long>(status.st_gid);
}

// Gives `*file` the descriptor that `fd` is, or tells why there is none.
Status Opened(const char* call, int fd, FileHandle* file) {
  if (fd < 0) return Failed(call);
  *file = fd;
  return Status();
}

// A call that returns 0 on success and -1 with errno set.
Status Made(const char* call, int result) {
  return result == 0 ? Status() : Failed(call);
}

}  // namespace

// POSIX lets a folder be opened read-only, so the descriptor is examined before it is handed out.
// Asking the descriptor, not the path, means that the answer is about the very file opened.
// `*file` is set on success only.
Status SystemFileSystem::OpenForReading(const char* path, FileHandle* file) {
  const int fd =
      Retried([&] { return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return Failed("open");
  struct stat status;
  if (Retried([&] { return fstat(fd, &status); }) != 0) {
    // The Status is made before close, which may change errno.
    const Status failed = Failed("fstat");
    close(fd);
    return failed;
  }
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    // No call has failed here, so errno says nothing and EISDIR is given by hand.
    return Status::SystemError("open", EISDIR, Cause::kIsFolder);
  }
  *file = fd;
  return Status();
}

// Needs no folder check of its own: open refuses a folder for writing with EISDIR.
Status SystemFileSystem::OpenForWriting(const char* path, FileHandle* file) {
  return Opened("open", Retried([&] {
                  return open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
                }),
                file);
}

Status SystemFileSystem::CreateNew(const char* path, FileHandle* file) {
  // O_EXCL never follows a link: a name that exists in any form fails.
  return Opened("open", Retried([&] {
                  // The umask can only take bits away from 0600, so nobody but the owner gains
                  // access before ApplyPermissions sets the final bits.
                  return open(path,
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                              0600);
                }),
                file);
}

Status SystemFileSystem::CreateUnnamed(const char* folder, FileHandle* file) {
#ifdef O_TMPFILE
  // open fails on an empty path, so the current folder has to be spelled ".".
  const char* where = folder[0] == '\0' ? "." : folder;
  // O_EXCL is left out on purpose: with O_TMPFILE it would forbid giving the file a name later,
  // and NameUnnamed would fail.
  const int fd = Retried(
      [&] { return open(where, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (fd >= 0) {
    *file = fd;
    return Status();
  }
  // A kernel or a file system without unnamed files.
  if (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL) {
    // EISDIR is what a kernel that does not know O_TMPFILE answers, seeing a folder opened for
    // writing. A cause of its own lets the caller tell this from a real failure such as a full
    // disk.
    return Status::SystemError("open", errno, Cause::kUnsupported);
  }
  return Failed("open");
#else
  static_cast<void>(folder);
  static_cast<void>(file);
  return Status::Refused(Cause::kUnsupported);
#endif
}

Status SystemFileSystem::NameUnnamed(FileHandle file, const char* path) {
  // Through /proc: linking the descriptor itself (AT_EMPTY_PATH) needs a
  // privilege that users do not have, and is the way left where /proc is
  // not mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(file));
  // Descriptor 7 is linked as "/proc/self/fd/7". Without AT_SYMLINK_FOLLOW, linkat would take that
  // entry itself, not the file behind it. An existing `path` fails with EEXIST and is never
  // replaced.
  if (Retried([&] {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path,
                      AT_SYMLINK_FOLLOW);
      }) == 0) {
    return Status();
  }
#ifdef AT_EMPTY_PATH
  // ENOENT can mean that /proc is absent, but also that the folder of `path` is; in the latter
  // case the second call fails too, and its error is the one told.
  if (errno == ENOENT) {
    return Made("linkat", Retried([&] {
                  return linkat(Descriptor(file), "", AT_FDCWD, path,
                                AT_EMPTY_PATH);
                }));
  }
#endif
  return Failed("linkat");
}

Status SystemFileSystem::Describe(FileHandle file, FileInfo* info) {
  struct stat status;
  if (Retried([&] { return fstat(Descriptor(file), &status); }) != 0) {
    return Failed("fstat");
  }
  FromStatus(status, info);
  return Status();
}

Status SystemFileSystem::DescribePath(const char* path, FileInfo* info) {
  struct stat status;
  if (Retried([&] { return stat(path, &status); }) != 0) return Failed("stat");
  FromStatus(status, info);
  return Status();
}

Status SystemFileSystem::DescribeStandardStream(int stream, FileInfo* info) {
  // The stream numbers 0, 1 and 2 are themselves the descriptors.
  return Describe(stream, info);
}

Status SystemFileSystem::Read(FileHandle file, unsigned char* data,
                              std::size_t size, std::size_t* read) {
  // The parameter `read` hides the function, hence `::read`. Fewer bytes than asked for do not
  // mean the end, as with a pipe: only 0 does.
  const ssize_t n =
      Retried([&] { return ::read(Descriptor(file), data, size); });
  if (n < 0) return Failed("read");
  *read = static_cast<std::size_t>(n);
  return Status();
}

Status SystemFileSystem::Write(FileHandle file, const unsigned char* data,
                               std::size_t size) {
  // The null offset stands for the file's own position, where WriteAt passes one. After a failure,
  // part of the data may already be in the file.
  return WriteFully(Descriptor(file), data, size, nullptr) ? Status()
                                                           : Failed("write");
}

Status SystemFileSystem::ReadAt(FileHandle file, std::uint64_t offset,
                                unsigned char* data, std::size_t size,
                                std::size_t* read) {
  const ssize_t n = Retried([&] {
    // pread needs a file that can seek; a pipe fails with ESPIPE.
    return pread(Descriptor(file), data, size, static_cast<off_t>(offset));
  });
  if (n < 0) return Failed("pread");
  *read = static_cast<std::size_t>(n);
  return Status();
}

Status SystemFileSystem::WriteAt(FileHandle file, std::uint64_t offset,
                                 const unsigned char* data, std::size_t size) {
  return WriteFully(Descriptor(file), data, size, &offset) ? Status()
                                                           : Failed("pwrite");
}

Status SystemFileSystem::Reserve(FileHandle file, std::uint64_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
  // fallocate rejects a length of 0 with EINVAL, though there is nothing to reserve.
  if (size == 0) return Status();
  const int result = Retried([&] {
    return fallocate(Descriptor(file), FALLOC_FL_KEEP_SIZE, 0,
                     static_cast<off_t>(size));
  });
  // Lack of support counts as success, since the writes can still go ahead and report a full disk
  // themselves. ENOSPC is a failure here, before any content is written.
  if (result == 0 || errno == EOPNOTSUPP || errno == ENOSYS) return Status();
  return Failed("fallocate");
#else
  static_cast<void>(file);
  static_cast<void>(size);
  return Status();
#endif
}

Status SystemFileSystem::SetLength(FileHandle file, std::uint64_t size) {
  // Works both ways: a shorter length cuts the end off, a longer one reads as zeros in the added
  // part.
  return Made("ftruncate", Retried([&] {
                return ftruncate(Descriptor(file), static_cast<off_t>(size));
              }));
}

Status SystemFileSystem::ApplyPermissions(FileHandle file,
                                          unsigned permissions) {
  return Made("fchmod", Retried([&] {
                // Unlike the mode given to open, these bits are not reduced by the umask.
                return fchmod(Descriptor(file),
                              static_cast<mode_t>(permissions));
              }));
}

// Changing the owner can clear the set-id bits, so permissions that include them must be applied
// after this call. A -1, the default in FileInfo, becomes the all-ones id that fchown reads as
// "leave unchanged".
Status SystemFileSystem::ApplyOwner(FileHandle file, long owner, long group) {
  return Made("fchown", Retried([&] {
                return fchown(Descriptor(file), static_cast<uid_t>(owner),
                              static_cast<gid_t>(group));
              }));
}

Status SystemFileSystem::Sync(FileHandle file) {
  // A file system that cannot sync (EINVAL) has nothing more to write.
  if (Retried([&] { return fsync(Descriptor(file)); }) == 0 ||
      errno == EINVAL) {
    return Status();
  }
  return Failed("fsync");
}

Status SystemFileSystem::Close(FileHandle file) {
  // After EINTR the descriptor is closed all the same (Linux): a retry
  // could close another file opened meanwhile.
  if (close(Descriptor(file)) == 0 || errno == EINTR) return Status();
  // Some file systems report a delayed write error only at close, so other failures are passed on.
  return Failed("close");
}

Status SystemFileSystem::Rename(const char* from, const char* to) {
  // Both names must be on one file system, or rename fails with EXDEV. Where `to` is a link, the
  // link itself is replaced, not its target.
  return Made("rename", Retried([&] { return rename(from, to); }));
}

Status SystemFileSystem::ReplaceExisting(const char* from, const char* to) {
  // The new file keeps its own owner, permissions and attributes, so these must be given to it
  // beforehand.
  return Rename(from, to);
}

Status SystemFileSystem::Remove(const char* path) {
  // Removes a link rather than its target. A file still open stays readable through its handles.
  return Made("unlink", Retried([&] { return unlink(path); }));
}

Status SystemFileSystem::ReadLink(const char* path, std::string* target) {
  char buffer[4096];
  const ssize_t n =
      Retried([&] { return readlink(path, buffer, sizeof buffer); });
  if (n < 0) return Failed("readlink");
  // readlink cuts a long target without an error, so a full buffer may hold only part of one: 4095
  // bytes are accepted, 4096 refused.
  if (static_cast<size_t>(n) == sizeof buffer) {
    return Status::SystemError("readlink", ENAMETOOLONG, Cause::kNameTooLong);
  }
  // The length is given because readlink adds no terminating null.
  target->assign(buffer, static_cast<size_t>(n));
  return Status();
}

void PreferLargePages(void* memory, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // The result is ignored: a refusal costs speed only, and the memory works as before.
  madvise(memory, size, MADV_HUGEPAGE);
#else
  static_cast<void>(memory);
  static_cast<void>(size);
#endif
}

const std::string_view kPathSeparators = "/";

// The text is copied into a string, as strerror may reuse its buffer at the next call.
std::string SystemErrorText(int error) { return std::strerror(error); }

std::vector<std::string> SystemFileSystem::TemporaryFolders() {
  std::vector<std::string> folders;
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty or relative TMPDIR is passed over; a relative one would change meaning with the
  // current folder.
  if (tmpdir != nullptr && tmpdir[0] == '/') {
    folders.emplace_back(tmpdir);
    // "/var/tmp" becomes "/var/tmp/", so a file name can be appended directly. The string holds at
    // least "/", so back() has a character to read.
    if (folders.back().back() != '/') folders.back() += '/';
  }
  folders.emplace_back("/tmp/");
  return folders;
}

Status SystemFileSystem::OpenAgain(FileHandle file, const char* path,
                                   FileHandle* again) {
  if (path != nullptr && path[0] != '\0') {
    FileHandle named = kNoFile;
    FileInfo opened;
    FileInfo written;
    // The path may by now name another file, so it is accepted only if volume and index match
    // those of `file`. The checks stop at the first failure, which is not reported: the descriptor
    // is tried next.
    if (OpenForReading(path, &named).ok() && Describe(named, &opened).ok() &&
        Describe(file, &written).ok() && SameFile(opened, written)) {
      *again = named;
      return Status();
    }
    // Reached with an open file when a Describe failed or the files differ; it would leak
    // otherwise.
    if (named != kNoFile) close(Descriptor(named));
  }
  // Opening the descriptor's link makes a new open file, unlike dup.
  const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(file));
  return Opened("open", Retried([&] {
                  return open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
                }),
                again);
}

Status SystemFileSystem::Lock(FileHandle file) {
  // The lock belongs to the open file, not to the process: opening the same file a second time and
  // locking that waits as well, even within one run. A signal does not end the wait, as the call
  // is retried.
  return Made("flock",
              Retried([&] { return flock(Descriptor(file), LOCK_EX); }));
}

Status SystemFileSystem::TryLock(FileHandle file) {
  return Made("flock", Retried([&] {
                // LOCK_NB makes flock fail at once with EWOULDBLOCK while another holds the lock.
                return flock(Descriptor(file), LOCK_EX | LOCK_NB);
              }));
}

bool SystemFileSystem::ReadsUnnamed(FileHandle file) {
#ifdef __linux__
  // A FUSE file system may keep nothing of a file but its name.
  constexpr long kFuseMagic = 0x65735546;
  struct statfs about;
  // If fstatfs fails, the answer is true: only a file system positively known as FUSE gives false.
  return Retried([&] { return fstatfs(Descriptor(file), &about); }) != 0 ||
         static_cast<long>(about.f_type) != kFuseMagic;
#else
  static_cast<void>(file);
  return true;
#endif
}

}  // namespace velmora
