#include "backup.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "exact_copy.h"
#include "owned_file.h"
#include "path_names.h"

namespace velmora {

namespace {

// The longest record read: far more than any path.
constexpr std::size_t kLongestRecord = std::size_t{64} * 1024;

// Makes the folder `folder` (its separator at the end or not) where it is
// missing, and the folders on its way, each its owner's alone, syncing the
// folder each was made in: a power cut keeps the way to what is kept there.
Status MakeFolders(FileSystem& files, std::string folder) {
  while (folder.size() > 1 &&
         kPathSeparators.find(folder.back()) != std::string_view::npos) {
    folder.pop_back();
  }
  FileInfo info;
  if (folder.size() <= 1 || files.DescribePath(folder.c_str(), &info).ok()) {
    return folder.size() <= 1 || info.folder
               ? Status()
               : Status::Refused(Cause::kFolderNotFound);
  }
  const std::string parent = Folder(folder);
  if (parent.empty()) return Status::Refused(Cause::kFolderNotFound);
  Status made = MakeFolders(files, parent);
  if (made.ok()) made = files.MakeFolder(folder.c_str());
  if (made.cause() == Cause::kExists) return Status();  // made meanwhile
  if (made.ok()) made = files.SyncFolder(parent.c_str(), folder.c_str());
  return made;
}

// Writes the record of `target` into `record`: its full path and a line
// end, the line end last, written through.
Status WriteRecord(FileSystem& files, const Target& target,
                   const StagedFile& record) {
  const std::string text = files.FullPath(target.final_path.c_str()) + "\n";
  Status status = files.Write(
      record.file.get(), reinterpret_cast<const unsigned char*>(text.data()),
      text.size());
  if (status.ok()) status = files.Sync(record.file.get());
  return status;
}

// The backup in the state folder: whole and synced before its name, its
// record beside it likewise, then the folder.
Status StageInStateFolder(FileSystem& files, const Target& target,
                          std::uint64_t size,
                          const std::function<Status(FileHandle)>& fill,
                          Backup* backup) {
  const std::string folder = files.StateFolder();
  if (folder.empty()) return Status::Refused(Cause::kNotFound);
  Status status = MakeFolders(files, folder);
  StagedFile& content = backup->content;
  if (status.ok()) {
    status = CreateStaged(files, folder, target, kToRename, &content);
  }
  // Locked for as long as it is open: a run that finds it named, and
  // cannot lock it, knows that it is in use.
  if (status.ok()) status = files.TryLock(content.file.get());
  if (status.ok()) status = files.Reserve(content.file.get(), size);
  if (status.ok()) status = fill(content.file.get());
  if (status.ok()) status = files.Sync(content.file.get());
  if (!status.ok()) return status;
  content.length = size;
  status = NameStagedAs(files, &content, [&](unsigned random) {
    return BackupName(folder, target, random);
  });
  StagedFile& record = backup->record;
  if (status.ok()) {
    status = CreateStaged(files, folder, target, kToRename, &record);
  }
  if (status.ok()) status = WriteRecord(files, target, record);
  if (status.ok()) {
    const std::string name = RecordName(content.path);
    status = NameStagedAs(files, &record,
                          [&](unsigned) { return std::string(name); });
  }
  if (status.ok()) status = record.file.Close();
  if (status.ok())
    status = files.SyncFolder(folder.c_str(), content.path.c_str());
  return status;
}

// What the record `path` says, without its line end; empty where it
// cannot be read whole.
std::string ReadRecord(FileSystem& files, const std::string& path) {
  FileHandle file = kNoFile;
  if (!files.OpenForReading(path.c_str(), &file).ok()) return std::string();
  const OwnedFile record(files, file);
  std::string text(kLongestRecord, '\0');
  std::size_t length = 0;
  while (length < text.size()) {
    std::size_t read = 0;
    if (!files
             .Read(file, reinterpret_cast<unsigned char*>(&text[length]),
                   text.size() - length, &read)
             .ok()) {
      return std::string();
    }
    if (read == 0) break;
    length += read;
  }
  text.resize(length);
  // Its line end, written last, tells it whole.
  if (text.size() < 2 || text.back() != '\n') return std::string();
  text.pop_back();
  return text;
}

// Whether another run holds the backup at `path` open now, locked.
bool InUse(FileSystem& files, const std::string& path) {
  FileHandle file = kNoFile;
  if (!files.OpenForReading(path.c_str(), &file).ok()) return false;
  const OwnedFile backup(files, file);
  return files.TryLock(file).cause() == Cause::kBusy;
}

}  // namespace

Status StageBackup(FileSystem& files, const Target& target, std::uint64_t size,
                   const std::function<Status(FileHandle)>& fill,
                   Backup* backup) {
  if (StageInStateFolder(files, target, size, fill, backup).ok()) {
    return Status();
  }
  // Where the state folder cannot be made or written, as nothing outlives.
  DiscardBackup(files, backup);
  return StageInTemporaryFolder(files, target, size, fill, &backup->content);
}

void DiscardBackup(FileSystem& files, Backup* backup) {
  const bool named = !backup->content.path.empty();
  const std::string folder = backup->content.folder;
  // The backup first: a record alone names nothing.
  DiscardStaged(files, &backup->content);
  DiscardStaged(files, &backup->record);
  if (named) static_cast<void>(files.SyncFolder(folder.c_str(), ""));
}

std::string KeepBackup(FileSystem& files, const Target& target,
                       Backup* backup) {
  StagedFile& content = backup->content;
  std::string kept;
  if (NameStaged(files, target, &content).ok()) {
    kept = content.path;
    ForgetStagedName(&content);
    ForgetStagedName(&backup->record);
    return kept;
  }
  StagedFile copy;
  if (CreateStaged(files, content.folder, target, kToRename, &copy).ok() &&
      CopyExactly(files, ReadBack(files, content).get(), copy.file.get(),
                  content.length)
          .ok() &&
      NameStaged(files, target, &copy).ok()) {
    kept = copy.path;
    ForgetStagedName(&copy);
  }
  DiscardStaged(files, &copy);
  return kept;
}

std::vector<LeftBackup> LeftBackups(FileSystem& files) {
  const std::string folder = files.StateFolder();
  std::vector<FolderEntry> entries;
  if (folder.empty() || !files.ListFolder(folder.c_str(), "", &entries).ok()) {
    return {};
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) {
              return a.name < b.name;
            });
  std::vector<LeftBackup> left;
  for (const FolderEntry& entry : entries) {
    const std::string path = folder + entry.name;
    if (entry.folder || BackedUpName(path).empty() || InUse(files, path)) {
      continue;
    }
    std::string destination = ReadRecord(files, RecordName(path));
    if (destination.empty()) destination = BackedUpName(path);
    left.push_back({path, std::move(destination)});
  }
  return left;
}

}  // namespace velmora
