// Replacing a destination all or nothing. A regular or new destination
// receives the converted bytes in a staged temporary file beside the file
// that finally holds them, which takes its place by renaming once complete;
// where renaming cannot do it, the complete result is copied over the old
// file in place (copy_back.h). Devices and pipes are written in place.
#ifndef VELMORA_REPLACE_H_
#define VELMORA_REPLACE_H_

#include <string>

#include "file_system.h"
#include "owned_file.h"
#include "staging.h"

// How the converted bytes reach the destination the user typed.
struct Destination {
  std::string path;        // as typed
  std::string final_path;  // the file that finally holds the result
  OwnedFile file;          // the existing destination, open to write
  bool in_place = false;   // a device or a pipe: the bytes go to `file`
  StagedFile staged;       // otherwise, where the bytes go
  std::string folder;      // the folder of `staged`
  bool beside = false;     // `staged` can be renamed over final_path
  bool existed = false;    // final_path was a regular file: `kept`
  FileInfo kept;
  OwnedFile old_content;     // `file` open to read, once copied over
  unsigned permissions = 0;  // of the result
  std::string kept_backup;   // the old content, kept after a failure
};

// Opens what the converted bytes of `source` are written to, for the
// destination named `path`. False when it cannot be opened, or must not be
// written: the source itself under any name, or the program's own standard
// input, or its standard output or error where that is a regular file; or
// when it must be copied over in place and cannot be read for its backup.
bool OpenDestination(const char* path, const FileInfo& source,
                     Destination* destination);

// Where the byte loop writes, once the destination is open.
FileHandle WrittenFile(const Destination& destination);

// Finishes the destination once the byte loop has ended, `complete` when
// every byte reached it: the result takes the destination's place, with
// its permissions, owner, group and attributes. Otherwise, or after a
// failure here, the destination is left as it was and nothing this screen
// made is left, but for its old content where it could not be put back
// after a failed copy in place: then `kept_backup` names it. True when the
// result is in place.
bool FinishDestination(Destination* destination, bool complete);

#endif  // VELMORA_REPLACE_H_
