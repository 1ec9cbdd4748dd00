#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header of a layer above its own. The layers, lowest first:
#   core < engine < word < doclist, correction, run < gui, cli
# Folders of one rank may use each other, except gui and cli, the two front ends.
set -u
src=${1:?usage: check-includes.sh SRC_DIR}
rank() {
    case $1 in
        core) echo 0 ;; engine) echo 1 ;; word) echo 2 ;;
        doclist|correction|run) echo 3 ;; gui|cli) echo 4 ;; *) echo -1 ;;
    esac
}
failures=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    own=$(rank "$layer")
    if [ "$own" -lt 0 ]; then
        echo "unknown layer folder: src/$layer"
        failures=$((failures + 1))
        continue
    fi
    while IFS= read -r hit; do
        file=${hit%%:*}
        target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$hit")
        their=$(rank "$target")
        if [ "$their" -gt "$own" ] || { [ "$their" -eq 4 ] && [ "$target" != "$layer" ]; }; then
            echo "${file#"$src"/} includes a header of the higher layer $target/: ${hit#*:}"
            failures=$((failures + 1))
        fi
    done < <(grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$dir" --include='*.h' --include='*.cpp' | sed -E 's/:[0-9]+:/:/')
done
if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) point up"
    exit 1
fi
echo "no include points up"
