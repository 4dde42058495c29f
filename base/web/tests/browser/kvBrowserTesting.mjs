// Shared by the browser tests of the add-on elements: Debian's chromium
// driven by puppeteer-core, and a small server of the test that serves the
// golden pages the C++ tests wrote, the built-in library copies under
// /assets/ (from node_modules and the source tree, as the build embeds them)
// and the routes a test adds.

import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../../../..");
const chromium = process.env.KV_CHROMIUM || "/usr/bin/chromium";
export const skip = fs.existsSync(chromium) ? false : "chromium is not installed";

const npm = (file) => path.join(root, "node_modules", file);
const assets = {
  "web-elements.js": path.join(root, "base/web/browser/kvWebElements.js"),
  "web-elements.css": path.join(root, "base/web/browser/kvWebElements.css"),
  "apidoc.js": path.join(root, "base/web/browser/kvwAPIDoc.js"),
  "kvwPreviews.js": path.join(root, "base/web/browser/kvwPreviews.js"),
  "kvwPreviews.css": path.join(root, "base/web/browser/kvwPreviews.css"),
  "kvw-controls.js": path.join(root, "base/web/browser/kvwControls.js"),
  "kvw-controls.css": path.join(root, "base/web/browser/kvwControls.css"),
  "sha256.min.js": npm("js-sha256/build/sha256.min.js"),
  "bootstrap.min.css": npm("bootstrap/dist/css/bootstrap.min.css"),
  "bootstrap.rtl.min.css": npm("bootstrap/dist/css/bootstrap.rtl.min.css"),
  "bootstrap.bundle.min.js": npm("bootstrap/dist/js/bootstrap.bundle.min.js"),
  "bootstrap-icons.min.css": npm("bootstrap-icons/font/bootstrap-icons.min.css"),
  "jquery.min.js": npm("jquery/dist/jquery.min.js"),
  "highlight.min.js": npm("@highlightjs/cdn-assets/highlight.min.js"),
  "delphi.min.js": npm("@highlightjs/cdn-assets/languages/delphi.min.js"),
  "stackoverflow-light.min.css": npm("@highlightjs/cdn-assets/styles/stackoverflow-light.min.css"),
  "stackoverflow-dark.min.css": npm("@highlightjs/cdn-assets/styles/stackoverflow-dark.min.css"),
  "markdown-it.min.js": npm("markdown-it/dist/markdown-it.min.js"),
  "markdown-it-task-lists.min.js": npm("markdown-it-task-lists/dist/markdown-it-task-lists.min.js"),
  "purify.min.js": npm("dompurify/dist/purify.min.js"),
  "bootstrap-table.min.css": npm("bootstrap-table/dist/bootstrap-table.min.css"),
  "bootstrap-table.min.js": npm("bootstrap-table/dist/bootstrap-table.min.js"),
  "bootstrap-table-en-US.min.js": npm("bootstrap-table/dist/locale/bootstrap-table-en-US.min.js"),
  "bootstrap-table-ar-SA.min.js": npm("bootstrap-table/dist/locale/bootstrap-table-ar-SA.min.js"),
  "bootstrap-table-sticky-header.css": npm("bootstrap-table/dist/extensions/sticky-header/bootstrap-table-sticky-header.css"),
  "bootstrap-table-sticky-header.min.js": npm("bootstrap-table/dist/extensions/sticky-header/bootstrap-table-sticky-header.min.js"),
  "bootstrap-table-mobile.min.js": npm("bootstrap-table/dist/extensions/mobile/bootstrap-table-mobile.min.js"),
  "fullcalendar.min.js": npm("fullcalendar/index.global.min.js"),
  "fullcalendar.locales-all.min.js": npm("@fullcalendar/core/locales-all.global.min.js"),
  "fullcalendar.bs5.min.js": npm("@fullcalendar/bootstrap5/index.global.min.js"),
  "dataTables.min.js": npm("datatables.net/js/dataTables.min.js"),
  "dataTables.bootstrap5.min.js": npm("datatables.net-bs5/js/dataTables.bootstrap5.min.js"),
  "github-markdown.css": npm("github-markdown-css/github-markdown.css"),
  "marked.min.js": npm("marked/marked.min.js"),
};

// Routes: exact paths to a page text or a handler (request, response, body).
export async function startServer(routes) {
  const requests = [];
  const server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const url = new URL(request.url, "http://x");
      requests.push({ method: request.method, path: url.pathname, search: url.search, headers: request.headers, body });
      if (url.pathname.startsWith("/assets/")) {
        const file = assets[url.pathname.slice("/assets/".length)];
        if (!file) return response.writeHead(404).end();
        const type = file.endsWith(".js") ? "text/javascript" : "text/css";
        return response.writeHead(200, { "Content-Type": type }).end(fs.readFileSync(file));
      }
      const route = routes[url.pathname];
      if (typeof route === "function") return route(request, response, body, url);
      if (typeof route === "string") {
        const type = url.pathname.endsWith(".json") ? "application/json" : "text/html";
        return response.writeHead(200, { "Content-Type": type }).end(route);
      }
      response.writeHead(404).end("not here");
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, requests, base: `http://127.0.0.1:${server.address().port}` };
}

export async function launch() {
  const puppeteer = (await import("puppeteer-core")).default;
  const args = ["--disable-dev-shm-usage", "--disable-gpu"];
  // Only a browser started by root needs this; the runner drops root first.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    userDataDir: path.join(process.env.KV_BROWSER_TMP || process.env.HOME || "/tmp", "profile-" + process.pid),
  });
}

// A new tab on the page; errors of its scripts are collected in tab.errors.
export async function open(browser, url) {
  const tab = await browser.newPage();
  tab.errors = [];
  tab.on("pageerror", (error) => tab.errors.push(String(error)));
  await tab.setViewport({ width: 1280, height: 900 });
  await tab.goto(url, { waitUntil: "load" });
  return tab;
}

export const golden = (folder, name) => fs.readFileSync(path.join(root, folder, "tests/golden", name), "utf8");
export const sample = (name) => fs.readFileSync(path.join(here, "samples", name), "utf8");
