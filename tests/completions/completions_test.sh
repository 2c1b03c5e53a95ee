#!/bin/bash
# The shell completions at work: in bash with bash-completion, what each tool
# completes for a table of command lines; zsh and fish read their files
# without error, and fish completes the same option words.
#   completions_test.sh COMPLETION_DIR SCRATCH_DIR
set -u
export LC_ALL=C
completions=$1
scratch=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$scratch" && mkdir -p "$scratch/sub" && cd "$scratch" || exit 1
touch hello.zos MENU.ZOS notes.txt HELLO.ZOX

# bash: the words completed for LINE (the cursor at its end).
source /usr/share/bash-completion/bash_completion
for file in "$completions"/bash/*; do source "$file"; done
bash_completes() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
  # compopt answers only inside a completion that bash itself started.
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
while IFS='|' read -r line expected; do
  [ -z "$line" ] && continue
  got=$(bash_completes "$line")
  [ "$got" = "$expected" ] || fail "bash: '$line' completes '$got', not '$expected'"
done <<'END'
zolc-gnu --out|--output-dir= --output=
zolc-gnu -fs|-fsyntax-only
zolc-gnu --diagnostics-format |json json-file sarif sarif-file text
zolc-gnu --diagnostics-format=j|json json-file
zolc-gnu -fdiagnostics-format=sarif-|-fdiagnostics-format=sarif-file
zolc-gnu -fdiagnostics-color=n|-fdiagnostics-color=never
zolc-gnu -Wno-e|-Wno-error
zolc-gnu --output-dir |sub
zolc-gnu --quiet |MENU.ZOS hello.zos sub
zoxdump --f|--format=
zoxdump --format |json text
zoxdump -c |HELLO.ZOX sub
zolc-lsp --|--help --stdio --version
zolc-fmt --line-ends |crlf lf
zolc-fmt --ca|--case=
zolc-fmt --in|--in-place --indent=
zolc-lsp |
zolc |MENU.ZOS hello.zos sub
END

if command -v zsh >/dev/null; then
  for file in "$completions"/zsh/_*; do zsh -n "$file" || fail "zsh cannot read $file"; done
else
  echo "zsh not found: its completions are not read"
fi
if command -v fish >/dev/null; then
  for file in "$completions"/fish/*.fish; do fish --no-execute "$file" || fail "fish cannot read $file"; done
  got=$(fish --no-config -c "source '$completions/fish/zolc-gnu.fish'; complete -C 'zolc-gnu --diagnostics-format '" | cut -f1 | sort | tr '\n' ' ')
  [ "$got" = "json json-file sarif sarif-file text " ] || fail "fish: zolc-gnu --diagnostics-format completes '$got'"
  got=$(fish --no-config -c "source '$completions/fish/zoxdump.fish'; complete -C 'zoxdump --ch'" | cut -f1)
  [ "$got" = "--check" ] || fail "fish: zoxdump --ch completes '$got'"
else
  echo "fish not found: its completions are not tried"
fi
[ "$failures" -eq 0 ] && echo "completions as expected"
[ "$failures" -eq 0 ]
