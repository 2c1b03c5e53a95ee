#!/usr/bin/env python3
"""Compares two zolc binaries on generated sources.

    compare.py OLD_ZOLC NEW_ZOLC [--count N] [--seed S] [--locale L ...]
               [--jobs J] [--keep DIR] [--missing-labels]

Each generated source is compiled by both binaries, each in a scratch
directory of its own (same file name, same bytes, same locale), and the two
runs must agree on the exit code, the console text (standard output and
standard error) and every file left in the directory (the program file, or
its absence). A program is compiled once per locale given (default: C and
C.UTF-8); the C locale upper-cases bytes 128 to 255 through the code page 437
table, a UTF-8 locale leaves them as they are.

The sources are random but reproducible from the seed: statements of every
kind, clean and with errors, in mixed case with tabs, brackets and comments,
single-line IF and WHILE carrying block statements (THEN, DO, ELSE, FOR,
NEXT, ENDIF, ENDWHILE) and other single-line IFs, FOR lines, labels and
jumps, literals of every form, arrays, long lines, unbalanced quotes and
parentheses, and now and then a source that fills the code buffer.

Exit status 0 when every run agreed, 1 on the first few differences (each is
described, and with --keep its source is kept), 2 on usage errors.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

SOURCE_NAME = "PROG.ZOS"

TYPES = ["BOOLEAN", "DATE", "INTEGER", "MONEY", "STRING", "TIME"]
FUNCTIONS = ["LEN(", "ABS(", "CHR(", "ASC(", "MID(", "LEFT(", "RIGHT(", "STRING(", "DATE(", "TIME(",
             "U_NAME(", "NOT(", "MIN(", "MAX(", "INSTR(", "UPPER(", "LOWER(", "RANDOM(", "TOKEN(",
             "SPACE(", "VAL(", "TRIM(", "S2I(", "I2S(", "MKDATE(", "YEAR(", "NOSUCH("]
OPERATORS = ["+", "-", "*", "/", "%", "^", "=", "==", "!=", "<>", "><", "<", "<=", "=<", ">", ">=",
             "=>", "&", "&&", "|", "||"]
PRINT_STATEMENTS = ["PRINT", "PRINTLN", "SPRINT", "SPRINTLN", "MPRINT", "MPRINTLN"]
PLAIN_STATEMENTS = ["CLS", "END", "RETURN", "HANGUP", "NEWLINE", "STOP", "WAIT", "BYE",
                    "GOODBYE", "COLOR 7", "DELAY 18", "INC {v}", "DEC {v}", "INPUTSTR \"?\",{v},7,10,\"\",0",
                    "FOPEN 1,\"X.TXT\",0,0", "FCLOSE 1", "FGET 1,{v}", "DISPFILE \"A\",0", "KBDSTUFF {e}",
                    "LOG {e},0", "WAIT FOR {e}", "SOUND 1", "TOKENIZE {e}", "DELETE {e}"]


# Functions with their argument counts, for sources meant to compile.
CLEAN_FUNCTIONS = [("LEN(", 1), ("ABS(", 1), ("CHR(", 1), ("ASC(", 1), ("MID(", 3), ("LEFT(", 2),
                   ("RIGHT(", 2), ("STRING(", 1), ("U_NAME(", 0), ("NOT(", 1), ("MIN(", 1),
                   ("INSTR(", 2), ("UPPER(", 1), ("LOWER(", 1), ("RANDOM(", 1), ("SPACE(", 1),
                   ("TRIM(", 2), ("DATE(", 0), ("TIME(", 0), ("YEAR(", 1), ("MKDATE(", 3),
                   ("REPLACE(", 3), ("XOR(", 2), ("OR(", 2), ("GETENV(", 1), ("VER(", 0)]
CLEAN_CONSTANTS = ["TRUE", "FALSE", "NEWLINE", "LFBEFORE", "LFAFTER", "DEFS", "O_RD", "O_WR", "AUTO",
                   "BELL", "UPCASE", "YESNO"]


class Generator:
    """Random source text, one source per call of program().

    A clean source (about half of them) uses only declared names, literals
    that read, functions with their argument counts and blocks that nest, so
    that it reaches pass 2 and the program file; the others mix in errors."""

    def __init__(self, rng, missing_labels=False):
        self.rng = rng
        # Jumps of clean sources also go to labels defined further down and to
        # labels no line defines, so that pass 2 reports missing labels.
        self.missing_labels = missing_labels
        self.forward_labels = []
        self.scalars = []
        self.arrays = []
        self.labels = []
        self.clean = False
        self.declared = set()
        self.blocks = []

    def pick(self, items):
        return self.rng.choice(items)

    def chance(self, p):
        return self.rng.random() < p

    def name(self):
        r = self.rng
        letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        n = self.pick(letters) + "".join(r.choice(letters + "0123456789_") for _ in range(r.randint(0, 5)))
        if self.clean:
            n = "V" + n  # never a keyword or constant
            while n in self.declared:
                n += "X"
            return n
        if self.chance(0.02):
            n = n * 8  # longer than the 32 characters that count
        if self.chance(0.02):
            n = self.pick(["1" + n, "_" + n, n + "$", "TRUE", "NEWLINE", n + "." + n])
        return n

    def literal(self):
        r = self.rng
        if self.clean:
            kind = r.randint(0, 8)
            if kind == 7:
                return self.pick(CLEAN_CONSTANTS)
            if kind == 5:
                return "@X" + "".join(r.choice("0123456789ABCDEF") for _ in range(2))
            if kind == 3:
                return "0" + "".join(r.choice("0123456789ABCDEF") for _ in range(r.randint(0, 4))) + "H"
        if self.clean:
            kind = r.choice([0, 0, 1, 2, 4, 6, 6, 8, 10, 11])
        else:
            kind = r.choice([0, 0, 0, 8, 8, 11, 6, 6, 7]) if self.chance(0.7) else r.randint(0, 12)
        if kind == 0:
            return str(r.randint(0, 100000))
        if kind == 1:
            return "".join(r.choice("01") for _ in range(r.randint(1, 12))) + "B"
        if kind == 2:
            return "".join(r.choice("01234567") for _ in range(r.randint(1, 8))) + "O"
        if kind == 3:
            return "0" + "".join(r.choice("0123456789ABCDEF") for _ in range(r.randint(0, 6))) + "H"
        if kind == 4:
            return f"${r.randint(0, 9999)}.{r.randint(0, 99):02d}"
        if kind == 5:
            return "@X" + "".join(r.choice("0123456789ABCDEFG") for _ in range(2))
        if kind == 6:
            return self.string()
        if kind == 7:
            return self.pick(["TRUE", "FALSE", "NEWLINE", "LFBEFORE", "LFAFTER", "DEFS", "NO", "YES",
                              "STK_LIMIT", "O_RD", "O_WR", "MAXINT", "NOSUCHCONST"])
        if kind == 8:
            return str(r.randint(-5, 5))
        if kind == 9:
            return self.pick(["FFH", "12Q", "9B", "$", "$1.", "1.5", "0X10", "--1", "99999999999", "@X",
                              # operands followed by "(" that no array element pairs
                              'X"Y(1)', '"a"(1)', 'B"(1', "1(2)", "$1.50(2)", 'LEN(A"(B)', 'G"(1,2)',
                              "LEN(X(1)", "MID(S,(1,2),3)", 'G(1,"),(")', "X(1)(2)"])
        if kind == 10:
            return f'"{r.randint(1, 12)}/{r.randint(1, 31)}/{r.randint(0, 99)}"'
        return str(r.randint(0, 40000))

    def string(self):
        r = self.rng
        alphabet = "abc XYZ ,;'()[]{}:=+-*\t0123456789@X0F"
        text = "".join(r.choice(alphabet) for _ in range(r.randint(0, 12)))
        if self.chance(0.3):
            text += "".join(chr(r.randint(128, 255)) for _ in range(r.randint(1, 4)))
        return '"' + text + '"'

    def variable(self, depth=1):
        r = self.rng
        if self.arrays and self.chance(0.25):
            name, dims = self.pick(self.arrays)
            count = dims if self.clean or self.chance(0.85) else r.randint(0, 4)
            subs = ",".join(self.expression(depth - 1) if depth > 0 else self.literal() for _ in range(count))
            return f"{name}({subs})"
        if self.scalars and self.chance(0.93):
            return self.pick(self.scalars)
        known = ["U_EXPERT", "U_SEC", "U_CITY", "U_ADDR(1)", "U_NOTES(2)", "U_PWDEXP", "U_SEC"]
        return self.pick(known if self.clean else known + [self.name()])

    def operand(self, depth):
        r = self.rng
        k = r.randint(0, 9)
        if k <= 3:
            return self.variable(depth)
        if k <= 6:
            return self.literal()
        if k == 7 and depth > 0 and self.clean:
            f, count = self.pick(CLEAN_FUNCTIONS)
            return f + ",".join(self.expression(depth - 1) for _ in range(count)) + ")"
        if k == 7 and depth > 0:
            f = self.pick(FUNCTIONS)
            args = ",".join(self.expression(depth - 1) for _ in range(r.choice([1, 1, 1, 2, 3, 0])))
            return f + args + ")"
        if k == 8 and depth > 0:
            return "(" + self.expression(depth - 1) + ")"
        return self.pick(["-", "!", "+", ""]) + self.variable(depth)

    def expression(self, depth=2):
        r = self.rng
        parts = [self.operand(depth)]
        for _ in range(r.randint(0, 3) if depth > 1 else r.randint(0, 1)):
            parts.append(self.pick(OPERATORS))
            parts.append(self.operand(depth))
        text = self.spaced(parts)
        if not self.clean and self.chance(0.01):
            text = self.damaged(text)
        return text

    def spaced(self, parts):
        sep = self.pick(["", " ", "  ", "\t"])
        return sep.join(parts)

    def damaged(self, text):
        r = self.rng
        k = r.randint(0, 6)
        if k == 0:
            return text + self.pick(OPERATORS)
        if k == 1:
            return "(" + text
        if k == 2:
            return text + ")"
        if k == 3:
            return text + ' "open'
        if k == 4:
            return text + " " + text
        if k == 5:
            return ""
        return text.replace("(", "", 1)

    def condition(self):
        if not self.clean and self.chance(0.04):
            return self.pick(["", "()", "(", "A", "(A", "(A))"])
        return "(" + self.expression() + ")"

    def block_statement(self):
        """A statement that opens or closes a block, for single-line IF/WHILE."""
        r = self.rng
        k = r.randint(0, 11)
        if k == 0:
            return f"IF {self.condition()} THEN {self.simple_statement() if self.chance(0.5) else ''}"
        if k == 1:
            return f"WHILE {self.condition()} DO {self.simple_statement() if self.chance(0.5) else ''}"
        if k == 2:
            return self.for_line()
        if k == 3:
            return self.pick(["NEXT", "END FOR", "ENDFOR"])
        if k == 4:
            return self.pick(["ENDIF", "END IF"])
        if k == 5:
            return self.pick(["ENDWHILE", "END WHILE"])
        if k == 6:
            return "ELSE " + (self.simple_statement() if self.chance(0.5) else "")
        if k == 7:
            return f"{self.pick(['ELSEIF', 'ELSE IF'])} {self.condition()} {self.pick(['THEN ', ''])}"
        if k == 8:
            return f"IF {self.condition()} {self.block_statement()}"
        if k == 9:
            return f"WHILE {self.condition()} {self.block_statement()}"
        if k == 10:
            return f"IF {self.condition()} THEN {self.block_statement()}"
        return f"WHILE {self.condition()} DO {self.block_statement()}"

    def for_line(self):
        r = self.rng
        var = self.variable() if self.chance(0.9) or self.clean else self.name()
        text = f"FOR {var} = {self.expression(1)} TO {self.expression(1)}"
        if self.chance(0.4):
            text += f" STEP {self.expression(1)}"
        if not self.clean and self.chance(0.05):
            text = self.pick(["FOR " + var, f"FOR {var} = 1", f"FOR {var}=1TO 3", f"FOR {var} = 1 TO"])
        return text

    def simple_statement(self):
        r = self.rng
        k = r.randint(0, 9)
        if self.missing_labels and self.clean and self.chance(0.1):
            k = 5
        if k <= 2:
            lhs = self.variable()
            equals = "=" if self.clean else self.pick(["=", "= ", ""])
            return f"{self.pick(['', 'LET '])}{lhs} {equals} {self.expression()}"
        if k <= 4:
            args = ",".join(self.expression() for _ in range(r.randint(1 if self.clean else 0, 4)))
            return f"{self.pick(PRINT_STATEMENTS)} {args}"
        if k == 5 and self.clean and not self.labels and not self.missing_labels:
            k = 0
        if k == 5 and self.clean and self.missing_labels and (not self.labels or self.chance(0.6)):
            if self.chance(0.5):
                target = self.name()  # most likely defined nowhere
            else:
                target = self.name()
                self.declared.add(target)
                self.forward_labels.append(target)
            return f"{self.pick(['GOTO', 'GOSUB', 'GO TO', 'GO SUB'])} {target}"
        if k == 5:
            target = self.pick(self.labels) if self.labels and (self.clean or self.chance(0.8)) else self.name()
            return f"{self.pick(['GOTO', 'GOSUB', 'GO TO', 'GO SUB'])} {target}"
        if k == 6 and self.clean:
            k = 0
        if k == 6:
            stmt = self.pick(PLAIN_STATEMENTS)
            return stmt.replace("{v}", self.variable()).replace("{e}", self.expression())
        if k == 7:
            return f"IF {self.condition()} {self.simple_statement()}"
        if k == 8:
            return f"WHILE {self.condition()} {self.simple_statement()}"
        if self.clean:
            return f"PRINTLN {self.expression()}"
        return self.pick(["PRINTX=1", "PRNT A", "IF(A) THEN", "X Y", "= 3", "LET", "GOTO", ":",
                          self.name() + " " + self.name()])

    def declaration(self):
        r = self.rng
        items = []
        for _ in range(r.randint(1, 4)):
            n = self.name()
            self.declared.add(n)
            if self.chance(0.3):
                dims = r.randint(1, 3) if self.chance(0.95) or self.clean else r.randint(0, 5)
                good = [str(r.randint(0, 12)), f"{r.randint(1, 4)}*{r.randint(1, 3)}", f"({r.randint(1, 9)}+2)",
                        "2^3", "0FH"]
                bounds = ",".join(self.pick(good if self.clean else good + ["A", "10/0", "-1"])
                                  for _ in range(dims))
                items.append(f"{n}({bounds})")
                if dims >= 1:
                    self.arrays.append((n, min(dims, 3)))
            else:
                items.append(n)
                self.scalars.append(n)
        return f"{self.pick(TYPES)} " + self.pick([",", ", ", " ,"]).join(items)

    def prefix(self):
        """Nothing, or a single-line IF or WHILE that carries the statement."""
        k = self.rng.randint(0, 5)
        if k == 0:
            return f"IF {self.condition()} "
        if k == 1:
            return f"WHILE {self.condition()} "
        if k == 2:
            return f"IF {self.condition()} IF {self.condition()} "
        return ""

    def clean_line(self):
        """A line of a clean source: blocks open and close in order."""
        r = self.rng
        k = r.randint(0, 24)
        if k <= 1:
            return self.declaration()
        if k == 2:
            if self.forward_labels and self.chance(0.7):
                n = self.forward_labels.pop(self.rng.randrange(len(self.forward_labels)))
            else:
                n = self.name()
            self.declared.add(n)
            self.labels.append(n)
            return self.pick(["", " ", "\t"]) + ":" + n
        if k == 3:
            return self.pick(["", " ", "' comment", "; comment \"x", "\t"])
        if k <= 6 and len(self.blocks) < 12:
            kind = self.pick(["IF", "WHILE", "FOR"])
            self.blocks.append(kind)
            if kind == "IF":
                opener = f"IF {self.condition()} THEN"
            elif kind == "WHILE":
                opener = f"WHILE {self.condition()} DO"
            else:
                opener = self.for_line()
            tail = " " + self.simple_statement() if kind != "FOR" and self.chance(0.3) else ""
            return self.prefix() + opener + tail
        if k <= 9 and self.blocks:
            kind = self.blocks[-1]
            if kind == "IF" and self.chance(0.4):
                tail = " " + self.simple_statement() if self.chance(0.3) else ""
                return self.pick([f"ELSEIF {self.condition()} THEN", f"ELSE IF {self.condition()}",
                                  "ELSE"]) + tail
            self.blocks.pop()
            closer = {"IF": ["ENDIF", "END IF"], "WHILE": ["ENDWHILE", "END WHILE"],
                      "FOR": ["NEXT", "END FOR", "ENDFOR"]}[kind]
            return self.prefix() + self.pick(closer)
        return self.simple_statement()

    def line(self):
        if self.clean:
            return self.clean_line()
        r = self.rng
        k = r.randint(0, 30)
        if k <= 2:
            return self.declaration()
        if k == 3:
            n = self.name()
            self.labels.append(n)
            return self.pick(["", " ", "\t"]) + ":" + n
        if k == 4:
            return self.pick(["", " ", "' comment", "; comment \"x", "\t"])
        if k <= 7:
            return self.block_statement()
        if k == 8:
            return self.for_line()
        if k == 9:
            return f"IF {self.condition()} {self.block_statement()}"
        if k == 10:
            return f"WHILE {self.condition()} {self.block_statement()}"
        if k == 11:
            return "IF (A) " * r.randint(2, 6) + self.pick([self.simple_statement(), self.block_statement()])
        if k == 12 and self.chance(0.2):
            return self.simple_statement() + " " + ",".join(self.expression() for _ in range(400))
        return self.simple_statement()

    def cased(self, text):
        """Lower-cases some of the letters outside strings, turns some brackets into [ ] { }."""
        if not self.chance(0.3):
            return text
        out = []
        quoted = False
        for c in text:
            if c == '"':
                quoted = not quoted
            if not quoted and self.chance(0.3):
                c = {"(": self.pick("([{"), ")": self.pick(")]}")}.get(c, c.lower())
            out.append(c)
        return "".join(out)

    def program(self):
        r = self.rng
        self.scalars, self.arrays, self.labels, self.blocks = [], [], [], []
        self.clean = self.chance(0.5)
        lines = ["INTEGER A, B, C, I, J", "STRING S"] if self.chance(0.8) or self.clean else []
        self.scalars += ["A", "B", "C", "I", "J", "S"] if lines else []
        self.declared = set(self.scalars)
        count = r.randint(0, 60) if not self.chance(0.05) else r.randint(200, 900)
        for _ in range(count):
            lines.append(self.cased(self.line()))
        if self.clean:
            closers = {"IF": "ENDIF", "WHILE": "ENDWHILE", "FOR": "NEXT"}
            lines += [closers[kind] for kind in reversed(self.blocks)]
        if self.chance(0.03):
            # Fills the code buffer (29 words a line): the overflow is reported once,
            # and may fall inside a single-line IF or WHILE or before a remainder.
            filler = ["PRINT A,B,C,A,B,C,A,B,C"] * r.randint(560, 568)
            filler += [self.pick(["IF (A) PRINT A,B,C", "WHILE (A) IF (B) THEN PRINT A", "FOR I = 1 TO 3",
                                  "IF (A) ELSE PRINT B", "PRINT A,B,C"]) for _ in range(r.randint(1, 30))]
            lines += filler
        ending = self.pick(["\r\n", "\n", "\r\n", "\r"])
        text = ending.join(lines) + (ending if self.chance(0.8) else "")
        if self.chance(0.02):
            text = text[: len(text) // 2] + "\x1a" + text[len(text) // 2:]
        return text.encode("latin-1")


def run_one(binary, directory, source, locale):
    for entry in os.listdir(directory):
        os.unlink(os.path.join(directory, entry))
    with open(os.path.join(directory, SOURCE_NAME), "wb") as f:
        f.write(source)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale}
    try:
        done = subprocess.run([binary, "prog"], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        outcome = (done.returncode, done.stdout, done.stderr)
    except subprocess.TimeoutExpired:
        outcome = ("timeout", b"", b"")
    files = {}
    for entry in sorted(os.listdir(directory)):
        if entry == SOURCE_NAME:
            continue
        with open(os.path.join(directory, entry), "rb") as f:
            files[entry] = f.read()
    return outcome + (files,)


def describe(old, new):
    notes = []
    if old[0] != new[0]:
        notes.append(f"exit code {old[0]} vs {new[0]}")
    for label, i in (("standard output", 1), ("standard error", 2)):
        if old[i] != new[i]:
            a, b = old[i], new[i]
            at = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
            notes.append(f"{label} differs at byte {at}: {a[max(0, at - 40):at + 40]!r} vs "
                         f"{b[max(0, at - 40):at + 40]!r}")
    if old[3] != new[3]:
        names = sorted(set(old[3]) | set(new[3]))
        for name in names:
            a, b = old[3].get(name), new[3].get(name)
            if a != b:
                notes.append(f"file {name}: " + ("missing in one run" if a is None or b is None
                                                 else f"{len(a)} vs {len(b)} bytes, contents differ"))
    return "; ".join(notes)


def check_batch(args):
    old_binary, new_binary, seed, first, last, locales, keep, missing_labels = args
    differences = []
    runs = 0
    exit_codes = {}
    with tempfile.TemporaryDirectory(prefix="zolc-diff-") as scratch:
        old_dir = os.path.join(scratch, "old")
        new_dir = os.path.join(scratch, "new")
        os.mkdir(old_dir)
        os.mkdir(new_dir)
        for index in range(first, last):
            source = Generator(random.Random(f"{seed}/{index}"), missing_labels).program()
            for locale in locales:
                old = run_one(old_binary, old_dir, source, locale)
                new = run_one(new_binary, new_dir, source, locale)
                runs += 1
                exit_codes[old[0]] = exit_codes.get(old[0], 0) + 1
                if b"ZOX buffer overflow" in old[1]:
                    exit_codes["overflow"] = exit_codes.get("overflow", 0) + 1
                if missing_labels and b"Label not found" in old[1]:
                    exit_codes["label not found"] = exit_codes.get("label not found", 0) + 1
                if old != new:
                    differences.append((index, locale, describe(old, new)))
                    if keep:
                        os.makedirs(keep, exist_ok=True)
                        with open(os.path.join(keep, f"diff-{seed}-{index}.zos"), "wb") as f:
                            f.write(source)
    return runs, differences, exit_codes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old", nargs="?", help="the zolc binary whose behaviour is kept")
    parser.add_argument("new", nargs="?", help="the zolc binary under test")
    parser.add_argument("--count", type=int, default=10000, help="number of generated sources")
    parser.add_argument("--seed", default="1", help="seed of the generator (any text)")
    parser.add_argument("--locale", action="append", dest="locales",
                        help="locale to run in (repeatable; default C and C.UTF-8)")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--keep", help="directory to keep the sources that differ in")
    parser.add_argument("--show", type=int, metavar="INDEX", help="print generated source INDEX and stop")
    parser.add_argument("--missing-labels", action="store_true",
                        help="clean sources also jump to labels defined further down or nowhere "
                             "(the summary counts the runs that report a missing label)")
    args = parser.parse_args()

    if args.show is not None:
        sys.stdout.buffer.write(Generator(random.Random(f"{args.seed}/{args.show}"), args.missing_labels).program())
        return 0
    if args.old is None or args.new is None:
        parser.error("two zolc binaries are needed")
    locales = args.locales or ["C", "C.UTF-8"]
    binaries = []
    for binary in (args.old, args.new):
        path = shutil.which(binary) or os.path.abspath(binary)
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {binary}")
        binaries.append(os.path.abspath(path))

    batch = 50
    batches = [(binaries[0], binaries[1], args.seed, i, min(i + batch, args.count), locales, args.keep,
                args.missing_labels)
               for i in range(0, args.count, batch)]
    runs = 0
    differences = []
    exit_codes = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for batch_runs, batch_differences, batch_exit_codes in pool.map(check_batch, batches):
            runs += batch_runs
            for code, n in batch_exit_codes.items():
                exit_codes[code] = exit_codes.get(code, 0) + n
            differences += batch_differences
    for index, locale, note in differences[:20]:
        print(f"source {index} (seed {args.seed}), LC_ALL={locale}: {note}")
    print(f"{args.count} sources, {runs} runs per binary in {len(locales)} locale(s) "
          f"({', '.join(locales)}): {len(differences)} difference(s); exit codes (and overflows) of the first binary: "
          + ", ".join(f"{code}: {n}" for code, n in sorted(exit_codes.items(), key=str)))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
