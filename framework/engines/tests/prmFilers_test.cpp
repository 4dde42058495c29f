/*
 * Exercises the filers, which move objects to and from streams of UTF-16LE text, together with the
 * character buffer beneath them and the entity table that escapes special characters. Many tests
 * run two routes to the same result and compare them: a stream against an attached text, the scans
 * against the table, a saved file against outside tools. Tests that call a filer's inner steps do
 * so between Start and Stop, while Process is called on a filer that has not been started.
 */
#include "framework/engines/prmFilers.h"

#include "framework/engines/prmJson.h"
#include "framework/engines/prmVQL.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A filer that does nothing in its pass: the base machinery alone.
class TPlainFiler : public TprmfRttiReader {
public:
    using TprmfRttiReader::TprmfRttiReader;
    void ReadRoot(TObject*) override {}
    void ReadObject(TObject*) override {}
};

// A stream that records its destruction.
class TWatchedStream : public TMemoryStream {
public:
    // Freed must outlive the stream, since the destructor writes through the reference.
    explicit TWatchedStream(bool& Freed) : FFreed(Freed) {}
    ~TWatchedStream() override { FFreed = true; }

private:
    bool& FFreed;
};

TEST(prmFilers, StartAndStopGuardTheirState) {
    TMemoryStream stream;
    auto filer = rtl::New<TPlainFiler>(&stream, false);
    EXPECT_EQ(kvtest::MessageOf<EprmException>([&] { filer->Stop(); }), "File already closed");
    filer->Start();
    EXPECT_EQ(kvtest::MessageOf<EprmException>([&] { filer->Start(); }), "File already opened");
    filer->Stop();
    EXPECT_FALSE(filer->Active());
    // A nil stream is refused in the constructor, before Start is reached.
    EXPECT_EQ(kvtest::MessageOf<EprmException>([] { rtl::New<TPlainFiler>(nullptr, false); }), "Stream is nil");
}

TEST(prmFilers, OwnedStreamGoesWithTheFiler) {
    bool freed = false;
    {
        TWatchedStream stream(freed);
        // The reset destroys the filer while the stream is still in scope, so a flag that stays
        // false shows that the filer left the stream alone.
        rtl::New<TPlainFiler>(&stream, false).reset();
        EXPECT_FALSE(freed);
    }
    // Leaving the block destroyed the stream and set the flag, so it is cleared before the owning
    // case.
    freed = false;
    // release gives the raw pointer away, and the true argument makes the filer its owner; with
    // false here the stream would leak.
    rtl::New<TPlainFiler>(std::make_unique<TWatchedStream>(freed).release(), true).reset();
    EXPECT_TRUE(freed);
}

TEST(prmFilers, EntitiesOfTheWriterAndTheReader) {
    TMemoryStream stream;
    auto writer = rtl::New<TVQLWriter>(&stream, false);
    auto reader = rtl::New<TVQLReader>(&stream, false);
    writer->Start();
    reader->Start();
    EXPECT_EQ(writer->Entities().Count(), 7);
    // The reader knows more forms than the writer: it decodes &obkt& and &scln&, for example,
    // while the writer leaves braces and semicolons as they are.
    EXPECT_EQ(reader->Entities().Count(), 10);
    struct Case {
        const char* Plain;
        const char* Encoded;
    };
    // CR LF has to be matched as a pair before either character alone: "a\r\nb" gives one &weof&,
    // not &meol& followed by &ueof&.
    const Case cases[] = {
        {"a\r\nb", "a&weof&b"}, {"a\nb", "a&ueof&b"},   {"a\rb", "a&meol&b"},
        {"x&y", "x&and&y"},     {"it's", "it&apos&s"}, {"{;}", "{;}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Plain);
        EXPECT_EQ(writer->EntityEncode(c.Plain), c.Encoded);
        EXPECT_EQ(reader->EntityDecode(c.Encoded), c.Plain);
    }
    // Both &eol& and &ueof& read as LF, but LF is written as &ueof&, so this form does not survive
    // a round trip as text.
    EXPECT_EQ(reader->EntityDecode("&eol&"), "\n");
    // The length of 4 is given because the expected text ends in a NUL, which a plain literal
    // would lose.
    EXPECT_EQ(reader->EntityDecode("&obkt&&cbkt&&scln&&null&"), std::string("{};\0", 4));
    EXPECT_EQ(reader->EntityDecode("&AND&"), "&AND&"); // entities are case-sensitive
    writer->Stop();
    reader->Stop();
}

TEST(prmFilers, ReadUntilCharsNeedsStopCharacters) {
    TMemoryStream stream;
    TprmStreamBuffer buffer(stream);
    std::string result;
    bool matched = true;
    // With an empty set there is nothing to stop at, and the call raises instead of reading on to
    // the end.
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { buffer.ReadUntilChars(TprmCharSet(), result, matched); }),
              "UntilStr is empty!");
}

TEST(prmFilers, BufferReadsAcrossBlocksAndKeepsSurrogates) {
    // Longer than a block, with a character outside the BMP at the seam.
    std::string text(TprmStreamBuffer::BlockSize / 2 - 1, 'a');
    // The letters before it take BlockSize - 2 bytes in UTF-16LE, so the high surrogate fills the
    // last two bytes of the first block and the low one opens the next. A buffer that converted
    // block by block would break the pair.
    text += "\U0001F600;rest";
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(text);
    TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
    TprmStreamBuffer buffer(stream);
    std::string result;
    bool matched = false;
    buffer.ReadUntilChars(CharSetOf(";"), result, matched);
    EXPECT_TRUE(matched);
    EXPECT_EQ(result, text.substr(0, text.find(';')));
}

// A buffer over a text: a UTF-16LE stream of it, or the text itself attached
// in the stream's place. The text must outlive it.
struct TTextBuffer {
    TTextBuffer(const std::string& Text, bool Attached)
        : Bytes(rtl::Utf8ToUtf16LEBytes(Text)), Stream(Bytes.data(), static_cast<int64_t>(Bytes.size())),
          Buffer(Stream) {
        if (Attached) Buffer.AttachText(Text);
    }
    // Members are built in the order they are declared: Stream points into Bytes and Buffer reads
    // Stream, so these three must keep this order.
    TBytes Bytes;
    TPointerStream Stream;
    TprmStreamBuffer Buffer;
};

// A set member above 127 is the character of that code (U+00E9 here), never a
// byte of another character's UTF-8 form (U+0629 is D8 A9; 0xA9 is in the
// set), whether the buffer reads a UTF-16LE stream or an attached UTF-8 text.
TEST(prmFilers, BufferSetsHoldCharactersNotBytes) {
    const std::string text = "\xD8\xA9x\xC3\xA9rest"; // U+0629, x, U+00E9, rest
    // The members stand for U+00A9 and U+00E9. In the UTF-8 text the byte A9 ends the first
    // character and also the third, while the byte E9 does not occur, so a comparison by bytes
    // would stop inside U+0629.
    const TprmCharSet until = CharSetOf("\xA9\xE9");
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached text" : "stream");
        TTextBuffer source(text, attached);
        TprmStreamBuffer& buffer = source.Buffer;
        std::string result;
        bool matched = false;
        buffer.ReadUntilChars(until, result, matched);
        EXPECT_TRUE(matched);
        EXPECT_EQ(result, "\xD8\xA9x");
        char16_t unit = 0;
        // Peek leaves the character in place. It is a UTF-16 unit for the attached UTF-8 text as
        // well.
        ASSERT_TRUE(buffer.Peek(unit));
        EXPECT_EQ(unit, u'\u00E9');
        buffer.SkipChars(until);
        buffer.ReadUntilChars(CharSetOf(";"), result, matched);
        // There is no semicolon left, so the read runs to the end of the text: matched turns
        // false, yet the rest is still returned.
        EXPECT_FALSE(matched);
        EXPECT_EQ(result, "rest");
    }
}

// The tokenizers' scans over long text: quotes hide stops wherever they fall
// (past the first sixteen bytes too), blanks are passed in long runs, and a
// stream's tokens run across its blocks, as an attached text's do.
TEST(prmFilers, BufferScansLongTokensAlike) {
    // As UTF-16LE these letters take twice BlockSize bytes, so the token cannot fit within one
    // block of the stream.
    const std::string longValue(TprmStreamBuffer::BlockSize, 'v');
    const std::string text = "  \t\n\"Name\": \"a,b{c}\",\n" + std::string(40, ' ') + "\"" + longValue +
                             "\xD8\xA9,x\",  \"Long name with, inside\": 5}\r\n   tail";
    const TprmCharSet until = CharSetOf(",[]{}");
    const TprmCharSet quotes = CharSetOf("\"");
    const TprmCharSet blanks = CharSetOf("\t\n\r ");
    const std::vector<std::pair<std::string, char16_t>> wanted = {
        {"\"Name\": \"a,b{c}\"", u','},
        {"\"" + longValue + "\xD8\xA9,x\"", u','},
        {"\"Long name with, inside\": 5", u'}'},
    };
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached text" : "stream");
        TTextBuffer source(text, attached);
        TprmStreamBuffer& buffer = source.Buffer;
        std::string token;
        bool matched = false;
        for (const auto& [tokenText, stop] : wanted) {
            buffer.SkipChars(blanks);
            // Stops between quotes are passed over and the quotes stay in the token: the comma and
            // braces in "a,b{c}" do not end the first one.
            buffer.ReadUntilChars(until, quotes, token, matched);
            ASSERT_TRUE(matched);
            EXPECT_EQ(token, tokenText);
            char16_t unit = 0;
            ASSERT_TRUE(buffer.Peek(unit));
            EXPECT_EQ(unit, stop);
            // The read leaves the stop character unread. Without this step the next read would
            // meet it at once and return an empty token.
            buffer.Step();
        }
        buffer.SkipChars(blanks);
        buffer.ReadUntilChars(until, quotes, token, matched);
        EXPECT_FALSE(matched);
        EXPECT_EQ(token, "tail");
    }
}

// A filer whose table starts its forms with more bytes than a sixteen-byte
// scan looks for at once (Many), or with exactly that many.
class TWideTableFiler : public TPlainFiler {
public:
    TWideTableFiler(TStream* Stream, size_t Starts) : TPlainFiler(Stream, false), FStarts(Starts) {}

protected:
    void DeclareEntities() override {
        // Sixteen different bytes, so FStarts may go up to 16.
        const std::string bytes = "!#%&*+/:<=>?@^|~";
        // Odd entries need an x after their first byte: "#x" becomes &e1; while a lone # stays as
        // it is. A scan that stops at # must therefore still ask the table whether a form is
        // really there.
        for (size_t i = 0; i < FStarts; ++i)
            Entities().Add("&e" + std::to_string(i) + ";", std::string(1, bytes[i]) + (i % 2 == 0 ? "" : "x"));
        // The tab is one more starting byte on top of those from the loop: with FStarts at 7 the
        // forms added here start with eight different bytes.
        Entities().Add("&tab;", "\t");
    }

private:
    size_t FStarts;
};

// The texts the scans must render as the entity table does: each byte that
// starts a form, and bytes next to those ranges, at every position of texts
// from empty to three scans long, among ASCII letters and Arabic.
std::vector<std::string> ScanProbes() {
    static const char raw[] = "\0\t\n\r\x1f \"&'[]\\{};!#%*+/:<=>?@^|~x\x7f\x80\xa9\xd8\xff";
    // Built with a length because the array begins with a NUL; the -1 drops the terminator of the
    // literal.
    const std::string specials(raw, sizeof raw - 1);
    std::vector<std::string> texts;
    for (const std::string filler : {"a", "\xD8\xA9"}) {
        for (size_t length = 0; length <= 48; ++length) {
            std::string base;
            while (base.size() < length)
                base += filler;
            // The Arabic filler is two bytes long, so an odd length cuts its last character in
            // half. The scans have to cope with such broken UTF-8 as well.
            base.resize(length);
            texts.push_back(base);
            // Moving the byte through each position puts it at the first and last place of a
            // sixteen-byte step, and in the tail left over when the length is not a multiple of
            // sixteen.
            for (size_t at = 0; at < length; ++at)
                for (char special : specials) {
                    std::string text = base;
                    text[at] = special;
                    texts.push_back(text);
                }
        }
    }
    // Adds what the single replacements above cannot give: several special characters side by
    // side, a run of 40 plain letters, and text that already looks escaped.
    texts.push_back("a\r\nb&&'\"\\[]" + std::string(40, 'q') + "\x01\x1f&amp;\\u0001");
    return texts;
}

TEST(prmFilers, EntityScansRenderAsTheTable) {
    TMemoryStream stream;
    std::vector<std::pair<std::string, std::unique_ptr<TprmFiler>>> filers;
    // The filers can share one stream because nothing is read from it or written to it between
    // Start and Stop here.
    filers.emplace_back("VQL writer", rtl::New<TVQLWriter>(&stream, false));
    filers.emplace_back("VQL reader", rtl::New<TVQLReader>(&stream, false));
    filers.emplace_back("JSON writer", rtl::New<TJsonWriter>(&stream, false));
    filers.emplace_back("JSON reader", rtl::New<TJsonReader>(&stream, false));
    filers.emplace_back("eight starts", rtl::New<TWideTableFiler>(&stream, 7));
    filers.emplace_back("sixteen starts", rtl::New<TWideTableFiler>(&stream, 16));
    const std::vector<std::string> texts = ScanProbes();
    for (auto& [name, filer] : filers) {
        SCOPED_TRACE(name);
        filer->Start();
        size_t differences = 0;
        for (const std::string& text : texts) {
            // RenderText gives the reference result; EntityEncode and EntityDecode below must
            // agree with it for encoding and for decoding.
            const std::string encoded = filer->Entities().RenderText(text, erwEncode);
            const std::string decoded = filer->Entities().RenderText(text, erwDecode);
            if (filer->EntityEncode(text) != encoded || filer->EntityDecode(text) != decoded) {
                // Prints at most three differing texts for each filer, so that one broken scan
                // does not flood the output with the probes. The counter goes on and is checked
                // after the loop.
                if (++differences <= 3) ADD_FAILURE() << "differs on \"" << text << "\"";
            }
        }
        EXPECT_EQ(differences, 0u);
        filer->Stop();
    }
}

TEST(prmFilers, ReadClassPropertyTakesQuotedNames) {
    auto list = rtl::New<TVQLDataList>();
    TMemoryStream stream;
    // The text starts where a reader stands just after the opening brace of the property: one
    // item, then the brace that closes the property's own block.
    const TBytes body = rtl::Utf8ToUtf16LEBytes("TVQLDataItem {\n Data = 3;\n}\n}\n");
    stream.WriteBuffer(body.data(), static_cast<int64_t>(body.size()));
    // Writing left the position at the end, where the reader would find nothing.
    stream.SetPosition(0);
    auto reader = rtl::New<TVQLReader>(&stream, false);
    reader->Start();
    // The name comes in quotes and in lower case and still finds the Objects property. An unknown
    // name answers false instead of raising, as the next call shows.
    EXPECT_TRUE(prmFilers::RttiRegister().ReadClassProperty("\"objects\"", "", *reader, list.get()));
    EXPECT_FALSE(prmFilers::RttiRegister().ReadClassProperty("Nothing", "", *reader, list.get()));
    reader->Stop();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->Data(), 3);
}

TEST(prmFilers, StringListsWriteTheirText) {
    TStringList lines;
    lines.Add("one");
    lines.Add("it's");
    // The text holds a line break after the last line too, hence two &weof& for two lines. The
    // apostrophe is escaped because the value itself stands between apostrophes.
    EXPECT_EQ(prmVQL::vqlWriteObject(&lines), "TStringList {\n  Text = 'one&weof&it&apos&s&weof&';\n}\n");
    TStringList back;
    prmVQL::vqlReadObject(&back, prmVQL::vqlWriteObject(&lines));
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back[1], "it's");
}

std::string WrittenText(TObject* Instance, bool UseHeader, const TStrings* Header = nullptr) {
    TMemoryStream stream;
    auto writer = rtl::New<TVQLWriter>(&stream, false);
    writer->SetUseHeader(UseHeader);
    // Without a Header the writer keeps its own, the Language and Version entries expected in
    // HeaderLineOnlyWithUseHeader.
    if (Header != nullptr) writer->SetHeader(*Header);
    writer->Process(Instance, Instance);
    return rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

TEST(prmFilers, HeaderLineOnlyWithUseHeader) {
    TStringList lines;
    lines.Add("one");
    const std::string body = "TStringList {\n  Text = 'one&weof&';\n}\n";
    EXPECT_EQ(WrittenText(&lines, false), body);
    EXPECT_EQ(WrittenText(&lines, true), "<Language=VQL&weof&Version=1.0&weof&>\n" + body);

    TStringList header;
    header.Add("Owner=R&D <x>");
    header.Add("Note=a\rb");
    // A header is escaped less than a value: line breaks become entities, but the & of "R&D" and
    // the inner > stay as they are.
    EXPECT_EQ(WrittenText(&lines, true, &header), "<Owner=R&D <x>&weof&Note=a&meol&b&weof&>\n" + body);

    struct Case {
        const char* Text;
        std::vector<std::string> Header;
    };
    // The inner > of the second text must not end the header; the one before the line break does.
    // The third text shows that each of the four line break entities separates entries, and that
    // the last entry may go without one.
    const Case cases[] = {
        {"<Language=VQL&weof&Version=1.0&weof&>\n", {"Language=VQL", "Version=1.0"}},
        {"<Owner=R&D <x>&weof&>\r\n", {"Owner=R&D <x>"}},
        {"<A=1&ueof&B=2&eol&C=3&meol&D=4>\n", {"A=1", "B=2", "C=3", "D=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(c.Text + body);
        TPointerStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
        auto reader = rtl::New<TVQLReader>(&stream, false);
        // The header is not detected from the text: the test switches it on for the reader, as
        // WrittenText does for the writer.
        reader->SetUseHeader(true);
        TStringList back;
        reader->Process(&back, &back);
        std::vector<std::string> entries;
        for (Integer i = 0; i < reader->Header().Count(); ++i)
            entries.push_back(reader->Header()[i]);
        EXPECT_EQ(entries, c.Header);
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back[0], "one");
    }
}

TEST(prmFilers, FilesMatchTheTextThroughOutsideTools) {
    if (!kvtest::HaveTool("iconv") || !kvtest::HaveTool("zlib-flate")) GTEST_SKIP() << "iconv or zlib-flate missing";
    kvtest::TempDir dir;
    auto list = rtl::New<TVQLDataList>();
    list->Add(5, 0, "Cash");
    list->Add(7, 2, "Bank's fees \xD8\xB1\xD9\x8A\xD8\xA7\xD9\x84");
    list->SaveToFile(dir.File("list.vql"));
    list->CompressToFile(dir.File("list.z"));

    // The file holds the same characters as VQLString, in UTF-16LE. A byte order mark would come
    // through iconv as an extra character and fail the comparison.
    EXPECT_EQ(kvtest::RunTool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8", dir.File("list.vql")}), list->VQLString());

    int status = -1;
    std::ifstream packed(dir.File("list.z"), std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(packed)), std::istreambuf_iterator<char>());
    // The compressed file must be a plain zlib stream, without a wrapper of the program's own, for
    // this tool to open it.
    const std::string inflated = kvtest::RunTool({"zlib-flate", "-uncompress"}, input, status);
    EXPECT_EQ(status, 0);
    std::ifstream plain(dir.File("list.vql"), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    // Compares raw bytes: compression is applied to the very UTF-16LE bytes that SaveToFile
    // writes.
    EXPECT_EQ(inflated, saved);
}

TEST(prmFilers, ProfileFilesMissingOrBroken) {
    kvtest::TempDir dir;
    auto list = rtl::New<TVQLDataList>();
    list->Add(1, 0, "kept");
    // A missing file is no error for either load, and the items already in the list stay.
    list->LoadFromFile(dir.File("missing.vql"));
    EXPECT_EQ(list->Count(), 1);
    list->SafeLoadFromFile(dir.File("missing.vql"));
    EXPECT_EQ(list->Count(), 1);

    std::filesystem::create_directory(dir.File("folder.vql"));
    list->SafeLoadFromFile(dir.File("folder.vql")); // not a file: nothing happens
    EXPECT_EQ(list->Count(), 1);
}

TEST(prmFilers, StreamIsReadFromItsPosition) {
    const std::string prefix = "garbage";
    TBytes bytes(prefix.begin(), prefix.end());
    // The prefix is 7 bytes long, so the UTF-16LE text starts at an odd offset. A reader that went
    // back to the start, or paired bytes from an even offset, would join halves of different
    // characters.
    const TBytes body = rtl::Utf8ToUtf16LEBytes("TVQLDataList {\n  Objects = {\n    TVQLDataItem {\n      Data = 9;\n"
                                                "    }\n  }\n}\n");
    bytes.insert(bytes.end(), body.begin(), body.end());
    TBytesStream stream(bytes);
    stream.SetPosition(static_cast<int64_t>(prefix.size()));
    auto list = rtl::New<TVQLDataList>();
    list->LoadFromStream(stream);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->Data(), 9);
}

} // namespace
