// Windows side of the file system's calls on folders: listing one for
// Tab, writing its names through to the disk, making one, and finding the
// state folder and a path from the root. "~" is a character of a
// name there: no home folder is read from it.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "handle_windows.h"
#include "utf16_windows.h"

namespace velmora {

Status SystemFileSystem::ListFolder(const char* folder,
                                    std::string_view /*prefix*/,
                                    std::vector<FolderEntry>* entries) {
  entries->clear();
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileExW(
      Wide((std::string(folder) + "*").c_str()).c_str(), FindExInfoBasic,
      &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Nothing in the folder (a drive's root lists no "." or "..").
    if (error == ERROR_FILE_NOT_FOUND) return Status();
    if (error == ERROR_PATH_NOT_FOUND) {
      return Status::SystemError("FindFirstFileExW", static_cast<int>(error),
                                 Cause::kFolderNotFound);
    }
    return Failed("FindFirstFileExW");
  }
  do {
    entries->push_back(
        {Utf8(found.cFileName),
         (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &found));
  const Status listed = GetLastError() == ERROR_NO_MORE_FILES
                            ? Status()
                            : Failed("FindNextFileW");
  FindClose(find);
  return listed;
}

Status SystemFileSystem::SyncFolder(const char* folder,
                                    const char* /*file_in_it*/) {
  // A folder's handle, flushed where the system allows it (NTFS, and wine);
  // elsewhere the move itself was made write-through.
  const std::wstring name = Wide(folder[0] == '\0' ? "." : folder);
  const HANDLE handle =
      CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_ACCESS_DENIED ? Status()
                                                 : Failed("CreateFileW");
  }
  const BOOL flushed = FlushFileBuffers(handle);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (flushed || error == ERROR_ACCESS_DENIED ||
      error == ERROR_INVALID_FUNCTION) {
    return Status();
  }
  SetLastError(error);
  return Failed("FlushFileBuffers");
}

bool SystemFileSystem::HomeFolder(std::string_view, std::string*) {
  return false;
}

std::string SystemFileSystem::StateFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || local[0] == L'\0') return std::string();
  std::string folder = Utf8(local);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "velmora\\";
}

Status SystemFileSystem::MakeFolder(const char* path) {
  return Made("CreateDirectoryW",
              CreateDirectoryW(Wide(path).c_str(), nullptr));
}

std::string SystemFileSystem::FullPath(const char* path) {
  return Utf8(FullName(path));
}

}  // namespace velmora
