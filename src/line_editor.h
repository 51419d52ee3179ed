// Line editing of the answers typed at a terminal: the arrows, Home and
// End, the usual emacs keys, the lines typed earlier in the run on Up and
// Down, and at a path answer Tab completing file names. One source file per
// platform implements this header (line_editor_posix.cpp, with the
// editline library; line_editor_windows.cpp, where the console edits the
// line itself and hands it over as Unicode characters); CMake picks one.
// The characters the editor draws go through the console's writer
// (writer.h). One exception, on Windows: Tab moves the console's cursor back
// to where the line starts and blanks the cells a longer line leaves, with
// the console's own calls (line_editor_windows.cpp, ShowInstead), because
// the console edits that line itself and only it knows where each of its
// characters lies.
#ifndef VELMORA_LINE_EDITOR_H_
#define VELMORA_LINE_EDITOR_H_

#include <memory>
#include <string>
#include <string_view>

#include "answer_kind.h"
#include "file_system.h"

namespace velmora {

struct LineEditor;
struct LineEditorCloser {
  void operator()(LineEditor* editor) const;
};
// One editor for a run, closed once.
using LineEditorHandle = std::unique_ptr<LineEditor, LineEditorCloser>;

// Whether answers are typed with line editing: POSIX, standard input and
// output are terminals and the terminal echoes what is typed; Windows,
// standard input is a console.
bool LineEditingWanted();

// An editor for standard input and output, whose Tab lists folders
// through `files` (none: Tab completes nothing); none when it cannot be
// had. Reads no configuration and keeps no history file.
LineEditorHandle OpenLineEditor(FileSystem* files);

// Reads one line typed with editing, for an answer of `kind`, into
// `*line`, its line end included: exactly the bytes typed, as edited
// (Windows: the characters typed, in UTF-8). `prompt` is the start of the
// terminal's current row, which the editor writes first, once the terminal
// is in its hands, and again with the line whenever it draws the line again
// (after a stop, a listing of names). At a path answer Tab completes a file
// name; at other answers it is taken as typed. False at the end of input
// (Ctrl+D on an empty line; Windows: Ctrl+Z) or on an error. The terminal
// has its modes back once it returns.
bool ReadEditedLine(LineEditor* editor, std::string_view prompt,
                    AnswerKind kind, std::string* line);

}  // namespace velmora

#endif  // VELMORA_LINE_EDITOR_H_
