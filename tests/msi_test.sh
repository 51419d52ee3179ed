#!/usr/bin/env bash
# The Windows installer in a fresh wine prefix, as a user's machine meets
# it: installed silently; the program, its guide and its licence in Program
# Files\Velmora and a "Velmora" entry in the Start menu; the installed
# program shows the About screen; the same version rebuilt, then one that
# differs only in its fourth field, each replace it, one Velmora ever
# listed, and uninstalling with the first installer removes it; an
# installer of a newer version replaces it, the older one gone; uninstalling
# leaves no file, folder, shortcut or registry key of it.
#
# Usage: msi_test.sh WINE MSI MAKE_MSI FILES VERSION
#   MAKE_MSI (cmake/windows_msi.cmake) makes the other installers, as the
#   build does, from the staged files in FILES.
set -u
wine=$1
msi=$2
make_msi=$3
files=$4
version=$5
command -v "$wine" >/dev/null || { echo "skipped: needs $wine"; exit 77; }
[ -f "$msi" ] || { echo "skipped: no installer at $msi"; exit 77; }

work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# One wine server for the whole test, started first and stopped at the
# end: Debian's wine starts one that ends with its last program, and each
# step would start a server anew, which could meet the one before still
# ending.
mkdir -p "$WINEPREFIX"
wineserver -p60 </dev/null >/dev/null 2>&1 || true
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

# Builds the installer of VERSION from the files in FROM, as the build
# does, into $work/NAME.msi.
build_installer() {
  local version=$1 name=$2 from=$3
  cmake -D MSI="$work/$name.msi" -D FILES="$from" -D VERSION="$version" \
    -D SOURCE_DIR="$(dirname "$make_msi")/.." -P "$make_msi" ||
    { echo "the installer of $version could not be built" >&2; exit 1; }
}
# The same version rebuilt with other contents (the same contents give
# the same installer, byte for byte); one that differs in the fourth field
# alone (the Windows installer compares the first three); a newer version,
# the third field up by one.
IFS=. read -r major minor patch fourth <<<"$version"
fourth_up="$major.$minor.$patch.$((${fourth:-0} + 1))"
newer="$major.$minor.$((patch + 1)).0"
cp -R "$files" "$work/other"
printf 'Reconstruit.\r\n' >>"$work/other/LISEZMOI.txt"
build_installer "$version" rebuilt "$work/other"
build_installer "$fourth_up" fourth "$files"
build_installer "$newer" newer "$files"

"$wine" wineboot --init >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
installed="$drive/Program Files/Velmora"
# Everything of the program's in the prefix: files, folders, shortcuts.
traces() { find "$drive" -iname '*velmora*' 2>/dev/null; }
# The versions of it that Windows lists as installed.
listed() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk '/DisplayName +REG_SZ +Velmora$/ { found = 1 }
      found && /DisplayVersion/ { print $3; found = 0 }'
}

"$wine" msiexec /i "$("$wine" winepath -w "$msi" 2>/dev/null)" /qn ||
  fail "silent install: status $?"
for file in velmora.exe LISEZMOI.txt LICENSE.txt; do
  [ -f "$installed/$file" ] || fail "no $file in Program Files\\Velmora"
done
find "$drive" -path '*Start Menu/Programs/Velmora.lnk' | grep -q . ||
  fail "no Velmora entry in the Start menu"
about=$(printf '5 1\n' | "$wine" 'C:\Program Files\Velmora\velmora.exe' | tr -d '\r')
grep -q -x "Version : $version" <<<"$about" || fail "the installed program: $about"
[ "$(listed)" = "$version" ] || fail "listed as installed: $(listed)"

# The same version again, rebuilt, then the fourth field up: each takes
# the installed one's place.
"$wine" msiexec /i "$("$wine" winepath -w "$work/rebuilt.msi" 2>/dev/null)" /qn ||
  fail "the same version rebuilt: status $?"
[ "$(listed)" = "$version" ] || fail "after the rebuilt one, listed: $(listed | tr '\n' ' ')"
"$wine" msiexec /i "$("$wine" winepath -w "$work/fourth.msi" 2>/dev/null)" /qn ||
  fail "the fourth field up: status $?"
[ "$(listed)" = "$fourth_up" ] || fail "after $fourth_up, listed: $(listed | tr '\n' ' ')"
[ -f "$installed/velmora.exe" ] || fail "no program after $fourth_up"
# Uninstalled with the first installer of them.
"$wine" msiexec /x "$("$wine" winepath -w "$msi" 2>/dev/null)" /qn ||
  fail "uninstall with the first installer: status $?"
[ -z "$(listed)" ] || fail "still listed: $(listed | tr '\n' ' ')"
[ -z "$(traces)" ] || fail "left after uninstalling with the first: $(traces)"

"$wine" msiexec /i "$("$wine" winepath -w "$msi" 2>/dev/null)" /qn ||
  fail "install again: status $?"
"$wine" msiexec /i "$("$wine" winepath -w "$work/newer.msi" 2>/dev/null)" /qn ||
  fail "upgrade: status $?"
[ "$(listed)" = "$newer" ] || fail "after the upgrade, listed: $(listed | tr '\n' ' ')"
[ -f "$installed/velmora.exe" ] || fail "no program after the upgrade"

"$wine" msiexec /x "$("$wine" winepath -w "$work/newer.msi" 2>/dev/null)" /qn ||
  fail "silent uninstall: status $?"
[ -z "$(traces)" ] || fail "left after uninstalling: $(traces)"
[ -z "$(listed)" ] || fail "still listed: $(listed)"
"$wine" reg query 'HKLM\Software\Velmora' >/dev/null 2>&1 &&
  fail "its registry key is left"

[ "$failures" = 0 ] || exit 1
echo "installed, replaced by $version rebuilt and by $fourth_up, uninstalled with the first; upgraded from $version to $newer, uninstalled: nothing left"
