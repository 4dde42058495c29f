// The attachments' text extractors by extension.
#include "core/session/vqeSessionsIndexing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Reads from the present position to the end, not the whole stream, so a test gets the full text
// only if somebody rewound the stream before.
std::string Read(TStream& vStream) {
    std::string text(static_cast<size_t>(vStream.Size() - vStream.Position()), '\0');
    if (!text.empty()) vStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

// Gives the name, the extension and the stream's text, with a NUL inside.
class TEchoIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    // The NUL is added as a string of length 1, because a "\0" literal would be taken as an empty
    // C string and add nothing.
    std::string ExtractText(const std::string& vName, TStream& vStream) override {
        return vName + "|" + Extension() + "|" + Read(vStream) + std::string(1, '\0') + "end";
    }
};

class TThrowingIndexer : public TvqrIndexer {
public:
    using TvqrIndexer::TvqrIndexer;
    // Reads before it throws, so the stream stands at its end when the exception leaves. The
    // position 0 found afterwards is then the work of the code that caught it.
    std::string ExtractText(const std::string&, TStream& vStream) override {
        (void)Read(vStream);
        throw std::runtime_error("damaged file");
    }
};

// The stream holds the text and is left at its end: extraction starts from 0 anyway.
void Fill(TMemoryStream& vStream, const std::string& vText) {
    vStream.WriteBuffer(vText.data(), static_cast<int64_t>(vText.size()));
}

} // namespace

TEST(vqeClassesIndexing, ExtensionsAreFoundInAnyCaseWithOrWithoutTheirDot) {
    TvqrIndexing indexing;
    indexing.RegisterIndexer<TEchoIndexer>(".TXT");
    // The last case shows that the whole extension has to match: ".txt2" merely begins with a
    // registered one.
    const struct {
        const char* Asked;
        bool Found;
    } cases[] = {{".txt", true}, {"txt", true}, {".Txt", true}, {"TXT", true},
                 {"", false},    {".", false},  {".doc", false}, {".txt2", false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Asked);
        EXPECT_EQ(static_cast<bool>(indexing.GetIndexer(item.Asked)), item.Found);
    }
    // The normal form is trimmed, in lower case and has its dot, which is why ".TXT" can be
    // registered and "txt" unregistered.
    EXPECT_EQ(TvqrIndexing::NormalExtension(" PDF "), ".pdf");
    indexing.UnregisterIndexer("txt");
    EXPECT_FALSE(indexing.GetIndexer(".txt"));
}

TEST(vqeClassesIndexing, ExtractionReadsFromTheStartDropsNulsAndRewinds) {
    TvqrIndexing indexing;
    indexing.RegisterIndexer<TEchoIndexer>("md");
    TMemoryStream stream;
    Fill(stream, "نص عربي");
    // The indexer sees the normal form ".md", not the ".MD" asked for, and the NUL it puts before
    // "end" is gone from the result.
    EXPECT_EQ(indexing.ExtractText("ملاحظات", ".MD", stream), "ملاحظات|.md|نص عربيend");
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(indexing.ExtractText("x", ".none", stream), "") << "no extractor";
    EXPECT_EQ(indexing.ExtractText("x", "", stream), "");
    // The length 6 is passed because a C string would stop at the first NUL and leave only "a".
    EXPECT_EQ(TvqrIndexer::FixText(std::string("a\0b\0\0c", 6)), "abc");
    TvqrIndexer base(".bin");
    EXPECT_EQ(base.ExtractText("x", stream), "");
}

TEST(vqeClassesIndexing, AnExtractorThatRaisesGivesEmptyTextAndTheStreamAtItsStart) {
    TvqrIndexing indexing;
    indexing.RegisterIndexer<TThrowingIndexer>(".pdf");
    TMemoryStream stream;
    Fill(stream, "%PDF-1.7");
    // The exception does not reach the caller; a damaged file counts as one without text.
    EXPECT_EQ(indexing.ExtractText("scan", ".pdf", stream), "");
    EXPECT_EQ(stream.Position(), 0);
    // A later registration replaces the class; Stop has no workers to end.
    indexing.RegisterIndexer<TEchoIndexer>("PDF");
    EXPECT_EQ(indexing.ExtractText("scan", ".pdf", stream), std::string("scan|.pdf|%PDF-1.7end"));
    indexing.Stop();
    // The accessor gives the same object at each call, so what is registered through it is seen by
    // later callers.
    EXPECT_EQ(&vqrIndexing(), &vqrIndexing());
}
