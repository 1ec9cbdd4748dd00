#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a whole document archive as a Slurm job array: array task K runs
#   orvanite-batch --shard K/N
# (K from SLURM_ARRAY_TASK_ID, N from SHARES), so the tasks split the archive between
# them without talking to each other. Every node needs the orvanite-batch package installed and the
# archive at the same place below ARCHIVE (the split uses the paths below it, so the mount point may
# differ).
#
#   sbatch deploy/slurm-array.sh /shared/archive/documents /shared/archive/reports
#
# A task whose run could not finish (exit 75: stopped by the time limit or a pre-emption, output or
# report not writable) puts itself back in the queue; --resume then goes on from its report. Exit 1
# (some documents failed or were skipped, each with a row in the report) is final: there is nothing
# to retry. Afterwards, one report from the per-task ones:
#   cat share-*.jsonl > report.jsonl
#SBATCH --job-name=orvanite-archive
#SBATCH --array=0-7
#SBATCH --cpus-per-task=2
#SBATCH --mem=3G
#SBATCH --time=12:00:00
#SBATCH --requeue
#SBATCH --signal=B:TERM@120
#SBATCH --output=orvanite-%A-%a.log
#SBATCH --open-mode=append
set -uo pipefail

archive=${1:?usage: sbatch slurm-array.sh ARCHIVE REPORTS}
reports=${2:?usage: sbatch slurm-array.sh ARCHIVE REPORTS}
# N: keep it equal to the size of --array=0-7 above. It is not taken from the array itself, so that a
# task run again alone (--array=K) still checks share K of the same N.
shares=${SHARES:-8}
# Memory: one document may take up to 1 GiB while it is checked, LibreOffice 1 GiB more, so --mem is
# --cpus-per-task x 1 GiB + 1 GiB.
mkdir -p "$reports" || exit 75

# In the background, so that the SIGTERM Slurm sends before the time limit reaches it through wait.
orvanite-batch --shard "$SLURM_ARRAY_TASK_ID/$shares" --jobs 0 --in-place --resume \
    --report "$reports/share-$SLURM_ARRAY_TASK_ID.jsonl" "$archive" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM
wait "$child"
status=$?
if [ "$status" -gt 128 ]; then   # wait was cut short by the trap: wait for the tool's own status
    wait "$child"
    status=$?
fi
if [ "$status" -eq 75 ]; then
    echo "orvanite-batch could not finish share $SLURM_ARRAY_TASK_ID; requeued" >&2
    scontrol requeue "${SLURM_ARRAY_JOB_ID}_${SLURM_ARRAY_TASK_ID}"
fi
exit "$status"
