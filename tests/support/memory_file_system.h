// A file system in memory, behind the interface the file work receives:
// folders, files with their bytes, bits, owner and attributes, hard and
// symbolic links, files without a name, handles with their position, and
// locks. The file work's tests run on it on every platform, under the
// faulty decorator when they want faults; what only a real system does
// (access lists, /proc, the umask) is the platform files' own tests'.
//
// It also knows what a power cut would leave: a file's bytes and length
// as at its last Sync, a folder's names as at its last SyncFolder, are on
// the disk; what came after may be lost, or kept in any part; a name whose
// folder is lost is lost with it.
//
// Paths are "/"-separated; a relative one is taken from "/". Every call
// is made under one lock: the byte loop's two stages call it at once.
#ifndef VELMORA_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define VELMORA_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_system.h"

namespace velmora {

class MemoryFileSystem final : public FileSystem {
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
  // The bytes of the file `index`, as they are and as at its last sync;
  // empty for none.
  std::string CurrentContents(std::uint64_t index) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = files_.find(index);
    return found == files_.end() ? std::string() : found->second.bytes;
  }
  std::string DurableContents(std::uint64_t index) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = files_.find(index);
    return found == files_.end() ? std::string() : found->second.durable;
  }

  // Everything as it stands is on the disk: what a test has set up.
  void MakeDurable() {
    const std::lock_guard<std::mutex> lock(mutex_);
    durable_names_ = names_;
    for (auto& [index, file] : files_) file.durable = file.bytes;
  }

  // What a power cut would keep of what is not yet on the disk.
  enum class CutKeeps {
    kNothing,     // what was synced alone
    kEverything,  // all, as if written through just in time
    kSome,        // any part: each name, and each 4 KiB of a file, and its
                  // length, as synced or as now, drawn from a seed
  };
  // Fills `after` (emptied first) with the names and files that a power
  // cut now would leave, as `keeps` says, `seed` drawing kSome's parts. A
  // file left with no name is gone.
  void PowerCutInto(MemoryFileSystem* after, CutKeeps keeps,
                    unsigned seed) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    after->Reset();
    std::mt19937 draw(seed);
    auto keep = [&] {
      return keeps == CutKeeps::kEverything ||
             (keeps == CutKeeps::kSome && (draw() & 1) != 0);
    };
    std::set<std::string> paths;
    for (const auto& [path, name] : names_) paths.insert(path);
    for (const auto& [path, name] : durable_names_) paths.insert(path);
    for (const std::string& path : paths) {
      const auto now = names_.find(path);
      const auto synced = durable_names_.find(path);
      const Name* current = now != names_.end() ? &now->second : nullptr;
      const Name* durable =
          synced != durable_names_.end() ? &synced->second : nullptr;
      const bool same = current != nullptr && durable != nullptr &&
                        current->kind == durable->kind &&
                        current->index == durable->index &&
                        current->target == durable->target;
      const Name* chosen = same || keep() ? current : durable;
      if (chosen == nullptr) continue;
      const Name name = *chosen;
      if (name.kind == Name::kFile) {
        auto made = after->files_.find(name.index);
        if (made == after->files_.end()) {
          const File& before = files_.at(name.index);
          File cut;  // the bytes copied once, as the cut leaves them
          cut.bytes = CutBytes(before, keeps, draw);
          cut.durable = cut.bytes;
          cut.mode = before.mode;
          cut.owner = before.owner;
          cut.group = before.group;
          cut.attributes = before.attributes;
          made = after->files_.emplace(name.index, std::move(cut)).first;
        }
        ++made->second.links;
      }
      after->names_[path] = name;
    }
    after->DropOrphans();
    after->durable_names_ = after->names_;
    after->next_index_ = next_index_;
  }

  // Files still held, named or not: none once every handle is closed and
  // every unnamed file gone.
  std::size_t OpenHandles() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
  }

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

 private:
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

  // Names whose folder a power cut did not keep are gone with it, and
  // files with no name left.
  void DropOrphans() {
    for (bool dropped = true; dropped;) {
      dropped = false;
      for (auto it = names_.begin(); it != names_.end();) {
        if (it->first == "/" || FolderExists(ParentOf(it->first))) {
          ++it;
          continue;
        }
        if (it->second.kind == Name::kFile) --files_[it->second.index].links;
        it = names_.erase(it);
        dropped = true;
      }
    }
    for (auto it = files_.begin(); it != files_.end();) {
      it = it->second.links == 0 ? files_.erase(it) : std::next(it);
    }
  }

  // The bytes of `file` that a power cut leaves, as `keeps` says: as at
  // its last sync, as now, or for kSome each 4 KiB from either, and
  // either length (past what a source holds: zeros, as an unwritten
  // stretch of a disk reads).
  static std::string CutBytes(const File& file, CutKeeps keeps,
                              std::mt19937& draw) {
    if (keeps == CutKeeps::kNothing) return file.durable;
    if (keeps == CutKeeps::kEverything || file.bytes == file.durable) {
      return file.bytes;
    }
    constexpr std::size_t kBlock = 4096;
    std::bernoulli_distribution now;
    std::string cut(now(draw) ? file.bytes.size() : file.durable.size(), '\0');
    for (std::size_t at = 0; at < cut.size(); at += kBlock) {
      const std::string& from = now(draw) ? file.bytes : file.durable;
      const std::size_t end = std::min({at + kBlock, cut.size(), from.size()});
      if (at < end) from.copy(cut.data() + at, end - at, at);
    }
    return cut;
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

#endif  // VELMORA_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
