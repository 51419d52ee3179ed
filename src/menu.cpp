#include "menu.h"

#include <cstdint>

#include "cesar.h"
#include "input.h"
#include "scie.h"
#include "screen_furniture.h"
#include "writer.h"

namespace velmora {

void SousMenuTextC() {
  std::int32_t choice = 0;
  ClearScreen();
  ScreenHeader(2);
  WriteLine("Choisissez une methode de cryptage :");
  WriteLine();
  WriteLine("  1) Methode de Cesar (securite : -)");
  WriteLine("  2) Transposition en dents de scie (securite : +)");
  WriteLine("  0) Retour");
  PromptMarker();
  ReadNumber(choice);  // no number leaves choice at 0: back to the main loop
  if (choice == 1) {
    CesarCrypte();
  } else if (choice == 2) {
    sciecrypte();
  }
}

void SousMenuTextD() {
  std::int32_t choice = 0;
  ClearScreen();
  ScreenHeader(2);
  WriteLine("Choisissez une methode de decryptage :");
  WriteLine();
  WriteLine("  1) Methode de Cesar");
  WriteLine("  2) Transposition en dents de scie");
  WriteLine("  0) Retour");
  PromptMarker();
  ReadNumber(choice);  // no number leaves choice at 0: back to the main loop
  if (choice == 1) {
    CesarDecrypte();
  } else if (choice == 2) {
    WriteLine("pas encore!!");
  }
}

}  // namespace velmora
