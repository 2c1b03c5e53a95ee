// Signature help in the editor: while the cursor stands in a call's or a
// statement's arguments, a tooltip shows the server's form of it with the
// argument being typed in bold.
import { StateEffect, StateField } from '@codemirror/state';
import { EditorView, showTooltip } from '@codemirror/view';

const setSignature = StateEffect.define();

const signatureField = StateField.define({
  create: () => null,
  update(value, transaction) {
    for (const effect of transaction.effects) if (effect.is(setSignature)) return effect.value;
    // A signature shown for another place goes when the cursor leaves the line.
    if (value && transaction.selection) {
      const head = transaction.state.selection.main.head;
      const line = transaction.state.doc.lineAt(head);
      if (value.pos < line.from || value.pos > line.to) return null;
    }
    return value && transaction.docChanged ? { ...value, pos: transaction.changes.mapPos(value.pos) } : value;
  },
  provide: (field) => showTooltip.from(field, (value) => value && {
    pos: value.pos,
    above: true,
    create() {
      const dom = document.createElement('div');
      dom.className = 'cm-signature';
      const { label, parameters } = value.signature;
      const active = parameters[value.active];
      if (active) {
        const [begin, end] = active.label;
        const strong = document.createElement('strong');
        strong.textContent = label.slice(begin, end);
        dom.append(label.slice(0, begin), strong, label.slice(end));
      } else {
        dom.textContent = label;
      }
      return { dom };
    },
  }),
});

// client.at(method, line, character) asks the language server.
export function signatureHelp(client) {
  let asked = 0;
  const ask = EditorView.updateListener.of((update) => {
    if (!update.docChanged && !update.selectionSet) return;
    const view = update.view;
    const head = update.state.selection.main.head;
    const line = update.state.doc.lineAt(head);
    const ticket = ++asked;
    client.at('textDocument/signatureHelp', line.number - 1, head - line.from).then((help) => {
      if (ticket !== asked) return;
      const signature = help?.signatures?.[help.activeSignature ?? 0];
      const active = signature?.activeParameter ?? help?.activeParameter ?? 0;
      const value = signature ? { pos: view.state.selection.main.head, signature, active } : null;
      view.dispatch({ effects: setSignature.of(value) });
    }, () => {});
  });
  return [signatureField, ask];
}
