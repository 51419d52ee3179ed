// The progress line of a long conversion: on a terminal only, shown in
// place, never wider than the terminal, and gone without a trace when
// erased, interrupted or not, whatever the terminal did meanwhile (it
// narrowed and re-flowed the line, it echoed Ctrl+C on it).
#ifndef VELMORA_PROGRESS_LINE_H_
#define VELMORA_PROGRESS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// "Progression : 42 % - 107,5 Mo sur 256,0 Mo - 812,3 Mo/s", figures
// written the French way, after `seconds` of work with `done` of `total`
// bytes written; without the percentage and the total when the size of
// the source is unknown (0). Where the line is wider than `room`, whole
// fields give way, never part of a figure: the speed first, then the
// sizes, then the word "Progression"; an empty line where nothing fits.
std::string ProgressLine(std::uint64_t done, std::uint64_t total,
                         double seconds, std::size_t room);

// Shows `line`, at most writer.h's ProgressRoom() wide, in place of the
// previous progress line.
void ShowProgress(std::string_view line);

// Blanks the progress line, if one is shown, and leaves the cursor at its
// start, so that the screen reads as if it had never been there.
void EraseProgress();

}  // namespace velmora

#endif  // VELMORA_PROGRESS_LINE_H_
