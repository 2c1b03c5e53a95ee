#!/bin/sh
# The instructions the lints cost beside one compile, on the generated
# workloads of both sizes (valgrind's callgrind, counted inside the named
# functions only):
#   compile  zolc::compileBuffer of `zolc-gnu --check` (no lint on: no model)
#   model    zolc::compileBuffer of `zolc-gnu --check -Wall -Wextra` (the compile recording the model)
#   lints    zolc::lint::lintScript of the same run
#
#   sh bench/lint_cost.sh ZOLC_GNU SOURCE_DIR [WORKLOAD...]
#
# SOURCE_DIR holds the output of bench/generate.py. Prints one Markdown row
# per source: the three counts, lints over compile, and the findings.
set -eu
gnu=$1
sources=$2
shift 2
workloads=${*:-full labels variables strings integers comments longlines blocks expressions}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
count() {
  pattern=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" --toggle-collect="$pattern" "$@" >/dev/null 2>&1 || true
  grep -E '^(summary|totals):' "$scratch/out" | head -1 | awk '{print $2}'
}
echo "| source | compile | compile with model | lints | lints / compile | findings |"
echo "|---|---:|---:|---:|---:|---:|"
for workload in $workloads; do
  for size in s l; do
    source="$sources/$workload-$size.zos"
    [ -f "$source" ] || { echo "lint_cost.sh: no $source (run bench/generate.py $sources)" >&2; exit 1; }
    compile=$(count 'zolc::compileBuffer*' "$gnu" --check "$source")
    model=$(count 'zolc::compileBuffer*' "$gnu" --check -Wall -Wextra "$source")
    lints=$(count 'zolc::lint::lintScript*' "$gnu" --check -Wall -Wextra "$source")
    findings=$("$gnu" --check -Wall -Wextra -fno-diagnostics-show-caret "$source" 2>&1 | grep -c '\[L1' || true)
    ratio=$(awk -v l="$lints" -v c="$compile" 'BEGIN { printf "%.2f", l / c }')
    echo "| $workload-$size | $compile | $model | $lints | $ratio | $findings |"
  done
done
