/*
 * Shifts text bytes by a key modulo 256 and runs the two console screens built on that. Each
 * screen reads a word into a zeroed buffer, then a key, and gives up as soon as either read fails.
 * Both then pass through the same helper, which shifts the buffer and prints the result;
 * decryption differs in applying the inverse shift.
 */
#include "cesar.h"

#include <string>

#include "line_answer.h"
#include "screen_furniture.h"
#include "text_buffer.h"
#include "writer.h"

namespace velmora {

namespace {

// Shifts source into result and writes one byte for each character of the
// source, a result byte of zero included, as the result line.
void WriteShifted(const char* source, char* result, unsigned char shift) {
  CesarShift(source, result, kTextSize, shift);
  std::string line;
  for (std::size_t i = 0; i < kTextSize; ++i) {
    // The test is on the source because a character can shift to zero: 0xFF with shift 1 gives 0,
    // which must still be written.
    if (source[i] != 0) line += result[i];
  }
  WriteResult(line);
  WriteLine();
}

}  // namespace

void CesarShift(const char* source, char* result, std::size_t size,
                unsigned char shift) {
  // The size ends the loop, not a zero byte, so characters after a gap are shifted too and no
  // stale byte stays in result.
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(source[i]);
    // The mask wraps the sum into one byte: 0xFF + 5 is 260, stored as 4.
    result[i] = c == 0 ? '\0' : static_cast<char>((c + shift) & 0xFF);
  }
}

void CesarCrypte() {
  char NoCryptedText[kTextSize] = {};
  ClearScreen();
  ScreenHeader(1);
  WriteLine("Cryptage...");
  WriteLine();
  WriteLine("Tapez un texte a crypter (100 caracteres max, pas d'espaces)");
  WriteLine("Vous pouvez utiliser la touche _ pour simuler des espaces.");
  WriteLine("Si vous entrez un espace, le logiciel bugera...");
  WriteLine();
  if (ReadTextWord(NoCryptedText, kTextSize, AfterWord::kKey) == 0) return;
  WriteLine();
  WriteLine("Entrez une Cle de cryptage(chiffre) : ");
  WriteLine(
      "Pour avoir un texte crypte avec les lettres de l'alphabet, la cle "
      "doit etre comprise entre 1 et 10. Au dela, le texte comprendra des "
      "caracteres inhabituels.");
  Write("Cle : ");
  std::int32_t key = 0;
  if (!ReadTextKey(key)) return;
  WriteLine("Conservez cette cle pour le decryptage...");
  WriteNumber(key);
  WriteLine();
  WriteLine();
  char CryptedText[kTextSize] = {};
  WriteLine();
  WriteLine("Voici votre texte crypte :");
  WriteLine("--------------------------");
  WriteLine();
  WriteShifted(NoCryptedText, CryptedText, KeyShift(key));
  WriteLine();
  WriteLine(
      "Pour le copier, cliquez sur le bouton en haut a gauche de la barre "
      "d'outils (le carre en pointillers) et selectionnez la ligne, puis "
      "faites CTRL + C.");
  WriteLine("Pour coller, dans le Bloc-notes, faites CTRL + V");
  Pause();
  WriteLine();
}

void CesarDecrypte() {
  char NoCryptedText[kTextSize] = {};
  char CryptedText[kTextSize] = {};
  ClearScreen();
  ScreenHeader(1);
  WriteLine("Decryptage");
  WriteLine();
  WriteLine("Tapez un texte deja crypte (100 caracteres max, pas d'espaces)");
  WriteLine("Si vous entrez un espace, le logiciel bugera...");
  WriteLine();
  if (ReadTextWord(CryptedText, kTextSize, AfterWord::kKey) == 0) return;
  Write("Entrez la Cle de decryptage(chiffre) : ");
  std::int32_t key = 0;
  if (!ReadTextKey(key)) return;
  WriteNumber(key);
  WriteLine();
  WriteLine();
  WriteLine();
  WriteLine("Voici votre texte decrypte :");
  WriteLine("----------------------------");
  WriteLine();
  // Adding the inverse shift undoes the encryption: for a shift of 3 it is 253, and 'd' (100) +
  // 253 = 353 wraps to 97, 'a'.
  WriteShifted(CryptedText, NoCryptedText, InverseShift(KeyShift(key)));
}

}  // namespace velmora
