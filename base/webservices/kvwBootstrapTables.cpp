/*
 * Builds a bootstrap-table element on the server: rendering writes the table's markup and scripts,
 * and the browser then asks the element's first source for the rows. Page code fills columns,
 * sources and actions once Created has made their lists, and the renderer reads them. The key
 * column ties a row to its links and its action menu, and the caption column gives that menu its
 * title. Head cells, table attributes and embedded scripts meet only through names built from the
 * element's ID, so a name changed in one place must change in the other. A static object registers
 * the library and the renderer at start-up.
 */
#include "base/webservices/kvwBootstrapTables.h"
#include "base/web/kvBootstrapsWriting.h"

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::EscapeAttr;
using kvWebElements::ScriptJsonString;

// --- lists -------------------------------------------------------------------------------------------

TBSColumn* TBSColumns::Add(const std::string& Name, const std::string& Title, Integer Width, TBSColumnOptions Options) {
    auto column = std::make_unique<TBSColumn>();
    column->SetName(Name);
    column->Title = Title;
    column->Witdh = Width;
    column->Options = Options;
    // The pointer is taken before the move, because column is empty afterwards. The list owns the
    // object and the caller only borrows it, for example to set Icon or Action.
    TBSColumn* added = column.get();
    // The base class is named because the Add overloads of TBSColumns hide its own Add.
    TkvNamedObjectList<TBSColumn>::Add(std::move(column));
    return added;
}

TBSColumn* TBSColumns::Add(const std::string& Name, const std::string& Title, TBSColumnOptions Options) {
    // A width of -1 means none: WriteHeadCell writes the width attributes only for values above
    // zero.
    return Add(Name, Title, -1, Options);
}

// Target is a prefix, not a template like a column's Action: the menu script puts the encoded key
// at its end, so "/forward?id=" and key 7 give "/forward?id=7".
TBSAction* TBSActions::Add(const std::string& Name, const std::string& Title, const std::string& Target) {
    auto action = std::make_unique<TBSAction>();
    action->SetName(Name);
    action->Title = Title;
    action->Target = Target;
    TBSAction* added = action.get();
    TkvNamedObjectList<TBSAction>::Add(std::move(action));
    return added;
}

// --- the element ----------------------------------------------------------------------------------------

TBSTable::~TBSTable() = default;

// The accessors dereference the lists without a check, so this must have run before columns,
// sources or actions are added.
void TBSTable::Created() {
    THTMLControl::Created();
    // The paths below the element are its own (its sources).
    EndRoute = true;
    FColumns = std::make_unique<TBSColumns>();
    FSources = std::make_unique<TBSTableSources>();
    FActions = std::make_unique<TBSActions>();
    FStickyHeader = true;
}

// The order of calls matters: the source added first gives the table its data address and answers
// its requests.
TBSTableSource* TBSTable::AddSource(const std::string& Name, TRespondProc OnAction) {
    auto source = std::make_unique<TBSTableSource>();
    source->SetName(Name);
    source->OnAction = std::move(OnAction);
    TBSTableSource* added = source.get();
    FSources->Add(std::move(source));
    return added;
}

// FKeyColumn serves as both accumulator and cache: key columns "id" and "line" give "id,line". A
// non-empty result is kept, so key columns added after that are not seen; an empty one is worked
// out again at the next call.
const std::string& TBSTable::KeyColumn() {
    if (FKeyColumn.empty()) {
        for (const TBSColumn* column : *FColumns)
            if (column->Options.Contains(bcoKey)) FKeyColumn += (FKeyColumn.empty() ? "" : ",") + column->Name();
    }
    return FKeyColumn;
}

// Unlike KeyColumn this stops at the first match, since the menu title shows one field. An empty
// result means the rows get no caption attribute.
const std::string& TBSTable::CaptionColumn() {
    if (FCaptionColumn.empty()) {
        for (const TBSColumn* column : *FColumns)
            if (column->Options.Contains(bcoCaption)) {
                FCaptionColumn = column->Name();
                break;
            }
    }
    return FCaptionColumn;
}

void TBSTable::DoRequired(TkvwContext& Ctx) {
    THTMLControl::DoRequired(Ctx);
    // These are what the written page uses: bootstrap.Modal for the action menu, the "bi" icon
    // classes, and jQuery both for the title script and as the base of bootstrap-table.
    Ctx.Require<TBootstrap_Library>();
    Ctx.Require<TBootstrapIcons_Library>();
    Ctx.Require<TJQuery_Library>();
    Ctx.Require<TBootstrapTable_Library>();
}

void TBSTable::DoRespondHeader(TkvwContext& Ctx) {
    THTMLControl::DoRespondHeader(Ctx);
    // Without a source, a procedure or a response object the request is left unanswered, and
    // Responded is not called.
    if (FSources->Count() == 0 || !FSources->Items(0)->OnAction || !Ctx.Response()) return;
    FSources->Items(0)->OnAction(Ctx);
    Ctx.Response()->Responded();
}

// --- the renderer ----------------------------------------------------------------------------------------

namespace {

// The formatter of an action column: a link to the column's address with the
// row's key (URL-encoded) put in for every "{key}".
std::string ActionFormatter(const std::string& ID, const TBSColumn& Column, const std::string& KeyColumn) {
    // The icon's markup is built here and reaches the script as one quoted string; a column
    // without an icon gets three dots.
    const std::string icon = "<i class=\"" + EscapeAttr(Column.Icon.empty() ? "bi bi-three-dots" : Column.Icon) + "\"></i>";
    // For ID "orders" and column "edit" this defines window["kvwBSTableFmt_orders_edit"]; the
    // bracket form also accepts an ID that is no valid script identifier. The template
    // "/orders/{key}/edit" with key "a/b" gives "/orders/a%2Fb/edit". The finished address is then
    // escaped for the double-quoted href, with "&" first, since otherwise the "&" of the entities
    // just put in would be escaped again.
    return "window[" + ScriptJsonString("kvwBSTableFmt_" + ID + "_" + Column.Name()) +
           "] = function (value, row, index) {\n"
           "  var url = " + ScriptJsonString(Column.Action) + ".split(\"{key}\").join(encodeURIComponent(row[" +
           ScriptJsonString(KeyColumn) + "]));\n"
           "  url = url.replace(/&/g, \"&amp;\").replace(/\"/g, \"&quot;\").replace(/</g, \"&lt;\");\n"
           "  return '<a href=\"' + url + '\">' + " + ScriptJsonString(icon) + " + '</a>';\n"
           "};";
}

// The name carries no element ID because the function is the same for every table. A missing,
// empty or zero value shows as "0.00"; others are rounded to two decimals, so 3.14159 gives 3.14.
const char* const PriceFormatter =
    "function priceFormatter(value) {\n"
    "  if (value === undefined || value === null || value === \"\" || Number(value) === 0) return \"0.00\";\n"
    "  return Number(parseFloat(value).toFixed(2));\n"
    "}";

void WriteHeadCell(TkvwContext& Ctx, const std::string& ID, const TBSColumn& Column) {
    std::string attributes;
    // A column with an Action is drawn by its own link formatter, so its money and sortable
    // options are not looked at.
    if (!Column.Action.empty()) {
        // bootstrap-table looks the formatter up by this name among the global functions, so it
        // must equal the one ActionFormatter defines.
        attributes = "data-field=\"" + EscapeAttr(Column.Name()) + "\" data-formatter=\"" +
                     EscapeAttr("kvwBSTableFmt_" + ID + "_" + Column.Name()) + "\"";
    } else {
        attributes = "data-field=\"" + EscapeAttr(Column.Name()) + "\"";
        if (Column.Options.Contains(bcoMoney)) attributes += " data-formatter=\"priceFormatter\"";
        if (Column.Options.Contains(bcoSortable)) attributes += " data-sortable=\"true\"";
    }
    // A width of 25 gives data-width="25" with the unit "%".
    if (Column.Witdh > 0)
        attributes += " data-width=\"" + std::to_string(Column.Witdh) + "\" data-width-unit=\"%\"";
    W(Ctx).AddTag("th", attributes, kvWebElements::EscapeHTML(Column.Title));
}

void WriteActionsModal(TkvwContext& Ctx, const std::string& ID, TBSActions& Actions) {
    W(Ctx).OpenTag("div", "class=\"modal fade\" id=\"" + EscapeAttr(ID + "-actions-modal") +
                              "\" tabindex=\"-1\" aria-hidden=\"true\"", "");
    W(Ctx).OpenTag("div", "class=\"modal-dialog\"", "");
    W(Ctx).OpenTag("div", "class=\"modal-content\"", "");
    W(Ctx).OpenTag("div", "class=\"modal-header\"", "");
    // This title is a placeholder: the script replaces it with the row's caption or key each time
    // the menu opens.
    W(Ctx).AddTag("h5", "class=\"modal-title\"", "Forward to...");
    W(Ctx).AddTag("button", "type=\"button\" class=\"btn-close\" data-bs-dismiss=\"modal\" aria-label=\"Close\"");
    W(Ctx).CloseTag("div");
    W(Ctx).OpenTag("div", "class=\"modal-body\"", "");
    W(Ctx).OpenTag("div", "class=\"list-group\"", "");
    // The links start with "#" and keep Target in data-bs-base-url. The script builds href from
    // that base at each opening, so the key of the row opened before never stays in the address.
    for (const TBSAction* action : Actions)
        W(Ctx).AddTag("a", "href=\"#\" class=\"list-group-item list-group-item-action\" data-bs-action data-bs-base-url=\"" +
                               EscapeAttr(action->Target) + "\"",
                      EscapeAttr(action->Title));
    // The five closing tags end, from the inside out, the list group, body, content, dialog and
    // the modal itself.
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
    W(Ctx).CloseTag("div");
}

// The script is wrapped in a function called at once, so several tables on a page don't share
// their timer or elements.
std::string ActionsScript(const std::string& ID, const std::string& CaptionColumn) {
    std::string script = "(function () {\n"
                         "  var table = document.getElementById(" + ScriptJsonString(ID) + ");\n"
                         "  var modalEl = document.getElementById(" + ScriptJsonString(ID + "-actions-modal") + ");\n"
                         "  var pressTimer = null;\n"
                         "  var longPressDelay = 500;\n";
    // The row attribute function must be global, because data-row-attributes refers to it by name.
    // It puts the caption field on each row as data-caption, where showActions reads it; without a
    // caption column the title falls back to "Forward item: " and the key.
    if (!CaptionColumn.empty())
        script += "  var captionField = " + ScriptJsonString(CaptionColumn) + ";\n"
                  "  window[" + ScriptJsonString("kvwBSTableRowAttr_" + ID) + "] = function (row, index) {\n"
                  "    return { \"data-caption\": row[captionField] };\n"
                  "  };\n";
    // A press starts a 500 ms timer, and releasing, leaving the table or moving a finger stops it,
    // so short clicks and scrolling open nothing. A double click stops the timer before it opens
    // the menu, so the menu is not opened a second time by the press. Only td cells count, which
    // leaves out the head. A row without data-uniqueid is ignored. The key is encoded before it is
    // added: "/forward?id=" and "a b" give "/forward?id=a%20b".
    script +=
        "  if (!table || !modalEl) return;\n"
        "  function showActions(tr) {\n"
        "    var key = tr.getAttribute(\"data-uniqueid\");\n"
        "    if (key === null) return;\n"
        "    var modal = bootstrap.Modal.getOrCreateInstance(modalEl);\n"
        "    var caption = tr.getAttribute(\"data-caption\");\n"
        "    modalEl.querySelector(\".modal-title\").textContent = caption ? caption : \"Forward item: \" + key;\n"
        "    modalEl.querySelectorAll(\"[data-bs-action]\").forEach(function (link) {\n"
        "      link.setAttribute(\"href\", link.getAttribute(\"data-bs-base-url\") + encodeURIComponent(key));\n"
        "    });\n"
        "    modal.show();\n"
        "  }\n"
        "  function cancel() {\n"
        "    if (pressTimer) clearTimeout(pressTimer);\n"
        "    pressTimer = null;\n"
        "  }\n"
        "  function rowOf(event) {\n"
        "    var cell = event.target.closest ? event.target.closest(\"td\") : null;\n"
        "    return cell ? cell.closest(\"tr\") : null;\n"
        "  }\n"
        "  function press(event) {\n"
        "    var tr = rowOf(event);\n"
        "    if (!tr) return;\n"
        "    cancel();\n"
        "    pressTimer = setTimeout(function () { pressTimer = null; showActions(tr); }, longPressDelay);\n"
        "  }\n"
        "  table.addEventListener(\"mousedown\", function (event) { if (event.button === 0) press(event); });\n"
        "  table.addEventListener(\"mouseup\", cancel);\n"
        "  table.addEventListener(\"mouseleave\", cancel);\n"
        "  table.addEventListener(\"touchmove\", cancel, { passive: true });\n"
        "  table.addEventListener(\"touchend\", cancel, { passive: true });\n"
        "  table.addEventListener(\"touchstart\", press, { passive: true });\n"
        "  table.addEventListener(\"dblclick\", function (event) {\n"
        "    var tr = rowOf(event);\n"
        "    if (!tr) return;\n"
        "    cancel();\n"
        "    showActions(tr);\n"
        "  });\n"
        "})();";
    return script;
}

} // namespace

void TBSTableRenderer::DoCollectAttributes(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoCollectAttributes(Scope, Ctx);
    // bootstrap-table starts itself on elements with this attribute, so no start call is written
    // anywhere.
    Scope.Attributes.Add("data-toggle", "table", ssOuter);
    // The comparison is exact: any language other than "ar", and a context without a Web object,
    // gets the English texts.
    const bool arabic = Ctx.Web() && Ctx.Web()->Language == "ar";
    Scope.Attributes.Add("data-locale", arabic ? "ar" : "en-US", ssOuter);
    Scope.Classes.Add("table", ssOuter);
    Scope.Classes.Add("table-bordered", ssOuter);
    Scope.Classes.Add("table-striped", ssOuter);
}

void TBSTableRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoInnerRender(Scope, Ctx);
    auto* table = As<TBSTable>(Scope);
    if (!table) return;
    const std::string& id = table->ID;
    // The formatter names, the modal, the title bar and the element lookups in the scripts are all
    // built from the ID.
    if (id.empty()) throw EkvException("ID is required for: " + table->ClassName());
    // A table without a source has no address to load from, so nothing of it is written.
    if (table->Sources().Count() == 0) return;

    // Every attribute has to be added before Scope.ToString writes the opening table tag below.
    TkvwAttributes& attributes = Scope.Attributes;
    attributes.Add("data-url", table->Sources().Items(0)->Name(), ssOuter);
    attributes.Add("data-pagination", "true", ssOuter);
    attributes.Add("data-mobile-responsive", "true", ssOuter);
    attributes.Add("data-icons-prefix", "bi", ssOuter);
    attributes.Add("data-single-select", "true", ssOuter);
    attributes.Add("data-click-to-select", "true", ssOuter);
    attributes.Add("data-thead-classes", "bg-secondary", ssOuter);
    attributes.AddIf(table->StickyHeader(), "data-sticky-header", "true", ssOuter);
    attributes.AddIf(table->ShowFooter(), "data-show-footer", "true", ssOuter);
    attributes.Add("data-search", "true", ssOuter);
    // The rows' values are shown as text: data is never taken as markup
    // (the action links come from the formatters).
    attributes.Add("data-escape", "true", ssOuter);
    // The menu needs a key to address a row, so actions without a key column write neither
    // attributes nor modal nor script.
    const bool withActions = table->Actions().Count() > 0 && !table->KeyColumn().empty();
    if (withActions) {
        // This makes bootstrap-table put the key on each row as data-uniqueid, which showActions
        // reads.
        attributes.Add("data-unique-id", table->KeyColumn(), ssOuter);
        if (!table->CaptionColumn().empty()) attributes.Add("data-row-attributes", "kvwBSTableRowAttr_" + id, ssOuter);
    }
    // The toolbar selector and the div's id must agree. The div starts empty and is filled after
    // each successful load.
    if (table->ShowTitle()) {
        attributes.Add("data-toolbar", "#report-title-" + id, ssOuter);
        W(Ctx).WriteLn("<div id=\"" + EscapeAttr("report-title-" + id) +
                       "\" class=\"h5 w-100 h-100 d-flex justify-content-center align-items-center\"></div>");
    }

    W(Ctx).OpenTag("table", Scope.ToString(), "");
    W(Ctx).OpenTag("thead");
    W(Ctx).OpenTag("tr");
    // A hidden column gets no head cell, but its options still count: a hidden key column can feed
    // the links, because formatters receive the whole row.
    for (const TBSColumn* column : table->Columns())
        if (!column->Options.Contains(bcoHidden)) WriteHeadCell(Ctx, id, *column);
    W(Ctx).CloseTag("tr");
    W(Ctx).CloseTag("thead");
    W(Ctx).AddTag("tbody", "class=\"table-group-divider\"");
    W(Ctx).AddEmbedScript(PriceFormatter, false);
    W(Ctx).CloseTag("table");

    // The functions named in the head cells must exist before the first rows are drawn.
    for (const TBSColumn* column : table->Columns())
        if (!column->Action.empty()) W(Ctx).AddEmbedScript(ActionFormatter(id, *column, table->KeyColumn()), false);
    // The title comes from the "title" member of the answer and is set as text; an answer without
    // one clears the bar.
    if (table->ShowTitle())
        W(Ctx).AddEmbedScript("$(function () {\n"
                                  "  $(document.getElementById(" + ScriptJsonString(id) +
                                  ")).on(\"load-success.bs.table\", function (event, data) {\n"
                                  "    $(document.getElementById(" + ScriptJsonString("report-title-" + id) +
                                  ")).text(data && data.title !== undefined ? data.title : \"\");\n"
                                  "  });\n"
                                  "});",
                              false);
    // The modal is written before its script, which looks for it as soon as it runs and gives up
    // if it is not there.
    if (withActions) {
        WriteActionsModal(Ctx, id, table->Actions());
        W(Ctx).AddEmbedScript(ActionsScript(id, table->CaptionColumn()), false);
    }
}

// --- the library --------------------------------------------------------------------------------------------

void TBootstrapTable_Library::Created() {
    const std::string dist = std::string(kvWebElements::NpmCDN) + "/npm/bootstrap-table@1.27.3/dist/";
    // The main script comes before the locale and extension scripts, which add to the plugin it
    // defines.
    Sources().Add(stStyle, dist, "bootstrap-table.min.css", TLibraryOptions{});
    Sources().Add(stScript, dist, "bootstrap-table.min.js", TLibraryOptions{});
    // The two language tags match the two locales DoCollectAttributes chooses between.
    Sources().Add(stScript, dist + "locale/", "bootstrap-table-en-US.min.js", TLibraryOptions{})->Language = "en";
    Sources().Add(stScript, dist + "locale/", "bootstrap-table-ar-SA.min.js", TLibraryOptions{})->Language = "ar";
    // The sticky-header and mobile extensions give effect to data-sticky-header and
    // data-mobile-responsive.
    Sources().Add(stStyle, dist + "extensions/sticky-header/", "bootstrap-table-sticky-header.css", TLibraryOptions{});
    Sources().Add(stScript, dist + "extensions/sticky-header/", "bootstrap-table-sticky-header.min.js",
                  TLibraryOptions{});
    Sources().Add(stScript, dist + "extensions/mobile/", "bootstrap-table-mobile.min.js", TLibraryOptions{});
}

namespace {

// The constructor of the static object below runs during start-up. The lookup keeps the library
// from being registered twice, and the last call ties TBSTable to its renderer.
struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TBootstrapTable_Library>())
            kvWebElements::Libraries().RegisterLibrary<TBootstrapTable_Library>(0);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TBSTable, TBSTableRenderer>();
    }
} registrar;

} // namespace
