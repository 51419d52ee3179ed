/*
 * Copies a set length between two handles, block by block at explicit offsets, and picks the
 * handle that a staged file is read back through.
 */
#include "exact_copy.h"

#include <algorithm>
#include <memory>

#include "byte_loop.h"

namespace velmora {

Status CopyExactly(FileSystem& files, FileHandle from, FileHandle to,
                   std::uint64_t length) {
  const std::unique_ptr<unsigned char[]> block(
      new unsigned char[kFileBlockSize]);
  std::uint64_t offset = 0;
  while (offset < length) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(kFileBlockSize, length - offset));
    std::size_t read = 0;
    const Status got = files.ReadAt(from, offset, block.get(), wanted, &read);
    if (!got.ok()) return got;
    // Without this, a source that ends early would loop forever, as `offset` would no longer move.
    if (read == 0) return Status::Refused(Cause::kShortRead);
    const Status written = files.WriteAt(to, offset, block.get(), read);
    if (!written.ok()) return written;
    // Advances by what was read, not by `wanted`: a short read is continued on the next turn.
    offset += read;
  }
  return Status();
}

ReadBack::ReadBack(FileSystem& files, const StagedFile& staged)
    : writer_(staged.file.get()) {
  FileHandle again = kNoFile;
  // A failure here is not reported: `fresh_` stays closed and get() gives `writer_`.
  if (files.OpenAgain(staged.file.get(), staged.path.c_str(), &again).ok()) {
    fresh_ = OwnedFile(files, again);
  }
}

}  // namespace velmora
