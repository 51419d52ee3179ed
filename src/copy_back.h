// Overwriting an existing file in place with a complete result, all or
// nothing, where the result cannot take its place by renaming (a folder
// that allows no new file, a rename refused, a file whose owner, group or
// attributes a new file could not be given).
#ifndef VELMORA_COPY_BACK_H_
#define VELMORA_COPY_BACK_H_

#include <string>

#include "file_system.h"
#include "staging.h"

// Copies the whole content of `result` (complete and written through) over
// `destination`, an existing regular file open to write that `path` also
// opens to read. First its old content is staged as a backup in
// `backup_folder`; then the room for the new length is reserved, so that a
// full disk fails before an old byte is touched; ending signals are held
// off until the new content and its length are in place; a failure in
// between puts the old content back. True when the new content is in
// place.
bool CopyBack(const StagedFile& result, FileHandle destination,
              const std::string& path, const std::string& backup_folder);

#endif  // VELMORA_COPY_BACK_H_
