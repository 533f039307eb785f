// Handing the event loop back during long work, so the page keeps painting and answering
// clicks. A message posted to oneself runs sooner than a zero-delay timer, which browsers
// stretch to 4 ms and more after a few nested calls.

/** Resolves on a later turn of the event loop. */
export function cederLaMain(): Promise<void> {
  return new Promise((resoudre) => {
    if (typeof MessageChannel === 'function') {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => {
        canal.port1.close();
        resoudre();
      };
      canal.port2.postMessage(null);
    } else setTimeout(resoudre, 0);
  });
}
