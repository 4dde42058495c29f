/* kvwAPIDoc: browsable documentation of an OpenAPI 3 or Swagger 2 document,
   with a try-it panel per operation. No other library is needed; highlight.js
   colours code when the page has it.

     kvwAPIDoc.render(elementOrSelector, { url | content | contentElementId, ...options })

   Every text of the document reaches the page as text (textContent), never as
   markup; descriptions go through a small markdown subset that escapes
   everything else. */
(function (global) {
  "use strict";

  var labels = {
    overview: "Overview", servers: "Servers", authentication: "Authentication", download: "Download spec",
    models: "Models", search: "Search...", parameters: "Parameters", requestBody: "Request body",
    responses: "Responses", tryit: "Try it out", send: "Send", clear: "Clear", description: "Description",
    table: "Table", authValue: "Authorization", authHide: "Hide the auth fields", authShow: "Show the auth fields",
    extraHeaders: "Other headers", value: "value", status: "Status", time: "Time", headers: "Headers",
    body: "Body", example: "Example", required: "required", deprecated: "deprecated",
    noresult: "No matching operations", loaderror: "Failed to load the API document", name: "Name",
    type: "Type", "in": "In", nocontent: "No content", jsonExample: "JSON example", raw: "Raw",
    addHeader: "Add header"
  };

  var METHODS = ["get", "post", "put", "delete", "patch", "head", "options", "trace"];
  var DEFAULTS = {
    sidebar: true, search: true, tryIt: true, download: true, fillBody: true, showCurl: false,
    bodyFields: false, expandSections: false, expandOperations: false, expandSchemas: false,
    hideModels: false, sortTags: false, sortOperations: false, theme: "auto", bootstrapTheme: true,
    headingText: "", serverUrl: "", proxyUrl: "", credentials: "same-origin", customCss: "", height: ""
  };

  // --- small helpers -----------------------------------------------------------------------

  function isObject(v) { return v !== null && typeof v === "object" && !Array.isArray(v); }
  function has(o, k) { return isObject(o) && Object.prototype.hasOwnProperty.call(o, k); }

  function el(tag, attrs, children) {
    var e = document.createElement(tag);
    if (attrs) Object.keys(attrs).forEach(function (k) {
      var v = attrs[k];
      if (v === undefined || v === null || v === false) return;
      if (k === "text") e.textContent = v;
      else if (k === "className") e.className = v;
      else if (k.slice(0, 2) === "on") e.addEventListener(k.slice(2), v);
      else e.setAttribute(k, v === true ? "" : v);
    });
    (children || []).forEach(function (c) {
      if (c === null || c === undefined || c === false) return;
      e.appendChild(typeof c === "string" ? document.createTextNode(c) : c);
    });
    return e;
  }

  function escapeHtml(s) {
    return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;").replace(/'/g, "&#39;");
  }

  function json2(v) { return JSON.stringify(v, null, 2); }

  // --- the document model ------------------------------------------------------------------

  function Model(doc) {
    this.doc = doc;
    this.swagger = typeof doc.swagger === "string" && doc.swagger.charAt(0) === "2";
    this.schemas = (doc.components && doc.components.schemas) || doc.definitions || {};
    this.securitySchemes = (doc.components && doc.components.securitySchemes) || doc.securityDefinitions || {};
  }

  // The target of "#/a/b", or undefined.
  Model.prototype.resolve = function (ref) {
    if (typeof ref !== "string" || ref.charAt(0) !== "#") return undefined;
    var pieces = ref.slice(1).split("/").slice(1);
    var node = this.doc;
    for (var i = 0; i < pieces.length; i++) {
      var key = pieces[i].replace(/~1/g, "/").replace(/~0/g, "~");
      if (node === null || typeof node !== "object" || !Object.prototype.hasOwnProperty.call(node, key)) return undefined;
      node = node[key];
    }
    return node;
  };

  // A reference followed (at most 10 steps), its siblings over the target's members.
  Model.prototype.deref = function (node) {
    var steps = 0;
    while (isObject(node) && typeof node.$ref === "string" && steps < 10) {
      var target = this.resolve(node.$ref);
      if (target === undefined) return node;
      var others = Object.keys(node).filter(function (k) { return k !== "$ref"; });
      if (!others.length) node = target;
      else {
        var merged = {};
        if (isObject(target)) Object.keys(target).forEach(function (k) { merged[k] = target[k]; });
        others.forEach(function (k) { merged[k] = node[k]; });
        node = merged;
      }
      steps++;
    }
    return node;
  };

  function refName(ref) {
    var last = String(ref).split("/").pop();
    try { return decodeURIComponent(last); } catch (e) { return last; }
  }

  Model.prototype.servers = function () {
    var doc = this.doc;
    if (Array.isArray(doc.servers) && doc.servers.length) {
      var list = doc.servers.filter(function (s) { return isObject(s) && s.url; });
      if (list.length) return list.map(function (s) { return { url: String(s.url), description: s.description || "" }; });
    }
    if (doc.host) {
      var schemes = Array.isArray(doc.schemes) && doc.schemes.length ? doc.schemes : ["http"];
      return schemes.map(function (scheme) { return { url: scheme + "://" + doc.host + (doc.basePath || ""), description: "" }; });
    }
    return [];
  };

  // Swagger 2 parameters and responses in the OpenAPI 3 form.
  Model.prototype.normalParameter = function (p) {
    p = this.deref(p);
    if (!isObject(p)) return p;
    if (this.swagger && !p.schema && p["in"] !== "body") {
      var schema = {}, copy = {};
      Object.keys(p).forEach(function (k) { copy[k] = p[k]; });
      ["type", "format", "items", "enum", "default", "collectionFormat"].forEach(function (k) {
        if (has(copy, k)) { schema[k] = copy[k]; delete copy[k]; }
      });
      if (schema.type === "array") delete schema.collectionFormat;
      copy.schema = schema;
      return copy;
    }
    return p;
  };

  Model.prototype.normalResponse = function (r) {
    r = this.deref(r);
    if (!isObject(r) || r.content) return r;
    var out = { description: r.description || "" };
    if (r.schema) {
      var media = { schema: this.deref(r.schema) };
      if (r.examples !== undefined) media.example = r.examples;
      out.content = { "application/json": media };
    }
    if (r.headers) out.headers = r.headers;
    return out;
  };

  Model.prototype.requestBody = function (op, rawParams) {
    var self = this;
    if (op.requestBody) return this.deref(op.requestBody);
    var body = rawParams.filter(function (p) { return p["in"] === "body"; })[0];
    if (body) {
      var types = op.consumes || this.doc.consumes || ["application/json"];
      var content = {};
      types.forEach(function (t) { content[t] = { schema: body.schema, description: body.description }; });
      return { content: content, required: !!body.required, description: body.description };
    }
    var form = rawParams.filter(function (p) { return p["in"] === "formData"; });
    if (form.length) {
      var properties = {}, required = [];
      form.forEach(function (p) {
        var n = self.normalParameter(p);
        var schema = {};
        Object.keys(n.schema || {}).forEach(function (k) { schema[k] = n.schema[k]; });
        if (p.description) schema.description = p.description;
        properties[p.name] = schema;
        if (p.required) required.push(p.name);
      });
      return { content: { "application/x-www-form-urlencoded": { schema: { type: "object", properties: properties, required: required } } }, required: false };
    }
    return null;
  };

  function operationId(tag, op, method, path) {
    var name = op.operationId || (method + " " + path);
    return ("op-" + tag + "-" + name).replace(/[^A-Za-z0-9_-]+/g, "-");
  }

  // The groups of operations, in the order of the tag list, then of first use.
  Model.prototype.groups = function (options) {
    var self = this, groups = [], byName = {};
    function group(name, description) {
      if (!byName[name]) { byName[name] = { name: name, description: description || "", operations: [] }; groups.push(byName[name]); }
      return byName[name];
    }
    (Array.isArray(this.doc.tags) ? this.doc.tags : []).forEach(function (t) {
      t = self.deref(t);
      if (isObject(t) && t.name) group(String(t.name), t.description);
    });
    var paths = isObject(this.doc.paths) ? this.doc.paths : {};
    Object.keys(paths).forEach(function (path) {
      var item = self.deref(paths[path]);
      if (!isObject(item)) return;
      var common = Array.isArray(item.parameters) ? item.parameters : [];
      METHODS.forEach(function (method) {
        var op = item[method];
        if (!isObject(op)) return;
        var raw = common.concat(Array.isArray(op.parameters) ? op.parameters : []).map(function (p) { return self.deref(p); })
          .filter(isObject);
        var keyed = {}, order = [];
        raw.forEach(function (p) {
          if (p["in"] === "body" || p["in"] === "formData") return;
          var key = p["in"] + ":" + p.name;
          if (!has(keyed, key)) order.push(key);
          keyed[key] = self.normalParameter(p);
        });
        var tag = Array.isArray(op.tags) && op.tags.length ? String(op.tags[0]) : "default";
        var responses = {};
        Object.keys(isObject(op.responses) ? op.responses : {}).forEach(function (code) {
          responses[code] = self.normalResponse(op.responses[code]);
        });
        group(tag).operations.push({
          op: op, path: path, method: method, id: operationId(tag, op, method, path),
          parameters: order.map(function (k) { return keyed[k]; }),
          requestBody: self.requestBody(op, raw), responses: responses
        });
      });
    });
    groups = groups.filter(function (g) { return g.operations.length; });
    if (options.sortOperations) groups.forEach(function (g) {
      g.operations.sort(function (a, b) {
        var x = a.path + a.method, y = b.path + b.method;
        return x < y ? -1 : x > y ? 1 : 0;
      });
    });
    if (options.sortTags) groups.sort(function (a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0; });
    return groups;
  };

  Model.prototype.typeName = function (schema) {
    if (!isObject(schema)) return "any";
    if (typeof schema.$ref === "string") return refName(schema.$ref);
    var type = schema.type || (schema.properties ? "object" : schema.items ? "array" : "");
    if (Array.isArray(type)) type = type.join(" | ");
    if (!type) {
      if (schema.allOf) type = "all of"; else if (schema.oneOf) type = "one of"; else if (schema.anyOf) type = "any of";
    }
    if (Array.isArray(schema["enum"])) return (type || "string") + " = " + schema["enum"].join(", ");
    if (!type) return "any";
    if (schema.nullable) type += " | null";
    if (schema.format) type += " <" + schema.format + ">";
    return type;
  };

  // An example value of a schema; undefined for nothing.
  Model.prototype.buildExample = function (schema, depth, seen) {
    var self = this;
    depth = depth || 0;
    seen = seen || [];
    if (depth > 8 || !isObject(schema)) return undefined;
    if (schema.example !== undefined) return schema.example;
    if (schema["default"] !== undefined) return schema["default"];
    if (Array.isArray(schema["x-examples"]) && schema["x-examples"].length) return schema["x-examples"][0];
    if (typeof schema.$ref === "string") {
      var target = this.resolve(schema.$ref);
      if (target === undefined) return undefined;
      if (seen.indexOf(schema.$ref) >= 0) {
        var t = isObject(target) ? (target.type || (target.properties ? "object" : target.items ? "array" : "")) : "";
        return t === "array" ? [] : t === "object" ? {} : undefined;
      }
      return this.buildExample(this.deref(schema), depth + 1, seen.concat([schema.$ref]));
    }
    var type = schema.type || (schema.properties ? "object" : schema.items ? "array" : Array.isArray(schema["enum"]) ? "string" : "");
    if (Array.isArray(type)) type = type.filter(function (x) { return x !== "null"; })[0] || "";
    if (!type) {
      if (Array.isArray(schema.allOf)) {
        var all = {};
        schema.allOf.forEach(function (s) {
          var v = self.buildExample(s, depth + 1, seen);
          if (isObject(v)) Object.keys(v).forEach(function (k) { all[k] = v[k]; });
        });
        return all;
      }
      var first = (Array.isArray(schema.oneOf) && schema.oneOf[0]) || (Array.isArray(schema.anyOf) && schema.anyOf[0]);
      return first ? this.buildExample(first, depth + 1, seen) : undefined;
    }
    if (type === "object") {
      var out = {};
      var props = isObject(schema.properties) ? schema.properties : {};
      Object.keys(props).forEach(function (k) {
        var v = self.buildExample(props[k], depth + 1, seen);
        if (v !== undefined) out[k] = v;
      });
      var merge = function (v) { if (isObject(v)) Object.keys(v).forEach(function (k) { out[k] = v[k]; }); };
      if (Array.isArray(schema.allOf)) schema.allOf.forEach(function (s) { merge(self.buildExample(s, depth + 1, seen)); });
      else {
        var alternatives = (schema.oneOf || []).concat(schema.anyOf || []);
        for (var i = 0; i < alternatives.length; i++) {
          var v = self.buildExample(alternatives[i], depth + 1, seen);
          if (isObject(v)) { merge(v); break; }
        }
      }
      return out;
    }
    if (type === "array") {
      var item = this.buildExample(schema.items, depth + 1, seen);
      return item === undefined ? [] : [item];
    }
    var firstEnum = Array.isArray(schema["enum"]) && schema["enum"].length ? schema["enum"][0] : undefined;
    if (type === "integer") return firstEnum !== undefined ? firstEnum : 1;
    if (type === "number") return firstEnum !== undefined ? firstEnum : 1.5;
    if (type === "boolean") return true;
    if (type === "string") {
      if (firstEnum !== undefined) return firstEnum;
      var now = new Date().toISOString();
      switch (schema.format) {
        case "date-time": return now;
        case "date": return now.slice(0, 10);
        case "uuid": return "3fa85f64-5717-4562-b3fc-2c963f66afa6";
        case "password": return "********";
        case "email": return "user@example.com";
        case "uri": case "url": return "https://example.com/";
        default: return "string";
      }
    }
    return undefined;
  };

  // The authorisation fields of an operation.
  Model.prototype.authFields = function (op) {
    var self = this;
    var security = Array.isArray(op.security) ? op.security : Array.isArray(this.doc.security) ? this.doc.security : [];
    var names = [];
    security.forEach(function (entry) {
      if (isObject(entry)) Object.keys(entry).forEach(function (n) { if (names.indexOf(n) < 0) names.push(n); });
    });
    var fields = [];
    names.forEach(function (name) {
      var scheme = self.deref(self.securitySchemes[name]);
      if (!isObject(scheme)) return;
      var field = null, type = String(scheme.type || "").toLowerCase();
      if (type === "apikey") {
        var inQuery = scheme["in"] === "query";
        var header = scheme.name || "X-API-Key";
        field = { target: inQuery ? "query" : "header", name: header, prefix: "", password: false,
          place: (inQuery ? "query " : "header ") + header };
      } else if (type === "http") {
        var basic = String(scheme.scheme || "").toLowerCase() === "basic";
        field = { target: "header", name: "Authorization", prefix: basic ? "Basic " : "Bearer ", password: true,
          place: basic ? "basic user:pass" : "bearer token" };
      } else if (type === "oauth2" || type === "openidconnect") {
        field = { target: "header", name: "Authorization", prefix: "Bearer ", password: true, place: "access token" };
      }
      if (!field) return;
      field.scheme = name;
      field.placeholder = scheme.description ? String(scheme.description).replace(/\s+/g, " ") : field.name;
      fields.push(field);
    });
    return fields;
  };

  // --- descriptions: a small markdown subset -------------------------------------------------

  function inline(text) {
    var out = "", re = /(`[^`]+`)|(\*\*[^*]+\*\*)|(\*[^*]+\*|_[^_]+_)|(\[[^\]]+\]\([^)\s]+\))/g, last = 0, m;
    while ((m = re.exec(text)) !== null) {
      out += escapeHtml(text.slice(last, m.index));
      var t = m[0];
      if (m[1]) out += "<code>" + escapeHtml(t.slice(1, -1)) + "</code>";
      else if (m[2]) out += "<strong>" + escapeHtml(t.slice(2, -2)) + "</strong>";
      else if (m[3]) out += "<em>" + escapeHtml(t.slice(1, -1)) + "</em>";
      else {
        var close = t.indexOf("](");
        var href = t.slice(close + 2, -1);
        if (/^(https?:|mailto:|\/|#)/i.test(href))
          out += '<a href="' + escapeHtml(href) + '" target="_blank" rel="noopener noreferrer">' + escapeHtml(t.slice(1, close)) + "</a>";
        else out += escapeHtml(t);
      }
      last = re.lastIndex;
    }
    return out + escapeHtml(text.slice(last));
  }

  function markdown(text) {
    var lines = String(text || "").split(/\r?\n/), html = "", list = null, i = 0;
    function closeList() { if (list) { html += "</" + list + ">"; list = null; } }
    while (i < lines.length) {
      var line = lines[i], m;
      if ((m = /^\s*```\s*([\w+#.-]*)/.exec(line))) {
        closeList();
        var code = [];
        i++;
        while (i < lines.length && !/^\s*```/.test(lines[i])) code.push(lines[i++]);
        i++;
        html += "<pre><code" + (m[1] ? ' class="language-' + escapeHtml(m[1]) + '"' : "") + ">" + escapeHtml(code.join("\n")) + "</code></pre>";
        continue;
      }
      if ((m = /^(#{1,4})\s+(.*)$/.exec(line))) {
        closeList();
        var level = Math.min(m[1].length + 2, 6);
        html += "<h" + level + ">" + inline(m[2]) + "</h" + level + ">";
      } else if ((m = /^\s*([-*+]|\d+[.)])\s+(.*)$/.exec(line))) {
        var kind = /\d/.test(m[1]) ? "ol" : "ul";
        if (list !== kind) { closeList(); html += "<" + kind + ">"; list = kind; }
        html += "<li>" + inline(m[2]) + "</li>";
      } else if ((m = /^\s*>\s?(.*)$/.exec(line))) {
        closeList();
        html += "<blockquote>" + inline(m[1]) + "</blockquote>";
      } else if (line.trim()) {
        closeList();
        html += "<p>" + inline(line) + "</p>";
      } else closeList();
      i++;
    }
    closeList();
    return html;
  }

  function description(text) {
    var d = el("div", { className: "kvw-ad-desc" });
    d.innerHTML = markdown(text);
    return d;
  }

  function highlight(node) {
    if (global.hljs && typeof global.hljs.highlightElement === "function") {
      try { global.hljs.highlightElement(node); } catch (e) { /* plain text stays */ }
    }
  }

  function codeBlock(text, language) {
    var code = el("code", { className: language ? "language-" + language : "", text: text });
    highlight(code);
    return el("pre", { className: "kvw-ad-code" }, [code]);
  }

  // --- short values and the answer table -------------------------------------------------------

  function kindOf(v) { return v === null ? "null" : Array.isArray(v) ? "array" : typeof v; }

  function typeOf(v) {
    if (v === null) return "null";
    if (Array.isArray(v)) {
      var kinds = [];
      v.forEach(function (x) { var k = kindOf(x); if (kinds.indexOf(k) < 0) kinds.push(k); });
      return kinds.length ? "array of " + kinds.join(" / ") : "array";
    }
    return typeof v;
  }

  function shortValue(v) {
    if (v === null) return "null";
    if (Array.isArray(v)) {
      if (!v.length) return "[]";
      if (v.every(function (x) { return x === null || typeof x !== "object"; }))
        return v.slice(0, 12).map(function (x) { return String(x); }).join(", ") + (v.length > 12 ? " …" : "");
      return "{" + v.length + (isObject(v[0]) ? " objects" : " items") + "}";
    }
    if (isObject(v)) return "{" + Object.keys(v).length + " keys}";
    return String(v);
  }

  function rowsTable(rows) {
    var keys = [];
    rows.forEach(function (r) { Object.keys(r).forEach(function (k) { if (keys.indexOf(k) < 0) keys.push(k); }); });
    var body = rows.slice(0, 200).map(function (r) {
      return el("tr", null, keys.map(function (k) { return el("td", { text: has(r, k) ? shortValue(r[k]) : "" }); }));
    });
    if (rows.length > 200) body.push(el("tr", null, [el("td", { colspan: keys.length, text: "… " + (rows.length - 200) })]));
    return el("table", { className: "table table-sm kvw-ad-table" }, [
      el("thead", null, [el("tr", null, keys.map(function (k) { return el("th", { text: k }); }))]),
      el("tbody", null, body)
    ]);
  }

  function isRows(v) { return Array.isArray(v) && v.length > 0 && v.every(isObject); }

  function treeTable(value) {
    var rows = [];
    (function walk(v, path, depth) {
      if (rows.length >= 400) return;
      if (path) rows.push([path, typeOf(v), shortValue(v)]);
      if (depth >= 8 || v === null || typeof v !== "object") return;
      if (Array.isArray(v)) {
        if (isRows(v)) v.forEach(function (x, i) { walk(x, path + "." + i, depth + 1); });
        return;
      }
      Object.keys(v).forEach(function (k) { walk(v[k], path ? path + "." + k : k, depth + 1); });
    })(value, "", 0);
    if (!rows.length) rows.push(["-", "", ""]);
    return el("table", { className: "table table-sm kvw-ad-table" }, [
      el("thead", null, [el("tr", null, [labels.name, labels.type, "Value"].map(function (h) { return el("th", { text: h }); }))]),
      el("tbody", null, rows.map(function (r) { return el("tr", null, r.map(function (c) { return el("td", { text: c }); })); }))
    ]);
  }

  function answerTable(value) {
    if (isRows(value)) return rowsTable(value);
    if (isObject(value)) {
      var key = Object.keys(value).filter(function (k) { return isRows(value[k]); })[0];
      if (key !== undefined) {
        var others = Object.keys(value).filter(function (k) { return k !== key; });
        return el("div", null, [
          el("dl", { className: "kvw-ad-members" }, others.map(function (k) {
            return el("div", null, [el("dt", { text: k }), el("dd", { text: shortValue(value[k]) })]);
          })),
          rowsTable(value[key])
        ]);
      }
    }
    return treeTable(value);
  }

  // --- the request ----------------------------------------------------------------------------

  function isAbsolute(url) { return /^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(url); }

  // Header names are one whatever their letter case: a later value replaces.
  function setHeader(headers, name, value) {
    Object.keys(headers).forEach(function (k) { if (k.toLowerCase() === name.toLowerCase()) delete headers[k]; });
    headers[name] = value;
  }

  // The request of a try-it panel's values: { method, url, headers, body, parts }.
  function buildRequest(state) {
    var base = state.server || "";
    if (state.options.serverUrl) base = state.options.serverUrl;
    if (!isAbsolute(base)) base = global.location.origin + (base === "/" || base === "" ? "" : base.charAt(0) === "/" ? base : "/" + base);
    var path = state.path, query = [], headers = {};
    state.params.forEach(function (p) {
      if (p.value === "") return;
      if (p["in"] === "path") path = path.split("{" + p.name + "}").join(encodeURIComponent(p.value));
      else if (p["in"] === "query") query.push(encodeURIComponent(p.name) + "=" + encodeURIComponent(p.value));
      else if (p["in"] === "header") setHeader(headers, p.name, p.value);
    });
    state.auth.forEach(function (a) {
      if (a.value === "") return;
      if (a.target === "query") query.push(encodeURIComponent(a.name) + "=" + encodeURIComponent(a.value));
      else setHeader(headers, a.name, a.prefix + a.value);
    });
    state.extraHeaders.forEach(function (h) {
      if (h.name) setHeader(headers, h.name, h.value);
    });
    var url = base.replace(/\/+$/, "") + path;
    if (query.length) url += (url.indexOf("?") >= 0 ? "&" : "?") + query.join("&");
    var body = null, parts = null, media = state.media;
    if (state.bodyKind === "multipart") {
      parts = [];
      state.fields.forEach(function (f) {
        if (f.file) parts.push({ name: f.name, file: f.file });
        else if (f.value !== "") parts.push({ name: f.name, value: f.value });
      });
      if (!parts.length) parts = null;
    } else if (state.bodyKind === "json") {
      var obj = {}, any = false;
      state.fields.forEach(function (f) {
        if (f.value === "") return;
        any = true;
        if (f.type === "boolean") obj[f.name] = f.value === "true";
        else if ((f.type === "integer" || f.type === "number") && f.value.trim() !== "" && !isNaN(Number(f.value))) obj[f.name] = Number(f.value);
        else obj[f.name] = f.value;
      });
      if (any) body = json2(obj);
    } else if (state.bodyKind === "form") {
      var pairs = state.fields.filter(function (f) { return f.value !== ""; })
        .map(function (f) { return encodeURIComponent(f.name) + "=" + encodeURIComponent(f.value); });
      if (pairs.length) body = pairs.join("&");
    } else if (state.bodyText) body = state.bodyText;
    if (body !== null) setHeader(headers, "Content-Type", media || "application/json");
    return { method: state.method.toUpperCase(), url: url, headers: headers, body: body, parts: parts };
  }

  // The address a request is sent to: through the proxy when there is one.
  function proxied(url, proxyUrl) {
    if (!proxyUrl) return url;
    if (proxyUrl.indexOf("{url}") >= 0) return proxyUrl.split("{url}").join(encodeURIComponent(url));
    return proxyUrl.replace(/\/+$/, "") + "/" + url;
  }

  function quoteShell(text) { return String(text).replace(/'/g, "'\\''"); }

  function curlText(request) {
    var parts = ["curl -X " + request.method, "'" + quoteShell(request.url) + "'"];
    // Header and form texts are quoted as the address and the body are, so
    // that a quote typed in a field cannot end the shell word.
    Object.keys(request.headers).forEach(function (k) { parts.push("-H '" + quoteShell(k + ": " + request.headers[k]) + "'"); });
    if (request.parts) request.parts.forEach(function (p) {
      parts.push("-F '" + quoteShell(p.name + "=" + (p.file ? "@" + p.file.name : p.value)) + "'");
    });
    else if (request.body !== null) parts.push("--data-raw '" + quoteShell(request.body) + "'");
    return parts.join(" \\\n  ");
  }

  // --- the viewer --------------------------------------------------------------------------------

  var STYLE = [
    ".kvw-apidoc{--ad-bg:#fff;--ad-fg:#1f2328;--ad-muted:#656d76;--ad-line:#d0d7de;--ad-soft:#f6f8fa;--ad-accent:#0969da;",
    "display:flex;gap:1rem;color:var(--ad-fg);background:var(--ad-bg);font-size:.95rem;overflow:auto;text-align:left}",
    ".kvw-apidoc[data-kvw-theme=dark]{--ad-bg:#0d1117;--ad-fg:#e6edf3;--ad-muted:#8d96a0;--ad-line:#30363d;--ad-soft:#161b22;--ad-accent:#4493f8}",
    ".kvw-apidoc[data-kvw-bs='1']{--ad-bg:var(--bs-body-bg);--ad-fg:var(--bs-body-color);--ad-muted:var(--bs-secondary-color);--ad-line:var(--bs-border-color);--ad-soft:var(--bs-tertiary-bg);--ad-accent:var(--bs-primary)}",
    ".kvw-ad-sidebar{flex:0 0 16rem;border-right:1px solid var(--ad-line);padding:.5rem;overflow:auto}",
    ".kvw-ad-sidebar a{display:block;color:inherit;text-decoration:none;padding:.1rem .3rem;font-size:.85rem}",
    ".kvw-ad-main{flex:1;min-width:0;padding:.5rem 1rem}",
    ".kvw-ad-op{border:1px solid var(--ad-line);border-radius:.4rem;margin:.4rem 0;background:var(--ad-soft)}",
    ".kvw-ad-op>summary{cursor:pointer;padding:.4rem .6rem;display:flex;gap:.6rem;align-items:center}",
    ".kvw-ad-op-body{padding:.5rem .8rem;background:var(--ad-bg)}",
    ".kvw-ad-method{font-weight:700;text-transform:uppercase;min-width:4.5rem;font-family:monospace}",
    ".kvw-ad-path{font-family:monospace}.kvw-ad-muted{color:var(--ad-muted)}",
    ".kvw-ad-code{background:var(--ad-soft);border:1px solid var(--ad-line);padding:.5rem;border-radius:.3rem;max-height:24rem;overflow:auto}",
    ".kvw-ad-field{display:flex;flex-direction:column;margin:.25rem 0}.kvw-ad-field input,.kvw-ad-field select,.kvw-ad-tryit textarea{max-width:40rem}",
    ".kvw-ad-tryit textarea{width:100%;min-height:8rem;font-family:monospace}",
    ".kvw-ad-card{position:absolute;z-index:1050;left:5%;right:5%;top:3rem;max-height:80%;overflow:auto;background:var(--ad-bg);",
    "border:1px solid var(--ad-line);border-radius:.5rem;box-shadow:0 .5rem 1.5rem rgba(0,0,0,.3);padding:.8rem}",
    ".kvw-ad-status[data-class='2']{color:#1a7f37}.kvw-ad-status[data-class='4'],.kvw-ad-status[data-class='5']{color:#cf222e}",
    ".kvw-ad-error{color:#cf222e}.kvw-ad-hidden{display:none!important}"
  ].join("");

  function systemDark() { return global.matchMedia && global.matchMedia("(prefers-color-scheme: dark)").matches; }

  function applyTheme(root, target, options) {
    var cleanup = [];
    root.removeAttribute("data-kvw-bs");
    root.removeAttribute("data-kvw-theme");
    if (options.theme === "auto" && options.bootstrapTheme) {
      root.setAttribute("data-kvw-bs", "1");
      return cleanup;
    }
    function pick() {
      var theme = options.theme;
      if (theme !== "dark" && theme !== "light") {
        var holder = target.closest("[data-bs-theme]");
        theme = holder ? holder.getAttribute("data-bs-theme") : document.documentElement.getAttribute("data-bs-theme");
        if (theme !== "dark" && theme !== "light") theme = systemDark() ? "dark" : "light";
      }
      root.setAttribute("data-kvw-theme", theme);
    }
    pick();
    if (options.theme === "auto") {
      var observer = new MutationObserver(pick);
      observer.observe(document.documentElement, { attributes: true, subtree: true, attributeFilter: ["data-bs-theme"] });
      cleanup.push(function () { observer.disconnect(); });
      if (global.matchMedia) {
        var query = global.matchMedia("(prefers-color-scheme: dark)");
        query.addEventListener("change", pick);
        cleanup.push(function () { query.removeEventListener("change", pick); });
      }
    }
    return cleanup;
  }

  function Viewer(root, options, model, source, cleanup) {
    this.cleanup = cleanup;
    this.root = root;
    this.options = options;
    this.model = model;
    this.source = source;
    this.servers = model.servers();
    if (options.serverUrl) this.servers.unshift({ url: options.serverUrl, description: "" });
  }

  Viewer.prototype.build = function () {
    var self = this, doc = this.model.doc, info = isObject(doc.info) ? doc.info : {};
    this.groups = this.model.groups(this.options);
    var main = el("main", { className: "kvw-ad-main" });
    var head = el("header", { className: "kvw-ad-head", id: "overview" }, [
      this.options.headingText ? el("div", { className: "kvw-ad-muted small", text: this.options.headingText }) : null,
      el("h2", { className: "kvw-ad-title", text: info.title || "API" }, [info.version ? el("small", { className: "kvw-ad-muted ms-2", text: " " + info.version }) : null]),
      info.description ? description(info.description) : null
    ]);
    if (this.servers.length) head.appendChild(el("div", { className: "kvw-ad-servers" }, [
      el("strong", { text: labels.servers + ": " }),
      el("ul", null, this.servers.map(function (s) { return el("li", { text: s.description ? s.description + " - " + s.url : s.url }); }))
    ]));
    if (this.options.download) head.appendChild(this.downloadLink());
    main.appendChild(head);
    this.groups.forEach(function (g) { main.appendChild(self.groupSection(g)); });
    if (!this.options.hideModels && Object.keys(this.model.schemas).length) main.appendChild(this.modelsSection());
    if (this.options.sidebar) this.root.appendChild(this.sidebar());
    this.root.appendChild(main);
    this.openFragment();
    var self2 = this, follow = function () { self2.openFragment(); };
    global.addEventListener("hashchange", follow);
    this.cleanup.push(function () { global.removeEventListener("hashchange", follow); });
  };

  Viewer.prototype.downloadLink = function () {
    var link = el("a", { className: "kvw-ad-download", download: this.source.url ? true : "openapi.json", text: labels.download });
    if (this.source.url) link.href = this.source.url;
    else link.href = URL.createObjectURL(new Blob([json2(this.model.doc)], { type: "application/json" }));
    return el("div", null, [link]);
  };

  Viewer.prototype.sidebar = function () {
    var self = this, nav = el("nav", { className: "kvw-ad-nav" });
    var none = el("div", { className: "kvw-ad-noresult kvw-ad-hidden kvw-ad-muted", text: labels.noresult });
    this.groups.forEach(function (g) {
      var list = el("details", { className: "kvw-ad-nav-group", open: self.options.expandSections, "data-group": g.name }, [
        el("summary", { text: g.name })
      ].concat(g.operations.map(function (o) {
        return el("a", { href: "#" + o.id, "data-search": (o.method + " " + o.path + " " + (o.op.summary || "") + " " + (o.op.operationId || "")).toLowerCase() }, [
          el("span", { className: "kvw-ad-method", text: o.method }), " " + o.path
        ]);
      })));
      nav.appendChild(list);
    });
    if (!this.options.hideModels && Object.keys(this.model.schemas).length) {
      nav.appendChild(el("details", { className: "kvw-ad-nav-group", open: self.options.expandSections }, [el("summary", { text: labels.models })]
        .concat(Object.keys(this.model.schemas).map(function (n) { return el("a", { href: "#model-" + n.replace(/[^A-Za-z0-9_-]+/g, "-"), text: n }); }))));
    }
    var parts = [];
    if (this.options.search) {
      var search = el("input", { type: "search", className: "form-control form-control-sm kvw-ad-search", placeholder: labels.search });
      search.addEventListener("input", function () {
        var text = search.value.trim().toLowerCase(), total = 0;
        nav.querySelectorAll("[data-group]").forEach(function (group) {
          var shown = 0;
          group.querySelectorAll("a[data-search]").forEach(function (a) {
            var match = !text || a.getAttribute("data-search").indexOf(text) >= 0;
            a.classList.toggle("kvw-ad-hidden", !match);
            if (match) shown++;
          });
          group.classList.toggle("kvw-ad-hidden", !shown);
          if (text && shown) group.open = true;
          total += shown;
        });
        none.classList.toggle("kvw-ad-hidden", total > 0);
      });
      parts.push(search);
    }
    return el("aside", { className: "kvw-ad-sidebar" }, parts.concat([none, nav]));
  };

  Viewer.prototype.groupSection = function (g) {
    var self = this;
    return el("details", { className: "kvw-ad-group", id: "tag-" + g.name.replace(/[^A-Za-z0-9_-]+/g, "-"), "data-group": g.name, open: this.options.expandSections }, [
      el("summary", null, [el("h3", { className: "d-inline h5", text: g.name })]),
      g.description ? description(g.description) : null
    ].concat(g.operations.map(function (o) { return self.operation(o); })));
  };

  Viewer.prototype.schemaTree = function (schema, open, depth) {
    var self = this;
    depth = depth || 0;
    var node = this.model.deref(schema);
    var props = isObject(node) && isObject(node.properties) ? node.properties : null;
    var label = el("span", null, [el("code", { text: this.model.typeName(schema) })]);
    if (!props || depth > 6) return label;
    var required = Array.isArray(node.required) ? node.required : [];
    return el("details", { open: open }, [el("summary", null, [label])].concat([el("ul", null, Object.keys(props).map(function (k) {
      var p = props[k];
      var isRef = isObject(p) && typeof p.$ref === "string";
      return el("li", null, [
        el("strong", { text: k }), required.indexOf(k) >= 0 ? el("span", { className: "kvw-ad-muted", text: " *" }) : null, " ",
        isRef && depth > 0 ? el("code", { text: self.model.typeName(p) }) : self.schemaTree(p, false, depth + 1),
        isObject(p) && p.description ? el("span", { className: "kvw-ad-muted", text: " - " + p.description }) : null
      ]);
    }))]));
  };

  Viewer.prototype.modelsSection = function () {
    var self = this;
    return el("details", { className: "kvw-ad-models", id: "models", open: this.options.expandSections }, [el("summary", null, [el("h3", { className: "d-inline h5", text: labels.models })])]
      .concat(Object.keys(this.model.schemas).map(function (n) {
        return el("div", { className: "kvw-ad-model", id: "model-" + n.replace(/[^A-Za-z0-9_-]+/g, "-") }, [
          el("h4", { className: "h6", text: n }), self.schemaTree(self.model.schemas[n], self.options.expandSchemas)
        ]);
      })));
  };

  Viewer.prototype.operation = function (o) {
    var self = this, op = o.op;
    var details = el("details", { className: "kvw-ad-op", id: o.id, "data-method": o.method, "data-path": o.path, open: this.options.expandOperations }, [
      el("summary", null, [
        el("span", { className: "kvw-ad-method", text: o.method }), el("span", { className: "kvw-ad-path", text: o.path }),
        op.summary ? el("span", { className: "kvw-ad-muted", text: op.summary }) : null,
        op.deprecated ? el("span", { className: "badge bg-warning", text: labels.deprecated }) : null
      ])
    ]);
    var body = el("div", { className: "kvw-ad-op-body" }, [op.description ? description(op.description) : null]);
    if (o.parameters.length) body.appendChild(el("div", { className: "kvw-ad-params" }, [
      el("h5", { className: "h6", text: labels.parameters }),
      el("table", { className: "table table-sm" }, [
        el("thead", null, [el("tr", null, [labels.name, labels["in"], labels.type, labels.description].map(function (h) { return el("th", { text: h }); }))]),
        el("tbody", null, o.parameters.map(function (p) {
          return el("tr", { "data-param": p.name }, [
            el("td", null, [el("code", { text: p.name }), p.required ? el("span", { className: "kvw-ad-muted", text: " " + labels.required }) : null]),
            el("td", { text: p["in"] }), el("td", { text: self.model.typeName(p.schema) }),
            el("td", null, [p.description ? description(p.description) : null])
          ]);
        }))
      ])
    ]));
    if (o.requestBody && isObject(o.requestBody.content)) {
      var section = el("div", { className: "kvw-ad-reqbody" }, [el("h5", { className: "h6", text: labels.requestBody + (o.requestBody.required ? " (" + labels.required + ")" : "") })]);
      Object.keys(o.requestBody.content).forEach(function (type) {
        var media = o.requestBody.content[type] || {};
        section.appendChild(el("div", null, [el("code", { text: type }), " ", media.schema ? self.schemaTree(media.schema, self.options.expandSchemas) : null]));
      });
      body.appendChild(section);
    }
    var codes = Object.keys(o.responses);
    if (codes.length) body.appendChild(el("div", { className: "kvw-ad-responses" }, [el("h5", { className: "h6", text: labels.responses })].concat(codes.map(function (code) {
      var r = o.responses[code] || {};
      var content = isObject(r.content) ? r.content : {};
      var first = Object.keys(content)[0];
      var example = first ? (content[first].example !== undefined ? content[first].example : self.model.buildExample(content[first].schema)) : undefined;
      return el("div", { className: "kvw-ad-response", "data-code": code }, [
        el("strong", { text: code }), " ", el("span", { text: r.description || "" }),
        first ? el("div", null, [el("code", { text: first }), " ", content[first].schema ? self.schemaTree(content[first].schema, false) : null]) : null,
        example !== undefined ? el("div", null, [el("div", { className: "kvw-ad-muted small", text: labels.jsonExample }), codeBlock(json2(example), "json")]) : null
      ]);
    }))));
    if (this.options.tryIt) body.appendChild(this.tryIt(o));
    details.appendChild(body);
    return details;
  };

  // A media type is edited field by field when its schema is a flat object.
  Viewer.prototype.flatFields = function (schema) {
    var self = this, node = this.model.deref(schema);
    if (!isObject(node) || node.type !== "object" && !node.properties) return null;
    if (node.additionalProperties || node.allOf || node.oneOf || node.anyOf || !isObject(node.properties)) return null;
    var fields = [], ok = true;
    Object.keys(node.properties).forEach(function (k) {
      var p = self.model.deref(node.properties[k]);
      if (!isObject(p)) { ok = false; return; }
      var simple = ["string", "number", "integer", "boolean"].indexOf(p.type) >= 0 || Array.isArray(p["enum"]) ||
        (!p.type && !p.properties && !p.items && !p.allOf && !p.oneOf && !p.anyOf && !p.additionalProperties);
      if (!simple) ok = false;
      fields.push({ name: k, schema: p, required: Array.isArray(node.required) && node.required.indexOf(k) >= 0 });
    });
    return ok ? fields : null;
  };

  Viewer.prototype.tryIt = function (o) {
    var self = this, options = this.options;
    var panel = el("div", { className: "kvw-ad-tryit" }, [el("h5", { className: "h6", text: labels.tryit })]);
    var serverSelect = null;
    if (this.servers.length > 1 || this.servers.length === 1 && /^https?:\/\//i.test(this.servers[0].url)) {
      serverSelect = el("select", { className: "form-select form-select-sm kvw-ad-server" }, this.servers.map(function (s) {
        return el("option", { value: s.url, text: s.description ? s.description + " - " + s.url : s.url });
      }));
      panel.appendChild(el("label", { className: "kvw-ad-field" }, [el("span", { text: labels.servers }), serverSelect]));
    }
    var params = o.parameters.map(function (p) {
      var schema = self.model.deref(p.schema) || {};
      var numeric = schema.type === "integer" || schema.type === "number";
      var hint = Array.isArray(schema["enum"]) ? schema["enum"].join(", ") : self.model.typeName(p.schema);
      if (p.description) hint += " - " + p.description;
      var input = el("input", { type: numeric ? "number" : "text", className: "form-control form-control-sm", "data-param": p.name, "data-in": p["in"], placeholder: hint });
      panel.appendChild(el("label", { className: "kvw-ad-field" }, [el("span", { text: p.name + (p.required ? " *" : "") + " (" + p["in"] + ")" }), input]));
      return { p: p, input: input };
    });
    var auth = this.model.authFields(o.op).map(function (a) {
      var input = el("input", { type: a.password ? "password" : "text", className: "form-control form-control-sm", "data-auth": a.scheme, placeholder: a.placeholder, autocomplete: "off" });
      return { a: a, input: input, label: el("label", { className: "kvw-ad-field" }, [el("span", { text: a.scheme + " (" + a.place + ")" }), input]) };
    });
    if (auth.length) {
      var block = el("div", { className: "kvw-ad-auth kvw-ad-hidden" }, auth.map(function (x) { return x.label; }));
      var toggle = el("button", { type: "button", className: "btn btn-sm btn-outline-secondary kvw-ad-auth-toggle", title: labels.authShow, "aria-label": labels.authShow }, [
        el("i", { className: "bi bi-eye" }), " " + labels.authentication
      ]);
      toggle.addEventListener("click", function () {
        var hidden = block.classList.toggle("kvw-ad-hidden");
        toggle.title = hidden ? labels.authShow : labels.authHide;
        toggle.setAttribute("aria-label", toggle.title);
      });
      panel.appendChild(el("div", null, [toggle, block]));
    }
    var headerRows = el("div", { className: "kvw-ad-headers" });
    var addHeader = el("button", { type: "button", className: "btn btn-sm btn-outline-secondary kvw-ad-add-header", text: labels.addHeader });
    addHeader.addEventListener("click", function () {
      var row = el("div", { className: "d-flex gap-1 kvw-ad-header-row" }, [
        el("input", { className: "form-control form-control-sm", "data-header": "name", placeholder: labels.name }),
        el("input", { className: "form-control form-control-sm", "data-header": "value", placeholder: labels.value })
      ]);
      row.appendChild(el("button", { type: "button", className: "btn btn-sm btn-outline-danger", text: "×", onclick: function () { row.remove(); } }));
      headerRows.appendChild(row);
    });
    panel.appendChild(el("div", null, [el("div", { className: "kvw-ad-muted small", text: labels.extraHeaders }), headerRows, addHeader]));

    // The body editor.
    var content = o.requestBody && isObject(o.requestBody.content) ? o.requestBody.content : null;
    var types = content ? Object.keys(content) : [];
    var editor = { media: types[0] || "", kind: "", fields: [], text: null };
    var bodyBox = el("div", { className: "kvw-ad-body" });
    function exampleOf(type) {
      var media = content[type] || {};
      return media.example !== undefined ? media.example : self.model.buildExample(media.schema);
    }
    function fillEditor() {
      var type = editor.media, media = content[type] || {};
      var example = options.fillBody ? exampleOf(type) : undefined;
      var lower = type.toLowerCase();
      var kind = lower.indexOf("json") >= 0 ? "json" : lower.indexOf("application/x-www-form-urlencoded") === 0 ? "form" :
        lower.indexOf("multipart/form-data") === 0 && options.bodyFields ? "multipart" : "";
      var fields = kind ? self.flatFields(media.schema) : null;
      bodyBox.textContent = "";
      editor.fields = [];
      editor.text = null;
      if (fields) {
        editor.kind = kind;
        fields.forEach(function (f) {
          var value = isObject(example) && example[f.name] !== undefined ? String(example[f.name]) : "";
          var input = el("input", { type: kind === "multipart" && f.schema.format === "binary" ? "file" : ["integer", "number"].indexOf(f.schema.type) >= 0 ? "number" : "text",
            className: "form-control form-control-sm", "data-field": f.name, placeholder: self.model.typeName(f.schema) });
          if (input.type !== "file") input.value = value;
          input.dataset.initial = input.type === "file" ? "" : value;
          bodyBox.appendChild(el("label", { className: "kvw-ad-field" }, [el("span", { text: f.name + (f.required ? " *" : "") }), input]));
          editor.fields.push({ f: f, input: input });
        });
      } else {
        editor.kind = "";
        var initial = example === undefined ? "" : typeof example === "string" && lower.indexOf("json") < 0 ? example : json2(example);
        editor.text = el("textarea", { className: "form-control kvw-ad-body-text", spellcheck: "false" });
        editor.text.value = initial;
        editor.text.dataset.initial = initial;
        bodyBox.appendChild(editor.text);
      }
    }
    if (types.length) {
      var bodyPart = el("div", null, [el("div", { className: "kvw-ad-muted small", text: labels.body })]);
      if (types.length > 1) {
        var mediaSelect = el("select", { className: "form-select form-select-sm kvw-ad-media" }, types.map(function (t) { return el("option", { value: t, text: t }); }));
        mediaSelect.addEventListener("change", function () { editor.media = mediaSelect.value; fillEditor(); });
        bodyPart.appendChild(mediaSelect);
      }
      bodyPart.appendChild(bodyBox);
      panel.appendChild(bodyPart);
      fillEditor();
    }

    var answer = el("div", { className: "kvw-ad-answer" });
    var send = el("button", { type: "button", className: "btn btn-sm btn-primary kvw-ad-send", text: labels.send });
    var clear = el("button", { type: "button", className: "btn btn-sm btn-outline-secondary kvw-ad-clear", text: labels.clear });
    var buttons = el("div", { className: "d-flex gap-1 my-2" }, [send, clear]);
    var curlButton = null;
    if (options.showCurl) {
      curlButton = el("button", { type: "button", className: "btn btn-sm btn-outline-secondary kvw-ad-curl-btn", text: "cURL" });
      buttons.appendChild(curlButton);
    }
    panel.appendChild(buttons);
    panel.appendChild(answer);

    function state() {
      return {
        options: options, path: o.path, method: o.method,
        server: serverSelect ? serverSelect.value : self.servers.length ? self.servers[0].url : "",
        params: params.map(function (x) { return { name: x.p.name, "in": x.p["in"], value: x.input.value }; }),
        auth: auth.map(function (x) { return { target: x.a.target, name: x.a.name, prefix: x.a.prefix, value: x.input.value }; }),
        extraHeaders: Array.prototype.map.call(headerRows.querySelectorAll(".kvw-ad-header-row"), function (row) {
          return { name: row.querySelector("[data-header=name]").value.trim(), value: row.querySelector("[data-header=value]").value };
        }),
        media: editor.media, bodyKind: editor.kind,
        fields: editor.fields.map(function (x) {
          return { name: x.f.name, type: x.f.schema.type, value: x.input.type === "file" ? "" : x.input.value, file: x.input.files && x.input.files[0] };
        }),
        bodyText: editor.text ? editor.text.value : ""
      };
    }
    function missing() {
      var names = [];
      params.forEach(function (x) { if (x.p.required && x.input.value === "") names.push(x.p.name); });
      editor.fields.forEach(function (x) {
        if (x.f.required && (x.input.type === "file" ? !(x.input.files && x.input.files.length) : x.input.value === "")) names.push(x.f.name);
      });
      return names;
    }
    function showCurl(request) {
      answer.appendChild(el("pre", { className: "kvw-ad-code kvw-ad-curl", text: curlText(request) }));
    }
    if (curlButton) curlButton.addEventListener("click", function () {
      answer.textContent = "";
      showCurl(buildRequest(state()));
    });
    clear.addEventListener("click", function () {
      params.forEach(function (x) { x.input.value = ""; });
      auth.forEach(function (x) { x.input.value = ""; });
      headerRows.textContent = "";
      editor.fields.forEach(function (x) { x.input.value = options.fillBody ? x.input.dataset.initial || "" : ""; });
      if (editor.text) editor.text.value = options.fillBody ? editor.text.dataset.initial || "" : "";
      answer.textContent = "";
    });
    send.addEventListener("click", function () {
      answer.textContent = "";
      var lacking = missing();
      if (lacking.length) {
        answer.appendChild(el("div", { className: "kvw-ad-error", text: labels.required + ": " + lacking.join(", ") }));
        return;
      }
      var request = buildRequest(state());
      var url = proxied(request.url, options.proxyUrl);
      var init = { method: request.method, headers: request.headers, credentials: options.credentials || "same-origin" };
      if (request.parts) {
        var form = new FormData();
        request.parts.forEach(function (p) { if (p.file) form.append(p.name, p.file, p.file.name); else form.append(p.name, p.value); });
        init.body = form;
      } else if (request.body !== null) init.body = request.body;
      send.disabled = true;
      send.textContent = labels.send + " …";
      var started = performance.now();
      fetch(url, init).then(function (response) {
        return response.text().then(function (text) { self.showAnswer(answer, response, text, Math.round(performance.now() - started)); });
      }).catch(function (error) {
        answer.appendChild(el("div", { className: "kvw-ad-error", text: labels.loaderror + ": " + (error && error.message || error) }));
      }).then(function () {
        send.disabled = false;
        send.textContent = labels.send;
        if (options.showCurl) showCurl(request);
      });
    });
    return panel;
  };

  Viewer.prototype.showAnswer = function (box, response, text, elapsed) {
    var self = this, parsed, isJson = false;
    var first = text.replace(/^\s+/, "").charAt(0);
    if (first === "{" || first === "[") {
      try { parsed = JSON.parse(text); isJson = true; } catch (e) { isJson = false; }
    }
    var headers = [];
    response.headers.forEach(function (value, name) { headers.push([name, value]); });
    var bodyView = isJson ? codeBlock(json2(parsed), "json") : el("pre", { className: "kvw-ad-code", text: text || labels.nocontent });
    bodyView.classList.add("kvw-ad-resbody");
    var tools = el("div", { className: "d-flex gap-1" });
    if (isJson) tools.appendChild(el("button", { type: "button", className: "btn btn-sm btn-outline-secondary kvw-ad-table-btn", text: labels.table,
      onclick: function () { self.card(answerTable(parsed)); } }));
    tools.appendChild(el("button", { type: "button", className: "btn btn-sm btn-outline-secondary kvw-ad-raw-btn", text: labels.raw,
      onclick: function () { self.card(el("pre", { className: "kvw-ad-code", text: text })); } }));
    box.appendChild(el("div", { className: "kvw-ad-result" }, [
      el("div", null, [
        el("strong", { text: labels.status + ": " }),
        el("span", { className: "kvw-ad-status", "data-class": String(response.status).charAt(0), text: response.status + " " + response.statusText }),
        el("span", { className: "kvw-ad-muted ms-3", text: labels.time + ": " + elapsed + " ms" })
      ]),
      el("details", null, [el("summary", { text: labels.headers }), el("table", { className: "table table-sm kvw-ad-res-headers" }, [el("tbody", null, headers.map(function (h) {
        return el("tr", null, [el("td", { text: h[0] }), el("td", { text: h[1] })]);
      }))])]),
      el("div", { className: "kvw-ad-muted small", text: labels.body }), bodyView, tools
    ]));
  };

  // One card floating over the viewer; closed by its button, a click beside it or Escape.
  Viewer.prototype.card = function (content) {
    var self = this;
    this.closeCard();
    var close = el("button", { type: "button", className: "btn-close float-end kvw-ad-card-close", "aria-label": "Close" });
    var card = el("div", { className: "kvw-ad-card" }, [close, content]);
    function outside(e) { if (!card.contains(e.target)) self.closeCard(); }
    function escape(e) { if (e.key === "Escape") self.closeCard(); }
    close.addEventListener("click", function () { self.closeCard(); });
    setTimeout(function () { document.addEventListener("click", outside); }, 0);
    document.addEventListener("keydown", escape);
    this.cardCleanup = function () {
      document.removeEventListener("click", outside);
      document.removeEventListener("keydown", escape);
      card.remove();
    };
    this.root.style.position = this.root.style.position || "relative";
    this.root.appendChild(card);
  };

  Viewer.prototype.closeCard = function () {
    if (this.cardCleanup) { var f = this.cardCleanup; this.cardCleanup = null; f(); }
  };

  Viewer.prototype.openFragment = function () {
    var id = global.location.hash ? decodeURIComponent(global.location.hash.slice(1)) : "";
    if (!id) return;
    var node = document.getElementById(id);
    if (!node || !this.root.contains(node)) return;
    for (var n = node; n && n !== this.root; n = n.parentElement) if (n.tagName === "DETAILS") n.open = true;
    node.scrollIntoView();
  };

  // --- entry point ------------------------------------------------------------------------------

  function fail(root, reason) {
    root.appendChild(el("div", { className: "kvw-ad-error kvw-ad-loaderror", text: labels.loaderror + ": " + reason }));
  }

  function render(target, userOptions) {
    var root = typeof target === "string" ? document.querySelector(target) : target;
    if (!root || !root.nodeType) return;
    if (typeof root._kvwApiDocCleanup === "function") root._kvwApiDocCleanup();
    var options = {};
    Object.keys(DEFAULTS).forEach(function (k) { options[k] = DEFAULTS[k]; });
    Object.keys(userOptions || {}).forEach(function (k) { if (userOptions[k] !== undefined) options[k] = userOptions[k]; });
    root.textContent = "";
    root.classList.add("kvw-apidoc");
    var cleanup = applyTheme(root, root, options);
    root._kvwApiDocCleanup = function () { cleanup.forEach(function (f) { f(); }); root._kvwApiDocCleanup = null; };
    root.appendChild(el("style", { text: STYLE }));
    if (options.customCss) root.appendChild(el("style", { text: options.customCss }));
    if (options.height) root.style.height = options.height;
    else root.style.minHeight = "100vh";

    function show(doc, source) {
      if (!isObject(doc)) return fail(root, "not an OpenAPI document");
      try { new Viewer(root, options, new Model(doc), source, cleanup).build(); } catch (e) { fail(root, e && e.message || String(e)); }
    }
    function parse(text, source) {
      var doc;
      try { doc = JSON.parse(text); } catch (e) { return fail(root, e.message); }
      show(doc, source);
    }
    if (options.content !== undefined && options.content !== null) {
      if (typeof options.content === "string") parse(options.content, {});
      else show(options.content, {});
    } else if (options.contentElementId) {
      var holder = document.getElementById(options.contentElementId);
      if (!holder) return fail(root, "no element " + options.contentElementId);
      parse(holder.textContent, {});
    } else if (options.url) {
      fetch(options.url, { credentials: "same-origin" }).then(function (response) {
        if (!response.ok) throw new Error(response.status + " " + response.statusText);
        return response.text();
      }).then(function (text) { parse(text, { url: options.url }); }, function (error) { fail(root, error && error.message || String(error)); });
    } else fail(root, "no document given");
  }

  global.kvwAPIDoc = { version: "1.22", render: render, labels: labels,
    // The viewer's logic, for callers and tests.
    Model: Model, buildRequest: buildRequest, curlText: curlText, answerTable: answerTable, proxied: proxied };
})(window);
