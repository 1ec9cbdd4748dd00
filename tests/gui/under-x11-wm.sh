#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a real X server (Xvfb) under a window manager (openbox), as on a user's
# desktop: the manager frames, places and activates the windows, and takes part in resizing.
#   under-x11-wm.sh PROGRAM [ARGS...]
# Exits with 77 (CTest: skipped) and says why when Xvfb, xvfb-run or openbox is not installed.
for tool in xvfb-run Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it); the test needs a real X server"
    exit 77
  fi
done
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" sh -c '
  openbox >/dev/null 2>&1 &
  manager=$!
  # The manager announces itself on the root window once it runs.
  tries=0
  while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { echo "openbox did not start" >&2; kill $manager; exit 1; }
    sleep 0.1
  done
  "$@"
  status=$?
  kill $manager 2>/dev/null
  exit $status' under-x11-wm "$@"
