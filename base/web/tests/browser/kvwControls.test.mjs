// The preview window (kvwPreviews.js) and the lookup controls
// (kvw-controls.js) in chromium, on pages of this test's server written with
// the attributes the C++ renderers write.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launch, open, skip, startServer } from "./kvBrowserTesting.mjs";

// A 1x1 PNG.
const png = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC",
  "base64");

const head = `<!DOCTYPE html><html><head><meta charset="UTF-8">
<link rel="stylesheet" href="/assets/bootstrap.min.css">
<link rel="stylesheet" href="/assets/kvwPreviews.css"><link rel="stylesheet" href="/assets/kvw-controls.css">
<script src="/assets/bootstrap.bundle.min.js"></script>
<script src="/assets/kvwPreviews.js" defer></script><script src="/assets/kvw-controls.js" defer></script>`;

const previews = `${head}
<script type="application/json" id="kvw-preview-config">{"close":"\u0625\u063a\u0644\u0627\u0642","download":"Download","open":"Open","loading":"Loading...","unsupported":"No preview","failed":"Failed"}</script>
</head><body>
<a id="img" href="/f/a.png?inline=1" data-kvw-preview-url="/f/a.png?inline=1" data-kvw-preview-name="a.png" data-kvw-preview-mime="image/png" data-kvw-preview-size="70 B" data-kvw-preview-download="/f/a.png?download=1">a.png</a>
<a id="txt" href="/f/n.txt?inline=1" data-kvw-preview-url="/f/n.txt?inline=1" data-kvw-preview-name="n.txt">n.txt</a>
<a id="bin" href="/f/x.bin" data-kvw-preview-url="/f/x.bin" data-kvw-preview-name="x.bin" data-kvw-preview-mime="application/octet-stream">x.bin</a>
<script>document.addEventListener("shown.bs.modal", () => (window.previewShown = true));
document.addEventListener("hidden.bs.modal", () => (window.previewHidden = true));</script>
</body></html>`;

const controls = `${head}</head><body><form id="f" action="/post">
<div class="input-group"><input id="in1" name="customer" class="form-control kvw-lookup-input" autocomplete="off" value=""
 data-field-name="customer_id" data-field-value="" data-fetch-url="/lookup" data-debounce-delay="50" data-min-length="2"
 data-cache-size="2" aria-controls="in1_list">
<div class="dropdown-menu" id="in1_list" role="menu" aria-labelledby="in1"></div></div>
<div><div role="listbox" id="l1" class="form-control list-view list-group-flush kvw-lookup-list" tabindex="0" data-post-mode="CheckedAsJSON" data-field-value="">
<div class="kvw-list-item checked" data-id="a" role="option"><span class="kvw-list-item-text text-truncate">A</span></div>
<div class="kvw-list-item" data-id="b" role="option"><span class="kvw-list-item-text text-truncate">B &lt;b&gt;</span></div>
</div><input type="hidden" class="kvw-lookup-list-value" name="schedules" value="[&quot;a&quot;]"></div>
</form></body></html>`;

let web;
let browser;

// Waits for the preview window to be shown whole (Bootstrap's "shown"
// event), then closes it by its button and waits for it to be hidden
// ("hidden"; Bootstrap ignores a new show until then).
async function closePreview(tab) {
  await tab.waitForFunction(() => window.previewShown === true, { polling: 100 });
  await tab.evaluate(() => (window.previewShown = false));
  await tab.$eval("#kvw-preview-modal .kvw-preview-close", (button) => button.click());
  await tab.waitForFunction(() => window.previewHidden === true, { polling: 100 });
  await tab.evaluate(() => (window.previewHidden = false));
}

const lookups = [];

before(async () => {
  web = await startServer({
    "/previews": previews,
    "/controls": controls,
    "/f/a.png": (request, response) => response.writeHead(200, { "Content-Type": "image/png" }).end(png),
    "/f/n.txt": (request, response) =>
      response.writeHead(200, { "Content-Type": "text/plain" }).end("line <b>one</b>\nline two"),
    "/lookup": (request, response, body, url) => {
      lookups.push(url.searchParams.get("filter"));
      const items = [{ id: "1", name: "abc <i>" }, ["abd", "2"]];
      response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(items));
    },
  });
  if (!skip) browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (web) await new Promise((resolve) => web.server.close(resolve));
});

test("a preview opens images, shows text as text and says what it cannot show", { skip }, async () => {
  const tab = await open(browser, web.base + "/previews");
  await tab.click("#img");
  await tab.waitForSelector("#kvw-preview-modal.show img.kvw-preview-image");
  assert.equal(await tab.$eval("#kvw-preview-modal .modal-title", (e) => e.textContent), "a.png");
  assert.equal(await tab.$eval("#kvw-preview-modal .kvw-preview-close", (e) => e.textContent), "\u0625\u063a\u0644\u0627\u0642");
  assert.match(await tab.$eval(".kvw-preview-download", (e) => e.href), /\/f\/a\.png\?download=1$/);
  await tab.waitForFunction(() => document.querySelector(".kvw-preview-image").naturalWidth === 1, { polling: 100 });
  assert.equal(tab.url(), web.base + "/previews", "the link was not followed");
  await closePreview(tab);

  await tab.click("#txt");
  await tab.waitForSelector("#kvw-preview-modal.show pre.kvw-preview-text");
  assert.equal(await tab.$eval("pre.kvw-preview-text", (e) => e.textContent), "line <b>one</b>\nline two");
  assert.equal(await tab.$$eval("pre.kvw-preview-text b", (list) => list.length), 0);
  assert.equal(await tab.$eval(".kvw-preview-download", (e) => e.hidden), true, "no download address");
  await closePreview(tab);

  await tab.click("#bin");
  await tab.waitForSelector("#kvw-preview-modal.show .kvw-preview-message");
  assert.equal(await tab.$eval(".kvw-preview-message", (e) => e.textContent), "No preview");
  assert.deepEqual(tab.errors, []);
});

test("a lookup input suggests what its address answers and keeps the chosen id", { skip }, async () => {
  const tab = await open(browser, web.base + "/controls");
  await tab.type("#in1", "a");
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.deepEqual(lookups, [], "shorter than the minimum length");
  await tab.type("#in1", "b");
  await tab.waitForSelector("#in1_list.show .kvw-lookup-item");
  assert.deepEqual(await tab.$$eval("#in1_list .kvw-lookup-item", (l) => l.map((e) => e.textContent)), ["abc <i>", "abd"]);
  assert.equal(await tab.$$eval("#in1_list i", (l) => l.length), 0, "answers are text");
  await tab.click("#in1_list .kvw-lookup-item:last-child");
  assert.equal(await tab.$eval("#in1", (e) => e.value), "abd");
  assert.equal(await tab.$eval("#in1", (e) => e.getAttribute("data-field-value")), "2");
  const data = await tab.evaluate(() => {
    const d = {};
    document.getElementById("in1").setJSON(d);
    return d;
  });
  assert.deepEqual(data, { customer_id: "2" });
  assert.deepEqual(lookups, ["ab"]);
  assert.deepEqual(tab.errors, []);
});

test("a lookup list checks by click and posts the checked ids as an array", { skip }, async () => {
  const tab = await open(browser, web.base + "/controls");
  await tab.click('#l1 [data-id="b"]');
  const hidden = () => tab.$eval("input[name=schedules]", (e) => e.value);
  assert.equal(await hidden(), '["a","b"]');
  await tab.click('#l1 [data-id="a"]');
  assert.equal(await hidden(), '["b"]');
  assert.equal(await tab.$eval('#l1 [data-id="b"]', (e) => e.getAttribute("aria-selected")), "true");
  const data = await tab.evaluate(() => {
    const d = {};
    document.querySelector("input[name=schedules]").setJSON(d);
    return d;
  });
  assert.deepEqual(data, { schedules: ["b"] });
  assert.deepEqual(tab.errors, []);
});
