#!/bin/sh
# zolc-gnu -j stopped by a signal in the middle of a build: every temporary
# program file in flight is removed, and the run ends by the signal.
#   jobs_signal_test.sh ZOLC_GNU SCRATCH_DIR
set -u
gnu=$1
scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
i=0
while [ $i -lt 3000 ]; do
  printf 'INTEGER A\r\nPRINTLN "script %s", A\r\n' $i > "s$i.zos"
  i=$((i + 1))
done
failures=0
for signal in TERM INT HUP; do
  rm -f ./*.ZOX
  "$gnu" -j4 ./*.zos &
  pid=$!
  # Until the first programs are in place, then at once.
  while [ -z "$(find . -name '*.ZOX' -print -quit)" ] && kill -0 $pid 2>/dev/null; do :; done
  kill -s $signal $pid 2>/dev/null
  wait $pid
  status=$?
  left=$(find . -name '.zolc*' | wc -l)
  if [ "$left" -ne 0 ]; then
    echo "FAILED: SIG$signal left $left temporary files"
    failures=$((failures + 1))
  fi
  # Ended by the signal, unless it came after the last program.
  if [ "$status" -ne 0 ] && [ "$status" -le 128 ]; then
    echo "FAILED: SIG$signal: status $status"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "no temporary file left"
[ "$failures" -eq 0 ]
