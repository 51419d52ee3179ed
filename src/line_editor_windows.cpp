// The Windows console edits a typed line itself (arrows, history), and
// hands the program the finished line.
#include "line_editor.h"

// No editor is ever opened: nothing to close.
void LineEditorCloser::operator()(LineEditor*) const {}

bool LineEditingWanted() { return false; }

LineEditorHandle OpenLineEditor() { return nullptr; }

bool ReadEditedLine(LineEditor*, std::string_view, bool, std::string*) {
  return false;
}
