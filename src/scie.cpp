#include "scie.h"

#include "line_answer.h"
#include "screen_furniture.h"
#include "text_buffer.h"
#include "writer.h"

namespace velmora {

std::string SawTooth(const char* text, std::size_t size) {
  std::string result;
  for (std::size_t start : {0, 1}) {
    for (std::size_t i = start; i < size; i += 2) {
      const char CC = text[i];
      if (CC != 0) result += CC;
    }
  }
  return result;
}

void sciecrypte() {
  // French spelling, unlike the file screens' "Initialization...": the
  // screen text is kept as it is.
  WriteLine("Initialisation...");
  char NCC[kTextSize] = {};
  ClearScreen();
  ScreenHeader(1);
  WriteLine("Tapez le texte a crypter (max 100 caracteres) :");
  PromptMarker();
  if (ReadTextWord(NCC, kTextSize, AfterWord::kNothing) == 0) return;
  WriteLine();
  WriteLine();
  WriteLine("Voici le texte crypte :");
  WriteLine();
  WriteResult(SawTooth(NCC, kTextSize));
}

}  // namespace velmora
