// POSIX side of the file system's calls on folders: listing one for Tab,
// writing its names through to the disk, making one, and finding home
// folders, the state folder and a path from the root.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor_posix.h"
#include "file_system.h"
#include "retry_posix.h"

namespace velmora {

Status SystemFileSystem::ListFolder(const char* folder, std::string_view prefix,
                                    std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* listing = opendir(folder[0] == '\0' ? "." : folder);
  if (listing == nullptr) {
    const Status failed = Failed("opendir");
    return failed.cause() == Cause::kNotFound
               ? Status::SystemError("opendir", failed.error(),
                                     Cause::kFolderNotFound)
               : failed;
  }
  // readdir tells its end from its failure by errno alone.
  errno = 0;
  while (const dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.data(), prefix.size()) == 0) {
      struct stat status;
      const bool is_folder =
          fstatat(dirfd(listing), entry->d_name, &status, 0) == 0 &&
          S_ISDIR(status.st_mode);
      entries->push_back({entry->d_name, is_folder});
    }
    errno = 0;
  }
  const Status listed = errno == 0 ? Status() : Failed("readdir");
  closedir(listing);
  return listed;
}

namespace {

// Writes the whole file system that holds `path` through to the disk, by
// way of a descriptor of that file, opened for reading or, where it may
// only be written, for writing (neither changes it). Without syncfs, or a
// descriptor, every file system is.
Status SyncFileSystemOf(const char* path) {
#ifdef __linux__
  for (const int access : {O_RDONLY, O_WRONLY}) {
    const int fd = Retried(
        [&] { return open(path, access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) continue;
    const Status synced =
        Retried([&] { return syncfs(fd); }) == 0 ? Status() : Failed("syncfs");
    close(fd);
    return synced;
  }
#endif
  sync();
  return Status();
}

}  // namespace

Status SystemFileSystem::SyncFolder(const char* folder,
                                    const char* file_in_it) {
  const char* where = folder[0] == '\0' ? "." : folder;
  const int fd = Retried([&] {
    return open(where, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  });
  // A folder that may be written but not read (a drop box).
  if (fd < 0 && errno == EACCES) return SyncFileSystemOf(file_in_it);
  if (fd < 0) return Failed("open");
  // A file system that cannot sync a folder (EINVAL) has nothing more to
  // write.
  const Status synced =
      Retried([&] { return fsync(fd); }) == 0 || errno == EINVAL
          ? Status()
          : Failed("fsync");
  close(fd);
  return synced;
}

bool SystemFileSystem::HomeFolder(std::string_view user, std::string* folder) {
  if (user.empty()) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return false;
    folder->assign(home);
    return true;
  }
  const std::string name(user);
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  while (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(),
                    &found) == ERANGE &&
         buffer.size() < (std::size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr ||
      found->pw_dir[0] == '\0') {
    return false;
  }
  folder->assign(found->pw_dir);
  return true;
}

std::string SystemFileSystem::StateFolder() {
  // As the XDG base directories have it: a relative XDG_STATE_HOME is
  // ignored.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  if (state != nullptr && state[0] == '/') {
    folder = state;
  } else if (!HomeFolder("", &folder)) {
    return std::string();
  } else {
    folder += "/.local/state";
  }
  return folder + "/velmora/";
}

Status SystemFileSystem::MakeFolder(const char* path) {
  return Retried([&] { return mkdir(path, 0700); }) == 0 ? Status()
                                                         : Failed("mkdir");
}

std::string SystemFileSystem::FullPath(const char* path) {
  if (path[0] == '/') return path;
  std::vector<char> folder(4096);
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE || folder.size() > (std::size_t{1} << 20)) return path;
    folder.resize(folder.size() * 2);
  }
  std::string full = folder.data();
  if (full.back() != '/') full += '/';
  return full + path;
}

}  // namespace velmora
