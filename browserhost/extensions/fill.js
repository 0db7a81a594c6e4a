// Finding a login form's fields and filling them. fillLoginForm runs inside the page's frame (injected with
// scripting.executeScript); it gets the stored triples and touches nothing but the fields it fills.
"use strict";

// fields: [{type, name, value}]; allowSubmit: the host's setting allows it and no submit happened in this tab
// just now; origin: the origin the host checked the site against.
function fillLoginForm(fields, allowSubmit, origin) {
  if (location.origin !== origin) return { error: "origin" };

  const shown = (element) => {
    if (!element.isConnected || element.disabled || element.readOnly) return false;
    const style = getComputedStyle(element);
    return style.visibility !== "hidden" && style.display !== "none" && element.getClientRects().length > 0;
  };
  const inputs = Array.from(document.querySelectorAll("input")).filter(shown);
  const passwords = inputs.filter((input) => input.type === "password");
  const textLike = (input) => ["text", "email", "tel", ""].includes(input.type) && input.type !== "password";
  const used = new Set();

  // The stored field name first: the name attribute, then the id.
  const byStoredName = (name) => {
    if (!name) return null;
    const candidates = Array.from(document.querySelectorAll("input, textarea, select")).filter(shown);
    return candidates.find((e) => e.name === name) || candidates.find((e) => e.id === name) || null;
  };
  // Else the usual places: the first free visible password input; for the user name, the last text or e-mail
  // input before the password input (the first one when there is none).
  const passwordInput = () => passwords.find((p) => !used.has(p)) || null;
  const userInput = () => {
    const free = inputs.filter((i) => textLike(i) && !used.has(i));
    const password = passwords[0];
    if (!password) return free[0] || null;
    const before = free.filter((i) => i.compareDocumentPosition(password) & Node.DOCUMENT_POSITION_FOLLOWING);
    return before.length ? before[before.length - 1] : null;
  };
  // As if typed: the value through the element's own setter, then input and change, so listening pages see it.
  const setValue = (element, value) => {
    const prototype = Object.getPrototypeOf(element);
    const setter = Object.getOwnPropertyDescriptor(prototype, "value")?.set;
    element.focus();
    if (setter) setter.call(element, value);
    else element.value = value;
    element.dispatchEvent(new Event("input", { bubbles: true }));
    element.dispatchEvent(new Event("change", { bubbles: true }));
  };

  let submitField = null;
  let missing = 0;
  let form = null;
  let passwordFilled = false;
  for (const field of fields) {
    if (field.type === "submit") {
      submitField = field;
      continue;
    }
    let element = byStoredName(field.name);
    if (element && used.has(element)) element = null;
    if (field.type === "password") {
      // A password goes only into a visible password input.
      if (!element || element.type !== "password") element = passwordInput();
    } else if (field.type === "text") {
      if (!element || element.type === "password") element = userInput();
    } else if (element && element.type === "password") {
      element = null;
    }
    if (!element) {
      missing += 1;
      continue;
    }
    setValue(element, field.value);
    used.add(element);
    if (element.type === "password") passwordFilled = true;
    form = form || element.form;
  }

  let submitted = false;
  const onePassword = form && form.querySelectorAll("input[type=password]").length === 1;
  if (allowSubmit && missing === 0 && used.size > 0 && onePassword) {
    let button = null;
    if (submitField && submitField.name) {
      button = Array.from(form.elements).find((e) => e.name === submitField.name) ||
        Array.from(form.elements).find((e) => e.id === submitField.name) || null;
    }
    if (button && typeof button.click === "function") button.click();
    else if (typeof form.requestSubmit === "function") form.requestSubmit();
    else form.submit();
    submitted = true;
  }
  const passwordStored = fields.some((field) => field.type === "password");
  return { filled: used.size, missing, submitted, passwordPending: passwordStored && !passwordFilled };
}
