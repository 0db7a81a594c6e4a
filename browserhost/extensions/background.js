// The Orvanta toolbar button: tells the native host quickpick-host about every browser window and sends it the
// clicks; the host shows the site menu, and the chosen site opens in a new tab of this window. The "Fill login"
// command (keyboard shortcut, or the context menu of an editable field) asks the host which stored site belongs
// to the page and fills its login. The host decides what matches and releases values only for a frame it has
// checked; this side finds the fields (fill.js) and reports in the button's badge and title, never a value.
// With saving turned on (saving.js), a login the user submits goes to the host, which asks whether to keep it.
// Messages and replies are described in browserhost/HostMessage.h.
"use strict";

if (typeof importScripts === "function") importScripts("port.js", "fill.js", "saving.js"); // Chromium's service worker

const api = globalThis.browser ?? globalThis.chrome;
const TITLE = "Orvanta";
const ARMED_FOR_MS = 60 * 1000; // a fill started on a site waits this long for the page that asks for the rest
const SUBMIT_PAUSE_MS = 5 * 1000; // no second automatic submit in a tab within this time (no loops)

const armed = new Map(); // tab id -> { site, until, fresh }: the site to fill when that tab loads a page
const lastSubmit = new Map(); // tab id -> time of the last automatic submit

function showProblem(text, tabId) {
  const where = tabId === undefined ? {} : { tabId };
  api.action.setBadgeText({ ...where, text: "!" });
  api.action.setBadgeBackgroundColor({ ...where, color: "#b00020" });
  api.action.setTitle({ ...where, title: `${TITLE}: ${text}` });
}

function showNote(text, tabId, badge = "") {
  api.action.setBadgeText({ tabId, text: badge });
  if (badge) api.action.setBadgeBackgroundColor({ tabId, color: "#35608f" });
  api.action.setTitle({ tabId, title: text ? `${TITLE}: ${text}` : TITLE });
}

function clearProblem() {
  api.action.setBadgeText({ text: "" });
  api.action.setTitle({ title: TITLE });
}

HostPort.on("replied", (reply) => {
  if (reply && reply.type === "error") {
    // A window closed before its button was made needs no word to the user; fill errors are shown per tab.
    if (["not-registered", "no-display", "failed", "refused", "disconnected"].includes(reply.error)) {
      showProblem(reply.message || reply.error);
    }
  } else if (reply && (reply.type === "opened" || reply.type === "clicked")) {
    clearProblem();
  }
});
HostPort.on("disconnected", (message) => showProblem(message));

let ready = Promise.resolve(); // settles once the open windows are announced on the current port
HostPort.on("connected", () => {
  ready = api.windows.getAll().then((windows) =>
    Promise.all(windows.map((w) => HostPort.send({ type: "open", window: w.id, appVersion: navigator.appVersion }))));
});

api.windows.onCreated.addListener((w) => {
  void HostPort.send({ type: "open", window: w.id, appVersion: navigator.appVersion });
});
api.windows.onRemoved.addListener((windowId) => {
  if (HostPort.isConnected()) void HostPort.send({ type: "close", window: windowId });
});

// The button: the host's menu; a chosen web address opens in a new tab of this window and is filled there.
api.action.onClicked.addListener(async (tab) => {
  HostPort.connect();
  await ready;
  const reply = await HostPort.send({ type: "click", window: tab.windowId, openHere: true });
  if (reply.type !== "clicked" || !reply.visit) return;
  const opened = await api.tabs.create({ windowId: tab.windowId, url: reply.visit.address, active: true });
  if (reply.visit.site) arm(opened.id, reply.visit.site, true);
});

function arm(tabId, site, fresh) {
  armed.set(tabId, { site, until: Date.now() + ARMED_FOR_MS, fresh });
}

function armedSite(tabId) {
  const entry = armed.get(tabId);
  if (entry && entry.until > Date.now()) return entry;
  armed.delete(tabId);
  return null;
}

// A page loaded in a tab that waits for a fill: its own new tab, or the next page of a two-page login.
api.tabs.onUpdated.addListener((tabId, change, tab) => {
  if (change.status !== "complete") return;
  const entry = armedSite(tabId);
  if (!entry) return;
  void fillFrame(tab, 0, tab.url, entry.site, { quietWithoutAccess: true });
});
api.tabs.onRemoved.addListener((tabId) => {
  armed.delete(tabId);
  lastSubmit.delete(tabId);
});

// "Fill login": the site stored for this page (the host asks the user when several match), or the site a
// fill on this tab has just started with.
async function fillLogin(tab, frameId, frameUrl) {
  if (!tab || tab.id === undefined) return;
  const pageUrl = frameUrl || tab.url;
  if (!pageUrl) {
    showNote("this page cannot be filled", tab.id, "–");
    return;
  }
  let site = null;
  const entry = armedSite(tab.id);
  if (entry) {
    site = entry.site;
  } else {
    const reply = await HostPort.send({ type: "fill", window: tab.windowId, address: pageUrl });
    if (reply.type === "error") {
      showNote(reply.message || reply.error, tab.id, "!");
      return;
    }
    if (reply.result === "no-match") {
      showNote("no stored login for this page", tab.id, "–");
      return;
    }
    if (reply.result !== "site") return; // the user closed the menu
    site = reply.site;
  }
  await fillFrame(tab, frameId, pageUrl, site, {});
}

async function fillFrame(tab, frameId, frameUrl, site, { quietWithoutAccess }) {
  if (!frameUrl) {
    if (quietWithoutAccess) showNote(`press Alt+Shift+L to fill the login of ${site}`, tab.id, "…");
    return;
  }
  // Values leave the vault (and a logged-off user is asked to log on) only for a frame this extension may fill:
  // a tab it opened itself is out of reach until a user action grants it.
  if (!(await canScript(tab.id, frameId))) {
    showNote(`press Alt+Shift+L to fill the login of ${site}`, tab.id, "…");
    arm(tab.id, site, false);
    return;
  }
  const release = { type: "release", window: tab.windowId, site, address: frameUrl };
  if (frameId !== 0 && tab.url) release.top = tab.url;
  const reply = await HostPort.send(release);
  if (reply.type !== "values") {
    if (reply.error === "logged-off") showNote("not filled: nobody is logged on", tab.id, "!");
    else if (reply.error === "declined") showNote("not filled", tab.id, "");
    else if (reply.error === "mismatch") armed.delete(tab.id);
    else showNote(reply.message || reply.error, tab.id, "!");
    return;
  }
  const allowSubmit = reply.autoSend === "1" && !(Date.now() - (lastSubmit.get(tab.id) || 0) < SUBMIT_PAUSE_MS);
  let outcome;
  try {
    const results = await api.scripting.executeScript({
      target: { tabId: tab.id, frameIds: [frameId] },
      func: fillLoginForm,
      args: [reply.fields, allowSubmit, new URL(frameUrl).origin],
    });
    outcome = results && results[0] && results[0].result;
  } catch (problem) {
    // No access to this tab: the extension has none of its own, only what a user action grants.
    showNote(`press Alt+Shift+L to fill the login of ${site}`, tab.id, "…");
    arm(tab.id, site, false);
    return;
  }
  if (!outcome || outcome.error) {
    showNote("the page changed before it could be filled", tab.id, "!");
    return;
  }
  if (outcome.submitted) lastSubmit.set(tab.id, Date.now());
  if (outcome.passwordPending) {
    // A two-page login: the password page fills without a second choice.
    arm(tab.id, site, false);
    showNote(outcome.filled ? `filled ${site}; the password follows on the next page` : `no login form for ${site}`,
      tab.id, outcome.filled ? "" : "–");
    return;
  }
  armed.delete(tab.id);
  showNote(outcome.filled ? "" : `no login form for ${site}`, tab.id, outcome.filled ? "" : "–");
}

async function canScript(tabId, frameId) {
  try {
    await api.scripting.executeScript({ target: { tabId, frameIds: [frameId] }, func: () => true });
    return true;
  } catch (problem) {
    return false;
  }
}

api.commands.onCommand.addListener(async (command, tab) => {
  if (command !== "fill-login") return;
  if (!tab) [tab] = await api.tabs.query({ active: true, currentWindow: true });
  await fillLogin(tab, 0, null);
});

// The menus, made again at every start (Firefox keeps none across restarts): "Fill login" on editable fields,
// and the button's own "Offer to save logins", ticked as the user left it.
async function addContextMenus() {
  await api.contextMenus.removeAll();
  api.contextMenus.create({ id: "fill-login", title: "Fill login", contexts: ["editable"] });
  Saving.addMenu(false);
  await Saving.reconcile();
}
api.contextMenus.onClicked.addListener(async (info, tab) => {
  if (info.menuItemId !== "fill-login") return;
  const frameId = info.frameId || 0;
  await fillLogin(tab, frameId, frameId === 0 ? tab.url || info.pageUrl : info.frameUrl);
});

// A login the user submitted (saving.js): the host asks the user in a window of its own whether to save it,
// and the outcome shows in the button, without any value.
async function saveLogin(save, tab) {
  HostPort.connect();
  await ready;
  const reply = await HostPort.send(save);
  if (reply.type === "error") {
    if (reply.error === "logged-off") showNote("not saved: nobody is logged on", tab.id, "!");
    else showNote(`not saved: ${reply.message || reply.error}`, tab.id, "!");
    return;
  }
  const outcomes = {
    saved: [`saved the login as ${reply.site}`, "✓"],
    updated: [`updated the password of ${reply.site}`, "✓"],
    never: ["logins of this site will not be offered for saving", ""],
    blocked: ["logins of this site are not offered for saving", ""],
  };
  const [text, badge] = outcomes[reply.result] || ["", ""];
  showNote(text, tab.id, badge);
}
Saving.start(saveLogin);

api.runtime.onStartup.addListener(() => void HostPort.connect());
api.runtime.onInstalled.addListener(() => HostPort.connect());
void addContextMenus();
HostPort.connect();
