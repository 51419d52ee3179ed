#include "path_completion.h"

#include <algorithm>

#include "path_names.h"
#include "shown_text.h"

namespace velmora {

namespace {

// Whether `c`, in a name, can be typed so that a path answer reads it
// back: inside quotes, all but a line end and the quote itself; outside,
// all but whitespace other than the blank and the tab, which are escaped
// where escapes are read.
bool CanBeTyped(char c, char quote, const PathSyntax& syntax) {
  if (c == '\n') return false;
  if (quote != '\0') return c != quote;
  return !IsWhitespace(c) ||
         (syntax.backslash_escapes && (c == ' ' || c == '\t'));
}

bool CanBeTyped(std::string_view name, char quote, const PathSyntax& syntax) {
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return CanBeTyped(c, quote, syntax); });
}

// `text`, part of a name that can be typed, as it must be typed: behind a
// backslash where a path answer reads one, as it is inside quotes.
std::string Typed(std::string_view text, char quote, const PathSyntax& syntax) {
  std::string typed;
  for (const char c : text) {
    if (quote == '\0' && syntax.backslash_escapes && IsEscapedInPaths(c)) {
      typed += '\\';
    }
    typed += c;
  }
  return typed;
}

std::size_t SharedLength(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

Completion Complete(const TypedPath& typed,
                    const std::vector<FolderEntry>& entries,
                    const PathSyntax& syntax) {
  // A backslash typed last escapes what comes next: nothing to complete.
  if (typed.escape_pending) return {};
  const std::string prefix =
      typed.name.substr(Folder(typed.name, kCompletedSeparators).size());
  std::vector<const FolderEntry*> fitting;
  for (const FolderEntry& entry : entries) {
    if (entry.name == "." || entry.name == ".." ||
        entry.name.compare(0, prefix.size(), prefix) != 0 ||
        (entry.name[0] == '.' && prefix.empty())) {
      continue;
    }
    if (CanBeTyped(entry.name, typed.quote, syntax)) {
      fitting.push_back(&entry);
    }
  }
  Completion completion;
  if (fitting.empty()) return completion;
  std::size_t shared = fitting[0]->name.size();
  for (const FolderEntry* entry : fitting) {
    shared = std::min(shared, SharedLength(fitting[0]->name, entry->name));
    completion.choices.push_back(entry->name + (entry->folder ? "/" : ""));
  }
  completion.insert = Typed(std::string_view(fitting[0]->name)
                                .substr(prefix.size(), shared - prefix.size()),
                            typed.quote, syntax);
  if (fitting.size() == 1) {
    completion.choices.clear();
    if (fitting[0]->folder) {
      completion.insert += '/';
    } else if (typed.quote != '\0') {
      completion.insert += typed.quote;
    }
  }
  std::sort(completion.choices.begin(), completion.choices.end());
  return completion;
}

std::string ListedFolder(FileSystem& files, const TypedPath& typed) {
  const std::string folder = Folder(typed.name, kCompletedSeparators);
  return typed.home_prefix > 0 && typed.home_prefix < folder.size()
             ? WithHomeFolder(files, folder, typed.home_prefix)
             : folder;
}

Completion CompleteFrom(FileSystem& files, const TypedPath& typed,
                        const PathSyntax& syntax, Status* listing) {
  *listing = Status();
  std::string home;
  if (typed.home_prefix > 0 && typed.home_prefix == typed.name.size() &&
      files.HomeFolder(std::string_view(typed.name).substr(1), &home)) {
    return {"/", {}};
  }
  const std::string folder = Folder(typed.name, kCompletedSeparators);
  std::vector<FolderEntry> entries;
  *listing = files.ListFolder(
      ListedFolder(files, typed).c_str(),
      std::string_view(typed.name).substr(folder.size()), &entries);
  if (!listing->ok()) return Completion();
  return Complete(typed, entries, syntax);
}

std::vector<std::string> ChoiceRows(const std::vector<std::string>& choices,
                                    std::size_t columns,
                                    TerminalCharacters characters) {
  std::vector<std::string> shown;
  std::vector<std::size_t> widths;
  std::size_t widest = 0;
  for (const std::string& choice : choices) {
    shown.push_back(ShownName(choice, characters));
    // A terminal of one byte a character gives each byte a column.
    widths.push_back(characters == TerminalCharacters::kUtf8
                         ? TextColumns(shown.back())
                         : shown.back().size());
    widest = std::max(widest, widths.back());
  }
  const std::size_t width = widest + 2;
  const std::size_t across = std::max<std::size_t>(1, columns / width);
  const std::size_t rows = (choices.size() + across - 1) / across;
  std::vector<std::string> lines(rows);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    std::string& line = lines[i % rows];
    if (i >= rows) line.append(width - widths[i - rows], ' ');
    line += shown[i];
  }
  return lines;
}

}  // namespace velmora
