#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How a single document's check grows with its size: one generated .docx each of 15,000, 60,000 and
# 240,000 words with 1% typos (bench/make_batch_corpus.py), checked by orvanite-batch --jobs 1
# --no-cache and by the floor program (one read, spell() per word, suggest() per distinct misspelt
# word, one save), RUNS runs each, interleaved. Prints the median wall and user+system CPU seconds
# and the peak memory, and the run's CPU per 1,000 words, which stays flat when the cost grows
# linearly with the size.
#   cmake --build <build> --target orvanite-batch bench_batch_floor
#   bench/bench_sizes.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timed() { # resultvar command...
  local var=$1; shift
  rm -rf "$work/out"
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r e u s m < "$work/time"
  printf -v "$var" '%s' "${!var:-}$e:$(echo "$u + $s" | bc):$m "
}
column() { tr ' ' '\n' | grep -v '^$' | cut -d: -f"$1" | tr '\n' ' '; }

for words in 15000 60000 240000; do
  in="$work/in-$words"
  python3 "$here/make_batch_corpus.py" "$in" --count 1 --words "$words" >/dev/null
  run= floor=
  for ((i = 0; i < runs; i++)); do
    timed floor "$build/bin/bench_batch_floor" "$in" "$work/out"
    timed run "$build/bin/orvanite-batch" -q --jobs 1 --no-cache --output "$work/out" "$in"
  done
  for name in floor run; do
    wall=$(echo "${!name}" | column 1 | median)
    cpu=$(echo "${!name}" | column 2 | median)
    mem=$(echo "${!name}" | column 3 | median)
    printf '%7s words  %-5s wall %7s s  cpu %7s s  peak %7s KB  cpu per 1,000 words %s s\n' "$words" "$name" \
      "$wall" "$cpu" "$mem" "$(echo "scale=3; $cpu * 1000 / $words" | bc)"
  done
done
