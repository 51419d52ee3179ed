// Caesar method on byte values: every character code shifted by a key,
// modulo 256.
#ifndef VELMORA_CESAR_H_
#define VELMORA_CESAR_H_

#include <cstddef>
#include <cstdint>

// The shift a key stands for: its value modulo 256, between 0 and 255 (for
// a negative key, the low eight bits of its two's-complement form).
constexpr unsigned char KeyShift(std::int32_t key) {
  return static_cast<unsigned char>(static_cast<std::uint32_t>(key) & 0xFFu);
}

// The shift that undoes `shift`.
constexpr unsigned char InverseShift(unsigned char shift) {
  return static_cast<unsigned char>(256u - shift);
}

// Adds shift to every byte of data, modulo 256: the file screens' byte
// shift. A plain loop that the compiler turns into vector instructions.
void ShiftBytes(unsigned char* data, std::size_t size, unsigned char shift);

// Stores at each position of result the byte of source at that position
// plus shift, modulo 256. Zero bytes mark empty positions: they are never
// shifted, and the same positions of result are set to zero.
void CesarShift(const char* source, char* result, std::size_t size,
                unsigned char shift);

// The Caesar encryption and decryption screens.
void CesarCrypte();
void CesarDecrypte();

#endif  // VELMORA_CESAR_H_
