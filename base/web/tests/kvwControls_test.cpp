// The cookie drop-down, the lookup input and the lookup list: rendered into
// memory, and asked on a loopback module server by curl.

#include "base/web/kvwControls.h"

#include "base/web/tests/kvwElementsTesting.h"

#include "base/net/tests/kvHttpTesting.h"

#include <gtest/gtest.h>

#include <mutex>

using kvwtest::Between;
using kvwtest::Occurrences;

namespace {

// What the lookups of the test page were asked.
struct TFetchLog {
    // Handlers add entries while the server answers requests, and the test body takes them out,
    // possibly on another thread, so both methods hold this lock.
    std::mutex Lock;
    std::vector<std::string> Calls;
    void Add(const std::string& S) {
        const std::lock_guard lock(Lock);
        Calls.push_back(S);
    }
    // Returns the entries so far and leaves the log empty. Both happen under one lock, so an entry
    // added meanwhile is neither lost nor returned twice.
    std::vector<std::string> Take() {
        const std::lock_guard lock(Lock);
        return std::exchange(Calls, {});
    }
};
// The log is made on first use and lives until the process ends, so entries carry over from one
// test to the next unless they are taken out. SetUp does that.
TFetchLog& Fetches() {
    static TFetchLog log;
    return log;
}

// A lookup input whose hook answers searches itself.
class TSearchInput : public TkvwLookupInput {
    KVW_ELEMENT_CLASS(TSearchInput, "TSearchInput", TkvwLookupInput)
public:
    using TkvwLookupInput::TkvwLookupInput;

protected:
    // Each call is logged, but a response is written just for a search. Without one the client is
    // expected to get "[]", which does not come from this method. The log entry tells the two
    // apart: filter "q" gives "hook q search" or "hook q".
    void DoFetch(TkvwContext& Ctx, const std::string& Filter, bool Search) override {
        Fetches().Add("hook " + Filter + (Search ? " search" : ""));
        if (Search) Ctx.Response()->RespondJSON(std::string_view(R"([{"id":"7","name":"seven"}])"));
    }
};

// One page holds the controls, each under its own route, so the path of a request picks the
// element: /app/page/find goes to the input routed "find". The handlers write to the shared log,
// which lets a test see both the answer and what was asked.
class TControlsPage : public THTML {
    KVW_SCHEMA_CLASS(TControlsPage, "TControlsPage", THTML)
public:
    using THTML::THTML;
    void Created() override {
        THTML::Created();
        TkvwElement* main = Document()->Body()->Main();
        auto* dropdown = TkvwElement::New<TkvwCookieDropDown>(main, TkvwElementKinds{});
        dropdown->SetRoute("pick");
        dropdown->Caption = "Branch";
        dropdown->SetCookieName("branch");
        dropdown->Items().Add("One", "one");
        // The name is outside ASCII, as UTF-8 bytes, while the value is plain: the value goes into
        // the cookie and the link, the name is shown on the toggle.
        dropdown->Items().Add("\xD8\xA7\xD8\xAB\xD9\x86\xD8\xA7\xD9\x86", "two");
        auto* input = TkvwElement::New<TkvwLookupInput>(main, TkvwElementKinds{});
        input->SetRoute("find");
        input->OnFetch = [](TkvwContext& Ctx, const std::string& Filter) {
            Fetches().Add("input " + Filter);
            // Any filter other than "ab" is logged but gets no response, which lets a test see the
            // fallback answer.
            if (Filter == "ab") Ctx.Response()->RespondJSON(std::string_view(R"([["abc","1"]])"));
        };
        TkvwElement::New<TSearchInput>(main, TkvwElementKinds{})->SetRoute("search");
        // This input has no OnFetch at all, the other way to reach the fallback answer.
        auto* bare = TkvwElement::New<TkvwLookupInput>(main, TkvwElementKinds{});
        bare->SetRoute("bare");
        auto* list = TkvwElement::New<TLookupList>(main, TkvwElementKinds{});
        list->SetRoute("list");
        // The handler just logs, so requests to the list get the fallback answer too.
        list->OnFetch = [](TkvwContext&, const std::string& Filter) { Fetches().Add("list " + Filter); };
    }
};

class kvwControlsServer : public ::testing::Test {
protected:
    void SetUp() override {
        Server = rtl::New<TmodWebServer>();
        Server->SetBind("127.0.0.1");
        // Port 0 lets the system choose a free port, so test runs do not collide. The real number
        // is read back by URL through UsedPort, which therefore belongs after Start.
        Server->SetPort("0");
        // The module is added and its schema registered before the server starts. "app" and "page"
        // become the first two parts of the paths that the tests ask for.
        auto* module = Server->Add<TkvwWebModule>("web", "app");
        module->Web().RegisterSchema<TControlsPage>("page", true);
        kvWebElements::Renderers().Switch("Bootstrap");
        Server->Start(true);
        // Drops entries that an earlier test left in the process-wide log.
        Fetches().Take();
    }
    void TearDown() override {
        Server->Stop();
        Server.reset();
        // The renderer registry is not part of the server and outlives it, so its started mark is
        // taken back here, before the next SetUp calls Switch again.
        kvWebElements::Renderers().SetStarted(false);
    }
    std::string URL(const std::string& Path) const { return "http://127.0.0.1:" + Server->UsedPort() + Path; }
    // "-D -" makes curl print the response headers to its standard output, ahead of the body, so
    // the one returned string holds both; Body and HeaderLine take it apart. No option to follow
    // redirects is added, as the tests look at the redirect itself.
    std::string Ask(const std::string& Path, std::vector<std::string> Extra = {}) {
        std::vector<std::string> args{"-D", "-"};
        args.insert(args.end(), Extra.begin(), Extra.end());
        args.push_back(URL(Path));
        return kvtest::Curl(args);
    }
    static std::string Body(const std::string& Answer) {
        // The body starts after the first blank line, four bytes past its position. An answer
        // without one gives an empty string.
        const size_t end = Answer.find("\r\n\r\n");
        return end == std::string::npos ? "" : Answer.substr(end + 4);
    }

    std::unique_ptr<TmodWebServer> Server;
};

// Returns the first header line of that name, with the name but without the line break, or an
// empty string. The name is matched by exact case. Searching for a line break before it keeps the
// name from matching inside another header's value. In "HTTP/1.1 302 Found\r\nLocation: /a" the
// match is at 18 and the text starts at 20.
std::string HeaderLine(const std::string& Answer, const std::string& Name) {
    const std::string head = Answer.substr(0, Answer.find("\r\n\r\n"));
    const size_t at = head.find("\r\n" + Name + ":");
    if (at == std::string::npos) return "";
    // The last header has no line break after it, because head was cut at the blank line; the rest
    // of the text is then taken.
    const size_t end = head.find("\r\n", at + 2);
    return head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
}

} // namespace

TEST(kvwControls, ItemsAreFoundByValueIgnoringCase) {
    TkvwDataListItems items;
    // The two values differ just in letter case, so both match "two" and the order of adding
    // decides.
    TkvwDataListItem* first = items.Add("First", "TWO");
    items.Add("Second", "two", true);
    EXPECT_EQ(first->Name(), "First");
    EXPECT_EQ(items.FindByValue("two"), first) << "the first match";
    EXPECT_TRUE(items.Items(1)->Checked);
    EXPECT_EQ(items.FindByValue("three"), nullptr);
    EXPECT_EQ(items.FindByValue(""), nullptr);
}

TEST(kvwControls, DefaultsOfNewElements) {
    kvwtest::TBSPage page;
    auto* dropdown = TkvwElement::New<TkvwCookieDropDown>(page.Main(), TkvwElementKinds{});
    EXPECT_EQ(dropdown->Items().Count(), 0);
    EXPECT_TRUE(dropdown->ShowSelected());
    // The age is in seconds: 30 days of 86400 seconds make 2592000, the number the server test
    // expects as max-age in the cookie.
    EXPECT_EQ(dropdown->CookieAge(), 2592000);
    EXPECT_EQ(dropdown->Options, THTML::TDropdownOptions{THTML::dropArrow});
    auto* input = TkvwElement::New<TkvwLookupInput>(page.Main(), TkvwElementKinds{});
    EXPECT_EQ(input->DebounceDelay, 300);
    EXPECT_EQ(input->MinLength, 2);
    EXPECT_EQ(input->CacheSize, 32);
    EXPECT_EQ(input->DataItems().Count(), 0);
    EXPECT_EQ(input->ViewStyle, lvsList);
    EXPECT_FALSE(input->ShowCheck);
    auto* list = TkvwElement::New<TLookupList>(page.Main(), TkvwElementKinds{});
    EXPECT_EQ(list->PostMode, llCheckedAsJSON);
    EXPECT_FALSE(list->ShowDelete);
    EXPECT_FALSE(list->ShowCheck);
    EXPECT_EQ(list->DebounceDelay, 300);
    EXPECT_EQ(list->MinLength, 2);
    EXPECT_EQ(list->CacheSize, 32);
    EXPECT_EQ(list->ViewStyle, lvsList);
    EXPECT_EQ(kvwControls::ViewStyleToStr(lvsGrid), "grid");
    EXPECT_EQ(kvwControls::ViewStyleToStr(lvsList), "list");
}

TEST(kvwControls, ALookupInputWithItemsUsesItsDataList) {
    kvwtest::TBSPage page;
    auto* input = TkvwElement::New<TkvwLookupInput>(page.Main(), TkvwElementKinds{});
    input->ID = "in1";
    input->SetCaption("Customer");
    // The quote here and the angle brackets in the item name below check the escaping of attribute
    // values.
    input->SetValue("a\"b");
    input->DataName = "customer";
    input->DataID = "42";
    input->DataItems().Add("\xD8\xB9\xD9\x84\xD9\x8A <Ali>", "1");
    input->DataItems().Add("Omar", "2");
    const std::string html = page.Render();
    // Between cuts at the first ">" after the opening, so the checks on tag see the attributes of
    // this one input.
    const std::string tag = Between(html, "<input ", ">");
    // The related ids are built from the element's own: "in1" gives "in1_datalist", "in1_button"
    // and "in1_list".
    EXPECT_NE(tag.find("data-datalist-id=\"in1_datalist\""), std::string::npos) << tag;
    // Items of its own take the place of the fetch address; the next test shows the opposite case.
    EXPECT_EQ(tag.find("data-fetch-url"), std::string::npos) << tag;
    EXPECT_NE(tag.find("value=\"a&quot;b\""), std::string::npos) << tag;
    EXPECT_NE(tag.find("data-field-name=\"customer\" data-field-value=\"42\" aria-describedby=\"in1_button\""),
              std::string::npos)
        << tag;
    EXPECT_NE(
        tag.find("data-debounce-delay=\"300\" data-min-length=\"2\" data-cache-size=\"32\" data-caption=\"Customer\""),
        std::string::npos)
        << tag;
    EXPECT_NE(tag.find("kvw-lookup-input"), std::string::npos);
    EXPECT_NE(tag.find("aria-controls=\"in1_list\""), std::string::npos);
    EXPECT_NE(tag.find("data-bs-auto-close=\"outside\""), std::string::npos);
    // The list view is the default and gets no attribute, while the grid view in the next test
    // does.
    EXPECT_EQ(tag.find("data-view-style"), std::string::npos);
    EXPECT_NE(html.find("id=\"in1_list\" role=\"menu\" aria-labelledby=\"in1\""), std::string::npos);
    const std::string list = Between(html, "<datalist id=\"in1_datalist\">", "</datalist>");
    EXPECT_EQ(Occurrences(list, "<option "), 2u) << list;
    // In an attribute value "<" is escaped and ">" stays as it is. The text of a list item,
    // checked in the grid test, has both escaped.
    EXPECT_NE(list.find("value=\"\xD8\xB9\xD9\x84\xD9\x8A &lt;Ali>\" data-id=\"1\""), std::string::npos) << list;
    EXPECT_EQ(Occurrences(html, "kvw-controls.js"), 1u);
}

TEST(kvwControls, ALookupInputWithoutItemsFetchesFromItsAddress) {
    kvwtest::TBSPage page;
    auto* input = TkvwElement::New<TkvwLookupInput>(page.Main(), TkvwElementKinds{});
    input->ID = "in2";
    input->SetRoute("find");
    input->ViewStyle = lvsGrid;
    input->ShowCheck = true;
    input->SelectAction = "/app/customer?id=";
    auto* named = TkvwElement::New<TkvwLookupInput>(page.Main(), TkvwElementKinds{});
    named->ID = "in3";
    // The name alone, without items, makes the input refer to a data list under that name, and
    // none is written for it.
    named->DataItems().SetName("cities");
    const std::string html = page.Render();
    // The first input in the page is in2, as it was added first, so the checks on tag are not
    // about in3.
    const std::string tag = Between(html, "<input ", ">");
    EXPECT_NE(tag.find("data-fetch-url=\"/page/find\""), std::string::npos) << tag;
    EXPECT_EQ(tag.find("data-datalist-id"), std::string::npos) << tag;
    EXPECT_NE(tag.find("data-select-action=\"/app/customer?id=\" data-view-style=\"grid\" data-show-check=\"true\""),
              std::string::npos)
        << tag;
    EXPECT_NE(html.find("data-datalist-id=\"cities\""), std::string::npos) << "a named list the page holds";
    EXPECT_EQ(html.find("<datalist"), std::string::npos) << "no items, no data list";
}

TEST(kvwControls, RenderingWithoutAnIDFails) {
    for (const bool isList : {false, true}) {
        SCOPED_TRACE(isList);
        kvwtest::TBSPage page;
        TkvwElement* element =
            isList ? static_cast<TkvwElement*>(TkvwElement::New<TLookupList>(page.Main(), TkvwElementKinds{}))
                   : TkvwElement::New<TkvwLookupInput>(page.Main(), TkvwElementKinds{});
        (void)page.Render();
        // The test sets no ID, yet the render above must pass, so a failure of the next render
        // comes from the ID emptied here.
        element->ID.clear();
        try {
            (void)page.Render();
            // ADD_FAILURE records the failure and goes on, so the other element class is still
            // tried.
            ADD_FAILURE() << "rendered without an id";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.Message()).find("ID is required for: " + element->ClassName()), std::string::npos)
                << e.Message();
        }
    }
}

TEST(kvwControls, ALookupListInGridStyle) {
    kvwtest::TBSPage page;
    auto* list = TkvwElement::New<TLookupList>(page.Main(), TkvwElementKinds{});
    list->ID = "sch";
    list->Name = "schedules";
    list->ViewStyle = lvsGrid;
    list->ShowCheck = true;
    list->ShowDelete = true;
    // The current value and the check marks are independent: "b" is shown as active without being
    // checked, while "a" and "c" are checked without being active.
    list->Value = "b";
    list->DataItems().Add("Nightly <1>", "a", true);
    list->DataItems().Add("Hourly", "b");
    list->DataItems().Add("\xD8\xA3\xD8\xB3\xD8\xA8\xD9\x88\xD8\xB9\xD9\x8A", "c", true);
    const std::string html = page.Render();
    const std::string box = Between(html, "<div role=\"listbox\"", ">");
    EXPECT_NE(box.find("grid-view"), std::string::npos) << box;
    EXPECT_NE(box.find("g-columns-md"), std::string::npos) << box;
    EXPECT_NE(box.find("kvw-lookup-list"), std::string::npos) << box;
    EXPECT_NE(box.find("data-post-mode=\"CheckedAsJSON\""), std::string::npos) << box;
    EXPECT_NE(box.find("data-show-delete=\"true\""), std::string::npos) << box;
    EXPECT_NE(box.find("data-show-check=\"true\""), std::string::npos) << box;
    EXPECT_NE(box.find("tabindex=\"0\""), std::string::npos) << box;
    EXPECT_EQ(box.find("data-fetch-url"), std::string::npos) << "items of its own";
    // The list is a div, which a form does not post. Its name belongs on the hidden input, which
    // is checked at the end of this test.
    EXPECT_EQ(box.find("name="), std::string::npos) << "the hidden input posts";
    EXPECT_NE(html.find("class=\"kvw-list-item checked\" data-id=\"a\""), std::string::npos);
    EXPECT_NE(html.find("class=\"kvw-list-item active\" data-id=\"b\""), std::string::npos);
    EXPECT_NE(html.find("Nightly &lt;1&gt;"), std::string::npos);
    // One check box and one delete button for each of the three items, checked or not.
    EXPECT_EQ(Occurrences(html, "kvw-lookup-list-check"), 3u);
    EXPECT_EQ(Occurrences(html, "kvw-lookup-list-delete"), 3u);
    // The default post mode sends the checked ids as a JSON array, so "a" and "c" are posted and
    // the active "b" is not. The quotes of the JSON are escaped for the attribute.
    EXPECT_NE(html.find("name=\"schedules\" value=\"[&quot;a&quot;,&quot;c&quot;]\""), std::string::npos) << html;
}

TEST(kvwControls, ALookupListWithoutItemsFetchesAndANamedOneUsesItsDataList) {
    kvwtest::TBSPage page;
    auto* fetching = TkvwElement::New<TLookupList>(page.Main(), TkvwElementKinds{});
    fetching->ID = "l1";
    fetching->SetRoute("list");
    auto* named = TkvwElement::New<TLookupList>(page.Main(), TkvwElementKinds{});
    named->ID = "l2";
    // Once the list has a name, its items are written as options of a data list with that name
    // instead of as visible list entries.
    named->DataItems().SetName("l2-items");
    named->DataItems().Add("x", "1");
    const std::string html = page.Render();
    EXPECT_NE(html.find("list-view"), std::string::npos);
    EXPECT_NE(html.find("list-group-flush"), std::string::npos);
    EXPECT_NE(html.find("data-fetch-url=\"/page/list\""), std::string::npos) << html;
    EXPECT_NE(html.find("data-datalist-id=\"l2-items\""), std::string::npos);
    EXPECT_NE(html.find("<datalist id=\"l2-items\">"), std::string::npos);
    EXPECT_EQ(html.find("class=\"kvw-list-item"), std::string::npos) << "items of a data list are options";
}

TEST(kvwControls, PostedValuesByMode) {
    kvwtest::TBSPage page;
    auto* list = TkvwElement::New<TLookupList>(page.Main(), TkvwElementKinds{});
    // One checked and one unchecked item make the four modes give four different results. The
    // quotes in the name check the JSON escaping.
    list->DataItems().Add("A \"1\"", "a", true);
    list->DataItems().Add("B", "b");
    const std::pair<TLookupListPostMode, const char*> cases[] = {
        {llAllAsJSON, R"(["a","b"])"},
        {llCheckedAsJSON, R"(["a"])"},
        {llAllPairsAsJSON, R"([{"id":"a","name":"A \"1\""},{"id":"b","name":"B"}])"},
        {llCheckedPairsAsJSON, R"([{"id":"a","name":"A \"1\""}])"},
    };
    // Just the mode changes between rounds: PostedValue works from the same items each time.
    for (const auto& [mode, expected] : cases) {
        SCOPED_TRACE(kvwControls::PostModeToStr(mode));
        list->PostMode = mode;
        EXPECT_EQ(list->PostedValue(), expected);
    }
}

TEST_F(kvwControlsServer, TheCookieMarksItsItemAndNamesTheDropDown) {
    // The cookie holds "TWO" and the item's value is "two": the match ignores letter case, and the
    // link carries the item's own spelling.
    const std::string page = Body(Ask("/app/page/", {"-H", "Cookie: branch=TWO"}));
    EXPECT_NE(page.find("class=\"dropdown-item active\" href=\"/app/page/pick/two\""), std::string::npos) << page;
    EXPECT_NE(page.find("class=\"dropdown-item\" href=\"/app/page/pick/one\""), std::string::npos);
    const std::string toggle = Between(page, "<a href=\"#\"", "</a>");
    // The toggle shows the name of the chosen item in place of the caption. The leading ">" ties
    // the match to the start of the element's text.
    EXPECT_NE(toggle.find(">\xD8\xA7\xD8\xAB\xD9\x86\xD8\xA7\xD9\x86"), std::string::npos) << toggle;
    EXPECT_NE(toggle.find("dropdown-toggle"), std::string::npos);
    EXPECT_NE(toggle.find("data-bs-toggle=\"dropdown\""), std::string::npos);

    const std::string plain = Body(Ask("/app/page/"));
    EXPECT_NE(Between(plain, "<a href=\"#\"", "</a>").find(">Branch"), std::string::npos) << "no cookie, the caption";
    EXPECT_EQ(plain.find("dropdown-item active"), std::string::npos);
}

TEST_F(kvwControlsServer, ChoosingStoresTheRestOfThePathAndGoesBack) {
    // What follows the route is the value: "//a/b/" loses its outer slashes and keeps the inner
    // one, giving "a/b". It is stored although the drop-down has no such item.
    const std::string chosen = Ask("/app/page/pick//a/b/", {"-H", "Referer: /app/page/?x=1"});
    EXPECT_EQ(HeaderLine(chosen, "Set-Cookie").rfind("Set-Cookie: branch=a/b", 0), 0u) << chosen;
    EXPECT_NE(HeaderLine(chosen, "Set-Cookie").find("Path=/app"), std::string::npos) << chosen;
    EXPECT_NE(HeaderLine(chosen, "Set-Cookie").find("max-age=2592000"), std::string::npos) << chosen;
    EXPECT_EQ(HeaderLine(chosen, "Location"), "Location: /app/page/?x=1") << chosen;

    // Nothing follows the route, so no cookie is set, but the answer still redirects. The Referer
    // names another host, so the page's own address is used instead.
    const std::string empty = Ask("/app/page/pick", {"-H", "Referer: http://evil.example/x"});
    EXPECT_EQ(HeaderLine(empty, "Set-Cookie"), "") << empty;
    const std::string location = HeaderLine(empty, "Location");
    EXPECT_NE(location.find("/app/page"), std::string::npos) << empty;
    EXPECT_EQ(location.find("evil"), std::string::npos) << "never back to another site";
}

TEST_F(kvwControlsServer, LookupsAnswerFromTheirHandlersElseAnEmptyArray) {
    EXPECT_EQ(Body(Ask("/app/page/find?filter=ab")), R"([["abc","1"]])");
    EXPECT_EQ(Body(Ask("/app/page/find?filter=zz")), "[]") << "a handler that answers nothing";
    EXPECT_EQ(Body(Ask("/app/page/bare?filter=ab")), "[]") << "no handler";
    EXPECT_EQ(Body(Ask("/app/page/search?filter=q&search=true")), R"([{"id":"7","name":"seven"}])");
    EXPECT_EQ(Body(Ask("/app/page/search?filter=q")), "[]");
    // The filter arrives percent-decoded: %D8%B9 is logged below as the two bytes D8 B9.
    EXPECT_EQ(Body(Ask("/app/page/list?filter=%D8%B9")), "[]");
    const std::vector<std::string> calls = Fetches().Take();
    // Six requests leave five entries, because the input without a handler logs nothing. The order
    // is certain, since each Ask has its answer before the next one starts.
    const std::vector<std::string> expected = {"input ab", "input zz", "hook q search", "hook q", "list \xD8\xB9"};
    EXPECT_EQ(calls, expected);
}
