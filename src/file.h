// File encryption and decryption: every byte shifted by a key, modulo 256.
#ifndef VELMORA_FILE_H_
#define VELMORA_FILE_H_

void FileCrypte();
void FileDecrypte();

#endif  // VELMORA_FILE_H_
