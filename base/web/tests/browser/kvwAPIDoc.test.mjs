// The API documentation viewer (apidoc.js) and the markdown-it element in
// chromium: the golden pages the C++ tests wrote, an OpenAPI 3 and a Swagger 2
// sample, and try-it requests answered by this test's server.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { golden, launch, open, sample, skip, startServer } from "./kvBrowserTesting.mjs";

const rowsAnswer = { total: 2, rows: [{ id: 1, name: "a" }, { id: 2, name: "b", extra: true }] };
const answerRows = (request, response) =>
  response.writeHead(200, { "Content-Type": "application/json", "X-Test": "yes" }).end(JSON.stringify(rowsAnswer));

let web;
let browser;

before(async () => {
  web = await startServer({
    "/openapi3": golden("base/web", "apidoc_openapi3.html"),
    "/swagger2": golden("base/web", "apidoc_swagger2.html"),
    "/serverurl": golden("base/web", "apidoc_serverurl.html"),
    "/markdown": golden("base/web", "markdown.html"),
    "/samples/openapi3.json": sample("openapi3.json"),
    "/api/rows": answerRows,
    "/override/rows": answerRows,
    "/upload": (request, response) => response.writeHead(200, { "Content-Type": "text/plain" }).end("kept"),
  });
  if (!skip) browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (web) await new Promise((resolve) => web.server.close(resolve));
});

async function viewer(route) {
  const tab = await open(browser, web.base + route);
  await tab.waitForSelector(".kvw-apidoc .kvw-ad-group, .kvw-ad-loaderror");
  return tab;
}

// Opens an operation (and its group) and returns its selector.
async function openOperation(tab, id) {
  await tab.evaluate((id) => {
    for (let node = document.getElementById(id); node; node = node.parentElement) if (node.tagName === "DETAILS") node.open = true;
  }, id);
  return "#" + id;
}

test("OpenAPI 3: groups in tag order with default last, merged parameters, examples and auth fields", { skip }, async () => {
  const tab = await viewer("/openapi3");
  const groups = await tab.$$eval(".kvw-ad-main > .kvw-ad-group", (list) => list.map((g) => g.dataset.group));
  assert.deepEqual(groups, ["pets", "store", "default"]);
  assert.equal(await tab.$eval(".kvw-ad-title", (e) => e.firstChild.textContent), "Shop API");
  assert.equal(await tab.$eval(".kvw-ad-head .kvw-ad-desc strong", (e) => e.textContent), "test");

  const pet = await openOperation(tab, "op-pets-getPet");
  const params = await tab.$$eval(pet + " .kvw-ad-tryit input[data-param]", (list) =>
    list.map((i) => [i.dataset.param, i.dataset.in, i.type, i.placeholder]));
  assert.deepEqual(params, [
    ["petId", "path", "number", "integer"],
    ["verbose", "query", "text", "boolean - operation-level"],
  ]);
  const auth = await tab.$$eval(pet + " [data-auth]", (list) => list.map((i) => [i.dataset.auth, i.type, i.placeholder]));
  assert.deepEqual(auth, [["apiKeyAuth", "text", "The key of the shop"]]);

  // A self-referring model ends as an empty object; a scheme the document
  // does not define gives no field.
  const add = await openOperation(tab, "op-pets-addPet");
  const example = JSON.parse(await tab.$eval(add + " textarea.kvw-ad-body-text", (e) => e.value));
  assert.deepEqual(example, { id: 1, name: "string", parent: {}, tags: ["string"] });
  assert.equal((await tab.$$(add + " [data-auth]")).length, 0);
  // An empty security list asks for no field although the document does.
  const ping = await openOperation(tab, "op-default-ping");
  assert.equal((await tab.$$(ping + " [data-auth]")).length, 0);
  // Descriptions are a markdown subset; anything else stays text.
  const desc = await tab.$eval(ping + " .kvw-ad-desc", (d) => ({
    heading: d.querySelector("h3").textContent,
    images: d.querySelectorAll("img").length,
    code: d.querySelector("code").textContent,
    links: [...d.querySelectorAll("a")].map((a) => [a.getAttribute("href"), a.target]),
  }));
  assert.deepEqual(desc, { heading: "Checks", images: 0, code: "pong", links: [["https://example.com/notes", "_blank"]] });
  const note = await openOperation(tab, "op-store-addNote");
  assert.deepEqual(await tab.$$eval(note + " [data-auth]", (l) => l.map((i) => i.type)), ["password"]);

  assert.deepEqual(await tab.$eval(".kvw-ad-download", (a) => [a.getAttribute("href"), a.hasAttribute("download")]), [
    "/samples/openapi3.json",
    true,
  ]);
  assert.equal(await tab.$eval(".kvw-apidoc", (e) => e.dataset.kvwBs), "1");

  // The search box filters the side bar.
  await tab.type(".kvw-ad-search", "zzz");
  assert.equal(await tab.$eval(".kvw-ad-noresult", (e) => e.classList.contains("kvw-ad-hidden")), false);
  // A search opens the groups with matches; a side-bar link opens its operation.
  await tab.$eval(".kvw-ad-search", (e) => (e.value = ""));
  await tab.type(".kvw-ad-search", "rows");
  assert.equal(await tab.$eval(".kvw-ad-nav [data-group=default]", (e) => e.open), true);
  await tab.click(".kvw-ad-nav a[href='#op-default-listRows']");
  await tab.waitForFunction(() => document.getElementById("op-default-listRows").open);
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test("OpenAPI 3: the cURL text closes, escapes and reopens a single quote", { skip }, async () => {
  const tab = await viewer("/openapi3");
  const note = await openOperation(tab, "op-store-addNote");
  assert.equal(await tab.$eval(note + " textarea.kvw-ad-body-text", (e) => e.value), "it's here");
  await tab.click(note + " .kvw-ad-curl-btn");
  const curl = await tab.$eval(note + " .kvw-ad-curl", (e) => e.textContent);
  assert.equal(
    curl,
    `curl -X POST \\\n  '${web.base}/api/notes' \\\n  -H 'Content-Type: text/plain' \\\n  --data-raw 'it'\\''s here'`
  );
  await tab.close();
});

test("OpenAPI 3: try-it sends the fields and shows a rows answer as a table", { skip }, async () => {
  const tab = await viewer("/openapi3");
  const rows = await openOperation(tab, "op-default-listRows");
  assert.deepEqual(await tab.$$eval(rows + " .kvw-ad-server option", (l) => l.map((o) => o.value)), [
    "/api",
    "http://127.0.0.1:9/unused",
  ]);
  await tab.type(rows + " input[data-param=q]", "x y&z");
  await tab.click(rows + " .kvw-ad-auth-toggle");
  await tab.type(rows + " input[data-auth=apiKeyAuth]", "k1");
  await tab.click(rows + " .kvw-ad-add-header");
  await tab.type(rows + " .kvw-ad-header-row [data-header=name]", "X-Extra");
  await tab.type(rows + " .kvw-ad-header-row [data-header=value]", "v");
  const before = web.requests.length;
  await tab.click(rows + " .kvw-ad-send");
  await tab.waitForSelector(rows + " .kvw-ad-status");
  const sent = web.requests.slice(before).find((r) => r.path === "/api/rows");
  assert.ok(sent);
  assert.equal(sent.search, "?q=x%20y%26z");
  assert.equal(sent.headers["x-key"], "k1");
  assert.equal(sent.headers["x-extra"], "v");
  assert.equal(await tab.$eval(rows + " .kvw-ad-status", (e) => e.textContent), "200 OK");
  await tab.click(rows + " .kvw-ad-table-btn");
  await tab.waitForSelector(".kvw-ad-card table");
  const table = await tab.$eval(".kvw-ad-card", (card) => ({
    members: [...card.querySelectorAll("dt")].map((e) => e.textContent),
    head: [...card.querySelectorAll("thead th")].map((e) => e.textContent),
    cells: [...card.querySelectorAll("tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent)),
  }));
  assert.deepEqual(table, {
    members: ["total"],
    head: ["id", "name", "extra"],
    cells: [["1", "a", ""], ["2", "b", "true"]],
  });
  await tab.keyboard.press("Escape");
  assert.equal(await tab.$(".kvw-ad-card"), null);
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test("serverUrl is listed first and receives every request", { skip }, async () => {
  const tab = await viewer("/serverurl");
  const rows = await openOperation(tab, "op-default-listRows");
  assert.deepEqual(await tab.$$eval(rows + " .kvw-ad-server option", (l) => l.map((o) => o.value)), [
    "/override",
    "/api",
    "http://127.0.0.1:9/unused",
  ]);
  await tab.select(rows + " .kvw-ad-server", "/api");
  const before = web.requests.length;
  await tab.click(rows + " .kvw-ad-send");
  await tab.waitForSelector(rows + " .kvw-ad-status");
  // the page's own assets (a font may load late) are not requests of the operation
  const sent = web.requests.slice(before).map((r) => r.path).filter((p) => !p.startsWith("/assets/"));
  assert.deepEqual(sent, ["/override/rows"]);
  await tab.close();
});

test("Swagger 2: parameters get schemas, bodies and form fields come from parameters", { skip }, async () => {
  const tab = await viewer("/swagger2");
  assert.equal(await tab.$eval(".kvw-ad-download", (a) => a.getAttribute("download")), "openapi.json");
  assert.deepEqual(await tab.$$eval(".kvw-ad-main > .kvw-ad-group", (l) => l.map((g) => g.dataset.group)), ["default"]);
  const list = await openOperation(tab, "op-default-listItems");
  assert.deepEqual(await tab.$eval(list + " input[data-param=limit]", (i) => [i.type, i.placeholder]), ["number", "integer - at most"]);
  const add = await openOperation(tab, "op-default-addItem");
  assert.deepEqual(await tab.$$eval(add + " .kvw-ad-media option", (l) => l.map((o) => o.value)), ["application/json", "application/xml"]);
  // A flat JSON object is edited field by field.
  assert.deepEqual(await tab.$$eval(add + " [data-field]", (l) => l.map((i) => [i.dataset.field, i.value])), [["sku", "string"], ["qty", "1"]]);

  const upload = await openOperation(tab, "op-default-upload");
  // The field starts from the example; emptied, it is reported missing.
  await tab.$eval(upload + " [data-field=note]", (i) => (i.value = ""));
  await tab.click(upload + " .kvw-ad-send");
  assert.equal(await tab.$eval(upload + " .kvw-ad-error", (e) => e.textContent), "required: note");
  await tab.type(upload + " [data-field=note]", "hi there");
  await tab.click(upload + " .kvw-ad-auth-toggle");
  await tab.type(upload + " [data-auth=key]", "K");
  const before = web.requests.length;
  await tab.click(upload + " .kvw-ad-send");
  await tab.waitForSelector(upload + " .kvw-ad-status");
  const sent = web.requests.slice(before).find((r) => r.path === "/upload");
  assert.equal(sent.search, "?api_key=K");
  assert.equal(sent.body, "note=hi%20there");
  assert.equal(sent.headers["content-type"], "application/x-www-form-urlencoded");
  assert.deepEqual(tab.errors, []);
  await tab.close();
});

test("markdown is rendered and highlighted, sanitised only when asked", { skip }, async () => {
  const tab = await open(browser, web.base + "/markdown");
  await tab.waitForSelector("#safe h1");
  await tab.waitForSelector("#raw #rawspan");
  const safe = await tab.$eval("#safe", (e) => ({
    title: e.querySelector("h1").textContent,
    code: e.querySelector("pre code").className,
    keyword: !!e.querySelector("pre code .hljs-keyword"),
    scripts: e.querySelectorAll("script").length,
    handlers: e.querySelectorAll("[onerror]").length,
    task: !!e.querySelector("input[type=checkbox]"),
  }));
  assert.deepEqual(safe, { title: "Title", code: "hljs language-javascript", keyword: true, scripts: 0, handlers: 0, task: true });
  const raw = await tab.$eval("#raw", (e) => [e.querySelector("#rawspan").dataset.x, e.querySelectorAll("img[onerror]").length]);
  assert.deepEqual(raw, ["1", 1]);
  assert.equal(await tab.evaluate(() => window.safeErred || window.safeRan || false), false);
  await tab.close();
});

test("the viewer reports a missing or broken document and applies its theme", { skip }, async () => {
  const tab = await viewer("/swagger2");
  const shown = await tab.evaluate(() => {
    const make = (options) => {
      const div = document.createElement("div");
      document.body.appendChild(div);
      kvwAPIDoc.render(div, options);
      const error = div.querySelector(".kvw-ad-loaderror");
      return [error ? error.textContent.split(":")[0] : "", div.dataset.kvwTheme || "", div.dataset.kvwBs || ""];
    };
    return {
      version: kvwAPIDoc.version,
      none: make({}),
      broken: make({ content: "{not json" }),
      dark: make({ content: { openapi: "3.0.0", info: { title: "t" }, paths: {} }, theme: "dark", bootstrapTheme: false }),
    };
  });
  assert.deepEqual(shown, {
    version: "1.22",
    none: ["Failed to load the API document", "", "1"],
    broken: ["Failed to load the API document", "", "1"],
    dark: ["", "dark", ""],
  });
  await tab.close();
});

test("an answer that is not rows is tabled by dotted path, type and short value", { skip }, async () => {
  const tab = await viewer("/swagger2");
  const tables = await tab.evaluate(() => {
    const cells = (table) => [...table.querySelectorAll("tr")].map((tr) => [...tr.children].map((c) => c.textContent));
    const many = Array.from({ length: 250 }, (_, i) => ({ n: i }));
    return {
      tree: cells(kvwAPIDoc.answerTable({ a: { b: [1, 2, 3] }, n: null, list: [[1], "x"] })),
      empty: cells(kvwAPIDoc.answerTable({})),
      many: cells(kvwAPIDoc.answerTable(many)).slice(-2),
    };
  });
  assert.deepEqual(tables.tree, [
    ["Name", "Type", "Value"],
    ["a", "object", "{1 keys}"],
    ["a.b", "array of number", "1, 2, 3"],
    ["n", "null", "null"],
    ["list", "array of array / string", "{2 items}"],
  ]);
  assert.deepEqual(tables.empty, [["Name", "Type", "Value"], ["-", "", ""]]);
  assert.deepEqual(tables.many, [["199"], ["… 50"]]);
  await tab.close();
});

test("a request is built from the fields: path, query, headers and a JSON body", { skip }, async () => {
  const tab = await viewer("/swagger2");
  const request = await tab.evaluate(() =>
    kvwAPIDoc.buildRequest({
      options: {},
      path: "/items/{id}/{id}",
      method: "post",
      server: "v1/",
      params: [
        { name: "id", in: "path", value: "a/b c" },
        { name: "q", in: "query", value: "" },
        { name: "x-trace", in: "header", value: "t1" },
      ],
      auth: [{ target: "header", name: "Authorization", prefix: "Bearer ", value: "tok" }],
      extraHeaders: [{ name: "X-TRACE", value: "t2" }, { name: "content-type", value: "x/y" }],
      media: "application/json",
      bodyKind: "json",
      fields: [
        { name: "n", type: "integer", value: "5" },
        { name: "b", type: "boolean", value: "yes" },
        { name: "e", type: "string", value: "" },
      ],
      bodyText: "",
    })
  );
  assert.deepEqual(request, {
    method: "POST",
    url: web.base + "/v1/items/a%2Fb%20c/a%2Fb%20c",
    headers: { Authorization: "Bearer tok", "X-TRACE": "t2", "Content-Type": "application/json" },
    body: '{\n  "n": 5,\n  "b": false\n}',
    parts: null,
  });
  await tab.close();
});

test("multipart parts, their cURL text and the proxy address", { skip }, async () => {
  const tab = await viewer("/swagger2");
  const shown = await tab.evaluate(() => {
    const request = kvwAPIDoc.buildRequest({
      options: { serverUrl: "https://api.example/base//" },
      path: "/files",
      method: "put",
      server: "/ignored",
      params: [],
      auth: [{ target: "query", name: "key", prefix: "", value: "k'1" }],
      extraHeaders: [],
      media: "multipart/form-data",
      bodyKind: "multipart",
      fields: [
        { name: "note", value: "it's" },
        { name: "file", value: "", file: { name: "a.txt" } },
        { name: "empty", value: "" },
      ],
      bodyText: "",
    });
    return {
      url: request.url,
      headers: request.headers,
      curl: kvwAPIDoc.curlText(request),
      proxies: [
        kvwAPIDoc.proxied("https://a/b?c=1", "https://proxy/?target={url}"),
        kvwAPIDoc.proxied("https://a/b", "https://proxy/go//"),
        kvwAPIDoc.proxied("https://a/b", ""),
      ],
    };
  });
  assert.deepEqual(shown, {
    url: "https://api.example/base/files?key=k'1",
    headers: {},
    curl: "curl -X PUT \\\n  'https://api.example/base/files?key=k'\\''1' \\\n  -F 'note=it'\\''s' \\\n  -F 'file=@a.txt'",
    proxies: ["https://proxy/?target=https%3A%2F%2Fa%2Fb%3Fc%3D1", "https://proxy/go/https://a/b", "https://a/b"],
  });
  await tab.close();
});

test("references, type names and examples of schemas", { skip }, async () => {
  const tab = await viewer("/swagger2");
  const shown = await tab.evaluate(() => {
    const chain = {};
    for (let i = 0; i < 12; i++) chain["c" + i] = { $ref: "#/chain/c" + (i + 1) };
    chain.c12 = { end: true };
    const m = new kvwAPIDoc.Model({
      paths: { "/a/b~c": { x: 1 } },
      chain,
      components: {
        schemas: {
          A: { type: "object", properties: { a: { type: "string", enum: ["x", "y"] } } },
          B: { allOf: [{ $ref: "#/components/schemas/A" }, { type: "object", properties: { b: { type: "number" } } }] },
          "My%20Type": { type: "string", format: "uuid" },
        },
      },
    });
    return {
      escaped: m.resolve("#/paths/~1a~1b~0c"),
      outside: m.resolve("other.json#/x") === undefined,
      siblings: m.deref({ $ref: "#/components/schemas/A", description: "d", type: "thing" }),
      // Ten steps at most: the chain stops short of its end.
      chain: m.deref({ $ref: "#/chain/c0" }),
      names: [
        m.typeName({ type: "string", format: "date", nullable: true }),
        m.typeName({ enum: [1, 2] }),
        m.typeName({ $ref: "#/components/schemas/My%20Type" }),
        m.typeName({ oneOf: [] }),
        m.typeName(undefined),
      ],
      examples: [
        m.buildExample({ $ref: "#/components/schemas/B" }),
        m.buildExample({ oneOf: [{ type: "integer" }] }),
        m.buildExample({ type: "array", items: { $ref: "#/nowhere" } }),
        m.buildExample({ $ref: "#/components/schemas/My%20Type" }),
        m.buildExample({ type: "string", format: "date" }).length,
        m.buildExample({ type: "boolean", default: false }),
      ],
    };
  });
  assert.deepEqual(shown, {
    escaped: { x: 1 },
    outside: true,
    siblings: { type: "thing", properties: { a: { type: "string", enum: ["x", "y"] } }, description: "d" },
    chain: { $ref: "#/chain/c10" },
    names: ["string | null <date>", "string = 1, 2", "My Type", "one of", "any"],
    examples: [{ a: "x", b: 1.5 }, 1, [], "3fa85f64-5717-4562-b3fc-2c963f66afa6", 10, false],
  });
  await tab.close();
});
