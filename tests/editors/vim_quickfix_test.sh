#!/bin/sh
# Real Vim runs :make with the zolc compiler file on a broken script (in a
# folder whose name holds a blank) and its quickfix list is compared, entry
# by entry (file, line, column, type), with what zolc-gnu reported.
#   vim_quickfix_test.sh ZOLC_GNU SOURCE_DIR SCRATCH_DIR
set -eu
gnu=$1
source_dir=$2
scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch/my scripts" && cd "$scratch/my scripts"
printf 'BEEP 5\r\nINTEGER A\r\n\tPRNT A\r\n:START\r\n  :start\r\nWHILE (A) DO\r\n  IF (A) THEN\r\n  ENDWHILE\r\nA = A +\r\n' > broken.zos

PATH="$(dirname "$gnu"):$PATH" vim -es -N -u NONE -i NONE \
  --cmd "set rtp^=$source_dir/editors/vim" \
  -c 'compiler zolc' \
  -c 'silent make' \
  -c 'call writefile(map(getqflist(), {_, e -> fnamemodify(bufname(e.bufnr), ":t") . ":" . e.lnum . ":" . e.col . ":" . e.type . ":" . e.valid}), "quickfix")' \
  -c 'qa!' broken.zos >/dev/null || true

cat > expected <<'END'
broken.zos:1:1:w:1
broken.zos:3:2:e:1
broken.zos:5:4:e:1
broken.zos:4:2:n:1
broken.zos:6:1:e:1
broken.zos:8:3:e:1
broken.zos:7:3:n:1
broken.zos:9:5:e:1
END
if ! diff -u expected quickfix; then
  echo "zolc-gnu said:"
  "$gnu" --quiet --check broken.zos || true
  exit 1
fi
echo "quickfix list as expected"
