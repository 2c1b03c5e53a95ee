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
  return `differ at byte ${at} (${x.length} and ${y.length} bytes): ` +
    `${JSON.stringify(x.subarray(at, at + 40).toString('latin1'))} / ${JSON.stringify(y.subarray(at, at + 40).toString('latin1'))}`;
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
    const what = words ? 'listing with words' : 'listing';
    if (listed.error) problems.push(`${what}: ${listed.error}`);
    else if (listed.exitCode !== expected.exitCode) problems.push(`${what}: exit ${listed.exitCode}, native ${expected.exitCode}`);
    else if (!same(listed.text, expected.stdout)) problems.push(`${what}: ${firstDifference(listed.text, expected.stdout)}`);
  }
  const expected = await native(zoxdumpBinary, ['--source', file], directory, 'C');
  const decompiled = zolc.decompileProgram(program, file);
  if (decompiled.error) problems.push(`decompiled source: ${decompiled.error}`);
  else if (decompiled.exitCode !== expected.exitCode) problems.push(`decompile: exit ${decompiled.exitCode}, native ${expected.exitCode}`);
  else if (!same(decompiled.source, expected.stdout)) problems.push(`decompiled source: ${firstDifference(decompiled.source, expected.stdout)}`);
  else if (decompiled.report !== expected.stderr.toString('latin1')) problems.push(`decompile report: ${JSON.stringify(decompiled.report)}`);
  const result = { problems, reproduced: decompiled.reproduced };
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
    const where = `${locale}`;
    if (compiled.error) {
      problems.push(`${where}: ${compiled.error}`);
      continue;
    }
    const console = Buffer.concat([
      Buffer.from(Banner, 'latin1'), Buffer.from(compiled.console),
      Buffer.from((compiled.program ? Completed : '') + '\n', 'latin1'),
    ]);
    if (compiled.exitCode !== expected.exitCode) problems.push(`${where}: exit ${compiled.exitCode}, native ${expected.exitCode}`);
    if (!same(console, expected.stdout)) problems.push(`${where}: console ${firstDifference(console, expected.stdout)}`);
    const programFile = path.join(directory, 'PROG.ZOX');
    const nativeProgram = fs.existsSync(programFile) ? fs.readFileSync(programFile) : null;
    if ((compiled.program === null) !== (nativeProgram === null)) {
      problems.push(`${where}: program ${compiled.program ? 'written' : 'missing'}, native ${nativeProgram ? 'written' : 'missing'}`);
    } else if (nativeProgram) {
      ++programs;
      if (!same(compiled.program, nativeProgram)) problems.push(`${where}: program ${firstDifference(compiled.program, nativeProgram)}`);
      const checked = await compareProgram(compiled.program, directory);
      problems.push(...checked.problems.map((problem) => `${where}: ${problem}`));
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
