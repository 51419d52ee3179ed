# shellcheck shell=bash
# Rows of the file-safety test, group lists: access lists and attributes kept.

group_lists() {
  row="access list and user attributes"
  if command -v setfacl >/dev/null && command -v setfattr >/dev/null; then
    fresh 755
    printf 'old' >room/out.vel
    chmod 660 room/out.vel
    if setfacl -m u:nobody:rw,g::---,m::rw room/out.vel 2>/dev/null &&
        setfattr -n user.note -v kept room/out.vel 2>/dev/null; then
      acl=$(getfacl -c room/out.vel 2>/dev/null)
      encrypt room/plain.bin room/out.vel
      [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
      cmp -s room/out.vel expected || fail "not the new content"
      [ "$(getfacl -c room/out.vel 2>/dev/null)" = "$acl" ] ||
        fail "access list changed: $(getfacl -c room/out.vel | tr '\n' ' ')"
      [ "$(getfattr --only-values -n user.note room/out.vel 2>/dev/null)" = kept ] ||
        fail "the user attribute is gone"
      nothing_left "out.vel plain.bin "
    else
      skip "no access lists or user attributes on this file system"
    fi
  else
    skip "needs setfacl and setfattr (acl, attr)"
  fi

  row="a folder with a default access list"
  if command -v setfacl >/dev/null; then
    fresh 755
    if setfacl -d -m u::rwx,g::r-x,o::- room 2>/dev/null; then
      (umask 022 && encrypt room/plain.bin room/out.vel)
      [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
      (umask 022 && cp room/plain.bin room/by-cp)
      [ "$(getfacl -c room/out.vel 2>/dev/null)" = "$(getfacl -c room/by-cp 2>/dev/null)" ] ||
        fail "access list $(getfacl -c room/out.vel | tr '\n' ' '), a file made there: $(getfacl -c room/by-cp | tr '\n' ' ')"
      [ "$(stat -c %a room/out.vel)" = 640 ] || fail "mode $(stat -c %a room/out.vel)"
      rm -f room/by-cp
      nothing_left "out.vel plain.bin "
    else
      skip "no default access lists on this file system"
    fi
  else
    skip "needs setfacl (acl)"
  fi
}
