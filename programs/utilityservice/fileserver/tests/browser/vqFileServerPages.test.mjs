// The file server's browse and API pages in chromium, against the program
// started by the test: upload by the file picker and by dropping a file,
// find, preview, annotate, delete; a stored page is never run from the
// service's origin; English and Arabic screenshots of the browse page.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { adminTab, box, closeModal, confirmYes, setLanguage, shoot, skip, startToolhost, watchModals } from "../../../tests/browser/vqToolhostBrowser.mjs";

let host;

before(async () => {
  if (!skip) host = await startToolhost("fs");
});

after(async () => {
  if (host) await host.stop();
});

const rows = (tab) => tab.$$eval("#fs-table tbody tr[data-fs-name]", (list) => list.map((r) => r.dataset.fsName));

async function reloaded(tab, action) {
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), action()]);
}

test("the browse page uploads, finds, previews, annotates and deletes the user's files", { skip }, async () => {
  const { context, tab } = await adminTab(host);
  await tab.goto(host.base + "/fs/browse/", { waitUntil: "load" });
  assert.match(await tab.$eval("#fs-table", (e) => e.textContent), /No files yet, upload one above/);

  // The file picker, with a note.
  const local = path.join(host.files, "\u062a\u0642\u0631\u064a\u0631 notes.txt");
  fs.writeFileSync(local, "first line <b>bold?</b>\nsecond line");
  await (await tab.$("#fs-file")).uploadFile(local);
  await tab.type("#fs-note", "\u0645\u0644\u0627\u062d\u0638\u0629 one");
  await reloaded(tab, () => tab.click("#fs-upload-form button[type=submit]"));
  assert.deepEqual(await rows(tab), ["\u062a\u0642\u0631\u064a\u0631 notes.txt"]);
  assert.match(await tab.$eval("#fs-table tbody", (e) => e.textContent), /\u0645\u0644\u0627\u062d\u0638\u0629 one/);

  // Dropping files on the upload card.
  await reloaded(tab, () =>
    tab.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(["<html><script>parent.pwned = 1</script></html>"], "page.html", { type: "text/html" }));
      const card = document.getElementById("fs-upload-card");
      card.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      card.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }));
  assert.deepEqual((await rows(tab)).sort(), ["page.html", "\u062a\u0642\u0631\u064a\u0631 notes.txt"].sort());

  // A stored page comes back as a sandboxed attachment, never as a page of this site.
  const served = await tab.evaluate(async () => {
    const reply = await fetch("/fs/file/page.html?inline=1");
    return [reply.headers.get("content-disposition"), reply.headers.get("content-security-policy"),
            reply.headers.get("x-content-type-options")];
  });
  assert.match(served[0], /^attachment/);
  assert.match(served[1], /sandbox/);
  assert.equal(served[2], "nosniff");

  // The preview window shows the text file as text.
  await watchModals(tab);
  const textRow = "#fs-table tr[data-fs-name='\u062a\u0642\u0631\u064a\u0631 notes.txt']";
  await tab.click(textRow + " a.btn[title=Preview]");
  await tab.waitForSelector("#kvw-preview-modal.show pre.kvw-preview-text");
  assert.equal(await tab.$eval("pre.kvw-preview-text", (e) => e.textContent), "first line <b>bold?</b>\nsecond line");
  assert.equal(await tab.$eval("#kvw-preview-modal .modal-title", (e) => e.textContent), "\u062a\u0642\u0631\u064a\u0631 notes.txt");
  assert.equal(tab.url(), host.base + "/fs/browse/");
  await closeModal(tab, "kvw-preview-modal");

  // The metadata window.
  await tab.click(textRow + " button.fs-meta");
  await tab.waitForSelector("#fs-meta-modal.show pre");
  assert.match(await tab.$eval("#fs-meta-modal pre", (e) => e.textContent), /"hash": "[0-9a-f]{64}"/);
  await closeModal(tab, "fs-meta-modal");

  // Find.
  await tab.type("#fs-q", "page");
  await reloaded(tab, () => tab.click("#fs-filter-form button[type=submit]"));
  assert.deepEqual(await rows(tab), ["page.html"]);
  assert.match(await tab.$eval("#fs-summary", (e) => e.textContent), /1 files, page 1 of 1/);

  // Annotate through the editor.
  await reloaded(tab, () => tab.click("#fs-table tr[data-fs-name='page.html'] a.btn[title='Edit metadata']"));
  await tab.waitForSelector("#fs-meta-editor");
  await tab.$eval("#fs-edit-note", (e) => (e.value = ""));
  await tab.type("#fs-edit-note", "kept as an attachment");
  await reloaded(tab, () => tab.click("#fs-meta-form button[type=submit]"));
  assert.equal(new URL(tab.url()).pathname, "/fs/browse/");
  assert.match(await tab.$eval("#fs-table tr[data-fs-name='page.html']", (e) => e.textContent), /kept as an attachment/);

  // Delete after the confirmation.
  await tab.click("#fs-table tr[data-fs-name='page.html'] button.fs-delete");
  await reloaded(tab, () => confirmYes(tab));
  assert.deepEqual(await rows(tab), ["\u062a\u0642\u0631\u064a\u0631 notes.txt"]);
  assert.equal(await tab.evaluate(() => window.pwned), undefined);

  const must = ["#fs-side a.active[href='/fs/browse/']", "#fs-upload-form #fs-file", "#fs-filter-form #fs-q",
                "#fs-table tr[data-fs-name] .kvw-preview-trigger", "#fs-summary"];
  await shoot(tab, "fs-browse-en", must);
  const sideLtr = await box(tab, "#sidebar");
  await setLanguage(host, tab, "ar");
  await shoot(tab, "fs-browse-ar", must);
  // The captions are Arabic, and the brand image the navigation bar links is shown.
  assert.match(await tab.$eval("#fs-table thead", (e) => e.textContent), /الاسم/);
  assert.match(await tab.$eval("#fs-side", (e) => e.textContent), /ملفاتي/);
  assert.ok(await tab.$eval(".navbar-brand img", (e) => e.complete && e.naturalWidth > 0), "the brand image loads");
  const sideRtl = await box(tab, "#sidebar");
  assert.ok(sideRtl.left > sideLtr.left, "the side bar moves to the right in Arabic");
  assert.deepEqual(tab.errors, []);
  await context.close();
});

test("the API documentation page shows the file server's routes", { skip }, async () => {
  const { context, tab } = await adminTab(host);
  await tab.goto(host.base + "/fs/apidoc/", { waitUntil: "load" });
  await tab.waitForSelector("#fs-apidoc .kvw-ad-group");
  const text = await tab.$eval("#fs-apidoc", (e) => e.textContent);
  for (const route of ["/files", "/file/{name}", "/meta/{name}", "/auth"]) assert.ok(text.includes(route), route);
  assert.ok(await tab.$("#fs-side a.active[href='/fs/apidoc/']"));
  assert.deepEqual(tab.errors, []);
  await context.close();
});
