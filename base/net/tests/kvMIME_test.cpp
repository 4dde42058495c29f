/*
 * Checks the look-ups from a document name to a content type, and from a content type back to its
 * table item. Both work on an ordered table whose first item has an empty name and the default
 * type, which documents with an unknown extension get. The tests that use the shared table only
 * read it; the one that adds items makes a table of its own, so the expected count holds in
 * whatever order the tests run.
 */
#include "base/net/kvMIME.h"

#include <gtest/gtest.h>

#include <string>

using kvMIME::ContentTypeOf;

// Both functions must agree on each row. A name without a dot is tried as an extension itself:
// "HTML" is found, while "README" is not and gets the default.
TEST(kvMIME, ContentTypeOfNamesPathsAndBareExtensions) {
    struct Case {
        const char* Document;
        const char* ContentType;
    };
    const Case cases[] = {
        {"index.HTML", "text/html"},
        {"HTML", "text/html"},
        {"/var/www/site/index.html", "text/html"},
        {"C:\\site\\index.html", "text/html"},
        {".json", "application/json"},
        {"photo.jpg", "image/jpeg"},
        {"photo.jpeg", "image/jpeg"},
        {"scan.tif", "image/tiff"},
        {"scan.tiff", "image/tiff"},
        {"song.mid", "audio/midi"},
        {"song.midi", "audio/midi"},
        {"archive.7z", "application/x-7z-compressed"},
        {"notes.txt", "text/plain"},
        {"data.unknownext", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {"name.", "application/octet-stream"},
        // A dot in a folder is no extension of the file.
        {"/srv/site.v2/README", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Document);
        EXPECT_EQ(ContentTypeOf(c.Document), c.ContentType);
        EXPECT_EQ(kvMIME::DocumentToContentType(c.Document), c.ContentType);
    }
}

TEST(kvMIME, TableHoldsItsItemsInOrderWithTheDefaultFirst) {
    TkvMIME& table = kvMIME::MIME();
    ASSERT_EQ(table.Count(), 72);
    const TkvMIMEItem* first = table.First();
    EXPECT_EQ(first->Name(), "");
    EXPECT_EQ(first->ContentType, "application/octet-stream");
    EXPECT_TRUE(first->Features == TMIMEFeatures{TMIMEFeature::Binary});
    EXPECT_EQ(table.Items(1)->Name(), "aac");
    EXPECT_EQ(table.Last()->Name(), "php");

    const TkvMIMEItem* pdf = kvMIME::DocumentToMIME("report.PDF");
    EXPECT_EQ(pdf->Description, "Adobe Portable Document Format (PDF)");
    // The comparison is of whole sets, so an extra feature fails it too. The additional
    // parentheses keep the comma within the braces from splitting the macro's argument.
    EXPECT_TRUE((pdf->Features == TMIMEFeatures{TMIMEFeature::Document, TMIMEFeature::Embed}));
    EXPECT_TRUE(
        (kvMIME::DocumentToMIME("a.png")->Features == TMIMEFeatures{TMIMEFeature::Compressed, TMIMEFeature::Image}));
}

// An unknown content type gives nullptr, not the default item that an unknown extension leads to,
// so callers must check the result.
TEST(kvMIME, ContentTypeLookUpLowerCasesWhileFindTypeIsExact) {
    const TkvMIMEItem* png = kvMIME::ContentTypeToMIME("Image/PNG");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Name(), "png");
    EXPECT_EQ(kvMIME::MIME().FindType("Image/PNG"), nullptr);
    EXPECT_EQ(kvMIME::ContentTypeToMIME("text/x-nothing"), nullptr);

    // The default item comes before "arc" and "bin", which share its type.
    EXPECT_EQ(kvMIME::ContentTypeToMIME("application/octet-stream"), kvMIME::MIME().First());
}

TEST(kvMIME, AddedItemsAreFoundByExtension) {
    TkvMIME table;
    table.Add("", "application/octet-stream", "", {TMIMEFeature::Binary});
    TkvMIMEItem* item = table.Add("kvx", "application/x-kivo", "Kivo data", {TMIMEFeature::Document});
    EXPECT_EQ(table.Find("KVX"), item);
    EXPECT_EQ(table.FindType("application/x-kivo"), item);
}
