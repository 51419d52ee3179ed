// Overwriting an existing file in place with a complete result, all or
// nothing, where the result cannot take its place by renaming (a folder
// that allows no new file, a rename refused, a file whose owner, group or
// attributes a new file could not be given). It keeps every promise of the
// rename: no second run mixes its bytes in, the new content never carries
// set-user-id or set-group-id, and the old content is put back after a
// failure, or kept and named.
#ifndef VELMORA_COPY_IN_PLACE_H_
#define VELMORA_COPY_IN_PLACE_H_

#include <string>

#include "file_system.h"
#include "interrupt.h"
#include "staging.h"

namespace velmora {

// What the copy in place says as it goes, in the screen's words, on
// standard error; nothing where a line is empty.
struct InPlaceWords {
  // Said once when another run holds the file and this one waits for it.
  std::string waiting;
  // The line that names where the old content is kept, up to that name.
  std::string kept_before_name;
};

// The line that names `backup`, where the old content is kept.
std::string KeptLine(const InPlaceWords& words, const std::string& backup);

// The existing file to copy over.
struct InPlace {
  FileHandle file = kNoFile;         // open to write
  FileHandle old_content = kNoFile;  // the same file, open to read
  unsigned permissions = 0;          // its own, set-user-id and all
  InPlaceWords words;
  // What an interruption says of the file: nothing once the new content is
  // in place; where the old content could not be put back, the kept line.
  SayOnInterrupt* interruption = nullptr;
};

// Copies the whole content of `result` (complete and written through, its
// length set) over `destination`, whose target (path_names.h) its backup's
// name and record tell, through `files`, reading every staged file
// back through a handle of its own and exactly to its length: a file system
// that gives back fewer bytes fails the copy. First it locks the file against
// another run (waiting for one that holds it, and saying so through
// `destination.words.waiting`) and stages its old content as a backup in a
// temporary folder (the next where one is full); then the room for the new
// length is reserved, so that a full disk fails before an old byte is
// touched, set-user-id and set-group-id are taken off, and the new content
// and its length are written, ending signals held off meanwhile. A failure
// in between puts the old content back, set-id bits and all; if that fails
// too, the backup is kept, readable by its owner only, and `*kept_backup`
// names it, before ending signals are let through: an interruption that
// waited says where the old content is. Succeeds when the new content is in
// place; else tells why it is not.
Status CopyInPlace(FileSystem& files, const StagedFile& result,
                   const InPlace& destination, const Target& target,
                   std::string* kept_backup);

}  // namespace velmora

#endif  // VELMORA_COPY_IN_PLACE_H_
