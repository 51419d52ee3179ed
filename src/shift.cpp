/*
 * Shifts a block of bytes in place, wrapping past 255 to 0.
 */
#include "shift.h"

namespace velmora {

void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift) {
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<unsigned char>(data[i] + shift);
  }
}

}  // namespace velmora
