# zolc.mk: compile Korvane scripts with make.
#
#   include /usr/share/zolc/zolc.mk
#   all: hello.ZOX menu.ZOX
#
# A program is made from the script of the same name (.zos or .ZOS) by
# zolc-gnu, which writes it only once it is complete and exits 0 when a
# script compiles with warnings (shown, not failing), so make never takes a
# failed compile for an up-to-date program. The program keeps the letter case
# of the script's name: hello.zos gives hello.ZOX (name the script HELLO.ZOS
# for HELLO.ZOX). Settings:
#   ZOLC_GNU        the compiler (default: zolc-gnu from the PATH)
#   ZOLC_GNU_FLAGS  its options (default: --quiet; add -Werror to fail on warnings)
#   ZOLC_PROGRAMS   the programs of every script in the current directory

ZOLC_GNU ?= zolc-gnu
ZOLC_GNU_FLAGS ?= --quiet
ZOLC_PROGRAMS ?= $(patsubst %.zos,%.ZOX,$(wildcard *.zos)) $(patsubst %.ZOS,%.ZOX,$(wildcard *.ZOS))

%.ZOX: %.zos
	$(ZOLC_GNU) $(ZOLC_GNU_FLAGS) -o $@ $<

%.ZOX: %.ZOS
	$(ZOLC_GNU) $(ZOLC_GNU_FLAGS) -o $@ $<
