#!/bin/sh
# The installed build integration at work: zolc is installed into a scratch
# prefix, then a scratch CMake project (find_package, zolc_add_programs) and a
# Makefile (the installed zolc.mk) build the examples; their programs must be
# zolc's, rebuilt when a source or the compiler changes, with warnings shown
# and not failing. The CMake project checks its programs with the imported
# zolc::zoxdump.
#   build_integration_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR ZOLC
set -eu
build=$1
source_dir=$2
scratch=$3
zolc=$4
fail() { echo "FAILED: $*"; exit 1; }
# Sources and programs made old, so that a compiler touched now is newer than
# them even where file times are coarse.
age() { touch -d '2000-01-01 00:00' "$@"; }

rm -rf "$scratch" && mkdir -p "$scratch"
cd "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

# What zolc writes for each example, and a script with a warning.
mkdir reference
cp "$source_dir"/examples/*.zos reference/
printf 'PRINTLN "Hi"\r\nBEEP 1\r\n' > reference/warn.zos
(cd reference && for f in *.zos; do "$zolc" "$f" >/dev/null || [ $? -eq 1 ] || fail "zolc $f"; done)

# CMake
mkdir -p project/src
cp reference/*.zos project/src/
cat > project/CMakeLists.txt <<'END'
cmake_minimum_required(VERSION 3.20)
project(board NONE)
find_package(zolc 1.0 REQUIRED)
file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.zos)
zolc_add_programs(board_scripts ${scripts} OUTPUT_DIR programs)
get_target_property(programs board_scripts ZOLC_PROGRAMS)
add_custom_target(check_programs ALL COMMAND zolc::zoxdump --check ${programs} DEPENDS board_scripts VERBATIM)
END
cmake -S project -B project/build -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build project/build > build.log 2>&1 || { cat build.log; fail "cmake build"; }
grep -q "warn.zos:2:1: warning: Too many arguments passed (BEEP:0:1) \[Z26\]" build.log || { cat build.log; fail "warning not shown"; }
grep -q "programs/HELLO.ZOX: valid" build.log || { cat build.log; fail "zolc::zoxdump did not check the programs"; }
for program in reference/*.ZOX; do
  cmp "$program" "project/build/programs/$(basename "$program")" || fail "CMake's $(basename "$program") differs"
done
cmake --build project/build > again.log 2>&1
! grep -q "Compiling" again.log || fail "an up-to-date program was compiled again"
touch project/src/hello.zos
cmake --build project/build > touched.log 2>&1
[ "$(grep -c "Compiling" touched.log)" = 1 ] && grep -q "Compiling hello.zos" touched.log || { cat touched.log; fail "not rebuilt"; }
# A new compiler (an upgrade of zolc) compiles every program again.
age project/src/*.zos project/build/programs/*.ZOX
touch "$scratch/prefix/bin/zolc-gnu"
cmake --build project/build > upgraded.log 2>&1
[ "$(grep -c "Compiling" upgraded.log)" = "$(ls reference/*.zos | wc -l)" ] || { cat upgraded.log; fail "a new zolc-gnu rebuilt not every program"; }

mkdir -p strict/src
cp reference/warn.zos strict/src/
cat > strict/CMakeLists.txt <<'END'
cmake_minimum_required(VERSION 3.20)
project(strict NONE)
find_package(zolc REQUIRED)
zolc_add_programs(strict_scripts src/warn.zos WARNINGS_ARE_ERRORS)
END
cmake -S strict -B strict/build -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
! cmake --build strict/build > strict.log 2>&1 || fail "a warning passed WARNINGS_ARE_ERRORS"
[ ! -e strict/build/WARN.ZOX ] || fail "a program was written despite WARNINGS_ARE_ERRORS"

# make
mkdir -p made
cp "$source_dir"/examples/*.zos made/
(cd made && for f in *.zos; do mv "$f" "$(echo "$f" | tr a-z A-Z)"; done)
cat > made/Makefile <<END
include $scratch/prefix/share/zolc/zolc.mk
ZOLC_GNU = $scratch/prefix/bin/zolc-gnu
all: \$(ZOLC_PROGRAMS)
END
make -C made > make.log 2>&1 || { cat make.log; fail "make"; }
for program in reference/*.ZOX; do
  name=$(basename "$program")
  [ "$name" = WARN.ZOX ] && continue
  cmp "$program" "made/$name" || fail "make's $name differs"
done
make -C made > make-again.log 2>&1
! grep -q "zolc-gnu" make-again.log || fail "make compiled an up-to-date program again"
age made/*.ZOS made/*.ZOX
touch "$scratch/prefix/bin/zolc-gnu"
make -C made > make-upgraded.log 2>&1
[ "$(grep -c "zolc-gnu" make-upgraded.log)" = "$(ls made/*.ZOS | wc -l)" ] || { cat make-upgraded.log; fail "make: a new zolc-gnu rebuilt not every program"; }
# The documented use: the compiler from the PATH, the programs named.
mkdir -p documented
cp "$source_dir"/examples/hello.zos documented/
printf 'include %s/prefix/share/zolc/zolc.mk\nall: hello.ZOX\n' "$scratch" > documented/Makefile
PATH="$scratch/prefix/bin:$PATH" make -C documented > documented.log 2>&1 || { cat documented.log; fail "make all: hello.ZOX"; }
cmp reference/HELLO.ZOX documented/hello.ZOX || fail "make's hello.ZOX differs"
age documented/hello.zos documented/hello.ZOX
touch "$scratch/prefix/bin/zolc-gnu"
PATH="$scratch/prefix/bin:$PATH" make -C documented > documented-again.log 2>&1
grep -q "zolc-gnu" documented-again.log || { cat documented-again.log; fail "make: a new zolc-gnu from the PATH rebuilt nothing"; }
printf 'PRINT NOSUCH\r\n' > made/BROKEN.ZOS
! make -C made > make-broken.log 2>&1 || fail "make took a failed compile for success"
grep -q "BROKEN.ZOS:1:7: error: Variable not found (NOSUCH) \[Z16\]" make-broken.log || { cat make-broken.log; fail "error not shown"; }
[ ! -e made/BROKEN.ZOX ] || fail "a failed compile left a program"
echo "CMake and make builds as expected"
