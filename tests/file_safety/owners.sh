# shellcheck shell=bash
# Rows of the file-safety test, group owners: another user's file and folder.

group_owners() {
  for folder_mode in 1777 777; do
    row="another user's file in a folder of mode $folder_mode"
    if root; then
      fresh "$folder_mode"
      printf 'old' >room/out.vel
      chown 12345:12345 room/out.vel
      chmod 666 room/out.vel
      before=$(describe room/out.vel)
      encrypt room/plain.bin room/out.vel other
      [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
      cmp -s room/out.vel expected || fail "not the new content"
      [ "$(describe room/out.vel)" = "$before" ] ||
        fail "owner, mode or inode changed: $(describe room/out.vel), was $before"
      nothing_left "out.vel plain.bin "
    else
      skip "needs root to make another user's file"
    fi
  done

  row="a file mounted over"
  if root; then
    fresh 755
    printf 'old' >room/out.vel
    printf 'mounted' >mounted.vel
    chmod 640 mounted.vel
    if mount --bind mounted.vel room/out.vel 2>/dev/null; then
      mounts+=("$work/room/out.vel")
      before=$(describe room/out.vel)
      encrypt room/plain.bin room/out.vel
      [ $? = 0 ] || fail "status: $(tail -3 out.txt)"
      cmp -s mounted.vel expected || fail "the mounted file did not receive it"
      [ "$(describe room/out.vel)" = "$before" ] || fail "owner, mode or inode changed"
      umount room/out.vel
      mounts=()
      [ "$(cat room/out.vel)" = old ] || fail "the file under the mount changed"
    else
      skip "bind mounts are not allowed here"
    fi
    rm -f mounted.vel
  else
    skip "needs root to mount"
  fi
}
