#include "progress_line.h"

#include "interrupt.h"
#include "output.h"

namespace velmora {

namespace {

bool shown = false;  // a progress line is on the screen

}  // namespace

std::size_t ProgressRoom() { return StatusRoom(); }

void ShowProgress(std::string_view line) {
  if (StatusRoom() == 0) return;
  ShowStatus(line);
  shown = true;
  EraseOnInterrupt(true);
}

void EraseProgress() {
  if (!shown) return;
  EraseStatus();
  shown = false;
  EraseOnInterrupt(false);
}

}  // namespace velmora
