// File encryption and decryption: every byte shifted by a key, modulo 256,
// into a new file of the same length, with no header and no trace of the key.
#ifndef VELMORA_FILE_H_
#define VELMORA_FILE_H_

#include "file_system.h"

namespace velmora {

// The file encryption and decryption screens, working on the files of
// `files` (the system's, or in tests one in memory or that fails at will).
// A destination is replaced all or nothing, on the road replace.h chooses
// for it: the bytes staged in a temporary file (beside it, or in the
// temporary folder where it must be copied over in place) that takes its
// place only once complete; a device or a pipe written as they come.
void FileCrypte(FileSystem& files);
void FileDecrypte(FileSystem& files);

}  // namespace velmora

#endif  // VELMORA_FILE_H_
