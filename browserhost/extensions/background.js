// The Orvanta toolbar button: tells the native host quickpick-host about every browser window and sends it the
// clicks; the host shows the site menu and opens the chosen site. One port stays open while the browser runs.
// Messages and replies are described in browserhost/HostMessage.h.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const HOST = "org.orvanta.quickpick"; // browserhost/BrowserIds.h
const TITLE = "Orvanta";

let port = null;
let ready = Promise.resolve(); // settles once the open windows are announced on the current port

function showProblem(text) {
  api.action.setBadgeText({ text: "!" });
  api.action.setBadgeBackgroundColor({ color: "#b00020" });
  api.action.setTitle({ title: `${TITLE}: ${text}` });
}

function clearProblem() {
  api.action.setBadgeText({ text: "" });
  api.action.setTitle({ title: TITLE });
}

function onReply(reply) {
  if (reply && reply.type === "error") {
    // A window closed before its button was made needs no word to the user.
    if (reply.error !== "unknown-window") showProblem(reply.message || reply.error);
  } else if (reply && (reply.type === "opened" || reply.type === "clicked")) {
    clearProblem();
  }
}

function openWindow(windowId) {
  connect().postMessage({ type: "open", window: windowId, appVersion: navigator.appVersion });
}

// The port to the host, started (and told about every open window) when there is none.
function connect() {
  if (port) return port;
  port = api.runtime.connectNative(HOST);
  port.onMessage.addListener(onReply);
  port.onDisconnect.addListener((gone) => {
    const error = (gone && gone.error) || api.runtime.lastError;
    port = null;
    showProblem(error ? error.message : "the Orvanta host ended");
  });
  const current = port;
  ready = api.windows.getAll().then((windows) => {
    for (const w of windows) current.postMessage({ type: "open", window: w.id, appVersion: navigator.appVersion });
  });
  return port;
}

api.windows.onCreated.addListener((w) => openWindow(w.id));
api.windows.onRemoved.addListener((windowId) => {
  if (port) port.postMessage({ type: "close", window: windowId });
});
api.action.onClicked.addListener(async (tab) => {
  connect();
  await ready;
  if (port) port.postMessage({ type: "click", window: tab.windowId });
});
api.runtime.onStartup.addListener(() => void connect());
api.runtime.onInstalled.addListener(() => void connect());
connect();
