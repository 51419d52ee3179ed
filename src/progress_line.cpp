#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "interrupt.h"
#include "writer.h"

namespace velmora {

namespace {

// A figure of megabytes with one decimal, written the French way: the
// program keeps the "C" locale, whose decimal point is a point.
std::string Megabytes(double megabytes) {
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.1f", megabytes);
  std::string text = figure;
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

bool shown = false;  // a progress line is on the screen

}  // namespace

std::string ProgressLine(std::uint64_t done, std::uint64_t total,
                         double seconds, std::size_t room) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  const double megabytes = static_cast<double>(done) / kMegabyte;
  const std::string rate =
      " - " + Megabytes(seconds > 0 ? megabytes / seconds : 0.0) + " Mo/s";
  std::string part;  // the percentage, or the size written
  std::string sizes;
  if (total > 0) {
    const std::uint64_t percent = done >= total ? 100 : done * 100 / total;
    part = std::to_string(percent) + " %";
    sizes = " - " + Megabytes(megabytes) + " Mo sur " +
            Megabytes(static_cast<double>(total) / kMegabyte) + " Mo";
  } else {
    part = Megabytes(megabytes) + " Mo";
  }
  // The forms, widest first: each drops a whole field of the one before.
  std::string with_sizes = "Progression : ";
  with_sizes += part;
  with_sizes += sizes;
  std::string full = with_sizes;
  full += rate;
  const std::string forms[] = {full, with_sizes, "Progression : " + part, part};
  const auto* const fits = std::find_if(
      std::begin(forms), std::end(forms),
      [room](const std::string& form) { return form.size() <= room; });
  return fits == std::end(forms) ? std::string() : *fits;
}

void ShowProgress(std::string_view line) {
  if (ProgressRoom() == 0) return;
  WriteProgressLine(line);
  shown = true;
  EraseOnInterrupt(true);
}

void EraseProgress() {
  if (!shown) return;
  EraseProgressLine();
  shown = false;
  EraseOnInterrupt(false);
}

}  // namespace velmora
