// POSIX side of the file system, who may use a file: the attributes that
// carry it over to new content, and the permission bits that a new file
// gets in its folder.
#include <sys/stat.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "default_acl.h"
#include "descriptor_posix.h"
#include "file_system.h"
#include "retry_posix.h"

namespace velmora {

namespace {

#ifdef __linux__
// The attributes that a new content carries over from the file it
// replaces: who may use it (the access ACL) and what its users set on it.
bool ShouldCarry(const char* name) {
  return std::strncmp(name, "user.", 5) == 0 ||
         std::strcmp(name, "system.posix_acl_access") == 0;
}
#endif

}  // namespace

Status SystemFileSystem::CopyAttributes(FileHandle from, FileHandle to) {
#ifdef __linux__
  std::vector<char> names(4096);
  ssize_t length;
  while ((length = Retried([&] {
            return flistxattr(Descriptor(from), names.data(), names.size());
          })) < 0 &&
         errno == ERANGE) {
    names.resize(names.size() * 2);
  }
  if (length < 0) {
    return errno == ENOTSUP ? Status() : Failed("flistxattr");  // none here
  }
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + length;
       name += std::strlen(name) + 1) {
    if (!ShouldCarry(name)) continue;
    const ssize_t size =
        Retried([&] { return fgetxattr(Descriptor(from), name, nullptr, 0); });
    if (size < 0) return Failed("fgetxattr");
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = Retried([&] {
      return fgetxattr(Descriptor(from), name, value.data(), value.size());
    });
    if (got < 0) return Failed("fgetxattr");
    if (Retried([&] {
          return fsetxattr(Descriptor(to), name, value.data(),
                           static_cast<std::size_t>(got), 0);
        }) != 0) {
      return Failed("fsetxattr");
    }
  }
  return Status();
#else
  static_cast<void>(from);
  static_cast<void>(to);
  return Status();
#endif
}

unsigned SystemFileSystem::NewFilePermissions(const char* folder,
                                              unsigned requested) {
#ifdef __linux__
  const char* where = folder[0] == '\0' ? "." : folder;
  char list[4096];
  const ssize_t size = Retried([&] {
    return getxattr(where, "system.posix_acl_default", list, sizeof list);
  });
  if (size > 0) {
    if (const std::optional<unsigned> allowed = DefaultAclBits(
            std::string_view(list, static_cast<std::size_t>(size)))) {
      return requested & *allowed;
    }
  }
#else
  static_cast<void>(folder);
#endif
  // umask can only be read by setting it; the program has one thread here.
  const mode_t mask = umask(0);
  umask(mask);
  return requested & ~mask;
}

}  // namespace velmora
