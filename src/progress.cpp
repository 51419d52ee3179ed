#include "progress.h"

#include <algorithm>
#include <cstdio>

#include "console.h"

std::string ProgressLine(std::uint64_t done, std::uint64_t total,
                         double seconds) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  const double megabytes = static_cast<double>(done) / kMegabyte;
  const double rate = seconds > 0 ? megabytes / seconds : 0.0;
  char line[128];
  if (total > 0) {
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    std::snprintf(line, sizeof line,
                  "Progression : %d %% - %.1f Mo sur %.1f Mo - %.1f Mo/s",
                  static_cast<int>(percent), megabytes,
                  static_cast<double>(total) / kMegabyte, rate);
  } else {
    std::snprintf(line, sizeof line, "Progression : %.1f Mo - %.1f Mo/s",
                  megabytes, rate);
  }
  // The program keeps the "C" locale, whose decimal point is a point; a
  // French line has a decimal comma.
  std::string text = line;
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

void CountWritten(ProgressMeter* meter, std::uint64_t written) {
  const ProgressMeter::Clock::time_point now = ProgressMeter::Clock::now();
  if (now < meter->next) return;
  const double seconds =
      std::chrono::duration<double>(now - meter->start).count();
  ShowProgress(ProgressLine(written, meter->total, seconds));
  meter->next = now + std::chrono::milliseconds(250);
}
