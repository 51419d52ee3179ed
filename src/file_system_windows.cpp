// Windows side of the file system: raw files through the Windows file API,
// in its wide-character (Unicode) form. Names are held in UTF-8, as the
// console reads typed paths, and turned to UTF-16 for each call.
#include "file_system.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "handle_windows.h"
#include "utf16_windows.h"

namespace velmora {

namespace {

// An open that failed: a folder refuses to open as a file with "access
// denied", which is not the user's permission.
Status OpenFailed(const char* path) {
  const Status failed = Failed("CreateFileW");
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (failed.cause() == Cause::kPermission &&
      attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::SystemError("CreateFileW", failed.error(), Cause::kIsFolder);
  }
  return failed;
}

Status Opened(const char* path, HANDLE handle, FileHandle* file) {
  if (handle == INVALID_HANDLE_VALUE) return OpenFailed(path);
  *file = reinterpret_cast<FileHandle>(handle);
  return Status();
}

Status DescribeHandle(HANDLE handle, FileInfo* info) {
  *info = FileInfo();
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    return Failed("GetFileType");
  }
  BY_HANDLE_FILE_INFORMATION about;
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &about)) {
    return Status();  // a console, a pipe or a device: nothing identifies it
  }
  info->identified = true;
  info->volume = about.dwVolumeSerialNumber;
  info->index =
      (std::uint64_t{about.nFileIndexHigh} << 32) | about.nFileIndexLow;
  info->folder = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->regular = !info->folder;
  info->size = (std::uint64_t{about.nFileSizeHigh} << 32) | about.nFileSizeLow;
  info->links = about.nNumberOfLinks;
  info->permissions =
      (about.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return Status();
}

// An OVERLAPPED that names `offset`, for a handle opened without overlapped
// input and output: the call then waits and moves the file's position.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Writes all `size` bytes, from `*offset` on when given, else at the
// file's position.
Status WriteFully(HANDLE file, const unsigned char* data, std::size_t size,
                  const std::uint64_t* offset) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at = offset != nullptr ? At(*offset + done) : OVERLAPPED();
    DWORD n = 0;
    if (!WriteFile(file, data + done, static_cast<DWORD>(size - done), &n,
                   offset != nullptr ? &at : nullptr)) {
      return Failed("WriteFile");
    }
    if (n == 0)
      return Status::SystemError("WriteFile", ERROR_DISK_FULL, Cause::kNoSpace);
    done += n;
  }
  return Status();
}

// An exclusive lock on a byte at the far end of what offsets reach, where
// no data lies: it stops only another lock, and the file stays readable.
Status LockFarByte(FileHandle file, DWORD flags) {
  OVERLAPPED at = At(std::uint64_t{0x7FFFFFFFFFFFFFFE});
  return Made(
      "LockFileEx",
      LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &at));
}

}  // namespace

Status SystemFileSystem::OpenForReading(const char* path, FileHandle* file) {
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS.
  return Opened(
      path,
      CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
      file);
}

Status SystemFileSystem::OpenForWriting(const char* path, FileHandle* file) {
  return Opened(
      path,
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
      file);
}

Status SystemFileSystem::CreateNew(const char* path, FileHandle* file) {
  // Shareable for deletion, so that an interruption can remove it while it
  // is still open.
  return Opened(path,
                CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

// Windows has no file without a name that can be given one later.
Status SystemFileSystem::CreateUnnamed(const char*, FileHandle*) {
  return Status::Refused(Cause::kUnsupported);
}

Status SystemFileSystem::NameUnnamed(FileHandle, const char*) {
  return Status::Refused(Cause::kUnsupported);
}

Status SystemFileSystem::Describe(FileHandle file, FileInfo* info) {
  return DescribeHandle(Handle(file), info);
}

Status SystemFileSystem::DescribePath(const char* path, FileInfo* info) {
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed("CreateFileW");
  const Status described = DescribeHandle(handle, info);
  CloseHandle(handle);
  return described;
}

Status SystemFileSystem::DescribeStandardStream(int stream, FileInfo* info) {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return DescribeHandle(GetStdHandle(which[stream]), info);
}

Status SystemFileSystem::Read(FileHandle file, unsigned char* data,
                              std::size_t size, std::size_t* read) {
  DWORD n = 0;
  if (!ReadFile(Handle(file), data, static_cast<DWORD>(size), &n, nullptr)) {
    // The writer of a pipe has closed it: the end of the source.
    if (GetLastError() != ERROR_BROKEN_PIPE) return Failed("ReadFile");
    n = 0;
  }
  *read = n;
  return Status();
}

Status SystemFileSystem::Write(FileHandle file, const unsigned char* data,
                               std::size_t size) {
  return WriteFully(Handle(file), data, size, nullptr);
}

Status SystemFileSystem::ReadAt(FileHandle file, std::uint64_t offset,
                                unsigned char* data, std::size_t size,
                                std::size_t* read) {
  OVERLAPPED at = At(offset);
  DWORD n = 0;
  if (!ReadFile(Handle(file), data, static_cast<DWORD>(size), &n, &at)) {
    if (GetLastError() != ERROR_HANDLE_EOF) return Failed("ReadFile");
    n = 0;
  }
  *read = n;
  return Status();
}

Status SystemFileSystem::WriteAt(FileHandle file, std::uint64_t offset,
                                 const unsigned char* data, std::size_t size) {
  return WriteFully(Handle(file), data, size, &offset);
}

// NTFS gives a file its room as it is written; nothing to reserve ahead.
Status SystemFileSystem::Reserve(FileHandle, std::uint64_t) { return Status(); }

Status SystemFileSystem::SetLength(FileHandle file, std::uint64_t size) {
  LARGE_INTEGER length;
  length.QuadPart = static_cast<LONGLONG>(size);
  return Made("SetEndOfFile",
              SetFilePointerEx(Handle(file), length, nullptr, FILE_BEGIN) &&
                  SetEndOfFile(Handle(file)));
}

// Windows files have no POSIX permission bits nor owner to carry over: a
// new file takes the access rules of its folder.
Status SystemFileSystem::ApplyPermissions(FileHandle, unsigned) {
  return Status();
}

Status SystemFileSystem::ApplyOwner(FileHandle, long, long) { return Status(); }

Status SystemFileSystem::Sync(FileHandle file) {
  return Made("FlushFileBuffers", FlushFileBuffers(Handle(file)));
}

Status SystemFileSystem::Close(FileHandle file) {
  return Made("CloseHandle", CloseHandle(Handle(file)));
}

Status SystemFileSystem::Rename(const char* from, const char* to) {
  return Made("MoveFileExW",
              MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

Status SystemFileSystem::ReplaceExisting(const char* from, const char* to) {
  const std::wstring replaced = FullName(to);
  // Another program that holds the file without letting it be deleted
  // makes the replace fail: asked first, as the replace would be refused
  // (and wine's refused replace leaves a file "rfNNNN.tmp" beside it).
  const HANDLE deletable =
      CreateFileW(replaced.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (deletable == INVALID_HANDLE_VALUE) return Failed("CreateFileW");
  CloseHandle(deletable);
  // The replaced file's security descriptor, attributes and streams stay.
  // Full names: wine refuses relative ones (ERROR_DIRECTORY).
  return Made("ReplaceFileW",
              ReplaceFileW(replaced.c_str(), FullName(from).c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr));
}

// The replace-file call keeps what Windows holds apart from the content.
Status SystemFileSystem::CopyAttributes(FileHandle, FileHandle) {
  return Status();
}

Status SystemFileSystem::Remove(const char* path) {
  return Made("DeleteFileW", DeleteFileW(Wide(path).c_str()));
}

// Links on Windows are followed by the file API itself where they exist.
Status SystemFileSystem::ReadLink(const char*, std::string*) {
  return Status::Refused(Cause::kUnsupported);
}

// Large pages on Windows need a privilege that users do not have.
void PreferLargePages(void*, std::size_t) {}

const std::string_view kPathSeparators = "\\/:";

std::string SystemErrorText(int error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text),
      0, nullptr);
  std::wstring words(text != nullptr ? text : L"", length);
  if (text != nullptr) LocalFree(text);
  // The system's sentence ends with a full stop and a line end.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  if (words.empty()) return "erreur " + std::to_string(error);
  return Utf8(words);
}

std::vector<std::string> SystemFileSystem::TemporaryFolders() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  return {Utf8(std::wstring_view(folder, length))};
}

unsigned SystemFileSystem::NewFilePermissions(const char*, unsigned requested) {
  return requested;
}

Status SystemFileSystem::OpenAgain(FileHandle file, const char*,
                                   FileHandle* again) {
  // A handle of its own on the same file, whatever its name is by now.
  const HANDLE handle = ReOpenFile(Handle(file), GENERIC_READ, kShareAll, 0);
  if (handle == INVALID_HANDLE_VALUE) return Failed("ReOpenFile");
  *again = reinterpret_cast<FileHandle>(handle);
  return Status();
}

Status SystemFileSystem::Lock(FileHandle file) { return LockFarByte(file, 0); }

Status SystemFileSystem::TryLock(FileHandle file) {
  return LockFarByte(file, LOCKFILE_FAIL_IMMEDIATELY);
}

// A file deleted while open stays readable through its handle until closed.
bool SystemFileSystem::ReadsUnnamed(FileHandle) { return true; }

}  // namespace velmora
