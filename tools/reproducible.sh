#!/usr/bin/env bash
# Whether the last commit builds to the same bytes wherever and whenever
# it is built. Builds its Debian packages (the .deb files, tests left out)
# and its Windows packages (velmora.exe, the .zip, the .msi) a second time
# from a clean clone: in a folder of another name and depth, under another
# time zone, locale and umask and, where faketime is found, on a clock ten
# days ahead. Compares them byte for byte with a first build: DEB_DIR's
# .deb files (tools/debian_build.sh's OUT) and WINDOWS_DIR's packages (a
# Windows build folder) where given, else a first build of its own, in the
# caller's environment. Where files differ, diffoscope (when installed)
# shows how. Fails when any differ.
#
# Usage: tools/reproducible.sh WORK [DEB_DIR WINDOWS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mkdir -p "$1" && cd "$1" && pwd)
rm -rf "${work:?}"/*
version=$(sed -n '1s/^velmora (\([0-9.]*\)).*/\1/p' debian/changelog)
windows_files=(velmora.exe "velmora-$version-windows-x86_64.zip" "velmora-$version-win64.msi")

# The Windows packages of a clean clone, in OUT/velmora.
windows_build() {
  local out=$1
  mkdir -p "$out"
  git clone --quiet --no-hardlinks . "$out/velmora"
  (cd "$out/velmora" && cmake --workflow --preset windows-packages >/dev/null)
}

if [ $# -ge 3 ]; then
  first_deb=$(cd "$2" && pwd)
  first_windows=$(cd "$3" && pwd)
else
  echo "-- the first build, in $work/first"
  DEB_BUILD_OPTIONS=nocheck tools/debian_build.sh "$work/first/debian" -b >/dev/null
  windows_build "$work/first/windows"
  first_deb=$work/first/debian
  first_windows=$work/first/windows/velmora/build/windows-packages
fi

# Another folder, ten days ahead, UTC+14 (the zone furthest from UTC),
# French in UTF-8 where the locale is there, files writable by the group.
second=$work/second/un-dossier-plus-profond/encore
clock=()
command -v faketime >/dev/null && clock=(faketime -f +10d)
echo "-- the second build, in $second${clock:+, ten days ahead}"
(
  umask 0002
  export TZ=Pacific/Kiritimati LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8
  locale -a 2>/dev/null | grep -q -i -x 'fr_FR.utf-\?8' || export LANG=C.UTF-8 LC_ALL=C.UTF-8
  DEB_BUILD_OPTIONS=nocheck "${clock[@]}" tools/debian_build.sh "$second/debian" -b >/dev/null
  "${clock[@]}" bash -c "$(declare -f windows_build); windows_build '$second/windows'"
)
second_windows=$second/windows/velmora/build/windows-packages

differ=0
# FIRST and SECOND, the same file of the two builds.
compare() {
  local first=$1 second=$2
  if [ ! -f "$first" ] || [ ! -f "$second" ]; then
    echo "MISSING $(basename "$first"): $first or $second"
    differ=1
  elif cmp -s "$first" "$second"; then
    echo "same    $(basename "$first") ($(sha256sum <"$first" | cut -c 1-16)...)"
  else
    echo "DIFFER  $(basename "$first")"
    command -v diffoscope >/dev/null && diffoscope --text - "$first" "$second" | head -n 200
    differ=1
  fi
}
for deb in "$first_deb"/*.deb; do
  compare "$deb" "$second/debian/$(basename "$deb")"
done
for file in "${windows_files[@]}"; do
  compare "$first_windows/$file" "$second_windows/$file"
done
[ "$differ" = 0 ] && echo "the same bytes, built twice"
exit "$differ"
