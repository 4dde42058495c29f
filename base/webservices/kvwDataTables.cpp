/*
 * Draws a table whose rows the browser fetches later from the element itself. The renderer writes
 * an empty table and a script; the script requests the name of the first source, works out the
 * columns from the JSON rows and starts DataTables on them. That second request arrives in
 * DoRespond, where the handler of the same first source writes the answer. Both steps read the
 * element's source list, so AddSource has to come before them. A static object at the end ties the
 * element to its renderer and makes the library known.
 */
#include "base/webservices/kvwDataTables.h"
#include "base/web/kvBootstrapsWriting.h"

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::ScriptJsonString;

// --- the element ----------------------------------------------------------------------------------------

TJSONTable::~TJSONTable() = default;

void TJSONTable::Created() {
    THTMLControl::Created();
    // The paths below the element are its own (its sources).
    EndRoute = true;
    // Sources() dereferences this pointer without a check, so nothing may ask for the sources
    // before Created has run.
    FSources = std::make_unique<TJSONTableSources>();
}

// The list takes ownership of the source. The returned pointer is only borrowed, for setting up
// the source while the list holds it.
TJSONTableSource* TJSONTable::AddSource(const std::string& Name, TRespondProc OnAction) {
    auto source = std::make_unique<TJSONTableSource>();
    source->SetName(Name);
    source->OnAction = std::move(OnAction);
    // Taken before the move, which leaves the unique_ptr null.
    TJSONTableSource* added = source.get();
    FSources->Add(std::move(source));
    return added;
}

void TJSONTable::DoRequired(TkvwContext& Ctx) {
    THTMLControl::DoRequired(Ctx);
    Ctx.Require<TBootstrap_Library>();
    Ctx.Require<TBootstrapIcons_Library>();
    Ctx.Require<TJQuery_Library>();
    Ctx.Require<TDataTables_Library>();
}

void TJSONTable::DoRespond(TkvwContext& Ctx) {
    THTMLControl::DoRespond(Ctx);
    // With no source, no handler or no response object the request is left unmarked, so
    // Responded() is reached only after a handler has returned.
    if (FSources->Count() == 0 || !FSources->Items(0)->OnAction || !Ctx.Response()) return;
    FSources->Items(0)->OnAction(Ctx);
    Ctx.Response()->Responded();
}

// --- the renderer ------------------------------------------------------------------------------------------

void TJSONTableRenderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    Scope.Classes.Add("table", ssOuter);
    Scope.Classes.Add("table-bordered", ssOuter);
    Scope.Classes.Add("table-striped", ssOuter);
}

// The rows {"a":1} and {"b":2,"a":3} give the columns a and b, and the first row shows an empty b
// through defaultContent. The rows [1] and [2,3] give the positions 0 and 1, titled "1" and "2".
// An answer that is not an array counts as no rows, and one untitled column is then added, so the
// column list is never empty.
void TJSONTableRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoInnerRender(Scope, Ctx);
    auto* table = As<TJSONTable>(Scope);
    if (!table) return;
    // The script finds the table by "#" and this ID. The check precedes the one for sources, so a
    // table without either still raises.
    if (table->ID.empty()) throw EkvException("ID is required for: " + table->ClassName());
    if (table->Sources().Count() == 0) return;
    W(Ctx).OpenTag("table", Scope.ToString(), "");
    W(Ctx).CloseTag("table");
    // DataTables needs its columns before it loads: they are the members of
    // the rows (in order of first appearance), or the positions of rows
    // given as arrays, so the rows are read first and handed over as data.
    // Cells show their values as text, never as markup.
    W(Ctx).AddEmbedScript(
        "fetch(" + ScriptJsonString(table->Sources().Items(0)->Name()) + ", { credentials: \"same-origin\" })\n"
        "  .then(function (response) { return response.json(); })\n"
        "  .then(function (rows) {\n"
        "    rows = Array.isArray(rows) ? rows : [];\n"
        "    var columns = [];\n"
        "    rows.forEach(function (row) {\n"
        "      if (Array.isArray(row)) {\n"
        "        for (var i = columns.length; i < row.length; i++) columns.push({ data: i, title: String(i + 1), defaultContent: \"\", render: DataTable.render.text() });\n"
        "      } else if (row && typeof row === \"object\") {\n"
        "        Object.keys(row).forEach(function (key) {\n"
        "          if (!columns.some(function (c) { return c.data === key; })) columns.push({ data: key, title: key, defaultContent: \"\", render: DataTable.render.text() });\n"
        "        });\n"
        "      }\n"
        "    });\n"
        "    if (!columns.length) columns.push({ data: null, title: \"\", defaultContent: \"\" });\n"
        "    new DataTable(" + ScriptJsonString("#" + table->ID) + ", {\n"
        "      processing: true,\n"
        "      data: rows,\n"
        "      columns: columns\n"
        "    });\n"
        "  });",
        false);
}

// --- the library -----------------------------------------------------------------------------------------------

void TDataTables_Library::Created() {
    const std::string cdn = kvwDataTables::DataTablesCDN;
    // The core script goes first, because the styling script extends the DataTable object that it
    // defines.
    Sources().Add(stScript, cdn + "/2.3.7/js/", "dataTables.min.js", TLibraryOptions{});
    // The Bootstrap 5 styling of the same 2.x release (a 1.x one does not fit
    // DataTables 2).
    Sources().Add(stScript, cdn + "/2.3.7/js/", "dataTables.bootstrap5.min.js", TLibraryOptions{});
}

namespace {

// The constructor runs while the program's static objects are set up, so no caller has to register
// anything. The library is added only if it is not there yet.
struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TDataTables_Library>())
            kvWebElements::Libraries().RegisterLibrary<TDataTables_Library>(0);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TJSONTable, TJSONTableRenderer>();
    }
} registrar;

} // namespace
