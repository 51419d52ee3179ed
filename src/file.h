// File encryption and decryption: every byte shifted by a key, modulo 256,
// into a new file of the same length, with no header and no trace of the key.
#ifndef VELMORA_FILE_H_
#define VELMORA_FILE_H_

#include <cstddef>
#include <cstdio>

// Size of the block the byte loop moves at a time; memory use does not grow
// with the size of the file.
constexpr std::size_t kFileBlockSize = std::size_t{256} * 1024;

// Adds shift to every byte of data, modulo 256. A plain loop that the
// compiler turns into vector instructions.
void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift);

// How the file screens open their files. The platform's own functions are
// used unless a test or the fuzzer swaps them, to confine the screens to a
// folder or to inject failures.
using OpenForReadingFunction = std::FILE* (*)(const char* path);
using OpenForWritingFunction = std::FILE* (*)(const char* path,
                                              std::FILE* source,
                                              bool* regular);
void SetFileOpeners(OpenForReadingFunction open_for_reading,
                    OpenForWritingFunction open_for_writing);

// The file encryption and decryption screens.
void FileCrypte();
void FileDecrypte();

#endif  // VELMORA_FILE_H_
