// The file system the file work's tests give it: the system's, with every
// call counted by its name and any of them failing at a chosen occurrence,
// and faults of a scenario besides: reads or writes that fail after a
// budget of bytes, folders that allow no new file or have no room, a
// system without unnamed files, a file system that reads a file through
// its name alone, a destination that cannot be renamed over or read.
#ifndef VELMORA_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define VELMORA_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "forwarding_file_system.h"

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

class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& system)
      : ForwardingFileSystem(system) {}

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

  FileHandle OpenForReading(const char* path) override {
    if (Fails(__func__) || faults.unreadable == path) return kNoFile;
    return inner_.OpenForReading(path);
  }
  FileHandle CreateNew(const char* path, OpenError* error) override {
    if (Fails(__func__)) return kNoFile;
    if (Refused(path)) {
      *error = kOpenNotAllowed;
      return kNoFile;
    }
    return Made(inner_.CreateNew(path, error), path);
  }
  FileHandle CreateUnnamed(const char* folder, OpenError* error) override {
    if (Fails(__func__)) return kNoFile;
    if (faults.no_unnamed || Refused(folder)) {
      *error = faults.no_unnamed ? kOpenUnsupported : kOpenNotAllowed;
      return kNoFile;
    }
    return Made(inner_.CreateUnnamed(folder, error), folder);
  }
  long Read(FileHandle file, unsigned char* data, std::size_t size) override {
    if (Fails(__func__) || Unreadable(file)) return -1;
    const std::size_t allowed = Spend(&faults.read_budget, size);
    if (allowed == 0 && size > 0) return -1;
    return inner_.Read(file, data, allowed);
  }
  bool Write(FileHandle file, const unsigned char* data,
             std::size_t size) override {
    if (Fails(__func__) || InFullFolder(file)) return false;
    Wrote(file, true);
    const std::size_t allowed = Spend(&faults.write_budget, size);
    return inner_.Write(file, data, allowed) && allowed == size;
  }
  long ReadAt(FileHandle file, std::uint64_t offset, unsigned char* data,
              std::size_t size) override {
    if (Fails(__func__) || Unreadable(file)) return -1;
    const std::uint64_t end = ReadableEnd(file);
    if (offset >= end) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
    return inner_.ReadAt(file, offset, data, size);
  }
  bool WriteAt(FileHandle file, std::uint64_t offset, const unsigned char* data,
               std::size_t size) override {
    if (Fails(__func__) || InFullFolder(file)) return false;
    Wrote(file, false);
    const std::size_t allowed = Spend(&faults.write_at_budget, size);
    return inner_.WriteAt(file, offset, data, allowed) && allowed == size;
  }
  bool Reserve(FileHandle file, std::uint64_t size) override {
    if (Fails(__func__) || (size > 0 && InFullFolder(file))) return false;
    return inner_.Reserve(file, size);
  }
  bool Close(FileHandle file) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      in_full_folder_.erase(file);
      writers_.erase(file);
    }
    return ForwardingFileSystem::Close(file);
  }
  bool ReplaceExisting(const char* from, const char* to) override {
    if (Fails(__func__) || faults.rename_refused) return false;
    return inner_.ReplaceExisting(from, to);
  }
  std::vector<std::string> TemporaryFolders() override {
    if (Fails(__func__)) return {};
    std::vector<std::string> folders = faults.temporary_folders;
    if (!faults.full_folder.empty()) {
      folders.insert(folders.begin(), faults.full_folder);
    }
    return folders;
  }
  bool ReadsUnnamed(FileHandle file) override {
    if (Fails(__func__) || faults.unnamed_unreadable) return false;
    return inner_.ReadsUnnamed(file);
  }

 protected:
  bool Fails(const char* call) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int count = ++counts_[call];
    return call == failing_call_ && count == failing_occurrence_;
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
           path.find('/', folder.size()) == std::string::npos;
  }

  // Takes note of a file made in the full folder.
  FileHandle Made(FileHandle file, const std::string& where) {
    const std::string& full = faults.full_folder;
    if (file != kNoFile && !full.empty() && where.rfind(full, 0) == 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      in_full_folder_.insert(file);
    }
    return file;
  }

  bool InFullFolder(FileHandle file) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return in_full_folder_.count(file) != 0;
  }

  // Takes note of a handle written through, and of the byte loop's result.
  void Wrote(FileHandle file, bool result) {
    struct stat status;
    const bool described = fstat(static_cast<int>(file), &status) == 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    writers_.insert(file);
    if (result && described) results_.insert(status.st_ino);
  }

  // Where reading `file` stops short, as the faults have it: its size, less
  // what the file system keeps back.
  std::uint64_t ReadableEnd(FileHandle file) const {
    struct stat status;
    if (fstat(static_cast<int>(file), &status) != 0) return UINT64_MAX;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::size_t short_by = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (writers_.count(file) != 0) short_by = faults.read_back_short_by;
      if (results_.count(status.st_ino) != 0) {
        short_by = std::max(short_by, faults.result_reads_short_by);
      }
    }
    return short_by == 0 ? UINT64_MAX : size - std::min<std::uint64_t>(size, short_by);
  }

  // Whether `file` has lost its last name where that makes it unreadable.
  bool Unreadable(FileHandle file) const {
    struct stat status;
    return faults.unnamed_unreadable &&
           fstat(static_cast<int>(file), &status) == 0 && status.st_nlink == 0;
  }

  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::string failing_call_;
  int failing_occurrence_ = 0;
  std::set<FileHandle> in_full_folder_;
  std::set<FileHandle> writers_;  // handles written through
  std::set<ino_t> results_;       // files the byte loop wrote
};

#endif  // VELMORA_TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
