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
# Measured (RelWithDebInfo, 160,000 words; the ratio is what counts):
#   first:  19.6; 7.63 after other speed work (1 run: one 2.90 s, many 0.38 s CPU, load about 7):
#           each replacement looked through the whole run's text for doubled spaces and converted
#           the whole text to UTF-8 checking every character for a surrogate;
#   then:   3.53 (3 runs, load 4-7: one 2.79 s, many 0.79 s CPU), 3.74 on an idle machine (one
#           3.07 s, many 0.82 s): every replace-all searched the whole paragraph, and every
#           replacement rewrote the run's text node;
#   now:    1.12 (3 runs, idle: one 0.83 s, many 0.74 s). A replacement's text node is written once
#           before the save (2.70 with that alone), and the paragraph index cuts a long paragraph
#           into stretches of a few thousand characters, so a replace-all searches only the
#           stretches that hold the word.
#   1,200,000 words (1 run, idle): 2.94 (one 13.10 s, many 4.45 s). What still grows with the
#           paragraph is moving the text after a correction that changes a word's length (the
#           paragraph's text, its case-folded copy and the run's text), a memmove per correction.
# With --track-changes (not measured here) each replace-all still reads the changed paragraph again
# from the XML: 160,000 words took 5.58 s in one paragraph and 0.87 s in 8,000 (1 run each).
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
