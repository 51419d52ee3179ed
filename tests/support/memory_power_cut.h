// What a power cut would leave of the file system in memory: what was
// synced is on the disk (a file's bytes and length as at its last Sync, a
// folder's names as at its last SyncFolder); what came after may be lost,
// or kept in any part; a name whose folder is lost is lost with it.
#ifndef VELMORA_TESTS_SUPPORT_MEMORY_POWER_CUT_H_
#define VELMORA_TESTS_SUPPORT_MEMORY_POWER_CUT_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "memory_file_system.h"

namespace velmora {

// What a power cut would keep of what is not yet on the disk.
enum class CutKeeps {
  kNothing,     // what was synced alone
  kEverything,  // all, as if written through just in time
  kSome,        // any part: each name, and each 4 KiB of a file, and its
                // length, as synced or as now, drawn from a seed
};

// The model, with the file system's own state at hand.
struct PowerCutModel {
  using Name = MemoryTree::Name;
  using File = MemoryTree::File;

  // The bytes of the file `index`, as they are (`durable`: as at its last
  // sync); empty for none.
  static std::string Contents(const MemoryTree& files, std::uint64_t index,
                              bool durable) {
    const std::lock_guard<std::mutex> lock(files.mutex_);
    const auto found = files.files_.find(index);
    if (found == files.files_.end()) return std::string();
    return durable ? found->second.durable : found->second.bytes;
  }

  static void MakeDurable(MemoryTree& files) {
    const std::lock_guard<std::mutex> lock(files.mutex_);
    files.durable_names_ = files.names_;
    for (auto& [index, file] : files.files_) file.durable = file.bytes;
  }

  static void CutInto(const MemoryTree& files, MemoryTree* after,
                      CutKeeps keeps, unsigned seed) {
    const std::lock_guard<std::mutex> lock(files.mutex_);
    after->Reset();
    std::mt19937 draw(seed);
    auto keep = [&] {
      return keeps == CutKeeps::kEverything ||
             (keeps == CutKeeps::kSome && (draw() & 1) != 0);
    };
    std::set<std::string> paths;
    for (const auto& [path, name] : files.names_) paths.insert(path);
    for (const auto& [path, name] : files.durable_names_) paths.insert(path);
    for (const std::string& path : paths) {
      const Name* chosen = ChosenName(files, path, keep);
      if (chosen == nullptr) continue;
      const Name name = *chosen;
      if (name.kind == Name::kFile) {
        auto made = after->files_.find(name.index);
        if (made == after->files_.end()) {
          const File& before = files.files_.at(name.index);
          File cut;  // the bytes copied once, as the cut leaves them
          cut.bytes = CutBytes(before, keeps, draw);
          cut.durable = cut.bytes;
          cut.mode = before.mode;
          cut.owner = before.owner;
          cut.group = before.group;
          cut.attributes = before.attributes;
          made = after->files_.emplace(name.index, std::move(cut)).first;
        }
        ++made->second.links;
      }
      after->names_[path] = name;
    }
    DropOrphans(after);
    after->durable_names_ = after->names_;
    after->next_index_ = files.next_index_;
  }

 private:
  // What `path` names after the cut: as now where that is on the disk
  // already; else as now or as synced, as `keep` draws.
  template <typename Keep>
  static const Name* ChosenName(const MemoryTree& files,
                                const std::string& path, Keep& keep) {
    const auto now = files.names_.find(path);
    const auto synced = files.durable_names_.find(path);
    const Name* current = now != files.names_.end() ? &now->second : nullptr;
    const Name* durable =
        synced != files.durable_names_.end() ? &synced->second : nullptr;
    const bool same = current != nullptr && durable != nullptr &&
                      current->kind == durable->kind &&
                      current->index == durable->index &&
                      current->target == durable->target;
    return same || keep() ? current : durable;
  }

  // Names whose folder a power cut did not keep are gone with it, and
  // files with no name left.
  static void DropOrphans(MemoryTree* files) {
    auto& names = files->names_;
    for (bool dropped = true; dropped;) {
      dropped = false;
      for (auto it = names.begin(); it != names.end();) {
        if (it->first == "/" ||
            files->FolderExists(MemoryTree::ParentOf(it->first))) {
          ++it;
          continue;
        }
        if (it->second.kind == Name::kFile) {
          --files->files_[it->second.index].links;
        }
        it = names.erase(it);
        dropped = true;
      }
    }
    for (auto it = files->files_.begin(); it != files->files_.end();) {
      it = it->second.links == 0 ? files->files_.erase(it) : std::next(it);
    }
  }

  // The bytes of `file` that a power cut leaves, as `keeps` says: as at
  // its last sync, as now, or for kSome each 4 KiB from either, and
  // either length (past what a source holds: zeros, as an unwritten
  // stretch of a disk reads).
  static std::string CutBytes(const File& file, CutKeeps keeps,
                              std::mt19937& draw) {
    if (keeps == CutKeeps::kNothing) return file.durable;
    if (keeps == CutKeeps::kEverything || file.bytes == file.durable) {
      return file.bytes;
    }
    constexpr std::size_t kBlock = 4096;
    std::bernoulli_distribution now;
    std::string cut(now(draw) ? file.bytes.size() : file.durable.size(), '\0');
    for (std::size_t at = 0; at < cut.size(); at += kBlock) {
      const std::string& from = now(draw) ? file.bytes : file.durable;
      const std::size_t end = std::min({at + kBlock, cut.size(), from.size()});
      if (at < end) from.copy(cut.data() + at, end - at, at);
    }
    return cut;
  }
};

// The bytes of the file `index`, as they are and as at its last sync;
// empty for none.
inline std::string CurrentContents(const MemoryFileSystem& files,
                                   std::uint64_t index) {
  return PowerCutModel::Contents(files, index, false);
}
inline std::string DurableContents(const MemoryFileSystem& files,
                                   std::uint64_t index) {
  return PowerCutModel::Contents(files, index, true);
}

// Everything as it stands is on the disk: what a test has set up.
inline void MakeDurable(MemoryFileSystem& files) {
  PowerCutModel::MakeDurable(files);
}

// Fills `after` (emptied first) with the names and files that a power cut
// now would leave of `files`, as `keeps` says, `seed` drawing kSome's
// parts. A file left with no name is gone.
inline void PowerCutInto(const MemoryFileSystem& files, MemoryFileSystem* after,
                         CutKeeps keeps, unsigned seed) {
  PowerCutModel::CutInto(files, after, keeps, seed);
}

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_MEMORY_POWER_CUT_H_
