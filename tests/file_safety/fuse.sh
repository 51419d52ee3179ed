# shellcheck shell=bash
# A FAT file system through FUSE (fusefat): no unnamed files and no owner
# to give, so even root copies the result over the old file in place; a
# file read back through the descriptor that wrote it gives fewer bytes
# than it holds, or stale ones. Results shorter than, as long as and
# longer than the old content: the new content with success, or the old
# one with the write error, never a shortened or mixed file.
group_fuse() {
  if ! command -v fusefat >/dev/null || ! command -v mkfs.vfat >/dev/null ||
      [ ! -c /dev/fuse ]; then
    row="a FAT file system through FUSE"
    skip "needs fusefat, mkfs.vfat (dosfstools) and /dev/fuse"
    return
  fi
  head -c $((8 << 20)) /dev/zero >fat.img
  mkfs.vfat fat.img >/dev/null
  mkdir -p fat
  if ! fusefat -o rw+ fat.img fat >/dev/null 2>&1; then
    row="a FAT file system through FUSE"
    skip "fusefat cannot mount here"
    return
  fi
  mounts+=("$work/fat")
  local size old
  for size in 50000 100000; do
    for old in 5000 $size 300000; do
      row="FUSE FAT: $size bytes over $old"
      fresh 755 "$size"
      rm -f fat/out.vel
      head -c "$old" /dev/urandom >fat/out.vel
      cp fat/out.vel old
      encrypt room/plain.bin fat/out.vel
      status=$?
      if [ "$status" = 0 ]; then
        cmp -s fat/out.vel expected ||
          fail "success without the new content ($(stat -c %s fat/out.vel) bytes)"
      else
        grep -q "Erreur d'ecriture fichier." out.txt ||
          fail "status $status: $(tail -3 out.txt)"
        cmp -s fat/out.vel old || fail "failed, and the old content is gone"
      fi
      [ "$(ls -A fat)" = out.vel ] || fail "left beside it: $(ls -A fat)"
      nothing_left "plain.bin "
    done
  done
  rm -f old

  # The result is staged under a name beside the destination here: the
  # ending signal removes it first, and its line, which standard error
  # cannot take, never keeps the program from ending. A file system of its
  # own: fusefat leaves stray entries where an open file loses its name
  # among names that rows before it removed.
  row="FUSE FAT: SIGTERM with standard error a full pipe that nobody reads"
  head -c $((8 << 20)) /dev/zero >fat2.img
  mkfs.vfat fat2.img >/dev/null
  mkdir -p fat2
  if can_slow_down && fusefat -o rw+ fat2.img fat2 >/dev/null 2>&1; then
    mounts+=("$work/fat2")
    fresh 755 $((4 << 20))
    printf 'old' >fat2/out.vel
    mkfifo errors
    exec 7<>errors
    head -c 65536 /dev/zero >&7  # a pipe's whole buffer
    printf '3\nroom/plain.bin\nfat2/out.vel\n7\n1\n' >dialogue
    # The program's standard error alone: the tracer's would hold it too.
    # Its reads slowed, not its writes: the signal's own must go as fast as
    # they would.
    start_slowed read bash -c 'exec "$0" 2>&7' "$program" <dialogue >/dev/null 2>&1
    pid=$(program_of "$tracer")
    if wait_for_blocks 4; then
      kill -TERM "$pid"
      # A minute at most: a full pipe once kept it alive for ever.
      local deadline=$((SECONDS + 60))
      while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.01
      done
      if kill -0 "$pid" 2>/dev/null; then
        fail "still running a minute after SIGTERM"
        kill -KILL "$pid"
      fi
    else
      fail "the conversion never began"
    fi
    wait "$tracer" 2>/dev/null
    exec 7>&-
    [ "$(ls -A fat2)" = out.vel ] || fail "left beside it: $(ls -A fat2)"
    [ "$(cat fat2/out.vel)" = old ] || fail "the destination changed"
    rm -f errors dialogue
  else
    skip "needs strace, and fusefat to mount a second file system"
  fi
}
