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
  if (home_prefix == 0 || home_prefix > name.size() ||
      !files.HomeFolder(name.substr(1, home_prefix - 1), &home)) {
    return std::string(name);
  }
  return home + std::string(name.substr(home_prefix));
}

std::string FinalTarget(FileSystem& files, const char* path) {
  std::string current = path;
  std::string target;
  for (int links = 0;
       links < 40 && files.ReadLink(current.c_str(), &target).ok(); ++links) {
    const bool absolute = !target.empty() && kPathSeparators.find(target[0]) !=
                                                 std::string_view::npos;
    std::string next = absolute ? std::string() : Folder(current);
    next += target;
    current = std::move(next);
  }
  return current;
}

std::string TemporaryName(const std::string& folder,
                          const std::string& final_path, unsigned random) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = folder;
  name += '.';
  name.append(final_path, Folder(final_path).size());
  name += ".velmora-";
  for (int i = 0; i < 6; ++i, random /= 36) name += kLetters[random % 36];
  return name;
}

}  // namespace velmora
