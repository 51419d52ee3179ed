// Windows: file handles as HANDLEs, names held in UTF-8 as the wide calls
// take them, and a failed call as the file work's Status.
#ifndef VELMORA_HANDLE_WINDOWS_H_
#define VELMORA_HANDLE_WINDOWS_H_

#include <windows.h>

#include <string>

#include "file_system.h"
#include "status.h"
#include "utf16_windows.h"

namespace velmora {

inline HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// A name held in UTF-8, as the wide calls take it.
inline std::wstring Wide(const char* name) { return Utf16(name); }

// What a Windows error means to the file work.
inline Cause CauseOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE: return Cause::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Cause::kExists;
    case ERROR_ACCESS_DENIED: return Cause::kPermission;
    case ERROR_DIRECTORY: return Cause::kIsFolder;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Cause::kNoSpace;
    case ERROR_FILE_TOO_LARGE: return Cause::kTooLarge;
    case ERROR_WRITE_PROTECT: return Cause::kReadOnly;
    case ERROR_FILENAME_EXCED_RANGE: return Cause::kNameTooLong;
    case ERROR_LOCK_VIOLATION: return Cause::kBusy;
    default: return Cause::kOther;
  }
}

// The call `call` has just failed: GetLastError says why.
inline Status Failed(const char* call) {
  const DWORD error = GetLastError();
  return Status::SystemError(call, static_cast<int>(error), CauseOf(error));
}

// A call that returns whether it succeeded, as the file work's Status.
inline Status Made(const char* call, BOOL done) {
  return done ? Status() : Failed(call);
}

// `name` as a full path, for the calls that want one; as it is where it
// cannot be made one.
inline std::wstring FullName(const char* name) {
  const std::wstring wide = Wide(name);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length =
      GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  return full;
}

// Every other opener may read, write, rename and delete.
inline constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace velmora

#endif  // VELMORA_HANDLE_WINDOWS_H_
