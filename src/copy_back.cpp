#include "copy_back.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "file_calls.h"
#include "platform.h"

namespace {

constexpr std::size_t kCopyBlock = std::size_t{256} * 1024;

// Copies `from` into `to`, both from their start: the count of bytes
// copied, or nothing on a failure.
std::optional<std::uint64_t> CopyAll(FileHandle from, FileHandle to) {
  const std::unique_ptr<unsigned char[]> block(new unsigned char[kCopyBlock]);
  std::uint64_t offset = 0;
  while (true) {
    const long n = Fs().read_at(from, offset, block.get(), kCopyBlock);
    if (n < 0) return std::nullopt;
    if (n == 0) return offset;
    const auto size = static_cast<std::size_t>(n);
    if (!Fs().write_at(to, offset, block.get(), size)) return std::nullopt;
    offset += size;
  }
}

// Copies `from` over `to` and gives `to` that length, written through.
bool Overwrite(FileHandle from, FileHandle to) {
  const std::optional<std::uint64_t> copied = CopyAll(from, to);
  return copied && Fs().set_length(to, *copied) && Fs().sync(to);
}

// Stages the old content of the file at `path`, which must be the file
// open as `destination`, in `folder`.
bool StageBackup(FileHandle destination, const std::string& path,
                 const std::string& folder, StagedFile* backup) {
  const OwnedFile old(Fs().open_for_reading(path.c_str()));
  FileInfo opened;
  FileInfo written;
  if (!old.is_open() || !Fs().describe(old.get(), &opened) ||
      !Fs().describe(destination, &written) || !SameFile(opened, written)) {
    return false;
  }
  OpenError error = kOpenFailed;
  return CreateStaged(folder, path, kToReadBack, backup, &error) &&
         CopyAll(old.get(), backup->file.get()).has_value();
}

// Holds ending signals off for as long as it lives.
struct HeldSignals {
  HeldSignals() { HoldEndingSignals(true); }
  ~HeldSignals() { HoldEndingSignals(false); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

}  // namespace

bool CopyBack(const StagedFile& result, FileHandle destination,
              const std::string& path, const std::string& backup_folder) {
  FileInfo info;
  if (!Fs().describe(result.file.get(), &info)) return false;
  StagedFile backup;
  bool done = StageBackup(destination, path, backup_folder, &backup);
  if (done) {
    const HeldSignals held;
    done = Fs().reserve(destination, info.size);
    if (done && !Overwrite(result.file.get(), destination)) {
      Overwrite(backup.file.get(), destination);
      done = false;
    }
  }
  DiscardStaged(&backup);
  return done;
}
