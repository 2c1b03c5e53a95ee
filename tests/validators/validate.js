#!/usr/bin/env node
// Validates a log of zolc-gnu: node validate.js json|sarif LOG
//
// json:  against docs/zolc-gnu-diagnostics.schema.json (ajv).
// sarif: against the published SARIF 2.1.0 schema that the SARIF Multitool
//        ships (ajv), then with `sarif-multitool validate`, under its own
//        rules and under the rules of GitHub code scanning (`--rule-kind Gh`),
//        whose error-level findings fail it too.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const Ajv2020 = require('ajv/dist/2020');
const addFormats = require('ajv-formats');

function fail(message) {
  console.error(`validate.js: ${message}`);
  process.exit(1);
}

function checkSchema(schemaPath, log) {
  const ajv = new Ajv2020({ strict: false, allErrors: true });
  addFormats(ajv);
  const validate = ajv.compile(JSON.parse(fs.readFileSync(schemaPath, 'utf8')));
  if (!validate(log)) fail(`${path.basename(schemaPath)}: ${JSON.stringify(validate.errors, null, 2)}`);
}

function runMultitool(logPath, ruleKind) {
  const tool = require('@microsoft/sarif-multitool');
  try {
    fs.accessSync(tool, fs.constants.X_OK);
  } catch {
    fail(`${tool} is not executable (npm does not run its install script): chmod u+x it`);
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'sarif-validate-'));
  const report = path.join(scratch, 'report.sarif');
  try {
    const ruleKinds = ruleKind ? ['--rule-kind', ruleKind] : [];
    const run = spawnSync(tool, ['validate', logPath, ...ruleKinds, '--output', report, '--quiet'], {
      encoding: 'utf8',
      env: { ...process.env, DOTNET_CLI_TELEMETRY_OPTOUT: '1' },
    });
    if (run.error) fail(`sarif-multitool: ${run.error.message}`);
    if (!fs.existsSync(report)) fail(`sarif-multitool wrote no report (status ${run.status}): ${run.stdout}${run.stderr}`);
    // A finding's level is its own or its rule's default, else warning.
    const errors = JSON.parse(fs.readFileSync(report, 'utf8')).runs.flatMap((run) => {
      const rules = (run.tool.driver.rules || []);
      const levelOf = (f) => f.level || rules[f.ruleIndex]?.defaultConfiguration?.level || 'warning';
      return (run.results || []).filter((f) => levelOf(f) === 'error');
    });
    if (errors.length > 0) fail(`sarif-multitool ${ruleKinds.join(' ')}: ${JSON.stringify(errors, null, 2)}`);
    if (run.status !== 0) fail(`sarif-multitool exited with ${run.status}: ${run.stdout}${run.stderr}`);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

const [kind, logPath] = process.argv.slice(2);
if (!logPath || !['json', 'sarif'].includes(kind)) fail('usage: node validate.js json|sarif LOG');
const log = JSON.parse(fs.readFileSync(logPath, 'utf8'));
if (kind === 'json') {
  checkSchema(path.join(__dirname, '..', '..', 'docs', 'zolc-gnu-diagnostics.schema.json'), log);
} else {
  const multitoolDir = path.dirname(require.resolve('@microsoft/sarif-multitool-linux/package.json'));
  checkSchema(path.join(multitoolDir, 'sarif-2.1.0.json'), log);
  if (log.runs[0].columnKind !== 'unicodeCodePoints') fail('columnKind is not stated as unicodeCodePoints');
  runMultitool(path.resolve(logPath));
  runMultitool(path.resolve(logPath), 'Gh');
}
console.log(`${logPath}: valid ${kind}`);
