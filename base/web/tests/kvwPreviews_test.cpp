// The preview attributes, the preview link and the preview library's head.

#include "base/web/kvwPreviews.h"

#include "base/web/tests/kvwElementsTesting.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using kvwtest::Between;
using kvwtest::Occurrences;

TEST(kvwPreviews, KindTexts) {
    const std::pair<TkvwPreviewKind, const char*> cases[] = {
        {pkAuto, "auto"}, {pkImage, "image"}, {pkVideo, "video"}, {pkAudio, "audio"},
        {pkPDF, "pdf"},   {pkText, "text"},   {pkOther, "other"},
    };
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(TkvwPreview::KindToStr(kind), text);
}

TEST(kvwPreviews, AttributesOfWriteOnlyWhatIsGivenEscaped) {
    struct Case {
        std::string URL, Name, Mime, Size, Download;
        TkvwPreviewKind Kind;
        std::string Expected;
    };
    const Case cases[] = {
        {"/fs/file/a.png?inline=1", "", "", "", "", pkAuto, R"(data-kvw-preview-url="/fs/file/a.png?inline=1")"},
        {"/x?a=1&b=\"2\"<", "", "", "", "", pkAuto, R"(data-kvw-preview-url="/x?a=1&amp;b=&quot;2&quot;&lt;")"},
        {"/u", "\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1 \"Q1\".pdf", "application/pdf", "1.5 KB", "/d?download=1",
         pkPDF,
         "data-kvw-preview-url=\"/u\" data-kvw-preview-name=\"\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1 "
         "&quot;Q1&quot;.pdf\""
         " data-kvw-preview-mime=\"application/pdf\" data-kvw-preview-size=\"1.5 KB\""
         " data-kvw-preview-download=\"/d?download=1\" data-kvw-preview-kind=\"pdf\""},
        {"/u", "", "text/plain", "", "", pkOther,
         R"(data-kvw-preview-url="/u" data-kvw-preview-mime="text/plain" data-kvw-preview-kind="other")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(TkvwPreview::AttributesOf(c.URL, c.Name, c.Mime, c.Size, c.Download, c.Kind), c.Expected);
    }
}

TEST(kvwPreviews, ALinkWithoutAURLIsAPlainLink) {
    kvwtest::TBSPage page;
    auto* plain = TkvwElement::New<TkvwPreviewLink>(page.Main(), "", "Plain");
    plain->SetMime("image/png");
    const std::string html = page.Render();
    const std::string anchor = Between(html, "<a ", ">");
    EXPECT_EQ(anchor.find("kvw-preview-trigger"), std::string::npos) << anchor;
    EXPECT_EQ(anchor.find("data-kvw-preview"), std::string::npos) << anchor;
    EXPECT_NE(html.find("Plain"), std::string::npos);
}

TEST(kvwPreviews, ALinkCarriesItsPreviewAndTheHeadItsLibrary) {
    kvwtest::TBSPage page;
    auto* link = TkvwElement::New<TkvwPreviewLink>(page.Main(), "/fs/file/a%20b.png?inline=1", "a b.png");
    link->SetMime("image/png");
    link->SetFileSize("1.5 KB");
    link->SetDownloadURL("/fs/file/a%20b.png?download=1");
    link->SetKind(pkImage);
    auto* titled = TkvwElement::New<TkvwPreviewLink>(page.Main(), "/t", "caption");
    titled->SetTitle("title <b>");
    EXPECT_EQ(link->Location, link->URL());
    const std::string html = page.Render();
    const std::string first = Between(html, "<a ", ">");
    EXPECT_NE(first.find("href=\"/fs/file/a%20b.png?inline=1\""), std::string::npos) << first;
    EXPECT_NE(first.find("kvw-preview-trigger"), std::string::npos) << first;
    EXPECT_NE(first.find("data-kvw-preview-url=\"/fs/file/a%20b.png?inline=1\""), std::string::npos);
    EXPECT_NE(first.find("data-kvw-preview-name=\"a b.png\""), std::string::npos) << "the caption names the file";
    EXPECT_NE(first.find("data-kvw-preview-size=\"1.5 KB\""), std::string::npos);
    EXPECT_NE(first.find("data-kvw-preview-download=\"/fs/file/a%20b.png?download=1\""), std::string::npos);
    EXPECT_NE(first.find("data-kvw-preview-kind=\"image\""), std::string::npos);
    EXPECT_NE(html.find("data-kvw-preview-name=\"title &lt;b>\""), std::string::npos) << "the title wins";
    EXPECT_EQ(Occurrences(html, "kvwPreviews.js"), 1u);
    EXPECT_EQ(Occurrences(html, "kvwPreviews.css"), 1u);
    const std::string config =
        Between(html, "<script type=\"application/json\" id=\"kvw-preview-config\">", "</script>");
    EXPECT_EQ(config, "{\"close\":\"Close\",\"download\":\"Download\",\"open\":\"Open in a new tab\",\"loading\":"
                      "\"Loading...\",\"unsupported\":\"This file type cannot be previewed\",\"failed\":\"Failed to "
                      "load the file\"}");
}

TEST(kvwPreviews, TranslatedTextsCannotEndTheConfigurationScript) {
    kvtest::TempDir dir;
    std::ofstream(dir.File("ar.json"))
        << "{\"kvw.preview.close\": \"\xD8\xA5\xD8\xBA\xD9\x84\xD8\xA7\xD9\x82</script><img src=x>\"}";
    kvWebElements::InitLanguages(dir.Path().string());
    kvwtest::TBSPage page;
    TkvwElement::New<TkvwPreviewLink>(page.Main(), "/x", "x");
    const std::string html = page.Render(dirRightToLeft, "ar");
    kvWebElements::ResetLanguages();
    const std::string config = Between(html, "id=\"kvw-preview-config\">", "</script>");
    EXPECT_NE(config.find("\"close\":\"\xD8\xA5\xD8\xBA\xD9\x84\xD8\xA7\xD9\x82\\u003c\\/script\\u003e\\u003cimg"),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("\"download\":\"Download\""), std::string::npos) << "untranslated texts keep the default";
}
