/*
 * Puts a failed file operation into words: the cause picks a fixed phrase or the system's own
 * error text, and ReasonLine sets the result after the program's and the file's names.
 */
#include "reasons.h"

#include "file_system.h"

namespace velmora {

std::string ReasonText(const Status& status) {
  switch (status.cause()) {
    case Cause::kNotFound: return "fichier introuvable";
    case Cause::kFolderNotFound: return "dossier introuvable";
    case Cause::kPermission: return "permission refusee";
    case Cause::kIsFolder: return "c'est un dossier";
    case Cause::kSourceItself: return "c'est le fichier source";
    case Cause::kOwnStream: return "c'est un flux du programme";
    case Cause::kNameTooLong: return "nom trop long";
    case Cause::kUnquotedBlanks: return "nom avec des blancs sans guillemets";
    case Cause::kNoSpace: return "disque plein";
    case Cause::kTooLarge: return "fichier trop grand";
    case Cause::kReadOnly: return "systeme de fichiers en lecture seule";
    // Starts like the fallback below, but its words are fixed and do not come from status.error().
    case Cause::kShortRead:
      return "erreur du systeme : le fichier a rendu moins d'octets qu'il "
             "n'en contient";
    // Causes with no phrase here, such as kExists or kBusy, go on to the system's text.
    default: break;
  }
  return "erreur du systeme : " + SystemErrorText(status.error());
}

std::string ReasonLine(std::string_view name, const Status& status,
                       bool more_words) {
  std::string line = "velmora : ";
  line += name;
  line += " : ";
  line += ReasonText(status);
  // One test for both conditions, so the hint is added once even when both hold.
  if (more_words || status.cause() == Cause::kUnquotedBlanks) {
    line += " (un nom avec des blancs s'ecrit entre guillemets)";
  }
  return line;
}

}  // namespace velmora
