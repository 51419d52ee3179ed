// A file system in memory, behind the interface the file work receives:
// the calls, on the tree of memory_tree.h. The file work's tests run on it
// on every platform, under the faulty decorator when they want faults;
// what only a real system does (access lists, /proc, the umask) is the
// platform files' own tests'.
//
// It keeps what is on the disk: a file's bytes and length as at its last
// Sync, a folder's names as at its last SyncFolder. What a power cut would
// leave of it is memory_power_cut.h's.
#ifndef VELMORA_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define VELMORA_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_system.h"
#include "memory_tree.h"

namespace velmora {

class MemoryFileSystem final : public FileSystem, public MemoryTree {
 public:
  // The file system's calls.
  Status OpenForReading(const char* path, FileHandle* file) override {
    return Open(path, true, false, file);
  }
  Status OpenForWriting(const char* path, FileHandle* file) override {
    return Open(path, false, true, file);
  }
  Status CreateNew(const char* path, FileHandle* file) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = Normal(path);
    if (names_.count(name) != 0) return Fail("open", kExists);
    if (!FolderExists(ParentOf(name))) return Fail("open", kNotFound);
    const std::uint64_t index = NewFile(0600);
    files_[index].links = 1;
    names_[name] = Name{Name::kFile, index, {}};
    *file = NewHandle(index, true, true);
    return Status();
  }
  Status CreateUnnamed(const char* folder, FileHandle* file) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!FolderExists(Normal(folder))) return Fail("open", kNotFound);
    *file = NewHandle(NewFile(0600), true, true);
    return Status();
  }
  Status NameUnnamed(FileHandle file, const char* path) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = Normal(path);
    if (names_.count(name) != 0) return Fail("linkat", kExists);
    if (!FolderExists(ParentOf(name))) return Fail("linkat", kNotFound);
    const std::uint64_t index = handles_.at(file).index;
    ++files_[index].links;
    names_[name] = Name{Name::kFile, index, {}};
    return Status();
  }
  Status Describe(FileHandle file, FileInfo* info) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(file);
    if (found == handles_.end()) return Fail("fstat", kBadHandle);
    *info = InfoOf(found->second.index);
    return Status();
  }
  Status DescribePath(const char* path, FileInfo* info) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(Resolved(Normal(path), true));
    if (found == names_.end() || found->second.kind == Name::kLink) {
      return Fail("stat", kNotFound);
    }
    if (found->second.kind == Name::kFolder) {
      *info = FileInfo();
      info->folder = true;
      return Status();
    }
    *info = InfoOf(found->second.index);
    return Status();
  }
  // The standard streams: a pipe, a terminal, nothing a file can be.
  Status DescribeStandardStream(int, FileInfo* info) override {
    *info = FileInfo();
    return Status();
  }
  Status Read(FileHandle file, unsigned char* data, std::size_t size,
              std::size_t* read) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    Handle& handle = handles_.at(file);
    const Status status = ReadFrom(handle, handle.position, data, size, read);
    handle.position += *read;
    return status;
  }
  Status Write(FileHandle file, const unsigned char* data,
               std::size_t size) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    Handle& handle = handles_.at(file);
    const Status status = WriteTo(handle, handle.position, data, size);
    if (status.ok()) handle.position += size;
    return status;
  }
  Status ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
                std::size_t size, std::size_t* read) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ReadFrom(handles_.at(file), offset, data, size, read);
  }
  Status WriteAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return WriteTo(handles_.at(file), offset, data, size);
  }
  Status Reserve(FileHandle, std::uint64_t) override { return Status(); }
  Status SetLength(FileHandle file, std::uint64_t size) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Handle& handle = handles_.at(file);
    if (!handle.write) return Fail("ftruncate", kBadHandle);
    files_[handle.index].bytes.resize(static_cast<std::size_t>(size));
    return Status();
  }
  Status ApplyPermissions(FileHandle file, unsigned permissions) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_[handles_.at(file).index].mode = permissions;
    return Status();
  }
  Status ApplyOwner(FileHandle file, long owner, long group) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    File& changed = files_[handles_.at(file).index];
    if (owner != -1) changed.owner = owner;
    if (group != -1) changed.group = group;
    return Status();
  }
  Status Sync(FileHandle file) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    File& synced = files_[handles_.at(file).index];
    synced.durable = synced.bytes;
    return Status();
  }
  Status SyncFolder(const char* folder, const char*) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string normal = Normal(folder);
    if (!FolderExists(normal)) return Fail("open", kNotFound);
    std::vector<std::uint64_t> dropped;
    for (auto it = durable_names_.begin(); it != durable_names_.end();) {
      if (ParentOf(it->first) == normal && it->first != "/") {
        if (it->second.kind == Name::kFile) dropped.push_back(it->second.index);
        it = durable_names_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& [path, name] : names_) {
      if (ParentOf(path) == normal && path != "/") durable_names_[path] = name;
    }
    for (const std::uint64_t index : dropped) ForgetIfGone(index);
    return Status();
  }
  Status ListFolder(const char* folder, std::string_view prefix,
                    std::vector<FolderEntry>* entries) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    entries->clear();
    const std::string normal = Normal(folder);
    if (!FolderExists(normal)) return Fail("opendir", kFolderMissing);
    for (const auto& [path, name] : names_) {
      if (path == "/" || ParentOf(path) != normal) continue;
      const std::string entry = path.substr(path.rfind('/') + 1);
      if (entry.compare(0, prefix.size(), prefix) != 0) continue;
      entries->push_back({entry, FolderExists(Resolved(path, true))});
    }
    return Status();
  }
  Status Close(FileHandle file) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(file);
    if (found == handles_.end()) return Fail("close", kBadHandle);
    const std::uint64_t index = found->second.index;
    handles_.erase(found);
    File& closed = files_[index];
    if (closed.lock_holder == file) closed.lock_holder = kNoFile;
    ForgetIfGone(index);
    return Status();
  }
  Status CopyAttributes(FileHandle from, FileHandle to) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_[handles_.at(to).index].attributes =
        files_[handles_.at(from).index].attributes;
    return Status();
  }
  Status Rename(const char* from, const char* to) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string source = Normal(from);
    const std::string target = Normal(to);
    const auto found = names_.find(source);
    if (found == names_.end()) return Fail("rename", kNotFound);
    if (!FolderExists(ParentOf(target))) return Fail("rename", kNotFound);
    const Name moved = found->second;
    names_.erase(found);
    Unlink(target);
    names_[target] = moved;
    return Status();
  }
  Status ReplaceExisting(const char* from, const char* to) override {
    return Rename(from, to);
  }
  Status Remove(const char* path) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = Normal(path);
    if (names_.count(name) == 0) return Fail("unlink", kNotFound);
    Unlink(name);
    return Status();
  }
  Status ReadLink(const char* path, std::string* target) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(Normal(path));
    if (found == names_.end()) return Fail("readlink", kNotFound);
    if (found->second.kind != Name::kLink) return Fail("readlink", kNoLink);
    *target = found->second.target;
    return Status();
  }
  bool HomeFolder(std::string_view user, std::string* folder) override {
    const auto found = home_folders.find(std::string(user));
    if (found == home_folders.end()) return false;
    *folder = found->second;
    return true;
  }
  std::string StateFolder() override { return state_folder; }
  Status MakeFolder(const char* path) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = Normal(path);
    if (names_.count(name) != 0 || name == "/") return Fail("mkdir", kExists);
    if (!FolderExists(ParentOf(name))) return Fail("mkdir", kNotFound);
    names_[name] = Name{Name::kFolder, 0, {}};
    return Status();
  }
  std::string FullPath(const char* path) override { return Normal(path); }
  std::vector<std::string> TemporaryFolders() override {
    return temporary_folders;
  }
  unsigned NewFilePermissions(const char*, unsigned requested) override {
    return requested & ~umask;
  }
  Status OpenAgain(FileHandle file, const char*, FileHandle* again) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(file);
    if (found == handles_.end()) return Fail("open", kBadHandle);
    *again = NewHandle(found->second.index, true, false);
    return Status();
  }
  // One run at a time: another handle's lock makes it busy (a test has no
  // second run to wait for).
  Status Lock(FileHandle file) override { return TryLock(file); }
  Status TryLock(FileHandle file) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    File& locked = files_[handles_.at(file).index];
    if (locked.lock_holder != kNoFile && locked.lock_holder != file) {
      return Fail("flock", kWouldBlock);
    }
    locked.lock_holder = file;
    return Status();
  }
  bool ReadsUnnamed(FileHandle) override { return true; }
};

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
