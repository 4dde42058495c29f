// The tasks pages in chromium, against a copy of the program started by the
// test with a command beside it: a schedule and a task made through their
// forms, a run from the task list that reaches the execution log with its
// output, and English and Arabic screenshots of the task list and the log.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { adminTab, box, confirmYes, setLanguage, shoot, skip, startToolhost } from "../../../tests/browser/vqToolhostBrowser.mjs";

let host;

before(async () => {
  if (!skip)
    host = await startToolhost("tasks", {
      "commands/hello.ini": "[settings]\nCommandPath=/bin/echo\n[params]\np1=hello from the task page\n",
    });
});

after(async () => {
  if (host) await host.stop();
});

async function navigated(tab, action) {
  await Promise.all([tab.waitForNavigation({ waitUntil: "load" }), action()]);
}

test("a task made, scheduled and run from the pages shows its output in the log", { skip }, async () => {
  const { context, tab } = await adminTab(host);

  // A weekly schedule.
  await tab.goto(host.base + "/tasks/schedule/", { waitUntil: "load" });
  await tab.type("#f-name", "\u0623\u0633\u0628\u0648\u0639\u064a weekly");
  await tab.select("#task-frequency", "Weekly");
  assert.equal(await tab.$eval("#week-panel", (e) => e.classList.contains("d-none")), false, "the week days show");
  assert.equal(await tab.$eval("#minute-panel", (e) => e.classList.contains("d-none")), true);
  await tab.click("#wday-2");
  await tab.click("#wday-5");
  await tab.$eval("#f-day", (e) => (e.value = ""));
  await tab.type("#f-day", "0930");
  await navigated(tab, () => tab.click("#schedule-form-save"));
  assert.equal(new URL(tab.url()).pathname, "/tasks/schedules/");
  assert.match(await tab.$eval("#schedules-table tbody", (e) => e.textContent), /weekly/);

  // A task of the listed command, linked to the schedule.
  await tab.goto(host.base + "/tasks/task/", { waitUntil: "load" });
  await tab.type("#f-name", "say hello");
  await tab.select("#task-kind", "Universal");
  assert.equal(await tab.$eval("#command-panel", (e) => e.classList.contains("d-none")), false);
  assert.equal(await tab.$eval("#connection-panel", (e) => e.classList.contains("d-none")), true);
  assert.deepEqual(await tab.$$eval("#f-params-command option", (l) => l.map((o) => o.value)), ["hello"]);
  await tab.click("#task-schedules .kvw-list-item .kvw-lookup-list-check");
  await navigated(tab, () => tab.click("#task-form-save"));
  assert.equal(new URL(tab.url()).pathname, "/tasks/tasks/");
  const row = "#tasks-table tbody tr[data-task-id]";
  assert.match(await tab.$eval(row, (e) => e.textContent), /say hello/);
  assert.match(await tab.$eval(row + " td:nth-child(4)", (e) => e.textContent), /\d\d\/\d\d\/\d{4} 09:30/, "next run");

  // Run now, after the confirmation.
  await tab.click(row + " button.task-run");
  await confirmYes(tab);
  await tab.waitForFunction(() => /Will run soon/.test(document.body.textContent), { polling: 100 });

  await tab.goto(host.base + "/tasks/exec/", { waitUntil: "load" });
  // The run reaches the log within a bound of time, not of reloads: a loaded
  // machine (a sanitized program beside the other test runs) is slower.
  const deadline = Date.now() + 120000;
  while (Date.now() < deadline && !(await tab.$("#exec-table a.exec-view"))) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    await tab.reload({ waitUntil: "load" });
  }
  assert.ok(await tab.$("#exec-table a.exec-view"), "the run reached the log; the program printed:\n" + host.output());
  assert.match(await tab.$eval("#exec-table tbody tr", (e) => e.textContent), /say hello/);
  assert.ok(await tab.$("#exec-table .badge.bg-success"));
  const must = ["#tasks-side a.active[href='/tasks/exec/']", "#exec-table .badge.bg-success", "#user-menu"];
  await shoot(tab, "tasks-exec-en", must);
  await setLanguage(host, tab, "ar");
  await shoot(tab, "tasks-exec-ar", must);
  await setLanguage(host, tab, "en");

  await navigated(tab, () => tab.click("#exec-table a.exec-view"));
  assert.match(await tab.$eval("#execution-output", (e) => e.textContent), /hello from the task page/);

  await tab.goto(host.base + "/tasks/tasks/", { waitUntil: "load" });
  const list = ["#tasks-side a.active[href='/tasks/tasks/']", "#tasks-table " + row.slice(13) + " button.task-run",
                "#tasks-table button.task-delete"];
  await shoot(tab, "tasks-list-en", list);
  const sideLtr = await box(tab, "#sidebar");
  await setLanguage(host, tab, "ar");
  await shoot(tab, "tasks-list-ar", list);
  // The captions are Arabic: the side bar's and the table's.
  assert.match(await tab.$eval("#sidebar", (e) => e.textContent), /إضافة مهمة/);
  assert.match(await tab.$eval("#tasks-table thead", (e) => e.textContent), /نوع المهمة/);
  assert.ok(!(await tab.$eval("body", (e) => e.innerText)).includes("Add Task"), "no English caption in Arabic");
  assert.ok((await box(tab, "#sidebar")).left > sideLtr.left, "the side bar moves to the right in Arabic");
  assert.deepEqual(tab.errors, []);
  await context.close();
});
