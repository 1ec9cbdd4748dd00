#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entry and the AppStream metainfo pass their validators, and the metainfo's newest release
# is the version being built. Skipped (exit 77) when the validators are not installed.
set -u
source_dir=${1:?usage: validate-desktop-files.sh SOURCE_DIR VERSION}
version=${2:?usage: validate-desktop-files.sh SOURCE_DIR VERSION}
id=io.github.orvanite.Orvanite
desktop=$source_dir/resources/desktop/$id.desktop
metainfo=$source_dir/resources/desktop/$id.metainfo.xml

missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (package desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (package appstream)")
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: not installed: ${missing[*]}; scripts/install-deps.sh installs them"
    exit 77
fi

failures=0
# desktop-file-validate exits 0 on hints; anything it prints is treated as a failure here.
out=$(desktop-file-validate "$desktop" 2>&1)
if [ $? -ne 0 ] || [ -n "$out" ]; then
    echo "desktop-file-validate $desktop:"
    echo "$out"
    failures=$((failures + 1))
fi
# --no-net: the screenshot and home page addresses are not fetched by the test.
if ! appstreamcli validate --no-net "$metainfo"; then
    failures=$((failures + 1))
fi

newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="//; s/"$//')
if [ "$newest" != "$version" ]; then
    echo "the metainfo's newest release is \"$newest\", the program is $version: add release notes for $version"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
