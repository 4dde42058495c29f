// kvw-controls: the browser side of the lookup input and the lookup list.
// - input.kvw-lookup-input: suggestions while typing, from the page's data
//   list (data-datalist-id) or from data-fetch-url?filter=<text> (a JSON
//   array of {id, name} objects, [name, id] pairs or texts), debounced by
//   data-debounce-delay, from data-min-length characters, the last
//   data-cache-size answers kept. A choice fills the input, keeps its id for
//   data-field-name and goes to data-select-action + id when there is one.
// - .kvw-lookup-list: items picked (active) and checked by click, removed by
//   their delete button; the hidden input after the list holds what the form
//   posts, by data-post-mode (AllAsJSON, CheckedAsJSON, AllPairsAsJSON,
//   CheckedPairsAsJSON), and posts it as an array in JSON forms.
// Texts from answers are set as text, never as markup.
(function () {
  "use strict";

  function parseItems(json) {
    if (!Array.isArray(json)) return [];
    return json.map((entry) => {
      if (Array.isArray(entry)) return { name: String(entry[0]), id: String(entry.length > 1 ? entry[1] : entry[0]) };
      if (entry && typeof entry === "object") {
        const name = entry.name ?? entry.title ?? entry.caption ?? entry.value ?? entry.id;
        const id = entry.id ?? entry.value ?? name;
        return { name: String(name), id: String(id) };
      }
      return { name: String(entry), id: String(entry) };
    });
  }

  function dataListItems(id) {
    const list = document.getElementById(id);
    if (!list) return [];
    return Array.from(list.querySelectorAll("option")).map((o) => ({
      name: o.value,
      id: o.getAttribute("data-id") || o.value,
    }));
  }

  // --- the lookup input ----------------------------------------------------------------------------------

  function initInput(input) {
    if (input._kvwLookup) return;
    const state = { cache: new Map(), timer: 0, selected: input.getAttribute("data-field-value") || "", seq: 0 };
    input._kvwLookup = state;
    const menu = document.getElementById(input.getAttribute("aria-controls") || "");
    const group = input.closest(".input-group");
    const delay = parseInt(input.getAttribute("data-debounce-delay") || "300", 10);
    const minLength = parseInt(input.getAttribute("data-min-length") || "2", 10);
    const cacheSize = parseInt(input.getAttribute("data-cache-size") || "32", 10);
    const listID = input.getAttribute("data-datalist-id");
    const fetchURL = input.getAttribute("data-fetch-url");
    const fieldName = input.getAttribute("data-field-name");

    const busy = (on) => group && group.classList.toggle("kvw-busy", on);
    const hide = () => menu && menu.classList.remove("show");

    function remember(filter, items) {
      state.cache.set(filter, items);
      while (state.cache.size > Math.max(cacheSize, 0)) state.cache.delete(state.cache.keys().next().value);
    }

    function choose(item) {
      input.value = item.name;
      state.selected = item.id;
      input.setAttribute("data-field-value", item.id);
      hide();
      input.dispatchEvent(new CustomEvent("kvw-lookup-select", { bubbles: true, detail: item }));
      const action = input.getAttribute("data-select-action");
      if (action) window.location.href = action + encodeURIComponent(item.id);
    }

    function show(items) {
      if (!menu) return;
      menu.replaceChildren();
      for (const item of items) {
        const button = document.createElement("button");
        button.type = "button";
        button.className = "dropdown-item kvw-lookup-item";
        button.textContent = item.name;
        button.dataset.id = item.id;
        button.addEventListener("click", () => choose(item));
        menu.appendChild(button);
      }
      menu.classList.toggle("show", items.length > 0);
    }

    function lookup(search) {
      const filter = input.value;
      if (filter.length < minLength) return hide();
      if (listID) {
        const f = filter.toLowerCase();
        return show(dataListItems(listID).filter((item) => item.name.toLowerCase().includes(f)));
      }
      if (!fetchURL) return;
      const key = (search ? "1:" : "0:") + filter;
      if (state.cache.has(key)) return show(state.cache.get(key));
      const seq = ++state.seq;
      busy(true);
      const url = fetchURL + (fetchURL.includes("?") ? "&" : "?") + "filter=" + encodeURIComponent(filter) +
        (search ? "&search=true" : "");
      fetch(url, { credentials: "same-origin", headers: { Accept: "application/json" } })
        .then((reply) => reply.json())
        .then((json) => {
          const items = parseItems(json);
          remember(key, items);
          if (seq === state.seq) show(items);
        })
        .catch((error) => console.log("kvw-controls: " + error))
        .finally(() => seq === state.seq && busy(false));
    }

    input.addEventListener("input", () => {
      state.selected = "";
      clearTimeout(state.timer);
      state.timer = setTimeout(() => lookup(false), delay);
    });
    input.addEventListener("keydown", (event) => {
      if (event.key === "Escape") hide();
      if (event.key === "Enter" && !input.form) {
        event.preventDefault();
        lookup(true);
      }
    });
    document.addEventListener("click", (event) => {
      if (group && !group.contains(event.target)) hide();
    });
    if (fieldName) input.setJSON = (data) => (data[fieldName] = state.selected);
  }

  // --- the lookup list -----------------------------------------------------------------------------------

  function listValue(list) {
    const mode = list.getAttribute("data-post-mode") || "CheckedAsJSON";
    const checkedOnly = mode.startsWith("Checked");
    const pairs = mode.includes("Pairs");
    const result = [];
    for (const item of list.querySelectorAll(".kvw-list-item")) {
      if (checkedOnly && !item.classList.contains("checked")) continue;
      const id = item.getAttribute("data-id") || "";
      const text = item.querySelector(".kvw-list-item-text");
      result.push(pairs ? { id: id, name: text ? text.textContent : "" } : id);
    }
    return result;
  }

  function hiddenOf(list) {
    const next = list.parentElement ? list.parentElement.querySelector(".kvw-lookup-list-value") : null;
    return next;
  }

  function updateList(list) {
    const hidden = hiddenOf(list);
    if (hidden) hidden.value = JSON.stringify(listValue(list));
    list.dispatchEvent(new CustomEvent("kvw-lookup-change", { bubbles: true }));
  }

  function toggleChecked(item) {
    const on = !item.classList.contains("checked");
    item.classList.toggle("checked", on);
    item.setAttribute("aria-selected", on ? "true" : "false");
  }

  function addItem(list, entry) {
    const item = document.createElement("div");
    item.className = "kvw-list-item";
    item.setAttribute("role", "option");
    item.dataset.id = entry.id;
    if (list.getAttribute("data-show-check") === "true") {
      const check = document.createElement("button");
      check.type = "button";
      check.className = "kvw-lookup-list-check";
      check.title = "Check";
      check.setAttribute("aria-label", "Check");
      item.appendChild(check);
    }
    const text = document.createElement("span");
    text.className = "kvw-list-item-text text-truncate";
    text.textContent = entry.name;
    item.appendChild(text);
    if (list.getAttribute("data-show-delete") === "true") {
      const remove = document.createElement("button");
      remove.type = "button";
      remove.className = "kvw-lookup-list-delete btn btn-sm btn-close";
      remove.title = "Remove";
      remove.setAttribute("aria-label", "Remove");
      item.appendChild(remove);
    }
    list.appendChild(item);
  }

  function initList(list) {
    if (list._kvwLookup) return;
    list._kvwLookup = true;
    const listID = list.getAttribute("data-datalist-id");
    const fetchURL = list.getAttribute("data-fetch-url");
    if (listID && !list.querySelector(".kvw-list-item")) for (const entry of dataListItems(listID)) addItem(list, entry);
    else if (fetchURL && !list.querySelector(".kvw-list-item"))
      fetch(fetchURL + (fetchURL.includes("?") ? "&" : "?") + "filter=", { credentials: "same-origin" })
        .then((reply) => reply.json())
        .then((json) => {
          for (const entry of parseItems(json)) addItem(list, entry);
          updateList(list);
        })
        .catch((error) => console.log("kvw-controls: " + error));

    list.addEventListener("click", (event) => {
      const item = event.target.closest(".kvw-list-item");
      if (!item || !list.contains(item)) return;
      if (event.target.closest(".kvw-lookup-list-delete")) {
        item.remove();
      } else if (event.target.closest(".kvw-lookup-list-check") || list.getAttribute("data-show-check") !== "true") {
        toggleChecked(item);
      } else {
        for (const other of list.querySelectorAll(".kvw-list-item.active")) other.classList.remove("active");
        item.classList.add("active");
        const action = list.getAttribute("data-select-action");
        if (action) window.location.href = action + encodeURIComponent(item.getAttribute("data-id") || "");
      }
      updateList(list);
    });
    list.addEventListener("keydown", (event) => {
      if (event.key !== " " && event.key !== "Enter") return;
      const item = event.target.closest(".kvw-list-item") || list.querySelector(".kvw-list-item.active");
      if (!item) return;
      event.preventDefault();
      toggleChecked(item);
      updateList(list);
    });
    const hidden = hiddenOf(list);
    if (hidden) hidden.setJSON = (data) => (data[hidden.name] = listValue(list));
  }

  function init(root) {
    for (const input of (root || document).querySelectorAll("input.kvw-lookup-input")) initInput(input);
    for (const list of (root || document).querySelectorAll(".kvw-lookup-list")) initList(list);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", () => init());
  else init();
  window.kvwControls = { init: init, listValue: listValue };
})();
