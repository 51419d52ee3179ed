# shellcheck shell=bash
# Rows of the file-safety test, group copy: results copied over a file in
# place (a file mounted over itself), interrupted, failing, or met by a
# second run.

group_copy() {
  row="set-user-id never on new content, SIGTERM during the copy"
  if root && can_slow_down && fresh 755 && mounted_destination 4755; then
    unmount_destination
    # Before the copy, at its first blocks, in its middle, at its end.
    for writes in 0 2 8 15; do
      fresh 755 $((4 << 20))
      mounted_destination 4755
      cp room/out.vel old
      TMPDIR=$work/tmp interrupted_run "$writes" pwrite64 TERM "$program"
      delay="$writes blocks copied"
      mode=$(stat -c %a room/out.vel)
      if cmp -s room/out.vel old; then
        [ "$mode" = 4755 ] || fail "after $delay: the old content at mode $mode"
      elif cmp -s room/out.vel expected; then
        [ "$mode" = 755 ] || fail "after $delay: the new content at mode $mode"
      else
        fail "after $delay: neither old nor new"
      fi
      [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder: $(ls -A tmp)"
      unmount_destination
    done
    rm -f old dialogue
  else
    unmount_destination
    skip "needs root, strace and bind mounts"
  fi

  row="two runs on one destination, a folder that allows no new file"
  if root && can_slow_down; then
    two_runs 755 0:0
  else
    skip "needs root and strace"
  fi

  row="two runs on one destination, a group the user is not in"
  if root && can_slow_down; then
    two_runs 777 65534:0
  else
    skip "needs root and strace"
  fi

  row="a second run waits for a first one stopped during its copy"
  if root && can_slow_down; then
    waiting_run
  else
    skip "needs root and strace"
  fi

  row="a small file system that fills during the copy"
  if root && can_slow_down && mkdir -p full &&
      mount -t tmpfs -o size=2m tmpfs full 2>/dev/null; then
    mounts+=("$work/full")
    fresh 755 $((3 << 20))
    mkdir -m 755 full/room
    printf 'old content\n' >full/room/out.vel
    chmod 666 full/room/out.vel
    # No room reserved ahead, as on a file system that cannot: the disk
    # fills in the middle of the copy.
    printf '3\nroom/plain.bin\nfull/room/out.vel\n7\n1\n' |
      TMPDIR=$work/tmp strace -f -qq -o /dev/null -e trace=fallocate \
        -e inject=fallocate:error=EOPNOTSUPP setpriv --reuid=65534 \
        --regid=65534 --clear-groups "$program" >out.txt 2>err.txt
    grep -q "Erreur d'ecriture fichier." out.txt || fail "no write error: $(tail -3 out.txt)"
    if [ "$(cat full/room/out.vel)" != "old content" ]; then
      kept=$(sed -n 's/.* est conserve dans //p' err.txt)
      [ -n "$kept" ] && [ "$(cat "$kept")" = "old content" ] ||
        fail "the old content is neither back nor kept: $(cat err.txt)"
    fi
    [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder: $(ls -A tmp)"
    [ "$(ls -A full/room)" = out.vel ] || fail "left beside it: $(ls -A full/room)"
    umount full
    mounts=()
  else
    skip "needs root, strace and a small file system"
  fi

  row="a copy and its restore failing, SIGINT waiting for the copy's end"
  if root && can_slow_down && fresh 755 $((1 << 20)) && mounted_destination 644; then
    # The old content backed up in one write; the new content's third
    # block and every write after fail (EIO), the restore's too, each
    # sending SIGINT, which waits while the copy is held: the old content
    # must be kept and named, and the line say so, never "est inchange".
    # (A trap, not an ignored SIGINT, which the program would inherit,
    # keeps this script from ending with a child that SIGINT ended.)
    status=$(trap : INT
      printf '3\nroom/plain.bin\nroom/out.vel\n7\n1\n' |
        TMPDIR=$work/tmp strace -f -qq -o /dev/null -e trace=pwrite64 \
          -e inject=pwrite64:error=EIO:signal=INT:when=4+ "$program" >out.txt 2>err.txt
      echo "${PIPESTATUS[1]}")
    [ "$status" = 130 ] || fail "status $status: $(cat err.txt)"
    kept=$(sed -n 's/^velmora : le contenu d.origine de room\/out.vel est conserve dans //p' err.txt)
    [ -n "$kept" ] && [ "$(cat "$kept" 2>/dev/null)" = "old content" ] ||
      fail "the old content is not kept where the line says: $(cat err.txt)"
    [ "$(wc -l <err.txt)" = 1 ] || fail "standard error: $(cat err.txt)"
    # Kept in the state folder, with the record of its destination.
    [ "${kept%/*}" = "$XDG_STATE_HOME/velmora" ] || fail "kept in ${kept%/*}"
    [ "$(cat "${kept%.sauvegarde}.chemin" 2>/dev/null)" = "$work/room/out.vel" ] ||
      fail "no record of the destination beside the backup"
    [ -z "$(ls -A tmp)" ] || fail "in the temporary folder: $(ls -A tmp)"
    rm -rf "$XDG_STATE_HOME"
    [ "$(names_in room)" = "out.vel plain.bin " ] || fail "left beside it: $(names_in room)"
    unmount_destination
  else
    unmount_destination
    skip "needs root, strace and bind mounts"
  fi

  row="SIGKILL during the copy over a mounted file"
  if root && can_slow_down && fresh 755 && mounted_destination 644; then
    unmount_destination
    for writes in 2 8 15; do
      fresh 755 $((4 << 20))
      mounted_destination 644
      TMPDIR=$work/tmp interrupted_run "$writes" pwrite64 KILL "$program" ||
        fail "the copy never began"
      delay="$writes blocks copied"
      [ "$(names_in room)" = "out.vel plain.bin " ] ||
        fail "after $delay, left beside it: $(names_in room)"
      for backup in "$XDG_STATE_HOME"/velmora/*.sauvegarde; do
        [ -e "$backup" ] || continue
        [ "$(cat "$backup")" = "old content" ] ||
          fail "after $delay, a backup without the old content"
      done
      rm -rf "$XDG_STATE_HOME"
      unmount_destination
    done
    rm -f dialogue
  else
    unmount_destination
    skip "needs root, strace and bind mounts"
  fi
}
