// File encryption and decryption: every byte shifted by a key, modulo 256,
// into a new file of the same length, with no header and no trace of the key.
#ifndef VELMORA_FILE_H_
#define VELMORA_FILE_H_

#include <cstddef>

#include "platform.h"

// Size of the block the byte loop moves at a time; memory use does not grow
// with the size of the file.
constexpr std::size_t kFileBlockSize = std::size_t{256} * 1024;

// Adds shift to every byte of data, modulo 256. A plain loop that the
// compiler turns into vector instructions.
void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift);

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

// The file encryption and decryption screens. A destination is replaced
// all or nothing: the bytes go to a temporary file beside it, which takes
// its place only once complete.
void FileCrypte();
void FileDecrypte();

#endif  // VELMORA_FILE_H_
