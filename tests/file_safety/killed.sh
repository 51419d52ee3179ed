# shellcheck shell=bash
# Rows of the file-safety test, group killed: runs killed or interrupted at
# spread moments.

group_killed() {
  row="SIGKILL at spread moments"
  if can_slow_down; then
    # Of 16 blocks of 256 KiB converted, or the run ended by itself. The
    # kill comes as the trace shows the block, a little later on a busy
    # machine: where it meets the microseconds between naming the complete
    # result and renaming it over the destination, which no handler can
    # cover, that one name is left, holding the whole result, beside the
    # old destination; anything else left is a fault.
    for blocks in 0 1 4 8 12 end; do
      fresh 755 $((4 << 20))
      head -c 1000 /dev/urandom >room/out.vel
      cp room/out.vel old
      interrupted_run "$blocks" write KILL "$program"
      cmp -s room/out.vel old || cmp -s room/out.vel expected ||
        fail "after $blocks blocks: neither old nor new"
      left=$(names_in room)
      if [ "$left" != "out.vel plain.bin " ] && cmp -s room/out.vel old; then
        for named in room/.out.vel.velmora-*; do
          [ "$left" = ".${named#room/.} out.vel plain.bin " ] &&
            cmp -s "$named" expected && rm -f "$named"
        done
      fi
      nothing_left "out.vel plain.bin "
    done
    rm -f old dialogue
  else
    skip "needs strace"
  fi

  row="SIGKILL during a copy in place, then the next run"
  if can_slow_down; then
    # A folder that allows the run no new file: root runs it as nobody,
    # anyone else in a folder of mode 555. The 4 MiB result is copied over
    # the destination in 16 blocks of 256 KiB, once the old content is
    # backed up in the state folder; strace kills the program as it begins
    # the copy's block 2, 8 or 14 (a kill sent once the trace showed a
    # block would come after the copy's end on a busy machine); or the run
    # ends by itself.
    local state=$work/state as=self folder_mode=555
    if root; then
      as=other
      folder_mode=755
    fi
    for blocks in 2 8 14 end; do
      fresh "$folder_mode" $((4 << 20))
      rm -rf "$state"
      mkdir -m 700 "$state"
      root && chown 65534:65534 "$state"
      chmod u+w room
      head -c $((1 << 20)) /dev/urandom >room/out.vel
      chmod 666 room/out.vel
      chmod "$folder_mode" room
      cp room/out.vel old
      local run=("$program")
      [ "$as" = other ] &&
        run=(setpriv --reuid=65534 --regid=65534 --clear-groups "$program")
      if [ "$blocks" = end ]; then
        XDG_STATE_HOME=$state TMPDIR=$work/tmp interrupted_run end write KILL "${run[@]}"
      else
        XDG_STATE_HOME=$state TMPDIR=$work/tmp killed_at_destination_block "$blocks" "${run[@]}"
      fi
      local backups=("$state"/velmora/*.sauvegarde)
      if [ "$blocks" = end ]; then
        [ "$status" = 0 ] || fail "status $status"
        cmp -s room/out.vel expected || fail "not the new content"
        [ -z "$(names_in "$state/velmora")" ] ||
          fail "left in the state folder: $(names_in "$state/velmora")"
      elif [ ! -e "${backups[0]}" ]; then
        fail "killed at block $blocks of the copy: no backup (status $status)"
      else
        cmp -s "${backups[0]}" old || fail "killed at block $blocks of the copy: the backup is not the old content"
        [ "$(cat "${backups[0]%.sauvegarde}.chemin")" = "$work/room/out.vel" ] ||
          fail "killed at block $blocks of the copy: the record says: $(cat "${backups[0]%.sauvegarde}.chemin")"
        cmp -s room/out.vel old || cmp -s room/out.vel expected ||
          echo "  killed at block $blocks of the copy, the destination is part old, part new"
        # The next run names it at its file screen, and leaves it.
        printf '3\nnulle-part\n1\n' |
          XDG_STATE_HOME=$state as_user "$as" "$program" >/dev/null 2>next.err
        grep -q -x -F "velmora : une copie interrompue a laisse le contenu d'origine de $work/room/out.vel dans ${backups[0]}" next.err ||
          fail "killed at block $blocks of the copy, the next run said: $(cat next.err)"
        [ -e "${backups[0]}" ] || fail "the next run removed the backup"
      fi
      chmod u+w room
      rm -f next.err
      nothing_left "out.vel plain.bin "
    done
    rm -rf old dialogue "$state"
  else
    skip "needs strace"
  fi

  row="two SIGINTs together, two threads at work"
  if [ "$(nproc)" -ge 2 ] && can_slow_down; then
    for blocks in 0 2 6 10 14 end; do
      fresh 755 $((4 << 20))
      printf 'old' >room/out.vel
      interrupted_run "$blocks" write INT,INT "$program"
      # Interrupted, the destination is as it was, or wholly new where the
      # signals came once the result had taken its place.
      if [ "$status" = 0 ]; then
        cmp -s room/out.vel expected || fail "after $blocks blocks: not the new content"
      else
        [ "$status" = 130 ] || fail "after $blocks blocks: status $status"
        [ "$(cat room/out.vel)" = old ] || cmp -s room/out.vel expected ||
          fail "after $blocks blocks: neither old nor new"
      fi
      nothing_left "out.vel plain.bin "
    done
    rm -f dialogue
  else
    skip "one core (the byte loop stays on one thread), or no strace"
  fi
}
