// Saw-tooth transposition: the two-rail rail fence on a typed word.
#ifndef VELMORA_SCIE_H_
#define VELMORA_SCIE_H_

#include <cstddef>
#include <string>

namespace velmora {

// The non-zero bytes of text[0..size) at even positions, then those at odd
// positions, each run in increasing order.
std::string SawTooth(const char* text, std::size_t size);

// The saw-tooth encryption screen. Its output ends without a line end.
void sciecrypte();

}  // namespace velmora

#endif  // VELMORA_SCIE_H_
