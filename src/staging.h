// Temporary files that receive a result before it takes a destination's
// place: unnamed where the system has them, so that nothing is left behind
// whatever ends the process; otherwise a hidden name, removed on failure
// and by an ending signal.
#ifndef VELMORA_STAGING_H_
#define VELMORA_STAGING_H_

#include <cstdint>
#include <functional>
#include <string>

#include "file_system.h"
#include "interrupt.h"
#include "owned_file.h"
#include "path_names.h"

namespace velmora {

struct StagedFile {
  OwnedFile file;  // open to write and to read back; closed to be renamed
  // Where it was made: ending with a separator; empty: the current folder.
  std::string folder;
  std::string path;           // its name; empty while it has none
  std::uint64_t length = 0;   // the bytes written into it, once complete
  FileInfo closed_as;         // the file, as it was when closed to be renamed
  RemoveOnInterrupt cleanup;  // armed while it has a name
};

// Whether a staged file will be renamed into place, or only read back (a
// result copied over the destination, a backup of its old content).
enum StagedUse { kToRename, kToReadBack };

// Creates a staged file through `files` in `folder` (ending with a
// separator; empty: the current folder), unnamed where the system allows,
// else under a hidden name that says that it stands for `target`. One only
// read back loses that name at once, where its file system can still read
// it unnamed. Fails as the folder refused it (a folder that allows no new
// file: Cause::kPermission).
Status CreateStaged(FileSystem& files, const std::string& folder,
                    const Target& target, StagedUse use, StagedFile* staged);

// Stages a file to read back, standing for `target`, in the first
// temporary folder that takes `size` bytes: the room reserved, then `fill`
// (when given) writing them all, which its length then says; a folder that
// proves too full is passed over for the next. Fails as the last folder
// tried did, when none takes them.
Status StageInTemporaryFolder(FileSystem& files, const Target& target,
                              std::uint64_t size,
                              const std::function<Status(FileHandle)>& fill,
                              StagedFile* staged);

// Gives an unnamed staged file a hidden name in its folder that says that
// it stands for `target`, ready to be renamed; succeeds at once when it
// has a name.
Status NameStaged(FileSystem& files, const Target& target, StagedFile* staged);

// Gives a complete staged file a name of its own in its folder, one that
// `name_of` makes from a random number and that nothing has yet: an
// unnamed file is linked to it at once, a named one renamed. It stays
// armed for removal under that name, and under its hidden one until then.
Status NameStagedAs(FileSystem& files, StagedFile* staged,
                    const std::function<std::string(unsigned)>& name_of);

// Closes a complete staged file that has a name, before it is renamed into
// place: a system that will not put a file open for writing in another's
// place (Windows, and its replace-file call) does it then too, and a close
// that fails is a write that failed. ReopenStaged opens it again, to read
// it back, by its name, which must still name the file that was closed
// (owned_file.h's OpenAgain).
Status CloseStaged(FileSystem& files, StagedFile* staged);
Status ReopenStaged(FileSystem& files, StagedFile* staged);

// Takes its name off, where its file system can still read it unnamed,
// so that a run killed from now on leaves nothing behind.
void UnnameStaged(FileSystem& files, StagedFile* staged);

// Closes it and removes its name, if it has one. The staged file is gone.
void DiscardStaged(FileSystem& files, StagedFile* staged);

// Forgets its name, no longer to be removed, whether or not it still has
// it: it took the destination's place, was kept, or lost it meanwhile.
void ForgetStagedName(StagedFile* staged);

}  // namespace velmora

#endif  // VELMORA_STAGING_H_
