// A run in a link: the page's address with the whole demo in its fragment, "#run=" and
// the demo compressed in the zlib format (the browser's "deflate" streams) in base64url
// without padding, as `nova-gate --share-link` makes it. The fragment never reaches a
// server and nothing is fetched to watch it. The Share button makes such a link of the
// game just played or watched.
'use strict';

const novaShare = (function () {
  const kRunFragment = '#run=';
  const kLargestDemo = 256 * 1024 * 1024; // as large as a demo file may be natively
  // Longer links than this are cut or refused by some chat apps (a message of 2,000
  // characters at most, on some); browsers open far longer ones.
  const kChatLength = 2000;
  const kChunk = 0x8000; // bytes turned into a string at a time, within any call's limits

  function toBase64url(bytes) {
    let binary = '';
    for (let at = 0; at < bytes.length; at += kChunk) {
      binary += String.fromCharCode.apply(null, bytes.subarray(at, at + kChunk));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes, or null when `digits` is no base64url (a length of 4n + 1 never is).
  function fromBase64url(digits) {
    if (!/^[A-Za-z0-9_-]*$/.test(digits) || digits.length % 4 === 1) return null;
    const binary = atob(digits.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  // Everything `stream` gives, in one array; a RangeError past `limit` bytes.
  async function collect(stream, limit) {
    const reader = stream.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        reader.cancel();
        throw new RangeError('more than 256 MiB');
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  const through = (bytes, transform) => new Blob([bytes]).stream().pipeThrough(transform);

  // Whether an address's fragment (location.hash) holds a run.
  function holdsRun(hash) {
    return hash.startsWith(kRunFragment);
  }

  // The demo in the fragment, byte for byte; rejected with the page's one-line message
  // when the fragment is damaged.
  async function demoIn(hash) {
    const cannot = 'The run in this link cannot be watched: ';
    if (typeof DecompressionStream !== 'function') {
      throw cannot + 'this browser cannot decompress it (it has no DecompressionStream); a current browser can.';
    }
    const packed = fromBase64url(hash.slice(kRunFragment.length));
    if (!packed) throw cannot + 'it holds characters that no such link has, so it was damaged on its way.';
    try {
      return await collect(through(packed, new DecompressionStream('deflate')), kLargestDemo);
    } catch (error) {
      if (error instanceof RangeError) throw cannot + 'the demo in it is larger than 256 MiB.';
      throw cannot + 'it is cut short or damaged (it does not decompress); ask for the link again, or for the demo file.';
    }
  }

  // The link to `page` holding `demo` (text or bytes).
  async function linkFor(demo, page) {
    const bytes = typeof demo === 'string' ? new TextEncoder().encode(demo) : demo;
    const packed = await collect(through(bytes, new CompressionStream('deflate')), Infinity);
    return page + kRunFragment + toBase64url(packed);
  }

  // The Share button: the link of `demoShown()` (empty when there is none) on this page's
  // own address, without this visit's query or fragment, copied to the clipboard where the
  // browser allows it and shown in `field` to copy by hand all the same.
  function offer({ button, box, field, note, demoShown, showMessage }) {
    button.addEventListener('click', async () => {
      const demo = demoShown();
      if (!demo || demo.length === 0) {
        showMessage('There is no game to share yet: play or watch one first, then share it.');
        return;
      }
      if (typeof CompressionStream !== 'function') {
        showMessage('This browser cannot make a link (it has no CompressionStream): use Save demo and share the file.');
        return;
      }
      const link = await linkFor(demo, location.origin + location.pathname);
      field.value = link;
      box.hidden = false;
      field.focus();
      field.select();
      const length = `${link.length.toLocaleString('en')} characters`;
      const long = link.length > kChatLength ? ' Some chat apps take no link this long: send the demo file there.' : '';
      try {
        await navigator.clipboard.writeText(link);
        note.textContent = `Copied (${length}).${long}`;
      } catch (error) {
        note.textContent = `Copy the link above (${length}).${long}`;
      }
    });
  }

  return { holdsRun, demoIn, linkFor, offer };
})();
