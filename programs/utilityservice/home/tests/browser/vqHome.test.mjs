// The home module's pages in chromium (puppeteer-core), against the program
// started here as a new user starts it: a fresh HOME, a free loopback port,
// the address and the admin password it prints. English and Arabic; PNG
// screenshots of the sign-in and users pages in both directions go to
// $TOOLHOST_SCREENSHOTS (else the run's temporary folder).

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { launch, skip as noBrowser } from "../../../../../base/web/tests/browser/kvBrowserTesting.mjs";
import { startToolhost } from "../../../tests/browser/vqToolhostStart.mjs";

const program = process.env.TOOLHOST_PROGRAM;
const skip = noBrowser || (program && fs.existsSync(program) ? false : "TOOLHOST_PROGRAM is not set");
const tmp = process.env.KV_BROWSER_TMP || fs.mkdtempSync("/tmp/vqhome-");
const shots = process.env.TOOLHOST_SCREENSHOTS || path.join(tmp, "screenshots");
const home = path.join(tmp, "home");

let host; // the program started by before()
let address; // printed: http://localhost:<port>/auth
let password; // printed once at the first start
let base;
let browser;

before(async () => {
  if (skip) return;
  fs.mkdirSync(shots, { recursive: true });
  host = await startToolhost(program, tmp);
  ({ address, password, base } = host);
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (host) await host.stop();
});

async function newTab(context, url, language = "en") {
  const tab = await context.newPage();
  tab.errors = [];
  tab.on("pageerror", (error) => tab.errors.push(String(error)));
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.setCookie({ name: "language", value: language, url: base });
  if (url) await tab.goto(url, { waitUntil: "load" });
  return tab;
}

// A tab of a new browser context signed in as admin.
async function adminTab() {
  const context = await browser.createBrowserContext();
  const tab = await newTab(context, address);
  await signIn(tab, "admin", password);
  return { context, tab };
}

async function signIn(tab, user, secret) {
  await tab.waitForSelector("#username");
  await tab.type("#username", user);
  await tab.type("#password", secret);
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("form[name=login-form] button[type=submit]")]);
}

// A screenshot after checking that the page holds what it must show.
async function shoot(tab, name, selectors) {
  for (const selector of selectors) assert.ok(await tab.$(selector), `${name}: ${selector} is on the page`);
  const file = path.join(shots, name + ".png");
  // The viewport only: a full-page capture of a right-to-left page shifts its fixed side bar away.
  await tab.screenshot({ path: file });
  const png = fs.readFileSync(file);
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  assert.equal(png.readUInt32BE(16), 1280, "the viewport's width");
  return file;
}

async function box(tab, selector) {
  return tab.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, right: r.right };
  });
}

test("the printed address is the sign-in page, the root leads there and the printed password signs in", { skip }, async () => {
  assert.match(address, /^http:\/\/localhost:\d+\/auth$/);
  const context = await browser.createBrowserContext();
  const tab = await newTab(context, base + "/");
  assert.equal(new URL(tab.url()).pathname.replace(/\/$/, ""), "/auth");
  assert.equal(await tab.title(), "Velqor - Utils");
  assert.equal(await tab.$eval("html", (e) => e.getAttribute("dir")), "ltr");
  await shoot(tab, "signin-en", ["form[name=login-form]", "#username", "#password[data-token]"]);

  // The password leaves the browser as its client hash only.
  const posted = [];
  tab.on("request", (request) => request.method() === "POST" && posted.push(request.postData() || ""));
  await signIn(tab, "admin", password);
  assert.equal(new URL(tab.url()).pathname, "/users/");
  const hash = crypto.createHash("sha256").update(password + "-MOLEBRIX-TU").digest("hex");
  assert.equal(JSON.parse(posted[0]).password, hash);
  assert.ok(!posted[0].includes(password));
  assert.deepEqual(tab.errors, []);
  await context.close();
});

test("a wrong password shows the message and stays on the sign-in page", { skip }, async () => {
  const context = await browser.createBrowserContext();
  const tab = await newTab(context, address);
  await tab.type("#username", "admin");
  await tab.type("#password", "not the password");
  await tab.click("form[name=login-form] button[type=submit]");
  await tab.waitForSelector(".toast");
  assert.match(await tab.$eval(".toast", (e) => e.textContent), /Uncorrect Password or Username/);
  assert.equal(new URL(tab.url()).pathname.replace(/\/$/, ""), "/auth");
  await context.close();
});

test("an anonymous visitor of a page is sent to sign in and comes back", { skip }, async () => {
  const context = await browser.createBrowserContext();
  const tab = await newTab(context, base + "/keys/");
  assert.match(await tab.$eval("main", (e) => e.textContent), /Login Required/);
  assert.equal(await tab.$("#sidebar"), null, "no side bar without a session");
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("main a[href^='/auth?redirect=']")]);
  await signIn(tab, "admin", password);
  assert.equal(new URL(tab.url()).pathname, "/keys/");
  await context.close();
});

test("the users page: frame, create, roles and a hostile name shown as text, in both directions", { skip }, async () => {
  const { context, tab } = await adminTab();

  // A name an older store may hold, which no form accepts.
  const store = path.join(home, "Velqor", "data", "utils.sqlite");
  const hostile = '<b>"x"&</b>';
  execFileSync("sqlite3", [store, `insert into users (id, username, password) values ('u-hostile', '${hostile}', '')`]);

  await tab.goto(base + "/users/", { waitUntil: "load" });
  await tab.type("#fs-create-form #username", "sami");
  await tab.type("#fs-create-form #password", "sami's secret");
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("#fs-create-form-submit")]);
  const names = await tab.$$eval("table tbody tr td:first-child", (cells) => cells.map((c) => c.textContent));
  assert.deepEqual(names, [hostile, "admin", "sami"]);
  assert.equal(await tab.$("table tbody b"), null, "the name is text, not markup");

  // The role button runs the action and the page reloads with the new role.
  const row = (name) => `xpath///tr[td[1][text()=${JSON.stringify(name)}]]`;
  const [sami] = await tab.$$(row("sami"));
  const makeAdmin = await sami.$("button[title='Make administrator']");
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), makeAdmin.click()]);
  const [again] = await tab.$$(row("sami"));
  assert.equal(await again.$eval(".badge", (e) => e.textContent), "Administrator");
  assert.equal(await again.$("button.btn-outline-danger"), null, "an administrator has no delete button");
  const [own] = await tab.$$(row("admin"));
  assert.equal(await own.$eval("button[title^='You can not']", (e) => e.disabled), true);

  // The icons come from the built-in icon font.
  assert.ok(await tab.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].some((f) => f.family.includes("bootstrap-icons") && f.status === "loaded");
  }), "the icon font is loaded");
  const ltr = await shoot(tab, "users-en", ["#sidebar a.active[href='/users/']", "#user-menu", "#theme", "#language",
                                            "table.table-hover", "#fs-create-form"]);
  assert.ok(fs.statSync(ltr).size > 10000);
  const sideLtr = await box(tab, "#sidebar");
  const mainLtr = await box(tab, "main");
  assert.ok(sideLtr.right <= mainLtr.left + 1, "left to right: the side bar on the left");

  // The language drop-down switches to Arabic: the page mirrors.
  await tab.click("#language");
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("a[href$='language?lang=ar']")]);
  assert.equal(new URL(tab.url()).pathname, "/users/");
  assert.equal(await tab.$eval("html", (e) => e.getAttribute("dir")), "rtl");
  assert.ok(await tab.$("link[href$='bootstrap.rtl.min.css']"));
  const sideRtl = await box(tab, "#sidebar");
  const mainRtl = await box(tab, "main");
  assert.ok(sideRtl.left >= mainRtl.right - 1, "right to left: the side bar on the right");
  // In Arabic the captions are Arabic: the frame's, the side bar's and the page's.
  assert.equal(await tab.title(), "فيلكور -الخدمات");
  assert.match(await tab.$eval("#sidebar", (e) => e.textContent), /الإدارة/);
  assert.match(await tab.$eval("#sidebar", (e) => e.textContent), /مفاتيح الواجهة البرمجية/);
  assert.match(await tab.$eval("#user-menu", (e) => e.parentElement.textContent), /تسجيل الخروج/);
  assert.match(await tab.$eval("main", (e) => e.textContent), /إنشاء مستخدم/);
  for (const english of ["Administration", "Sign Out", "Create User", "Users"])
    assert.ok(!(await tab.$eval("body", (e) => e.innerText)).includes(english), english + " is shown in Arabic");
  await shoot(tab, "users-ar", ["#sidebar a.active", "table.table-hover", "#fs-create-form"]);

  const signInAr = await newTab(context, address, "ar");
  assert.equal(await signInAr.$eval("html", (e) => e.getAttribute("dir")), "rtl");
  assert.equal(await signInAr.title(), "فيلكور -الخدمات");
  await shoot(signInAr, "signin-ar", ["form[name=login-form]", "#username", "#password"]);
  assert.deepEqual(tab.errors, []);
  await context.close();
});

test("a key made on the keys page is shown once, works, and is revoked after a confirmation", { skip }, async () => {
  const { context, tab } = await adminTab();
  await tab.goto(base + "/keys/?username=admin", { waitUntil: "load" });
  assert.match(await tab.$eval("main", (e) => e.textContent), /API keys for admin/);
  await tab.type("#note", "backups");
  await tab.click("#can_upload");
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("#fs-key-form-submit")]);
  const key = await tab.$eval(".new-key-copy", (e) => e.getAttribute("data-copy"));
  assert.match(key, /^vq_[0-9a-f]{64}$/);
  // Asked without the browser's cookie: the key alone.
  const keyStatus = async () => (await fetch(base + "/fs/auth", { headers: { "X-API-Key": key } })).text();
  assert.match(await keyStatus(), /"state": "authorized"/);

  await tab.reload({ waitUntil: "load" });
  assert.equal(await tab.$(".new-key-copy"), null, "shown once");
  const rows = await tab.$$eval("table tbody tr", (r) => r.map((e) => e.textContent));
  assert.equal(rows.length, 1);
  assert.match(rows[0], /backups/);
  assert.match(rows[0], /upload/);
  assert.ok(!rows[0].includes(key), "the table shows no key");

  await tab.click("table button[title='Revoke']");
  await tab.waitForSelector("#kvw-confirm-modal.show [data-kvw-confirm-yes]", { visible: true });
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("[data-kvw-confirm-yes]")]);
  assert.match(await tab.$eval("table tbody", (e) => e.textContent), /No API keys yet/);
  assert.match(await keyStatus(), /unauthorized/);
  await context.close();
});

test("a user made on the users page signs in and changes his password, the old one checked", { skip }, async () => {
  const admin = await adminTab();
  await admin.tab.goto(base + "/users/", { waitUntil: "load" });
  await admin.tab.type("#fs-create-form #username", "nour");
  await admin.tab.type("#fs-create-form #password", "first of nour");
  await Promise.all([admin.tab.waitForNavigation({ waitUntil: "load" }), admin.tab.click("#fs-create-form-submit")]);
  await admin.context.close();

  const context = await browser.createBrowserContext();
  const tab = await newTab(context, address);
  await signIn(tab, "nour", "first of nour");
  // Not an administrator: the users page asks for another sign-in, while
  // the menu shows who is signed in.
  assert.match(await tab.$eval("main", (e) => e.textContent), /Login Required/);
  assert.equal((await tab.$eval("#user-name", (e) => e.textContent)).trim(), "nour");

  await tab.goto(base + "/chpwd/", { waitUntil: "load" });
  const save = async (old, fresh) => {
    for (const [id, value] of [["#old_pass", old], ["#password", fresh], ["#confirm", fresh]]) {
      await tab.$eval(id, (e) => (e.value = ""));
      await tab.type(id, value);
    }
    const answer = tab.waitForResponse((r) => r.url().includes("/chpwd/save"));
    await tab.click("#chpwd-submit");
    return (await answer).text();
  };
  assert.equal(await save("wrong", "second of nour"), '{"error":"error","console":"passChangedFail"}');
  assert.equal(await save("first of nour", "second of nour"), '{"error":"success","console":"passChanged"}');
  await context.close();

  const again = await browser.createBrowserContext();
  const next = await newTab(again, address);
  await signIn(next, "nour", "second of nour");
  assert.equal((await next.$eval("#user-name", (e) => e.textContent)).trim(), "nour");
  await again.close();
});
