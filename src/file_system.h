// Platform code: the files of the file screens, reached as raw bytes. One
// source file per platform implements this header (file_system_posix.cpp,
// file_system_windows.cpp); CMake picks one. These functions make the
// system calls and no more, retrying a call that a signal interrupted.
#ifndef VELMORA_FILE_SYSTEM_H_
#define VELMORA_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  unsigned permissions = 0;  // as chmod has them: set-user-id and the rest
  long owner = -1;           // where the platform has owners and groups
  long group = -1;
};

// Whether `a` and `b` are the same file, under whatever names.
inline bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.identified && b.identified && a.volume == b.volume &&
         a.index == b.index;
}

// Why a file could not be opened or created, where the caller tells apart.
enum OpenError {
  kOpenFailed,
  kOpenMissing,
  kOpenExists,
  kOpenNotAllowed,
  kOpenUnsupported,  // the system or the file system has no such file
};

// The name of the file that a typed path names, as every call here takes
// names: on POSIX its bytes as typed; on Windows the characters that they
// are in the code page they were typed in (at a console its input code
// page, through a pipe or a file the ANSI code page), held in UTF-8, so
// that "résumé.txt" typed at a French console (code page 850) opens
// résumé.txt. False when a byte is no character there.
bool NameFromTyped(std::string_view typed, std::string* name);

// The same for bytes typed in `code_page` (Windows; POSIX has no code
// pages: the bytes as they are).
bool NameFromCodePage(std::string_view bytes, unsigned code_page,
                      std::string* name);

// Opens a file to read its raw bytes. kNoFile when it cannot be opened or
// is a folder.
FileHandle OpenFileForReading(const char* path);

// Opens an existing file to write raw bytes, neither creating nor emptying
// it. kNoFile when it cannot be opened; *error tells whether it is missing.
FileHandle OpenFileForWriting(const char* path, OpenError* error);

// Creates a new file to write and read back raw bytes, readable and
// writable by its owner only. Fails with kOpenExists when anything, a link
// included, has that name, and with kOpenNotAllowed when the folder does
// not allow it.
FileHandle CreateNewFile(const char* path, OpenError* error);

// Creates a file without a name in `folder` (empty: the current folder),
// to write and read back, readable and writable by its owner only: it
// vanishes with its last handle unless NameUnnamedFile gives it a name, so
// that nothing is left behind whatever ends the process. kOpenUnsupported
// where the system or the file system has none (Linux: O_TMPFILE).
FileHandle CreateUnnamedFile(const char* folder, OpenError* error);

// Gives a file made by CreateUnnamedFile the name `path`, which must not
// exist.
bool NameUnnamedFile(FileHandle file, const char* path);

bool DescribeFile(FileHandle file, FileInfo* info);
bool DescribePath(const char* path, FileInfo* info);  // links followed

// Describes the process's standard input (0), output (1) or error (2).
bool DescribeStandardStream(int stream, FileInfo* info);

// Reads up to `size` bytes: the count read, 0 at the end, -1 on an error.
long ReadFromFile(FileHandle file, unsigned char* data, std::size_t size);

// Writes all `size` bytes; false on an error.
bool WriteToFile(FileHandle file, const unsigned char* data, std::size_t size);

// Reads up to `size` bytes from `offset` on, without moving the file's
// position: the count read, 0 at the end, -1 on an error.
long ReadFileAt(FileHandle file, std::uint64_t offset, unsigned char* data,
                std::size_t size);

// Writes all `size` bytes from `offset` on; false on an error.
bool WriteFileAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size);

// Reserves room for `size` bytes without changing the file's length, so
// that writing them cannot meet a full disk (Linux: fallocate keeping the
// size). True where the file system cannot reserve: then nothing is.
bool ReserveSpace(FileHandle file, std::uint64_t size);

// Makes the file `size` bytes long.
bool SetFileLength(FileHandle file, std::uint64_t size);

bool ApplyPermissions(FileHandle file, unsigned permissions);
bool ApplyOwner(FileHandle file, long owner, long group);  // -1: unchanged
bool SyncFile(FileHandle file);  // written through to the disk
bool CloseFile(FileHandle file);

// Gives `to` the extended attributes of `from` that say who may use it or
// that its users set: the access control list and the user.* attributes,
// never security.* or trusted.*. True when there are none to give, or the
// platform keeps them otherwise (Windows: ReplaceExisting).
bool CopyAttributes(FileHandle from, FileHandle to);

// Renames `from` to `to`, replacing what `to` names, in one step.
bool RenameOver(const char* from, const char* to);

// Puts the file `from` in the place of the existing file `to`, in one step,
// `to` keeping its security and attributes where the platform keeps them
// apart from the content (Windows: the replace-file call); elsewhere, as
// RenameOver.
bool ReplaceExisting(const char* from, const char* to);
bool RemoveFilePath(const char* path);

// The target of a symbolic link, as stored; false when `path` is no link.
bool ReadSymbolicLink(const char* path, std::string* target);

// Asks for large pages (2 MiB on Linux) under `memory`, `size` bytes on
// their boundaries: the kernel's copies to and from it cost less. Nothing
// where the platform has none.
void PreferLargePages(void* memory, std::size_t size);

// Whether `c` separates the folders of a path.
bool IsPathSeparator(char c);

// The folders for temporary files, in the order to try them, each ending
// with a separator: TMPDIR when set, then /tmp (Windows: the user's
// temporary folder).
std::vector<std::string> TemporaryFolders();

// The permission bits that a new file created in `folder` (empty: the
// current folder) with `requested` bits gets: where the folder has a
// default access list, `requested` limited by it; elsewhere `requested`
// less the umask (Windows: `requested`; its files take their access rules
// from their folder).
unsigned NewFilePermissions(const char* folder, unsigned requested);

// Locks the open file against another run of the program, waiting while
// one holds it, until the file is closed (POSIX: flock; Windows: a byte
// range far past any content, which no read or write meets).
bool LockFile(FileHandle file);

// Whether the file system of `file` can still read it once it has no name
// left (not some FUSE file systems, where the name was all there was).
bool ReadsUnnamedFile(FileHandle file);

#endif  // VELMORA_FILE_SYSTEM_H_
