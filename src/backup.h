// The old content of a file about to be copied over in place, kept where
// a power cut or a kill during the copy cannot take it: in the person's
// state folder (FileSystem::StateFolder), whole and written through to the
// disk, named after the destination's file, with the destination's full
// path in a record beside it, before the destination's first byte changes;
// removed once the destination's new content is on the disk. A run that
// dies meanwhile leaves both, and the next one names them. Where the state
// folder cannot be made or written, the backup is an unnamed file in a
// temporary folder, which nothing outlives.
#ifndef VELMORA_BACKUP_H_
#define VELMORA_BACKUP_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file_system.h"
#include "staging.h"

namespace velmora {

struct Backup {
  StagedFile content;  // the old content, open to read back
  // In the state folder, the record that names the destination; it has no
  // name in a temporary folder.
  StagedFile record;
};

// Stages the backup of `target`'s old content, `size` bytes that
// `fill` writes into the file it is given: in the state folder, its
// missing folders made its owner's alone, the backup and its record named
// only once complete and synced, the folder synced after them, the backup
// locked for as long as it is open (so that another run tells it from one
// left behind); else in the first temporary folder with room. Fails as the
// last place tried did.
Status StageBackup(FileSystem& files, const Target& target, std::uint64_t size,
                   const std::function<Status(FileHandle)>& fill,
                   Backup* backup);

// Removes the backup and its record, the destination holding whole
// content again, and syncs their folder so that a power cut does not bring
// their names back.
void DiscardBackup(FileSystem& files, Backup* backup);

// Keeps the backup for good, readable by its owner only, where the old
// content could not be put back: under its name in the state folder, or a
// name given now in the temporary folder (that of a copy where a file that
// lost its name cannot take one again). The name, or empty when none could
// be given.
std::string KeepBackup(FileSystem& files, const Target& target, Backup* backup);

// A backup that a run left in the state folder (a power cut, a kill during
// a copy in place): its name, and the destination its record names, or
// where the record cannot be read the file name that its own name tells.
struct LeftBackup {
  std::string backup;
  std::string destination;
  bool operator==(const LeftBackup&) const = default;
};

// The backups left in the state folder, in the order of their names; one
// that another run is using now is not one of them.
std::vector<LeftBackup> LeftBackups(FileSystem& files);

}  // namespace velmora

#endif  // VELMORA_BACKUP_H_
