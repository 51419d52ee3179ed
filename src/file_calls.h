// The one seam between the file work and the file system: every call that
// the file screens make on files goes through here. The platform's own
// calls, unless a test or the fuzzer swaps some of them, to confine the
// screens to a folder or to make any call fail at any occurrence.
#ifndef VELMORA_FILE_CALLS_H_
#define VELMORA_FILE_CALLS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

struct FileCalls {
  bool (*name_from_typed)(std::string_view typed, std::string* name);
  FileHandle (*open_for_reading)(const char* path);
  FileHandle (*open_for_writing)(const char* path, OpenError* error);
  FileHandle (*create_new)(const char* path, OpenError* error);
  FileHandle (*create_unnamed)(const char* folder, OpenError* error);
  bool (*name_unnamed)(FileHandle file, const char* path);
  bool (*describe)(FileHandle file, FileInfo* info);
  bool (*describe_path)(const char* path, FileInfo* info);
  bool (*describe_standard_stream)(int stream, FileInfo* info);
  long (*read)(FileHandle file, unsigned char* data, std::size_t size);
  bool (*write)(FileHandle file, const unsigned char* data, std::size_t size);
  long (*read_at)(FileHandle file, std::uint64_t offset, unsigned char* data,
                  std::size_t size);
  bool (*write_at)(FileHandle file, std::uint64_t offset,
                   const unsigned char* data, std::size_t size);
  bool (*reserve)(FileHandle file, std::uint64_t size);
  bool (*set_length)(FileHandle file, std::uint64_t size);
  bool (*apply_permissions)(FileHandle file, unsigned permissions);
  bool (*apply_owner)(FileHandle file, long owner, long group);
  bool (*copy_attributes)(FileHandle from, FileHandle to);
  bool (*sync)(FileHandle file);
  bool (*close)(FileHandle file);
  bool (*rename)(const char* from, const char* to);
  bool (*replace_existing)(const char* from, const char* to);
  bool (*remove)(const char* path);
  bool (*read_link)(const char* path, std::string* target);
  std::vector<std::string> (*temporary_folders)();
  unsigned (*new_file_permissions)(const char* folder, unsigned requested);
  bool (*lock)(FileHandle file);
  bool (*reads_unnamed)(FileHandle file);
};

// The platform's calls.
FileCalls PlatformFileCalls();

// The calls that the file work uses from now on.
void SetFileCalls(const FileCalls& calls);

// The calls in use.
const FileCalls& Fs();

#endif  // VELMORA_FILE_CALLS_H_
