// Shared by the browser tests of the file server and tasks pages: a copy of
// the program in a fresh folder (with its brand image and caption files, and
// the commands and scripts a test puts beside it), started on a free loopback port with a fresh HOME, signed in
// as admin with the password it prints, and screenshots checked for what
// they must show.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launch, skip as noBrowser } from "../../../../base/web/tests/browser/kvBrowserTesting.mjs";
import { startToolhost as startProgram } from "./vqToolhostStart.mjs";

const program = process.env.TOOLHOST_PROGRAM;
export const skip = noBrowser || (program && fs.existsSync(program) ? false : "TOOLHOST_PROGRAM is not set");
const tmp = process.env.KV_BROWSER_TMP || fs.mkdtempSync("/tmp/vqpages-");
export const shots = process.env.TOOLHOST_SCREENSHOTS || path.join(tmp, "screenshots");

// Files: { "commands/echo.ini": "..." } put beside the program's copy.
export async function startToolhost(name, files = {}) {
  const folder = fs.mkdtempSync(path.join(tmp, name + "-"));
  const bin = path.join(folder, "bin");
  fs.mkdirSync(bin, { recursive: true });
  fs.mkdirSync(shots, { recursive: true });
  const copy = path.join(bin, "toolhost");
  fs.copyFileSync(program, copy);
  fs.chmodSync(copy, 0o755);
  // What the build puts beside the program: the brand image and the captions.
  for (const beside of ["vq.svg", "languages"]) {
    const from = path.join(path.dirname(program), beside);
    if (fs.existsSync(from)) fs.cpSync(from, path.join(bin, beside), { recursive: true });
  }
  for (const [file, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(bin, file)), { recursive: true });
    fs.writeFileSync(path.join(bin, file), text);
  }
  const host = await startProgram(copy, folder);
  host.home = path.join(folder, "home");
  host.files = folder;
  host.browser = await launch();
  const stopProgram = host.stop;
  host.stop = async () => {
    await host.browser.close();
    await stopProgram();
  };
  return host;
}

export async function newTab(host, context, url, language = "en") {
  const tab = await context.newPage();
  tab.errors = [];
  tab.on("pageerror", (error) => tab.errors.push(String(error)));
  await tab.setViewport({ width: 1280, height: 900 });
  await tab.setCookie({ name: "language", value: language, url: host.base });
  if (url) await tab.goto(url, { waitUntil: "load" });
  return tab;
}

// A tab of a new browser context signed in as admin on the sign-in page.
export async function adminTab(host) {
  const context = await host.browser.createBrowserContext();
  const tab = await newTab(host, context, host.address);
  await tab.waitForSelector("#username");
  await tab.type("#username", "admin");
  await tab.type("#password", host.password);
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("form[name=login-form] button[type=submit]")]);
  return { context, tab };
}

export async function setLanguage(host, tab, language) {
  await tab.setCookie({ name: "language", value: language, url: host.base });
  await tab.reload({ waitUntil: "load" });
  assert.equal(await tab.$eval("html", (e) => e.getAttribute("dir")), language === "ar" ? "rtl" : "ltr");
}

// Answers the page's confirmation dialog with yes.
export async function confirmYes(tab) {
  await tab.waitForSelector("#kvw-confirm-modal.show [data-kvw-confirm-yes]");
  await tab.waitForFunction(() => getComputedStyle(document.getElementById("kvw-confirm-modal")).opacity === "1", {
    polling: 100,
  });
  await tab.$eval("#kvw-confirm-modal [data-kvw-confirm-yes]", (button) => button.click());
}

// A screenshot (the viewport) after checking that the page holds what it
// must show.
export async function shoot(tab, name, selectors) {
  for (const selector of selectors) assert.ok(await tab.$(selector), `${name}: ${selector} is on the page`);
  const file = path.join(shots, name + ".png");
  await tab.screenshot({ path: file });
  const png = fs.readFileSync(file);
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  assert.equal(png.readUInt32BE(16), 1280, "the viewport's width");
  assert.ok(png.length > 10000, "a page, not a blank");
  return file;
}

// The left and right of an element's box.
export async function box(tab, selector) {
  return tab.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, right: r.right };
  });
}

// Closes a Bootstrap dialog by its close button once it is shown whole
// (Bootstrap ignores a hide while the dialog still fades in) and waits until
// it is hidden. watchModals must run on the page first.
export async function watchModals(tab) {
  await tab.evaluate(() => {
    window.modalShown = {};
    window.modalHidden = {};
    document.addEventListener("shown.bs.modal", (e) => (window.modalShown[e.target.id] = true));
    document.addEventListener("hidden.bs.modal", (e) => (window.modalHidden[e.target.id] = true));
  });
}
export async function closeModal(tab, id) {
  await tab.waitForFunction((id) => window.modalShown[id] === true, { polling: 100 }, id);
  await tab.$eval("#" + id + " [data-bs-dismiss=modal]", (button) => button.click());
  await tab.waitForFunction((id) => window.modalHidden[id] === true, { polling: 100 }, id);
  await tab.evaluate((id) => {
    window.modalShown[id] = false;
    window.modalHidden[id] = false;
  }, id);
}
