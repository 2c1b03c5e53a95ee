#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each of them for SECONDS seconds.
# Fails when any target reports a finding (a crash, a sanitizer report, a broken
# invariant, a leak, a timeout or running out of memory).
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_WORKERS (parallel
# processes per target, default 1), FUZZ_JOBS (build parallelism).
# The working corpus of each target grows in $FUZZ_BUILD_DIR/corpus/<target>;
# findings land in $FUZZ_BUILD_DIR/findings/<target>, logs in $FUZZ_BUILD_DIR/logs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(compile_fuzzer zoxdump_fuzzer lsp_fuzzer format_fuzzer)

build=${FUZZ_BUILD_DIR:-build-fuzz}
workers=${FUZZ_WORKERS:-1}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZOLC_FUZZ=ON -DZOLC_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target zolc "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LC_ALL=C

# Seeds: every source of the tests and examples for the compiler; for the
# decoder the programs compiled from those sources; for the language server
# each source opened in a connection (bodies separated by blank lines).
sources=(tests/cases/*.zos tests/data/*.zos examples/*.zos)
prepareSeeds() {
  local target=$1 seeds="$build/seeds/$1"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  case "$target" in
    compile_fuzzer) cp "${sources[@]}" "$seeds/" ;;
    format_fuzzer)
      # The first byte chooses the options; 0 is the defaults.
      local source
      for source in "${sources[@]}"; do
        { printf '\0'; cat "$source"; } >"$seeds/$(basename "$source" .zos)"
      done
      ;;
    lsp_fuzzer)
      local source
      for source in "${sources[@]}"; do
        python3 - "$source" "$seeds/$(basename "$source" .zos)" <<'PYTHON'
import json, sys
text = open(sys.argv[1], "rb").read().decode("latin-1")
uri = "file:///s.zos"
bodies = [
    {"jsonrpc": "2.0", "method": "textDocument/didOpen",
     "params": {"textDocument": {"uri": uri, "languageId": "zolc", "version": 1, "text": text}}},
    {"jsonrpc": "2.0", "id": 1, "method": "textDocument/documentSymbol", "params": {"textDocument": {"uri": uri}}},
    {"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover",
     "params": {"textDocument": {"uri": uri}, "position": {"line": 1, "character": 2}}},
    {"jsonrpc": "2.0", "id": 3, "method": "textDocument/formatting",
     "params": {"textDocument": {"uri": uri}, "options": {"tabSize": 2, "insertSpaces": True}}},
]
open(sys.argv[2], "wb").write(b"\x01" + b"\n\n".join(json.dumps(b).encode() for b in bodies))
PYTHON
      done
      ;;
    zoxdump_fuzzer)
      local work="$build/seeds/work-$target" source
      for source in "${sources[@]}"; do
        rm -rf "$work" && mkdir -p "$work"
        cp "$source" "$work/S.ZOS"
        "$build/zolc" "$work/S" >/dev/null 2>&1 || true
        if [ -f "$work/S.ZOX" ]; then cp "$work/S.ZOX" "$seeds/$(basename "$source" .zos).ZOX"; fi
      done
      rm -rf "$work"
      ;;
  esac
}

declare -A maxLength=([compile_fuzzer]=4096 [zoxdump_fuzzer]=8192 [lsp_fuzzer]=8192 [format_fuzzer]=4096)
declare -A extraOptions=([compile_fuzzer]=-dict=fuzz/zolc.dict [zoxdump_fuzzer]= [lsp_fuzzer]=-dict=fuzz/lsp.dict
                        [format_fuzzer]=-dict=fuzz/zolc.dict)
status=0
mkdir -p "$build/logs"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$findings" "$build"/logs/"$target"-*.log
  mkdir -p "$corpus" "$findings" "fuzz/corpus/$target"
  prepareSeeds "$target"
  pids=()
  for ((worker = 1; worker <= workers; worker++)); do
    log="$build/logs/$target-$worker.log"
    "$build/$target" -max_total_time="$seconds" -max_len="${maxLength[$target]:-4096}" \
      -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 ${extraOptions[$target]} \
      -artifact_prefix="$findings/" "$corpus" "$build/seeds/$target" "fuzz/corpus/$target" \
      >"$log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  runs=$(grep -ho 'number_of_executed_units: [0-9]*' "$build"/logs/"$target"-*.log |
    awk '{s += $2} END {print s + 0}')
  echo "$target: $workers worker(s) x ${seconds}s, $runs runs, corpus $(ls "$corpus" | wc -l) inputs"
  if [ "$failed" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    echo "$target: FINDING (see $findings and $build/logs/$target-*.log)" >&2
    for log in "$build"/logs/"$target"-*.log; do
      grep -A30 -m1 -E "ERROR|runtime error|^$target: |^SUMMARY" "$log" >&2 || true
    done
    status=1
  fi
done
exit $status
