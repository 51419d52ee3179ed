# shellcheck shell=bash
# Rows of the file-safety test, group folders: folders that allow no new file.

group_folders() {
  row="read-only folder, writable file"
  if root; then
    fresh 755
    printf 'old' >room/out.vel
    chmod 666 room/out.vel
    before=$(describe room/out.vel)
    encrypt room/plain.bin room/out.vel other
    [ $? = 0 ] || fail "status $?: $(tail -3 out.txt)"
    cmp -s room/out.vel expected || fail "not the new content"
    [ "$(describe room/out.vel)" = "$before" ] || fail "owner, mode or inode changed"
    nothing_left "out.vel plain.bin "
  else
    skip "needs root to run as another user"
  fi

  row="read-only folder, interrupted at spread moments"
  if root && can_slow_down; then
    # Blocks of 256 KiB: 16 converted into the temporary folder, then 4
    # of the old content backed up and 16 copied over it; or the end.
    for blocks in 0 4 15 18 22 35 end; do
      fresh 755 $((4 << 20))
      head -c $((1 << 20)) /dev/urandom >room/out.vel
      chmod 666 room/out.vel
      cp room/out.vel old
      TMPDIR=$work/tmp interrupted_run "$blocks" write,pwrite64 INT \
        setpriv --reuid=65534 --regid=65534 --clear-groups "$program"
      if cmp -s room/out.vel old; then :
      elif cmp -s room/out.vel expected; then :
      else fail "after $blocks blocks (status $status): neither old nor new"
      fi
      [ "$status" = 0 ] || [ "$status" = 130 ] ||
        fail "after $blocks blocks: status $status"
      nothing_left "out.vel plain.bin "
    done
    rm -f old dialogue
  else
    skip "needs root to run as another user, and strace"
  fi

  row="read-only folder on a full disk"
  if root && mkdir -p full && mount -t tmpfs -o size=2m tmpfs full 2>/dev/null; then
    mounts+=("$work/full")
    fresh 755 $((3 << 20))
    mkdir -m 755 full/room
    head -c $((1 << 20)) /dev/urandom >full/room/out.vel
    chmod 666 full/room/out.vel
    cp full/room/out.vel old
    encrypt room/plain.bin full/room/out.vel other
    grep -q "Erreur d'ecriture fichier." out.txt || fail "no write error: $(tail -3 out.txt)"
    cmp -s full/room/out.vel old || fail "the old content was touched"
    [ -z "$(ls -A tmp)" ] || fail "left in the temporary folder"
    umount full
    mounts=()
    rm -f old
  else
    skip "needs root to mount a small file system"
  fi

  row="a write-only destination in a folder that allows no new file"
  if root; then
    fresh 755
    printf 'old' >room/out.vel
    chown 65534:65534 room/out.vel
    chmod 200 room/out.vel
    encrypt room/plain.bin room/out.vel other
    grep -q "Erreur d'ouverture fichier.$" out.txt ||
      fail "not refused when it opened: $(tail -3 out.txt)"
    grep -q "Erreur d'ecriture" out.txt && fail "converted before it was refused"
    [ "$(cat room/out.vel)" = old ] || fail "the destination changed"
    nothing_left "out.vel plain.bin "
  else
    skip "needs root to run as another user"
  fi

  row="a full temporary folder, then the next"
  if root && mkdir -p small && mount -t tmpfs -o size=1m tmpfs small 2>/dev/null; then
    mounts+=("$work/small")
    chmod 1777 small
    fresh 755 $((3 << 20))
    printf 'old' >room/out.vel
    chmod 666 room/out.vel
    TMPDIR=$work/small encrypt room/plain.bin room/out.vel other
    [ $? = 0 ] || fail "status $?: $(tail -3 out.txt)"
    cmp -s room/out.vel expected || fail "not the new content"
    [ -z "$(ls -A small)" ] || fail "left in the full folder: $(ls -A small)"
    [ -z "$(ls -A /tmp | grep velmora- | grep out.vel)" ] || fail "left in /tmp"
    nothing_left "out.vel plain.bin "
    umount small
    mounts=()
  else
    skip "needs root to mount a small file system"
  fi
}
