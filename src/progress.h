// The progress line of a long file conversion.
#ifndef VELMORA_PROGRESS_H_
#define VELMORA_PROGRESS_H_

#include <cstdint>
#include <string>

// "Progression : 42 % - 107,5 Mo sur 256,0 Mo - 812,3 Mo/s", figures
// written the French way, after `seconds` of work with `done` of `total`
// bytes written; without the percentage and the total when the size of
// the source is unknown (0).
std::string ProgressLine(std::uint64_t done, std::uint64_t total,
                         double seconds);

#endif  // VELMORA_PROGRESS_H_
