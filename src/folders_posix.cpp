// POSIX side of the file system's calls on folders: listing one for Tab,
// and writing its names through to the disk.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

Status SystemFileSystem::SyncFolder(const char* folder) {
  const char* where = folder[0] == '\0' ? "." : folder;
  const int fd = Retried([&] {
    return open(where, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  });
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

}  // namespace velmora
