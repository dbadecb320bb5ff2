// Loads the calculation module and talks to it: one JSON request in, one JSON
// answer out (the fields are described in web/api.h). The module needs only
// three WASI functions, for the C library's standard streams, which it never
// writes in normal use; they are provided here instead of a WASI runtime.

const WASI_ERRNO_BADF = 8;
const WASI_ERRNO_SPIPE = 70;

function wasiImports(getMemory) {
  const decoder = new TextDecoder();
  return {
    // Writes to standard output or error go to the console, so a message from
    // the C library is not lost.
    fd_write(fd, iovs, iovsLength, writtenOut) {
      const view = new DataView(getMemory().buffer);
      let written = 0;
      let text = "";
      for (let i = 0; i < iovsLength; i++) {
        const base = view.getUint32(iovs + i * 8, true);
        const length = view.getUint32(iovs + i * 8 + 4, true);
        text += decoder.decode(new Uint8Array(getMemory().buffer, base, length));
        written += length;
      }
      if (fd !== 1 && fd !== 2) return WASI_ERRNO_BADF;
      (fd === 1 ? console.log : console.error)(text);
      view.setUint32(writtenOut, written, true);
      return 0;
    },
    fd_seek() {
      return WASI_ERRNO_SPIPE;
    },
    fd_close() {
      return 0;
    },
  };
}

// The module's bytes when the page carries them itself (the one-file page
// holds them as base64 in a data block, since a page opened from a file may
// fetch nothing), or null.
function embeddedModule() {
  const block = document.getElementById("quillon-wasm");
  if (!block) return null;
  const text = atob(block.textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// The module's imports, reading the memory from state once it is known.
function moduleImports(state) {
  return { wasi_snapshot_preview1: wasiImports(() => state.memory) };
}

// An instance, started: quillon.answer(request) gives the answer object.
function started(instance, state) {
  const exports = instance.exports;
  state.memory = exports.memory;
  exports._initialize();

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  return {
    answer(request) {
      const bytes = encoder.encode(JSON.stringify(request));
      const address = exports.quillon_alloc(bytes.length) >>> 0;
      new Uint8Array(state.memory.buffer, address, bytes.length).set(bytes);
      const length = exports.quillon_answer(address, bytes.length) >>> 0;
      exports.quillon_free(address);
      const text = exports.quillon_answer_text() >>> 0;
      return JSON.parse(decoder.decode(new Uint8Array(state.memory.buffer, text, length)));
    },
  };
}

// The module from its bytes, ready (the build asks it for texts this way).
export async function quillonFromBytes(bytes) {
  const state = { memory: null };
  const { instance } = await WebAssembly.instantiate(bytes, moduleImports(state));
  return started(instance, state);
}

// The module, ready: quillon.answer(request) gives the answer object.
export async function loadQuillon(url = new URL("quillon.wasm", import.meta.url)) {
  const embedded = embeddedModule();
  if (embedded) return quillonFromBytes(embedded);
  const state = { memory: null };
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  let instance;
  try {
    ({ instance } = await WebAssembly.instantiateStreaming(response.clone(), moduleImports(state)));
  } catch (error) {
    // A server that sends another content type: compile from the bytes.
    if (!(error instanceof TypeError)) throw error;
    ({ instance } = await WebAssembly.instantiate(await response.arrayBuffer(), moduleImports(state)));
  }
  return started(instance, state);
}
