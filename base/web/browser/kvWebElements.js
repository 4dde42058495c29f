// The browser side of the web elements: the live connection of interactive
// pages, reloading blocks, posting forms and actions as JSON, toasts and
// confirmation dialogs, theme and zoom, accordion states, bindings and input
// masks. Bootstrap's script gives toasts, modals and collapses; js-sha256
// gives sha256 (a small SHA-256 of our own stands in when it is missing).
(function () {
  "use strict";

  const version = "1.85";
  let interval = 1000;
  let reload_elements = [];

  const kvw = window.kvw || {};
  window.kvw = kvw;
  kvw.version = version;
  kvw.ws = null;
  kvw.interactive = false;
  kvw.attached = false;
  kvw.url = "";

  // --- SHA-256 --------------------------------------------------------------------------------

  const K = new Uint32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
  ]);

  // The lower-case hexadecimal SHA-256 digest of the UTF-8 bytes of text.
  function ownSha256(text) {
    const bytes = new TextEncoder().encode(String(text));
    const bitLength = bytes.length * 8;
    const total = Math.ceil((bytes.length + 9) / 64) * 64;
    const data = new Uint8Array(total);
    data.set(bytes);
    data[bytes.length] = 0x80;
    const view = new DataView(data.buffer);
    view.setUint32(total - 8, Math.floor(bitLength / 0x100000000));
    view.setUint32(total - 4, bitLength >>> 0);
    const h = new Uint32Array([
      0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
    ]);
    const w = new Uint32Array(64);
    const rotr = (x, n) => (x >>> n) | (x << (32 - n));
    for (let offset = 0; offset < total; offset += 64) {
      for (let i = 0; i < 16; i++) w[i] = view.getUint32(offset + i * 4);
      for (let i = 16; i < 64; i++) {
        const s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >>> 3);
        const s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >>> 10);
        w[i] = (w[i - 16] + s0 + w[i - 7] + s1) >>> 0;
      }
      let [a, b, c, d, e, f, g, hh] = h;
      for (let i = 0; i < 64; i++) {
        const t1 = (hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i]) >>> 0;
        const t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) >>> 0;
        hh = g; g = f; f = e; e = (d + t1) >>> 0;
        d = c; c = b; b = a; a = (t1 + t2) >>> 0;
      }
      h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    return Array.from(h, (x) => x.toString(16).padStart(8, "0")).join("");
  }

  kvw.own_sha256 = ownSha256;
  kvw.sha256 = function (text) {
    return typeof window.sha256 === "function" ? window.sha256(String(text)) : ownSha256(text);
  };

  // --- live connection ---------------------------------------------------------------------------

  kvw.attach = function (url) {
    kvw.url = url;
    kvw.connect();
  };

  kvw.connect = function () {
    let ws;
    try {
      ws = new WebSocket(kvw.url);
    } catch (error) {
      console.log("kvw: " + error);
      return;
    }
    kvw.ws = ws;
    ws.onopen = () => ws.send("attach");
    ws.onmessage = (event) => kvw.raw_receive(event.data);
    ws.onerror = (event) => console.log("kvw: connection error", event);
    ws.onclose = () => {
      kvw.attached = false;
      if (kvw.interactive) setTimeout(kvw.connect, 5000);
    };
  };

  kvw.raw_receive = function (msg) {
    const text = String(msg);
    if (text.startsWith("{")) {
      try {
        const message = JSON.parse(text);
        if (message.command === "change") {
          const element = document.getElementById(message.element);
          if (element) element.value = message.content;
        }
      } catch (error) {
        console.log("kvw: " + error);
      }
    } else if (text === "attached") {
      kvw.attached = true;
    } else if (text === "ping") {
      kvw.raw_send("pong");
    } else if (text === "close") {
      kvw.attached = false;
      if (kvw.ws) kvw.ws.close();
    }
  };

  kvw.raw_send = function (msg) {
    if (kvw.ws) kvw.ws.send(msg);
  };

  kvw.send = function (id, command, content) {
    const message = { element: id, command: command };
    if (content !== undefined) message.content = content;
    kvw.raw_send(JSON.stringify(message));
  };

  // --- refreshing blocks ---------------------------------------------------------------------------

  function reloadElements() {
    for (const element of reload_elements) {
      if (element._kvwAbort) element._kvwAbort.abort();
      const controller = new AbortController();
      element._kvwAbort = controller;
      const headers = {};
      const stamp = element.getAttribute("data-kvw-stamp");
      if (stamp) headers["If-None-Match"] = stamp;
      fetch(element.getAttribute("data-kvw-refresh-url"), { method: "GET", headers, signal: controller.signal })
        .then((reply) => {
          if (reply.status === 304) return;
          const etag = reply.headers.get("ETag");
          if (etag) element.setAttribute("data-kvw-stamp", etag);
          return reply.text().then((text) => {
            element.innerHTML = text;
          });
        })
        .catch((error) => {
          if (error && error.name === "AbortError") return;
          element.innerHTML = "Error: " + (error && error.message);
        })
        .finally(() => {
          if (element._kvwAbort === controller) element._kvwAbort = null;
        });
    }
  }
  kvw.reloadElements = reloadElements;

  // --- clicks, actions and forms ---------------------------------------------------------------------

  kvw.click = function (sender, event) {
    fetch(sender.getAttribute("href"), { method: "GET" })
      .then((reply) => reply.text())
      .then((text) => console.log(text))
      .catch((error) => console.log("kvw: " + error));
    if (event) event.preventDefault();
    return false;
  };

  kvw.action = function (event, url, data) {
    if (event && event.preventDefault) event.preventDefault();
    fetch(url, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(data) })
      .then((reply) => reply.json())
      .then((json) => {
        if ("redirect" in json) {
          if (json.redirect === ".") window.location.reload();
          else window.location.href = json.redirect;
        } else if (json.type === "error" || json.type === undefined) {
          kvw.showToast(json.message || "Request failed", "danger");
        } else if ("message" in json) {
          kvw.showToast(json.message, json.type || "info");
        }
      })
      .catch((error) => console.log("kvw: " + error));
    return false;
  };

  // "user[name]" -> ["user", "name"].
  function keyParts(key) {
    const parts = [];
    const head = key.indexOf("[");
    if (head < 0) return [key];
    parts.push(key.slice(0, head));
    const re = /\[([^\]]*)\]/g;
    let match;
    while ((match = re.exec(key.slice(head))) !== null) parts.push(match[1]);
    return parts;
  }

  function setPath(target, parts, value) {
    let node = target;
    for (let i = 0; i < parts.length - 1; i++) {
      const part = parts[i];
      const nextIsIndex = /^\d+$/.test(parts[i + 1]);
      if (node[part] === null || typeof node[part] !== "object") node[part] = nextIsIndex ? [] : {};
      node = node[part];
    }
    node[parts[parts.length - 1]] = value;
  }

  function nestKeys(data) {
    const result = {};
    for (const [key, value] of Object.entries(data)) setPath(result, keyParts(key), value);
    return result;
  }
  kvw.nestKeys = nestKeys;

  kvw.formPost = function (event, extraJson) {
    event.preventDefault();
    const form = event.target;
    const flat = {};
    for (const [key, value] of new FormData(form).entries()) flat[key] = typeof value === "string" ? value : value.name;
    let data = nestKeys(flat);
    if (extraJson) data = Object.assign(data, extraJson);
    const submitter = event.submitter;
    if (submitter && submitter.hasAttribute("data-action")) data.action = submitter.getAttribute("data-action");
    for (const input of form.querySelectorAll("input[type=password][data-token][name]")) {
      const digest = kvw.sha256(input.value + "-" + input.getAttribute("data-token"));
      setPath(data, keyParts(input.getAttribute("name")), digest);
    }
    for (const element of form.querySelectorAll("[name], [data-name], [data-field-name]"))
      if (typeof element.setJSON === "function") element.setJSON(data);
    fetch(form.action, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Form-Submit": "json" },
      body: JSON.stringify(data),
      redirect: "manual",
    })
      .then((reply) => {
        // A redirect not followed hides its address: go to the form's own.
        if (reply.type === "opaqueredirect") {
          window.location.href = form.action;
          return;
        }
        if (reply.status === 0 || reply.type === "opaque") throw new Error("network");
        if ([301, 302, 307, 308].includes(reply.status)) {
          window.location.href = reply.headers.get("Location") || form.action;
          return;
        }
        return reply.text().then((text) => {
          let json;
          try {
            json = JSON.parse(text);
          } catch (error) {
            kvw.showToast(!reply.ok || !reply.type ? "Error " + reply.status : "Invalid JSON response", "danger");
            return;
          }
          if (json && "redirect" in json) window.location.href = json.redirect;
          else if (json && json.type === "error") kvw.showToast(json.message || "Request failed", "danger");
          else if (json && "message" in json) kvw.showToast(json.message, json.type || "info");
        });
      })
      .catch(() => kvw.showToast("Network error", "danger"));
    return false;
  };

  // --- toasts and copying ------------------------------------------------------------------------------

  function escapeHTML(text) {
    return String(text)
      .replace(/&/g, "&amp;")
      .replace(/</g, "&lt;")
      .replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;")
      .replace(/'/g, "&#39;");
  }

  kvw.showToast = function (content, type) {
    type = String(type || "warning").toLowerCase();
    let container = document.getElementById("toast-container");
    if (!container) {
      container = document.createElement("div");
      container.id = "toast-container";
      document.body.appendChild(container);
    }
    const toast = document.createElement("div");
    toast.className = "toast align-items-center bg-" + type + " text-black border-black shadow-thin";
    toast.setAttribute("role", "alert");
    toast.setAttribute("aria-live", "assertive");
    toast.setAttribute("aria-atomic", "true");
    toast.innerHTML =
      '<div class="d-flex"><div class="toast-body h6 p-3 m-0">' + escapeHTML(content) + "</div>" +
      '<button type="button" class="btn-close btn-close-black me-2 m-auto" data-bs-dismiss="toast" aria-label="Close"></button></div>';
    container.appendChild(toast);
    if (window.bootstrap && bootstrap.Toast) {
      const shown = new bootstrap.Toast(toast, { delay: 15000, autohide: true, animation: true });
      toast.addEventListener("hidden.bs.toast", () => toast.remove());
      shown.show();
    } else {
      toast.classList.add("show");
    }
    return toast;
  };

  kvw.copy = async function (element) {
    const text = element.getAttribute("data-copy");
    if (!text) return false;
    try {
      if (navigator.clipboard && window.isSecureContext) {
        await navigator.clipboard.writeText(text);
      } else {
        const area = document.createElement("textarea");
        area.value = text;
        area.readOnly = true;
        area.style.position = "fixed";
        area.style.left = "-9999px";
        document.body.appendChild(area);
        area.select();
        const done = document.execCommand("copy");
        area.remove();
        if (!done) throw new Error("copy");
      }
      kvw.showToast(element.getAttribute("data-copied") || "Copied to clipboard", "success");
      return true;
    } catch (error) {
      kvw.showToast("Copy failed", "danger");
      return false;
    }
  };

  // --- theme and zoom --------------------------------------------------------------------------------------

  kvw.set_theme = function (theme) {
    if (document.body) {
      document.body.setAttribute("data-bs-theme", theme);
      document.body.setAttribute("data-theme", theme);
    }
    for (const link of document.querySelectorAll("link[data-theme]")) link.disabled = link.getAttribute("data-theme") !== theme;
    localStorage.setItem("kvw-theme", theme);
  };

  kvw.switch_theme = function () {
    kvw.set_theme(document.body.getAttribute("data-bs-theme") === "dark" ? "light" : "dark");
  };

  kvw.switch_zoom = function (event) {
    const element = event && event.currentTarget;
    let value = (element && element.getAttribute && element.getAttribute("data-kvw-value")) || "";
    if (value === "normal") value = "";
    if (value) {
      document.documentElement.setAttribute("data-kvw-zoom", value);
      localStorage.setItem("kvw-zoom", value);
    } else {
      document.documentElement.removeAttribute("data-kvw-zoom");
      localStorage.removeItem("kvw-zoom");
    }
  };

  kvw.init_zoom = function () {
    if (document.body && document.body.hasAttribute("data-kvw-zoom")) return;
    const zoom = localStorage.getItem("kvw-zoom");
    if (zoom) document.documentElement.setAttribute("data-kvw-zoom", zoom);
  };

  // --- accordions and bindings -------------------------------------------------------------------------------

  kvw.init_accordions = function () {
    for (const element of document.querySelectorAll("[data-kvw-savestate][id]")) {
      const target = element.getAttribute("data-bs-target");
      const collapse = target ? document.querySelector(target) : null;
      if (!collapse) continue;
      const key = "kvw-accordion-" + element.id + "-" + collapse.id;
      const state = localStorage.getItem(key);
      if (window.bootstrap && bootstrap.Collapse && (state === "show" || state === "hide")) {
        const instance = bootstrap.Collapse.getOrCreateInstance(collapse, { toggle: false });
        if (state === "show") instance.show();
        else instance.hide();
      }
      collapse.addEventListener("show.bs.collapse", () => localStorage.setItem(key, "show"));
      collapse.addEventListener("hide.bs.collapse", () => localStorage.setItem(key, "hide"));
    }
  };

  function controlOf(element, selector) {
    return element.matches(selector) ? element : element.querySelector(selector);
  }

  kvw.apply_binding = function (trigger) {
    const group = trigger.getAttribute("data-bind-group");
    const action = trigger.getAttribute("data-bind-action");
    if (!group || !action) return;
    const box = controlOf(trigger, "input[type=checkbox]");
    const select = controlOf(trigger, "select");
    for (const target of document.querySelectorAll("[data-bind-group]")) {
      if (target === trigger || target.hasAttribute("data-bind-action")) continue;
      if (target.getAttribute("data-bind-group") !== group) continue;
      let visible = false;
      if (box) visible = box.checked;
      else if (select) {
        const names = (target.getAttribute("data-bind-name") || "").split(",").map((name) => name.trim());
        visible = select.value === target.id || names.includes(select.value);
      }
      if (action === "enabled") {
        for (const control of target.querySelectorAll("input, select, textarea, button")) control.disabled = !visible;
      } else {
        target.classList.toggle("d-none", !visible);
      }
    }
  };

  kvw.init_bindings = function () {
    const triggers = [];
    for (const trigger of document.querySelectorAll("[data-bind-action]")) {
      const control = controlOf(trigger, "input[type=checkbox]") || controlOf(trigger, "select");
      if (!control) continue;
      control.addEventListener("change", () => kvw.apply_binding(trigger));
      triggers.push(trigger);
    }
    for (const trigger of triggers) kvw.apply_binding(trigger);
  };

  // --- input masks ------------------------------------------------------------------------------------------

  const presets = {
    date: "99/99/9999",
    time: "00:00",
    datetime: "99/99/9999 00:00",
    phone: "(999) 999-9999",
    number: "999999.99",
    zip: "99999-9999",
  };

  function isDigit(c) {
    return c >= "0" && c <= "9";
  }
  function isLetter(c) {
    return c.toLowerCase() !== c.toUpperCase();
  }
  function isSeparator(c) {
    return c === "." || c === ",";
  }
  function slotKind(s) {
    if (s === "9") return "digit";
    if (s === "0" || s === "#") return "optional";
    if (s === "A") return "letter";
    if (s === "*") return "alnum";
    if (isSeparator(s)) return "separator";
    return "literal";
  }
  function fits(slot, c) {
    switch (slotKind(slot)) {
      case "digit":
      case "optional":
        return isDigit(c);
      case "letter":
        return isLetter(c);
      case "alnum":
        return isLetter(c) || isDigit(c);
      default:
        return false;
    }
  }

  function isTimePattern(pattern) {
    return /[hHmMsS]/.test(pattern) && /^[hHmMsS:\-.\s]*$/.test(pattern);
  }

  // The units and literals of a time pattern: [{unit: "h", size}, {literal: ":"}].
  function timeParts(pattern) {
    const parts = [];
    for (let i = 0; i < pattern.length; ) {
      const c = pattern[i];
      if (/[hHmMsS]/.test(c)) {
        let j = i;
        while (j < pattern.length && pattern[j] === c) j++;
        parts.push({ unit: c, size: j - i });
        i = j;
      } else {
        parts.push({ literal: c });
        i++;
      }
    }
    return parts;
  }

  // Whether digit d may stand at position index of a unit given what it took.
  function timeDigitFits(part, taken, d) {
    const n = Number(d);
    if (part.unit === "h") {
      if (taken.length === 0) return part.size >= 2 ? n <= 1 : n >= 1;
      if (taken === "0") return n >= 1;
      if (taken === "1") return n <= 2;
      return false;
    }
    if (part.unit === "H") {
      if (taken.length === 0) return n <= 2;
      return taken === "2" ? n <= 3 : true;
    }
    return taken.length === 0 ? n <= 5 : true;
  }

  // A unit holds two digits; a 12-hour hour whose first digit is 2..9 holds one.
  function unitTakesMore(part, taken) {
    if (taken.length >= 2) return false;
    return !(part.unit === "h" && taken.length === 1 && taken !== "0" && taken !== "1");
  }

  function maskTime(pattern, raw) {
    const parts = timeParts(pattern);
    const digits = raw.replace(/\D/g, "");
    let at = 0;
    let out = "";
    for (let p = 0; p < parts.length; p++) {
      const part = parts[p];
      if (part.literal !== undefined) {
        const unitFollows = parts.slice(p + 1).some((next) => next.unit !== undefined);
        if (at < digits.length && unitFollows) out += part.literal;
        continue;
      }
      let taken = "";
      while (at < digits.length && unitTakesMore(part, taken)) {
        const d = digits[at++];
        if (timeDigitFits(part, taken, d)) taken += d; // else dropped: the next digit tries this position
      }
      out += taken;
      if (at >= digits.length) break;
    }
    return out;
  }

  function unmask(pattern, value) {
    if (isTimePattern(pattern)) return value.replace(/\D/g, "");
    const separatorAt = [...pattern].findIndex(isSeparator);
    let raw = "";
    let slot = 0;
    for (const c of value) {
      if (slot >= pattern.length) break;
      if (isSeparator(c) && separatorAt >= 0 && slot <= separatorAt && !/[.,]/.test(raw)) {
        raw += c;
        slot = separatorAt + 1;
        continue;
      }
      while (slot < pattern.length && (slotKind(pattern[slot]) === "literal" || slotKind(pattern[slot]) === "separator")) {
        if (pattern[slot] === c) break;
        slot++;
      }
      if (slot >= pattern.length) break;
      if (pattern[slot] === c && !fits(pattern[slot], c)) {
        slot++;
        continue;
      }
      if (fits(pattern[slot], c)) {
        raw += c;
        slot++;
      }
    }
    return raw;
  }

  function mask(pattern, raw) {
    if (isTimePattern(pattern)) return maskTime(pattern, raw);
    const separatorAt = [...pattern].findIndex(isSeparator);
    let integer = raw;
    let separator = "";
    let fraction = "";
    const cut = raw.search(/[.,]/);
    if (separatorAt >= 0 && cut >= 0) {
      integer = raw.slice(0, cut);
      separator = raw[cut];
      fraction = raw.slice(cut + 1).replace(/[.,]/g, "");
    }
    let part = integer;
    let inFraction = false;
    let at = 0;
    let out = "";
    for (let slot = 0; slot < pattern.length; ) {
      const s = pattern[slot];
      const kind = slotKind(s);
      if (kind === "separator") {
        if (separator && !inFraction) {
          out += separator;
          part = fraction;
          at = 0;
          inFraction = true;
        }
        slot++;
        continue;
      }
      if (at >= part.length) {
        if (!inFraction && separator && separatorAt > slot) {
          slot = separatorAt;
          continue;
        }
        break;
      }
      if (kind === "literal") {
        out += s;
        slot++;
        continue;
      }
      const c = part[at];
      if (fits(s, c)) {
        out += c;
        slot++;
        at++;
      } else if (kind === "optional") {
        slot++;
      } else {
        at++;
      }
    }
    return out;
  }

  kvw.mask = mask;
  kvw.unmask = unmask;

  function patternOf(input) {
    const value = input.getAttribute("data-mask") || "";
    return presets[value] || value;
  }

  function isRawChar(c) {
    return isDigit(c) || isLetter(c) || isSeparator(c);
  }

  kvw.apply_mask = function (input) {
    if (input._kvwMasked) return;
    input._kvwMasked = true;
    const pattern = patternOf(input);
    if (!pattern) return;
    input.value = mask(pattern, unmask(pattern, input.value));
    if (!/[A*]/.test(pattern) && !input.hasAttribute("inputmode")) input.setAttribute("inputmode", "numeric");
    input.addEventListener("input", () => {
      const old = input.value;
      const caret = input.selectionStart === null ? old.length : input.selectionStart;
      const atEnd = caret >= old.length;
      const masked = mask(pattern, unmask(pattern, old));
      if (masked === old) return;
      input.value = masked;
      if (atEnd) {
        input.setSelectionRange(masked.length, masked.length);
        return;
      }
      const before = unmask(pattern, old.slice(0, caret)).length;
      let position = 0;
      let counted = 0;
      while (position < masked.length && counted < before) {
        if (isRawChar(masked[position])) counted++;
        position++;
      }
      while (position < masked.length && !isRawChar(masked[position])) position++;
      input.setSelectionRange(position, position);
    });
  };

  kvw.init_masks = function () {
    for (const input of document.querySelectorAll("input[data-mask]")) kvw.apply_mask(input);
  };

  // --- confirmation ----------------------------------------------------------------------------------------

  let replaying = false;

  kvw.confirm = function (message) {
    let dialog = document.getElementById("kvw-confirm-modal");
    if (!dialog) {
      dialog = document.createElement("div");
      dialog.id = "kvw-confirm-modal";
      dialog.className = "modal fade";
      dialog.setAttribute("tabindex", "-1");
      dialog.setAttribute("aria-hidden", "true");
      dialog.innerHTML =
        '<div class="modal-dialog modal-dialog-centered modal-sm"><div class="modal-content">' +
        '<div class="modal-body h6 p-4 pb-0"></div>' +
        '<div class="modal-footer border-0 pt-2">' +
        '<button type="button" class="btn btn-secondary" data-kvw-confirm-no>No</button>' +
        '<button type="button" class="btn btn-primary" data-kvw-confirm-yes>Yes</button>' +
        "</div></div></div>";
      document.body.appendChild(dialog);
    }
    dialog.querySelector(".modal-body").textContent = message;
    const modal =
      window.bootstrap && bootstrap.Modal
        ? bootstrap.Modal.getOrCreateInstance(dialog, { backdrop: "static", keyboard: false })
        : null;
    return new Promise((resolve) => {
      const yes = dialog.querySelector("[data-kvw-confirm-yes]");
      const no = dialog.querySelector("[data-kvw-confirm-no]");
      const answer = (value) => {
        document.removeEventListener("keydown", onKey, true);
        yes.onclick = null;
        no.onclick = null;
        // An answer given while the dialog still opens hides it once open.
        const hide = () => {
          dialog._kvwClosing = true;
          dialog.addEventListener("hidden.bs.modal", () => (dialog._kvwClosing = false), { once: true });
          modal.hide();
        };
        if (modal && dialog._kvwOpening) dialog.addEventListener("shown.bs.modal", hide, { once: true });
        else if (modal) hide();
        else dialog.classList.remove("show");
        resolve(value);
      };
      const onKey = (event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          answer(true);
        } else if (event.key === "Escape") {
          event.preventDefault();
          answer(false);
        }
      };
      yes.onclick = () => answer(true);
      no.onclick = () => answer(false);
      document.addEventListener("keydown", onKey, true);
      if (modal) {
        // A dialog still closing from the last question opens once closed.
        const show = () => {
          dialog._kvwOpening = true;
          dialog.addEventListener("shown.bs.modal", () => (dialog._kvwOpening = false), { once: true });
          modal.show();
        };
        if (dialog._kvwClosing) dialog.addEventListener("hidden.bs.modal", () => setTimeout(show, 0), { once: true });
        else show();
      } else {
        dialog.classList.add("show");
      }
    });
  };

  document.addEventListener(
    "click",
    (event) => {
      if (replaying) return;
      const element = event.target && event.target.closest ? event.target.closest("[data-kvw-confirm]") : null;
      if (!element || !element.getAttribute("data-kvw-confirm")) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      kvw.confirm(element.getAttribute("data-kvw-confirm")).then((yes) => {
        if (!yes) return;
        replaying = true;
        try {
          element.click();
        } finally {
          replaying = false;
        }
      });
    },
    true
  );

  // --- start-up ----------------------------------------------------------------------------------------------

  document.addEventListener("DOMContentLoaded", () => {
    const label = document.querySelector(".version");
    if (label) label.append(" js: " + version);
    kvw.init_accordions();
    kvw.init_bindings();
    kvw.init_masks();
  });

  function init() {
    for (const form of document.querySelectorAll("form")) {
      form.addEventListener("reset", () => {
        setTimeout(() => {
          for (const control of form.querySelectorAll("input, select, textarea"))
            control.dispatchEvent(new Event("input", { bubbles: true }));
        }, 0);
      });
    }
    reload_elements = Array.from(document.querySelectorAll("[data-kvw-refresh-url]"));
    if (reload_elements.length > 0) {
      const body = document.body;
      interval = body.hasAttribute("data-kvw-refresh-interval")
        ? parseInt(body.getAttribute("data-kvw-refresh-interval"), 10) * 1000
        : 1000;
      if (interval > 0) setInterval(reloadElements, interval);
    }
    kvw.interactive = document.body.hasAttribute("data-kvw-interactive");
    if (kvw.interactive) kvw.attach(window.location.href.replace(/^http/, "ws"));
  }

  window.addEventListener("load", init);
})();
