// The attachments' text extractors against their peers (pdftotext, antiword,
// unzip with xmllint), the search query built from typed words, and both on
// a firm database: files imported, found by their words through to_tsquery.
#include "modules/documents/vqrUtils.h"

#include "modules/documents/tests/vqrAttachmentFiles.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/database/prmDB.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStreams.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vqrtest::AttachmentFiles;
using vqrtest::FileBytes;
using vqrtest::Words;

// The text the registered extractor of the extension gives for vBytes; what
// it raises goes to the caller.
std::string ExtractedBy(const std::string& vExtension, const std::string& vBytes) {
    const TvqrIndexerClass made = vqrIndexing().GetIndexer(vExtension);
    // A missing extractor raises another type than EvqrAttachmentError, so a test expecting that
    // error cannot pass merely because nothing was registered.
    if (!made) throw std::runtime_error("no extractor for " + vExtension);
    TStringStream stream(vBytes);
    return made(vExtension)->ExtractText("invoice", stream);
}

// The extractor is chosen by the file's extension alone, with its dot, and not by its content.
std::string ExtractedFile(const fs::path& vFile) {
    return ExtractedBy(vFile.extension().string(), FileBytes(vFile));
}

// The lookup has to accept ".CSV" in upper case and "html" without a dot. The indexer is then made
// with the normal form of the extension and must report that same form.
TEST(vqrUtilsIndexers, TheUnitRegistersItsExtractorsForTheirExtensions) {
    const struct {
        const char* Extension;
        const char* Class;
    } cases[] = {{".txt", "TvqrTextIndexer"}, {".CSV", "TvqrTextIndexer"},  {".pdf", "TvqrPDFIndexer"},
                 {".doc", "TvqrDOCIndexer"},  {".docx", "TvqrDOCXIndexer"}, {".htm", "TvqrHTMLIndexer"},
                 {"html", "TvqrHTMLIndexer"}, {".xml", "TvqrXMLIndexer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        const TvqrIndexerClass made = vqrIndexing().GetIndexer(c.Extension);
        ASSERT_TRUE(made);
        const std::unique_ptr<TvqrIndexer> indexer = made(TvqrIndexing::NormalExtension(c.Extension));
        const TvqrIndexer* raw = indexer.get();
        const std::string name = std::string(c.Class);
        // A type cannot be looked up by its name at run time, so the expected name picks the cast
        // that has to succeed. A new extractor in the table needs its own line here, or right
        // stays false.
        const bool right = (name == "TvqrTextIndexer" && dynamic_cast<const TvqrTextIndexer*>(raw)) ||
                           (name == "TvqrPDFIndexer" && dynamic_cast<const TvqrPDFIndexer*>(raw)) ||
                           (name == "TvqrDOCIndexer" && dynamic_cast<const TvqrDOCIndexer*>(raw)) ||
                           (name == "TvqrDOCXIndexer" && dynamic_cast<const TvqrDOCXIndexer*>(raw)) ||
                           (name == "TvqrHTMLIndexer" && dynamic_cast<const TvqrHTMLIndexer*>(raw)) ||
                           (name == "TvqrXMLIndexer" && dynamic_cast<const TvqrXMLIndexer*>(raw));
        EXPECT_TRUE(right);
        EXPECT_EQ(indexer->Extension(), TvqrIndexing::NormalExtension(c.Extension));
    }
}

// A run of tags and blanks shrinks to one blank, also at the start and the end. Entities are
// decoded once, so "&amp;lt;" ends as "&lt;" and not as "<". Numbers work up to 255, and &#256;
// stays as typed. Names need their exact case and the semicolon, which is why "&Amp;" and "&copy"
// remain.
TEST(vqrUtilsIndexers, HTMLTagsBecomeSingleBlanksAndTheTableDecodesItsEntities) {
    const struct {
        const char* Html;
        const char* Text;
    } cases[] = {
        {"<p>one&nbsp;<b>two</b></p>", " one two "},
        {"&amp;lt;", "&lt;"},
        {"&#256; &#255; &#65;", "&#256; \u00FF A"},
        {"a\t\tb\r\nc", "a b c"},
        {"  lead", " lead"},
        {"&euro;&trade;&Amp;&copy", "\u20AC\u2122&Amp;&copy"},
        {"<a href=\"x>y\">link</a>", " y\" link "},
        {"<p>فاتورة</p><p>ضريبية</p>", " فاتورة ضريبية "},
        {"", ""},
    };
    // In the link case the first ">" ends the tag even inside the quoted attribute. The rest of
    // the attribute, y", therefore lands in the text, and the second ">" becomes a blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        EXPECT_EQ(ExtractedBy(".html", c.Html), c.Text);
    }
}

// The blank comes with a text node, not with a tag: <r><x><y> opens three elements before "a" but
// gives one blank. Unlike in HTML, the decoded "<" and ">" are part of the text and stay.
TEST(vqrUtilsIndexers, XMLGivesEveryTextNodeAfterOneBlank) {
    EXPECT_EQ(ExtractedBy(".xml", "<r><x><y>a</y></x><z>b</z></r>"), " a b");
    EXPECT_EQ(ExtractedBy(".xml", "<r><n>&lt;فاتورة&gt;</n></r>"), " <فاتورة>");
    EXPECT_EQ(ExtractedFile(AttachmentFiles().Xml),
              std::string(" ") + vqrtest::sInvoiceEnglish + " " + vqrtest::sInvoiceArabic);
}

// The byte DD would open a two-byte sequence in UTF-8, but C7 cannot continue it, so the sample is
// invalid UTF-8 and falls back to the code page. Valid text is passed on unchanged, with its line
// end.
TEST(vqrUtilsIndexers, PlainTextIsUTF8WhenValidElseTheCodePage) {
    EXPECT_EQ(ExtractedBy(".txt", ""), "");
    EXPECT_EQ(ExtractedBy(".txt", "فاتورة 1234\n"), "فاتورة 1234\n");
    // "فاتورة" in Windows-1256.
    EXPECT_EQ(ExtractedBy(".csv", "\xDD\xC7\xCA\xE6\xD1\xC9;1"), "\u0641\u0627\u062A\u0648\u0631\u0629;1");
}

TEST(vqrUtilsIndexers, APDFGivesPdftotextsWordsWithArabicPresentationFormsFolded) {
    const fs::path pdf = AttachmentFiles().Pdf;
    const std::string text = ExtractedFile(pdf);
    const std::string peer = kvtest::RunTool({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"});
    // Two empty results would compare equal, so the peer must have found text first.
    ASSERT_FALSE(peer.empty());
    // NFKC turns the peer's Arabic presentation forms into the plain letters, which is what the
    // extractor has to do itself. Words are compared instead of the raw texts because spacing and
    // line breaks may differ.
    EXPECT_EQ(Words(text), Words(vqrtest::WithoutBidiControls(vqrtest::NFKC(peer))));
    EXPECT_EQ(vqrtest::WithoutBidiControls(text), text) << "no direction marks";
    EXPECT_NE(text.find("Tax invoice 1234"), std::string::npos) << text;
    EXPECT_NE(text.find("فاتورة"), std::string::npos) << text;
    // This guards the sample: if the peer gave plain letters already, the file would no longer
    // test the folding.
    EXPECT_EQ(peer.find("فاتورة"), std::string::npos) << "the peer keeps the presentation forms";
}

// An empty stream counts as damaged here, whereas plain text and HTML extractors give an empty
// text for it.
TEST(vqrUtilsIndexers, ADamagedPDFRaises) {
    EXPECT_THROW((void)ExtractedBy(".pdf", "%PDF-1.4\nnot really a pdf"), EvqrAttachmentError);
    EXPECT_THROW((void)ExtractedBy(".pdf", ""), EvqrAttachmentError);
}

TEST(vqrUtilsIndexers, WordFilesGiveTheirPeersWordsInOrder) {
    const vqrtest::TAttachmentFiles& files = AttachmentFiles();
    // Stop here if the Word files were not made, since the steps below would otherwise read files
    // that do not exist.
    ASSERT_TRUE(files.WordMade) << "soffice made no Word files";
    // The small file: the page's words (antiword refuses a file that small).
    const std::vector<std::string> page = Words(std::string(vqrtest::sInvoiceEnglish) + " " + vqrtest::sInvoiceArabic);
    EXPECT_EQ(Words(ExtractedFile(files.SmallDoc)), page);
    // This form of RunTool hands back the exit status, so the tool's refusal can be checked. It
    // confirms why the small file is compared with the known page and not with antiword.
    int status = 0;
    (void)kvtest::RunTool({"antiword", "-m", "UTF-8.txt", files.SmallDoc.string()}, status);
    EXPECT_NE(status, 0) << "antiword reads the small file now";
    // The large file, as antiword reads it.
    const std::string large = ExtractedFile(files.LargeDoc);
    const std::string antiword = kvtest::RunTool({"antiword", "-m", "UTF-8.txt", "-w", "0", files.LargeDoc.string()});
    ASSERT_FALSE(antiword.empty());
    EXPECT_EQ(Words(large), Words(antiword));
    // A line numbered 2500 shows that the text is read far into the file and not only from its
    // beginning.
    EXPECT_NE(large.find("Ledger line 2500 quarterly"), std::string::npos);
    // The Word XML file: a line per paragraph, the runs' text as xmllint reads it.
    const std::string docx = ExtractedFile(files.Docx);
    // The exact text is compared, so the paragraphs are joined by one line end and none follows
    // the last.
    EXPECT_EQ(docx, std::string(vqrtest::sInvoiceEnglish) + "\n" + vqrtest::sInvoiceArabic);
    const std::string xml = kvtest::RunTool({"unzip", "-p", files.Docx.string(), "word/document.xml"});
    const kvtest::TempDir dir;
    vqrtest::WriteBytes(dir.Path() / "document.xml", xml);
    // Matching by local-name() avoids having to declare the namespace prefix of the Word elements
    // to xmllint. Only the text inside paragraphs is taken.
    std::string runs = kvtest::RunTool(
        {"xmllint", "--xpath", "//*[local-name()='p']//*[local-name()='t']/text()", dir.File("document.xml")});
    EXPECT_EQ(Words(docx), Words(runs));
}

// The message speaks of the format and not of catdoc, unlike the one in the time limit test below.
// The .docx sample begins with the signature of a ZIP entry, so its first bytes look right and the
// failure has to come from reading further.
TEST(vqrUtilsIndexers, AStreamThatIsNoWordFileRaisesWithoutCatdoc) {
    EXPECT_EQ(kvtest::MessageOf<EvqrAttachmentError>([] { (void)ExtractedBy(".doc", "plain text, not Word"); }),
              "Cannot read the Word file: it is no Word 97-2003 document");
    EXPECT_THROW((void)ExtractedBy(".docx", "PK\x03\x04 broken"), EvqrAttachmentError);
    EXPECT_THROW((void)ExtractedBy(".docx", ""), EvqrAttachmentError);
}

TEST(vqrUtilsIndexers, CatdocIsEndedAfterItsTime) {
    const vqrtest::TAttachmentFiles& files = AttachmentFiles();
    ASSERT_TRUE(files.WordMade);
    // The limit is one setting shared by later extractions, so it is kept here and put back before
    // the message is checked. A failed check then cannot leave the 1 ms behind.
    const std::chrono::milliseconds before = vqrUtils::DOCTimeout();
    vqrUtils::SetDOCTimeout(std::chrono::milliseconds(1));
    const std::string message = kvtest::MessageOf<EvqrAttachmentError>([&] { (void)ExtractedFile(files.LargeDoc); });
    vqrUtils::SetDOCTimeout(before);
    EXPECT_EQ(message, "Cannot read the Word file: catdoc took longer than 1 ms");
}

// ---- the search query ------------------------------------------------------------------------

TEST(vqrUtilsQuery, EachPieceIsOneQuotedLexemeAsAPrefix) {
    const struct {
        const char* Typed;
        const char* Query;
    } cases[] = {
        {"one two", "'one':* | 'two':*"},
        {"word", "'word':*"},
        {"  one \r\n  two  ", "'one':* | 'two':*"},
        {"", ""},
        {"   \r\n\t ", ""},
        {"\"tax invoice\" فاتورة", "'tax invoice':* | 'فاتورة':*"},
        {"'abc", "'abc':*"},
        {"it's", "'it''s':*"},
        {"a&", "'a&':*"},
        {"(x", "'(x':*"},
        {"!", "'!':*"},
        {"a\\b", "'a\\\\b':*"},
        {"\"\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(vqrUtils::to_tsQuery(c.Typed), c.Query);
    }
}

// The files imported on a firm database and searched as the reports search them.
class vqrUtilsSearch : public vqetest::TScreensDialogTest {
protected:
    // The ids of attachments whose search vector matches to_tsquery of vQuery.
    std::vector<Int64> Found(const std::string& vQuery) {
        std::vector<Int64> ids;
        prmDB::TRExecute(
            *Session->GetTransaction(),
            [&](TkvcSQLCommand& Command) {
                // The query goes in as a parameter, so its quotes need no escaping for SQL, and
                // what to_tsquery complains about is the query itself. Ordering by id lets the
                // tests compare with ids in the order of import.
                Command.SetSQLText("select \"AttID\" from \"Attachments\" where \"AttData\" @@ "
                                   "to_tsquery('english', ?Query) order by \"AttID\"");
                kvFields::WriteAsString(Command.Param("Query"), vQuery);
                // Execute tells whether there is a first row and Next whether another follows, so
                // no field is read when nothing matched.
                for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next())
                    ids.push_back(kvFields::ReadAsInt64(Command.Fields()->Items(0)));
            },
            false);
        return ids;
    }
    // The id of the attachment imported last.
    Int64 Import(const fs::path& vFile) {
        TAttachmentsInfo target;
        target.Guid = "Documents";
        target.RefID = 2147483001;
        vqrUtils::AttImportList(target, {vFile.string()});
        return std::stoll(Sql("select max(\"AttID\") from \"Attachments\""));
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
};

// The large Word file holds different text from the others: it has "Ledger" but neither "invoice"
// nor "الرياض". The words are chosen so that hits and misses are both checked for it.
TEST_F(vqrUtilsSearch, EachKindImportedIsFoundByAnArabicAndAnEnglishWord) {
    const vqrtest::TAttachmentFiles& files = AttachmentFiles();
    ASSERT_TRUE(files.WordMade);
    const struct {
        const char* Kind;
        fs::path File;
    } kinds[] = {{"txt", files.Text},           {"html", files.Html},          {"xml", files.Xml},  {"pdf", files.Pdf},
                 {"small doc", files.SmallDoc}, {"large doc", files.LargeDoc}, {"docx", files.Docx}};
    // The files are all imported before the first search, so each search runs over the whole set
    // and can also find too much.
    std::vector<std::pair<std::string, Int64>> imported;
    for (const auto& kind : kinds)
        imported.emplace_back(kind.Kind, Import(kind.File));
    const struct {
        const char* Word;
        bool InLarge, InOthers;
    } words[] = {{"فاتورة", true, true}, {"invoice", false, true}, {"الرياض", false, true}, {"Ledger", true, false}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.Word);
        const std::vector<Int64> found = Found(vqrUtils::to_tsQuery(w.Word));
        for (const auto& [kind, id] : imported) {
            SCOPED_TRACE(kind);
            const bool expected = kind == "large doc" ? w.InLarge : w.InOthers;
            // An id must come up once or not at all; counting, unlike a plain search, would also
            // notice a repeated one.
            EXPECT_EQ(std::count(found.begin(), found.end(), id), expected ? 1 : 0);
        }
    }
    // A prefix of an Arabic and of an English word.
    const std::vector<Int64> prefixed = Found(vqrUtils::to_tsQuery("فاتور Riya"));
    EXPECT_EQ(prefixed.size(), imported.size());
}

// Both files contain "tax" and "invoice", but only the first has them next to each other and in
// that order, which separates the phrase search from the search for single words.
TEST_F(vqrUtilsSearch, TypedSyntaxThatBreaksARawQueryIsSearchedAsWords) {
    const fs::path dir = Dir.Path();
    vqrtest::WriteBytes(dir / "adjacent.txt", "This tax invoice is paid (x) a&b");
    vqrtest::WriteBytes(dir / "apart.txt", "An invoice without the tax line");
    const Int64 adjacent = Import(dir / "adjacent.txt");
    const Int64 apart = Import(dir / "apart.txt");
    for (const char* typed : {"a&", "(x", "!", "'abc", "\"tax invoice\""}) {
        SCOPED_TRACE(typed);
        // As the words used to be passed: each followed by ":*".
        const std::string raw = std::string(typed) + ":*";
        // Dollar quoting carries the typed quotes through the SQL literal unharmed, so the error
        // comes from to_tsquery and not from a broken statement.
        EXPECT_ANY_THROW((void)Sql("select to_tsquery('english', $q$" + raw + "$q$)")) << "raw is no syntax error";
        EXPECT_NO_THROW((void)Found(vqrUtils::to_tsQuery(typed)));
    }
    // PostgreSQL reads a quoted lexeme of two words as a phrase, so the second file drops out.
    // Without the double quotes the words are joined by "|" and both files match.
    EXPECT_EQ(Found(vqrUtils::to_tsQuery("\"tax invoice\"")), std::vector<Int64>{adjacent}) << "a phrase";
    EXPECT_EQ(Found(vqrUtils::to_tsQuery("tax invoice")), (std::vector<Int64>{adjacent, apart}));
    // The bracket is searched as text and yields no lexeme, leaving the prefix "x", which only the
    // first file has.
    EXPECT_EQ(Found(vqrUtils::to_tsQuery("(x")), std::vector<Int64>{adjacent});
    EXPECT_EQ(vqrUtils::to_tsQuery("   "), "");
}

// An extractor's failure must not stop the import: the row is stored with its full size and only
// the search text is missing. The second file is genuine plain text, but its .doc extension sends
// it to the Word extractor, which refuses it.
TEST_F(vqrUtilsSearch, ADamagedFileIsLoggedAndStoredWithoutText) {
    const fs::path dir = Dir.Path();
    vqrtest::WriteBytes(dir / "broken.pdf", "%PDF-1.7\n1 0 obj <<>> garbage");
    vqrtest::WriteBytes(dir / "letter.doc", "Dear customer, this is plain text named .doc");
    for (const char* name : {"broken.pdf", "letter.doc"}) {
        SCOPED_TRACE(name);
        // The log's length is noted first, so only what this import writes is searched and a
        // message from the file before cannot satisfy the check.
        const size_t from = vqetest::LogSize();
        const Int64 id = Import(dir / name);
        EXPECT_NE(vqetest::LogFrom(from).find("Cannot extract the text of \""), std::string::npos)
            << vqetest::LogFrom(from);
        // The coalesce turns a null vector into 0, so null and an empty vector both pass as stored
        // without text.
        EXPECT_EQ(
            Sql("select coalesce(length(\"AttData\"), 0) from \"Attachments\" where \"AttID\" = " + std::to_string(id)),
            "0");
        EXPECT_EQ(Sql("select \"AttSize\" from \"Attachments\" where \"AttID\" = " + std::to_string(id)),
                  std::to_string(fs::file_size(dir / name)));
    }
}

} // namespace
