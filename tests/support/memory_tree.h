// What the file system in memory is made of: folders, files with their
// bytes, bits, owner and attributes, hard and symbolic links, files
// without a name, handles with their position, and locks; and what a test
// sets up in it and looks at. Paths are "/"-separated; a relative one is
// taken from "/". Every call is made under one lock: the byte loop's two
// stages call at once.
#ifndef VELMORA_TESTS_SUPPORT_MEMORY_TREE_H_
#define VELMORA_TESTS_SUPPORT_MEMORY_TREE_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"

namespace velmora {

class MemoryTree {
 public:
  // What a test sets up and looks at.
  std::vector<std::string> temporary_folders;  // as TemporaryFolders gives
  // As HomeFolder gives them: "" for the person running the program.
  std::map<std::string, std::string> home_folders;
  std::string state_folder;  // as StateFolder gives it
  unsigned umask = 022;

  // Nothing in it, no handle open: as new.
  void Reset() {
    const std::lock_guard<std::mutex> lock(mutex_);
    names_.clear();
    durable_names_.clear();
    files_.clear();
    handles_.clear();
    temporary_folders.clear();
    home_folders.clear();
    state_folder.clear();
    umask = 022;
  }

  // A folder at `path`, whatever is on its way: what a test sets up.
  void AddFolder(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    names_[Normal(path)] = Name{Name::kFolder, 0, {}};
  }
  // A file at `path` holding `bytes`, made anew or its content replaced.
  void WriteFile(const std::string& path, const std::string& bytes,
                 unsigned mode = 0644) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = Resolved(Normal(path), true);
    auto found = names_.find(name);
    if (found == names_.end() || found->second.kind != Name::kFile) {
      const std::uint64_t index = next_index_++;
      files_[index] = File{};
      files_[index].links = 1;
      names_[name] = Name{Name::kFile, index, {}};
      found = names_.find(name);
    }
    File& file = files_[found->second.index];
    file.bytes = bytes;
    file.mode = mode;
  }
  void SymbolicLink(const std::string& path, const std::string& target) {
    const std::lock_guard<std::mutex> lock(mutex_);
    names_[Normal(path)] = Name{Name::kLink, 0, target};
  }
  void HardLink(const std::string& existing, const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Name name = names_.at(Normal(existing));
    ++files_[name.index].links;
    names_[Normal(path)] = name;
  }
  // The content of the file `path` names, links followed; empty for none.
  std::string Contents(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const File* file = FileAt(path);
    return file == nullptr ? std::string() : file->bytes;
  }
  bool IsLink(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(Normal(path));
    return found != names_.end() && found->second.kind == Name::kLink;
  }
  void SetMode(const std::string& path, unsigned mode) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const_cast<File*>(FileAt(path))->mode = mode;
  }
  unsigned Mode(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const File* file = FileAt(path);
    return file == nullptr ? 0 : file->mode;
  }
  void SetOwner(const std::string& path, long owner, long group) {
    const std::lock_guard<std::mutex> lock(mutex_);
    File* file = const_cast<File*>(FileAt(path));
    file->owner = owner;
    file->group = group;
  }
  std::pair<long, long> Owner(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const File* file = FileAt(path);
    return file == nullptr ? std::make_pair(-1L, -1L)
                           : std::make_pair(file->owner, file->group);
  }
  void SetAttribute(const std::string& path, const std::string& name,
                    const std::string& value) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const_cast<File*>(FileAt(path))->attributes[name] = value;
  }
  std::map<std::string, std::string> Attributes(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const File* file = FileAt(path);
    return file == nullptr ? std::map<std::string, std::string>()
                           : file->attributes;
  }
  // Which file `path` names, links followed: 0 for none.
  std::uint64_t Index(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(Resolved(Normal(path), true));
    return found == names_.end() ? 0 : found->second.index;
  }
  // The names in `folder`, as the system lists them.
  std::set<std::string> Listing(const std::string& folder) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::string prefix = Normal(folder) + "/";
    std::set<std::string> names;
    for (const auto& [path, name] : names_) {
      if (path.size() > prefix.size() &&
          path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('/', prefix.size()) == std::string::npos) {
        names.insert(path.substr(prefix.size()));
      }
    }
    return names;
  }

  // Files still held, named or not: none once every handle is closed and
  // every unnamed file gone.
  std::size_t OpenHandles() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
  }

 protected:
  friend struct PowerCutModel;

  // The error numbers a failure carries, as a POSIX system numbers them.
  static constexpr int kNotFound = 2;
  static constexpr int kBadHandle = 9;
  static constexpr int kWouldBlock = 11;
  static constexpr int kExists = 17;
  static constexpr int kIsFolder = 21;
  static constexpr int kNoLink = 22;
  static constexpr int kFolderMissing = 20;  // ENOTDIR: no folder there

  static Status Fail(const char* call, int error) {
    const Cause cause = error == kNotFound        ? Cause::kNotFound
                        : error == kFolderMissing ? Cause::kFolderNotFound
                        : error == kExists        ? Cause::kExists
                        : error == kIsFolder      ? Cause::kIsFolder
                        : error == kWouldBlock    ? Cause::kBusy
                                                  : Cause::kOther;
    return Status::SystemError(call, error, cause);
  }

  struct Name {
    enum Kind { kFolder, kFile, kLink } kind = kFile;
    std::uint64_t index = 0;  // a file's
    std::string target;       // a link's
  };
  struct File {
    std::string bytes;
    std::string durable;  // the bytes, and so the length, at the last sync
    unsigned mode = 0644;
    long owner = 1000;
    long group = 1000;
    std::uint64_t links = 0;
    std::map<std::string, std::string> attributes;
    FileHandle lock_holder = kNoFile;
  };
  struct Handle {
    std::uint64_t index = 0;
    std::uint64_t position = 0;
    bool read = false;
    bool write = false;
  };

  // `path` with its "." and ".." components and repeated "/" taken out,
  // from "/" when relative.
  static std::string Normal(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string part = path.substr(start, end - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts) normal += "/" + part;
    return normal.empty() ? "/" : normal;
  }
  static std::string ParentOf(const std::string& normal) {
    const std::size_t slash = normal.rfind('/');
    return slash == 0 ? "/" : normal.substr(0, slash);
  }
  bool FolderExists(const std::string& normal) const {
    if (normal == "/") return true;
    const auto found = names_.find(normal);
    return found != names_.end() && found->second.kind == Name::kFolder;
  }
  // Where `normal` ends up once its last component's links are followed.
  std::string Resolved(std::string normal, bool follow) const {
    for (int hops = 0; follow && hops < 40; ++hops) {
      const auto found = names_.find(normal);
      if (found == names_.end() || found->second.kind != Name::kLink) break;
      const std::string& target = found->second.target;
      normal = Normal(!target.empty() && target[0] == '/'
                          ? target
                          : ParentOf(normal) + "/" + target);
    }
    return normal;
  }
  const File* FileAt(const std::string& path) const {
    const auto found = names_.find(Resolved(Normal(path), true));
    if (found == names_.end() || found->second.kind != Name::kFile) {
      return nullptr;
    }
    return &files_.at(found->second.index);
  }
  std::uint64_t NewFile(unsigned mode) {
    const std::uint64_t index = next_index_++;
    files_[index] = File{};
    files_[index].mode = mode;
    return index;
  }
  FileHandle NewHandle(std::uint64_t index, bool read, bool write) {
    const FileHandle handle = next_handle_++;
    handles_[handle] = Handle{index, 0, read, write};
    return handle;
  }
  FileInfo InfoOf(std::uint64_t index) const {
    const File& file = files_.at(index);
    FileInfo info;
    info.identified = true;
    info.volume = 1;
    info.index = index;
    info.regular = true;
    info.size = file.bytes.size();
    info.links = file.links;
    info.permissions = file.mode;
    info.owner = file.owner;
    info.group = file.group;
    return info;
  }
  Status Open(const char* path, bool read, bool write, FileHandle* file) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(Resolved(Normal(path), true));
    if (found == names_.end() || found->second.kind == Name::kLink) {
      return Fail("open", kNotFound);
    }
    if (found->second.kind == Name::kFolder) return Fail("open", kIsFolder);
    *file = NewHandle(found->second.index, read, write);
    return Status();
  }
  Status ReadFrom(const Handle& handle, std::uint64_t offset,
                  unsigned char* data, std::size_t size, std::size_t* read) {
    if (!handle.read) return Fail("read", kBadHandle);
    const std::string& bytes = files_[handle.index].bytes;
    const std::size_t from =
        static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
    *read = std::min(size, bytes.size() - from);
    std::copy_n(bytes.data() + from, *read, data);
    return Status();
  }
  Status WriteTo(const Handle& handle, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) {
    if (!handle.write) return Fail("write", kBadHandle);
    std::string& bytes = files_[handle.index].bytes;
    const std::size_t at = static_cast<std::size_t>(offset);
    if (bytes.size() < at + size) bytes.resize(at + size);
    std::copy_n(data, size, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return Status();
  }
  // Takes the name `normal` away, if there is one.
  void Unlink(const std::string& normal) {
    const auto found = names_.find(normal);
    if (found == names_.end()) return;
    const Name gone = found->second;
    names_.erase(found);
    if (gone.kind == Name::kFile) {
      --files_[gone.index].links;
      ForgetIfGone(gone.index);
    }
  }
  // A file with no name left, none on the disk either, and no handle open
  // on it is gone.
  void ForgetIfGone(std::uint64_t index) {
    if (files_[index].links > 0) return;
    for (const auto& [handle, open] : handles_) {
      if (open.index == index) return;
    }
    for (const auto& [path, name] : durable_names_) {
      if (name.kind == Name::kFile && name.index == index) return;
    }
    files_.erase(index);
  }

  mutable std::mutex mutex_;
  std::map<std::string, Name> names_;
  // The names on the disk: each folder's as at its last SyncFolder.
  std::map<std::string, Name> durable_names_;
  std::map<std::uint64_t, File> files_;
  std::map<FileHandle, Handle> handles_;
  std::uint64_t next_index_ = 1;
  FileHandle next_handle_ = 100;
};

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_MEMORY_TREE_H_
