#!/bin/bash
# Every tool at the edges of its command line, as a user meets it: the
# programs are installed into a scratch prefix and run there, and one table
# says for each tool what a missing, unreadable or special file, '-', a full
# disk, a closed pipe, a wrong option and '--' give: the exit status and the
# whole of standard error (and of standard output where a row names it).
#   tool_edges_test.sh BUILD_DIR SCRATCH_DIR
set -u
export LC_ALL=C
build=$1
scratch=$2
failures=0

rm -rf "$scratch" && mkdir -p "$scratch/w" || exit 1
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null || exit 1
bin=$scratch/prefix/bin
cd "$scratch/w" || exit 1
chmod 755 "$scratch" "$scratch/w"

printf 'PRINTLN "Hello"\r\n' > good.zos
"$bin/zolc-gnu" -q good.zos || exit 1
printf 'PRINTLN "Hello"\r\n' > locked.zos
cp GOOD.ZOX LOCKED.ZOX
chmod 000 locked.zos LOCKED.ZOX
mkdir folder
mkfifo fifo
# A listing far larger than a pipe holds, so that a closed pipe is met.
"$bin/zolc-gnu" -q -o BIG.ZOX - < <(for i in $(seq 3000); do printf 'PRINTLN "line %s"\r\n' "$i"; done) || exit 1
# An initialize request, which the language server answers.
request='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
printf 'Content-Length: %s\r\n\r\n%s' "${#request}" "$request" > initialize.lsp

# Runs the rest of the command line with standard output (closed_out) or
# standard error (closed_err) a pipe whose reader has already gone.
closed_out() { perl -e 'pipe(my $r, my $w) or die; close $r; open(STDOUT, ">&", $w) or die; exec @ARGV or die' "$@"; }
closed_err() { perl -e 'pipe(my $r, my $w) or die; close $r; open(STDERR, ">&", $w) or die; exec @ARGV or die' "$@"; }
# Root reads a file of mode 000: the row runs as nobody instead.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}
export -f closed_out closed_err as_user

# A new tool brings its own rows for every case.
# tool ^ case ^ command ($T is the tool) ^ status ^ standard error ('\n' between lines) ^ standard output, when given
table() {
  cat <<'END'
zolc-gnu^missing^$T -q missing.zos^1^zolc-gnu: error: missing.zos: No such file or directory
zolc-gnu^unreadable^as_user $T -q --check locked.zos^1^zolc-gnu: error: locked.zos: Permission denied
zolc-gnu^directory^$T -q folder^1^zolc-gnu: error: folder: Is a directory
zolc-gnu^named pipe^$T -q fifo^1^zolc-gnu: error: fifo: not a regular file
zolc-gnu^- from a pipe^cat good.zos | $T -q -o - - | cmp - GOOD.ZOX^0^
zolc-gnu^- from a file^$T -q --check - <good.zos^0^
zolc-gnu^/dev/full^$T -v good.zos >/dev/full^3^zolc-gnu: write error: No space left on device
zolc-gnu^/dev/full, help^$T --help >/dev/full^3^zolc-gnu: write error: No space left on device
zolc-gnu^/dev/full, standard error^$T -q missing.zos 2>/dev/full^3^
zolc-gnu^closed pipe^closed_out $T -v good.zos^0^
zolc-gnu^closed pipe, help^closed_out $T --help^0^
zolc-gnu^closed pipe, standard error^closed_err $T -q missing.zos^1^
zolc-gnu^unknown option^$T --frobnicate good.zos^2^zolc-gnu: unrecognized option '--frobnicate'\nTry 'zolc-gnu --help' for more information.
zolc-gnu^ambiguous option^$T --out=x good.zos^2^zolc-gnu: option '--out=x' is ambiguous; possibilities: '--output' '--output-dir'\nTry 'zolc-gnu --help' for more information.
zolc-gnu^option with a stray argument^$T --quiet=1 good.zos^2^zolc-gnu: option '--quiet' doesn't allow an argument\nTry 'zolc-gnu --help' for more information.
zolc-gnu^--^$T -q -- -x.zos^1^zolc-gnu: error: -x.zos: No such file or directory
zolc-gnu^help^$T --help | head -1^0^^Usage: zolc-gnu [OPTION]... FILE...
zolc-gnu^version^$T --version | head -2^0^^zolc-gnu (zolc) @VERSION@\nCopyright (c) 2026 The zolc developers
zoxdump^missing^$T --check MISSING.ZOX^3^zoxdump: cannot read MISSING.ZOX: No such file or directory
zoxdump^unreadable^as_user $T --check LOCKED.ZOX^3^zoxdump: cannot read LOCKED.ZOX: Permission denied
zoxdump^directory^$T --check folder^3^zoxdump: cannot read folder: Is a directory
zoxdump^named pipe^$T --check fifo^3^zoxdump: cannot read fifo: not a regular file
zoxdump^- from a pipe^$BIN/zolc-gnu -q -o - good.zos | $T --check -^0^^-: valid
zoxdump^- from a file^$T --check - <GOOD.ZOX^0^^-: valid
zoxdump^/dev/full^$T GOOD.ZOX >/dev/full^3^zoxdump: write error: No space left on device
zoxdump^/dev/full, help^$T --help >/dev/full^3^zoxdump: write error: No space left on device
zoxdump^/dev/full, standard error^$T --check MISSING.ZOX 2>/dev/full^3^
zoxdump^closed pipe^closed_out $T --words BIG.ZOX^0^
zoxdump^closed pipe, help^closed_out $T --help^0^
zoxdump^closed pipe, standard error^closed_err $T --check MISSING.ZOX^3^
zoxdump^unknown option^$T --frobnicate GOOD.ZOX^2^zoxdump: unrecognized option '--frobnicate'\nTry 'zoxdump --help' for more information.
zoxdump^ambiguous option^$T --=x GOOD.ZOX^2^zoxdump: option '--=x' is ambiguous; possibilities: '--words' '--format' '--json' '--check' '--source' '--help' '--version'\nTry 'zoxdump --help' for more information.
zoxdump^option with a stray argument^$T --json=1 GOOD.ZOX^2^zoxdump: option '--json' doesn't allow an argument\nTry 'zoxdump --help' for more information.
zoxdump^--^$T --check -- -x.ZOX^3^zoxdump: cannot read -x.ZOX: No such file or directory
zoxdump^help^$T --help | head -1^0^^Usage: zoxdump [--words] [--format=text|json] FILE
zoxdump^version^$T --version | head -2^0^^zoxdump (zolc) @VERSION@\nCopyright (c) 2026 The zolc developers
zolc-fmt^missing^$T missing.zos^3^zolc-fmt: cannot read missing.zos: No such file or directory
zolc-fmt^unreadable^as_user $T --check locked.zos^3^zolc-fmt: cannot read locked.zos: Permission denied
zolc-fmt^directory^$T folder^3^zolc-fmt: cannot read folder: Is a directory
zolc-fmt^named pipe^$T fifo^3^zolc-fmt: cannot read fifo: not a regular file
zolc-fmt^- from a pipe^cat good.zos | $T - | cmp - good.zos^0^
zolc-fmt^- from a file^$T --check - <good.zos^0^
zolc-fmt^/dev/full^$T good.zos >/dev/full^3^zolc-fmt: write error: No space left on device
zolc-fmt^/dev/full, help^$T --help >/dev/full^3^zolc-fmt: write error: No space left on device
zolc-fmt^/dev/full, standard error^$T missing.zos 2>/dev/full^3^
zolc-fmt^closed pipe^closed_out $T good.zos^0^
zolc-fmt^closed pipe, help^closed_out $T --help^0^
zolc-fmt^closed pipe, standard error^closed_err $T missing.zos^3^
zolc-fmt^unknown option^$T --frobnicate good.zos^2^zolc-fmt: unrecognized option '--frobnicate'\nTry 'zolc-fmt --help' for more information.
zolc-fmt^ambiguous option^$T --in=1 good.zos^2^zolc-fmt: option '--in=1' is ambiguous; possibilities: '--in-place' '--indent'\nTry 'zolc-fmt --help' for more information.
zolc-fmt^option with a stray argument^$T --check=1 good.zos^2^zolc-fmt: option '--check' doesn't allow an argument\nTry 'zolc-fmt --help' for more information.
zolc-fmt^--^$T -- -x.zos^3^zolc-fmt: cannot read -x.zos: No such file or directory
zolc-fmt^help^$T --help | head -1^0^^Usage: zolc-fmt [OPTION]... [FILE]...
zolc-fmt^version^$T --version | head -2^0^^zolc-fmt (zolc) @VERSION@\nCopyright (c) 2026 The zolc developers
zolc-lsp^missing^$T missing.zos^2^zolc-lsp: extra operand 'missing.zos'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^unreadable^$T locked.zos^2^zolc-lsp: extra operand 'locked.zos'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^directory^$T folder^2^zolc-lsp: extra operand 'folder'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^-^$T - </dev/null^2^zolc-lsp: extra operand '-'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^/dev/full^$T <initialize.lsp >/dev/full^3^zolc-lsp: write error: No space left on device
zolc-lsp^/dev/full, help^$T --help >/dev/full^3^zolc-lsp: write error: No space left on device
zolc-lsp^/dev/full, standard error^$T --frobnicate 2>/dev/full^3^
zolc-lsp^closed pipe^closed_out $T <initialize.lsp^1^
zolc-lsp^closed pipe, help^closed_out $T --version^0^
zolc-lsp^closed pipe, standard error^closed_err $T --frobnicate^2^
zolc-lsp^unknown option^$T --frobnicate^2^zolc-lsp: unrecognized option '--frobnicate'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^ambiguous option^$T --=x^2^zolc-lsp: option '--=x' is ambiguous; possibilities: '--stdio' '--help' '--version'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^option with a stray argument^$T --version=1^2^zolc-lsp: option '--version' doesn't allow an argument\nTry 'zolc-lsp --help' for more information.
zolc-lsp^an operand beside --version^$T --version extra^2^zolc-lsp: extra operand 'extra'\nTry 'zolc-lsp --help' for more information.
zolc-lsp^--^$T -- </dev/null^1^
zolc-lsp^help^$T --help | head -1^0^^Usage: zolc-lsp [--stdio]
zolc-lsp^version^$T --version | head -2^0^^zolc-lsp (zolc) @VERSION@\nCopyright (c) 2026 The zolc developers
END
}

version=$("$bin/zolc-gnu" --version | head -1 | sed 's/.* //')
while IFS='^' read -r tool case command status err out; do
  [ -z "$tool" ] && continue
  expected_err=$(printf '%b' "$err")
  expected_out=$(printf '%b' "${out//@VERSION@/$version}")
  T="$bin/$tool" BIN=$bin bash -c "$command" >"$scratch/out" 2>"$scratch/err" </dev/null
  got_status=$?
  got_err=$(cat "$scratch/err")
  got_out=$(cat "$scratch/out")
  if [ "$got_status" != "$status" ] || [ "$got_err" != "$expected_err" ] ||
     { [ -n "$out" ] && [ "$got_out" != "$expected_out" ]; }; then
    echo "FAILED: $tool, $case: $command"
    echo "  status $got_status (expected $status)"
    echo "  standard error: $got_err"
    [ -n "$out" ] && echo "  standard output: $got_out (expected $expected_out)"
    failures=$((failures + 1))
  fi
done < <(table)
[ -f "$scratch/w/GOOD.ZOX" ] || { echo "FAILED: a closed pipe kept zolc-gnu from writing its program"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "every tool as the table says"
[ "$failures" -eq 0 ]
