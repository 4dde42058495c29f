// The API documentation and markdown-it elements: the text they write into
// pages, rendered into memory; the golden pages are what the browser tests
// (tests/browser/kvwAPIDoc.test.mjs) load.

#include "base/web/kvwAPIDoc.h"
#include "base/web/kvwMarkdownIt.h"

#include "base/web/tests/kvwElementsTesting.h"

#include "base/commons/kvUtils.h"

#include <gtest/gtest.h>

using kvwtest::Between;
using kvwtest::Occurrences;
using kvwtest::TBSPage;

namespace {

// The ID goes in as given, even when empty, so a test can build the element whose render must
// fail. The other fields are set through the returned pointer before Render is called.
TAPIDoc* AddDoc(TBSPage& Page, const std::string& ID) {
    auto* doc = TkvwElement::New<TAPIDoc>(Page.Main(), TkvwElementKinds{});
    doc->ID = ID;
    return doc;
}

// Gives the what() text of a std::exception raised by Action, and an empty string when Action
// returns normally. Callers search the result for a part of the message, so an action that raises
// nothing fails their check as well. An exception of another type passes through.
std::string ExceptionText(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const std::exception& E) {
        return E.what();
    }
    return "";
}

} // namespace

TEST(kvwAPIDoc, TheConfigurationNamesOneSourceAndEveryOptionInOrder) {
    // The element has no owner and no page: ConfigJSON is checked here without a render.
    TAPIDoc doc(nullptr, {});
    doc.AfterConstruction();
    doc.ID = "api";
    // With neither SpecContent nor SpecURL set, the object has no source key and starts at
    // "sidebar". Heading text, credentials and custom CSS have no key either while they are unset.
    EXPECT_EQ(doc.ConfigJSON(),
              "{\"sidebar\": true, \"search\": true, \"tryIt\": true, \"download\": true, \"fillBody\": true, "
              "\"showCurl\": false, \"bodyFields\": false, \"expandSections\": false, \"expandOperations\": false, "
              "\"expandSchemas\": false, \"hideModels\": false, \"sortTags\": false, \"sortOperations\": false, "
              "\"theme\": \"auto\", \"bootstrapTheme\": true}");
    doc.SpecContent = "{}";
    // rfind with position 0 can match just at the start, so a result of 0 means "begins with". The
    // element named here is the ID plus "_spec": "api" gives "api_spec".
    EXPECT_EQ(doc.ConfigJSON().rfind("{\"contentElementId\": \"api_spec\", \"sidebar\"", 0), 0u);
    doc.SpecURL = "/docs/api.json";
    // SpecContent still holds "{}" at this point, so this also shows that the URL wins when both
    // sources are set.
    EXPECT_EQ(doc.ConfigJSON().rfind("{\"url\": \"\\/docs\\/api.json\", \"sidebar\"", 0), 0u);
    EXPECT_EQ(doc.ConfigJSON().find("contentElementId"), std::string::npos);

    // Emptying the set first turns off the five options that are on by default. The two options
    // then go in with adoSortOperations first, yet "bodyFields" is expected before
    // "sortOperations": the order of the keys is fixed and does not follow the order of inclusion.
    doc.Options = {};
    doc.Options.Include(adoSortOperations).Include(adoBodyFields);
    doc.Theme = adtDark;
    doc.BootstrapTheme = false;
    doc.HeadingText = "v2";
    doc.FetchCredentials = "include";
    doc.CustomCSS = "</style></script><script>alert(1)</script>";
    EXPECT_EQ(doc.ConfigJSON(),
              "{\"url\": \"\\/docs\\/api.json\", \"sidebar\": false, \"search\": false, \"tryIt\": false, "
              "\"download\": false, \"fillBody\": false, \"showCurl\": false, \"bodyFields\": true, "
              "\"expandSections\": false, \"expandOperations\": false, \"expandSchemas\": false, "
              "\"hideModels\": false, \"sortTags\": false, \"sortOperations\": true, \"theme\": \"dark\", "
              "\"bootstrapTheme\": false, \"headingText\": \"v2\", \"credentials\": \"include\", "
              "\"customCss\": \"\\u003c\\/style\\u003e\\u003c\\/script\\u003e\\u003cscript\\u003ealert(1)\\u003c\\/script\\u003e\"}");
}

TEST(kvwAPIDoc, ThePageHoldsTheContainerTheDocumentAndTheStartScript) {
    TBSPage page;
    TAPIDoc* doc = AddDoc(page, "api");
    doc->SpecContent = "{\"info\": {\"description\": \"ends </script> or </SCRIPT > <!-- here\"}}";
    // The page is rendered right to left so that dir="ltr" on the container is seen to come from
    // the element and not from the page.
    const std::string html = page.Render(dirRightToLeft, "ar");
    EXPECT_NE(html.find("<div class=\"kvw-apidoc-container w-100\" id=\"api\" dir=\"ltr\"></div>"), std::string::npos)
        << html;
    const std::string spec = Between(html, "<script type=\"text/template\" id=\"api_spec\">", "</script>");
    EXPECT_EQ(spec, "{\"info\": {\"description\": \"ends <\\/script> or <\\/SCRIPT > <\\u0021-- here\"}}");
    EXPECT_NE(html.find("kvwAPIDoc.render(target, {\"contentElementId\": \"api_spec\""), std::string::npos);
    EXPECT_NE(html.find("<script src=\"/assets/apidoc.js\"  crossorigin=\"anonymous\" defer></script>"),
              std::string::npos);
    EXPECT_NE(html.find("highlight.min.js"), std::string::npos);

    TBSPage withURL;
    TAPIDoc* linked = AddDoc(withURL, "api");
    linked->SpecURL = "/api.json";
    linked->SpecContent = "{}";
    const std::string linkedHtml = withURL.Render();
    // With a URL set, the inline copy of the document is left out of the page, not just out of the
    // configuration.
    EXPECT_EQ(linkedHtml.find("text/template"), std::string::npos);
    EXPECT_NE(linkedHtml.find("kvwAPIDoc.render(target, {\"url\": \"\\/api.json\", \"sidebar\""), std::string::npos);
}

TEST(kvwAPIDoc, WithoutAnIDTheRenderFails) {
    TBSPage page;
    AddDoc(page, "");
    EXPECT_NE(ExceptionText([&] { page.Render(); }).find("ID is required for: TAPIDoc"), std::string::npos);
}

TEST(kvwAPIDoc, LoadFromFileReadsTheDocumentOrDescribesTheMissingOne) {
    kvtest::TempDir dir;
    TAPIDoc doc(nullptr, {});
    // The quotes in the base URL and in the file name check that both are escaped when they are
    // put into the JSON text.
    doc.BaseURL = "https://h.example/\"x\"";
    doc.LoadFromFile(dir.File("none \"a\".json"));
    // A missing file raises nothing: SpecContent becomes a small valid document without paths,
    // whose description names the file. The expected path goes through EscapeJSONString because
    // the temporary directory is not known beforehand.
    EXPECT_EQ(doc.SpecContent,
              "{\"openapi\":\"3.0.0\",\"info\":{\"title\":\"Notes API\",\"version\":\"1.0.0\",\"description\":"
              "\"Missing " + kvUtils::EscapeJSONString(dir.File("none \"a\".json")) +
                  ", the API documentation is empty\"},\"servers\":[{\"url\":\"https:\\/\\/h.example\\/\\\"x\\\"\"}],"
                  "\"paths\":{}}");
    const std::string file = dir.File("api.json");
    // The content starts with a UTF-8 byte order mark, which must not reach SpecContent. The
    // stream is a temporary, so it is closed, and the file written, before the next statement
    // runs.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF{\"servers\": [{\"url\": \"@BASEURL@/v1\"}], \"x\": \"@baseurl@\"}";
    doc.BaseURL = "http://b";
    doc.LoadFromFile(file);
    EXPECT_EQ(doc.SpecContent, "{\"servers\": [{\"url\": \"http://b/v1\"}], \"x\": \"@baseurl@\"}");
}

TEST(kvwMarkdownIt, TheBlockHoldsItsSourceSafelyAndItsOptions) {
    TBSPage page;
    auto* md = TkvwElement::New<TMarkdownIt>(page.Main(), TkvwElementKinds{});
    md->ID = "notes";
    md->Source = "# T\n    code\n</script><b>x</SCRIPT><img src=x onerror=alert(1)>";
    const std::string html = page.Render();
    EXPECT_NE(html.find("<div class=\"markdown-body\" id=\"notes\"></div>"), std::string::npos) << html;
    // The source is written whole: lines and their indentation as given.
    EXPECT_NE(html.find("<script type=\"application/json\" id=\"notes_src\">\"# T\\n    code\\n\\u003c\\/script\\u003e"
                        "\\u003cb\\u003ex\\u003c\\/SCRIPT\\u003e\\u003cimg src=x onerror=alert(1)\\u003e\"</script>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("var text = JSON.parse(src.textContent);"), std::string::npos);
    EXPECT_NE(html.find("var mdOptions = {\"html\": true, \"xhtmlOut\": false, \"breaks\": false, \"linkify\": true, "
                        "\"typographer\": false};"),
              std::string::npos);
    EXPECT_NE(html.find("DOMPurify.sanitize(html)"), std::string::npos);
    // Options that are off leave no code in the block, although the scripts for task lists and
    // highlighting are still linked, as the loop below checks.
    EXPECT_EQ(html.find("mdOptions.highlight"), std::string::npos);
    EXPECT_EQ(html.find("markdownitTaskLists"), std::string::npos);
    for (const char* file : {"markdown-it.min.js", "purify.min.js", "markdown-it-task-lists.min.js", "highlight.min.js"})
        EXPECT_NE(html.find(std::string("/assets/") + file), std::string::npos) << file;
    EXPECT_NE(html.find(".markdown-body.markdown-compact > :first-child { margin-top: 0 !important; }"),
              std::string::npos);

    // The same element has just rendered without an error, so the emptied ID is the one thing that
    // can make this render fail.
    md->ID.clear();
    EXPECT_NE(ExceptionText([&] { page.Render(); }).find("ID is required for: TMarkdownIt"), std::string::npos);
}

TEST(kvwMarkdownIt, MarkdownItWriteNeedsAnIDAndPutsExtraClassesAfterItsOwn) {
    TMemoryStream memory;
    TkvTidyWriter writer("", &memory);
    // The context has no web, schema or renderer: MarkdownItWrite gets by with a writer alone.
    TkvwContext ctx(nullptr, nullptr, nullptr, &writer);
    EXPECT_EQ(ExceptionText([&] { kvwMarkdownIt::MarkdownItWrite(ctx, "", "x"); }), "ID is required for markdown block");
    // The set given here replaces the default options, which the second block below takes.
    kvwMarkdownIt::MarkdownItWrite(ctx, "n\"1", "*a*", {mioHighlight, mioTaskLists, mioBreaks}, "markdown-compact small");
    kvwMarkdownIt::MarkdownItWrite(ctx, "n2", "b");
    const std::string text(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
    EXPECT_NE(text.find("<div class=\"markdown-body markdown-compact small\" id=\"n&quot;1\" dir=\"auto\"></div>"),
              std::string::npos)
        << text;
    // The same ID needs two escapes: &quot; in the HTML attribute above, and a backslash in the
    // script's string literal here.
    EXPECT_NE(text.find("document.getElementById(\"n\\\"1\")"), std::string::npos);
    EXPECT_NE(text.find("\"breaks\": true"), std::string::npos);
    EXPECT_NE(text.find("mdOptions.highlight = function"), std::string::npos);
    EXPECT_NE(text.find("md.use(window.markdownitTaskLists)"), std::string::npos);
    EXPECT_EQ(Occurrences(text, "DOMPurify.sanitize"), 1u); // only the second block sanitises
    EXPECT_NE(text.find("<div class=\"markdown-body\" id=\"n2\" dir=\"auto\"></div>"), std::string::npos);
}

// The pages the browser tests load.
TEST(kvwAPIDoc, BrowserPagesMatchTheirGoldenFiles) {
    {
        TBSPage page;
        TAPIDoc* doc = AddDoc(page, "api");
        doc->SpecURL = "/samples/openapi3.json";
        doc->Options.Include(adoShowCurl);
        doc->ServerURL = "";
        kvwtest::ExpectGoldenPage(page.Render(), "apidoc_openapi3.html");
    }
    {
        TBSPage page;
        TAPIDoc* doc = AddDoc(page, "api");
        doc->Options.Include(adoShowCurl);
        const std::string sample = kvtest::SourcePath("tests/browser/samples/swagger2.json");
        // LoadFromFile accepts a missing file and fills in a placeholder document, so without this
        // check the golden comparison would fail without telling why. ASSERT_TRUE leaves the test
        // at once, so the later pages are then not compared.
        ASSERT_TRUE(std::filesystem::is_regular_file(sample)) << "missing test data file " << sample;
        doc->LoadFromFile(sample);
        kvwtest::ExpectGoldenPage(page.Render(), "apidoc_swagger2.html");
    }
    {
        TBSPage page;
        TAPIDoc* doc = AddDoc(page, "api");
        doc->SpecURL = "/samples/openapi3.json";
        doc->ServerURL = "/override";
        kvwtest::ExpectGoldenPage(page.Render(), "apidoc_serverurl.html");
    }
    {
        TBSPage page;
        // The script and the onerror handler would each set a flag on window if they ran, which a
        // browser can look up afterwards.
        const std::string source = "# Title\n\n```javascript\nconst a = 1;\n```\n\n- [x] done\n\n"
                                   "<script>window.safeRan = true;</script>\n\n<img src=\"x\" onerror=\"window.safeErred = true\">\n";
        auto* safe = TkvwElement::New<TMarkdownIt>(page.Main(), TkvwElementKinds{});
        safe->ID = "safe";
        // Include adds to the default options, so this block keeps them.
        safe->Options.Include(mioHighlight).Include(mioTaskLists);
        safe->Source = source;
        auto* raw = TkvwElement::New<TMarkdownIt>(page.Main(), TkvwElementKinds{});
        raw->ID = "raw";
        // Assignment replaces the whole set, so unlike the block above this one has mioHTML and no
        // other option.
        raw->Options = {mioHTML};
        raw->Source = "<span id=\"rawspan\" data-x=\"1\">kept</span>\n\n<img src=\"x\" onerror=\"window.rawErred = true\">\n";
        kvwtest::ExpectGoldenPage(page.Render(), "markdown.html");
    }
}
