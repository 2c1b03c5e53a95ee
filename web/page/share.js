// Share links: the script, compressed (raw deflate) and in base64url, in the
// URL's fragment, which never reaches a server. Past LongestFragment the page
// offers a download instead: such links are too long for many places that
// take links.
export const LongestFragment = 64 * 1024;

async function transform(bytes, stream) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

function base64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The fragment for text and settings: "#s=SCRIPT&cp=PAGE&do=ORDER&ds=SEP".
export async function shareFragment(text, settings) {
  const compressed = await transform(new TextEncoder().encode(text), new CompressionStream('deflate-raw'));
  const fields = new URLSearchParams({
    cp: settings.codePage, do: String(settings.dateOrder), ds: settings.dateSeparator,
  });
  return `#s=${base64url(compressed)}&${fields}`;
}

// The script and settings of a fragment, or null when it carries none; throws
// when it is damaged.
export async function readFragment(fragment) {
  if (!fragment.startsWith('#s=')) return null;
  const fields = new URLSearchParams(fragment.slice(1));
  const bytes = await transform(fromBase64url(fields.get('s') ?? ''), new DecompressionStream('deflate-raw'));
  const settings = {};
  if (fields.has('cp')) settings.codePage = fields.get('cp');
  if (fields.has('do')) settings.dateOrder = Number(fields.get('do'));
  if (fields.has('ds')) settings.dateSeparator = fields.get('ds');
  return { text: new TextDecoder().decode(bytes), settings };
}
