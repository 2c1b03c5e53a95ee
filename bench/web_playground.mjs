// The playground's budgets: the transfer size of the page gzipped, the time
// from load to the first diagnostics, and the compile of the largest program
// (full-l) in the page's WebAssembly module against native zolc.
//
//   node bench/web_playground.mjs SITE_DIR NATIVE_ZOLC [OUT.md]
//
// Needs the playground's npm packages (npm ci --prefix web), Chromium on
// PATH (or CHROMIUM) and python3 for the static server.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'web', 'package.json'));
const { chromium } = require('playwright-core');

const [siteDir, nativeZolc, outFile] = process.argv.slice(2);
if (!siteDir || !nativeZolc) {
  console.error('usage: node bench/web_playground.mjs SITE_DIR NATIVE_ZOLC [OUT.md]');
  process.exit(2);
}
const LoadRuns = 7;
const CompileRuns = 21;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// ---------------------------------------------------------------- sizes
// What a first visit loads (the service worker caches the same files).
const PageFiles = ['index.html', 'style.css', 'main.js', 'worker.js', 'zolc-web.js', 'zolc-web.wasm',
  'examples.json', 'service_worker.js'];
const sizes = PageFiles.map((file) => {
  const bytes = fs.readFileSync(path.join(siteDir, file));
  return { file, raw: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
});
const totalGzipped = sizes.reduce((sum, size) => sum + size.gzipped, 0);

// ---------------------------------------------------------------- sources
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zolc-web-bench-'));
execFileSync('python3', [path.join(here, 'generate.py'), work]);
const fullSource = fs.readFileSync(path.join(work, 'full-l.zos'));

// ---------------------------------------------------------------- native
fs.copyFileSync(path.join(work, 'full-l.zos'), path.join(work, 'FULL.ZOS'));
const nativeTimes = [];
for (let i = 0; i < CompileRuns; ++i) {
  const start = process.hrtime.bigint();
  execFileSync(path.resolve(nativeZolc), ['FULL'], { cwd: work, env: { ...process.env, LC_ALL: 'C' } });
  nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
}

// ---------------------------------------------------------------- browser
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(':')) {
    const candidate = path.join(folder, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}
const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
  { cwd: siteDir, stdio: ['ignore', 'pipe', 'ignore'] });
const url = await new Promise((resolve) => server.stdout.on('data', (data) => {
  const port = /port (\d+)/.exec(data.toString());
  if (port) resolve(`http://127.0.0.1:${port[1]}/`);
}));
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const coldLoads = [];
const warmLoads = [];
let pageCompiles = [];
let pageConsole = '';
try {
  for (let i = 0; i < LoadRuns; ++i) {
    // A new context each time: nothing cached, no service worker yet.
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.playground?.firstDiagnosticsAt !== undefined, null, { timeout: 30000 });
    coldLoads.push(await page.evaluate(() => window.playground.firstDiagnosticsAt));
    // Then again from the service worker's cache.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => window.playground?.firstDiagnosticsAt !== undefined, null, { timeout: 30000 });
    warmLoads.push(await page.evaluate(() => window.playground.firstDiagnosticsAt));
    if (i === 0) {
      // The module on the page's own thread, timed around the call alone.
      const result = await page.evaluate(async ({ source, runs }) => {
        await new Promise((resolve, reject) => {
          const script = document.createElement('script');
          script.src = 'zolc-web.js';
          script.onload = resolve;
          script.onerror = reject;
          document.head.append(script);
        });
        const zolc = await window.createZolcModule();
        const bytes = new Uint8Array(source);
        const times = [];
        let exitCode = -1;
        for (let run = 0; run < runs; ++run) {
          const start = performance.now();
          exitCode = zolc.compile(bytes, { codePage: 'cp437' }).exitCode;
          times.push(performance.now() - start);
        }
        return { times, exitCode };
      }, { source: [...fullSource], runs: CompileRuns });
      pageCompiles = result.times;
      pageConsole = `exit code ${result.exitCode}`;
    }
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const ms = (value) => `${value.toFixed(1)} ms`;
const lines = [
  '# Playground budgets',
  '',
  `Chromium ${browser.version()}, ${os.cpus().length} processors, medians of ${LoadRuns} loads and ${CompileRuns} compiles.`,
  '',
  '| File | Size | Gzipped |',
  '|---|---:|---:|',
  ...sizes.map((size) => `| ${size.file} | ${kib(size.raw)} | ${kib(size.gzipped)} |`),
  `| **all** | ${kib(sizes.reduce((sum, size) => sum + size.raw, 0))} | **${kib(totalGzipped)}** (budget 400 KB) |`,
  '',
  '| Measure | Median | Budget |',
  '|---|---:|---|',
  `| load to first diagnostics, first visit | ${ms(median(coldLoads))} | |`,
  `| load to first diagnostics, from the offline cache | ${ms(median(warmLoads))} | |`,
  `| full-l compile in the page (${pageConsole}) | ${ms(median(pageCompiles))} | |`,
  `| full-l compile, native zolc process | ${ms(median(nativeTimes))} | |`,
  '',
];
const report = lines.join('\n');
console.log(report);
if (outFile) fs.writeFileSync(outFile, report);
process.exit(totalGzipped < 400 * 1000 ? 0 : 1);
