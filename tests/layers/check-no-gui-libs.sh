#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the program needs a GUI library at run time: the command-line tool runs on servers
# and in containers without the desktop stack.
set -u
program=${1:?usage: check-no-gui-libs.sh PROGRAM}
libs=$(ldd "$program") || { echo "ldd failed on $program"; exit 1; }
gui=$(grep -E 'libQt6(Widgets|Gui|OpenGL)|libX11|libxcb|libEGL|libGL|libOpenGL' <<<"$libs")
if [ -n "$gui" ]; then
    echo "$program needs GUI libraries:"
    echo "$gui"
    exit 1
fi
echo "$program needs no GUI library"
