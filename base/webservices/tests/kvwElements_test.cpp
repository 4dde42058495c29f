// The table, calendar, data-table and marked elements: the text they write
// into pages (rendered into memory) and the data requests they answer (a web
// module on a loopback server, asked by curl). The golden pages are what the
// browser tests (tests/browser/kvwElements.test.mjs) load.

#include "base/webservices/kvwBootstrapTables.h"
#include "base/webservices/kvwCalendars.h"
#include "base/webservices/kvwDataTables.h"
#include "base/webservices/kvwMarked.h"

#include "base/net/tests/kvHttpTesting.h"
#include "base/web/tests/kvwElementsTesting.h"

#include <gtest/gtest.h>

using kvwtest::Between;
using kvwtest::Occurrences;
using kvwtest::TBSPage;

namespace {

const char* const RowsJSON = "[{\"id\": 7, \"name\": \"Tea & <b>cakes</b>\", \"price\": 2.5}, "
                             "{\"id\": 8, \"name\": \"Rice\", \"price\": \"\"}]";

std::string ExceptionText(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const std::exception& E) {
        return E.what();
    }
    return "";
}

TBSTable* AddTable(TkvwElement* Parent, const std::string& ID) {
    auto* table = TkvwElement::New<TBSTable>(Parent, TkvwElementKinds{});
    table->ID = ID;
    return table;
}

// A table with a hidden key column and a caption column.
void FillOrders(TBSTable* Table) {
    Table->AddSource("orders.json", nullptr);
    Table->Columns().Add("id", "No.", {bcoKey, bcoHidden});
    Table->Columns().Add("name", "Name", 0, {bcoCaption, bcoSortable});
    Table->Columns().Add("price", "Price", 20, {bcoMoney});
    TBSColumn* open = Table->Columns().Add("open", "", {bcoAction});
    open->Action = "/orders/{key}/view?from=\"list\"";
    Table->Actions().Add("edit", "Edit \"it\"", "/orders/edit/");
}

} // namespace

TEST(kvwBootstrapTables, HeadCellsSkipHiddenColumnsWhichStillNameTheKeyAndCaption) {
    TBSPage page;
    TBSTable* table = AddTable(page.Main(), "orders");
    FillOrders(table);
    const std::string html = page.Render();
    EXPECT_EQ(table->KeyColumn(), "id");
    EXPECT_EQ(table->CaptionColumn(), "name");
    EXPECT_EQ(html.find("data-field=\"id\""), std::string::npos);
    // Width -1 and 0 write no width; 20 does.
    EXPECT_NE(html.find("<th data-field=\"name\" data-sortable=\"true\">Name</th>"), std::string::npos) << html;
    EXPECT_NE(html.find("<th data-field=\"price\" data-formatter=\"priceFormatter\" data-width=\"20\" "
                        "data-width-unit=\"%\">Price</th>"),
              std::string::npos);
    EXPECT_NE(html.find("<th data-field=\"open\" data-formatter=\"kvwBSTableFmt_orders_open\"></th>"), std::string::npos);
    EXPECT_NE(html.find("data-unique-id=\"id\""), std::string::npos);
    EXPECT_NE(html.find("data-row-attributes=\"kvwBSTableRowAttr_orders\""), std::string::npos);
    EXPECT_NE(html.find("data-url=\"orders.json\""), std::string::npos);
    EXPECT_NE(html.find("data-locale=\"en-US\""), std::string::npos);
    EXPECT_NE(html.find("data-sticky-header=\"true\""), std::string::npos);
    EXPECT_NE(html.find("data-escape=\"true\""), std::string::npos);
    EXPECT_EQ(html.find("data-show-footer"), std::string::npos);
    // The action address is a script string: its quotes escaped.
    EXPECT_NE(html.find("\"\\/orders\\/{key}\\/view?from=\\\"list\\\"\".split(\"{key}\")"), std::string::npos);
    EXPECT_NE(html.find("data-bs-base-url=\"/orders/edit/\">Edit &quot;it&quot;</a>"), std::string::npos);
    EXPECT_NE(html.find("\"Forward item: \" + key"), std::string::npos);
    EXPECT_NE(html.find("var captionField = \"name\";"), std::string::npos);
    EXPECT_EQ(Occurrences(html, "id=\"orders-actions-modal\""), 1u);
    // A key set later does not change the kept one.
    table->Columns().Add("sku", "SKU", {bcoKey});
    EXPECT_EQ(table->KeyColumn(), "id");
}

TEST(kvwBootstrapTables, WithoutAKeyColumnThereIsNoUniqueIdNorModal) {
    TBSPage page;
    TBSTable* table = AddTable(page.Main(), "t");
    table->AddSource("rows", nullptr);
    table->Columns().Add("name", "Name", {});
    table->Actions().Add("edit", "Edit", "/edit/");
    const std::string html = page.Render();
    EXPECT_EQ(html.find("data-unique-id"), std::string::npos);
    EXPECT_EQ(html.find("actions-modal"), std::string::npos);
    EXPECT_EQ(html.find("showActions"), std::string::npos);

    TBSPage keyOnly;
    TBSTable* keyed = AddTable(keyOnly.Main(), "k");
    keyed->AddSource("rows", nullptr);
    keyed->Columns().Add("id", "Id", {bcoKey});
    keyed->Actions().Add("edit", "Edit", "/edit/");
    const std::string keyedHtml = keyOnly.Render();
    EXPECT_NE(keyedHtml.find("data-unique-id=\"id\""), std::string::npos);
    EXPECT_EQ(keyedHtml.find("data-row-attributes"), std::string::npos);
    EXPECT_EQ(keyedHtml.find("captionField"), std::string::npos);
    EXPECT_NE(keyedHtml.find("\"Forward item: \" + key"), std::string::npos);
}

TEST(kvwBootstrapTables, TheLocaleAttributeFollowsTheWebAndTheLocaleScriptTheRequest) {
    struct Case {
        const char* WebLanguage;
        const char* RequestLanguage;
        const char* Locale;
        const char* Script; // "" for none
    };
    const Case cases[] = {
        {"en", "en", "en-US", "bootstrap-table-en-US.min.js"},
        {"ar", "en", "ar", "bootstrap-table-en-US.min.js"},
        {"en", "ar", "en-US", "bootstrap-table-ar-SA.min.js"},
        {"fr", "fr", "en-US", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.WebLanguage) + "/" + c.RequestLanguage);
        TBSPage page;
        page.Web->Language = c.WebLanguage;
        AddTable(page.Main(), "t")->AddSource("rows", nullptr);
        const std::string html = page.Render(dirLeftToRight, c.RequestLanguage);
        EXPECT_NE(html.find(std::string("data-locale=\"") + c.Locale + "\""), std::string::npos);
        EXPECT_EQ(Occurrences(html, "bootstrap-table-en-US.min.js") + Occurrences(html, "bootstrap-table-ar-SA.min.js"),
                  *c.Script ? 1u : 0u);
        if (*c.Script) {
            EXPECT_NE(html.find(c.Script), std::string::npos);
        }
    }
}

TEST(kvwBootstrapTables, ATableNeedsAnIDAndWithoutSourcesWritesOnlyItsChildren) {
    TBSPage page;
    TBSTable* table = AddTable(page.Main(), "");
    EXPECT_NE(ExceptionText([&] { page.Render(); }).find("ID is required for: TBSTable"), std::string::npos);
    table->ID = "empty";
    TkvwElement::New<THTML::TParagraph>(table, "child text");
    const std::string html = page.Render();
    EXPECT_NE(html.find("child text"), std::string::npos);
    EXPECT_EQ(html.find("<table"), std::string::npos);
    EXPECT_EQ(html.find("priceFormatter"), std::string::npos);
}

TEST(kvwCalendars, SourcesAreRelativeToTheElementWithOneSlash) {
    TBSPage page;
    auto* calendar = TkvwElement::New<TCalendar>(page.Main(), TkvwElementKinds{});
    calendar->ID = "cal";
    calendar->SetRoute("cal");
    calendar->AddSource("Holidays", nullptr);
    calendar->AddSource("team \"A\"", nullptr);
    page.Web->Language = "ar";
    const std::string html = page.Render(dirRightToLeft, "ar");
    EXPECT_NE(html.find("eventSources: [{ id: \"Holidays\", url: \"cal\\/source\\/Holidays\" }, "
                        "{ id: \"team \\\"A\\\"\", url: \"cal\\/source\\/team \\\"A\\\"\" }],"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("kvw.action(this, \"cal\\/date\""), std::string::npos);
    EXPECT_NE(html.find("kvw.action(this, \"cal\\/event\""), std::string::npos);
    EXPECT_NE(html.find("direction: 'rtl',"), std::string::npos);
    EXPECT_NE(html.find("locale: \"ar\","), std::string::npos);
    EXPECT_NE(html.find("/* Deep Integration for Bootstrap 5 Dark Theme */"), std::string::npos);
    for (const char* file : {"fullcalendar.min.js", "fullcalendar.locales-all.min.js", "fullcalendar.bs5.min.js"})
        EXPECT_NE(html.find(std::string("/assets/") + file), std::string::npos) << file;

    TBSPage empty;
    auto* bare = TkvwElement::New<TCalendar>(empty.Main(), TkvwElementKinds{});
    bare->ID = "c2";
    EXPECT_NE(empty.Render().find("eventSources: [],"), std::string::npos);
    bare->ID.clear();
    EXPECT_NE(ExceptionText([&] { empty.Render(); }).find("ID is required for: TCalendar"), std::string::npos);
}

TEST(kvwDataTables, OnlyTheFirstSourceIsLoaded) {
    TBSPage page;
    auto* table = TkvwElement::New<TJSONTable>(page.Main(), TkvwElementKinds{});
    table->ID = "dt";
    EXPECT_EQ(page.Render().find("<table"), std::string::npos);
    table->AddSource("first.json", nullptr);
    table->AddSource("second.json", nullptr);
    const std::string html = page.Render();
    EXPECT_NE(html.find("<table class=\"table table-bordered table-striped\" id=\"dt\">"), std::string::npos) << html;
    EXPECT_NE(html.find("fetch(\"first.json\""), std::string::npos);
    EXPECT_EQ(html.find("second.json"), std::string::npos);
    EXPECT_NE(html.find("new DataTable(\"#dt\""), std::string::npos);
    EXPECT_NE(html.find("/assets/dataTables.bootstrap5.min.js"), std::string::npos);
}

TEST(kvwMarked, TheSourceCannotEndItsElementNorEscapeTheTokenizer) {
    TBSPage page;
    auto* marked = TkvwElement::New<TMarked>(page.Main(), TkvwElementKinds{});
    marked->ID = "m";
    marked->Source = "a </script> b </SCRIPT> c <!--<script> d";
    const std::string html = page.Render();
    // The text as JSON, every < and > an escape: the element holds no markup at all.
    EXPECT_EQ(Between(html, "<script type=\"application/json\" id=\"m_src\">", "</script>"),
              "\"a \\u003c\\/script\\u003e b \\u003c\\/SCRIPT\\u003e c \\u003c!--\\u003cscript\\u003e d\"");
    EXPECT_NE(html.find("marked.parse(JSON.parse(src.textContent))"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"markdown-body m-1\" id=\"m\"></div>"), std::string::npos) << html;
    EXPECT_NE(html.find("DOMPurify.sanitize(html)"), std::string::npos);
    EXPECT_NE(html.find("/assets/github-markdown.css"), std::string::npos);
    EXPECT_NE(html.find("/assets/marked.min.js"), std::string::npos);
    marked->Options = {};
    EXPECT_EQ(page.Render().find("DOMPurify.sanitize"), std::string::npos);
    marked->ID.clear();
    EXPECT_NE(ExceptionText([&] { page.Render(); }).find("ID is required for: TMarked"), std::string::npos);
}

// The pages the browser tests load; their data comes from the test's server.
TEST(kvwWebletElements, BrowserPagesMatchTheirGoldenFiles) {
    {
        TBSPage page;
        TBSTable* table = AddTable(page.Main(), "orders");
        FillOrders(table);
        table->SetShowTitle(true);
        kvwtest::ExpectGoldenPage(page.Render(), "bs_table.html");
    }
    {
        TBSPage page;
        auto* calendar = TkvwElement::New<TCalendar>(page.Main(), TkvwElementKinds{});
        calendar->ID = "cal";
        calendar->SetRoute("cal");
        calendar->AddSource("events", nullptr);
        kvwtest::ExpectGoldenPage(page.Render(), "calendar.html");
    }
    {
        TBSPage page;
        auto* table = TkvwElement::New<TJSONTable>(page.Main(), TkvwElementKinds{});
        table->ID = "dt";
        table->AddSource("rows.json", nullptr);
        table->AddSource("other.json", nullptr);
        kvwtest::ExpectGoldenPage(page.Render(), "datatable.html");
    }
    {
        TBSPage page;
        const std::string source = "# Notes\n\n*done* </SCRIPT><script>window.ran = true;</script>\n\n"
                                   "<img src=\"x\" onerror=\"window.erred = true\">\n";
        auto* safe = TkvwElement::New<TMarked>(page.Main(), TkvwElementKinds{});
        safe->ID = "safe";
        safe->Source = source;
        auto* raw = TkvwElement::New<TMarked>(page.Main(), TkvwElementKinds{});
        raw->ID = "raw";
        raw->Options = {};
        raw->Source = "<span id=\"rawspan\">kept</span>\n";
        kvwtest::ExpectGoldenPage(page.Render(), "marked.html");
    }
}

// --- data requests on a loopback server ------------------------------------------------------

namespace {

class TElementsPage : public THTML {
    KVW_SCHEMA_CLASS(TElementsPage, "TElementsPage", THTML)
public:
    using THTML::THTML;

protected:
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        auto* calendar = TkvwElement::New<TCalendar>(Document()->Body()->Main(), TkvwElementKinds{});
        calendar->ID = "cal";
        calendar->SetRoute("cal");
        calendar->AddSource("Holidays", [](TkvwContext& C) {
            C.Response()->RespondJSON("[{\"title\": \"holiday\", \"rest\": \"" + C.CurrentPath + "\"}]");
        });
        calendar->AddSource("quiet", nullptr);
        auto* table = TkvwElement::New<TBSTable>(Document()->Body()->Main(), TkvwElementKinds{});
        table->ID = "tbl";
        table->SetRoute("tbl");
        table->AddSource("tbl/rows", [](TkvwContext& C) { C.Response()->RespondJSON("{\"table\": 1}"); });
        table->AddSource("tbl/other", [](TkvwContext& C) { C.Response()->RespondJSON("{\"table\": 2}"); });
        auto* data = TkvwElement::New<TJSONTable>(Document()->Body()->Main(), TkvwElementKinds{});
        data->ID = "dt";
        data->SetRoute("dt");
        data->AddSource("dt/rows", [](TkvwContext& C) { C.Response()->RespondJSON(RowsJSON); });
        data->AddSource("dt/other", [](TkvwContext& C) { C.Response()->RespondJSON("[]"); });
    }
};

class kvwElementsServer : public ::testing::Test {
protected:
    void SetUp() override {
        Server = rtl::New<TmodWebServer>();
        Server->SetBind("127.0.0.1");
        Server->SetPort("0");
        TkvwWebModule* module = Server->Add<TkvwWebModule>("web", "app");
        module->Domain = "127.0.0.1";
        module->Web().RegisterSchema<TElementsPage>("page");
        kvWebElements::Renderers().Switch(TBSRenderer::StaticClass());
        Server->Start(true);
    }
    void TearDown() override {
        Server->Stop();
        Server.reset();
        kvWebElements::Renderers().SetStarted(false);
    }
    std::string Get(const std::string& Path) {
        return kvtest::Curl({"http://127.0.0.1:" + Server->UsedPort() + Path});
    }

    std::unique_ptr<TmodWebServer> Server;
};

} // namespace

TEST_F(kvwElementsServer, CalendarSourcesAnswerAtTheirNameIgnoringCase) {
    EXPECT_EQ(Get("/app/page/cal/source/holidays"), "[{\"title\": \"holiday\", \"rest\": \"holidays\"}]");
    EXPECT_EQ(Get("/app/page/cal/source/HOLIDAYS?start=2026-01-01"), "[{\"title\": \"holiday\", \"rest\": \"HOLIDAYS\"}]");
    // "source" alone, an unknown name and a source without a procedure are
    // left to the page's own handling.
    for (const char* path : {"/app/page/cal/source", "/app/page/cal/source/", "/app/page/cal/source/none",
                             "/app/page/cal/source/quiet", "/app/page/cal/sources/holidays"})
        EXPECT_EQ(Get(path).find("holiday"), std::string::npos) << path;
}

TEST_F(kvwElementsServer, TablesAnswerEveryRequestWithTheirFirstSource) {
    for (const char* path : {"/app/page/tbl/rows", "/app/page/tbl/other", "/app/page/tbl/anything"})
        EXPECT_EQ(Get(path), "{\"table\": 1}") << path;
    for (const char* path : {"/app/page/dt/rows", "/app/page/dt/other"})
        EXPECT_EQ(Get(path), RowsJSON) << path;
}

TEST_F(kvwElementsServer, TheBuiltInCopiesAreServedAsAssets) {
    struct Case {
        const char* Name;
        const char* Part; // a text the pinned copy holds
    };
    const Case cases[] = {
        {"apidoc.js", "kvwAPIDoc = {"},
        {"markdown-it.min.js", "markdown-it 14.3.0"},
        {"purify.min.js", "DOMPurify 3.2.4"},
        {"bootstrap-table.min.js", "1.27.3"},
        {"bootstrap-table-ar-SA.min.js", "ar-SA"},
        {"fullcalendar.min.js", "v6.1.20"},
        {"dataTables.min.js", "2.3.7"},
        {"marked.min.js", "marked v15.0.12"},
        {"github-markdown.css", ".markdown-body"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Get(std::string("/app/assets/") + c.Name).find(c.Part), std::string::npos) << c.Name;
}
