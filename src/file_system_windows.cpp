// Windows side of the file system: raw files through the Windows file API.
#include "file_system.h"

#include <windows.h>

#include <string>

namespace {

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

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

bool Describe(HANDLE handle, FileInfo* info) {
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
  info->permissions =
      (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return true;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

FileHandle OpenFileForReading(const char* path) {
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS.
  return ToFileHandle(CreateFileA(path, GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
}

FileHandle OpenFileForWriting(const char* path, OpenError* error) {
  const HANDLE handle =
      CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) *error = ErrorOf(GetLastError());
  return ToFileHandle(handle);
}

FileHandle CreateNewFile(const char* path, OpenError* error) {
  // Shareable for deletion, so that an interruption can remove it while it
  // is still open.
  const HANDLE handle =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) *error = ErrorOf(GetLastError());
  return ToFileHandle(handle);
}

bool DescribeFile(FileHandle file, FileInfo* info) {
  return Describe(Handle(file), info);
}

bool DescribePath(const char* path, FileInfo* info) {
  const HANDLE handle = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool described = Describe(handle, info);
  CloseHandle(handle);
  return described;
}

bool DescribeStandardInput(FileInfo* info) {
  return Describe(GetStdHandle(STD_INPUT_HANDLE), info);
}

long ReadFromFile(FileHandle file, unsigned char* data, std::size_t size) {
  DWORD n = 0;
  if (!ReadFile(Handle(file), data, static_cast<DWORD>(size), &n, nullptr)) {
    // The writer of a pipe has closed it: the end of the source.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(n);
}

bool WriteToFile(FileHandle file, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(Handle(file), data, static_cast<DWORD>(size), &n, nullptr) ||
        n == 0) {
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

bool TruncateFile(FileHandle file) {
  LARGE_INTEGER zero = {};
  return SetFilePointerEx(Handle(file), zero, nullptr, FILE_BEGIN) &&
         SetEndOfFile(Handle(file));
}

// Windows files have no POSIX permission bits nor owner to carry over: a
// new file takes the access rules of its folder.
bool ApplyPermissions(FileHandle, unsigned) { return true; }

bool ApplyOwner(FileHandle, long, long) { return true; }

bool SyncFile(FileHandle file) { return FlushFileBuffers(Handle(file)) != 0; }

bool CloseFile(FileHandle file) { return CloseHandle(Handle(file)) != 0; }

bool RenameOver(const char* from, const char* to) {
  return MoveFileExA(from, to,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFilePath(const char* path) { return DeleteFileA(path) != 0; }

// Links on Windows are followed by the file API itself where they exist.
bool ReadSymbolicLink(const char*, std::string*) { return false; }

// Large pages on Windows need a privilege that users do not have.
void PreferLargePages(void*, std::size_t) {}

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

unsigned CreationMask() { return 0; }
