// The byte shift: every byte plus a key, modulo 256. The Caesar screen and
// the file screens take a key's shift from here; the file screens' byte
// loop shifts whole blocks with ShiftBytes.
#ifndef VELMORA_SHIFT_H_
#define VELMORA_SHIFT_H_

#include <cstddef>
#include <cstdint>

namespace velmora {

// The shift a key stands for: its value modulo 256, between 0 and 255 (for
// a negative key, the low eight bits of its two's-complement form).
constexpr unsigned char KeyShift(std::int32_t key) {
  return static_cast<unsigned char>(static_cast<std::uint32_t>(key) & 0xFFu);
}

// The shift that undoes `shift`.
constexpr unsigned char InverseShift(unsigned char shift) {
  return static_cast<unsigned char>(256u - shift);
}

// Adds shift to every byte of data, modulo 256. A plain loop that the
// compiler turns into vector instructions.
void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift);

}  // namespace velmora

#endif  // VELMORA_SHIFT_H_
