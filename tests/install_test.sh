#!/usr/bin/env bash
# Installs the build into a temporary prefix, then finds the program, its
# compressed manual page and, unless DOCS is OFF (a Debian package build,
# whose tools install them), the licence and the changelog there: the
# program runs, and man renders the page without a warning, as it renders
# the one in the source tree. Uninstalling leaves the prefix as empty as it
# was.
#
# Usage: install_test.sh BUILD_DIR VERSION SOURCE_DIR DOCS
set -euo pipefail
build=$1
version=$2
source=$3
docs_installed=$4
command -v man >/dev/null || { echo "skipped: needs man (man-db)"; exit 77; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null
program="$prefix/bin/velmora"
page="$prefix/share/man/man1/velmora.1.gz"
docs="$prefix/share/doc/velmora"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -f "$page" ] || { echo "no manual page at $page" >&2; exit 1; }
if [ "$docs_installed" = ON ]; then
  grep -q "MIT License" "$docs/copyright" || { echo "no licence in $docs" >&2; exit 1; }
  zcat "$docs/changelog.gz" | head -n 1 | grep -q -F "velmora ($version)" ||
    { echo "no changelog for $version in $docs" >&2; exit 1; }
elif [ -e "$docs" ]; then
  echo "documents installed in $docs though VELMORA_INSTALL_DOCS is off" >&2
  exit 1
fi

status=0
about=$(printf '5 1\n' | "$program") || status=$?
[ "$status" = 0 ] || { echo "the installed program ended with $status" >&2; exit 1; }
grep -q -F "Version : $version" <<<"$about" || { echo "no About screen" >&2; exit 1; }

warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man warns: $warnings" >&2; exit 1; }
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NOM SYNOPSIS DESCRIPTION MENUS FICHIERS "CODE DE RETOUR" "VOIR AUSSI"; do
  grep -q "^$section" <<<"$rendered" || { echo "no section $section" >&2; exit 1; }
done
tr -s '[:space:]' ' ' <<<"$rendered" | grep -q "255 cl.s utiles" || { echo "no word on the keys" >&2; exit 1; }
[ -z "$(man --warnings -l "$source/doc/velmora.1" 2>&1 >/dev/null)" ] ||
  { echo "the manual page of the source tree does not read" >&2; exit 1; }

cmake --build "$build" --target uninstall >/dev/null
left=$(find "$prefix" -mindepth 1)
[ -z "$left" ] || { echo "left after uninstalling: $left" >&2; exit 1; }
echo "installed, found and uninstalled: $program, $page, $docs"
