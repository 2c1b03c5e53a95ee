// The WebAssembly module against the native tools, source by source: the
// exit code, the console text and the program bytes of a compile, and the
// listing (plain and with the code words) and the decompiled source of every
// program, each compared byte for byte with what zolc and zoxdump write.
//
//   node compare_with_native.mjs MODULE_DIR NATIVE_BIN_DIR WORK_DIR SOURCE...
//
// A SOURCE is a .zos file or a folder of them. Every source is compiled under
// two settings: the C locale against code page 437 (the built-in accent
// table) and C.UTF-8 against UTF-8 (bytes above 127 kept as they are); with
// LOCPATH naming a folder that holds de_DE.UTF-8 (the test locales of the
// native build), also German dates (day.month.year) against those settings.
// Prints "N passed, N failed" and exits 1 on any difference.
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const [moduleDir, nativeDir, workDir, ...inputs] = process.argv.slice(2);
if (!moduleDir || !nativeDir || !workDir || inputs.length === 0) {
  console.error('usage: node compare_with_native.mjs MODULE_DIR NATIVE_BIN_DIR WORK_DIR SOURCE...');
  process.exit(2);
}
const zolcBinary = path.join(nativeDir, 'zolc');
const zoxdumpBinary = path.join(nativeDir, 'zoxdump');

const require = createRequire(import.meta.url);
const createZolcModule = require(path.resolve(moduleDir, 'zolc-web.js'));
// Node's fetch takes no file paths: the module's bytes are handed over.
const zolc = await createZolcModule({ wasmBinary: fs.readFileSync(path.resolve(moduleDir, 'zolc-web.wasm')) });

// What zolc prints around the passes' own text, which compileBuffer leaves out.
const Banner = '\nZOLC Version 1.00 - Korvane Programming Language Compiler';
const Completed = '\n\nSource compilation complete...';

const Settings = [
  { locale: 'C', options: { codePage: 'cp437' } },
  { locale: 'C.UTF-8', options: { codePage: 'utf-8' } },
];
const localeFolders = (process.env.LOCPATH ?? '').split(':').filter(Boolean);
if (localeFolders.some((folder) => fs.existsSync(path.join(folder, 'de_DE.UTF-8')))) {
  Settings.push({ locale: 'de_DE.UTF-8', options: { codePage: 'utf-8', dateOrder: 1, dateSeparator: '.' } });
}

function sourcesOf(input) {
  if (fs.statSync(input).isDirectory()) {
    return fs.readdirSync(input).filter((name) => /\.zos$/i.test(name)).sort().map((name) => path.join(input, name));
  }
  return [input];
}

async function native(binary, args, cwd, locale) {
  try {
    const { stdout, stderr } = await run(binary, args, {
      cwd, encoding: 'buffer', maxBuffer: 1 << 30, env: { ...process.env, LC_ALL: locale },
    });
    return { exitCode: 0, stdout, stderr };
  } catch (error) {
    if (typeof error.code !== 'number') throw error;
    return { exitCode: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// Where two byte strings first part, for the report.
function firstDifference(a, b) {
  const x = Buffer.from(a);
  const y = Buffer.from(b);
  let at = 0;
  while (at < x.length && at < y.length && x[at] === y[at]) ++at;
  const near = (bytes) => JSON.stringify(bytes.subarray(at, at + 40).toString('latin1'));
  return `differ at byte ${at} (${x.length} and ${y.length} bytes): ${near(x)} / ${near(y)}`;
}

// What differs between the module's {exitCode, output} (or {error}) and a
// native run, or null.
function difference(what, module, native) {
  if (module.error) return `${what}: ${module.error}`;
  if (module.exitCode !== native.exitCode) return `${what}: exit ${module.exitCode}, native ${native.exitCode}`;
  if (!same(module.output, native.stdout)) return `${what}: ${firstDifference(module.output, native.stdout)}`;
  return null;
}

// The listings and the decompiled source of one program, once per distinct program.
const checkedPrograms = new Map();
async function compareProgram(program, directory) {
  const key = createHash('sha256').update(program).digest('hex');
  if (checkedPrograms.has(key)) return checkedPrograms.get(key);
  const problems = [];
  const file = path.join(directory, 'PROG.ZOX');
  for (const words of [false, true]) {
    const expected = await native(zoxdumpBinary, words ? ['--words', file] : [file], directory, 'C');
    const listed = zolc.listProgram(program, words);
    problems.push(difference(words ? 'listing with words' : 'listing', { ...listed, output: listed.text }, expected));
  }
  const expected = await native(zoxdumpBinary, ['--source', file], directory, 'C');
  const decompiled = zolc.decompileProgram(program, file);
  problems.push(difference('decompiled source', { ...decompiled, output: decompiled.source }, expected));
  if (!decompiled.error && decompiled.report !== expected.stderr.toString('latin1')) {
    problems.push(`decompile report: ${JSON.stringify(decompiled.report)}`);
  }
  const result = { problems: problems.filter(Boolean), reproduced: decompiled.reproduced };
  checkedPrograms.set(key, result);
  return result;
}

async function compareSource(source, index) {
  const bytes = fs.readFileSync(source);
  const problems = [];
  let programs = 0;
  for (const { locale, options } of Settings) {
    const directory = path.join(workDir, `${index}-${locale}`);
    fs.rmSync(directory, { recursive: true, force: true });
    fs.mkdirSync(directory, { recursive: true });
    fs.writeFileSync(path.join(directory, 'PROG.ZOS'), bytes);
    const expected = await native(zolcBinary, ['PROG'], directory, locale);
    const compiled = zolc.compile(new Uint8Array(bytes), options);
    const output = compiled.error ? null : Buffer.concat([
      Buffer.from(Banner, 'latin1'), Buffer.from(compiled.console),
      Buffer.from((compiled.program ? Completed : '') + '\n', 'latin1'),
    ]);
    const compileProblem = difference('compile', { ...compiled, output }, expected);
    if (compileProblem) problems.push(`${locale}: ${compileProblem}`);
    if (expected.stderr.length > 0) problems.push(`${locale}: zolc wrote to standard error`);
    if (compiled.error) continue;
    const programFile = path.join(directory, 'PROG.ZOX');
    const nativeProgram = fs.existsSync(programFile) ? fs.readFileSync(programFile) : null;
    if ((compiled.program === null) !== (nativeProgram === null)) {
      const written = (program) => (program ? 'written' : 'missing');
      problems.push(`${locale}: program ${written(compiled.program)}, native ${written(nativeProgram)}`);
    } else if (nativeProgram) {
      ++programs;
      if (!same(compiled.program, nativeProgram)) {
        problems.push(`${locale}: program ${firstDifference(compiled.program, nativeProgram)}`);
      }
      const checked = await compareProgram(compiled.program, directory);
      problems.push(...checked.problems.map((problem) => `${locale}: ${problem}`));
    }
    if (problems.length === 0) fs.rmSync(directory, { recursive: true, force: true });
  }
  return { problems, programs };
}

const sources = inputs.flatMap(sourcesOf);
let passed = 0;
let failed = 0;
let programs = 0;
// A few native runs at a time; the module itself runs on this thread.
const Parallel = 4;
let next = 0;
async function worker() {
  while (next < sources.length) {
    const index = next++;
    const { problems, programs: written } = await compareSource(sources[index], index);
    programs += written;
    if (problems.length === 0) {
      ++passed;
    } else {
      ++failed;
      if (failed <= 20) console.log(`FAIL ${sources[index]}\n  ${problems.join('\n  ')}`);
    }
  }
}
await Promise.all(Array.from({ length: Parallel }, worker));
const reproduced = [...checkedPrograms.values()].filter((checked) => checked.reproduced).length;
console.log(`${sources.length} sources under ${Settings.length} settings: ${programs} programs, ` +
  `${checkedPrograms.size} distinct, ${reproduced} of them reproduced by their decompiled source`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
