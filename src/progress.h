// The progress line of a long file conversion.
#ifndef VELMORA_PROGRESS_H_
#define VELMORA_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// "Progression : 42 % - 107,5 Mo sur 256,0 Mo - 812,3 Mo/s", figures
// written the French way, after `seconds` of work with `done` of `total`
// bytes written; without the percentage and the total when the size of
// the source is unknown (0). Where the line is wider than `room`, whole
// fields give way, never part of a figure: the speed first, then the
// sizes, then the word "Progression"; an empty line where nothing fits.
std::string ProgressLine(std::uint64_t done, std::uint64_t total,
                         double seconds, std::size_t room);

// When the progress line of a conversion is next due: once it has run for a
// second, then four times a second.
struct ProgressMeter {
  using Clock = std::chrono::steady_clock;
  std::uint64_t total = 0;  // the size of the source; 0 when unknown
  Clock::time_point start = Clock::now();
  Clock::time_point next = start + std::chrono::seconds(1);
};

// Shows the progress line on the console when it is due, `written` bytes
// having been written so far.
void CountWritten(ProgressMeter* meter, std::uint64_t written);

}  // namespace velmora

#endif  // VELMORA_PROGRESS_H_
