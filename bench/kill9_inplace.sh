#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills orvanite-batch --in-place with SIGKILL at random moments, RUNS times, and checks every
# original after each kill: it must be either exactly the file it was (byte for byte) or exactly the
# corrected document an uninterrupted run makes (the same parts with the same contents). Anything
# else is a damaged original. Also counts what a kill leaves behind: temporary files beside the
# documents, working folders in TMPDIR, LibreOffice processes, and whether the next start removes
# the stale working folders. Run by hand; it is not part of `make test`.
#
#   bench/kill9_inplace.sh BUILD_DIR [RUNS] [DOCUMENTS]
#
# The documents: DOCUMENTS generated .docx files (bench/make_batch_corpus.py) plus every .docx and
# .odt of tests/corpus. Checked against the small test dictionary (DICPATH=tests/data/dict).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-40}
count=${3:-30}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
tool=$build/bin/orvanite-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DICPATH=$source_dir/tests/data/dict
export TMPDIR=$work/tmp
unset TEMP
mkdir -p "$TMPDIR" "$work/originals"
# exec: the process a kill reaches is the tool itself, not a subshell around it.
batch() { exec "$tool" --lang en_TEST -q --jobs 2 "$@"; }

python3 "$source_dir/bench/make_batch_corpus.py" "$work/originals" --count "$count" >/dev/null
# Real documents too, but not the largest ones, so that a run stays short enough to repeat.
find "$source_dir"/tests/corpus/docx "$source_dir"/tests/corpus/odt -maxdepth 1 -type f \
  \( -name '*.docx' -o -name '*.odt' \) -size -200k -exec cp {} "$work/originals/" \;
documents=$(find "$work/originals" -type f | wc -l)

# The reference: what an uninterrupted run makes of each document, and how long it takes.
start=$(date +%s.%N)
(batch --output "$work/reference" "$work/originals" >/dev/null 2>&1) || true
full=$(echo "$(date +%s.%N) - $start" | bc)
echo "documents: $documents; an uninterrupted run takes $full s"

# Classifies every document of the folder: prints "intact corrected damaged".
classify() {
  python3 - "$work/originals" "$work/reference" "$1" <<'EOF'
import os, sys, zipfile
originals, reference, folder = sys.argv[1:]
def parts(path):
    try:
        with zipfile.ZipFile(path) as z:
            return {i.filename: z.read(i) for i in z.infolist()}
    except Exception:
        return None
intact = corrected = damaged = 0
for name in sorted(os.listdir(originals)):
    now = open(os.path.join(folder, name), "rb").read() if os.path.exists(os.path.join(folder, name)) else None
    if now == open(os.path.join(originals, name), "rb").read():
        intact += 1
        continue
    ref = os.path.join(reference, name)
    if now is not None and os.path.exists(ref) and parts(os.path.join(folder, name)) == parts(ref) is not None:
        corrected += 1
        continue
    damaged += 1
    print("DAMAGED:", name, file=sys.stderr)
print(intact, corrected, damaged)
EOF
}

total_intact=0 total_corrected=0 total_damaged=0 leftover_temp=0 stale_after_kill=0 stale_after_restart=0
soffice_left=0 finished_before_kill=0
for ((run = 1; run <= runs; run++)); do
  rm -rf "$work/in"
  cp -r "$work/originals" "$work/in"
  delay=$(python3 -c "import random; print(round(random.uniform(0.05, $full), 3))")
  (batch --in-place "$work/in" >/dev/null 2>&1) &
  pid=$!
  sleep "$delay"
  if kill -9 "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
  else
    wait "$pid" 2>/dev/null || true
    finished_before_kill=$((finished_before_kill + 1))
  fi
  sleep 0.5
  read -r intact corrected damaged < <(classify "$work/in")
  temp=$(find "$work/in" -type f | grep -cv -E '\.(docx|odt)$' || true)
  stale=$(find "$TMPDIR" -maxdepth 1 -name "orvanite-*-$pid-*" | wc -l)
  left=$(pgrep -f "$TMPDIR" | wc -l || true)
  echo "run $run: killed after $delay s: $intact intact, $corrected corrected, $damaged damaged;" \
       "$temp temporary files beside them, $stale working folders left, $left LibreOffice processes"
  total_intact=$((total_intact + intact)); total_corrected=$((total_corrected + corrected))
  total_damaged=$((total_damaged + damaged)); leftover_temp=$((leftover_temp + temp))
  stale_after_kill=$((stale_after_kill + stale)); soffice_left=$((soffice_left + left))
  find "$work/in" -type f ! -name '*.docx' ! -name '*.odt' -delete
done

# The next start removes what the killed runs left in TMPDIR.
rm -rf "$work/in" && cp -r "$work/originals" "$work/in"
(batch --dry-run --in-place "$work/in" >/dev/null 2>&1) || true
stale_after_restart=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 | wc -l)

echo
echo "tally: $runs runs ($finished_before_kill finished before the kill), $((runs * documents)) originals checked:"
echo "  $total_intact intact, $total_corrected fully corrected, $total_damaged damaged"
echo "  $leftover_temp temporary files left beside documents"
echo "  $stale_after_kill working folders left by the kills, $stale_after_restart left after the next start"
echo "  $soffice_left LibreOffice processes outlived a kill"
[ "$total_damaged" -eq 0 ]
