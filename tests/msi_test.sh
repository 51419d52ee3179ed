#!/usr/bin/env bash
# The Windows installer in a fresh wine prefix, as a user's machine meets
# it: installed silently; the program, its guide and its licence in Program
# Files\Velmora and a "Velmora" entry in the Start menu; the installed
# program shows the About screen; an installer of a newer version replaces
# it, the older one gone; uninstalling leaves no file, folder, shortcut or
# registry key of it.
#
# Usage: msi_test.sh WINE MSI WXS FILES WIXL VERSION
#   WXS, FILES and WIXL make a second installer of a newer version from the
#   same description and files.
set -u
wine=$1
msi=$2
wxs=$3
files=$4
wixl=$5
version=$6
for tool in "$wine" "$wixl"; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 77; }
done
[ -f "$msi" ] || { echo "skipped: no installer at $msi"; exit 77; }

work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix "${wine}server" -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

# A newer version: the third field up by one (the Windows installer
# compares the first three).
IFS=. read -r major minor patch _ <<<"$version"
newer="$major.$minor.$((patch + 1)).0"
(cd "$files" && "$wixl" -a x64 -D Version="$newer" -D SourceDir=. \
  -o "$work/velmora-$newer-win64.msi" "$wxs") || { echo "wixl failed" >&2; exit 1; }

wineboot --init >/dev/null 2>&1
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

"$wine" msiexec /i "$(winepath -w "$msi" 2>/dev/null)" /qn ||
  fail "silent install: status $?"
for file in velmora.exe LISEZMOI.txt LICENSE.txt; do
  [ -f "$installed/$file" ] || fail "no $file in Program Files\\Velmora"
done
find "$drive" -path '*Start Menu/Programs/Velmora.lnk' | grep -q . ||
  fail "no Velmora entry in the Start menu"
about=$(printf '5 1\n' | "$wine" 'C:\Program Files\Velmora\velmora.exe' | tr -d '\r')
grep -q -x "Version : $version" <<<"$about" || fail "the installed program: $about"
[ "$(listed)" = "$version" ] || fail "listed as installed: $(listed)"

"$wine" msiexec /i "$(winepath -w "$work/velmora-$newer-win64.msi" 2>/dev/null)" /qn ||
  fail "upgrade: status $?"
[ "$(listed)" = "$newer" ] || fail "after the upgrade, listed: $(listed | tr '\n' ' ')"
[ -f "$installed/velmora.exe" ] || fail "no program after the upgrade"

"$wine" msiexec /x "$(winepath -w "$work/velmora-$newer-win64.msi" 2>/dev/null)" /qn ||
  fail "silent uninstall: status $?"
[ -z "$(traces)" ] || fail "left after uninstalling: $(traces)"
[ -z "$(listed)" ] || fail "still listed: $(listed)"
"$wine" reg query 'HKLM\Software\Velmora' >/dev/null 2>&1 &&
  fail "its registry key is left"

[ "$failures" = 0 ] || exit 1
echo "installed, upgraded from $version to $newer, uninstalled: nothing left"
