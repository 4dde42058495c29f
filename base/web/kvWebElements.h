#pragma once

// Web elements: web pages and small web applications described on the server
// as trees of objects.
//
// Application code builds a tree of elements (TkvwElement) under a schema
// (TkvwSchema, the root of one page or application, named by the first path
// segment under the web module), a renderer turns the tree into HTML, a
// request that names a part of the tree is answered by that part, and a live
// WebSocket connection can change single elements in the browser.
//
//   class TMyPage : public THTML { ... };             // a schema
//   web.RegisterSchema<TMyPage>("home", true);        // "/<module>/home/"
//
// What old code kept as class references are class descriptions here: every
// element class declares itself with KVW_ELEMENT_CLASS (its name, its parent
// class and the extensions it carries: an id, a name or a route made from
// its class name and handle), which gives the registries an ancestor chain
// to walk and a virtual constructor to call.
//
// Safety. Renderers escape attribute values and texts (EscapeAttr,
// EscapeHTML) unless a caller writes through the raw writer; the session id
// comes from the "session" cookie only, which is HttpOnly and SameSite=Lax
// (Secure over TLS); a live connection is attached only for a request of the
// same origin that carries the session; file serving never leaves its home
// folder (resolved paths, compared with a trailing separator); pages link
// local copies of client libraries only, never a network source.
//
// The unit is split by topic; this header includes them all. A unit that
// needs fewer includes the narrowest topic header that declares what it uses
// (each includes the ones it builds on):
//   kvWebElementsTree.h       element classes, the request context, elements
//   kvWebElementsLibraries.h  client libraries of pages
//   kvWebElementsRender.h     renderers, scopes and attributes
//   kvWebElementsSchemas.h    the web, its schemas, the assets schema
//   kvWebElementsModule.h     the web module, sessions, responses, live connections, API items
//   kvWebElementsHTML.h       the HTML schema, the page frame and the HTML renderer
//   kvWebElementsHTMLSet.h    the HTML element set (layouts, panels, menus, forms, inputs ...)
//   kvWebElementsAuth.h       the log-in schema

#include "base/web/kvWebElementsTree.h"
#include "base/web/kvWebElementsLibraries.h"
#include "base/web/kvWebElementsRender.h"
#include "base/web/kvWebElementsSchemas.h"
#include "base/web/kvWebElementsModule.h"
#include "base/web/kvWebElementsHTML.h"
#include "base/web/kvWebElementsHTMLSet.h"
#include "base/web/kvWebElementsAuth.h"
