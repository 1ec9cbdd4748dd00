#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times orvanite-batch (--jobs 1, automatic correction, en_US, no suggestion cache) on the two generated documents of
# bench/make_real_shapes.py, one at a time, each stopped after LIMIT seconds (default 3600; a run
# that is stopped prints "stopped after LIMIT s"), with its wall and CPU time and peak memory.
#   bench/make_real_shapes.py /tmp/shapes
#   cmake --build <build> --target orvanite-batch
#   bench/bench_real_shapes.sh BUILD_DIR /tmp/shapes [LIMIT]
set -euo pipefail
build=$1
in=$2
limit=${3:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in repeated-word.docx large-specification.docx; do
  rm -rf "$work/out"
  status=0
  timeout "$limit" /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
    "$build/bin/orvanite-batch" -q --jobs 1 --no-cache --lang en_US --report "$work/report.csv" \
    --output "$work/out" "$in/$name" >/dev/null 2>"$work/err" || status=$?
  if [ "$status" = 124 ]; then
    echo "$name: stopped after $limit s"
  else
    read -r wall user sys peak < "$work/time"
    replaced=$(grep -c ',replaced,' "$work/report.csv" || true)
    echo "$name: wall $wall s, cpu $(echo "$user + $sys" | bc) s, peak $peak KB, exit $status, $replaced corrections in the report"
  fi
done
