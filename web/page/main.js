// The playground page: the editor, the language server's diagnostics, hover,
// completion and signature help as you type, and the panes of a compile (console, listing,
// decompiled source), all from the WebAssembly module in two workers.
import { setDiagnostics } from '@codemirror/lint';
import { EditorState } from '@codemirror/state';
import { EditorView, hoverTooltip } from '@codemirror/view';
import { basicSetup } from 'codemirror';

import { LanguageClient } from './lsp_client.js';
import { LongestFragment, readFragment, shareFragment } from './share.js';
import { signatureHelp } from './signature_help.js';
import { zolcHighlighting, zolcLanguage } from './zolc_language.js';

const $ = (id) => document.getElementById(id);
const DefaultScript = `' Type a script here: diagnostics appear as you type.
STRING NAME
NAME = U_NAME()
PRINTLN "Hello, ", NAME, "!"
`;

// ------------------------------------------------------------ settings

function currentSettings() {
  return {
    codePage: $('code-page').value,
    dateOrder: Number($('date-order').value),
    dateSeparator: $('date-separator').value || '/',
  };
}

function applySettings(settings) {
  if (settings.codePage) $('code-page').value = settings.codePage;
  if (settings.dateOrder !== undefined) $('date-order').value = String(settings.dateOrder);
  if (settings.dateSeparator) $('date-separator').value = settings.dateSeparator;
}

function notice(text, ...nodes) {
  const box = $('notice');
  box.replaceChildren(text, ...nodes);
  box.hidden = !text && nodes.length === 0;
}

// ------------------------------------------------------------ workers

const workerUrl = 'worker.js';
const lspWorker = new Worker(workerUrl);
let buildWorker = null;
let features = { format: false, lint: false };

// ------------------------------------------------------------ editor

let view = null;
const client = new LanguageClient(lspWorker, (method, params) => {
  if (method === 'textDocument/publishDiagnostics') showDiagnostics(params.diagnostics);
});

function offsetOf(doc, position) {
  const line = doc.line(Math.min(Math.max(position.line + 1, 1), doc.lines));
  return Math.min(line.from + position.character, line.to);
}

function showDiagnostics(diagnostics) {
  const doc = view.state.doc;
  const marks = diagnostics.map((diagnostic) => {
    const from = offsetOf(doc, diagnostic.range.start);
    return {
      from,
      to: Math.max(from, offsetOf(doc, diagnostic.range.end)),
      severity: diagnostic.severity === 1 ? 'error' : 'warning',
      source: diagnostic.code,
      message: diagnostic.message,
    };
  });
  view.dispatch(setDiagnostics(view.state, marks));
  const list = $('problem-list');
  list.replaceChildren(...marks.map((mark, i) => {
    const item = document.createElement('li');
    item.className = mark.severity;
    item.textContent = `line ${diagnostics[i].range.start.line + 1}: ${mark.message} (${mark.source})`;
    item.addEventListener('click', () => {
      view.dispatch({ selection: { anchor: mark.from }, scrollIntoView: true });
      view.focus();
    });
    return item;
  }));
  $('problem-count').textContent = marks.length ? `(${marks.length})` : '';
  document.body.dataset.diagnostics = String(marks.length);
  // When the first diagnostics came, for the page's budget (bench/web_playground.mjs).
  window.playground.firstDiagnosticsAt ??= performance.now();
}

function positionOf(state, offset) {
  const line = state.doc.lineAt(offset);
  return [line.number - 1, offset - line.from];
}

const hover = hoverTooltip(async (editor, offset) => {
  const [line, character] = positionOf(editor.state, offset);
  let result;
  try {
    result = await client.at('textDocument/hover', line, character);
  } catch {
    return null;
  }
  if (!result) return null;
  const text = typeof result.contents === 'string' ? result.contents : result.contents.value;
  const range = result.range;
  return {
    pos: range ? offsetOf(editor.state.doc, range.start) : offset,
    end: range ? offsetOf(editor.state.doc, range.end) : offset,
    create() {
      const dom = document.createElement('pre');
      dom.className = 'hover';
      dom.textContent = text.replace(/```\w*\n?/g, '').trim();
      return { dom };
    },
  };
});

// LSP completion kinds as CodeMirror's icons.
const CompletionTypes = { 3: 'function', 6: 'variable', 14: 'keyword', 21: 'constant', 18: 'text' };

async function complete(context) {
  const word = context.matchBefore(/[A-Za-z_][A-Za-z0-9_$]*/);
  if (!word && !context.explicit) return null;
  const [line, character] = positionOf(context.state, context.pos);
  let result;
  try {
    result = await client.at('textDocument/completion', line, character);
  } catch {
    return null;
  }
  const items = Array.isArray(result) ? result : result?.items ?? [];
  return {
    from: word ? word.from : context.pos,
    options: items.map((item) => ({
      label: item.label,
      detail: item.detail,
      apply: item.insertText ?? item.label,
      type: CompletionTypes[item.kind],
    })),
    validFor: /^[A-Za-z_][A-Za-z0-9_$]*$/,
  };
}

// ------------------------------------------------------------ compiles

let compileTimer = null;
let compileId = 0;
let busySince = null;
let pendingCompile = false;
let program = null;
let programName = 'SCRIPT.ZOX';
let listings = { plain: '', words: '' };

// Text as a terminal shows it: a backspace takes back the character before it.
function asTerminalShows(text) {
  let shown = '';
  for (const c of text) shown = c === '\b' ? shown.slice(0, -1) : shown + c;
  return shown;
}

// A request about the script as it stands, to the compiles' worker.
function askBuildWorker(type, id) {
  buildWorker.postMessage({ type, id, text: view.state.doc.toString(), settings: currentSettings() });
}

function startBuildWorker() {
  buildWorker = new Worker(workerUrl);
  buildWorker.addEventListener('message', (event) => onBuildMessage(event.data));
}

function requestCompile() {
  clearTimeout(compileTimer);
  compileTimer = setTimeout(sendCompile, 250);
}

function sendCompile() {
  // A compile or decompile that has run this long is given up for the newer text.
  if (busySince !== null && performance.now() - busySince > 3000) {
    buildWorker.terminate();
    startBuildWorker();
    busySince = null;
  }
  if (busySince !== null) {
    pendingCompile = true;
    return;
  }
  busySince = performance.now();
  askBuildWorker('compile', ++compileId);
}

function finished() {
  busySince = null;
  if (pendingCompile) {
    pendingCompile = false;
    sendCompile();
  }
}

function showListing() {
  $('listing-text').textContent = $('listing-words').checked ? listings.words : listings.plain;
}

function onBuildMessage(message) {
  switch (message.type) {
    case 'ready':
      features = message.features;
      $('format').disabled = !features.format;
      if (features.format) $('format').title = 'Format the script';
      if (features.lint) $('lint-status').textContent = '';
      break;
    case 'compiled': {
      if (message.id !== compileId) return;
      const outcome = { 0: 'compiled', 1: 'compiled with warnings', 4: 'not compiled' }[message.exitCode];
      $('exit-code').textContent = `exit code ${message.exitCode}: ${outcome}`;
      $('exit-code').className = `status ${message.exitCode === 4 ? 'bad' : 'good'}`;
      $('console-text').textContent = asTerminalShows(message.console);
      program = message.program;
      $('download').disabled = !program;
      listings = { plain: message.listing ?? '', words: message.listingWords ?? '' };
      showListing();
      if (!program) {
        $('verdict').textContent = 'No program: the script does not compile.';
        $('verdict').className = 'status bad';
        $('decompiled-text').textContent = '';
        document.body.dataset.compiled = String(message.id);
        finished();
      } else {
        $('verdict').textContent = 'Decompiling…';
        $('verdict').className = 'status';
      }
      if (features.lint) askBuildWorker('lint', message.id);
      break;
    }
    case 'decompiled':
      if (message.id !== compileId) return;
      $('decompiled-text').textContent = message.source;
      $('verdict').textContent = message.reproduced
        ? 'This source compiles to the same program, byte for byte.'
        : `Not reproduced: ${message.report.trim()}`;
      $('verdict').className = `status ${message.reproduced ? 'good' : 'bad'}`;
      document.body.dataset.compiled = String(message.id);
      finished();
      break;
    case 'format':
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: message.result.text ?? message.result } });
      break;
    case 'lint': {
      const findings = message.result.diagnostics ?? [];
      $('lint-status').textContent = message.result.error ?? (!message.result.compiles
        ? 'The lints look at a script that compiles.'
        : findings.length === 0 ? 'No lint finds anything here.' : '');
      $('lint-list').replaceChildren(...findings.map((diagnostic) => {
        const item = document.createElement('li');
        item.textContent = `line ${diagnostic.line}: ${diagnostic.code} ${diagnostic.message} (${diagnostic.name})`;
        return item;
      }));
      break;
    }
    case 'encoded':
      // The script in its code page, as zolc reads it.
      download(message.bytes, programName.replace(/\.ZOX$/, '.ZOS'), 'application/octet-stream');
      break;
    case 'unavailable':
      notice(`The ${message.feature === 'format' ? 'formatter' : 'lint'} is not part of this build.`);
      break;
    case 'failed':
      notice(`The compiler refused the request: ${message.error}`);
      finished();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ page

function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function setText(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

async function restartConnection() {
  await client.start(currentSettings(), () => view.state.doc.toString());
  requestCompile();
}

async function share() {
  const fragment = await shareFragment(view.state.doc.toString(), currentSettings());
  if (fragment.length > LongestFragment) {
    const button = document.createElement('button');
    button.textContent = 'Download the script';
    button.addEventListener('click', () => askBuildWorker('encode', 0));
    notice(`This script is too long for a share link (${Math.ceil(fragment.length / 1024)} KiB compressed; ` +
      `a link holds at most ${LongestFragment / 1024} KiB). `, button);
    return;
  }
  history.replaceState(null, '', fragment);
  const link = document.createElement('input');
  link.id = 'share-link';
  link.readOnly = true;
  link.size = 60;
  link.value = location.href;
  try {
    await navigator.clipboard.writeText(location.href);
    notice('Link copied: ', link);
  } catch {
    notice('Share this link: ', link);
  }
  link.select();
}

async function loadFragment() {
  try {
    const shared = await readFragment(location.hash);
    if (!shared) return false;
    applySettings(shared.settings);
    setText(shared.text);
    return true;
  } catch {
    notice('The link\'s script is damaged and could not be read.');
    return false;
  }
}

async function loadExamples() {
  const examples = await (await fetch('examples.json')).json();
  const select = $('examples');
  for (const example of examples) {
    const option = document.createElement('option');
    option.value = example.name;
    option.textContent = example.name;
    select.append(option);
  }
  select.addEventListener('change', () => {
    const example = examples.find((candidate) => candidate.name === select.value);
    if (!example) return;
    programName = `${example.name.replace(/\.zos$/i, '').toUpperCase()}.ZOX`;
    setText(example.text);
  });
}

function selectPane(name) {
  for (const tab of document.querySelectorAll('nav [role=tab]')) {
    const selected = tab.dataset.pane === name;
    tab.setAttribute('aria-selected', String(selected));
    $(tab.dataset.pane).hidden = !selected;
  }
}

async function main() {
  view = new EditorView({
    parent: $('editor'),
    state: EditorState.create({
      doc: DefaultScript,
      extensions: [
        basicSetup,
        zolcLanguage,
        zolcHighlighting,
        zolcLanguage.data.of({ autocomplete: complete }),
        hover,
        EditorView.updateListener.of((update) => {
          if (!update.docChanged) return;
          notice('');
          // The program of the text before is not this text's.
          program = null;
          $('download').disabled = true;
          client.change(update.state.doc.toString());
          requestCompile();
        }),
        // After the listener above, so that the server has the change before the question.
        signatureHelp(client),
      ],
    }),
  });
  // A handle for the browser test and for a look from the console.
  window.playground = { view, client };
  startBuildWorker();
  await loadFragment();
  for (const id of ['code-page', 'date-order', 'date-separator']) $(id).addEventListener('change', restartConnection);
  for (const tab of document.querySelectorAll('nav [role=tab]')) {
    tab.addEventListener('click', () => selectPane(tab.dataset.pane));
  }
  $('listing-words').addEventListener('change', showListing);
  $('download').addEventListener('click', () => program && download(program, programName, 'application/octet-stream'));
  $('share').addEventListener('click', share);
  $('format').addEventListener('click', () => askBuildWorker('format', 0));
  window.addEventListener('hashchange', loadFragment);
  await restartConnection();
  loadExamples().catch(() => notice('The examples could not be loaded.'));
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('service_worker.js').catch(() => {});
}

main();
