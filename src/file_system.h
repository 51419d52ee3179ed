// Platform code: the files of the file screens, reached as raw bytes. One
// source file per platform implements this header (file_system_posix.cpp,
// file_system_windows.cpp); CMake picks one. These functions make the
// system calls and no more, retrying a call that a signal interrupted.
#ifndef VELMORA_FILE_SYSTEM_H_
#define VELMORA_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>

// An open file: a POSIX descriptor or a Windows HANDLE, held as an integer.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// What the file screens need to know of a file.
struct FileInfo {
  bool identified = false;  // volume and index tell this file from others
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool regular = false;      // a regular file: no device, pipe or folder
  std::uint64_t size = 0;    // of a regular file
  unsigned permissions = 0;  // read, write, execute for owner, group, others
  long owner = -1;           // where the platform has owners and groups
  long group = -1;
};

// Why a file could not be opened or created, where the caller tells apart.
enum OpenError { kOpenFailed, kOpenMissing, kOpenExists, kOpenNotAllowed };

// Opens a file to read its raw bytes. kNoFile when it cannot be opened or
// is a folder.
FileHandle OpenFileForReading(const char* path);

// Opens an existing file to write raw bytes, neither creating nor emptying
// it. kNoFile when it cannot be opened; *error tells whether it is missing.
FileHandle OpenFileForWriting(const char* path, OpenError* error);

// Creates a new file to write raw bytes, readable and writable by its owner
// only. Fails with kOpenExists when anything, a link included, has that
// name, and with kOpenNotAllowed when the folder does not allow it.
FileHandle CreateNewFile(const char* path, OpenError* error);

bool DescribeFile(FileHandle file, FileInfo* info);
bool DescribePath(const char* path, FileInfo* info);  // links followed
bool DescribeStandardInput(FileInfo* info);

// Reads up to `size` bytes: the count read, 0 at the end, -1 on an error.
long ReadFromFile(FileHandle file, unsigned char* data, std::size_t size);

// Writes all `size` bytes; false on an error.
bool WriteToFile(FileHandle file, const unsigned char* data, std::size_t size);

bool TruncateFile(FileHandle file);
bool ApplyPermissions(FileHandle file, unsigned permissions);
bool ApplyOwner(FileHandle file, long owner, long group);  // -1: unchanged
bool SyncFile(FileHandle file);  // written through to the disk
bool CloseFile(FileHandle file);

// Renames `from` to `to`, replacing what `to` names, in one step.
bool RenameOver(const char* from, const char* to);
bool RemoveFilePath(const char* path);

// The target of a symbolic link, as stored; false when `path` is no link.
bool ReadSymbolicLink(const char* path, std::string* target);

// Asks for large pages (2 MiB on Linux) under `memory`, `size` bytes on
// their boundaries: the kernel's copies to and from it cost less. Nothing
// where the platform has none.
void PreferLargePages(void* memory, std::size_t size);

// Whether `c` separates the folders of a path.
bool IsPathSeparator(char c);

// The permission bits that new files do not get (the umask).
unsigned CreationMask();

#endif  // VELMORA_FILE_SYSTEM_H_
