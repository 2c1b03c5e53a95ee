#!/bin/sh
# Headless Neovim with zolc installed into a scratch prefix (its data
# directory in XDG_DATA_DIRS, as /usr/share is for the package): each Neovim
# set-up as written in README.md and in zolc-lsp(1) is taken as init.lua, and
# neovim_test.lua checks the editor files and the language server at work.
#   neovim_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -eu
build=$1
source_dir=$2
scratch=$3
fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch"
cd "$scratch"
cmake --install "$build" --prefix "$scratch/usr" >/dev/null

# The README's block: the lines indented by six blanks after "- **Neovim**".
awk '/^- \*\*Neovim\*\*/ { inside = 1; next }
     inside && /^- / { exit }
     inside && /^      / { print substr($0, 7) }' "$source_dir/README.md" > readme-init.lua
# The manual's: between .nf and .fi after ".SS Neovim", with roff's escapes undone.
awk '/^\.SS Neovim/ { inside = 1; next }
     inside && /^\.nf/ { text = 1; next }
     text && /^\.fi/ { exit }
     text { gsub(/\\-/, "-"); gsub(/\\e/, "\\"); print }' "$source_dir/man/zolc-lsp.1.in" > manual-init.lua
grep -q "zolc-lsp" readme-init.lua || fail "no Neovim set-up found in README.md"
grep -q "zolc-lsp" manual-init.lua || fail "no Neovim set-up found in zolc-lsp(1)"

nvim --version | head -n 1
for init in readme-init.lua manual-init.lua; do
  mkdir -p "home-$init"
  printf 'INTEGER TRIES\r\nPRNT TRIES\r\nTRIES = 1\rBEEP 1\r\nPRINTLN TRIES\r\n' > "home-$init/broken.zos"
  # Nothing of the user's: configuration, data, state and cache are the scratch folder's.
  (cd "home-$init" &&
    HOME="$scratch/home-$init" XDG_CONFIG_HOME="$scratch/home-$init/config" XDG_DATA_HOME="$scratch/home-$init/data" \
    XDG_STATE_HOME="$scratch/home-$init/state" XDG_CACHE_HOME="$scratch/home-$init/cache" \
    XDG_DATA_DIRS="$scratch/usr/share" PATH="$scratch/usr/bin:$PATH" \
    timeout 60 nvim --headless -i NONE -u "$scratch/$init" -c "luafile $source_dir/tests/editors/neovim_test.lua" \
      broken.zos </dev/null) || fail "with the set-up of $init"
  echo "$init: as expected"
done
