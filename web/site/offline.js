// Registers the service worker that keeps the site for offline use, where
// there is one to register: not on a page opened from a file, nor in the
// one-file page, which carries everything it needs.

export function keepOffline() {
  if (!("serviceWorker" in navigator) || location.protocol === "file:") return;
  if (document.getElementById("quillon-wasm")) return;
  navigator.serviceWorker.register("sw.js").catch((error) => {
    // The page works without it, only not offline.
    console.warn(`No offline copy: ${error}`);
  });
}
