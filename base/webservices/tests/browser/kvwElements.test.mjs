// The table, calendar, data-table and marked elements in chromium: the golden
// pages the C++ tests wrote, with their data answered by this test's server.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { golden, launch, open, skip, startServer } from "../../../web/tests/browser/kvBrowserTesting.mjs";

const json = (value) => (request, response) =>
  response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(value));
const today = new Date().toISOString().slice(0, 10);

let web;
let browser;

before(async () => {
  web = await startServer({
    "/table/": golden("base/webservices", "bs_table.html"),
    "/table/orders.json": json({
      title: "Orders of May",
      rows: [
        { id: 7, name: 'Tea "&" <b>cakes</b>', price: 2.5 },
        { id: 8, name: "", price: "" },
      ],
    }),
    "/page/": golden("base/webservices", "calendar.html"),
    "/page/cal/source/events": json([{ id: "e1", title: "Stock take", start: today, tooltip: "count the shelves" }]),
    "/page/cal/event": json({ type: "success", message: "seen" }),
    "/dt/": golden("base/webservices", "datatable.html"),
    "/dt/rows.json": json([
      { id: 1, name: '<img src="x" onerror="window.dtErred = 1">' },
      { id: 2, name: "b", extra: "x" },
    ]),
    "/dt/other.json": json([{ never: 1 }]),
    "/marked/": golden("base/webservices", "marked.html"),
  });
  if (!skip) browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (web) await new Promise((resolve) => web.server.close(resolve));
});

test("the table loads its rows, formats money, links actions and shows the title", { skip }, async () => {
  const tab = await open(browser, web.base + "/table/");
  await tab.waitForSelector("#orders tbody tr[data-uniqueid]");
  await tab.waitForFunction(() => document.getElementById("report-title-orders").textContent !== "");
  const shown = await tab.evaluate(() => ({
    title: document.getElementById("report-title-orders").textContent,
    head: [...document.querySelectorAll("#orders thead th")].map((th) => th.dataset.field),
    rows: [...document.querySelectorAll("#orders tbody tr")].map((tr) => [
      tr.dataset.uniqueid,
      tr.dataset.caption || "",
      ...[...tr.children].map((td) => td.textContent),
    ]),
    link: document.querySelector("#orders tbody tr a").getAttribute("href"),
    icon: document.querySelector("#orders tbody tr a i").className,
    bold: document.querySelectorAll("#orders tbody b").length,
    price: [priceFormatter(""), priceFormatter(0), priceFormatter(2.5), priceFormatter("3.456")],
  }));
  assert.deepEqual(shown, {
    title: "Orders of May",
    head: ["name", "price", "open"],
    rows: [
      ["7", 'Tea "&" <b>cakes</b>', 'Tea "&" <b>cakes</b>', "2.5", ""],
      ["8", "", "", "0.00", ""],
    ],
    link: '/orders/7/view?from="list"',
    icon: "bi bi-three-dots",
    bold: 0,
    price: ["0.00", "0.00", 2.5, 3.46],
  });

  // A double click opens the row's actions under its caption, a row
  // without one under its key.
  const modal = "#orders-actions-modal";
  await tab.evaluate((modal) => {
    window.modalShown = 0;
    document.querySelector(modal).addEventListener("shown.bs.modal", () => window.modalShown++);
  }, modal);
  await tab.click("#orders tbody tr:nth-child(1) td", { count: 2 });
  await tab.waitForFunction(() => window.modalShown === 1);
  assert.deepEqual(await tab.$eval(modal, (m) => [m.querySelector(".modal-title").textContent, m.querySelector("[data-bs-action]").getAttribute("href")]),
    ['Tea "&" <b>cakes</b>', "/orders/edit/7"]);
  await tab.click(modal + " .btn-close");
  await tab.waitForFunction(() => !document.querySelector(".modal-backdrop") && !document.body.classList.contains("modal-open"));
  // A long press does the same.
  const cell = await tab.$("#orders tbody tr:nth-child(2) td");
  const box = await cell.boundingBox();
  await tab.mouse.move(box.x + 5, box.y + 5);
  await tab.mouse.down();
  await tab.waitForFunction(() => window.modalShown === 2, { timeout: 3000 });
  await tab.mouse.up();
  assert.deepEqual(await tab.$eval(modal, (m) => [m.querySelector(".modal-title").textContent, m.querySelector("[data-bs-action]").getAttribute("href")]),
    ["Forward item: 8", "/orders/edit/8"]);
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test("the calendar loads its source below the element and reports event clicks", { skip }, async () => {
  const tab = await open(browser, web.base + "/page/");
  await tab.waitForSelector("#cal .kw-event");
  const event = await tab.$eval("#cal .kw-event", (e) => [e.textContent.includes("Stock take"), e.getAttribute("title")]);
  assert.deepEqual(event, [true, "Stock take\ncount the shelves"]);
  const loaded = web.requests.find((r) => r.path === "/page/cal/source/events");
  assert.match(loaded.search, /start=.*end=/);
  const before = web.requests.length;
  await tab.click("#cal .kw-event .fc-list-event-title a, #cal .kw-event");
  await tab.waitForFunction(() => document.querySelector("#toast-container .toast-body, .toast-body"), { timeout: 5000 }).catch(() => {});
  const posted = web.requests.slice(before).find((r) => r.path === "/page/cal/event");
  assert.ok(posted, "the event click is posted");
  const body = JSON.parse(posted.body);
  assert.deepEqual([body.action, body.source, body.id, body.start.slice(0, 10)], ["click", "events", "e1", today]);
  // A day of the month grid opens that day.
  await tab.click("#cal .fc-dayGridMonth-button");
  await tab.waitForSelector("#cal .fc-daygrid-day[data-date='" + today + "']");
  await tab.click("#cal .fc-daygrid-day[data-date='" + today + "'] .fc-daygrid-day-frame");
  await tab.waitForSelector("#cal .fc-timeGridDay-view");
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test("the data table shows the JSON rows of its first source as text", { skip }, async () => {
  const tab = await open(browser, web.base + "/dt/");
  await tab.waitForSelector("#dt tbody tr td");
  const table = await tab.evaluate(() => ({
    head: [...document.querySelectorAll("#dt thead th")].map((th) => th.textContent),
    rows: [...document.querySelectorAll("#dt tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent)),
    images: document.querySelectorAll("#dt img").length,
  }));
  assert.deepEqual(table, {
    head: ["id", "name", "extra"],
    rows: [["1", '<img src="x" onerror="window.dtErred = 1">', ""], ["2", "b", "x"]],
    images: 0,
  });
  assert.equal(web.requests.some((r) => r.path === "/dt/other.json"), false);
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test("marked renders the source, sanitised unless the options are empty", { skip }, async () => {
  const tab = await open(browser, web.base + "/marked/");
  await tab.waitForSelector("#safe h1");
  await tab.waitForSelector("#raw #rawspan");
  const safe = await tab.$eval("#safe", (e) => [e.querySelector("h1").textContent, e.querySelectorAll("script, [onerror]").length]);
  assert.deepEqual(safe, ["Notes", 0]);
  assert.equal(await tab.evaluate(() => window.erred || window.ran || false), false);
  assert.deepEqual(tab.errors, []);
  await tab.close();
});
