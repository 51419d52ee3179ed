// Caesar method on byte values: every character code shifted by a key,
// modulo 256.
#ifndef VELMORA_CESAR_H_
#define VELMORA_CESAR_H_

#include <cstddef>

#include "shift.h"

namespace velmora {

// Stores at each position of result the byte of source at that position
// plus shift, modulo 256. Zero bytes mark empty positions: they are never
// shifted, and the same positions of result are set to zero.
void CesarShift(const char* source, char* result, std::size_t size,
                unsigned char shift);

// The Caesar encryption and decryption screens.
void CesarCrypte();
void CesarDecrypte();

}  // namespace velmora

#endif  // VELMORA_CESAR_H_
