/*
 * Turns a running byte count into a progress line, dropping calls that come too early.
 */
#include "progress.h"

#include "progress_line.h"
#include "writer.h"

namespace velmora {

void CountWritten(ProgressMeter* meter, std::uint64_t written) {
  const ProgressMeter::Clock::time_point now = ProgressMeter::Clock::now();
  if (now < meter->next) return;
  // Counted from now, not from the old due time: a late call causes no burst.
  meter->next = now + std::chrono::milliseconds(250);
  const std::size_t room = ProgressRoom();
  if (room == 0) return;
  const double seconds =
      std::chrono::duration<double>(now - meter->start).count();
  ShowProgress(ProgressLine(written, meter->total, seconds, room));
}

}  // namespace velmora
