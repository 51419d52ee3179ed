// Windows side of the file system: raw files through the Windows file API,
// in its wide-character (Unicode) form. Names are held in UTF-8, as the
// console reads typed paths, and turned to UTF-16 for each call.
#include "file_system.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "utf16_windows.h"

namespace {

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// A name held in UTF-8, as the wide calls take it.
std::wstring Wide(const char* name) { return Utf16(name); }

FileHandle ToFileHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? kNoFile
                                        : reinterpret_cast<FileHandle>(handle);
}

OpenError ErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kOpenMissing;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kOpenExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return kOpenNotAllowed;
    default: return kOpenFailed;
  }
}

bool DescribeHandle(HANDLE handle, FileInfo* info) {
  *info = FileInfo();
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return false;
  BY_HANDLE_FILE_INFORMATION about;
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &about)) {
    return true;  // a console, a pipe or a device: nothing to identify it by
  }
  info->identified = true;
  info->volume = about.dwVolumeSerialNumber;
  info->index =
      (std::uint64_t{about.nFileIndexHigh} << 32) | about.nFileIndexLow;
  info->regular = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  info->size = (std::uint64_t{about.nFileSizeHigh} << 32) | about.nFileSizeLow;
  info->links = about.nNumberOfLinks;
  info->permissions =
      (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return true;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// An OVERLAPPED that names `offset`, for a handle opened without overlapped
// input and output: the call then waits and moves the file's position.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Writes all `size` bytes, from `*offset` on when given, else at the
// file's position; false on an error.
bool WriteFully(HANDLE file, const unsigned char* data, std::size_t size,
                const std::uint64_t* offset) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at = offset != nullptr ? At(*offset + done) : OVERLAPPED();
    DWORD n = 0;
    if (!WriteFile(file, data + done, static_cast<DWORD>(size - done), &n,
                   offset != nullptr ? &at : nullptr) ||
        n == 0) {
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

FileHandle SystemFileSystem::OpenForReading(const char* path) {
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS.
  return ToFileHandle(CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll,
                                  nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

FileHandle SystemFileSystem::OpenForWriting(const char* path,
                                            OpenError* error) {
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) *error = ErrorOf(GetLastError());
  return ToFileHandle(handle);
}

FileHandle SystemFileSystem::CreateNew(const char* path, OpenError* error) {
  // Shareable for deletion, so that an interruption can remove it while it
  // is still open.
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) *error = ErrorOf(GetLastError());
  return ToFileHandle(handle);
}

// Windows has no file without a name that can be given one later.
FileHandle SystemFileSystem::CreateUnnamed(const char*, OpenError* error) {
  *error = kOpenUnsupported;
  return kNoFile;
}

bool SystemFileSystem::NameUnnamed(FileHandle, const char*) { return false; }

bool SystemFileSystem::Describe(FileHandle file, FileInfo* info) {
  return DescribeHandle(Handle(file), info);
}

bool SystemFileSystem::DescribePath(const char* path, FileInfo* info) {
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool described = DescribeHandle(handle, info);
  CloseHandle(handle);
  return described;
}

bool SystemFileSystem::DescribeStandardStream(int stream, FileInfo* info) {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return DescribeHandle(GetStdHandle(which[stream]), info);
}

long SystemFileSystem::Read(FileHandle file, unsigned char* data,
                            std::size_t size) {
  DWORD n = 0;
  if (!ReadFile(Handle(file), data, static_cast<DWORD>(size), &n, nullptr)) {
    // The writer of a pipe has closed it: the end of the source.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(n);
}

bool SystemFileSystem::Write(FileHandle file, const unsigned char* data,
                             std::size_t size) {
  return WriteFully(Handle(file), data, size, nullptr);
}

long SystemFileSystem::ReadAt(FileHandle file, std::uint64_t offset,
                              unsigned char* data, std::size_t size) {
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  if (!ReadFile(Handle(file), data, static_cast<DWORD>(size), &n, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<long>(n);
}

bool SystemFileSystem::WriteAt(FileHandle file, std::uint64_t offset,
                               const unsigned char* data, std::size_t size) {
  return WriteFully(Handle(file), data, size, &offset);
}

// NTFS gives a file its room as it is written; nothing to reserve ahead.
bool SystemFileSystem::Reserve(FileHandle, std::uint64_t) { return true; }

bool SystemFileSystem::SetLength(FileHandle file, std::uint64_t size) {
  LARGE_INTEGER length;
  length.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(Handle(file), length, nullptr, FILE_BEGIN) &&
         SetEndOfFile(Handle(file));
}

// Windows files have no POSIX permission bits nor owner to carry over: a
// new file takes the access rules of its folder.
bool SystemFileSystem::ApplyPermissions(FileHandle, unsigned) { return true; }

bool SystemFileSystem::ApplyOwner(FileHandle, long, long) { return true; }

bool SystemFileSystem::Sync(FileHandle file) {
  return FlushFileBuffers(Handle(file)) != 0;
}

bool SystemFileSystem::Close(FileHandle file) {
  return CloseHandle(Handle(file)) != 0;
}

bool SystemFileSystem::Rename(const char* from, const char* to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool SystemFileSystem::ReplaceExisting(const char* from, const char* to) {
  // The replaced file's security descriptor, attributes and streams stay.
  return ReplaceFileW(Wide(to).c_str(), Wide(from).c_str(), nullptr,
                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
}

// The replace-file call keeps what Windows holds apart from the content.
bool SystemFileSystem::CopyAttributes(FileHandle, FileHandle) { return true; }

bool SystemFileSystem::Remove(const char* path) {
  return DeleteFileW(Wide(path).c_str()) != 0;
}

// Links on Windows are followed by the file API itself where they exist.
bool SystemFileSystem::ReadLink(const char*, std::string*) { return false; }

// Large pages on Windows need a privilege that users do not have.
void PreferLargePages(void*, std::size_t) {}

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

std::vector<std::string> SystemFileSystem::TemporaryFolders() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  return {Utf8(std::wstring_view(folder, length))};
}

unsigned SystemFileSystem::NewFilePermissions(const char*, unsigned requested) {
  return requested;
}

FileHandle SystemFileSystem::OpenAgain(FileHandle file, const char*) {
  // A handle of its own on the same file, whatever its name is by now.
  return ToFileHandle(ReOpenFile(Handle(file), GENERIC_READ, kShareAll, 0));
}

namespace {

// An exclusive lock on a byte at the far end of what offsets reach, where
// no data lies: it stops only another lock, and the file stays readable.
bool LockFarByte(FileHandle file, DWORD flags) {
  OVERLAPPED at = At(std::uint64_t{0x7FFFFFFFFFFFFFFE});
  return LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0,
                    &at) != 0;
}

}  // namespace

bool SystemFileSystem::Lock(FileHandle file) { return LockFarByte(file, 0); }

bool SystemFileSystem::TryLock(FileHandle file, bool* busy) {
  const bool locked = LockFarByte(file, LOCKFILE_FAIL_IMMEDIATELY);
  *busy = !locked && GetLastError() == ERROR_LOCK_VIOLATION;
  return locked;
}

// A file deleted while open stays readable through its handle until closed.
bool SystemFileSystem::ReadsUnnamed(FileHandle) { return true; }
