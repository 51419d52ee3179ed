// A folder's default access list (POSIX ACLs): the permission bits that it
// lets a new file in that folder have.
#ifndef VELMORA_DEFAULT_ACL_H_
#define VELMORA_DEFAULT_ACL_H_

#include <optional>
#include <string_view>

namespace velmora {

// The bits that the default access list stored in `attribute` (the value
// of a folder's system.posix_acl_default attribute) allows a new file: its
// owner's, its mask's (its group's where it has no mask) and others'
// entries, as the owner, group and others bits. A file created there with
// bits `b` gets `b` limited by them, and no umask. None when `attribute`
// holds no such list.
std::optional<unsigned> DefaultAclBits(std::string_view attribute);

}  // namespace velmora

#endif  // VELMORA_DEFAULT_ACL_H_
