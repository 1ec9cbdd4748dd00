#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program, or says in one line why it cannot show a window here.
set -euo pipefail
program="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "No display found: start Orvanite from a desktop session, or under a virtual one with: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
