// The furniture of the screens: the banner, the prompt marker and the
// pause. Clearing is the writer's (writer.h's ClearScreen).
#ifndef VELMORA_SCREEN_FURNITURE_H_
#define VELMORA_SCREEN_FURNITURE_H_

namespace velmora {

// The three banner lines, then empty_lines empty lines.
void ScreenHeader(int empty_lines);

// ">" written just before an answer is read.
void PromptMarker();

// Waits for a key press on a terminal (never off one), with its own prompt.
// The pause takes that one key: whatever arrives with it, or was typed
// before it, stays in the input for the next answers.
void Pause();

}  // namespace velmora

#endif  // VELMORA_SCREEN_FURNITURE_H_
