#!/bin/bash
# Checks a whole document archive as a Slurm job array: array task K runs
#   orvanite-batch --shard K/N
# (K from SLURM_ARRAY_TASK_ID, N from SHARES), so the tasks split the archive between
# them without talking to each other. Every node needs orvanite installed and the archive at the
# same place below ARCHIVE (the split uses the paths below it, so the mount point may differ).
#
#   sbatch deploy/slurm-array.sh /shared/archive/documents /shared/archive/reports
#
# Afterwards, one report from the per-task ones:
#   { head -n 1 share-0.csv; tail -q -n +2 share-*.csv; } > report.csv
# A failed task is run again on its own, with the same number of shares:
#   sbatch --array=K deploy/slurm-array.sh ...
#SBATCH --job-name=orvanite-archive
#SBATCH --array=0-7
#SBATCH --cpus-per-task=2
#SBATCH --mem=2G
#SBATCH --time=12:00:00
#SBATCH --output=orvanite-%A-%a.log
set -euo pipefail

archive=${1:?usage: sbatch slurm-array.sh ARCHIVE REPORTS}
reports=${2:?usage: sbatch slurm-array.sh ARCHIVE REPORTS}
# N: keep it equal to the size of --array=0-7 above. It is not taken from the array itself, so that a
# task run again alone (--array=K) still checks share K of the same N.
shares=${SHARES:-8}
mkdir -p "$reports"

exec orvanite-batch --shard "$SLURM_ARRAY_TASK_ID/$shares" --jobs "${SLURM_CPUS_PER_TASK:-1}" --in-place \
    --report "$reports/share-$SLURM_ARRAY_TASK_ID.csv" "$archive"
