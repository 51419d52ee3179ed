// File encryption and decryption: every byte shifted by a key, modulo 256,
// into a new file of the same length, with no header and no trace of the key.
#ifndef VELMORA_FILE_H_
#define VELMORA_FILE_H_

#include <cstddef>
#include <cstdint>

#include "platform.h"

// Size of the block the byte loop moves at a time, and the number of blocks
// between its two stages: memory use does not grow with the size of the
// file.
constexpr std::size_t kFileBlockSize = std::size_t{256} * 1024;
constexpr std::size_t kRingBlocks = 8;

// The smallest source that the byte loop moves on two threads.
constexpr std::uint64_t kTwoStageMinimum = std::uint64_t{1} << 20;

// The calls through which the file screens reach their files: the
// platform's own (PlatformFileCalls), unless a test or the fuzzer swaps
// some of them, to confine the screens to a folder or to inject failures.
struct FileCalls {
  FileHandle (*open_for_reading)(const char* path);
  FileHandle (*open_for_writing)(const char* path, OpenError* error);
  FileHandle (*create_new)(const char* path, OpenError* error);
  long (*read)(FileHandle file, unsigned char* data, std::size_t size);
  bool (*write)(FileHandle file, const unsigned char* data, std::size_t size);
  bool (*close)(FileHandle file);
  bool (*rename)(const char* from, const char* to);
};
FileCalls PlatformFileCalls();
void SetFileCalls(const FileCalls& calls);

// How the byte loop ended: the first failure, when one stopped it.
enum LoopResult { kLoopDone, kLoopReadError, kLoopWriteError };

// Moves every byte of `source` to `destination` through the file calls,
// shifted, showing its progress on a terminal; `total` is the size of the
// source (0: unknown). With `two_stages`, a second thread reads and shifts
// while this one writes, through a ring of kRingBlocks blocks; the first
// failure of either stops both.
LoopResult ByteLoop(FileHandle source, FileHandle destination,
                    unsigned char shift, std::uint64_t total, bool two_stages);

// The file encryption and decryption screens. A destination is replaced
// all or nothing: the bytes go to a temporary file beside it, which takes
// its place only once complete.
void FileCrypte();
void FileDecrypte();

#endif  // VELMORA_FILE_H_
