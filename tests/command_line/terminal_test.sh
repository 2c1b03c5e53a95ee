#!/bin/sh
# zolc-gnu's diagnostics on a terminal (a pseudo-terminal from script(1)) and
# off it: gcc's colours only where wanted, NO_COLOR honoured, the caret line
# shown or not.
#   terminal_test.sh ZOLC_GNU SCRATCH_DIR
set -u
gnu=$1
scratch=$2
failures=0
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
printf 'BEEP 1\n' > warn.zos

esc=$(printf '\033')
plain='warn.zos:1:1: warning: Too many arguments passed (BEEP:0:1) [Z26]
    1 | BEEP 1
      | ^~~~'
coloured="${esc}[01m${esc}[Kwarn.zos:1:1:${esc}[m${esc}[K ${esc}[01;35m${esc}[Kwarning:${esc}[m${esc}[K Too many arguments passed (BEEP:0:1) [${esc}[01;35m${esc}[KZ26${esc}[m${esc}[K]
    1 | BEEP 1
      | ${esc}[01;35m${esc}[K^~~~${esc}[m${esc}[K"
no_caret='warn.zos:1:1: warning: Too many arguments passed (BEEP:0:1) [Z26]'

# What COMMAND (run by sh in the scratch folder) shows on a terminal: both
# streams, the terminal's carriage returns taken out.
on_terminal() {
  script -qec "$1" /dev/null </dev/null | tr -d '\r'
}
check() {
  label=$1 got=$2 expected=$3
  [ "$got" = "$expected" ] || {
    echo "FAILED: $label"
    printf '%s\n' "$got" | od -c | head -20
    failures=$((failures + 1))
  }
}

check "terminal: colour" "$(on_terminal "env -u NO_COLOR TERM=xterm '$gnu' --check warn.zos")" "$coloured"
check "terminal, NO_COLOR: none" "$(on_terminal "NO_COLOR=1 TERM=xterm '$gnu' --check warn.zos")" "$plain"
check "terminal, empty NO_COLOR: colour" "$(on_terminal "NO_COLOR= TERM=xterm '$gnu' --check warn.zos")" "$coloured"
check "terminal, TERM=dumb: none" "$(on_terminal "env -u NO_COLOR TERM=dumb '$gnu' --check warn.zos")" "$plain"
check "terminal, never" "$(on_terminal "env -u NO_COLOR TERM=xterm '$gnu' -fdiagnostics-color=never --check warn.zos")" "$plain"
check "terminal, no caret" "$(on_terminal "NO_COLOR=1 '$gnu' -fno-diagnostics-show-caret --check warn.zos")" "$no_caret"
check "pipe: none" "$(env -u NO_COLOR TERM=xterm "$gnu" --check warn.zos 2>&1)" "$plain"
check "pipe, always" "$(env -u NO_COLOR "$gnu" -fdiagnostics-color=always --check warn.zos 2>&1)" "$coloured"
check "pipe, always beats NO_COLOR" "$(NO_COLOR=1 "$gnu" -fdiagnostics-color=always --check warn.zos 2>&1)" "$coloured"
check "pipe, auto after always" "$(TERM=xterm "$gnu" -fdiagnostics-color=always -fdiagnostics-color=auto --check warn.zos 2>&1)" "$plain"

[ "$failures" -eq 0 ] && echo "terminal output as expected"
[ "$failures" -eq 0 ]
