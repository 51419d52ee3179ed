// Doubles of the file calls for the file work's tests, through its one
// seam: calls that fail after a budget of bytes, folders that allow no new
// file or have no room, a system without unnamed files, a file system that
// reads files by name alone, a destination that cannot be renamed over;
// and every call counted, one of them failing at a chosen occurrence.
#ifndef VELMORA_FILE_DOUBLES_H_
#define VELMORA_FILE_DOUBLES_H_

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "file_calls.h"

namespace replace_testing {

// What the doubles let through before they fail; SIZE_MAX never fails.
struct Faults {
  std::size_t read_budget = SIZE_MAX;
  std::size_t write_budget = SIZE_MAX;
  std::size_t write_at_budget = SIZE_MAX;  // copies in place, restores too
  std::string refuse_in;        // a folder that allows no new file in it
  bool no_unnamed = false;      // a system without unnamed files
  bool rename_refused = false;  // the destination cannot be renamed over
  // A file is read through its name alone, as on some FUSE file systems:
  // once unnamed it reads no more.
  bool unnamed_unreadable = false;
  std::string full_folder;  // a temporary folder, tried first, with no room
  std::string unreadable;   // a file that opens to write but not to read
};

inline Faults faults;
inline std::string temporary_folder;  // the system's, as the doubles have it
inline std::set<FileHandle> in_full_folder;  // files made in full_folder

inline bool Refused(const std::string& path) {
  return !faults.refuse_in.empty() && path.rfind(faults.refuse_in, 0) == 0 &&
         path.find('/', faults.refuse_in.size()) == std::string::npos;
}

inline bool InFullFolder(const std::string& path) {
  return !faults.full_folder.empty() && path.rfind(faults.full_folder, 0) == 0;
}

// Takes note of a file made in the full folder.
inline FileHandle Made(FileHandle file, const std::string& where) {
  if (file != kNoFile && InFullFolder(where)) in_full_folder.insert(file);
  return file;
}

inline FileHandle RefusingCreateNew(const char* path, OpenError* error) {
  if (Refused(path)) {
    *error = kOpenNotAllowed;
    return kNoFile;
  }
  return Made(CreateNewFile(path, error), path);
}

inline FileHandle RefusingCreateUnnamed(const char* folder, OpenError* error) {
  if (faults.no_unnamed || Refused(folder)) {
    *error = faults.no_unnamed ? kOpenUnsupported : kOpenNotAllowed;
    return kNoFile;
  }
  return Made(CreateUnnamedFile(folder, error), folder);
}

inline FileHandle UnreadableOpen(const char* path) {
  return !faults.unreadable.empty() && faults.unreadable == path
             ? kNoFile
             : OpenFileForReading(path);
}

inline std::vector<std::string> TestTemporaryFolders() {
  if (faults.full_folder.empty()) return {temporary_folder};
  return {faults.full_folder, temporary_folder};
}

// Whether `file` has lost its last name where that makes it unreadable.
inline bool Unreadable(FileHandle file) {
  struct stat status;
  return faults.unnamed_unreadable &&
         fstat(static_cast<int>(file), &status) == 0 && status.st_nlink == 0;
}

inline long FailingRead(FileHandle file, unsigned char* data,
                        std::size_t size) {
  if (faults.read_budget == 0 || Unreadable(file)) return -1;
  const long n = ReadFromFile(file, data, std::min(size, faults.read_budget));
  if (n > 0) faults.read_budget -= static_cast<std::size_t>(n);
  return n;
}

inline bool FailingWrite(FileHandle file, const unsigned char* data,
                         std::size_t size) {
  if (in_full_folder.count(file) != 0) return false;
  const std::size_t n = std::min(size, faults.write_budget);
  faults.write_budget -= n;
  return WriteToFile(file, data, n) && n == size;
}

inline long FailingReadAt(FileHandle file, std::uint64_t offset,
                          unsigned char* data, std::size_t size) {
  return Unreadable(file) ? -1 : ReadFileAt(file, offset, data, size);
}

inline bool FailingWriteAt(FileHandle file, std::uint64_t offset,
                           const unsigned char* data, std::size_t size) {
  if (in_full_folder.count(file) != 0) return false;
  const std::size_t n = std::min(size, faults.write_at_budget);
  faults.write_at_budget -= n;
  return WriteFileAt(file, offset, data, n) && n == size;
}

inline bool FullReserve(FileHandle file, std::uint64_t size) {
  return (size == 0 || in_full_folder.count(file) == 0) &&
         ReserveSpace(file, size);
}

inline bool ForgettingClose(FileHandle file) {
  in_full_folder.erase(file);
  return CloseFile(file);
}

inline bool RefusedReplace(const char* from, const char* to) {
  return !faults.rename_refused && ReplaceExisting(from, to);
}

inline bool TestReadsUnnamed(FileHandle file) {
  return !faults.unnamed_unreadable && ReadsUnnamedFile(file);
}

// Every call of the seam, counted, and one of them failing at a chosen
// occurrence.
enum Call {
  kNameFromTyped,
  kOpenForReading,
  kOpenForWriting,
  kCreateNew,
  kCreateUnnamed,
  kNameUnnamed,
  kDescribe,
  kDescribePath,
  kDescribeStandardStream,
  kRead,
  kWrite,
  kReadAt,
  kWriteAt,
  kReserve,
  kSetLength,
  kApplyPermissions,
  kApplyOwner,
  kCopyAttributes,
  kSync,
  kClose,
  kRename,
  kReplaceExisting,
  kRemove,
  kReadLink,
  kTemporaryFolders,
  kNewFilePermissions,
  kLock,
  kReadsUnnamed,
  kCallCount
};

inline const char* const kCallNames[kCallCount] = {
    "name_from_typed",
    "open_for_reading",
    "open_for_writing",
    "create_new",
    "create_unnamed",
    "name_unnamed",
    "describe",
    "describe_path",
    "describe_standard_stream",
    "read",
    "write",
    "read_at",
    "write_at",
    "reserve",
    "set_length",
    "apply_permissions",
    "apply_owner",
    "copy_attributes",
    "sync",
    "close",
    "rename",
    "replace_existing",
    "remove",
    "read_link",
    "temporary_folders",
    "new_file_permissions",
    "lock",
    "reads_unnamed",
};

inline std::array<std::atomic<int>, kCallCount> call_counts;
inline Call failing_call = kCallCount;
inline int failing_occurrence = 0;  // counting from 1

inline bool FailsNow(Call call) {
  return call_counts[call].fetch_add(1) + 1 == failing_occurrence &&
         call == failing_call;
}

template <typename R>
R Failure() {
  if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else if constexpr (std::is_same_v<R, long>) {
    return -1;
  } else if constexpr (std::is_same_v<R, std::vector<std::string>>) {
    return {};  // no temporary folder at all
  } else if constexpr (std::is_same_v<R, unsigned>) {
    return 0600;  // bits that could not be learnt: the owner's alone
  } else {
    return kNoFile;
  }
}

template <Call call, auto real>
struct Counted;
template <Call call, typename R, typename... A, R (*real)(A...)>
struct Counted<call, real> {
  static R Run(A... arguments) {
    return FailsNow(call) ? Failure<R>() : real(arguments...);
  }
};

inline FileCalls CountedCalls() {
  return {
      Counted<kNameFromTyped, NameFromTyped>::Run,
      Counted<kOpenForReading, UnreadableOpen>::Run,
      Counted<kOpenForWriting, OpenFileForWriting>::Run,
      Counted<kCreateNew, RefusingCreateNew>::Run,
      Counted<kCreateUnnamed, RefusingCreateUnnamed>::Run,
      Counted<kNameUnnamed, NameUnnamedFile>::Run,
      Counted<kDescribe, DescribeFile>::Run,
      Counted<kDescribePath, DescribePath>::Run,
      Counted<kDescribeStandardStream, DescribeStandardStream>::Run,
      Counted<kRead, FailingRead>::Run,
      Counted<kWrite, FailingWrite>::Run,
      Counted<kReadAt, FailingReadAt>::Run,
      Counted<kWriteAt, FailingWriteAt>::Run,
      Counted<kReserve, FullReserve>::Run,
      Counted<kSetLength, SetFileLength>::Run,
      Counted<kApplyPermissions, ApplyPermissions>::Run,
      Counted<kApplyOwner, ApplyOwner>::Run,
      Counted<kCopyAttributes, CopyAttributes>::Run,
      Counted<kSync, SyncFile>::Run,
      Counted<kClose, ForgettingClose>::Run,
      Counted<kRename, RenameOver>::Run,
      Counted<kReplaceExisting, RefusedReplace>::Run,
      Counted<kRemove, RemoveFilePath>::Run,
      Counted<kReadLink, ReadSymbolicLink>::Run,
      Counted<kTemporaryFolders, TestTemporaryFolders>::Run,
      Counted<kNewFilePermissions, NewFilePermissions>::Run,
      Counted<kLock, LockFile>::Run,
      Counted<kReadsUnnamed, TestReadsUnnamed>::Run,
  };
}

// No call fails, and the counts start again.
inline void ResetCalls() {
  in_full_folder.clear();
  for (auto& count : call_counts) count = 0;
  failing_call = kCallCount;
  failing_occurrence = 0;
}

}  // namespace replace_testing

#endif  // VELMORA_FILE_DOUBLES_H_
