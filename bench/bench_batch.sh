#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times orvanite-batch over one folder of documents (see bench/make_batch_corpus.py) against the floor
# program, RUNS runs each, interleaved; prints the median wall, user+system CPU seconds and peak memory:
#   floor       bench_batch_floor (one read and one save per document, spell() per word, suggest()
#               per distinct misspelt word)
#   nocache-j1  --jobs 1 --no-cache            nocache-j2  --jobs 2 --no-cache
#   cold-j1     --jobs 1, an empty suggestion cache made for each run
#   warm-j1     --jobs 1, the cache a previous run filled       warm-j2  the same with --jobs 2
#   bench/bench_batch.sh BUILD_DIR INDIR [RUNS]
set -euo pipefail
build=$1
in=$2
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A wall cpu mem
run() { # name command...
  local name=$1; shift
  rm -rf "$work/out"
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r e u s m < "$work/time"
  wall[$name]+="$e "
  cpu[$name]+="$(echo "$u + $s" | bc) "
  mem[$name]+="$m "
}
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

batch="$build/bin/orvanite-batch"
"$batch" -q --jobs 1 --cache "$work/warm.sqlite" --output "$work/out" "$in" >/dev/null 2>&1 || true
for ((i = 0; i < runs; i++)); do
  run floor "$build/bin/bench_batch_floor" "$in" "$work/out"
  run nocache-j1 "$batch" -q --jobs 1 --no-cache --output "$work/out" "$in"
  run nocache-j2 "$batch" -q --jobs 2 --no-cache --output "$work/out" "$in"
  rm -f "$work/cold.sqlite"*
  run cold-j1 "$batch" -q --jobs 1 --cache "$work/cold.sqlite" --output "$work/out" "$in"
  run warm-j1 "$batch" -q --jobs 1 --cache "$work/warm.sqlite" --output "$work/out" "$in"
  run warm-j2 "$batch" -q --jobs 2 --cache "$work/warm.sqlite" --output "$work/out" "$in"
done
for name in floor nocache-j1 nocache-j2 cold-j1 warm-j1 warm-j2; do
  printf '%-11s wall %6s s  cpu %6s s  peak %7s KB   (wall of each run: %s)\n' "$name" \
    "$(echo "${wall[$name]}" | median)" "$(echo "${cpu[$name]}" | median)" "$(echo "${mem[$name]}" | median)" \
    "${wall[$name]}"
done
