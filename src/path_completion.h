// Tab completion of a file name in a path answer: what the path being
// typed names so far, and what completing it writes, so that every name
// written reads back, as a path answer, as the file it names.
#ifndef VELMORA_PATH_COMPLETION_H_
#define VELMORA_PATH_COMPLETION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "path_answer.h"
#include "shown_text.h"
#include "status.h"

namespace velmora {

struct Completion {
  // Written at the cursor: the rest of the one name that fits, with "/"
  // after a folder and the closing quote after a file named in quotes; or
  // what all the names that fit share beyond what is typed.
  std::string insert;
  // The names that fit, sorted, folders with their "/", when several do.
  std::vector<std::string> choices;
};

// The folder whose names complete a path typed: its path up to the last
// "/" (path_names.h's Folder), empty for the current folder.
inline constexpr std::string_view kCompletedSeparators = "/";

// Completes `typed` from `entries`, the names in its folder; nothing where
// it ends with a backslash that escapes what comes next. Names starting
// with a dot fit only a name typed with its dot. A name that
// cannot be written so that it reads back (a line end in it, say) is
// passed over.
Completion Complete(const TypedPath& typed,
                    const std::vector<FolderEntry>& entries,
                    const PathSyntax& syntax);

// The folder whose names complete `typed`, as `files` finds it: its "~"
// read as the home folder, as a path answer reads it.
std::string ListedFolder(FileSystem& files, const TypedPath& typed);

// Completes `typed` from the names in its folder as `files` lists them;
// a home folder typed as "~" or "~name" alone gets its "/". A listing that
// fails completes nothing, and `*listing` says why.
Completion CompleteFrom(FileSystem& files, const TypedPath& typed,
                        const PathSyntax& syntax, Status* listing);

// `choices` as a terminal that reads `characters` shows them
// (shown_text.h's ShownName: no control character reaches it), in
// columns, down then across, each column as wide as the widest choice and
// two blanks, within `columns` columns: the rows.
std::vector<std::string> ChoiceRows(const std::vector<std::string>& choices,
                                    std::size_t columns,
                                    TerminalCharacters characters);

}  // namespace velmora

#endif  // VELMORA_PATH_COMPLETION_H_
