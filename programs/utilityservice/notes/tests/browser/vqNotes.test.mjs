// The notes pages in chromium (puppeteer-core), against the program started
// here as a new user starts it: a fresh HOME, a free loopback port, the admin
// password it prints. English and Arabic; PNG screenshots of the board and of
// a note's page in both directions go to $TOOLHOST_SCREENSHOTS.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launch, skip as noBrowser } from "../../../../../base/web/tests/browser/kvBrowserTesting.mjs";
import { startToolhost } from "../../../tests/browser/vqToolhostStart.mjs";

const program = process.env.TOOLHOST_PROGRAM;
const skip = noBrowser || (program && fs.existsSync(program) ? false : "TOOLHOST_PROGRAM is not set");
const tmp = process.env.KV_BROWSER_TMP || fs.mkdtempSync("/tmp/vqnotes-");
const shots = process.env.TOOLHOST_SCREENSHOTS || path.join(tmp, "screenshots");
let host;
let address;
let password;
let base;
let browser;
let context;
let tab;

before(async () => {
  if (skip) return;
  fs.mkdirSync(shots, { recursive: true });
  host = await startToolhost(program, tmp);
  ({ password, address, base } = host);
  browser = await launch();
  context = await browser.createBrowserContext();
  tab = await context.newPage();
  tab.errors = [];
  tab.on("pageerror", (error) => tab.errors.push(String(error)));
  tab.on("dialog", (dialog) => dialog.accept());
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.setCookie({ name: "language", value: "en", url: base });
  await tab.goto(address, { waitUntil: "load" });
  await tab.waitForSelector("#username");
  await tab.type("#username", "admin");
  await tab.type("#password", password);
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), tab.click("form[name=login-form] button[type=submit]")]);
});

after(async () => {
  if (browser) await browser.close();
  if (host) await host.stop();
});

async function go(url) {
  await tab.goto(base + url, { waitUntil: "networkidle0" });
}

// The notes API from the page, signed in by its cookie (the browser sends Origin).
async function api(method, route, body) {
  return tab.evaluate(
    async (method, route, body) => {
      const answer = await fetch("/notes/api/" + route, {
        method,
        headers: { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return answer.json();
    },
    method,
    route,
    body,
  );
}

async function shoot(name, selectors) {
  for (const selector of selectors) assert.ok(await tab.$(selector), `${name}: ${selector} is on the page`);
  const file = path.join(shots, name + ".png");
  await tab.screenshot({ path: file });
  const png = fs.readFileSync(file);
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  return file;
}

const hostile = '<img src=x onerror="window.pwned=1"> **bold** <script>window.pwned=2</script>';

test("a note added on the add page shows on the board, its markup rendered safely", { skip }, async () => {
  await go("/notes/add");
  assert.equal(await tab.$eval("#to", (e) => e.value), "admin", "the caller is the preselected recipient");
  await tab.type("#note", hostile);
  await Promise.all([tab.waitForNavigation({ waitUntil: "networkidle0" }), tab.click("#note-add-form-submit")]);
  assert.equal(new URL(tab.url()).pathname, "/notes/");
  const card = await tab.waitForSelector(".note-card");
  assert.ok(card);
  await tab.waitForSelector(".note-card .markdown-body strong");
  assert.equal(await tab.$eval(".note-card .markdown-body strong", (e) => e.textContent), "bold");
  assert.equal(await tab.evaluate(() => window.pwned), undefined, "no script of the note ran");
  assert.equal(await tab.$(".note-card .markdown-body script"), null);
  assert.equal(await tab.$(".note-card .markdown-body img"), null);
  const shown = await tab.$eval(".note-card .markdown-body", (e) => e.textContent);
  assert.ok(shown.includes('<img src=x onerror="window.pwned=1">'), "the tag shows as text: " + shown);
  assert.ok(shown.includes("<script>window.pwned=2</script>"), "the script shows as text: " + shown);
  assert.deepEqual(tab.errors, []);
});

test("a note's text cannot move the page's tokenizer: every other note stays on the board", { skip }, async () => {
  const texts = ["first note before", "<!--<script>", "<!--", "second note after", "a </script> c"];
  const ids = [];
  for (const note of texts) {
    const made = await api("POST", "notes", { note, public: true });
    assert.equal(made.state, "ok");
    ids.push(made.note.id);
  }
  await go("/notes/?scope=mine&limit=100");
  for (const [i, id] of ids.entries()) {
    const selector = `.note-card[data-note-id='${id}'] #note-md-${id}`;
    assert.ok(await tab.$(selector), `the card of ${JSON.stringify(texts[i])} is on the board`);
    // The markup ones render as markdown's HTML, sanitized; the plain ones as given.
    if (!texts[i].includes("<")) assert.equal((await tab.$eval(selector, (e) => e.textContent)).trim(), texts[i]);
  }
  assert.equal(await tab.$$eval(".note-card", (l) => l.length), await tab.$$eval(".markdown-body[id^=note-md-]", (l) => l.length));
  assert.ok(await tab.$("#notes-side"), "the page after the board is still there");
  assert.deepEqual(tab.errors, []);
});

test("the menu's state items move a card to its new state through the page action", { skip }, async () => {
  const made = await api("POST", "notes", { note: "to be done", public: true });
  assert.equal(made.state, "ok");
  const id = made.note.id;
  await go("/notes/");
  const selector = `.note-card[data-note-id='${id}']`;
  assert.equal(await tab.$eval(selector + " .badge", (e) => e.textContent), "active");
  await tab.click(selector + " [data-bs-toggle=dropdown]");
  const done = await tab.waitForSelector(selector + " .dropdown-item[onclick*='\"done\"']", { visible: true });
  await Promise.all([tab.waitForNavigation({ waitUntil: "networkidle0" }), done.click()]);
  assert.equal(await tab.$eval(selector, (e) => e.dataset.state), "done");
  assert.ok(await tab.$(selector + " .bi-lock"), "a done note shows its closing time");
  const read = await api("GET", "note/" + id);
  assert.equal(read.note.state, "done");
  assert.notEqual(read.note.closed, 0);
  // A done note's menu offers Reopen, Resolve, Reject and Archive, but not done again.
  const items = await tab.$$eval(selector + " .dropdown-item[onclick*=setstate]", (list) =>
    list.map((e) => JSON.parse(e.getAttribute("onclick").match(/\{.*\}/)[0]).state),
  );
  assert.deepEqual(items, ["active", "resolved", "rejected", "archived"]);
});

test("the pager carries the search text URL-encoded", { skip }, async () => {
  const q = '50% "x" & <b>';
  for (let i = 0; i < 6; i++) assert.equal((await api("POST", "notes", { note: `${q} number ${i}` })).state, "ok");
  await go("/notes/?scope=mine&limit=5&q=" + encodeURIComponent(q));
  assert.equal(await tab.$eval("input[name=q]", (e) => e.value), q, "the search box shows the text");
  const links = await tab.$$eval("a[href*='page=']", (list) => list.map((e) => e.getAttribute("href")));
  assert.ok(links.length >= 1, "a pager for more than one page");
  for (const link of links) {
    const url = new URL(link, base);
    assert.equal(url.searchParams.get("q"), q, link);
    assert.ok(!link.includes('"') && !link.includes("<") && !link.includes(" "), "encoded: " + link);
    assert.equal(url.searchParams.get("limit"), "5", "the page links keep the limit");
  }
  await Promise.all([tab.waitForNavigation({ waitUntil: "networkidle0" }), tab.click("a[href*='page=2']")]);
  assert.equal(new URL(tab.url()).searchParams.get("q"), q);
  assert.equal(await tab.$$eval(".note-card", (l) => l.length), 1, "the second page holds the sixth note");
  await shoot("board-en", [".note-card", "#notes-side", "a[href*='page=1']"]);
  assert.deepEqual(tab.errors, []);
});

test("the view page shows a note with its comments; a comment's markup shows as text", { skip }, async () => {
  const made = await api("POST", "notes", { note: "# Heading\nwith a comment", public: true });
  const id = made.note.id;
  await go("/notes/view?id=" + id);
  await tab.waitForSelector(`#note-md-${id} h1`);
  await tab.type("textarea[name=comment]", '*first* comment <script>window.pwned=3</script><img src=x onerror="window.pwned=4">');
  await Promise.all([tab.waitForNavigation({ waitUntil: "networkidle0" }), tab.click("#comment-form-submit")]);
  const comment = await tab.waitForSelector(".list-group-item [id^=comment-md-] em");
  assert.equal(await comment.evaluate((e) => e.textContent), "first");
  const commentText = await tab.$eval(".list-group-item [id^=comment-md-]", (e) => e.textContent);
  assert.ok(commentText.includes("<script>window.pwned=3</script>"), commentText);
  assert.equal(await tab.$(".list-group-item [id^=comment-md-] img"), null);
  assert.equal(await tab.evaluate(() => window.pwned), undefined);
  assert.equal((await api("GET", "comments/" + id)).comments.length, 1);
  await shoot("view-en", [".note-card", "#note-comments", "form[name=comment-form]"]);

  // The edit page keeps the text when saved empty-handed and makes the note private.
  await go("/notes/edit?id=" + id);
  await tab.click("#public");
  await Promise.all([tab.waitForNavigation({ waitUntil: "networkidle0" }), tab.click("#note-edit-form-submit")]);
  const read = await api("GET", "note/" + id);
  assert.equal(read.note.public, "False");
  assert.equal(read.note.note, "# Heading\nwith a comment");

  // A missing note shows the danger card with the way back.
  await go("/notes/view");
  assert.ok(await tab.$("#notes-message a[href='/notes/']"));
  assert.deepEqual(tab.errors, []);
});

test("the board and a note's page in Arabic, right to left", { skip }, async () => {
  await tab.setCookie({ name: "language", value: "ar", url: base });
  await go("/notes/?scope=mine");
  assert.equal(await tab.$eval("html", (e) => e.getAttribute("dir")), "rtl");
  assert.ok(await tab.$("link[href$='bootstrap.rtl.min.css']"));
  const side = await tab.$eval("#sidebar", (e) => e.getBoundingClientRect().left);
  const main = await tab.$eval(".note-card", (e) => e.getBoundingClientRect().left);
  assert.ok(side > main, "right to left: the side bar on the right");
  await shoot("board-ar", [".note-card", "#notes-side"]);
  // A card's date keeps its order inside the right-to-left page.
  assert.match(await tab.$eval(".note-card .card-footer span[dir=ltr]", (e) => e.textContent), /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
  assert.match(await tab.$eval("#notes-side", (e) => e.textContent), /إضافة ملاحظة/);
  const made = await api("POST", "notes", { note: "ملاحظة **مهمة** للفريق", public: true });
  await go("/notes/view?id=" + made.note.id);
  await tab.waitForSelector(`#note-md-${made.note.id} strong`);
  assert.equal(await tab.$eval(`#note-md-${made.note.id} strong`, (e) => e.textContent), "مهمة");
  await shoot("view-ar", [".note-card", "#note-comments"]);
  await tab.setCookie({ name: "language", value: "en", url: base });
  assert.deepEqual(tab.errors, []);
});
