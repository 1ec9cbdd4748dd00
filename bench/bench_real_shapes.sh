#!/usr/bin/env bash
# Times orvanite-batch (--jobs 1, automatic correction, en_US) on the two generated documents of
# bench/make_real_shapes.py, one at a time, each stopped after LIMIT seconds (default 3600; a run
# that is stopped prints "stopped after LIMIT s").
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
  start=$(date +%s.%N)
  status=0
  timeout "$limit" "$build/bin/orvanite-batch" -q --jobs 1 --lang en_US --report "$work/report.csv" \
    --output "$work/out" "$in/$name" >/dev/null 2>"$work/err" || status=$?
  end=$(date +%s.%N)
  seconds=$(echo "$end - $start" | bc)
  if [ "$status" = 124 ]; then
    echo "$name: stopped after $limit s"
  else
    replaced=$(grep -c ',replaced,' "$work/report.csv" || true)
    echo "$name: $seconds s, exit $status, $replaced corrections in the report"
  fi
done
