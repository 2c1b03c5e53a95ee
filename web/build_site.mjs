// Builds the playground's static site: the page and its worker bundled by
// esbuild, the WebAssembly module, the examples and the service worker.
//   node build_site.mjs MODULE_DIR EXAMPLES_DIR OUTPUT_DIR
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import * as esbuild from 'esbuild';

const [moduleDir, examplesDir, outputDir] = process.argv.slice(2);
if (!moduleDir || !examplesDir || !outputDir) {
  console.error('usage: node build_site.mjs MODULE_DIR EXAMPLES_DIR OUTPUT_DIR');
  process.exit(2);
}
const page = path.join(path.dirname(fileURLToPath(import.meta.url)), 'page');
fs.rmSync(outputDir, { recursive: true, force: true });
fs.mkdirSync(outputDir, { recursive: true });

await esbuild.build({
  entryPoints: { main: path.join(page, 'main.js'), worker: path.join(page, 'worker.js') },
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'chrome100',
  outdir: outputDir,
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) fs.copyFileSync(path.join(page, file), path.join(outputDir, file));
for (const file of ['zolc-web.js', 'zolc-web.wasm']) fs.copyFileSync(path.join(moduleDir, file), path.join(outputDir, file));

// The examples as one file, read as Latin-1 so that every byte comes through.
const examples = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.zos')).sort()
  .map((name) => ({ name, text: fs.readFileSync(path.join(examplesDir, name), 'latin1') }));
fs.writeFileSync(path.join(outputDir, 'examples.json'), JSON.stringify(examples));

// The service worker caches every file; its cache is named by their contents.
const files = fs.readdirSync(outputDir).sort();
const hash = createHash('sha256');
for (const file of files) hash.update(file).update(fs.readFileSync(path.join(outputDir, file)));
const serviceWorker = fs.readFileSync(path.join(page, 'service_worker.js'), 'utf8')
  .replace('__VERSION__', hash.digest('hex').slice(0, 16))
  .replace('__FILES__', JSON.stringify(['./', ...files]));
fs.writeFileSync(path.join(outputDir, 'service_worker.js'), serviceWorker);
