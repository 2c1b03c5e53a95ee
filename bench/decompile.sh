#!/usr/bin/env bash
# The decompiler benchmark: how long `zoxdump --source` takes for programs at
# the 32766-byte code limit, each decompiled, recompiled in memory and
# compared (every run must reproduce its program: exit 0).
#
#   bench/decompile.sh [--build-dir DIR] [--runs N]
#
#   --build-dir DIR   the Release build directory (default: build-bench)
#   --runs N          timed runs per program (default 10; the median is shown)
#   JOBS=N            parallel build jobs (default: all processors)
#
# Uses the generated sources of bench/generate.py (size "l": code close to the
# limit). Prints one row per program: code bytes, variables, source lines
# printed, median wall time.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$repo/build-bench"
runs=10
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DZOLC_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target zolc zoxdump >/dev/null

work="$build_dir/bench/decompile"
rm -rf "$work"
mkdir -p "$work"
python3 "$repo/bench/generate.py" "$work/src" >/dev/null

printf '| Program | Code bytes | Variables | Source lines | Median --source |\n'
printf '|---|---:|---:|---:|---:|\n'
for source in "$work"/src/*-l.zos; do
  name=$(basename "$source" .zos)
  cp "$source" "$work/P.ZOS"
  "$build_dir/zolc" "$work/P" >/dev/null || { echo "$name: does not compile" >&2; exit 1; }
  code=$("$build_dir/zoxdump" "$work/P.ZOX" | sed -n 's/^code: \([0-9]*\) bytes.*/\1/p')
  variables=$("$build_dir/zoxdump" "$work/P.ZOX" | sed -n 's/^variables: \([0-9]*\).*/\1/p')
  times=()
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$build_dir/zoxdump" --source "$work/P.ZOX" >"$work/P.out" 2>"$work/P.err" ||
      { echo "$name: not reproduced: $(cat "$work/P.err")" >&2; exit 1; }
    times+=($(( ($(date +%s%N) - start) / 1000 )))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  lines=$(wc -l <"$work/P.out")
  printf '| %s | %s | %s | %s | %d.%03d ms |\n' "$name" "$code" "$variables" "$lines" \
    $((median / 1000)) $((median % 1000))
done
