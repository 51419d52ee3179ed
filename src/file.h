// File encryption and decryption: every byte shifted by a key, modulo 256,
// into a new file of the same length, with no header and no trace of the key.
#ifndef VELMORA_FILE_H_
#define VELMORA_FILE_H_

#include <cstddef>

// Size of the block the byte loop moves at a time; memory use does not grow
// with the size of the file.
constexpr std::size_t kFileBlockSize = 256 * 1024;

// Adds shift to every byte of data, modulo 256. A plain loop that the
// compiler turns into vector instructions.
void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift);

// The file encryption and decryption screens.
void FileCrypte();
void FileDecrypte();

#endif  // VELMORA_FILE_H_
