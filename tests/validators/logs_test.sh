#!/bin/sh
# zolc-gnu's JSON and SARIF logs, for sources with every kind of outcome,
# checked by real validators (validate.js).
#   logs_test.sh ZOLC_GNU SCRATCH_DIR
set -eu
gnu=$1
scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch" && mkdir -p "$scratch/my scripts" && cd "$scratch"

printf 'PRINTLN "Hello"\r\n' > good.zos
printf 'BEEP 5\r\nINTEGER A\r\n  PRNT A\r\n:START\r\n:start\r\nWHILE (A) DO\r\n  IF (A) THEN\r\n  ENDWHILE\r\nX = (1\r\n' > "my scripts/bad #1.zos"
# Bytes that are not UTF-8 and a control byte in a message, a column after them.
printf 'PRINT "\351t\351\033", CHOICE\r\nELSE\r\n' > latin.zos

for format in json sarif; do
  status=0
  "$gnu" --diagnostics-format=$format --output-dir missing good.zos "my scripts/bad #1.zos" latin.zos nosuch \
    > "log.$format" 2> "err.$format" || status=$?
  [ "$status" = 1 ] || { echo "exit status $status, not 1"; exit 1; }
  [ ! -s "err.$format" ] || { echo "standard error not empty:"; cat "err.$format"; exit 1; }
  node "$here/validate.js" $format "log.$format"
done
# The source that could not be read is the run's failure, not a finding.
node -e '
const run = JSON.parse(require("fs").readFileSync("log.sarif", "utf8")).runs[0];
const invocation = run.invocations[0];
const notes = (invocation.toolExecutionNotifications || []).map((n) => n.message.text);
if (invocation.executionSuccessful !== false || notes.join() !== "nosuch: No such file or directory") {
  console.error("the missing source is not a failed execution:", JSON.stringify(invocation));
  process.exit(1);
}
if (run.results.some((r) => !r.locations)) { console.error("a result without a location"); process.exit(1); }
'
# The log files of gcc 13's forms, one per source, with the program on standard output.
"$gnu" -fdiagnostics-format=sarif-file -o - "my scripts/bad #1.zos" > /dev/null || true
node "$here/validate.js" sarif "bad #1.zos.sarif"
"$gnu" -fdiagnostics-format=json-file latin.zos nosuch || true
node "$here/validate.js" json latin.zos.json
node "$here/validate.js" json nosuch.json
node "$here/validate.js" sarif "$(printf 'PRINTLN 1\n' > ok.zos && "$gnu" -fdiagnostics-format=sarif-file ok.zos && echo ok.zos.sarif)"
# A lint's findings, with their rules from the lints' pages.
printf 'INTEGER A\r\nGOTO X\r\nPRINTLN A\r\n:X\r\n:Y\r\nEND\r\n' > lints.zos
"$gnu" -Wall -Wextra --check --diagnostics-format=sarif lints.zos > lints.sarif
node "$here/validate.js" sarif lints.sarif
"$gnu" -Wall -Wextra --check --diagnostics-format=json lints.zos > lints.json
node "$here/validate.js" json lints.json
node -e '
const run = JSON.parse(require("fs").readFileSync("lints.sarif", "utf8")).runs[0];
const ids = run.tool.driver.rules.map((r) => r.id).join();
if (ids !== "L107,L103,L105") { console.error("lint rules:", ids); process.exit(1); }
if (run.results.some((r) => r.ruleId !== run.tool.driver.rules[r.ruleIndex].id)) { console.error("rule index"); process.exit(1); }
'
# The gcc spelling gives the same log.
"$gnu" -fdiagnostics-format=sarif --check good.zos > check.sarif
node "$here/validate.js" sarif check.sarif
echo "logs valid"
