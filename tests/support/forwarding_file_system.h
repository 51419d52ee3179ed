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

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  FileHandle OpenForReading(const char* path) override {
    return Fails(__func__) ? kNoFile : inner_.OpenForReading(path);
  }
  FileHandle OpenForWriting(const char* path, OpenError* error) override {
    return Fails(__func__) ? kNoFile : inner_.OpenForWriting(path, error);
  }
  FileHandle CreateNew(const char* path, OpenError* error) override {
    return Fails(__func__) ? kNoFile : inner_.CreateNew(path, error);
  }
  FileHandle CreateUnnamed(const char* folder, OpenError* error) override {
    return Fails(__func__) ? kNoFile : inner_.CreateUnnamed(folder, error);
  }
  bool NameUnnamed(FileHandle file, const char* path) override {
    return !Fails(__func__) && inner_.NameUnnamed(file, path);
  }
  bool Describe(FileHandle file, FileInfo* info) override {
    return !Fails(__func__) && inner_.Describe(file, info);
  }
  bool DescribePath(const char* path, FileInfo* info) override {
    return !Fails(__func__) && inner_.DescribePath(path, info);
  }
  bool DescribeStandardStream(int stream, FileInfo* info) override {
    return !Fails(__func__) && inner_.DescribeStandardStream(stream, info);
  }
  long Read(FileHandle file, unsigned char* data, std::size_t size) override {
    return Fails(__func__) ? -1 : inner_.Read(file, data, size);
  }
  bool Write(FileHandle file, const unsigned char* data,
             std::size_t size) override {
    return !Fails(__func__) && inner_.Write(file, data, size);
  }
  long ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
              std::size_t size) override {
    return Fails(__func__) ? -1 : inner_.ReadAt(file, offset, data, size);
  }
  bool WriteAt(FileHandle file, std::uint64_t offset, const unsigned char* data,
               std::size_t size) override {
    return !Fails(__func__) && inner_.WriteAt(file, offset, data, size);
  }
  bool Reserve(FileHandle file, std::uint64_t size) override {
    return !Fails(__func__) && inner_.Reserve(file, size);
  }
  bool SetLength(FileHandle file, std::uint64_t size) override {
    return !Fails(__func__) && inner_.SetLength(file, size);
  }
  bool ApplyPermissions(FileHandle file, unsigned permissions) override {
    return !Fails(__func__) && inner_.ApplyPermissions(file, permissions);
  }
  bool ApplyOwner(FileHandle file, long owner, long group) override {
    return !Fails(__func__) && inner_.ApplyOwner(file, owner, group);
  }
  bool Sync(FileHandle file) override {
    return !Fails(__func__) && inner_.Sync(file);
  }
  bool Close(FileHandle file) override {
    // A close that fails has closed the file all the same.
    const bool fails = Fails(__func__);
    return inner_.Close(file) && !fails;
  }
  bool CopyAttributes(FileHandle from, FileHandle to) override {
    return !Fails(__func__) && inner_.CopyAttributes(from, to);
  }
  bool Rename(const char* from, const char* to) override {
    return !Fails(__func__) && inner_.Rename(from, to);
  }
  bool ReplaceExisting(const char* from, const char* to) override {
    return !Fails(__func__) && inner_.ReplaceExisting(from, to);
  }
  bool Remove(const char* path) override {
    return !Fails(__func__) && inner_.Remove(path);
  }
  bool ReadLink(const char* path, std::string* target) override {
    return !Fails(__func__) && inner_.ReadLink(path, target);
  }
  std::vector<std::string> TemporaryFolders() override {
    if (Fails(__func__)) return {};  // no temporary folder at all
    return inner_.TemporaryFolders();
  }
  unsigned NewFilePermissions(const char* folder, unsigned requested) override {
    // Bits that could not be learnt: the owner's alone.
    return Fails(__func__) ? 0600
                           : inner_.NewFilePermissions(folder, requested);
  }
  FileHandle OpenAgain(FileHandle file, const char* path) override {
    return Fails(__func__) ? kNoFile : inner_.OpenAgain(file, path);
  }
  bool Lock(FileHandle file) override {
    return !Fails(__func__) && inner_.Lock(file);
  }
  bool TryLock(FileHandle file, bool* busy) override {
    return !Fails(__func__) && inner_.TryLock(file, busy);
  }
  bool ReadsUnnamed(FileHandle file) override {
    return !Fails(__func__) && inner_.ReadsUnnamed(file);
  }

 protected:
  // Asked before each call, with its name: true makes it fail without
  // reaching the inner file system. Here none fails.
  virtual bool Fails(const char* /*call*/) { return false; }

  FileSystem& inner_;
};

#endif  // VELMORA_TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
