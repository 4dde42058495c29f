// kvwPreviews: opens the file of a preview trigger (an element with
// data-kvw-preview-url) in a window of the page instead of following the
// link. Reads data-kvw-preview-name, -mime, -size, -download and -kind, and
// the texts of the "kvw-preview-config" JSON script. Every file text is shown
// as text, never as markup.
(function () {
  "use strict";
  const defaults = {
    close: "Close",
    download: "Download",
    open: "Open in a new tab",
    loading: "Loading...",
    unsupported: "This file type cannot be previewed",
    failed: "Failed to load the file",
  };
  let texts = null;
  let modal = null;

  function config() {
    if (texts) return texts;
    texts = Object.assign({}, defaults);
    const script = document.getElementById("kvw-preview-config");
    if (script) {
      try {
        Object.assign(texts, JSON.parse(script.textContent));
      } catch (error) {
        console.log("kvwPreviews: " + error);
      }
    }
    return texts;
  }

  const extensions = {
    image: /\.(png|jpe?g|gif|webp|bmp|ico|avif)$/i,
    video: /\.(mp4|webm|ogv|mov|m4v)$/i,
    audio: /\.(mp3|wav|ogg|oga|m4a|flac|aac)$/i,
    pdf: /\.pdf$/i,
    text: /\.(txt|log|csv|json|md|ini|conf|sql|xml|ya?ml)$/i,
  };

  // The kind of a trigger: its own, else from the MIME type, else from the
  // name's extension.
  function kindOf(kind, mime, name) {
    if (kind && kind !== "auto") return kind;
    const m = (mime || "").toLowerCase();
    if (m.startsWith("image/") && !m.includes("svg")) return "image";
    if (m.startsWith("video/")) return "video";
    if (m.startsWith("audio/")) return "audio";
    if (m.includes("pdf")) return "pdf";
    if (m.startsWith("text/") || m.includes("json")) return "text";
    for (const [k, re] of Object.entries(extensions)) if (re.test(name || "")) return k;
    return "other";
  }

  function element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function ensureModal() {
    if (modal) return modal;
    const t = config();
    const root = element("div", { class: "modal fade kvw-preview-modal", id: "kvw-preview-modal", tabindex: "-1" });
    root.innerHTML =
      '<div class="modal-dialog modal-xl modal-dialog-centered modal-dialog-scrollable"><div class="modal-content">' +
      '<div class="modal-header"><h5 class="modal-title text-truncate"></h5><span class="kvw-preview-size text-muted mx-2"></span>' +
      '<button type="button" class="btn-close" data-bs-dismiss="modal"></button></div>' +
      '<div class="modal-body kvw-preview-body"></div>' +
      '<div class="modal-footer"><a class="btn btn-outline-primary kvw-preview-download"></a>' +
      '<a class="btn btn-outline-secondary kvw-preview-open" target="_blank" rel="noopener"></a>' +
      '<button type="button" class="btn btn-secondary kvw-preview-close" data-bs-dismiss="modal"></button></div></div></div>';
    root.querySelector(".btn-close").setAttribute("aria-label", t.close);
    root.querySelector(".kvw-preview-download").textContent = t.download;
    root.querySelector(".kvw-preview-open").textContent = t.open;
    root.querySelector(".kvw-preview-close").textContent = t.close;
    root.addEventListener("hidden.bs.modal", () => {
      root.querySelector(".kvw-preview-body").replaceChildren();
    });
    document.body.appendChild(root);
    modal = root;
    return modal;
  }

  function show(root) {
    if (window.bootstrap && bootstrap.Modal) bootstrap.Modal.getOrCreateInstance(root).show();
    else root.style.display = "block";
  }

  function fill(body, kind, url) {
    const t = config();
    const message = (text, style) => element("div", { class: "kvw-preview-message text-" + style }, text);
    switch (kind) {
      case "image": {
        const img = element("img", { class: "kvw-preview-image img-fluid", alt: "" });
        img.addEventListener("error", () => body.replaceChildren(message(t.failed, "danger")));
        img.src = url;
        body.replaceChildren(img);
        return;
      }
      case "video":
      case "audio": {
        const media = element(kind, { class: "kvw-preview-" + kind, controls: "" });
        media.addEventListener("error", () => body.replaceChildren(message(t.failed, "danger")));
        media.src = url;
        body.replaceChildren(media);
        return;
      }
      case "pdf":
        body.replaceChildren(element("iframe", { class: "kvw-preview-pdf", src: url, title: "PDF" }));
        return;
      case "text":
        body.replaceChildren(message(t.loading, "muted"));
        fetch(url, { credentials: "same-origin" })
          .then((reply) => {
            if (!reply.ok) throw new Error(String(reply.status));
            return reply.text();
          })
          .then((text) => body.replaceChildren(element("pre", { class: "kvw-preview-text" }, text)))
          .catch(() => body.replaceChildren(message(t.failed, "danger")));
        return;
      default:
        body.replaceChildren(message(t.unsupported, "muted"));
    }
  }

  function open(trigger) {
    const url = trigger.getAttribute("data-kvw-preview-url");
    if (!url) return false;
    const name = trigger.getAttribute("data-kvw-preview-name") || "";
    const download = trigger.getAttribute("data-kvw-preview-download") || "";
    const kind = kindOf(trigger.getAttribute("data-kvw-preview-kind"), trigger.getAttribute("data-kvw-preview-mime"), name);
    const root = ensureModal();
    // A window still closing takes no new file until it is hidden.
    if (!root.classList.contains("show") && getComputedStyle(root).display !== "none") {
      root.addEventListener("hidden.bs.modal", () => open(trigger), { once: true });
      return true;
    }
    root.querySelector(".modal-title").textContent = name;
    root.querySelector(".kvw-preview-size").textContent = trigger.getAttribute("data-kvw-preview-size") || "";
    const downloadLink = root.querySelector(".kvw-preview-download");
    downloadLink.hidden = !download;
    if (download) downloadLink.href = download;
    root.querySelector(".kvw-preview-open").href = url;
    root.dataset.kind = kind;
    fill(root.querySelector(".kvw-preview-body"), kind, url);
    show(root);
    return true;
  }

  document.addEventListener("click", (event) => {
    if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const trigger = event.target.closest ? event.target.closest("[data-kvw-preview-url]") : null;
    if (trigger && open(trigger)) event.preventDefault();
  });

  window.kvwPreview = { open: open, kindOf: kindOf };
})();
