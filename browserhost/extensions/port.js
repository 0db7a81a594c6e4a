// The port to the native host quickpick-host: one long-lived connection; every message gets exactly one reply,
// in order (browserhost/HostMessage.h), so each send waits for the reply that comes next.
"use strict";

const HostPort = (() => {
  const api = globalThis.browser ?? globalThis.chrome;
  const HOST = "org.orvanta.quickpick"; // browserhost/BrowserIds.h
  let port = null;
  let waiting = []; // resolvers of the sent messages, oldest first
  const listeners = { connected: [], replied: [], disconnected: [] };

  function connect() {
    if (port) return port;
    const current = api.runtime.connectNative(HOST);
    port = current;
    current.onMessage.addListener((reply) => {
      const resolve = waiting.shift();
      for (const listener of listeners.replied) listener(reply);
      if (resolve) resolve(reply);
    });
    current.onDisconnect.addListener((gone) => {
      const error = (gone && gone.error) || api.runtime.lastError;
      if (port === current) port = null;
      const pending = waiting;
      waiting = [];
      const reply = { type: "error", error: "disconnected", message: error ? error.message : "the Orvanta host ended" };
      for (const resolve of pending) resolve(reply);
      for (const listener of listeners.disconnected) listener(reply.message);
    });
    for (const listener of listeners.connected) listener();
    return current;
  }

  // The host's reply to `message` (an error reply when the host is gone before it answers).
  function send(message) {
    const current = connect();
    return new Promise((resolve) => {
      waiting.push(resolve);
      try {
        current.postMessage(message);
      } catch (problem) {
        waiting.splice(waiting.indexOf(resolve), 1);
        resolve({ type: "error", error: "disconnected", message: String(problem) });
      }
    });
  }

  function on(event, listener) {
    listeners[event].push(listener);
  }

  return { connect, send, on, isConnected: () => port !== null };
})();
