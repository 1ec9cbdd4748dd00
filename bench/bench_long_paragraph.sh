#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One long paragraph against the same words in many: a .docx of WORDS words (default 160,000) with 1%
# typos (about 1,600 misspellings) as one paragraph, and the same sentences in 8,000 paragraphs
# (bench/make_batch_corpus.py, same seed). Each is checked by orvanite-batch --jobs 1, RUNS runs
# each (default 3), interleaved, with a suggestion cache filled beforehand, so that what is measured
# is the scan and the replace-alls rather than Hunspell's suggestions (which cost the same in both).
# Prints the median wall and user+system CPU seconds of each shape and their ratio; with the cost
# linear in a paragraph's length the ratio stays small however long the paragraph.
#   cmake --build <build> --target orvanite-batch
#   bench/bench_long_paragraph.sh BUILD_DIR [RUNS] [WORDS]
#
# Measured (RelWithDebInfo, 160,000 words, 2 cores shared with other busy processes, load average
# about 7, so the CPU seconds are inflated too; the ratio is what counts):
#   before: 7.63 (1 run: one 2.90 s, many 0.38 s CPU); each replacement looked through the whole
#           run's text for doubled spaces although it already kept its spaces, and converted the
#           whole text to UTF-8 checking every character for a surrogate;
#   after:  3.53 (3 runs: one 2.79 s, many 0.79 s CPU). What is left grows with the paragraph on
#           every replace-all: the whole-word search through the paragraph's text and the rewrite
#           of the run's text node (its UTF-8 and pugixml's copy of it).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-3}
words=${3:-160000}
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

python3 "$here/make_batch_corpus.py" "$work/one" --count 1 --words "$words" --paragraphs 1 >/dev/null
python3 "$here/make_batch_corpus.py" "$work/many" --count 1 --words "$words" --paragraphs 8000 >/dev/null
batch=("$build/bin/orvanite-batch" -q --jobs 1 --cache "$work/cache.sqlite" --output "$work/out")
# The same misspellings in both: one run fills the cache for all.
"${batch[@]}" "$work/many" >/dev/null 2>&1 || true
one= many=
for ((i = 0; i < runs; i++)); do
  timed many "${batch[@]}" "$work/many"
  timed one "${batch[@]}" "$work/one"
done
for name in many one; do
  wall=$(echo "${!name}" | column 1 | median)
  cpu=$(echo "${!name}" | column 2 | median)
  mem=$(echo "${!name}" | column 3 | median)
  printf '%-5s wall %7s s  cpu %7s s  peak %7s KB\n' "$name" "$wall" "$cpu" "$mem"
  printf -v "${name}_cpu" '%s' "$cpu"
done
printf 'one paragraph / 8,000 paragraphs, cpu: %s\n' "$(echo "scale=2; $one_cpu / $many_cpu" | bc)"
