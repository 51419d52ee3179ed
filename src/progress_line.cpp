#include "progress_line.h"

#include "console_run.h"
#include "interrupt.h"
#include "output.h"
#include "platform.h"

std::size_t ProgressRoom() {
  if (!CurrentRun().output_is_terminal) return 0;
  const std::size_t columns = TerminalColumns();
  return columns > 1 ? columns - 1 : 0;
}

void ShowProgress(std::string_view line) {
  ConsoleRun& run = CurrentRun();
  if (!run.output_is_terminal) return;
  SendHeldRow();
  ShowTerminalStatus(line);
  run.progress_shown = true;
  EraseOnInterrupt(true);
}

void EraseProgress() {
  ConsoleRun& run = CurrentRun();
  if (!run.progress_shown) return;
  EraseTerminalStatus();
  run.progress_shown = false;
  EraseOnInterrupt(false);
}
