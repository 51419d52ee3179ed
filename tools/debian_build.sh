#!/usr/bin/env bash
# Builds the Debian packages of the last commit as a distribution does: a
# clean clone of it in OUT/velmora, then dpkg-buildpackage there, unsigned;
# the source package (.dsc, .tar.xz), the .deb files, the .changes and the
# .buildinfo land in OUT. Further arguments go to dpkg-buildpackage (-a
# arm64 -Pcross,nocheck, say). DEB_BUILD_OPTIONS is passed on: nocheck
# skips the tests; every processor is used unless it names parallel=N.
# What is not committed is not built.
#
# Usage: tools/debian_build.sh OUT [DPKG_BUILDPACKAGE_ARGUMENTS...]
set -euo pipefail
out=$1
shift
source=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out"
git clone --quiet --no-hardlinks "$source" "$out/velmora"
case " ${DEB_BUILD_OPTIONS:-} " in
  *" parallel="*) ;;
  *) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)" ;;
esac
cd "$out/velmora"
dpkg-buildpackage -us -uc "$@"
