// POSIX: file handles as descriptors, and a failed system call as the
// file work's Status.
#ifndef VELMORA_DESCRIPTOR_POSIX_H_
#define VELMORA_DESCRIPTOR_POSIX_H_

#include <cerrno>

#include "file_system.h"
#include "status.h"

namespace velmora {

inline int Descriptor(FileHandle file) { return static_cast<int>(file); }

// What the error number `error` means to the file work.
inline Cause CauseOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Cause::kNotFound;
    case EEXIST: return Cause::kExists;
    case EACCES:
    case EPERM: return Cause::kPermission;
    case EISDIR: return Cause::kIsFolder;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Cause::kNoSpace;
    case EFBIG: return Cause::kTooLarge;
    case EROFS: return Cause::kReadOnly;
    case ENAMETOOLONG: return Cause::kNameTooLong;
    case EWOULDBLOCK: return Cause::kBusy;
    default: return Cause::kOther;
  }
}

// The system call `call` has just failed: errno says why.
inline Status Failed(const char* call) {
  const int error = errno;
  return Status::SystemError(call, error, CauseOf(error));
}

}  // namespace velmora

#endif  // VELMORA_DESCRIPTOR_POSIX_H_
