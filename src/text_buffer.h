// The buffers that the text screens read a typed word into.
#ifndef VELMORA_TEXT_BUFFER_H_
#define VELMORA_TEXT_BUFFER_H_

#include <cstddef>

namespace velmora {

// Positions of a text buffer: a longer word is cut to its first ones.
constexpr std::size_t kTextSize = 100;

}  // namespace velmora

#endif  // VELMORA_TEXT_BUFFER_H_
