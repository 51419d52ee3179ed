// Where the console's output goes: the process's standard output and
// error, a terminal or not, or in tests a fake one. The console's writer
// (writer.h) is the one caller: every byte the program writes goes through
// one of these calls.
#ifndef VELMORA_TERMINAL_H_
#define VELMORA_TERMINAL_H_

#include <cstddef>
#include <string_view>

namespace velmora {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes bytes to standard output as they are (Windows: in its text
  // mode, line ends as CR LF). False when they could not all be written.
  virtual bool Write(std::string_view bytes) = 0;

  // Writes characters, given in UTF-8, as the terminal shows characters:
  // their bytes at a UTF-8 terminal; in the Windows console, through its
  // wide-character call, whatever its code page. Only called where
  // standard output shows characters.
  virtual bool WriteCharacters(std::string_view utf8) = 0;

  // Writes bytes to standard error (the Windows console: as characters,
  // the bytes being UTF-8).
  virtual bool WriteError(std::string_view bytes) = 0;

  // Erases the display and its scrollback and puts the cursor at the top
  // left. Only called where standard output is a terminal.
  virtual bool Clear() = 0;

  // The terminal's width in columns: 80 when unknown.
  virtual std::size_t Columns() = 0;

  // Shows `text`, one row, in place of the progress line shown before, and
  // leaves the cursor at its start, so that whatever the terminal does
  // meanwhile (narrowing and re-flowing it onto more rows, echoing a key
  // on it) EraseProgressLine clears it all and no more. Only called where
  // standard output is a terminal.
  virtual bool ShowProgressLine(std::string_view text) = 0;
  virtual bool EraseProgressLine() = 0;
};

// The process's standard output and error: their system calls and no
// more. Implemented by the platform's source (platform_posix.cpp,
// platform_windows.cpp).
class SystemTerminal final : public Terminal {
 public:
  bool Write(std::string_view bytes) override;
  bool WriteCharacters(std::string_view utf8) override;
  bool WriteError(std::string_view bytes) override;
  bool Clear() override;
  std::size_t Columns() override;
  bool ShowProgressLine(std::string_view text) override;
  bool EraseProgressLine() override;
};

}  // namespace velmora

#endif  // VELMORA_TERMINAL_H_
