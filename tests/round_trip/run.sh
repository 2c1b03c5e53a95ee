#!/usr/bin/env bash
# The decompiler's long round trip, with the installed tools' own binaries:
# each source of the generator of every feature is compiled by zolc, its
# program decompiled by `zoxdump --source`, and the printed source compiled
# by zolc again, which must give the very same bytes; the printed source
# must also be laid out as zolc-fmt lays it out (`zolc-fmt --check` passes).
#
#   tests/round_trip/run.sh [--build-dir DIR] [--count N] [--seed S] [--jobs J] [--keep DIR]
#
#   --build-dir DIR  the build with zolc, zoxdump and zolc_feature_sources (default: build)
#   --count N        sources (default 20000), seeds S to S+N-1 (--seed, default 1)
#   --jobs J         programs at a time (default 4)
#   --keep DIR       the sources whose round trip fails are copied there
#
# Prints the tally of statement rows, operators, functions and block forms
# the compiled sources use, the exit codes of zolc and of --source, how many
# printed sources gave the same bytes, and the slowest --source. Exit 0 when
# every compiled program came back, else 1.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build_dir="$repo/build"
count=20000
seed=1
jobs=4
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --count) count="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --keep) keep=$(realpath -m "$2"); shift 2 ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
for tool in zolc zoxdump zolc-fmt zolc_feature_sources; do
  [ -x "$build_dir/$tool" ] || { echo "no $build_dir/$tool: build it first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/zolc_feature_sources" "$work/src" "$count" "$seed" >/dev/null

# One program: "seed zolc-exit source-exit outcome microseconds" on standard output.
export build_dir work keep
one() {
  local seed=$1 dir="$work/run/$1"
  mkdir -p "$dir"
  cp "$work/src/F$seed.ZOS" "$dir/P.ZOS"
  local compiled=0
  (cd "$dir" && "$build_dir/zolc" P >/dev/null 2>&1) || compiled=$?
  if [ "$compiled" -ge 2 ]; then
    echo "$seed $compiled - not-compiled 0"
    rm -rf "$dir"
    return
  fi
  local start end decompiled=0 outcome
  start=$(date +%s%N)
  "$build_dir/zoxdump" --source "$dir/P.ZOX" >"$dir/Q.ZOS" 2>"$dir/err" || decompiled=$?
  end=$(date +%s%N)
  outcome=not-printed
  if [ "$decompiled" -eq 0 ]; then
    (cd "$dir" && "$build_dir/zolc" Q >/dev/null 2>&1) || true
    if ! cmp -s "$dir/P.ZOX" "$dir/Q.ZOX"; then
      outcome=differs
    elif ! "$build_dir/zolc-fmt" --check "$dir/Q.ZOS" >/dev/null 2>&1; then
      outcome=not-formatted
    else
      outcome=same
    fi
  fi
  if [ "$outcome" != same ] && [ -n "$keep" ]; then
    mkdir -p "$keep" && cp "$dir/P.ZOS" "$keep/F$seed.ZOS"
  fi
  echo "$seed $compiled $decompiled $outcome $(( (end - start) / 1000 ))"
  rm -rf "$dir"
}
export -f one

seq "$seed" $((seed + count - 1)) | xargs -P "$jobs" -n 1 bash -c 'one "$@"' _ >"$work/results"

# The tally of the sources that compiled.
awk '$4 != "not-compiled" { print $1 }' "$work/results" >"$work/compiled"
echo "== features used by the compiled sources (kind name count)"
"$build_dir/zolc_feature_sources" --tally "$work/compiled"

echo "== outcomes of $count sources (seeds $seed to $((seed + count - 1)))"
awk '{ zolc[$2]++; if ($3 != "-") source[$3]++; outcome[$4]++ }
     END {
       for (c in zolc) printf "zolc exit %s: %d\n", c, zolc[c]
       for (c in source) printf "--source exit %s: %d\n", c, source[c]
       for (o in outcome) printf "%s: %d\n", o, outcome[o]
     }' "$work/results" | sort
sort -k5,5n "$work/results" | tail -1 | awk '{ printf "slowest --source: seed %s, %.3f s\n", $1, $5 / 1e6 }'
failed=$(awk '$4 == "differs" || $4 == "not-printed" || $4 == "not-formatted"' "$work/results")
if [ -n "$failed" ]; then
  echo "== failed (seed zolc-exit source-exit outcome microseconds)"
  echo "$failed"
  exit 1
fi
