# shellcheck shell=bash
# Rows of the file-safety test, group output: the program's own output as
# destination.

group_output() {
  for stream in stdout stderr; do
    row="/dev/$stream going to a log"
    fresh 755
    printf 'earlier lines\n' >room/app.log
    if [ "$stream" = stdout ]; then
      printf '3\nroom/plain.bin\n/dev/stdout\n7\n1\n' | "$program" >>room/app.log 2>/dev/null
    else
      printf '3\nroom/plain.bin\n/dev/stderr\n7\n1\n' | "$program" 2>>room/app.log >out.txt
    fi
    status=$?
    [ "$status" = 2 ] || fail "status $status"
    [ "$(head -n 1 room/app.log)" = "earlier lines" ] || fail "the log was replaced"
    if [ "$stream" = stdout ]; then
      grep -q "Erreur d'ouverture fichier." room/app.log || fail "no refusal in the log"
    else
      grep -q "Erreur d'ouverture fichier." out.txt || fail "no refusal"
    fi
    nothing_left "app.log plain.bin "
  done
}
