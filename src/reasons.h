// What a user reads on standard error when the file work fails: which file
// and why, as system tools say it ("velmora : NAME : REASON"), in the
// program's unaccented French.
#ifndef VELMORA_REASONS_H_
#define VELMORA_REASONS_H_

#include <string>
#include <string_view>

#include "status.h"

namespace velmora {

// Why `status` failed, in words: "fichier introuvable", "dossier
// introuvable", "permission refusee", "c'est un dossier", "c'est le fichier
// source", "c'est un flux du programme", "nom trop long", "nom avec des
// blancs sans guillemets", "disque plein", "fichier trop grand", "systeme
// de fichiers en lecture seule"; for any other cause "erreur du systeme : "
// and the system's own words for its error.
std::string ReasonText(const Status& status);

// The line on standard error for `name` (already as the terminal may show
// it) and `status`: "velmora : NAME : REASON", with the hint that a name
// with blanks is written in quotes when `more_words` (the path's line held
// more words after it) or the cause is those words. No line end.
std::string ReasonLine(std::string_view name, const Status& status,
                       bool more_words);

}  // namespace velmora

#endif  // VELMORA_REASONS_H_
