/*
 * Puts a FullCalendar calendar on a page and answers its requests for events. The renderer writes
 * an empty div and a script that lists one "source/<name>" address per source; when the browser
 * calls one, DoRespondHeader takes the path apart and runs the procedure of that source. The two
 * sides must therefore keep the same path form. Clicks go to the neighbouring "date" and "event"
 * addresses, which DoRespondHeader leaves alone. Sources have to be added after Created and before
 * rendering, and a static object registers library and renderer at start-up.
 */
#include "base/webservices/kvwCalendars.h"
#include "base/web/kvBootstrapsWriting.h"

#include "platform/rtl/rtlUnicode.h"

using kvBootstraps::writing::As;
using kvBootstraps::writing::W;
using kvWebElements::ScriptJsonString;

// --- the element ----------------------------------------------------------------------------------------

TCalendar::~TCalendar() = default;

void TCalendar::Created() {
    THTMLControl::Created();
    // The paths below the element are its own (its sources).
    EndRoute = true;
    // AddSource and Sources dereference this list without a check, so it has to exist before
    // either is called.
    FSources = std::make_unique<TCalendarSources>();
}

// The name does double duty: it is the path segment that selects the source, and the id that an
// event click sends back.
TCalendarSource* TCalendar::AddSource(const std::string& Name, TRespondProc OnRespond) {
    auto source = std::make_unique<TCalendarSource>();
    source->SetName(Name);
    source->OnRespond = std::move(OnRespond);
    // Taken before the move empties source; the list owns the object and the caller only borrows
    // it.
    TCalendarSource* added = source.get();
    FSources->Add(std::move(source));
    return added;
}

void TCalendar::DoRequired(TkvwContext& Ctx) {
    THTMLControl::DoRequired(Ctx);
    Ctx.Require<TFullCalendar_Library>();
}

namespace {

// The first segment of Path and the rest after it ("/source/x/y" gives
// "source" and "x/y").
std::pair<std::string, std::string> SplitFirst(std::string_view Path) {
    // All leading slashes are skipped, so "//source" and "source" give the same result, and an
    // empty path gives two empty strings.
    while (!Path.empty() && Path.front() == '/')
        Path.remove_prefix(1);
    const size_t slash = Path.find('/');
    if (slash == std::string_view::npos) return {std::string(Path), std::string()};
    // Only one slash is dropped: "source//x" leaves "/x", and the next call strips the slash that
    // remains.
    return {std::string(Path.substr(0, slash)), std::string(Path.substr(slash + 1))};
}

} // namespace

// For "source/work/may" the first split gives "source" and "work/may", and the second picks the
// name "work".
void TCalendar::DoRespondHeader(TkvwContext& Ctx) {
    THTMLControl::DoRespondHeader(Ctx);
    const auto [first, rest] = SplitFirst(Ctx.CurrentPath);
    // Other paths, such as "date" and "event", return here with CurrentPath unchanged.
    if (first != "source") return;
    // The path moves past "source" but still begins with the source's name when OnRespond runs. It
    // stays moved even when no source is found.
    Ctx.CurrentPath = rest;
    const std::string name = SplitFirst(rest).first;
    TCalendarSource* source = FSources->Find(name);
    // An unknown name, a source without a procedure or a missing response leaves the request
    // unanswered.
    if (!source || !source->OnRespond || !Ctx.Response()) return;
    source->OnRespond(Ctx);
    Ctx.Response()->Responded();
}

// --- the renderer ------------------------------------------------------------------------------------------

namespace {

// The element's address relative to the page, ending with one "/".
std::string AddressBase(TkvwContext& Ctx, const TkvwElement* Element) {
    std::string base = Ctx.GetRelativePath(Element);
    // An empty base stays empty: a "/" alone would turn the relative address into one that starts
    // at the site's root. "page/cal" becomes "page/cal/".
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

// A source "work" under base "cal/" gives eventSources: [{ id: "work", url: "cal/source/work" }],
// and no sources give an empty array. The comma at the end belongs to the result, because the next
// option follows it directly in the script.
std::string EventSources(const std::string& Base, TCalendarSources& Sources) {
    std::string list;
    for (const TCalendarSource* source : Sources) {
        if (!list.empty()) list += ", ";
        list += "{ id: " + ScriptJsonString(source->Name()) + ", url: " + ScriptJsonString(Base + "source/" + source->Name()) +
                " }";
    }
    return "eventSources: [" + list + "],";
}

// The results carry their own quotes, since they are put into the script as they are, without
// ScriptJsonString.
std::string DirectionText(TDirection Direction) {
    switch (Direction) {
    case dirRightToLeft: return "'rtl'";
    case dirLeftToRight: return "'ltr'";
    default: return "''";
    }
}

} // namespace

void TCalendarRenderer::DoInnerRender(TkvwScope& Scope, TkvwContext& Ctx) {
    THTMLControl::DoInnerRender(Scope, Ctx);
    auto* calendar = As<TCalendar>(Scope);
    if (!calendar) return;
    // The script finds the div by this ID, so the calendar could not be drawn without one.
    if (calendar->ID.empty()) throw EkvException("ID is required for: " + calendar->ClassName());
    W(Ctx).WriteLn("<div" + Scope.ToString(true) + "></div>");
    const std::string base = AddressBase(Ctx, calendar);
    const std::string language = Ctx.Web() ? Ctx.Web()->Language : std::string();
    // The script waits for DOMContentLoaded, so the div and the libraries are there when it runs.
    // A day click in the month grid only switches to that day's view; in other views it is sent to
    // "date" with the clicked time. An event click sends the source's id along, or "" for an event
    // without a source. Weeks begin on Saturday, as firstDay counts from Sunday as 0. The hover
    // text is the event's title, a line break and its tooltip property; a missing tooltip adds
    // nothing.
    const std::string script =
        "document.addEventListener(\"DOMContentLoaded\", function () {\n"
        "  var calendarEl = document.getElementById(" + ScriptJsonString(calendar->ID) + ");\n"
        "  var calendar = new FullCalendar.Calendar(calendarEl, {\n"
        "    " + EventSources(base, calendar->Sources()) + "\n"
        "    dateClick: function (info) {\n"
        "      if (info.view.type === \"dayGridMonth\") {\n"
        "        calendar.changeView(\"timeGridDay\", info.dateStr);\n"
        "      } else {\n"
        "        kvw.action(this, " + ScriptJsonString(base + "date") + ", { action: \"click\", date: info.dateStr });\n"
        "      }\n"
        "    },\n"
        "    eventClick: function (info) {\n"
        "      kvw.action(this, " + ScriptJsonString(base + "event") + ", {\n"
        "        action: \"click\",\n"
        "        source: info.event.source ? info.event.source.id : \"\",\n"
        "        id: info.event.id,\n"
        "        start: info.event.startStr\n"
        "      });\n"
        "    },\n"
        "    initialView: \"listMonth\",\n"
        "    direction: " + DirectionText(Ctx.Direction) + ",\n"
        "    selectable: false,\n"
        "    locale: " + ScriptJsonString(language) + ",\n"
        "    firstDay: 6,\n"
        "    contentHeight: 400,\n"
        "    themeSystem: 'bootstrap5',\n"
        "    titleFormat: { day: 'numeric', month: 'numeric', year: 'numeric' },\n"
        "    views: {\n"
        "      dayGridMonth: { titleFormat: { month: 'numeric', year: 'numeric' } },\n"
        "      listMonth: { titleFormat: { month: 'numeric', year: 'numeric' } },\n"
        "      timeGridWeek: { titleFormat: { month: 'numeric', year: 'numeric' } }\n"
        "    },\n"
        "    headerToolbar: { start: 'listMonth,dayGridMonth,timeGridWeek,timeGridDay', center: 'title', end: 'today,prev,next' },\n"
        "    footerToolbar: {},\n"
        "    eventDisplay: 'list-item',\n"
        "    eventClassNames: 'kw-event',\n"
        "    eventDidMount: function (info) {\n"
        "      if (info.view.type === \"timeGridDay\") {\n"
        "        info.el.style.minHeight = \"fit-content\";\n"
        "        info.el.querySelectorAll(\".fc-event-title-container, .fc-event-time\").forEach(function (e) {\n"
        "          e.style.fontSize = \"1rem\";\n"
        "        });\n"
        "      }\n"
        "      var tooltip = info.event.extendedProps.tooltip;\n"
        "      info.el.setAttribute(\"title\", info.event.title + \"\\n\" + (tooltip === undefined || tooltip === null ? \"\" : tooltip));\n"
        "      info.el.setAttribute(\"data-toggle\", \"tooltip\");\n"
        "      info.el.setAttribute(\"data-placement\", \"top\");\n"
        "    }\n"
        "  });\n"
        "  calendar.render();\n"
        "});";
    W(Ctx).AddEmbedScript(script, false);
}

// --- the library ----------------------------------------------------------------------------------------------

namespace {

// These rules match only below an element with data-bs-theme="dark", so the light theme keeps
// FullCalendar's own look. Most map its variables to Bootstrap's, so the calendar follows the
// page's colours. The inner rules rely on CSS nesting and apply only inside the calendar.
const char* const DarkThemeStyle = R"(/* Deep Integration for Bootstrap 5 Dark Theme */
[data-bs-theme="dark"] .fc {
  --fc-border-color: var(--bs-border-color);
  --fc-daygrid-event-dot-width: 8px;
  --fc-page-bg-color: var(--bs-body-bg);
  --fc-neutral-bg-color: rgba(var(--bs-tertiary-bg-rgb), 1);
  --fc-list-event-hover-bg-color: var(--bs-tertiary-bg);
  --fc-button-text-color: var(--bs-emphasis-color);
  --fc-event-text-color: var(--bs-emphasis-color);
  .fc-col-header-cell {
    background-color: var(--bs-secondary-bg);
    color: var(--bs-secondary-color);
  }
  .fc-list-day-cushion, .fc-popover-header {
    background-color: var(--bs-tertiary-bg);
  }
  .fc-popover {
    background-color: var(--bs-body-bg);
    border: 1px solid var(--bs-border-color);
    box-shadow: 0 0.5rem 1rem rgba(0, 0, 0, 0.5);
  }
  .btn-primary {
    --bs-btn-color: #fff;
    --bs-btn-bg: var(--bs-primary);
    --bs-btn-border-color: var(--bs-primary);
  }
  .fc-highlight {
    background: rgba(var(--bs-primary-rgb), 0.15);
  }
  .fc-non-business {
    background: rgba(var(--bs-secondary-bg-rgb), 0.3);
  }
  .fc-daygrid-more-link {
    color: var(--bs-primary);
    font-weight: bold;
  }
})";

} // namespace

void TFullCalendar_Library::Created() {
    const std::string npm = std::string(kvWebElements::NpmCDN) + "/npm/";
    // The main bundle comes first because the locale and Bootstrap files attach to the
    // FullCalendar global it defines. One file holds all locales, so the language can be passed on
    // without choosing a file for it.
    Sources().Add(stScript, npm + "fullcalendar@6.1.20/index.global.min.js", "fullcalendar.min.js", TLibraryOptions{});
    Sources().Add(stScript, npm + "@fullcalendar/core@6.1.20/locales-all.global.min.js",
                  "fullcalendar.locales-all.min.js", TLibraryOptions{});
    // Needed for the 'bootstrap5' theme that the renderer's script selects.
    Sources().Add(stScript, npm + "@fullcalendar/bootstrap5@6.1.20/index.global.min.js", "fullcalendar.bs5.min.js",
                  TLibraryOptions{});
    Sources().AddStyle(DarkThemeStyle, "calendar-bootstrap-fix", dirUndefined);
}

namespace {

// Runs during start-up, before any page is rendered. The library is registered only if it is not
// found yet; the renderer is then tied to TCalendar.
struct TRegistrar {
    TRegistrar() {
        if (!kvWebElements::Libraries().FindLibrary<TFullCalendar_Library>())
            kvWebElements::Libraries().RegisterLibrary<TFullCalendar_Library>(0);
        TBSRenderer::ClassElementRenderers().RegisterRenderer<TCalendar, TCalendarRenderer>();
    }
} registrar;

} // namespace
