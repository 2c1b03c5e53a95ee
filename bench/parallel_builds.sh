#!/usr/bin/env bash
# zolc-gnu over many sources: one after another, with -j0 and under
# `xargs -P` (one zolc-gnu per batch, as builds without -j do it), side by side.
# Each program is written as the compiler writes it (two fsyncs), so the
# file system counts as much as the compiles.
#
#   bench/parallel_builds.sh ZOLC_GNU [SOURCES] [DIR]
#
#   SOURCES  how many sources (default 500)
#   DIR      where they are written (default: a new folder under /tmp)
#
# Prints a table of the median wall time of 7 runs of each.
set -euo pipefail

gnu=$(realpath "$1")
count=${2:-500}
dir=${3:-$(mktemp -d /tmp/zolc-parallel.XXXXXX)}
processors=$(nproc)
mkdir -p "$dir" && cd "$dir"
rm -f ./*.zos ./*.ZOX
for i in $(seq 1 "$count"); do
  printf 'INTEGER A\r\nA = %s\r\nPRINTLN "script %s: ", A\r\n' "$i" "$i" > "s$i.zos"
done
ls ./*.zos > sources
batch=$(( (count + processors - 1) / processors ))

declare -A commands=(
  [serial]="$gnu ./*.zos"
  [j0]="$gnu -j0 ./*.zos"
  [xargs]="xargs -P$processors -n $batch $gnu < sources"
)
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "| $count sources on $processors processors | median wall time |"
echo "|---|---|"
for name in serial j0 xargs; do
  times=""
  for run in 1 2 3 4 5 6 7; do
    rm -f ./*.ZOX
    start=$(date +%s.%N)
    bash -c "${commands[$name]}"
    end=$(date +%s.%N)
    times+="$(echo "$end - $start" | bc)"$'\n'
  done
  label=$name
  [ "$name" = j0 ] && label="-j0"
  [ "$name" = xargs ] && label="xargs -P$processors"
  [ "$name" = serial ] && label="one after another"
  printf '| %s | %.3f s |\n' "$label" "$(printf '%s' "$times" | median)"
done
