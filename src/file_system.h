// The file system as the file work meets it: files reached as raw bytes,
// through one interface that the code using it receives, so that tests
// and the fuzzer can give it one of their own (tests/support has one in
// memory). The platform's sources implement SystemFileSystem
// (file_system_posix.cpp, with file_access_posix.cpp for who may use a file
// and folders_posix.cpp for listing and syncing folders;
// file_system_windows.cpp with folders_windows.cpp); CMake picks them. Its
// calls make the system calls and no more, retrying a call that a signal
// interrupted, and tell how each went as a Status (status.h): the call, the
// system's error number and what it means.
//
// Every file-system call of the file work goes through FileSystem. Left
// out, below it: kPathSeparators, which knows the platform's paths and
// calls nothing; PreferLargePages, advice on memory, not on a file; and
// SystemErrorText, the words of an error number.
// Names are as the console reads them from a path answer (input.h): on
// POSIX the bytes typed; on Windows the characters, held in UTF-8.
#ifndef VELMORA_FILE_SYSTEM_H_
#define VELMORA_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace velmora {

// An open file: a POSIX descriptor or a Windows HANDLE, held as an integer.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The permission bits set-user-id and set-group-id, which new content
// never inherits.
inline constexpr unsigned kSetIdBits = 06000;

// What the file screens need to know of a file.
struct FileInfo {
  bool identified = false;  // volume and index tell this file from others
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool regular = false;  // a regular file: no device, pipe or folder
  bool folder = false;
  std::uint64_t size = 0;    // of a regular file
  std::uint64_t links = 1;   // its names: 0 once it has none left
  unsigned permissions = 0;  // as chmod has them: set-user-id and the rest
  long owner = -1;           // where the platform has owners and groups
  long group = -1;
};

// A name in a folder, as a listing gives it.
struct FolderEntry {
  std::string name;
  bool folder = false;  // a folder, or a link to one
};

// Whether `a` and `b` are the same file, under whatever names.
inline bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.identified && b.identified && a.volume == b.volume &&
         a.index == b.index;
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file to read its raw bytes into `*file`. A folder does not
  // open (Cause::kIsFolder).
  virtual Status OpenForReading(const char* path, FileHandle* file) = 0;

  // Opens an existing file to write raw bytes, neither creating nor
  // emptying it.
  virtual Status OpenForWriting(const char* path, FileHandle* file) = 0;

  // Creates a new file to write and read back raw bytes, readable and
  // writable by its owner only. Fails with Cause::kExists when anything, a
  // link included, has that name.
  virtual Status CreateNew(const char* path, FileHandle* file) = 0;

  // Creates a file without a name in `folder` (empty: the current folder),
  // to write and read back, readable and writable by its owner only: it
  // vanishes with its last handle unless NameUnnamed gives it a name, so
  // that nothing is left behind whatever ends the process.
  // Cause::kUnsupported where the system or the file system has none
  // (Linux: O_TMPFILE).
  virtual Status CreateUnnamed(const char* folder, FileHandle* file) = 0;

  // Gives a file made by CreateUnnamed the name `path`, which must not
  // exist.
  virtual Status NameUnnamed(FileHandle file, const char* path) = 0;

  virtual Status Describe(FileHandle file, FileInfo* info) = 0;
  // Links followed.
  virtual Status DescribePath(const char* path, FileInfo* info) = 0;
  // Describes the process's standard input (0), output (1) or error (2).
  virtual Status DescribeStandardStream(int stream, FileInfo* info) = 0;

  // Reads up to `size` bytes; `*read` is 0 at the end.
  virtual Status Read(FileHandle file, unsigned char* data, std::size_t size,
                      std::size_t* read) = 0;

  // Writes all `size` bytes.
  virtual Status Write(FileHandle file, const unsigned char* data,
                       std::size_t size) = 0;

  // Reads up to `size` bytes from `offset` on, without moving the file's
  // position; `*read` is 0 at the end.
  virtual Status ReadAt(FileHandle file, std::uint64_t offset,
                        unsigned char* data, std::size_t size,
                        std::size_t* read) = 0;

  // Writes all `size` bytes from `offset` on.
  virtual Status WriteAt(FileHandle file, std::uint64_t offset,
                         const unsigned char* data, std::size_t size) = 0;

  // Reserves room for `size` bytes without changing the file's length, so
  // that writing them cannot meet a full disk (Linux: fallocate keeping
  // the size). Succeeds where the file system cannot reserve: then nothing
  // is.
  virtual Status Reserve(FileHandle file, std::uint64_t size) = 0;

  // Makes the file `size` bytes long.
  virtual Status SetLength(FileHandle file, std::uint64_t size) = 0;

  virtual Status ApplyPermissions(FileHandle file, unsigned permissions) = 0;
  virtual Status ApplyOwner(FileHandle file, long owner,
                            long group) = 0;  // -1: unchanged
  virtual Status Sync(FileHandle file) = 0;   // written through to the disk
  // The names in `folder` (empty: the current folder) written through to
  // the disk, so that a file renamed or linked into it keeps its name
  // whatever happens to the machine. Succeeds where the system cannot sync
  // a folder: then it has nothing more to write. A folder that can be
  // written but not read (a drop box, mode 0333) cannot be opened to be
  // synced: its file system is synced instead, through `file_in_it`, the
  // file just put there (Linux: syncfs), which writes its names too.
  virtual Status SyncFolder(const char* folder, const char* file_in_it) = 0;
  // The names in `folder` (empty: the current folder) that begin with
  // `prefix`, into `*entries`, folders told apart: Tab's listing. Only
  // those are looked at, so that Tab in a large folder does not examine
  // every file. Windows, which compares names without regard to case,
  // gives every name in the folder: the caller keeps those that fit. A
  // folder that does not exist fails with Cause::kFolderNotFound.
  virtual Status ListFolder(const char* folder, std::string_view prefix,
                            std::vector<FolderEntry>* entries) = 0;
  // The file is closed however this goes.
  virtual Status Close(FileHandle file) = 0;

  // Gives `to` the extended attributes of `from` that say who may use it or
  // that its users set: the access control list and the user.* attributes,
  // never security.* or trusted.*. Succeeds when there are none to give,
  // or the platform keeps them otherwise (Windows: ReplaceExisting).
  virtual Status CopyAttributes(FileHandle from, FileHandle to) = 0;

  // Renames `from` to `to`, replacing what `to` names, in one step.
  virtual Status Rename(const char* from, const char* to) = 0;

  // Puts the file `from` in the place of the existing file `to`, in one
  // step, `to` keeping its security and attributes where the platform
  // keeps them apart from the content (Windows: the replace-file call);
  // elsewhere, as Rename.
  virtual Status ReplaceExisting(const char* from, const char* to) = 0;

  virtual Status Remove(const char* path) = 0;

  // The target of a symbolic link, as stored; fails when `path` is no
  // link.
  virtual Status ReadLink(const char* path, std::string* target) = 0;

  // The home folder of the user named `user`, or where `user` is empty of
  // the person running the program (POSIX: HOME), as the shells read "~"
  // and "~name"; false where there is none: HOME unset or empty, no such
  // user, or a platform that reads "~" as a character (Windows).
  virtual bool HomeFolder(std::string_view user, std::string* folder) = 0;

  // The folder where a run keeps what must outlive it, ending with a
  // separator: POSIX $XDG_STATE_HOME/velmora/ (XDG_STATE_HOME absolute),
  // else ~/.local/state/velmora/; Windows %LOCALAPPDATA%\velmora\. Empty
  // where there is none (no home folder). It may not exist yet.
  virtual std::string StateFolder() = 0;

  // Makes the folder `path`, its parent existing: its owner's alone (POSIX
  // 0700; Windows, as the rules of its parent give it). Fails with
  // Cause::kExists where anything has that name.
  virtual Status MakeFolder(const char* path) = 0;

  // `path` from the root: a relative one joined to the current folder,
  // links and "." or ".." left as they are.
  virtual std::string FullPath(const char* path) = 0;

  // The folders for temporary files, in the order to try them, each ending
  // with a separator: TMPDIR when set, then /tmp (Windows: the user's
  // temporary folder).
  virtual std::vector<std::string> TemporaryFolders() = 0;

  // The permission bits that a new file created in `folder` (empty: the
  // current folder) with `requested` bits gets: where the folder has a
  // default access list, `requested` limited by it; elsewhere `requested`
  // less the umask (Windows: `requested`; its files take their access
  // rules from their folder).
  virtual unsigned NewFilePermissions(const char* folder,
                                      unsigned requested) = 0;

  // Opens `file` again to read it, through a handle of its own that sees
  // every byte written through any other: some FUSE file systems give back
  // fewer bytes, or stale ones, through the handle that wrote them. By
  // `path` where it is given and still names that file; else through the
  // open file itself (Linux: /proc/self/fd; Windows: ReOpenFile).
  virtual Status OpenAgain(FileHandle file, const char* path,
                           FileHandle* again) = 0;

  // Locks the open file against another run of the program until the file
  // is closed (POSIX: flock; Windows: an exclusive LockFileEx lock, which
  // leaves the file readable). Lock waits while another run holds it;
  // TryLock does not: it fails with Cause::kBusy instead.
  virtual Status Lock(FileHandle file) = 0;
  virtual Status TryLock(FileHandle file) = 0;

  // Whether the file system of `file` can still read it once it has no
  // name left (not some FUSE file systems, where the name was all there
  // was).
  virtual bool ReadsUnnamed(FileHandle file) = 0;
};

// The platform's file system: its system calls and no more. It holds no
// state; any instance will do.
class SystemFileSystem final : public FileSystem {
 public:
  Status OpenForReading(const char* path, FileHandle* file) override;
  Status OpenForWriting(const char* path, FileHandle* file) override;
  Status CreateNew(const char* path, FileHandle* file) override;
  Status CreateUnnamed(const char* folder, FileHandle* file) override;
  Status NameUnnamed(FileHandle file, const char* path) override;
  Status Describe(FileHandle file, FileInfo* info) override;
  Status DescribePath(const char* path, FileInfo* info) override;
  Status DescribeStandardStream(int stream, FileInfo* info) override;
  Status Read(FileHandle file, unsigned char* data, std::size_t size,
              std::size_t* read) override;
  Status Write(FileHandle file, const unsigned char* data,
               std::size_t size) override;
  Status ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
                std::size_t size, std::size_t* read) override;
  Status WriteAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) override;
  Status Reserve(FileHandle file, std::uint64_t size) override;
  Status SetLength(FileHandle file, std::uint64_t size) override;
  Status ApplyPermissions(FileHandle file, unsigned permissions) override;
  Status ApplyOwner(FileHandle file, long owner, long group) override;
  Status Sync(FileHandle file) override;
  Status SyncFolder(const char* folder, const char* file_in_it) override;
  Status ListFolder(const char* folder, std::string_view prefix,
                    std::vector<FolderEntry>* entries) override;
  Status Close(FileHandle file) override;
  Status CopyAttributes(FileHandle from, FileHandle to) override;
  Status Rename(const char* from, const char* to) override;
  Status ReplaceExisting(const char* from, const char* to) override;
  Status Remove(const char* path) override;
  Status ReadLink(const char* path, std::string* target) override;
  bool HomeFolder(std::string_view user, std::string* folder) override;
  std::string StateFolder() override;
  Status MakeFolder(const char* path) override;
  std::string FullPath(const char* path) override;
  std::vector<std::string> TemporaryFolders() override;
  unsigned NewFilePermissions(const char* folder, unsigned requested) override;
  Status OpenAgain(FileHandle file, const char* path,
                   FileHandle* again) override;
  Status Lock(FileHandle file) override;
  Status TryLock(FileHandle file) override;
  bool ReadsUnnamed(FileHandle file) override;
};

// Asks for large pages (2 MiB on Linux) under `memory`, `size` bytes on
// their boundaries: the kernel's copies to and from it cost less. Nothing
// where the platform has none.
void PreferLargePages(void* memory, std::size_t size);

// The characters that separate the folders of a path: "/" (Windows: "\\",
// "/", and the ":" after a drive).
extern const std::string_view kPathSeparators;

// The system's own words for the error number `error` (POSIX: strerror;
// Windows: FormatMessage), in UTF-8, without a full stop at the end.
std::string SystemErrorText(int error);

}  // namespace velmora

#endif  // VELMORA_FILE_SYSTEM_H_
