#!/usr/bin/env python3
"""Writes the benchmark sources of zolc: large, deterministic, seeded.

    generate.py OUTDIR [--seed N]

For every workload and size it writes OUTDIR/<workload>-<size>.zos (size "s"
is a quarter of size "l"), and for the workloads that other compilers can
compare against also the same statements as Lua (.lua) and awk (.awk), plus
OUTDIR/manifest.json with the statement counts. The same seed always gives
the same bytes.

Code sizes below are in 16-bit code words; the compiled code holds at most
16383 words, the END word included, so every workload stays within 16382.
"""
import argparse
import json
import os
import random

CODE_WORDS = 16382          # words free for statements (the END word takes one)
MAX_LINE = 2048             # longer source lines are cut
MAX_VARIABLES = 32767       # variable numbers are 16-bit
PREDECLARED = 23            # U_EXPERT ... U_PWDEXP

SIZES = {"s": 4, "l": 1}    # divisor of the full size


# ---------------------------------------------------------------------------
# The largest legal program: statements of every kind, as units of 37 lines
# that compile to UNIT_WORDS words each; the same statements as Lua and awk.

UNIT_WORDS = 237


def unit_zolc(k, previous):
    return f"""INTEGER I{k}, J{k}(10)
STRING S{k}
MONEY M{k}
BOOLEAN B{k}
DATE D{k}
TIME T{k}
' unit {k}: every statement kind once
:L{k}
I{k} = ({previous[0]} + {k}) * 3 - J{k}(2) / 7
LET S{k} = "text {k}" + MID({previous[1]}, 2, 3)
M{k} = $1.50 * I{k}
PRINT "value ", I{k}, S{k}
PRINTLN LEN(S{k}) + 1
IF (I{k} > 10) B{k} = TRUE
IF (I{k} = 1) THEN
  COLOR @X1F
ELSEIF (I{k} < 5) THEN
  INC I{k}
ELSE
  DEC I{k}
ENDIF
WHILE (I{k} < 100) DO
  I{k} = I{k} * 2
ENDWHILE
WHILE (I{k} > 200) I{k} = I{k} - 1
FOR I{k} = 1 TO 10 STEP 2
  J{k}(1) = J{k}(1) + I{k}
NEXT
INPUTSTR "Name", S{k}, @X0E, 20, MASK_ALPHA(), FIELDLEN
GOSUB SUB{k}
GOTO N{k}
:N{k}
"""


def unit_lua(k, previous):
    return f"""I{k}, J{k} = 0, {{}}
S{k} = ""
M{k} = 0
B{k} = false
D{k} = 0
T{k} = 0
-- unit {k}: every statement kind once
::L{k}::
I{k} = ({previous[0]} + {k}) * 3 - J{k}[2] / 7
S{k} = "text {k}" .. mid({previous[1]}, 2, 3)
M{k} = 1.50 * I{k}
print("value ", I{k}, S{k})
println(len(S{k}) + 1)
if I{k} > 10 then B{k} = true end
if I{k} == 1 then
  color(0x1F)
elseif I{k} < 5 then
  I{k} = I{k} + 1
else
  I{k} = I{k} - 1
end
while I{k} < 100 do
  I{k} = I{k} * 2
end
while I{k} > 200 do I{k} = I{k} - 1 end
for i = 1, 10, 2 do
  J{k}[1] = J{k}[1] + i
end
inputstr("Name", S{k}, 0x0E, 20, mask_alpha(), 2)
sub{k}()
goto N{k}
::N{k}::
"""


def unit_awk(k, previous):
    return f"""I{k} = 0; J{k}[0] = 0
S{k} = ""
M{k} = 0
B{k} = 0
D{k} = 0
T{k} = 0
# unit {k}: every statement kind once
label({k})
I{k} = ({previous[0]} + {k}) * 3 - J{k}[2] / 7
S{k} = "text {k}" substr({previous[1]}, 2, 3)
M{k} = 1.50 * I{k}
print "value ", I{k}, S{k}
println(length(S{k}) + 1)
if (I{k} > 10) B{k} = 1
if (I{k} == 1) {{
  color(31)
}} else if (I{k} < 5) {{
  I{k}++
}} else {{
  I{k}--
}}
while (I{k} < 100) {{
  I{k} = I{k} * 2
}}
while (I{k} > 200) I{k} = I{k} - 1
for (i = 1; i <= 10; i += 2) {{
  J{k}[1] = J{k}[1] + i
}}
inputstr("Name", S{k}, 14, 20, mask_alpha(), 2)
sub{k}()
jump({k})
label({k})
"""


def sub_zolc(k):
    return f":SUB{k}\nDISPFILE \"FILE{k}\", GRAPH + LANG\nRETURN\n"


def sub_lua(k):
    return f"function sub{k}()\n  dispfile(\"FILE{k}\", 1 + 4)\nend\n"


def sub_awk(k):
    return f"function sub{k}() {{\n  dispfile(\"FILE{k}\", 1 + 4)\n}}\n"


SUB_WORDS = 11
AWK_STUBS = """function println(a) {}
function color(a) {}
function inputstr(a, b, c, d, e, f) {}
function mask_alpha() { return 0 }
function dispfile(a, b) {}
function label(a) {}
function jump(a) {}
"""
# Statements of one unit and of one subroutine, counted the same way in all
# three languages (labels, block ends and declarations count as statements).
UNIT_STATEMENTS = 31
SUB_STATEMENTS = 3


def full_program(divisor):
    units = (CODE_WORDS // divisor) // (UNIT_WORDS + SUB_WORDS)
    zolc, lua, awk = [], [], ["{\n"]
    for k in range(units):
        previous = ("U_SEC", "U_CITY") if k == 0 else (f"I{k - 1}", f"S{k - 1}")
        lua_previous = ("0", '""') if k == 0 else previous
        zolc.append(unit_zolc(k, previous))
        lua.append(unit_lua(k, lua_previous))
        awk.append(unit_awk(k, lua_previous))
    zolc.append("END\n")
    lua.append("do return end\n")
    awk.append("exit\n}\n")
    for k in range(units):
        zolc.append(sub_zolc(k))
        lua.append(sub_lua(k))
        awk.append(sub_awk(k))
    awk.append(AWK_STUBS)
    statements = units * (UNIT_STATEMENTS + SUB_STATEMENTS) + 1
    return {"zos": "".join(zolc), "lua": "".join(lua), "awk": "".join(awk)}, statements


# ---------------------------------------------------------------------------
# The other workloads: zolc only.

def packed_lines(prefix, items, width=MAX_LINE - 48):
    """Comma lists of items after prefix, each line within width characters."""
    lines, current = [], []
    length = len(prefix)
    for item in items:
        if current and length + len(item) + 1 > width:
            lines.append(prefix + ",".join(current))
            current, length = [], len(prefix)
        current.append(item)
        length += len(item) + 1
    if current:
        lines.append(prefix + ",".join(current))
    return lines


def variables_program(divisor, rng):
    """32767 variable numbers (the declared ones and the predeclared), then
    references to a spread of them until the code buffer is full."""
    count = (MAX_VARIABLES - PREDECLARED) // divisor
    lines = packed_lines("INTEGER ", [f"V{i}" for i in range(1, count + 1)])
    words = CODE_WORDS // divisor
    statements = len(lines)
    # PRINT of 40 references: 2 + 3 * 40 words; V = V: 6 words.
    while words >= 122 + 6:
        refs = [f"V{rng.randint(1, count)}" for _ in range(40)]
        lines.append("PRINT " + ", ".join(refs))
        lines.append(f"V{rng.randint(1, count)} = V{rng.randint(1, count)}")
        words -= 122 + 6
        statements += 2
    return "\n".join(lines) + "\n", statements


def labels_program(divisor, rng):
    """8000 labels, each defined after the jump to it (forward references)."""
    count = 8000 // divisor
    order = list(range(1, count + 1))
    rng.shuffle(order)
    lines = [("GOSUB" if i % 2 else "GOTO") + f" LABEL{i}" for i in order]
    lines += [f":LABEL{i}" for i in range(1, count + 1)]
    return "\n".join(lines) + "\n", len(lines)


def literals_program(divisor, rng, kind):
    """Distinct literals, each used twice: once in the first half of the
    program, once in the second, so that the second uses are found deep in
    the table. PRINT takes 2 words and 3 per argument."""
    per_line = 30
    lines_total = (CODE_WORDS // divisor) // (2 + 3 * per_line)
    lines_half = lines_total // 2
    count = lines_half * per_line
    if kind == "strings":
        literal = lambda i: f'"literal text number {i}"'
    else:
        literal = lambda i: str(1000003 + 7 * i)
    first = [literal(i) for i in range(count)]
    second = first[:]
    rng.shuffle(second)
    lines = []
    for half in (first, second):
        for start in range(0, count, per_line):
            lines.append("PRINT " + ", ".join(half[start:start + per_line]))
    return "\n".join(lines) + "\n", len(lines)


def comments_program(divisor, rng):
    """100000 lines of comments and blank lines."""
    count = 100000 // divisor
    shapes = [
        lambda i: f"' comment line {i}: the quick brown fox jumps over the lazy dog",
        lambda i: "",
        lambda i: f"; another kind of comment {i}",
        lambda i: "    \t   ",
        lambda i: f"    ' indented comment {i} with \"quotes\" and (brackets",
        lambda i: "\t\t",
    ]
    lines = [rng.choice(shapes)(i) for i in range(count)]
    return "\n".join(lines) + "\n", 0


def long_lines_program(divisor, rng):
    """1 MiB of long lines: comments longer than a line (cut, the rest is a
    comment too), long string literals, and statements padded with blanks."""
    target = (1 << 20) // divisor
    lines = ["STRING LONG", "INTEGER A, B"]
    size = 0
    words = 0
    i = 0
    while size < target:
        shape = i % 4
        if shape == 0:
            body = "' " + "".join(rng.choice("abcdefghij klmnop") for _ in range(MAX_LINE - 2))
            line = body + "'" + "x" * rng.randint(100, 900)  # cut after 2048: a comment again
        elif shape == 1:
            text = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789") for _ in range(1900))
            line = f'LONG = "{i} {text}"'
            words += 6
        elif shape == 2:
            pad = " " * rng.randint(200, 400)
            line = f"PRINT{pad}A{pad},{pad}B{pad},{pad}LONG{pad}"
            words += 11
        else:
            line = "\t" * 300 + "A = A + 1" + " " * 1500 + "' trailing comment"
            words += 8
        lines.append(line)
        size += len(line) + 1
        i += 1
    assert words < CODE_WORDS
    return "\n".join(lines) + "\n", len(lines)


def blocks_program(divisor, rng):
    """Blocks nested as deep as the code buffer allows: IF, WHILE and FOR
    blocks inside each other (IF and WHILE with a statement inside), closed in
    reverse."""
    opens, closes = [], []
    words = CODE_WORDS // divisor
    # IF ... THEN + statement + ENDIF: 20 words; WHILE ... DO + statement +
    # ENDWHILE: 22; FOR ... NEXT: 46 (its condition and increment are generated).
    costs = {"IF": 20, "WHILE": 22, "FOR": 46}
    depth = 0
    while True:
        kind = rng.choice(["IF", "IF", "WHILE", "FOR"])
        if words < costs[kind]:
            break
        words -= costs[kind]
        pad = "  " * min(depth, 40)
        if kind == "IF":
            opens.append(f"{pad}IF (A > {depth % 7}) THEN")
            opens.append(f"{pad}  A = A - 1")
            closes.append(f"{pad}ENDIF")
        elif kind == "WHILE":
            opens.append(f"{pad}WHILE (B < {depth % 5}) DO")
            opens.append(f"{pad}  B = B + 1")
            closes.append(f"{pad}ENDWHILE")
        else:
            opens.append(f"{pad}FOR C = 1 TO 3")
            closes.append(f"{pad}NEXT")
        depth += 1
    lines = ["INTEGER A, B, C"] + opens + closes[::-1]
    return "\n".join(lines) + "\n", len(lines)


def expressions_program(divisor, rng):
    """Long expressions: function calls nested as deep as a line allows,
    parentheses nested as deep, a long chain of operators, single-line IFs
    nested inside each other, array elements nested in subscripts. A quarter
    of the depth and length gives the small size."""
    lines = ["INTEGER A, B, C, X(9)", "STRING S"]
    room = (MAX_LINE - 16) // divisor
    functions = ["LEN(", "ABS(", "CHR(", "ASC(", "NOT("]
    for i in range(6):  # nested calls, about 5 characters a level
        depth = room // 5
        calls = [rng.choice(functions) for _ in range(depth)]
        lines.append("A = " + "".join(calls) + "B" + ")" * depth)
    for i in range(8):  # nested parentheses
        depth = room // 2 - 4
        lines.append("A = " + "(" * depth + "B" + ")" * depth)
    for i in range(1):  # one long chain of operators
        terms = []
        length = 4
        while length < room - 4:
            term = rng.choice(["A", "B", "C", "X(1)", "7", "42"])
            op = rng.choice(["+", "-", "*", "/", "<", "=", "&", "|"])
            terms.append(term + op)
            length += len(term) + 1
        lines.append("A = " + "".join(terms) + "B")
    for i in range(2):  # single-line IFs inside single-line IFs
        depth = room // 7 - 2
        lines.append("IF (A) " * depth + "B = C")
    for i in range(2):  # array elements in subscripts
        depth = room // 3 - 4
        lines.append("A = " + "X(" * depth + "1" + ")" * depth)
    return "\n".join(lines) + "\n", len(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("outdir")
    parser.add_argument("--seed", type=int, default=20240601)
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)

    manifest = {"seed": args.seed, "workloads": []}

    def write(name, text, suffix):
        with open(os.path.join(args.outdir, name + suffix), "w", newline="\n", encoding="latin-1") as f:
            f.write(text)

    makers = [
        ("full", lambda d, r: None),
        ("variables", variables_program),
        ("labels", labels_program),
        ("strings", lambda d, r: literals_program(d, r, "strings")),
        ("integers", lambda d, r: literals_program(d, r, "integers")),
        ("comments", comments_program),
        ("longlines", long_lines_program),
        ("blocks", blocks_program),
        ("expressions", expressions_program),
    ]
    for workload, maker in makers:
        for size, divisor in SIZES.items():
            # One generator per file: each file depends on the seed alone.
            rng = random.Random(f"{args.seed}/{workload}/{size}")
            name = f"{workload}-{size}"
            entry = {"name": name, "workload": workload, "size": size}
            if workload == "full":
                texts, statements = full_program(divisor)
                for suffix, text in texts.items():
                    write(name, text, "." + suffix)
                entry["compare"] = True
            else:
                text, statements = maker(divisor, rng)
                write(name, text, ".zos")
            entry["statements"] = statements
            manifest["workloads"].append(entry)
    # Empty inputs: each tool's start-up.
    for suffix in ("zos", "lua", "awk"):
        write("empty", "", "." + suffix)
    with open(os.path.join(args.outdir, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
