// Offering to save a login the user submits. Off until the user ticks "Offer to save logins" in the button's own
// context menu: that asks the browser for access to http and https pages (an optional permission, asked from
// that click) and registers capture.js in every frame of them; unticking it unregisters the script and gives the
// access back. The state is kept in the extension's storage and survives restarts.
// A submitted form comes here from capture.js; its addresses are the ones the browser reports for the sender's
// frame and tab, never the page's word. A user name sent alone (the first page of a two-page login) is held in
// this memory for a few minutes and put before the password page of the same origin in the same tab; it is
// dropped when that page is sent or the time is up.
"use strict";

const Saving = (() => {
  const api = globalThis.browser ?? globalThis.chrome;
  const ORIGINS = ["http://*/*", "https://*/*"];
  const SCRIPT = "capture";
  const MENU = "offer-to-save";
  const HELD_FOR_MS = 3 * 60 * 1000;
  const TEXT_LIKE = new Set(["text", "email", "tel"]);
  const held = new Map(); // tab id -> { origin, inputs, timer }: a user name waiting for its password page
  let deliver = async () => {}; // (message, tab) => sends a save message to the host and shows the outcome

  const granted = () => api.permissions.contains({ origins: ORIGINS });

  async function wanted() {
    const { saveLogins } = await api.storage.local.get("saveLogins");
    return saveLogins === true;
  }

  async function registered() {
    const scripts = await api.scripting.getRegisteredContentScripts({ ids: [SCRIPT] });
    return scripts.length > 0;
  }

  // Brings the script and the menu's tick in line with the user's choice and the browser's grant.
  async function reconcile() {
    const on = (await wanted()) && (await granted());
    const has = await registered();
    if (on && !has) {
      await api.scripting.registerContentScripts([{
        id: SCRIPT, js: ["capture.js"], matches: ORIGINS, allFrames: true, runAt: "document_start",
        persistAcrossSessions: true,
      }]);
    } else if (!on && has) {
      await api.scripting.unregisterContentScripts({ ids: [SCRIPT] });
    }
    if (!on) dropAll();
    try {
      await api.contextMenus.update(MENU, { checked: on }); // a promise in both browsers' current versions
    } catch (problem) {
      // The item is made again at the next start.
    }
    return on;
  }

  function addMenu(checked) {
    api.contextMenus.create({
      id: MENU, type: "checkbox", title: "Offer to save logins", contexts: ["action"], checked,
    });
  }

  // The menu's click: the permission request must be the first thing done in the user's action.
  function onMenuClicked(info) {
    if (info.menuItemId !== MENU) return false;
    if (info.checked) {
      api.permissions.request({ origins: ORIGINS })
        .then((yes) => (yes ? api.storage.local.set({ saveLogins: true }) : undefined))
        .catch(() => {})
        .then(reconcile);
    } else {
      api.storage.local.set({ saveLogins: false })
        .then(() => api.permissions.remove({ origins: ORIGINS }))
        .catch(() => {})
        .then(reconcile);
    }
    return true;
  }

  function drop(tabId) {
    const entry = held.get(tabId);
    if (!entry) return;
    clearTimeout(entry.timer);
    held.delete(tabId);
  }

  function dropAll() {
    for (const tabId of [...held.keys()]) drop(tabId);
  }

  const webAddress = (address) => {
    try {
      const url = new URL(address);
      return url.protocol === "http:" || url.protocol === "https:" ? url : null;
    } catch (problem) {
      return null;
    }
  };

  // Only the kinds and sizes a save message allows pass; anything else means the message is not ours.
  function wellFormed(inputs) {
    return Array.isArray(inputs) && inputs.length <= 100 && inputs.every((i) =>
      i && typeof i.type === "string" && typeof i.name === "string" && typeof i.id === "string" &&
      typeof i.value === "string" && typeof i.visible === "boolean");
  }

  async function onSubmitted(message, sender) {
    if (sender.id !== api.runtime.id || !sender.tab || sender.tab.id === undefined) return;
    const frame = webAddress(sender.url);
    if (!frame || !wellFormed(message.inputs) || !(await wanted())) return;
    const tab = sender.tab;
    const inputs = message.inputs;
    const filled = (i) => i.visible && i.value !== "";
    const password = inputs.some((i) => i.type === "password" && filled(i));
    const users = inputs.filter((i) => TEXT_LIKE.has(i.type) && filled(i));
    const earlier = held.get(tab.id);
    drop(tab.id);
    if (!password) {
      if (users.length === 1 && !inputs.some((i) => i.type === "password")) {
        held.set(tab.id, { origin: frame.origin, inputs, timer: setTimeout(() => drop(tab.id), HELD_FOR_MS) });
      }
      return;
    }
    // The password page of a two-page login shows no user name of its own.
    const twoPages = earlier && earlier.origin === frame.origin && users.length === 0;
    const merged = twoPages ? [...earlier.inputs, ...inputs] : inputs;
    const save = { type: "save", window: tab.windowId, address: sender.url, inputs: merged.slice(0, 100) };
    if (sender.frameId !== 0 && tab.url) save.top = tab.url;
    const submit = message.submit;
    if (submit && typeof submit.name === "string" && typeof submit.label === "string") {
      save.submit = { name: submit.name, label: submit.label };
    }
    await deliver(save, tab);
  }

  function start(sendToHost) {
    deliver = sendToHost;
    api.runtime.onMessage.addListener((message, sender) => {
      if (message && message.type === "submitted") void onSubmitted(message, sender);
      return false;
    });
    api.contextMenus.onClicked.addListener(onMenuClicked);
    // Access taken back in the browser's own settings turns saving off.
    api.permissions.onRemoved.addListener(() => void reconcile());
    api.tabs.onRemoved.addListener(drop);
  }

  return { start, addMenu, reconcile, granted };
})();
