#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Depends of the orvanite-batch package, as dpkg-shlibdeps computes them from the executable (the
# way the package is made), name no GUI library: installing the command-line tool on a server must
# not pull in the desktop stack.
set -u
program=${1:?usage: check-batch-depends.sh ORVANITE_BATCH}
if ! command -v dpkg-shlibdeps >/dev/null; then
    echo "SKIPPED: dpkg-shlibdeps (package dpkg-dev) is not installed"
    exit 77
fi
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/debian"
printf 'Source: orvanite\n\nPackage: orvanite-batch\nArchitecture: any\n' >"$scratch/debian/control"
depends=$(cd "$scratch" && dpkg-shlibdeps -O "$program" 2>"$scratch/errors") || { cat "$scratch/errors"; exit 1; }
echo "$depends"
grep -q 'libqt6core6' <<<"$depends" || { echo "FAIL: QtCore is not among the dependencies"; exit 1; }
gui=$(grep -oE 'libqt6(gui|widgets|opengl)[^ ,]*|libx11[^ ,]*|libxcb[^ ,]*|libgl[^ ,]*|libegl[^ ,]*|libopengl[^ ,]*|libfontconfig[^ ,]*' <<<"$depends")
if [ -n "$gui" ]; then
    echo "FAIL: the command-line package would depend on GUI libraries: $gui"
    exit 1
fi
echo "the command-line package depends on no GUI library"
