// When a long file conversion shows its progress line (progress_line.h).
#ifndef VELMORA_PROGRESS_H_
#define VELMORA_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace velmora {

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
