#!/usr/bin/env python3
"""Compares two zolc binaries on generated programs, byte for byte.

    differential.py OLD_ZOLC NEW_ZOLC [--count N] [--seed S] [--jobs J]
                    [--dir DIR] [--locales C,C.UTF-8] [--keep-failures]

Writes COUNT random programs (clean ones and ones with errors of every kind:
unknown names, unbalanced quotes and parentheses, wrong argument counts,
broken blocks, bad literals, long lines, bytes above 127, a full code buffer)
and compiles each with both binaries in every locale, each binary in a
directory of its own under DIR (default: a fresh one under /dev/shm). The
program file, the console text and the exit code must be the same. Prints one
line per difference and a summary; the exit code is 1 when anything differed.
Vocabulary (keywords, functions, constants) is read from the compiler's own
tables, so new rows take part without changes here.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_vocabulary():
    def rows(file_name, pattern):
        # Wherever the table's file lies in the tree (build directories aside).
        for folder in sorted(os.listdir(REPO)):
            path = os.path.join(REPO, folder, file_name)
            if not folder.startswith("build") and os.path.isfile(path):
                with open(path, encoding="utf-8") as f:
                    return re.findall(pattern, f.read())
        raise SystemExit("no " + file_name + " in " + REPO)

    keywords = {k.strip(): (int(count), variadic == "true", routine) for k, count, variadic, routine in
                rows("statement_table.cc", r'\{"([A-Z ]+ )", -?\d+, (\d+), (true|false), R::(\w+)\}')}
    functions = {name: int(count) for name, count in
                 rows("expression_table.cc", r'\{"([A-Z0-9_]+\()", -?\d+, 8, false, (\d+)\}')}
    constants = rows("literals.cc", r'\{"([A-Z_]+)", -?\d+\}')
    return keywords, functions, constants


KEYWORDS, FUNCTIONS, CONSTANTS = read_vocabulary()
BLOCK_WORDS = {"FOR", "IF", "WHILE", "ELSE", "ELSEIF", "ELSE IF", "NEXT", "END", "ENDIF", "END IF", "ENDWHILE",
               "END WHILE", "ENDFOR", "END FOR", "GOTO", "GOSUB", "GO TO", "GO SUB", "LET"} | set(
    ["BOOLEAN", "DATE", "INTEGER", "MONEY", "STRING", "TIME"])
OPERATORS = ["+", "-", "*", "/", "%", "^", "=", "==", "!=", "<>", "><", "<", ">", "<=", "=<", ">=", "=>",
             "&", "&&", "|", "||"]
TYPES = ["BOOLEAN", "DATE", "INTEGER", "MONEY", "STRING", "TIME"]
PREDECLARED = ["U_EXPERT", "U_SEC", "U_CITY", "U_EXPDATE", "U_PWD", "U_ALIAS", "U_PAGELEN"]


class Program:
    def __init__(self, rng, sloppy):
        self.rng = rng
        self.sloppy = sloppy  # argument counts and subscripts may be wrong
        self.variables = list(PREDECLARED)
        self.arrays = {"U_ADDR": 1, "U_NOTES": 1}
        self.labels = []
        self.lines = []

    def name(self):
        r = self.rng
        first = r.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz")
        return first + "".join(r.choice("ABCXYZ019_") for _ in range(r.randint(0, 6)))

    def literal(self):
        r = self.rng
        kind = r.randrange(12)
        if kind == 0:
            return str(r.randint(0, 99999))
        if kind == 1:
            characters = "ab cD;'[]{}()\t," if self.sloppy else "ab cD"
            return '"' + "".join(r.choice(characters) for _ in range(r.randint(0, 12))) + '"'
        if kind == 2:
            return r.choice(CONSTANTS)
        if kind == 3:
            return "@X%02X" % r.randint(0, 255)
        if kind == 4:
            return "$%d.%02d" % (r.randint(0, 999), r.randint(0, 99))
        if kind == 5:
            return format(r.randint(0, 255), "b") + "B"
        if kind == 6:
            return "0%XH" % r.randint(0, 0xFFFFFFFF)
        if kind == 7:
            return "%oO" % r.randint(0, 4095)
        if kind == 8:
            return "%d.%d" % (r.randint(0, 99), r.randint(0, 9))
        if kind == 9:
            return str(r.randint(2**31 - 5, 2**33))
        if kind == 10:
            return str(r.randint(0, 20))  # reused often: pooled constants
        return '"s%d"' % r.randint(0, 30)  # pooled strings

    def reference(self, depth=0):
        r = self.rng
        if self.arrays and depth < 3 and r.random() < 0.3:
            name, dims = r.choice(list(self.arrays.items()))
            given = r.randint(0, 4) if self.sloppy and r.random() < 0.1 else dims
            return name + "(" + ",".join(self.expression(depth + 2) for _ in range(given)) + ")"
        return r.choice(self.variables)

    def expression(self, depth=0):
        r = self.rng
        choice = r.randrange(10)
        if depth > 3 or choice < 3:
            return self.literal() if r.random() < 0.5 else self.reference(depth)
        if choice < 6:
            return self.expression(depth + 1) + r.choice(["", " "]) + r.choice(OPERATORS) + r.choice(["", " "]) \
                + self.expression(depth + 1)
        if choice < 7:
            return r.choice(["-", "+", "!"]) + self.expression(depth + 1)
        if choice < 8:
            return r.choice(["(", "[", "{"]) + self.expression(depth + 1) + r.choice([")", "]", "}"])
        name = r.choice(list(FUNCTIONS))
        count = r.randint(0, 3) if self.sloppy and r.random() < 0.2 else FUNCTIONS[name]
        return name + ",".join(self.expression(depth + 1) for _ in range(count)) + ")"

    def declaration(self):
        r = self.rng
        items = []
        for _ in range(r.randint(1, 3)):
            name = self.name().upper()
            if r.random() < 0.3:
                dims = r.randint(1, 3)
                items.append(name + "(" + ",".join(str(r.randint(0, 12)) for _ in range(dims)) + ")")
                self.arrays[name] = dims
            else:
                items.append(name)
                self.variables.append(name)
        return r.choice(TYPES) + " " + ", ".join(items)

    def statement(self, depth=0):
        r = self.rng
        kind = r.randrange(20)
        if kind < 3:
            return self.declaration()
        if kind < 6:
            return r.choice(["", "LET ", "let "]) + self.reference() + " = " + self.expression()
        if kind < 8:
            return r.choice(["PRINT", "PRINTLN", "print", "SPRINT", "MPRINTLN"]) + " " + \
                ", ".join(self.expression() for _ in range(r.randint(1, 3)))
        if kind == 8 and depth < 3:
            return "IF (" + self.expression() + ") " + r.choice(["", "THEN "]) + self.statement(depth + 1)
        if kind == 9 and depth < 3:
            return "WHILE (" + self.expression() + ") " + self.statement(depth + 1)
        if kind == 10:
            label = self.label()
            return r.choice(["GOTO", "GOSUB", "GO TO", "GO SUB"]) + " " + label
        if kind == 11:
            return r.choice(["INC", "DEC"]) + " " + self.reference()
        keyword = r.choice(list(KEYWORDS))
        if keyword in BLOCK_WORDS and (not self.sloppy or r.random() < 0.7):
            return "COLOR " + self.expression()
        count, variadic, routine = KEYWORDS[keyword]
        if self.sloppy and r.random() < 0.2:
            count = r.randint(0, 6)
        elif variadic:
            count += r.randint(0, 3)
        args = []
        for i in range(count):
            variable = routine == "VariableArguments" or (routine == "ResultVariableArguments" and i == 1)
            args.append(self.reference() if variable or r.random() < 0.3 else self.expression())
        return keyword + " " + ", ".join(args)

    def label(self):
        r = self.rng
        if self.labels and r.random() < 0.8:
            return r.choice(self.labels)
        label = "L" + self.name().upper()
        self.labels.append(label)
        return label

    def block(self, depth):
        r = self.rng
        kind = r.randrange(3)
        out = []
        if kind == 0:
            out.append("IF (" + self.expression() + ") THEN")
            out += self.body(depth + 1)
            for _ in range(r.randint(0, 2)):
                out.append(r.choice(["ELSEIF", "ELSE IF"]) + " (" + self.expression() + ") THEN")
                out += self.body(depth + 1)
            if r.random() < 0.5:
                out.append("ELSE")
                out += self.body(depth + 1)
            out.append(r.choice(["ENDIF", "END IF", "end  if"]))
        elif kind == 1:
            out.append("WHILE (" + self.expression() + ") DO")
            out += self.body(depth + 1)
            out.append(r.choice(["ENDWHILE", "END WHILE"]))
        else:
            var = r.choice(self.variables)
            out.append("FOR %s = %s TO %s%s" % (var, self.expression(), self.expression(),
                                                 " STEP " + self.expression() if r.random() < 0.4 else ""))
            out += self.body(depth + 1)
            out.append(r.choice(["NEXT", "ENDFOR", "END FOR", "NEXT " + var]))
        return out

    def body(self, depth):
        r = self.rng
        out = []
        for _ in range(r.randint(0, 4)):
            if depth < 4 and r.random() < 0.25:
                out += self.block(depth)
            else:
                out.append(self.statement())
        return out

    def decorate(self, line):
        r = self.rng
        roll = r.random()
        if roll < 0.05:
            line = "  \t " + line + "   "
        elif roll < 0.08:
            line = line + " ' a comment"
        elif roll < 0.10:
            line = line + " ; note"
        elif roll < 0.12:
            line = line.lower()
        return line


def mutate(rng, line):
    """One error of some kind in a line."""
    kind = rng.randrange(12)
    if kind == 0:
        return line + '"'
    if kind == 1:
        return line + "("
    if kind == 2:
        return line + ")"
    if kind == 3 and len(line) > 2:
        i = rng.randrange(len(line))
        return line[:i] + line[i + 1:]
    if kind == 4:
        i = rng.randrange(len(line) + 1)
        return line[:i] + rng.choice(",()\"=+*@$~:#") + line[i:]
    if kind == 5:
        return line.replace(" ", "", 1)
    if kind == 6:
        return "UNDECLARED" + str(rng.randint(0, 9)) + " = 1"
    if kind == 7:
        return rng.choice(["ENDIF", "NEXT", "ELSE", "ENDWHILE", "ELSEIF (1) THEN", "FOR", "IF", "WHILE (1)"])
    if kind == 8:
        return line + "".join(chr(rng.randint(128, 255)) for _ in range(rng.randint(1, 4)))
    if kind == 9:
        return ":" + rng.choice(["", "1X", "BAD LABEL", "DUP", "DUP", "A~B"])
    if kind == 10:
        return line + "," + line
    return "INTEGER " + rng.choice(CONSTANTS + ["TRUE", "1X", "A(99999,99999)", "B(-1)"])


def generate(seed):
    rng = random.Random(seed)
    errors = seed % 3 != 0
    p = Program(rng, errors and rng.random() < 0.5)
    lines = [p.declaration() for _ in range(rng.randint(0, 4))]
    for _ in range(rng.randint(1, 40)):
        roll = rng.random()
        if roll < 0.15:
            lines += p.block(0)
        elif roll < 0.22:
            label = "L" + p.name().upper()
            if label not in p.labels:
                p.labels.append(label)
                lines.append(":" + label)
        else:
            lines.append(p.statement())
    lines = [p.decorate(line) for line in lines]
    # A third of the programs are meant to be clean: undefined labels get defined.
    if errors:
        for _ in range(rng.randint(1, 4)):
            i = rng.randrange(len(lines))
            lines[i] = mutate(rng, lines[i])
    defined = {line[1:].strip().upper() for line in lines if line.startswith(":")}
    for label in p.labels:
        if label not in defined and (not errors or rng.random() < 0.8):
            lines.append(":" + label)
    roll = rng.random()
    if roll < 0.03:
        lines.append("X = " + "1+" * 1200 + "1")  # longer than a line
    elif roll < 0.05:
        lines += ["PRINT " + ", ".join(str(i) for i in range(200))] * 200  # fills the code buffer
    elif roll < 0.07:
        lines.append("PRINT " + "(" * 300 + "1" + ")" * 300)
    ending = rng.choice(["\r\n"] * 8 + ["\n", "\r"])  # a lone line feed ends no line
    text = ending.join(lines) + (ending if rng.random() < 0.9 else "")
    if rng.random() < 0.03:
        text += "\x1aPRINT AFTER THE END"
    return text.encode("latin-1", "replace")


def compile_in(binary, directory, name, source, locale):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, name + ".ZOS")
    with open(path, "wb") as f:
        f.write(source)
    program = os.path.join(directory, name + ".ZOX")
    if os.path.exists(program):
        os.remove(program)
    env = dict(os.environ, LC_ALL=locale)
    result = subprocess.run([binary, name], cwd=directory, capture_output=True, env=env, timeout=60)
    produced = None
    if os.path.exists(program):
        with open(program, "rb") as f:
            produced = f.read()
    return result.returncode, result.stdout, result.stderr, produced


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--dir")
    parser.add_argument("--locales", default="C,C.UTF-8")
    parser.add_argument("--keep-failures", action="store_true")
    args = parser.parse_args()
    base = args.dir or tempfile.mkdtemp(prefix="zolc-differential-", dir="/dev/shm")
    os.makedirs(base, exist_ok=True)
    locales = args.locales.split(",")
    old, new = os.path.abspath(args.old), os.path.abspath(args.new)

    def one(index):
        seed = args.seed * 1000003 + index
        source = generate(seed)
        differences = []
        exits = []
        for locale in locales:
            work = os.path.join(base, "w%d" % (index % (args.jobs * 4)))
            a = compile_in(old, os.path.join(work, "old"), "P", source, locale)
            b = compile_in(new, os.path.join(work, "new"), "P", source, locale)
            exits.append(a[0])
            for what, x, y in (("exit code", a[0], b[0]), ("console", a[1], b[1]),
                               ("stderr", a[2], b[2]), ("program file", a[3], b[3])):
                if x != y:
                    differences.append("program %d (seed %d), %s: %s differs" % (index, seed, locale, what))
        if differences and args.keep_failures:
            with open(os.path.join(base, "failure-%d.zos" % index), "wb") as f:
                f.write(source)
        return differences, exits

    failures = 0
    exit_counts = {}
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for differences, exits in pool.map(one, range(args.count)):
            for line in differences:
                print(line)
            failures += bool(differences)
            for code in exits:
                exit_counts[code] = exit_counts.get(code, 0) + 1
    runs = args.count * len(locales)
    summary = ", ".join("exit %d: %d" % (code, n) for code, n in sorted(exit_counts.items()))
    print("%d programs x %d locales (%s): %d compiles per binary (%s); %d programs differed"
          % (args.count, len(locales), ",".join(locales), runs, summary, failures))
    if not args.dir and not args.keep_failures:
        shutil.rmtree(base, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
