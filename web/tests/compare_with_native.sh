#!/bin/sh
# The WebAssembly module against the native tools on every case file, every
# example, the benchmark's sources and 1,000 generated programs.
#   compare_with_native.sh SOURCE_DIR NATIVE_BIN_DIR MODULE_DIR WORK_DIR
set -eu
source_dir=$1
native_dir=$2
module_dir=$3
work_dir=$4

rm -rf "$work_dir"
mkdir -p "$work_dir/bench" "$work_dir/generated"
python3 "$source_dir/bench/generate.py" "$work_dir/bench" >/dev/null
# Clean and broken sources of the differential generator, a fixed seed.
python3 - "$source_dir/tests/differential" "$work_dir/generated" <<'PYTHON'
import os, random, sys
sys.path.insert(0, sys.argv[1])
from compare import Generator
for index in range(1000):
    source = Generator(random.Random(f"web/{index}"), missing_labels=index % 4 == 0).program()
    with open(os.path.join(sys.argv[2], f"g{index:04}.zos"), "wb") as out:
        out.write(source)
PYTHON
exec node "$source_dir/web/tests/compare_with_native.mjs" "$module_dir" "$native_dir" "$work_dir/runs" \
  "$source_dir/tests/cases" "$source_dir/tests/data" "$source_dir/examples" "$work_dir/bench" "$work_dir/generated"
