# zolc.mk: compile Korvane scripts with make.
#
#   include /usr/share/zolc/zolc.mk
#   all: hello.ZOX menu.ZOX
#
# A program is made from the script of the same name (.zos or .ZOS) by
# zolc-gnu, which writes it only once it is complete and exits 0 when a
# script compiles with warnings (shown, not failing), so make never takes a
# failed compile for an up-to-date program, and makes every program again
# when zolc-gnu itself is newer (an upgrade). The program keeps the letter case
# of the script's name: hello.zos gives hello.ZOX (name the script HELLO.ZOS
# for HELLO.ZOX). Settings:
#   ZOLC_GNU        the compiler (default: zolc-gnu from the PATH)
#   ZOLC_GNU_FLAGS  its options (default: --quiet; add -Werror to fail on warnings)
#   ZOLC_PROGRAMS   the programs of every script in the current directory

ZOLC_GNU ?= zolc-gnu
ZOLC_GNU_FLAGS ?= --quiet
ZOLC_PROGRAMS ?= $(patsubst %.zos,%.ZOX,$(wildcard *.zos)) $(patsubst %.ZOS,%.ZOX,$(wildcard *.ZOS))

# The compiler's file, looked up when a rule is used (the second expansion
# below), so that ZOLC_GNU may be set after this fragment is included.
zolc_gnu_file = $(if $(findstring /,$(ZOLC_GNU)),$(ZOLC_GNU),$(shell command -v '$(ZOLC_GNU)' 2>/dev/null))

.SECONDEXPANSION:
%.ZOX: %.zos $$(zolc_gnu_file)
	$(ZOLC_GNU) $(ZOLC_GNU_FLAGS) -o $@ $<

%.ZOX: %.ZOS $$(zolc_gnu_file)
	$(ZOLC_GNU) $(ZOLC_GNU_FLAGS) -o $@ $<
