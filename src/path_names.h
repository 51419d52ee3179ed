// Names of the files that the file work writes: the file that a path
// finally names, and the temporary names beside it.
#ifndef VELMORA_PATH_NAMES_H_
#define VELMORA_PATH_NAMES_H_

#include <string>
#include <string_view>

#include "file_system.h"

namespace velmora {

// The folder part of `path`, up to and with its last separator (one of
// `separators`: the platform's, unless a rule of another is read); empty
// for a bare name.
std::string Folder(std::string_view path,
                   std::string_view separators = kPathSeparators);

// `name` with the "~" or "~name" of its first `home_prefix` characters (a
// path answer's, path_answer.h) read as that home folder, found through
// `files`; as typed where there is none (0, or no such home folder).
std::string WithHomeFolder(FileSystem& files, std::string_view name,
                           std::size_t home_prefix);

// The file that finally holds a result, worked out once from the name a
// destination was given: the staging beside it, the rename, the copy in
// place and its backup, and the sync of its folder all read it here.
struct Target {
  std::string final_path;  // symbolic links followed
  std::string folder;      // Folder(final_path)

  // Its base name, which the names of its temporary files and backups tell.
  std::string_view base_name() const {
    return std::string_view(final_path).substr(folder.size());
  }
};

// The target of `path`: symbolic links are followed, through `files`, to
// their target, which need not exist yet. A chain of more than 40 links is
// left where it stops; opening it fails.
Target TargetOf(FileSystem& files, const char* path);

// A hidden name in `folder` (ending with a separator; empty: the current
// folder) that says whose it is: the base name of `target`, then six
// letters and digits drawn from `random`: "folder/.name.velmora-k3x9qa".
std::string TemporaryName(const std::string& folder, const Target& target,
                          unsigned random);

// The name, in `folder` (ending with a separator), of the backup of
// `target`'s old content kept while it is copied over in place: its base
// name, six letters and digits drawn from `random`, and the suffix
// kBackupSuffix: "folder/rapport.txt.k3x9qa.sauvegarde".
inline constexpr std::string_view kBackupSuffix = ".sauvegarde";
std::string BackupName(const std::string& folder, const Target& target,
                       unsigned random);

// The record beside the backup `backup`, which names its destination in
// full: "folder/rapport.txt.k3x9qa.chemin".
std::string RecordName(std::string_view backup);

// The file name that the name of the backup `backup` tells: "rapport.txt"
// for "folder/rapport.txt.k3x9qa.sauvegarde"; empty for no backup's name.
std::string BackedUpName(std::string_view backup);

}  // namespace velmora

#endif  // VELMORA_PATH_NAMES_H_
