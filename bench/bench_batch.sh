#!/usr/bin/env bash
# Times orvanite-batch with --jobs 1 and --jobs 2, and the floor program, over one folder of documents
# (see bench/make_batch_corpus.py); RUNS runs each, interleaved, median wall seconds printed.
#   bench/bench_batch.sh BUILD_DIR INDIR [RUNS]
set -euo pipefail
build=$1
in=$2
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A times
run() { # name command...
  local name=$1; shift
  rm -rf "$work/out"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  times[$name]+="$(echo "$end - $start" | bc) "
}
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for ((i = 0; i < runs; i++)); do
  run floor "$build/bin/bench_batch_floor" "$in" "$work/out"
  run jobs1 "$build/bin/orvanite-batch" -q --jobs 1 --output "$work/out" "$in"
  run jobs2 "$build/bin/orvanite-batch" -q --jobs 2 --output "$work/out" "$in"
done
for name in floor jobs1 jobs2; do
  echo "$name: median $(echo "${times[$name]}" | median) s of: ${times[$name]}"
done
