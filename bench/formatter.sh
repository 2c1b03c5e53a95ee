#!/bin/bash
# The formatter's instructions beside an in-memory compile of the same
# source, and how they grow with its size (full-s is a quarter of full-l).
# Counted with callgrind over runMeasured alone (no start-up, no file read).
#   bash bench/formatter.sh BUILD_DIR [SOURCES_DIR]
set -eu
build=$1
sources=${2:-$build/bench-sources}
bench=$build/zolc-format-bench
[ -x "$bench" ] || { echo "build $bench first (cmake --build $build --target zolc-format-bench)" >&2; exit 2; }
[ -f "$sources/full-l.zos" ] || python3 "$(dirname "$0")/generate.py" "$sources" >/dev/null
count() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*runMeasured*' "$bench" "$1" "$2" \
    >/dev/null 2>&1
  grep -E '^(summary|totals):' "$out" | head -1 | awk '{print $2}'
  rm -f "$out"
}
printf '| source | bytes | compile | format | format / compile |\n|---|---:|---:|---:|---:|\n'
for name in full-s full-l; do
  file=$sources/$name.zos
  compile=$(count compile "$file")
  format=$(count format "$file")
  eval "format_$(echo $name | tr - _)=$format"
  printf '| %s | %s | %s | %s | %s |\n' "$name" "$(stat -c %s "$file")" "$compile" "$format" \
    "$(awk -v a="$format" -v b="$compile" 'BEGIN { printf "%.2f", a / b }')"
done
printf '\nformat(full-l) / format(full-s) = %s\n' \
  "$(awk -v a="$format_full_l" -v b="$format_full_s" 'BEGIN { printf "%.2f", a / b }')"
