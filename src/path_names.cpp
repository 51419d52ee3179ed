/*
 * Works on path text, asking the file system only for home folders and link targets. Folder does
 * the splitting that the rest builds on: TargetOf uses it to resolve links, and BackedUpName to
 * drop the folder. BackupName and BackedUpName must agree on kDrawnLength and the suffix, since
 * one undoes the other.
 */
#include "path_names.h"

#include "file_system.h"

namespace velmora {

std::string Folder(std::string_view path, std::string_view separators) {
  const std::size_t last = path.find_last_of(separators);
  return last == std::string_view::npos ? std::string()
                                        : std::string(path.substr(0, last + 1));
}

std::string WithHomeFolder(FileSystem& files, std::string_view name,
                           std::size_t home_prefix) {
  std::string home;
  // The length counts the "~", so 4 in "~bob/x" looks up "bob" and 1 looks up an empty name. Zero
  // is ruled out first, as the subtraction would wrap.
  if (home_prefix == 0 || home_prefix > name.size() ||
      !files.HomeFolder(name.substr(1, home_prefix - 1), &home)) {
    return std::string(name);
  }
  return home + std::string(name.substr(home_prefix));
}

Target TargetOf(FileSystem& files, const char* path) {
  std::string current = path;
  std::string link;
  for (int links = 0; links < 40 && files.ReadLink(current.c_str(), &link).ok();
       ++links) {
    const bool absolute = !link.empty() && kPathSeparators.find(link[0]) !=
                                               std::string_view::npos;
    // A relative link starts from the folder of the link itself: "../far/t" read at "near/out"
    // gives "near/../far/t", its ".." kept.
    std::string next = absolute ? std::string() : Folder(current);
    next += link;
    current = std::move(next);
  }
  Target target;
  // Taken before the move below, which gives up the text of `current`.
  target.folder = Folder(current);
  target.final_path = std::move(current);
  return target;
}

namespace {

// The length of the letters and digits a name draws.
constexpr std::size_t kDrawnLength = 6;
constexpr std::string_view kRecordSuffix = ".chemin";

// Six letters and digits drawn from `random`, lowest first.
std::string Drawn(unsigned random) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string drawn;
  // Base 36 digits: 1261 is 1 + 36 * 35, so "b9", then "a" for each zero left.
  for (std::size_t i = 0; i < kDrawnLength; ++i, random /= 36) {
    drawn += kLetters[random % 36];
  }
  return drawn;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string TemporaryName(const std::string& folder, const Target& target,
                          unsigned random) {
  return folder + "." + std::string(target.base_name()) + ".velmora-" +
         Drawn(random);
}

std::string BackupName(const std::string& folder, const Target& target,
                       unsigned random) {
  return folder + std::string(target.base_name()) + "." + Drawn(random) +
         std::string(kBackupSuffix);
}

std::string RecordName(std::string_view backup) {
  if (EndsWith(backup, kBackupSuffix)) {
    backup.remove_suffix(kBackupSuffix.size());
  }
  return std::string(backup) + std::string(kRecordSuffix);
}

std::string BackedUpName(std::string_view backup) {
  backup.remove_prefix(Folder(backup).size());
  const std::size_t drawn = kDrawnLength + 1;  // with its dot
  // The length test leaves at least one character of base name and keeps the subtraction below
  // from wrapping. Cutting by length keeps the dots of "a.b.c".
  if (!EndsWith(backup, kBackupSuffix) ||
      backup.size() <= kBackupSuffix.size() + drawn) {
    return std::string();
  }
  return std::string(
      backup.substr(0, backup.size() - kBackupSuffix.size() - drawn));
}

}  // namespace velmora
