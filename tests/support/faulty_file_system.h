// The file system the file work's tests give it: another one (the
// system's, or one in memory), with every call counted by its name and any
// of them failing at a chosen occurrence, and faults of a scenario besides:
// reads or writes that fail after a budget of bytes, folders that allow no
// new file or have no room, a system without unnamed files, a file system
// that reads a file through its name alone, one that gives back fewer bytes
// than a file holds, a destination that cannot be renamed over or read. It
// asks the file system below it alone about files, so that it works over
// any.
#ifndef VELMORA_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define VELMORA_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "forwarding_file_system.h"

namespace velmora {

// The faults of a scenario; SIZE_MAX never fails.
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
  // A file read back through the handle that wrote it gives this many bytes
  // fewer than it holds, as some FUSE file systems do; a handle of its own
  // reads it whole.
  std::size_t read_back_short_by = 0;
  // The result the byte loop wrote reads this many bytes short through any
  // handle: a file system that cannot give back what it holds.
  std::size_t result_reads_short_by = 0;
  std::string full_folder;  // a temporary folder, tried first, with no room
  std::string unreadable;   // a file that opens to write but not to read
  std::vector<std::string> temporary_folders;  // the system's, as given
};

// The failure that a call failing at its chosen occurrence meets, and
// those of the scenario's faults: what each means, and an error number.
inline constexpr int kInjectedError = 71;  // EPROTO on Linux: no other call
                                           // of the file work meets it
inline Status Injected(const char* call) {
  return Status::SystemError(call, kInjectedError, Cause::kOther);
}
inline Status NoRoom(const char* call) {
  return Status::SystemError(call, 28, Cause::kNoSpace);
}
inline Status NotAllowed(const char* call) {
  return Status::SystemError(call, 13, Cause::kPermission);
}

class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  Faults faults;

  // The call named `call` (as its method is) fails at its `occurrence`th
  // time, counting from 1; no other does.
  void FailAt(const std::string& call, int occurrence) {
    const std::lock_guard<std::mutex> lock(mutex_);
    failing_call_ = call;
    failing_occurrence_ = occurrence;
  }

  // How many times the call named `call` was made.
  int Count(const std::string& call) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
  }

  // Every call made so far, with its count.
  std::map<std::string, int> Counts() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
  }

  // Nothing counted, nothing failing, no fault: as new.
  void Reset() {
    const std::lock_guard<std::mutex> lock(mutex_);
    counts_.clear();
    failing_call_.clear();
    failing_occurrence_ = 0;
    in_full_folder_.clear();
    writers_.clear();
    results_.clear();
    faults = Faults();
  }

  Status OpenForReading(const char* path, FileHandle* file) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (faults.unreadable == path) return NotAllowed("open");
    return inner_.OpenForReading(path, file);
  }
  Status CreateNew(const char* path, FileHandle* file) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (Refused(path)) return NotAllowed("open");
    const Status made = inner_.CreateNew(path, file);
    if (made.ok()) Made(*file, path);
    return made;
  }
  Status CreateUnnamed(const char* folder, FileHandle* file) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (faults.no_unnamed) return Status::Refused(Cause::kUnsupported);
    if (Refused(folder)) return NotAllowed("open");
    const Status made = inner_.CreateUnnamed(folder, file);
    if (made.ok()) Made(*file, folder);
    return made;
  }
  Status Read(FileHandle file, unsigned char* data, std::size_t size,
              std::size_t* read) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (Unreadable(file)) return Injected("read");
    const std::size_t allowed = Spend(&faults.read_budget, size);
    if (allowed == 0 && size > 0) return Injected("read");
    return inner_.Read(file, data, allowed, read);
  }
  Status Write(FileHandle file, const unsigned char* data,
               std::size_t size) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (InFullFolder(file)) return NoRoom("write");
    Wrote(file, true);
    const std::size_t allowed = Spend(&faults.write_budget, size);
    const Status written = inner_.Write(file, data, allowed);
    return written.ok() && allowed < size ? NoRoom("write") : written;
  }
  Status ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
                std::size_t size, std::size_t* read) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (Unreadable(file)) return Injected("pread");
    const std::uint64_t end = ReadableEnd(file);
    if (offset >= end) {
      *read = 0;
      return Status();
    }
    size =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
    return inner_.ReadAt(file, offset, data, size, read);
  }
  Status WriteAt(FileHandle file, std::uint64_t offset,
                 const unsigned char* data, std::size_t size) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (InFullFolder(file)) return NoRoom("pwrite");
    Wrote(file, false);
    const std::size_t allowed = Spend(&faults.write_at_budget, size);
    const Status written = inner_.WriteAt(file, offset, data, allowed);
    return written.ok() && allowed < size ? NoRoom("pwrite") : written;
  }
  Status Reserve(FileHandle file, std::uint64_t size) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (size > 0 && InFullFolder(file)) return NoRoom("fallocate");
    return inner_.Reserve(file, size);
  }
  Status Close(FileHandle file) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      in_full_folder_.erase(file);
      writers_.erase(file);
    }
    return ForwardingFileSystem::Close(file);
  }
  Status ReplaceExisting(const char* from, const char* to) override {
    const Status fault = Fault(__func__);
    if (!fault.ok()) return fault;
    if (faults.rename_refused) return NotAllowed("rename");
    return inner_.ReplaceExisting(from, to);
  }
  std::vector<std::string> TemporaryFolders() override {
    if (!Fault(__func__).ok()) return {};
    std::vector<std::string> folders = faults.temporary_folders;
    if (!faults.full_folder.empty()) {
      folders.insert(folders.begin(), faults.full_folder);
    }
    return folders;
  }
  bool ReadsUnnamed(FileHandle file) override {
    if (!Fault(__func__).ok() || faults.unnamed_unreadable) return false;
    return inner_.ReadsUnnamed(file);
  }

 protected:
  Status Fault(const char* call) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int count = ++counts_[call];
    return call == failing_call_ && count == failing_occurrence_
               ? Injected(call)
               : Status();
  }

 private:
  // Takes up to `size` from `budget`: what it lets through.
  std::size_t Spend(std::size_t* budget, std::size_t size) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t allowed = std::min(size, *budget);
    *budget -= allowed;
    return allowed;
  }

  bool Refused(const std::string& path) const {
    const std::string& folder = faults.refuse_in;
    return !folder.empty() && path.rfind(folder, 0) == 0 &&
           path.find_first_of("/\\", folder.size()) == std::string::npos;
  }

  // Takes note of a file made in the full folder.
  void Made(FileHandle file, const std::string& where) {
    const std::string& full = faults.full_folder;
    if (!full.empty() && where.rfind(full, 0) == 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      in_full_folder_.insert(file);
    }
  }

  bool InFullFolder(FileHandle file) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return in_full_folder_.count(file) != 0;
  }

  // Takes note of a handle written through, and of the byte loop's result.
  void Wrote(FileHandle file, bool result) {
    FileInfo info;
    const bool described = inner_.Describe(file, &info).ok();
    const std::lock_guard<std::mutex> lock(mutex_);
    writers_.insert(file);
    if (result && described) results_.insert(info.index);
  }

  // Where reading `file` stops short, as the faults have it: its size, less
  // what the file system keeps back.
  std::uint64_t ReadableEnd(FileHandle file) const {
    FileInfo info;
    if (!inner_.Describe(file, &info).ok()) return UINT64_MAX;
    std::size_t short_by = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (writers_.count(file) != 0) short_by = faults.read_back_short_by;
      if (results_.count(info.index) != 0) {
        short_by = std::max(short_by, faults.result_reads_short_by);
      }
    }
    return short_by == 0
               ? UINT64_MAX
               : info.size - std::min<std::uint64_t>(info.size, short_by);
  }

  // Whether `file` has lost its last name where that makes it unreadable.
  bool Unreadable(FileHandle file) const {
    FileInfo info;
    return faults.unnamed_unreadable && inner_.Describe(file, &info).ok() &&
           info.links == 0;
  }

  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::string failing_call_;
  int failing_occurrence_ = 0;
  std::set<FileHandle> in_full_folder_;
  std::set<FileHandle> writers_;     // handles written through
  std::set<std::uint64_t> results_;  // files the byte loop wrote, by index
};

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
