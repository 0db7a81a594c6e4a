// Registered on http and https pages (all frames) only while the user has turned saving on. When the user sends a
// login form (a genuine submit, or a genuine click on its submit button), it hands the form's inputs and the
// button to the extension's background, which asks the native host whether to save them. Nothing is kept here
// and nothing is written into the page; the values live only in this handler's locals.
"use strict";

(() => {
  const api = globalThis.browser ?? globalThis.chrome;
  const TEXT_LIKE = new Set(["text", "email", "tel"]);
  const BUTTONS = new Set(["submit", "button", "reset", "image", "file"]); // not login fields, or a local path
  const MAX_INPUTS = 100; // the host's limits on a save message
  const MAX_NAME = 256;
  const MAX_VALUE = 1024;
  let lastSent = null; // { form, key }: a click on the submit button is followed by the form's submit event

  const visible = (element) => {
    if (element.type === "hidden" || !element.isConnected) return false;
    const style = getComputedStyle(element);
    if (style.display === "none" || style.visibility === "hidden") return false;
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  };

  const typeOf = (element) => {
    if (element.tagName === "SELECT") return "select";
    if (element.tagName === "TEXTAREA") return "textarea";
    return String(element.type || "text").toLowerCase();
  };

  // Every input, select and text area of the form in document order (those outside it that name it included).
  function inputsOf(form) {
    const inputs = [];
    for (const element of form.elements) {
      if (!["INPUT", "SELECT", "TEXTAREA"].includes(element.tagName)) continue;
      const type = typeOf(element);
      if (BUTTONS.has(type)) continue;
      const value = String(element.value ?? "");
      if (value.length > MAX_VALUE) continue; // no login field holds that much; the host would refuse the lot
      inputs.push({
        type: type.slice(0, 32),
        name: String(element.getAttribute("name") ?? "").slice(0, MAX_NAME),
        id: String(element.getAttribute("id") ?? "").slice(0, MAX_NAME),
        value,
        visible: visible(element),
      });
      if (inputs.length === MAX_INPUTS) break;
    }
    return inputs;
  }

  function buttonOf(button) {
    if (!button) return undefined;
    const text = button.tagName === "BUTTON" ? button.textContent : button.value || button.alt;
    return {
      name: String(button.getAttribute("name") ?? "").slice(0, MAX_NAME),
      label: String(text ?? "").replace(/\s+/g, " ").trim().slice(0, MAX_NAME),
    };
  }

  function send(form, button) {
    const inputs = inputsOf(form);
    const password = inputs.some((i) => i.type === "password" && i.visible && i.value !== "");
    // A user name alone: the first page of a two-page login, merged by the background with the next page.
    const userOnly = !inputs.some((i) => i.type === "password") &&
      inputs.filter((i) => TEXT_LIKE.has(i.type) && i.visible && i.value !== "").length === 1;
    if (!password && !userOnly) return;
    const key = JSON.stringify(inputs);
    if (lastSent && lastSent.form === form && lastSent.key === key) return;
    lastSent = { form, key };
    const message = { type: "submitted", inputs };
    const submit = buttonOf(button);
    if (submit) message.submit = submit;
    Promise.resolve(api.runtime.sendMessage(message)).catch(() => {});
  }

  const isSubmitButton = (element) =>
    element && element.form && ((element.tagName === "BUTTON" && element.type === "submit") ||
      (element.tagName === "INPUT" && (element.type === "submit" || element.type === "image")));

  // Capturing listeners on the window run before the page's own, so a page that stops the event still sends.
  addEventListener("submit", (event) => {
    if (!event.isTrusted || !event.target || event.target.tagName !== "FORM") return;
    send(event.target, isSubmitButton(event.submitter) ? event.submitter : null);
  }, true);
  addEventListener("click", (event) => {
    if (!event.isTrusted || !event.target || typeof event.target.closest !== "function") return;
    const button = event.target.closest("button, input");
    if (isSubmitButton(button)) send(button.form, button);
  }, true);
})();
