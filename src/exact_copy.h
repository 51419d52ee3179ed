// Copying the bytes of a staged file exactly, read back through a handle
// of its own: some FUSE file systems give back fewer bytes, or stale ones,
// through the handle that wrote them, and a copy is never taken for
// complete short of its length.
#ifndef VELMORA_EXACT_COPY_H_
#define VELMORA_EXACT_COPY_H_

#include <cstdint>

#include "file_system.h"
#include "owned_file.h"
#include "staging.h"

namespace velmora {

// Copies exactly the first `length` bytes of `from` into `to`, both from
// their start. Fails when `from` gives back fewer bytes than that
// (Cause::kShortRead).
Status CopyExactly(FileSystem& files, FileHandle from, FileHandle to,
                   std::uint64_t length);

// A staged file, complete, read back through a handle of its own, which
// sees everything written to it; where none can be had, through the one
// that wrote it.
class ReadBack {
 public:
  ReadBack(FileSystem& files, const StagedFile& staged);
  FileHandle get() const { return fresh_.is_open() ? fresh_.get() : writer_; }

 private:
  OwnedFile fresh_;
  FileHandle writer_;
};

}  // namespace velmora

#endif  // VELMORA_EXACT_COPY_H_
