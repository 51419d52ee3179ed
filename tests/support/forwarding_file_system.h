// A file system that hands every call on to another one, asking first
// whether it should fail: the base of the doubles that tests and the fuzzer
// give the file work, which change the calls they are about and leave the
// others to it.
#ifndef VELMORA_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
#define VELMORA_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace velmora {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  Status OpenForReading(const char* path, FileHandle* file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.OpenForReading(path, file) : fault;
  }
  Status OpenForWriting(const char* path, FileHandle* file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.OpenForWriting(path, file) : fault;
  }
  Status CreateNew(const char* path, FileHandle* file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.CreateNew(path, file) : fault;
  }
  Status CreateUnnamed(const char* folder, FileHandle* file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.CreateUnnamed(folder, file) : fault;
  }
  Status NameUnnamed(FileHandle file, const char* path) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.NameUnnamed(file, path) : fault;
  }
  Status Describe(FileHandle file, FileInfo* info) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Describe(file, info) : fault;
  }
  Status DescribePath(const char* path, FileInfo* info) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.DescribePath(path, info) : fault;
  }
  Status DescribeStandardStream(int stream, FileInfo* info) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.DescribeStandardStream(stream, info) : fault;
  }
  Status Read(FileHandle file, unsigned char* data, std::size_t size,
              std::size_t* read) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Read(file, data, size, read) : fault;
  }
  Status Write(FileHandle file, const unsigned char* data,
               std::size_t size) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Write(file, data, size) : fault;
  }
  Status ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
                std::size_t size, std::size_t* read) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.ReadAt(file, offset, data, size, read) : fault;
  }
  Status WriteAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.WriteAt(file, offset, data, size) : fault;
  }
  Status Reserve(FileHandle file, std::uint64_t size) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Reserve(file, size) : fault;
  }
  Status SetLength(FileHandle file, std::uint64_t size) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.SetLength(file, size) : fault;
  }
  Status ApplyPermissions(FileHandle file, unsigned permissions) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.ApplyPermissions(file, permissions) : fault;
  }
  Status ApplyOwner(FileHandle file, long owner, long group) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.ApplyOwner(file, owner, group) : fault;
  }
  Status SyncFolder(const char* folder, const char* file_in_it) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.SyncFolder(folder, file_in_it) : fault;
  }
  Status ListFolder(const char* folder, std::string_view prefix,
                    std::vector<FolderEntry>* entries) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.ListFolder(folder, prefix, entries) : fault;
  }
  Status Sync(FileHandle file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Sync(file) : fault;
  }
  Status Close(FileHandle file) override {
    // A close that fails has closed the file all the same.
    const Status fault = Fault(__func__);
    const Status closed = inner_.Close(file);
    return fault.ok() ? closed : fault;
  }
  Status CopyAttributes(FileHandle from, FileHandle to) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.CopyAttributes(from, to) : fault;
  }
  Status Rename(const char* from, const char* to) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Rename(from, to) : fault;
  }
  Status ReplaceExisting(const char* from, const char* to) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.ReplaceExisting(from, to) : fault;
  }
  Status Remove(const char* path) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Remove(path) : fault;
  }
  Status ReadLink(const char* path, std::string* target) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.ReadLink(path, target) : fault;
  }
  bool HomeFolder(std::string_view user, std::string* folder) override {
    return Fault(__func__).ok() && inner_.HomeFolder(user, folder);
  }
  std::string StateFolder() override {
    if (!Fault(__func__).ok()) return std::string();  // no home folder
    return inner_.StateFolder();
  }
  Status MakeFolder(const char* path) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.MakeFolder(path) : fault;
  }
  // Made of words alone: nothing to fail.
  std::string FullPath(const char* path) override {
    return inner_.FullPath(path);
  }
  std::vector<std::string> TemporaryFolders() override {
    if (!Fault(__func__).ok()) return {};  // no temporary folder at all
    return inner_.TemporaryFolders();
  }
  unsigned NewFilePermissions(const char* folder, unsigned requested) override {
    // Bits that could not be learnt: the owner's alone.
    if (!Fault(__func__).ok()) return 0600;
    return inner_.NewFilePermissions(folder, requested);
  }
  Status OpenAgain(FileHandle file, const char* path,
                   FileHandle* again) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.OpenAgain(file, path, again) : fault;
  }
  Status Lock(FileHandle file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.Lock(file) : fault;
  }
  Status TryLock(FileHandle file) override {
    const Status fault = Fault(__func__);
    return fault.ok() ? inner_.TryLock(file) : fault;
  }
  bool ReadsUnnamed(FileHandle file) override {
    return Fault(__func__).ok() && inner_.ReadsUnnamed(file);
  }

 protected:
  // Asked before each call, with its name: a failure makes the call fail
  // so, without reaching the inner file system. Here none fails.
  virtual Status Fault(const char* /*call*/) { return Status(); }

  FileSystem& inner_;
};

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
