#include "byte_loop.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform.h"
#include "shift.h"

namespace velmora {

namespace {

// Large pages (2 MiB on Linux): the kernel copies into and out of such
// memory faster (bench/file_speed.sh, 256 MiB in /dev/shm, against a build
// whose ring has small pages: 0.82 of its time, medians of 9 paired runs),
// but clearing one on its first use costs more than a small file gains, so
// only the two-stage ring asks for them.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Gives back memory allocated with the alignment it holds.
struct AlignedDelete {
  std::align_val_t alignment;
  void operator()(unsigned char* memory) const {
    ::operator delete[](memory, alignment);
  }
};
using BlockMemory = std::unique_ptr<unsigned char[], AlignedDelete>;

// `count` blocks of kFileBlockSize, owned by one conversion: on large-page
// boundaries and offered as large pages when `large_pages`.
BlockMemory Blocks(std::size_t count, bool large_pages) {
  const std::size_t size = count * kFileBlockSize;
  const std::align_val_t alignment{large_pages ? kLargePage : 4096};
  BlockMemory memory(new (alignment) unsigned char[size],
                     AlignedDelete{alignment});
  if (large_pages) PreferLargePages(memory.get(), size);
  return memory;
}

// The byte loop on one thread: read a block, shift it, write it.
LoopEnd OneStageLoop(FileSystem& files, FileHandle source,
                     FileHandle destination, unsigned char shift,
                     const WrittenCallback& written) {
  const BlockMemory block = Blocks(1, false);
  std::uint64_t total = 0;
  while (true) {
    std::size_t size = 0;
    const Status read = files.Read(source, block.get(), kFileBlockSize, &size);
    if (!read.ok()) return {read, true};
    if (size == 0) return {};
    ShiftBytes(block.get(), size, shift);
    const Status wrote = files.Write(destination, block.get(), size);
    if (!wrote.ok()) return {wrote, false};
    written(total += size);
  }
}

// What the two stages share, under `mutex`. Block i belongs to the reader
// until it is filled, then to the writer until it is written.
struct Ring {
  BlockMemory blocks = Blocks(kRingBlocks, true);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t sizes[kRingBlocks] = {};  // bytes in each filled block
  std::size_t filled = 0;               // blocks filled, not yet written
  bool ended = false;                   // the whole source is read
  bool stopped = false;                 // the writer stage is gone
  LoopEnd failure;                      // the first failure stops both

  bool failed() const { return !failure.status.ok(); }

  unsigned char* Block(std::size_t i) const {
    return blocks.get() + i * kFileBlockSize;
  }
};

// The reader stage: reads blocks of `source` and shifts them, in turn,
// while the ring has room, until the end, a failure, or the writer stage
// stopping.
void ReadStage(FileSystem* files, FileHandle source, unsigned char shift,
               Ring* ring) {
  for (std::size_t i = 0;; i = (i + 1) % kRingBlocks) {
    {
      std::unique_lock<std::mutex> lock(ring->mutex);
      ring->changed.wait(lock, [ring] {
        return ring->filled < kRingBlocks || ring->failed() || ring->stopped;
      });
      if (ring->failed() || ring->stopped) return;
    }
    unsigned char* block = ring->Block(i);
    std::size_t n = 0;
    const Status read = files->Read(source, block, kFileBlockSize, &n);
    if (read.ok() && n > 0) ShiftBytes(block, n, shift);
    const std::lock_guard<std::mutex> lock(ring->mutex);
    if (!read.ok()) {
      if (!ring->failed()) ring->failure = {read, true};
    } else if (n > 0) {
      ring->sizes[i] = n;
      ++ring->filled;
    } else {
      ring->ended = true;
    }
    ring->changed.notify_all();
    if (!read.ok() || n == 0) return;
  }
}

// The writer stage: writes the filled blocks in turn to `destination`,
// until the reader has ended and every block is written, or a failure.
LoopEnd WriteStage(FileSystem& files, FileHandle destination, Ring* ring,
                   const WrittenCallback& written) {
  std::uint64_t total = 0;
  for (std::size_t i = 0;; i = (i + 1) % kRingBlocks) {
    std::size_t size = 0;
    {
      std::unique_lock<std::mutex> lock(ring->mutex);
      ring->changed.wait(lock, [ring] {
        return ring->filled > 0 || ring->ended || ring->failed();
      });
      if (ring->failed()) return ring->failure;
      if (ring->filled == 0) return {};
      size = ring->sizes[i];
    }
    const Status wrote = files.Write(destination, ring->Block(i), size);
    {
      const std::lock_guard<std::mutex> lock(ring->mutex);
      if (!wrote.ok() && !ring->failed()) ring->failure = {wrote, false};
      if (wrote.ok()) --ring->filled;
      ring->changed.notify_all();
      if (!wrote.ok()) return ring->failure;
    }
    written(total += size);
  }
}

// The reader stage's thread, stopped and joined however the writer stage
// ends, an exception included.
struct ReaderThread {
  Ring* ring;
  std::thread thread;

  ~ReaderThread() {
    if (!thread.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(ring->mutex);
      ring->stopped = true;
      ring->changed.notify_all();
    }
    thread.join();
  }
};

// The byte loop on two threads: a reader stage reads and shifts while this
// thread writes, so that the two copies between the kernel and the program
// overlap. One thread when no second one can be started.
LoopEnd TwoStageLoop(FileSystem& files, FileHandle source,
                     FileHandle destination, unsigned char shift,
                     const WrittenCallback& written) {
  Ring ring;
  ReaderThread reader{&ring, {}};
  try {
    // Started with ending signals held, and holding them for good: they
    // reach this thread, the writer, which then writes no more to what the
    // cleanup removes (some FUSE file systems leave stray entries for a
    // file written after it lost its name).
    const HeldEndingSignals held;
    reader.thread = std::thread(ReadStage, &files, source, shift, &ring);
  } catch (const std::system_error&) {
    return OneStageLoop(files, source, destination, shift, written);
  }
  return WriteStage(files, destination, &ring, written);
}

}  // namespace

LoopEnd ByteLoop(FileSystem& files, FileHandle source, FileHandle destination,
                 unsigned char shift, bool two_stages,
                 const WrittenCallback& written) {
  return two_stages ? TwoStageLoop(files, source, destination, shift, written)
                    : OneStageLoop(files, source, destination, shift, written);
}

// Measured on two cores, files in /dev/shm, medians of 41 runs of the loop
// alone: at 1 MiB one thread took 0.37 ms and two 0.43 ms, a difference
// lost in the 7 ms of a whole run of the program; at 2 MiB 0.78 and
// 0.71 ms; at 16 MiB 8.3 and 5.3 ms. A pipe or a device stays on one
// thread: its reader could wait forever for bytes after the writer has
// failed.
bool WorthTwoStages(const FileInfo& source) {
  return source.regular && source.size >= kTwoStageMinimum &&
         std::thread::hardware_concurrency() > 1;
}

}  // namespace velmora
