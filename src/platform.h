// Platform code: the terminal, the signals that end the process, and the
// files of the file screens. One source file per platform implements this
// header (platform_posix.cpp, platform_windows.cpp); CMake picks one. These
// functions make the system calls and no more: what to do with the results
// is their callers' business.
#ifndef VELMORA_PLATFORM_H_
#define VELMORA_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Prepares the process's standard streams for the console: output in the
// platform's text mode, nothing held back, and a write to a closed pipe
// failing instead of ending the process.
void PrepareStandardStreams();

// Makes every signal (Windows: console event) that ends the process undo
// what interrupt.h names, once, before it ends the process as it would
// have. A signal inherited as ignored stays ignored.
void HandleEndingSignals();

// Reads from the process's standard input, waiting for at least one byte:
// the count read, 0 at its end, -1 on an error. An input opened non-blocking
// is waited on, not taken for its end.
long ReadStandardInput(char* buffer, std::size_t size);

// Writes all `size` bytes to the process's standard output (Windows: in
// its text mode, line ends as CR LF); false when they could not be written.
bool WriteStandardOutput(const char* data, std::size_t size);

// The stream that reaches the process's standard error.
std::ostream& StandardError();

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();

// Erases the terminal display and its scrollback and puts the cursor at the
// top left. Only called when standard output is a terminal.
void ClearTerminal();

// Waits for a key pressed from now on, read straight from the terminal,
// without echo and without Enter. What the terminal delivered meanwhile is
// given back: the bytes typed before the wait in `typed_ahead`, then the
// bytes of the read that ended it, the key first, in `with_key` (the
// Windows console keeps both in its own input instead). The terminal's
// modes are given back before the program stops or is ended by a signal,
// and set again when it continues. False when the terminal has no such
// mode, or the input ended. Only called when standard input is a terminal.
bool WaitForKeyPress(std::string* typed_ahead, std::string* with_key);

// Columns of the terminal that standard output is: 80 when unknown.
std::size_t TerminalColumns();

// Blanks the last `rows` rows of the terminal, the cursor's the last of
// them, and puts the cursor at the start of the first. Only called when
// standard output is a terminal.
void EraseTerminalRows(std::size_t rows);

// Writes ISO 8859-1 text to the terminal in the terminal's own characters
// (UTF-8 where its character set is). Only called on a terminal.
void WriteToTerminal(std::string_view latin1_text);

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

#endif  // VELMORA_PLATFORM_H_
