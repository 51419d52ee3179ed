// Doubles of the file calls for the file work's tests, through its one
// seam: calls that fail after a budget of bytes, folders that allow no new
// file, a system without unnamed files, and every call counted, one of
// them failing at a chosen occurrence.
#ifndef VELMORA_FILE_DOUBLES_H_
#define VELMORA_FILE_DOUBLES_H_

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "file_calls.h"

namespace replace_testing {

// What the doubles let through before they fail; SIZE_MAX never fails.
struct Faults {
  std::size_t read_budget = SIZE_MAX;
  std::size_t write_budget = SIZE_MAX;
  std::string refuse_in;    // a folder that allows no new file in it
  bool no_unnamed = false;  // a system without unnamed files
};

inline Faults faults;
inline std::string temporary_folder;  // the system's, as the doubles have it

inline bool Refused(const std::string& path) {
  return !faults.refuse_in.empty() && path.rfind(faults.refuse_in, 0) == 0 &&
         path.find('/', faults.refuse_in.size()) == std::string::npos;
}

inline FileHandle RefusingCreateNew(const char* path, OpenError* error) {
  if (Refused(path)) {
    *error = kOpenNotAllowed;
    return kNoFile;
  }
  return CreateNewFile(path, error);
}

inline FileHandle RefusingCreateUnnamed(const char* folder, OpenError* error) {
  if (faults.no_unnamed || Refused(folder)) {
    *error = faults.no_unnamed ? kOpenUnsupported : kOpenNotAllowed;
    return kNoFile;
  }
  return CreateUnnamedFile(folder, error);
}

inline std::vector<std::string> TestTemporaryFolders() {
  return {temporary_folder};
}

inline long FailingRead(FileHandle file, unsigned char* data,
                        std::size_t size) {
  if (faults.read_budget == 0) return -1;
  const long n = ReadFromFile(file, data, std::min(size, faults.read_budget));
  if (n > 0) faults.read_budget -= static_cast<std::size_t>(n);
  return n;
}

inline bool FailingWrite(FileHandle file, const unsigned char* data,
                         std::size_t size) {
  const std::size_t n = std::min(size, faults.write_budget);
  faults.write_budget -= n;
  return WriteToFile(file, data, n) && n == size;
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
      Counted<kOpenForReading, OpenFileForReading>::Run,
      Counted<kOpenForWriting, OpenFileForWriting>::Run,
      Counted<kCreateNew, RefusingCreateNew>::Run,
      Counted<kCreateUnnamed, RefusingCreateUnnamed>::Run,
      Counted<kNameUnnamed, NameUnnamedFile>::Run,
      Counted<kDescribe, DescribeFile>::Run,
      Counted<kDescribePath, DescribePath>::Run,
      Counted<kDescribeStandardStream, DescribeStandardStream>::Run,
      Counted<kRead, FailingRead>::Run,
      Counted<kWrite, FailingWrite>::Run,
      Counted<kReadAt, ReadFileAt>::Run,
      Counted<kWriteAt, WriteFileAt>::Run,
      Counted<kReserve, ReserveSpace>::Run,
      Counted<kSetLength, SetFileLength>::Run,
      Counted<kApplyPermissions, ApplyPermissions>::Run,
      Counted<kApplyOwner, ApplyOwner>::Run,
      Counted<kCopyAttributes, CopyAttributes>::Run,
      Counted<kSync, SyncFile>::Run,
      Counted<kClose, CloseFile>::Run,
      Counted<kRename, RenameOver>::Run,
      Counted<kReplaceExisting, ReplaceExisting>::Run,
      Counted<kRemove, RemoveFilePath>::Run,
      Counted<kReadLink, ReadSymbolicLink>::Run,
      Counted<kTemporaryFolders, TestTemporaryFolders>::Run,
  };
}

// No call fails, and the counts start again.
inline void ResetCalls() {
  for (auto& count : call_counts) count = 0;
  failing_call = kCallCount;
  failing_occurrence = 0;
}

}  // namespace replace_testing

#endif  // VELMORA_FILE_DOUBLES_H_
