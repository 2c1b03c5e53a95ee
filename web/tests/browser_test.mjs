// The playground in a real browser: the system's Chromium, headless, driven
// by playwright-core, against the site served by `python3 -m http.server`.
//
//   node browser_test.mjs SITE_DIR NATIVE_ZOLC WORK_DIR [SCREENSHOT.png]
//
// Types a broken script and sees the diagnostics underlined and listed,
// fixes it and sees them go, hovers and completes a word, reads the listing
// and the decompiled source, downloads the .ZOX and compares it with native
// zolc's, opens a share link and finds the same script, and reloads the page
// offline. Chromium is found on PATH or in CHROMIUM.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('../node_modules/playwright-core');

const [siteDir, nativeZolcGiven, workDir, screenshot] = process.argv.slice(2);
if (!siteDir || !nativeZolcGiven || !workDir) {
  console.error('usage: node browser_test.mjs SITE_DIR NATIVE_ZOLC WORK_DIR [SCREENSHOT.png]');
  process.exit(2);
}
const nativeZolc = path.resolve(nativeZolcGiven);
fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

// The static server on a free port of the loopback interface.
function serve(directory) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'],
      { cwd: directory, stdio: ['ignore', 'pipe', 'pipe'] });
    const timer = setTimeout(() => reject(new Error('the static server did not start')), 15000);
    server.stdout.on('data', (data) => {
      const port = /port (\d+)/.exec(data.toString());
      if (port) {
        clearTimeout(timer);
        resolve({ server, url: `http://127.0.0.1:${port[1]}/` });
      }
    });
    server.on('error', reject);
  });
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push([name, null]);
    console.log(`ok ${name}`);
  } catch (error) {
    results.push([name, error]);
    console.log(`FAIL ${name}\n  ${String(error.stack ?? error).split('\n').slice(0, 4).join('\n  ')}`);
  }
}
function expect(condition, what) {
  if (!condition) throw new Error(what);
}

const executable = findChromium();
if (!executable) {
  console.log('browser test: no chromium on PATH (set CHROMIUM)');
  process.exit(process.env.CI ? 1 : 77);
}
const { server, url } = await serve(siteDir);
const browser = await chromium.launch({
  executablePath: executable,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 760 } });
const page = await context.newPage();
const pageErrors = [];
page.on('pageerror', (error) => pageErrors.push(String(error)));

const editorText = () => page.evaluate(() => window.playground.view.state.doc.toString());
// Replaces the whole script, as typing over a selection does.
async function setScript(text) {
  await page.evaluate((script) => {
    const { view } = window.playground;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: script } });
  }, text);
}
const problems = () => page.$$eval('#problem-list li', (items) => items.map((item) => item.textContent));

const Broken = 'INTEGER COUNT\nCOUNT = 1\nPRINTLN "Count: ", COUNTER\nGOTO NOWHERE\n';
const Fixed = 'INTEGER COUNT\nCOUNT = 1\nPRINTLN "Count: ", COUNT\nIF (COUNT > 0) THEN\n  PRINTLN "positive"\nENDIF\n';

try {
  await page.goto(url);
  await page.waitForSelector('.cm-content');

  await check('typing a broken script underlines and lists its diagnostics', async () => {
    await page.click('.cm-content');
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Delete');
    // Typed key by key; the editor closes quotes itself, so the line is typed without its closing one.
    await page.keyboard.type('INTEGER COUNT\nCOUNT = 1\nPRINTLN "Count: ');
    await page.keyboard.press('End');
    await page.keyboard.type(', COUNTER\nGOTO NOWHERE\n');
    expect((await editorText()).replace(/^\s+/gm, '') === Broken, `typed ${JSON.stringify(await editorText())}`);
    await page.waitForFunction(() => document.querySelectorAll('#problem-list li').length === 1, null, { timeout: 10000 });
    const listed = await problems();
    expect(/COUNTER/.test(listed[0]) && /line 3/.test(listed[0]), `listed ${JSON.stringify(listed)}`);
    await page.waitForSelector('.cm-lintRange-error');
    const underlined = await page.$$eval('.cm-lintRange-error', (marks) => marks.map((mark) => mark.textContent).join('|'));
    expect(underlined.includes('COUNTER'), `underlined ${underlined}`);
  });

  await check('fixing it clears them', async () => {
    await setScript(Fixed);
    await page.waitForFunction(() => document.body.dataset.diagnostics === '0', null, { timeout: 10000 });
    expect((await problems()).length === 0, 'problems still listed');
    expect((await page.$$('.cm-lintRange-error')).length === 0, 'still underlined');
  });

  await check('hover shows what a word is', async () => {
    const word = page.locator('.cm-line', { hasText: 'INTEGER COUNT' }).first();
    const box = await word.boundingBox();
    await page.mouse.move(box.x + 15, box.y + box.height / 2);
    await page.waitForSelector('.cm-tooltip-hover', { timeout: 10000 });
    const text = await page.textContent('.cm-tooltip-hover');
    expect(/INTEGER/i.test(text), `hover ${JSON.stringify(text)}`);
    await page.mouse.move(0, 0);
  });

  await check('completion offers the script\'s names and the compiler\'s functions', async () => {
    await page.evaluate(() => {
      const editor = window.playground.view;
      editor.dispatch({ selection: { anchor: editor.state.doc.length } });
      editor.focus();
    });
    await page.keyboard.type('PRINTLN COU');
    await page.waitForSelector('.cm-tooltip-autocomplete', { timeout: 10000 });
    let offered = await page.textContent('.cm-tooltip-autocomplete');
    expect(offered.includes('COUNT'), `offered ${offered}`);
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('U_NA');
    await page.waitForFunction(() => /U_NAME/.test(document.querySelector('.cm-tooltip-autocomplete')?.textContent),
      null, { timeout: 10000 });
    await page.keyboard.press('Escape');
  });

  await check('signature help names the argument being typed', async () => {
    await setScript('STRING S\n');
    await page.evaluate(() => {
      const editor = window.playground.view;
      editor.dispatch({ selection: { anchor: editor.state.doc.length } });
      editor.focus();
    });
    await page.keyboard.type('S = MID(S, 2');
    await page.waitForFunction(() => document.querySelector('.cm-signature strong')?.textContent === 'expr' &&
      document.querySelector('.cm-signature').textContent === 'MID(expr, expr, expr)', null, { timeout: 10000 });
    const bold = await page.$eval('.cm-signature', (tip) => {
      const strong = tip.querySelector('strong');
      return tip.textContent.indexOf(strong.textContent, tip.firstChild.textContent.length);
    });
    expect(bold === 10, `the bold argument starts at ${bold}`);
  });

  await check('the listing and the decompiled source of the program', async () => {
    await setScript(Fixed);
    await page.waitForFunction(() => /byte for byte/.test(document.getElementById('verdict').textContent),
      null, { timeout: 20000 });
    await page.click('nav [data-pane=listing]');
    const listing = await page.textContent('#listing-text');
    expect(listing.startsWith('header: "Korvane Programming Language Executable'), `listing ${listing.slice(0, 80)}`);
    expect(/check: valid/.test(listing), 'the listing has no verdict');
    await page.check('#listing-words');
    expect(/ ; \d/.test(await page.textContent('#listing-text')), 'no code words');
    await page.click('nav [data-pane=decompiled]');
    const source = await page.textContent('#decompiled-text');
    expect(/PRINTLN "positive"/.test(source) && /ENDIF/.test(source), `decompiled ${source}`);
    await page.click('nav [data-pane=console]');
    expect(/Pass 2/.test(await page.textContent('#console-text')), 'no console text');
  });

  await check('the Lint pane lists the lints and Format lays the script out', async () => {
    await setScript('PRINTLN "a"\nGOTO DONE\nPRINTLN "never"\n:DONE\nEND\n');
    await page.click('nav [data-pane=lint]');
    await page.waitForFunction(() => /L103/.test(document.getElementById('lint-list').textContent), null,
      { timeout: 20000 });
    expect(/line 3: L103/.test(await page.textContent('#lint-list')), 'no unreachable-code finding on line 3');
    await setScript('integer   i\nfor i=1 to 3\nprintln   i\nnext\n');
    await page.waitForFunction(() => !document.getElementById('format').disabled, null, { timeout: 10000 });
    await page.click('#format');
    await page.waitForFunction(() => window.playground.view.state.doc.toString().includes('  PRINTLN i'), null,
      { timeout: 10000 });
    expect(await editorText() === 'INTEGER i\nFOR i = 1 TO 3\n  PRINTLN i\nNEXT\n', `formatted ${JSON.stringify(await editorText())}`);
    await setScript(Fixed);
    await page.click('nav [data-pane=console]');
  });

  await check('the downloaded .ZOX is native zolc\'s, byte for byte', async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const downloaded = fs.readFileSync(await download.path());
    fs.writeFileSync(path.join(workDir, 'SCRIPT.ZOS'), await editorText(), 'latin1');
    execFileSync(nativeZolc, ['SCRIPT'], { cwd: workDir, env: { ...process.env, LC_ALL: 'C' } });
    const native = fs.readFileSync(path.join(workDir, 'SCRIPT.ZOX'));
    expect(Buffer.compare(downloaded, native) === 0, `downloaded ${downloaded.length} bytes, native ${native.length}`);
  });

  await check('a share link opens the same script', async () => {
    await page.click('#share');
    await page.waitForSelector('#share-link');
    const link = await page.inputValue('#share-link');
    expect(link.startsWith(url) && link.includes('#s='), `link ${link}`);
    const other = await context.newPage();
    await other.goto(link);
    await other.waitForFunction((script) => window.playground?.view.state.doc.toString() === script,
      await editorText(), { timeout: 10000 });
    await other.close();
  });

  await check('a script too long for a link is offered as a download', async () => {
    // Text that deflate cannot shrink much: more than 64 KiB compressed.
    let seed = 1;
    const noise = Array.from({ length: 2000 }, () => {
      let line = "' ";
      for (let i = 0; i < 60; ++i) line += String.fromCharCode(33 + ((seed = (seed * 48271) % 2147483647) % 90));
      return line;
    }).join('\n');
    await setScript(noise);
    await page.click('#share');
    await page.waitForFunction(() => /too long for a share link/.test(document.getElementById('notice').textContent));
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#notice button')]);
    expect(fs.readFileSync(await download.path(), 'latin1') === noise, 'the downloaded script differs');
    await setScript(Fixed);
  });

  await check('the settings start a new connection that keeps the text typed meanwhile', async () => {
    // Two changes of setting in a row, then an edit before either connection is up.
    await page.selectOption('#code-page', 'latin1');
    await page.selectOption('#code-page', 'utf-8');
    await setScript('PRINTLN "\u00e9", UNKNOWN\n');
    await page.waitForFunction(() => /UNKNOWN/.test(document.getElementById('problem-list').textContent),
      null, { timeout: 10000 });
    await page.selectOption('#code-page', 'cp437');
    await setScript(Fixed);
    await page.waitForFunction(() => document.body.dataset.diagnostics === '0', null, { timeout: 10000 });
  });

  if (screenshot) {
    // The picture of the README: an example with a mistake typed into it.
    await page.selectOption('#examples', 'hello.zos');
    await page.evaluate(() => {
      const editor = window.playground.view;
      const line = editor.state.doc.line(4);
      editor.dispatch({ changes: { from: line.from, insert: 'PRINTLN "Last call: ", LAST_CALL\n' } });
    });
    await page.waitForFunction(() => Number(document.body.dataset.diagnostics) > 0, null, { timeout: 10000 });
    await page.click('nav [data-pane=problems]');
    await page.waitForSelector('.cm-lintRange-error');
    await page.waitForFunction(() => /not compiled/.test(document.getElementById('exit-code').textContent));
    await page.screenshot({ path: screenshot });
  }

  await check('the page works offline after a reload', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    server.kill();
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('.cm-content');
    await setScript('PRINTLN UNDECLARED\n');
    await page.waitForFunction(() => document.querySelectorAll('#problem-list li').length === 1, null, { timeout: 10000 });
    await page.waitForFunction(() => /not compiled/.test(document.getElementById('exit-code').textContent),
      null, { timeout: 10000 });
  });

  await check('no script error on the page', async () => {
    expect(pageErrors.length === 0, pageErrors.join('\n'));
  });
} finally {
  await browser.close();
  server.kill();
}

const failed = results.filter(([, error]) => error).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
