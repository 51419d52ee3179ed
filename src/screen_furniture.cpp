/*
 * Writes the fixed parts of a screen, and holds the screen until a key press where input is a
 * terminal.
 */
#include "screen_furniture.h"

#include <string>

#include "input.h"
#include "platform.h"
#include "shown_text.h"
#include "writer.h"

namespace velmora {

void ScreenHeader(int empty_lines) {
  WriteLine("---------------------------");
  WriteLine("Velmora 1.3 by Tandrel");
  WriteLine("---------------------------");
  for (int i = 0; i < empty_lines; ++i) WriteLine();
}

void PromptMarker() { Write(">"); }

void Pause() {
  Write("Appuyez sur une touche pour continuer...");
  SendHeldRow();
  std::string typed_ahead;
  std::string with_key;
  if (InputIsTerminal() && WaitForKeyPress(&typed_ahead, &with_key)) {
    // The key ends the pause; everything else is kept for the answers.
    KeepForNextAnswers(typed_ahead);
    // Handed over after the earlier typing, to follow the order of the keys: if "xyz" came and x
    // is the key, "yz" is kept.
    KeepForNextAnswers(std::string_view(with_key).substr(KeyLength(with_key)));
  }
  WriteLine();
}

}  // namespace velmora
