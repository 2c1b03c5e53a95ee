#!/usr/bin/env bash
# The zolc benchmark: builds a Release zolc, writes the generated sources and
# prints, for every workload at two sizes, the median wall time of whole
# compiles, the instruction count under callgrind and the peak memory; then
# compares zolc with luac5.4 and mawk on the same statements, and with cat;
# on the largest program it also times the three in paired rounds in a tmpfs
# directory and splits zolc's instructions by pass.
#
#   bench/run.sh [--zolc PATH] [--out DIR] [--build-dir DIR] [--quick]
#
#   --zolc PATH       measure this zolc binary instead of building one
#   --out DIR         where sources and results go (default: BUILD_DIR/bench)
#   --build-dir DIR   the Release build directory (default: build-bench)
#   --quick           fewer timed runs (for a first look; the table says so)
#   --tmpfs DIR       where the paired runs happen (default: /dev/shm)
#
# Writes DIR/results.md (the table, also printed) and DIR/results.json.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
zolc=""
zoxdump=""
out=""
build_dir="$repo/build-bench"
min_runs=5
max_runs=30
warmup=3
paired_rounds=41
tmpfs=/dev/shm

while [ $# -gt 0 ]; do
  case "$1" in
    --zolc) zolc=$(realpath "$2"); shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build-dir) build_dir=$(realpath -m "$2"); shift 2 ;;
    --quick) min_runs=3; max_runs=8; warmup=1; paired_rounds=11; shift ;;
    --tmpfs) tmpfs="$2"; shift 2 ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

# --- tools (Debian packages; installed when missing) -------------------------
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v luac5.4 >/dev/null || need+=(lua5.4)
command -v mawk >/dev/null || need+=(mawk)
command -v valgrind >/dev/null || need+=(valgrind)
[ -x /usr/bin/time ] || need+=(time)
command -v python3 >/dev/null || need+=(python3)
if [ -z "$zolc" ]; then
  command -v cmake >/dev/null || need+=(cmake)
  command -v g++ >/dev/null || need+=(g++)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

# --- the Release build --------------------------------------------------------
if [ -z "$zolc" ]; then
  echo "== building Release zolc in $build_dir"
  cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DZOLC_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build_dir" -j"$(nproc)" --target zolc zoxdump >/dev/null
  zolc="$build_dir/zolc"
  zoxdump="$build_dir/zoxdump"
else
  zoxdump="$(dirname "$zolc")/zoxdump"
fi
[ -n "$out" ] || out="$build_dir/bench"
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$out/src"
raw="$out/raw"
rm -rf "$src" "$raw"
mkdir -p "$src" "$raw"

echo "== generating sources in $src"
python3 "$repo/bench/generate.py" "$src"

# --- one measurement of one command ------------------------------------------
# measure NAME COMMAND...: callgrind instructions, peak memory (KiB) and the
# hyperfine timings of COMMAND, run in $src, into $raw/NAME.*
measure() {
  local name=$1
  shift
  (cd "$src" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
      >/dev/null 2>"$raw/$name.callgrind" </dev/null) || true
  (cd "$src" && /usr/bin/time -f '%M' -o "$raw/$name.rss" "$@" >/dev/null 2>&1 </dev/null) || true
  (cd "$src" && hyperfine -N --style none --warmup "$warmup" --min-runs "$min_runs" \
      --max-runs "$max_runs" --export-json "$raw/$name.json" "$*" >/dev/null 2>&1 </dev/null)
  echo "$*" >"$raw/$name.command"
}

workloads=$(python3 -c 'import json,sys; print(" ".join(w["name"] for w in json.load(open(sys.argv[1]))["workloads"]))' "$src/manifest.json")

echo "== zolc on every workload"
measure zolc-empty "$zolc" empty.zos
for w in $workloads; do
  echo "   $w"
  # Every workload is a legal program: the compile must succeed (0, or 1 with warnings).
  set +e
  (cd "$src" && "$zolc" "$w.zos" >"$raw/$w.console" 2>&1 </dev/null)
  echo $? >"$raw/$w.exit"
  set -e
  upper=$(echo "$w" | tr '[:lower:]' '[:upper:]')
  if [ -x "$zoxdump" ] && [ -f "$src/$upper.ZOX" ]; then
    "$zoxdump" "$src/$upper.ZOX" 2>/dev/null | sed -n 's/^code: \([0-9]*\) bytes.*/\1/p' >"$raw/$w.codebytes" || true
  fi
  measure "zolc-$w" "$zolc" "$w.zos"
done

echo "== luac5.4, mawk and cat on the same statements"
measure luac-empty luac5.4 -o "$src/empty.luac" empty.lua
measure mawk-empty mawk -f empty.awk /dev/null
measure cat-empty cat empty.zos
for w in $(python3 -c 'import json,sys; print(" ".join(w["name"] for w in json.load(open(sys.argv[1]))["workloads"] if w.get("compare")))' "$src/manifest.json"); do
  measure "luac-$w" luac5.4 -o "$src/$w.luac" "$w.lua"
  measure "mawk-$w" mawk -f "$w.awk" /dev/null
  measure "cat-$w" cat "$w.zos"
done

# --- the largest program: paired rounds in tmpfs, instructions by pass --------
largest=full-l
echo "== $largest: paired runs of zolc, luac5.4 and mawk in $tmpfs, zolc's passes"
paired_dir=$(mktemp -d "$tmpfs/zolc-bench.XXXXXX")
trap 'rm -rf "$paired_dir"' EXIT
cp "$src/$largest.zos" "$src/$largest.lua" "$src/$largest.awk" "$paired_dir/"
python3 "$repo/bench/paired.py" --dir "$paired_dir" --zolc "$zolc" --source "$largest" \
  --rounds "$paired_rounds" --warmup "$warmup" --out "$raw/paired-$largest.json"
# A callgrind dump where each pass begins and where the program write begins:
# the parts are start-up, pass 1, pass 2 and the write with the clean-up.
rm -f "$raw/passes-$largest".*
(cd "$paired_dir" && valgrind --tool=callgrind --callgrind-out-file="$raw/passes-$largest.out" \
    --dump-before='zolc::*passOverSource*' --dump-before='zolc::writeProgramFile*' "$zolc" "$largest.zos" \
    >/dev/null 2>&1 </dev/null) || true

python3 "$repo/bench/report.py" "$src" "$raw" "$max_runs" | tee "$out/results.md"
echo
echo "results: $out/results.md, $out/results.json"
