// Replacing a destination all or nothing: the converted bytes go to a new
// temporary file beside the file that finally holds them, which takes its
// place only once complete. Devices and pipes are written in place.
#ifndef VELMORA_REPLACE_H_
#define VELMORA_REPLACE_H_

#include <string>

#include "file_system.h"
#include "interrupt.h"
#include "owned_file.h"

// How the converted bytes reach the destination the user typed.
struct Destination {
  OwnedFile file;              // what the bytes are written to
  std::string final_path;      // the file that finally holds the result
  std::string temporary_path;  // renamed over final_path once complete;
                               // empty when written in place
  bool created = false;        // written in place to a file made here
  bool existed = false;        // final_path was a regular file: `kept`
  FileInfo kept;
  unsigned permissions = 0;   // of the result
  RemoveOnInterrupt cleanup;  // what this screen made, while incomplete
};

// Opens what the converted bytes of `source` are written to, for the
// destination typed as `path`. False when it cannot be opened, or must not
// be written: the source itself under any name, or the program's own
// standard input.
bool OpenDestination(const char* path, const FileInfo& source,
                     Destination* destination);

// Finishes the destination once the byte loop has ended, `complete` when
// every byte reached it: a temporary file gets the destination's
// attributes and takes its place. After a failure, or one met here, what
// this screen made is removed. True when the result is in place.
bool FinishDestination(Destination* destination, bool complete);

#endif  // VELMORA_REPLACE_H_
