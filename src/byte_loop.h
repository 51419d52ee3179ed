// The byte loop of the file screens: every byte of a source shifted into a
// destination, in blocks, on one thread or two.
#ifndef VELMORA_BYTE_LOOP_H_
#define VELMORA_BYTE_LOOP_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "file_system.h"
#include "status.h"

namespace velmora {

// Size of the block the byte loop moves at a time, and the number of blocks
// between its two stages: memory use does not grow with the size of the
// file.
constexpr std::size_t kFileBlockSize = std::size_t{256} * 1024;
constexpr std::size_t kRingBlocks = 8;

// The smallest source that the byte loop moves on two threads.
constexpr std::uint64_t kTwoStageMinimum = std::uint64_t{1} << 20;

// How the byte loop ended: its first failure, if one stopped it, and
// whether it met it reading the source (else writing the destination).
struct LoopEnd {
  Status status;
  bool in_source = false;
};

// Told the count of bytes written so far, after each block.
using WrittenCallback = std::function<void(std::uint64_t written)>;

// Moves every byte of `source` to `destination` through `files`, which
// both stages call at once, shifted. With `two_stages`, a second thread reads
// and shifts while this one writes, through a ring of kRingBlocks blocks; the
// first failure of either stops both, and no thread outlives the call.
LoopEnd ByteLoop(FileSystem& files, FileHandle source, FileHandle destination,
                 unsigned char shift, bool two_stages,
                 const WrittenCallback& written);

// Whether a second thread pays for itself on `source`.
bool WorthTwoStages(const FileInfo& source);

}  // namespace velmora

#endif  // VELMORA_BYTE_LOOP_H_
