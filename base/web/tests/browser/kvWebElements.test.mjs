// The browser runtime (web-elements.js and its style sheet) in a real
// browser: Debian's chromium, headless, driven by puppeteer-core from Node's
// test runner. Pages are served by a small server of this test: the golden
// pages the Bootstrap renderer wrote, and short pages for single behaviours.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../../../..");
const chromium = process.env.KV_CHROMIUM || "/usr/bin/chromium";
const skip = fs.existsSync(chromium) ? false : "chromium is not installed";

const assets = {
  "web-elements.js": path.join(root, "base/web/browser/kvWebElements.js"),
  "web-elements.css": path.join(root, "base/web/browser/kvWebElements.css"),
  "sha256.min.js": path.join(root, "node_modules/js-sha256/build/sha256.min.js"),
  "bootstrap.min.css": path.join(root, "node_modules/bootstrap/dist/css/bootstrap.min.css"),
  "bootstrap.rtl.min.css": path.join(root, "node_modules/bootstrap/dist/css/bootstrap.rtl.min.css"),
  "bootstrap.bundle.min.js": path.join(root, "node_modules/bootstrap/dist/js/bootstrap.bundle.min.js"),
  "bootstrap-icons.min.css": path.join(root, "node_modules/bootstrap-icons/font/bootstrap-icons.min.css"),
};

function page(body, { bodyAttributes = "", sha = true } = {}) {
  return `<!DOCTYPE html>
<html lang="en"><head><meta charset="UTF-8"><title>t</title>
${sha ? '<script src="/assets/sha256.min.js"></script>' : ""}
<script src="/assets/web-elements.js"></script>
<link rel="stylesheet" href="/assets/web-elements.css">
<link rel="stylesheet" href="/assets/bootstrap.min.css">
<script src="/assets/bootstrap.bundle.min.js" defer></script>
</head><body ${bodyAttributes}>${body}</body></html>`;
}

const formBody = `
<form id="f" method="post" action="/post" onsubmit="kvw.formPost(event)">
  <input name="items[0][name]" value="apple">
  <input name="items[0][qty]" value="2">
  <input name="user" value="ann">
  <input type="password" name="pw" data-token="tok" value="secret">
  <input type="password" name="plain" value="typed">
  <button id="send" type="submit" data-action="save">Send</button>
</form>
<div id="toast-container"></div>`;

const pages = {
  "/form": page(formBody),
  "/form-own-sha": page(formBody, { sha: false }),
  "/masks": page('<input id="t" data-mask="hh:mm"><input id="n" data-mask="number">'),
  "/confirm": page(
    '<button id="b" data-kvw-confirm="Sure?" onclick="window.clicks = (window.clicks || 0) + 1">Go</button>'
  ),
  "/blocks": page('<div id="blk" data-kvw-refresh-url="/block">init</div>'),
  "/blocks-off": page('<div id="blk" data-kvw-refresh-url="/block0">init</div>', {
    bodyAttributes: 'data-kvw-refresh-interval="0"',
  }),
  "/golden": fs.readFileSync(path.join(root, "base/web/tests/golden/bs_page_ltr.html"), "utf8"),
};

const posts = [];
const counts = { "/block": 0, "/block0": 0 };
let server;
let browser;
let base;

before(async () => {
  server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://x");
    if (url.pathname.startsWith("/assets/")) {
      const file = assets[url.pathname.slice("/assets/".length)];
      if (!file) return response.writeHead(404).end();
      const type = file.endsWith(".js") ? "text/javascript" : "text/css";
      return response.writeHead(200, { "Content-Type": type }).end(fs.readFileSync(file));
    }
    if (pages[url.pathname]) return response.writeHead(200, { "Content-Type": "text/html" }).end(pages[url.pathname]);
    if (url.pathname in counts) {
      counts[url.pathname]++;
      if (request.headers["if-none-match"] === '"v1"') return response.writeHead(304).end();
      return response.writeHead(200, { ETag: '"v1"', "Content-Type": "text/html" }).end("A1");
    }
    if (url.pathname === "/post" && request.method === "POST") {
      let text = "";
      request.on("data", (chunk) => (text += chunk));
      request.on("end", () => {
        posts.push({ headers: request.headers, body: JSON.parse(text) });
        response.writeHead(200, { "Content-Type": "application/json" });
        response.end('{"type": "success", "message": "saved <b>ok</b>"}');
      });
      return;
    }
    response.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  if (skip) return;
  const puppeteer = (await import("puppeteer-core")).default;
  const args = ["--disable-dev-shm-usage", "--disable-gpu"];
  // Only a browser started by root needs this; the runner drops root first.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    userDataDir: path.join(process.env.KV_BROWSER_TMP || process.env.HOME || "/tmp", "profile"),
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
});

async function open(route) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.goto(base + route, { waitUntil: "load" });
  return tab;
}

async function waitFor(predicate, what, timeout = 10000) {
  const start = Date.now();
  while (!predicate()) {
    if (Date.now() - start > timeout) throw new Error("timed out waiting for " + what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const sha256 = (text) => crypto.createHash("sha256").update(text, "utf8").digest("hex");

test("a form posts nested JSON with the header and hashes only token passwords", { skip }, async () => {
  for (const route of ["/form", "/form-own-sha"]) {
    const tab = await open(route);
    const before = posts.length;
    await tab.click("#send");
    await waitFor(() => posts.length > before, "the post");
    const { headers, body } = posts[posts.length - 1];
    assert.equal(headers["x-form-submit"], "json");
    assert.match(headers["content-type"], /^application\/json/);
    assert.ok(Array.isArray(body.items), route);
    assert.deepEqual(body.items[0], { name: "apple", qty: "2" });
    assert.equal(body.user, "ann");
    assert.equal(body.pw, sha256("secret-tok"), route);
    assert.equal(body.plain, "typed");
    assert.equal(body.action, "save");
    // The reply's message is shown as a toast, its markup as text.
    await tab.waitForSelector("#toast-container .toast-body");
    const toast = await tab.$eval("#toast-container .toast-body", (e) => [e.textContent, e.querySelector("b")]);
    assert.deepEqual(toast, ["saved <b>ok</b>", null]);
    await tab.close();
  }
});

test("the runtime's own SHA-256 agrees with sha256sum", { skip }, async () => {
  const tab = await open("/form-own-sha");
  const samples = ["", "abc", "secret-tok", "كلمة سر-τ", "x".repeat(1000)];
  for (const text of samples) {
    const own = await tab.evaluate((t) => [typeof window.sha256, kvw.sha256(t)], text);
    const expected = execFileSync("sha256sum", { input: Buffer.from(text, "utf8") }).toString().split(" ")[0];
    assert.deepEqual(own, ["undefined", expected], text);
  }
  await tab.close();
});

test("masks follow the typed digits", { skip }, async () => {
  const tab = await open("/masks");
  const typed = async (selector, keys) => {
    const shown = [];
    for (const key of keys) {
      await tab.type(selector, key);
      shown.push(await tab.$eval(selector, (e) => e.value));
    }
    return shown;
  };
  assert.deepEqual(await typed("#t", ["1", "3", "2", "3", "5"]), ["1", "1", "12", "12:3", "12:35"]);
  assert.deepEqual(await typed("#n", ["1", "2", ",", "5"]), ["1", "12", "12,", "12,5"]);
  assert.equal(await tab.$eval("#n", (e) => e.getAttribute("inputmode")), "numeric");
  await tab.close();
});

test("a confirmed click goes through once and a refused one not at all", { skip }, async () => {
  const tab = await open("/confirm");
  await tab.click("#b");
  await tab.waitForSelector("#kvw-confirm-modal.show [data-kvw-confirm-no]", { visible: true });
  assert.equal(await tab.$eval("#kvw-confirm-modal .modal-body", (e) => e.textContent), "Sure?");
  await tab.click("[data-kvw-confirm-no]");
  await tab.waitForSelector("#kvw-confirm-modal", { hidden: true });
  // Closed for good: no backdrop left over the page.
  await tab.waitForFunction(() => !document.querySelector(".modal-backdrop") && !document.body.classList.contains("modal-open"));
  assert.equal(await tab.evaluate(() => window.clicks || 0), 0);
  await tab.click("#b");
  await tab.waitForSelector("#kvw-confirm-modal.show [data-kvw-confirm-yes]", { visible: true });
  await tab.click("[data-kvw-confirm-yes]");
  await tab.waitForSelector("#kvw-confirm-modal", { hidden: true });
  assert.equal(await tab.evaluate(() => window.clicks || 0), 1);
  await tab.close();
});

test("theme and zoom of the rendered page are kept in local storage", { skip }, async () => {
  const tab = await open("/golden");
  assert.equal(await tab.$eval("body", (e) => e.getAttribute("data-bs-theme")), "dark");
  await tab.click('button[data-kvw-value="large"]');
  assert.equal(await tab.evaluate(() => localStorage.getItem("kvw-zoom")), "large");
  assert.equal(await tab.evaluate(() => document.documentElement.getAttribute("data-kvw-zoom")), "large");
  const large = await tab.evaluate(() => getComputedStyle(document.documentElement).fontSize);
  await tab.evaluate(() => kvw.switch_theme());
  assert.equal(await tab.evaluate(() => localStorage.getItem("kvw-theme")), "light");
  await tab.reload({ waitUntil: "load" });
  assert.equal(await tab.$eval("body", (e) => e.getAttribute("data-bs-theme")), "light");
  assert.equal(await tab.evaluate(() => document.documentElement.getAttribute("data-kvw-zoom")), "large");
  assert.equal(large, "20px");
  await tab.click('button[data-kvw-value="normal"]');
  assert.equal(await tab.evaluate(() => localStorage.getItem("kvw-zoom")), null);
  assert.match(await tab.$eval(".version", (e) => e.textContent), /kvw: v1\.85 js: 1\.85/);
  await tab.close();
});

test("blocks reload every second, a 304 leaves them and interval 0 never reloads", { skip }, async () => {
  const tab = await open("/blocks");
  await waitFor(() => counts["/block"] >= 3, "three reloads");
  assert.equal(await tab.$eval("#blk", (e) => e.innerHTML), "A1");
  assert.equal(await tab.$eval("#blk", (e) => e.getAttribute("data-kvw-stamp")), '"v1"');
  await tab.close();
  const off = await open("/blocks-off");
  await new Promise((resolve) => setTimeout(resolve, 2500));
  assert.equal(counts["/block0"], 0);
  assert.equal(await off.$eval("#blk", (e) => e.innerHTML), "init");
  await off.close();
});

test("toasts show markup as text", { skip }, async () => {
  const tab = await open("/masks");
  const shown = await tab.evaluate(() => {
    const toast = kvw.showToast('<img src=x onerror="window.hit=1"> & "q"', "Info");
    const classes = "toast align-items-center bg-info text-black border-black shadow-thin";
    return [
      toast.querySelector(".toast-body").textContent,
      toast.className.startsWith(classes),
      toast.querySelector("img"),
      window.hit === undefined,
    ];
  });
  assert.deepEqual(shown, ['<img src=x onerror="window.hit=1"> & "q"', true, null, true]);
  await tab.close();
});
