#include "copy_back.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "platform.h"

namespace {

constexpr std::size_t kCopyBlock = std::size_t{256} * 1024;

// Copies `from` into `to`, both from their start: the count of bytes
// copied, or nothing on a failure.
std::optional<std::uint64_t> CopyAll(FileSystem& files, FileHandle from,
                                     FileHandle to) {
  const std::unique_ptr<unsigned char[]> block(new unsigned char[kCopyBlock]);
  std::uint64_t offset = 0;
  while (true) {
    const long n = files.ReadAt(from, offset, block.get(), kCopyBlock);
    if (n < 0) return std::nullopt;
    if (n == 0) return offset;
    const auto size = static_cast<std::size_t>(n);
    if (!files.WriteAt(to, offset, block.get(), size)) return std::nullopt;
    offset += size;
  }
}

// Copies `from` over `to` and gives `to` that length, written through.
bool Overwrite(FileSystem& files, FileHandle from, FileHandle to) {
  const std::optional<std::uint64_t> copied = CopyAll(files, from, to);
  return copied && files.SetLength(to, *copied) && files.Sync(to);
}

// Stages the old content of `destination` as a backup, in the first
// temporary folder that has room for it.
bool StageBackup(FileSystem& files, const InPlace& destination,
                 StagedFile* backup) {
  FileInfo now;
  return files.Describe(destination.file, &now) &&
         StageInTemporaryFolder(
             files, destination.final_path, now.size,
             [&](FileHandle file) {
               return CopyAll(files, destination.old_content, file).has_value();
             },
             backup);
}

// Keeps the backup for good under a name in its folder, readable by its
// owner only: its own, given now where it has none; where a file that lost
// its name cannot take one again, that of a new file holding a copy. The
// name, or empty when none could be given.
std::string KeepBackup(FileSystem& files, StagedFile* backup) {
  std::string kept;
  if (NameStaged(files, backup)) {
    kept = backup->path;
    KeepStaged(backup);
    return kept;
  }
  StagedFile copy;
  OpenError error = kOpenFailed;
  if (CreateStaged(files, backup->folder, backup->final_path, kToRename, &copy,
                   &error) &&
      CopyAll(files, backup->file.get(), copy.file.get()) &&
      NameStaged(files, &copy)) {
    kept = copy.path;
    KeepStaged(&copy);
  }
  DiscardStaged(files, &copy);
  return kept;
}

// Holds ending signals off for as long as it lives.
struct HeldSignals {
  HeldSignals() { HoldEndingSignals(true); }
  ~HeldSignals() { HoldEndingSignals(false); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

// Writes the new content over the destination, set-id bits taken off
// first; after a failure, puts the old content back from `backup`.
// *restored tells whether the old content is back in full.
bool WriteNewContent(FileSystem& files, const StagedFile& result,
                     const InPlace& destination, const StagedFile& backup,
                     bool* restored) {
  const unsigned set_ids = destination.permissions & kSetIdBits;
  // Where the bits cannot be taken off (another user's file), the system
  // takes them off at the first write.
  if (set_ids != 0) {
    files.ApplyPermissions(destination.file,
                           destination.permissions & ~kSetIdBits);
  }
  if (Overwrite(files, result.file.get(), destination.file)) return true;
  *restored = Overwrite(files, backup.file.get(), destination.file) &&
              (set_ids == 0 || files.ApplyPermissions(destination.file,
                                                      destination.permissions));
  return false;
}

}  // namespace

bool CopyBack(FileSystem& files, const StagedFile& result,
              const InPlace& destination, std::string* kept_backup) {
  FileInfo info;
  if (!files.Describe(result.file.get(), &info)) return false;
  // A second run copying over the same file waits here, then backs up
  // what the first left.
  if (!files.Lock(destination.file)) return false;
  StagedFile backup;
  if (!StageBackup(files, destination, &backup)) return false;
  bool copied = false;
  bool restored = true;
  {
    const HeldSignals held;
    copied = files.Reserve(destination.file, info.size) &&
             WriteNewContent(files, result, destination, backup, &restored);
  }
  if (!restored) *kept_backup = KeepBackup(files, &backup);
  DiscardStaged(files, &backup);
  return copied;
}
