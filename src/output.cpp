#include "output.h"

#include <ostream>
#include <string>

#include "console_run.h"
#include "platform.h"
#include "terminal_text.h"

namespace {

// The longest row held for the editor: far more than any prompt.
constexpr std::size_t kMaxHeldRow = 1024;

// Writes `size` bytes at once. A failure is remembered, and the dialogue
// goes on.
void SendNow(const char* data, std::size_t size) {
  ConsoleRun& run = CurrentRun();
  if (run.stream_output == nullptr) {
    if (!WriteStandardOutput(data, size)) run.output_lost = true;
    return;
  }
  run.stream_output->write(data, static_cast<std::streamsize>(size));
  run.stream_output->flush();
  if (!run.stream_output->good()) {
    run.output_lost = true;
    run.stream_output->clear();
  }
}

// Sends `size` bytes on their way: at once, or up to their last line end
// with the rest held for the editor.
void Send(const char* data, std::size_t size) {
  ConsoleRun& run = CurrentRun();
  if (!run.line_editing) {
    SendNow(data, size);
    return;
  }
  std::string& held = run.held_row;
  held.append(data, size);
  const std::size_t line_end = held.rfind('\n');
  if (line_end != std::string::npos) {
    SendNow(held.data(), line_end + 1);
    held.erase(0, line_end + 1);
  }
  if (held.size() > kMaxHeldRow) SendHeldRow();
}

}  // namespace

void Write(std::string_view text) { Send(text.data(), text.size()); }

void WriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  Send(line.data(), line.size());
}

void WriteByte(unsigned char byte) {
  const char c = static_cast<char>(byte);
  Send(&c, 1);
}

void WriteNumber(std::int32_t value) { Write(std::to_string(value)); }

void WriteLatin1Line(std::string_view text) {
  if (CurrentRun().output_is_terminal) {
    SendHeldRow();
    WriteToTerminal(text);
    WriteLine();
  } else {
    WriteLine(text);
  }
}

void ReportFailure(std::string_view message) {
  WriteLine(message);
  CurrentRun().failure_reported = true;
}

bool FailureReported() { return CurrentRun().failure_reported; }

bool ReportLostOutput() {
  if (!CurrentRun().output_lost) return false;
  WriteErrorLine("velmora : la sortie standard n'a pas pu etre ecrite.");
  return true;
}

void WriteErrorLine(std::string_view line) {
  StandardError() << line << std::endl;
}

std::string ShownOnError(std::string_view name) {
  return CurrentRun().error_is_terminal ? ShownName(name) : std::string(name);
}

std::string_view HeldRow() { return CurrentRun().held_row; }

void ForgetHeldRow() { CurrentRun().held_row.clear(); }

void SendHeldRow() {
  std::string& held = CurrentRun().held_row;
  if (held.empty()) return;
  SendNow(held.data(), held.size());
  held.clear();
}
