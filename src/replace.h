// Replacing a destination all or nothing. A regular or new destination
// receives the converted bytes in a staged temporary file beside the file
// that finally holds them, which takes its place by renaming once complete;
// where renaming cannot do it, the complete result is copied over the old
// file in place (copy_in_place.h). Devices and pipes are written in place.
#ifndef VELMORA_REPLACE_H_
#define VELMORA_REPLACE_H_

#include <cstdint>
#include <string>

#include "copy_in_place.h"
#include "file_system.h"
#include "interrupt.h"
#include "owned_file.h"
#include "staging.h"

namespace velmora {

// How the result reaches the destination: chosen once, when it opens.
enum class Road {
  // No file has the name yet: the result is staged in the folder it will
  // be in, then given the name.
  kNewFile,
  // An existing regular file: the result is staged beside it, given its
  // owner, group and attributes, then renamed over it. Where that proves
  // impossible (the rename refused, an owner or attribute that cannot be
  // given), it is copied over the old file in place after all.
  kRename,
  // An existing regular file that cannot be renamed over (its folder
  // allows no new file, or it has no name left): the result is staged in a
  // temporary folder, then copied over the old file in place.
  kCopyInPlace,
  // A device or a pipe: the bytes are written to it as they come.
  kDevice,
};

// The destination being written, on its road. The fields a road does not
// use stay empty.
struct Destination {
  Road road = Road::kNewFile;
  std::string path;          // as named
  Target target;             // the file that finally holds the result,
                             // worked out once the road is known
  OwnedFile file;            // the existing file, open to write
  FileInfo kept;             // the existing regular file, as found
  StagedFile staged;         // where the result goes, but for a device
  unsigned permissions = 0;  // of a renamed result
  OwnedFile old_content;     // `file` open to read, once copied over
  std::string kept_backup;   // the old content, kept after a failure
  InPlaceWords words;        // what a copy in place says, set by the caller
  // What an interruption says of the destination, armed by the caller;
  // disarmed here the moment the result takes its place.
  SayOnInterrupt interruption;
};

// Opens, through `files`, what the converted bytes of `source` are written
// to for the destination named `path`, and chooses its road. Fails when it
// cannot be opened, or must not be written: the source itself under any
// name (Cause::kSourceItself), or the program's own standard input, or its
// standard output or error where that is a regular file
// (Cause::kOwnStream); or when it must be copied over in place and cannot
// be read for its backup.
Status OpenDestination(FileSystem& files, const char* path,
                       const FileInfo& source, Destination* destination);

// Whether the destination named `path` is an existing regular file (a
// link to one included) whose content the conversion of `source` would
// replace: not the source itself, nor one of the program's own streams,
// which are refused instead.
bool ReplacesExistingFile(FileSystem& files, const char* path,
                          const FileInfo& source);

// Where the byte loop writes, once the destination is open.
FileHandle WrittenFile(const Destination& destination);

// Finishes the destination once the byte loop has ended as `converted`
// says, `length` bytes in all: the result takes the destination's place,
// with its permissions, owner, group and attributes. After a failure of the
// loop or here, the destination is left as it was and nothing this screen
// made is left, but for its old content where it could not be put back
// after a failed copy in place: then `kept_backup` names it. Succeeds when
// the result is in place; else tells the first failure.
Status FinishDestination(FileSystem& files, Destination* destination,
                         const Status& converted, std::uint64_t length);

}  // namespace velmora

#endif  // VELMORA_REPLACE_H_
