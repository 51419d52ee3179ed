# shellcheck shell=bash
# Rows of the file-safety test, group reasons: failures only another user,
# a mount or a limit can make, and the words said for them.

# Runs a file encryption as encrypt does, standard output into out.txt and
# standard error into err.txt, apart; the exit status comes back.
encrypt_apart() {
  local source=$1 destination=$2 user=${3:-self}
  printf "3\n$source\n$destination\n7\n1\n" | as_user "$user" "$program" >out.txt 2>err.txt
}

# The screen said MESSAGE as its last word before the follow-up prompt, and
# standard error holds exactly LINE.
says() {
  local message=$1 line=$2
  [ "$(tail -n 4 out.txt | head -n 1)" = "$message" ] ||
    fail "the screen said: $(tail -n 4 out.txt | head -n 1)"
  [ "$(cat err.txt)" = "$line" ] || fail "standard error: $(cat err.txt)"
}

# Failures that only another user, a mount or a limit can make: the
# screen's message as it was, and on standard error which file and why.
group_reasons() {
  row="a source the user may not read"
  if root; then
    fresh 755
    printf 'secret' >room/secret.bin
    chmod 600 room/secret.bin
    printf '3\nroom/secret.bin\n1\n' | as_user other "$program" >out.txt 2>err.txt
    status=$?
    [ "$status" = 2 ] || fail "status $status"
    says ">Erreur d'ouverture fichier. Le fichier existe t'il?" \
      "velmora : room/secret.bin : permission refusee"
  else
    skip "needs root to run as another user"
  fi

  row="a full file system"
  if root && mkdir -p full && mount -t tmpfs -o size=1m tmpfs full 2>/dev/null; then
    mounts+=("$work/full")
    fresh 755 $((3 << 20))
    encrypt_apart room/plain.bin full/out.vel
    [ $? = 2 ] || fail "status $?"
    says "Erreur d'ecriture fichier." "velmora : full/out.vel : disque plein"
    [ -z "$(ls -A full)" ] || fail "left in the full file system: $(ls -A full)"
    umount full
    mounts=()
  else
    skip "needs root to mount a small file system"
  fi

  row="the file size limit (ulimit -f)"
  fresh 755 $((1 << 20))
  printf 'old' >room/out.vel
  (ulimit -f 100 && encrypt_apart room/plain.bin room/out.vel)
  status=$?
  [ "$status" = 2 ] || fail "status $status"
  says "Erreur d'ecriture fichier." "velmora : room/out.vel : fichier trop grand"
  [ "$(cat room/out.vel)" = old ] || fail "the destination changed"
  nothing_left "out.vel plain.bin "

  row="a read-only file system"
  if root && mkdir -p ro && mount -t tmpfs -o size=1m,ro tmpfs ro 2>/dev/null; then
    mounts+=("$work/ro")
    fresh 755
    encrypt_apart room/plain.bin ro/out.vel
    [ $? = 2 ] || fail "status $?"
    says "Erreur d'ouverture fichier." \
      "velmora : ro/out.vel : systeme de fichiers en lecture seule"
    umount ro
    mounts=()
  else
    skip "needs root to mount a file system"
  fi
}
