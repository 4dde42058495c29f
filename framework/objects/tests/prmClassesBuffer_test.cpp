#include "framework/objects/prmClasses.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string Bytes(const TprmBuffer& Buffer) {
    return std::string(reinterpret_cast<const char*>(Buffer.Memory()), static_cast<size_t>(Buffer.Count()));
}

std::string Utf16(std::string_view Text) {
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(Text);
    return std::string(bytes.begin(), bytes.end());
}

TBytes ToBytes(std::string_view Text) {
    return TBytes(Text.begin(), Text.end());
}

// Some text that compresses, with non-ASCII characters in it.
std::string SampleText() {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " \u0645\u0631\u062D\u0628\u0627 caf\u00E9\r\n";
    return text;
}

} // namespace

TEST(TprmBuffer, GrowsByTheRuleOfTwoPagesOfHeadroom) {
    struct Write {
        Integer Times;
        Integer Bytes;
    };
    struct Case {
        const char* Name;
        std::vector<Write> Writes;
        Integer Size;
    };
    const Case cases[] = {
        {"10 bytes into an empty buffer", {{1, 10}}, 4096},
        {"4090 bytes in small writes still fit", {{409, 10}}, 4096},
        {"at 4090 bytes a write of 10 finds 6 free", {{409, 10}, {1, 10}}, 8192},
        {"at 4080 bytes a write of 10 still fits", {{408, 10}, {1, 10}}, 4096},
        {"a write that would fill the block exactly grows it", {{400, 10}, {1, 96}}, 8192},
        {"5000 bytes at once", {{1, 5000}}, 8192},
        {"4080 bytes at once", {{1, 4080}}, 6144},
        {"two 5000-byte writes", {{2, 5000}}, 16384},
        {"20000 bytes at once", {{1, 20000}}, 22528},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TprmBuffer buffer;
        Integer count = 0;
        for (const Write& write : c.Writes)
            for (Integer i = 0; i < write.Times; ++i) {
                buffer.Write(TBytes(static_cast<size_t>(write.Bytes), 'x'));
                count += write.Bytes;
            }
        EXPECT_EQ(c.Size, buffer.Size());
        EXPECT_EQ(count, buffer.Count());
    }
}

TEST(TprmBuffer, ALargeBufferFilledInSmallWritesMovesAFewTimesOnly) {
    TprmBuffer buffer;
    const TBytes piece(2048, 'x');
    Integer growths = 0;
    for (Integer written = 0; written < (32 << 20); written += 2048) {
        const Integer size = buffer.Size();
        buffer.Write(piece);
        growths += buffer.Size() != size;
    }
    EXPECT_EQ(32 << 20, buffer.Count());
    EXPECT_LT(growths, 40) << "the block grows by half of itself, not by a few pages";
}

TEST(TprmBuffer, WritesTextAsUtf16AndReadsItBack) {
    TprmBuffer buffer;
    buffer.Write("ab");
    EXPECT_EQ(4, buffer.Count());
    EXPECT_EQ(2, buffer.CharCount());
    EXPECT_EQ("ab", buffer.GetAsString());
    EXPECT_TRUE(buffer.Changed());
    buffer.HitChanged();
    EXPECT_FALSE(buffer.Changed());

    buffer.Write("");
    EXPECT_EQ(4, buffer.Count()) << "an empty string appends nothing";
    buffer.Writeln("");
    EXPECT_EQ(8, buffer.Count()) << "an empty line is CR LF alone";
    EXPECT_TRUE(buffer.Changed());

    buffer.ClearData();
    buffer.Write("x", ';');
    buffer.Write(42);
    buffer.Writeln("%s=%d", {"n", 7});
    buffer.Write("\u0645\u0631");
    buffer.WriteUTF8("!");
    EXPECT_EQ(Utf16("x;42n=7\r\n\u0645\u0631") + "!", Bytes(buffer));
}

TEST(TprmBuffer, AppendsItsOwnBytesAcrossAGrowth) {
    TprmBuffer buffer;
    buffer.WriteUTF8(std::string(4000, 'a') + "xyz");
    const Integer size = buffer.Size();
    buffer.Write(buffer.Memory(), buffer.Count()); // the block moves meanwhile
    EXPECT_LT(size, buffer.Size());
    EXPECT_EQ(8006, buffer.Count());
    EXPECT_EQ("xyz", Bytes(buffer).substr(8003));
}

TEST(TprmBuffer, GetAsStringIgnoresAnOddLastByte) {
    TprmBuffer buffer;
    buffer.Write("hi");
    buffer.WriteData(0x41);
    EXPECT_EQ(5, buffer.Count());
    EXPECT_EQ("hi", buffer.GetAsString());
}

TEST(TprmBuffer, SameStringComparesExactCodeUnits) {
    TprmBuffer buffer;
    EXPECT_FALSE(buffer.SameString("")) << "no block";
    buffer.Write("abc");
    EXPECT_TRUE(buffer.SameString("abc"));
    EXPECT_FALSE(buffer.SameString("ab"));
    EXPECT_FALSE(buffer.SameString("abcd"));
    EXPECT_FALSE(buffer.SameString("abC"));
    buffer.ClearData();
    EXPECT_TRUE(buffer.SameString("")) << "a block with no data holds the empty text";
}

TEST(TprmBuffer, RowCountCountsCarriageReturns) {
    TprmBuffer buffer;
    EXPECT_EQ(0, buffer.RowCount());
    buffer.Write("a\r\nb");
    EXPECT_EQ(1, buffer.RowCount());
    buffer.Writeln();
    EXPECT_EQ(2, buffer.RowCount());
}

TEST(TprmBuffer, AttachAndDetachMoveTheBlock) {
    TprmBuffer buffer;
    TBytes none = buffer.Detach();
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(0, buffer.Count());
    buffer.Write("usable");
    EXPECT_EQ("usable", buffer.GetAsString());

    TBytes block = buffer.Detach();
    EXPECT_EQ(12u, block.size()) << "exactly the data, not the whole block";
    EXPECT_EQ(nullptr, buffer.Memory());
    const Byte* data = block.data();
    buffer.Attach(std::move(block));
    EXPECT_EQ(data, buffer.Memory()) << "no copy";
    EXPECT_EQ(12, buffer.Count());
    EXPECT_EQ(12, buffer.Size());
    EXPECT_EQ("usable", buffer.GetAsString());
    buffer.Write("!");
    EXPECT_EQ("usable!", buffer.GetAsString());
}

TEST(TprmBuffer, PointerStreamFollowsTheData) {
    TprmBuffer buffer;
    buffer.Write("abc");
    TStream* stream = buffer.GetPointerStream();
    EXPECT_EQ(6, stream->Size());
    buffer.Write(TBytes(10000, 'x')); // moves the block
    EXPECT_EQ(stream, buffer.GetPointerStream()) << "the same object, re-pointed";
    EXPECT_EQ(10006, stream->Size());
    stream->SetPosition(0);
    char16_t first = 0;
    stream->ReadBuffer(&first, 2);
    EXPECT_EQ(u'a', first);
}

TEST(TprmBuffer, Base64AndHexForms) {
    TprmBuffer buffer;
    buffer.WriteUTF8("hello, world");
    EXPECT_EQ("aGVsbG8sIHdvcmxk", buffer.GetAsBase64());
    const TBytes hex = buffer.GetAsHex();
    EXPECT_EQ("68656C6C6F2C20776F726C64", std::string(hex.begin(), hex.end()));

    TprmBuffer copy;
    copy.Write("old");
    copy.SetAsBase64("aGVs\nbG8s IHdvcmxk");
    EXPECT_EQ("hello, world", Bytes(copy)) << "characters outside the alphabet are skipped";
    copy.SetAsBase64("");
    EXPECT_EQ(0, copy.Count());

    copy.SetAsHex(ToBytes("00ff7F"));
    EXPECT_EQ(std::string("\x00\xff\x7f", 3), Bytes(copy));
    EXPECT_THROW(copy.SetAsHex(ToBytes("zz")), ECipherException);
    EXPECT_TRUE(TprmBuffer().GetAsHex().empty());
}

TEST(TprmBuffer, MD5OfTheData) {
    TprmBuffer buffer;
    buffer.WriteUTF8("abc");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", buffer.MD5());
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", TprmBuffer().MD5());
}

TEST(TprmBuffer, TextConversions) {
    TprmBuffer buffer;
    buffer.WriteUTF8("caf\xC3\xA9 \xD9\x85");
    buffer.ConvertUtf8ToString();
    EXPECT_EQ("caf\u00E9 \u0645", buffer.GetAsString());

    buffer.ConvertStringToAnsi(); // Windows-1256
    EXPECT_EQ(std::string("caf\xE9 \xE3"), Bytes(buffer));

    TprmBuffer bad;
    bad.WriteUTF8("a\xFF");
    bad.ConvertUtf8ToString();
    EXPECT_EQ("a\uFFFD", bad.GetAsString());

    TprmBuffer empty;
    empty.ConvertUtf8ToString();
    EXPECT_EQ(0, empty.Count());
}

TEST(TprmBuffer, CompressAppendsAndDecompressToReadsItBack) {
    TprmBuffer buffer;
    buffer.Compress("abc");
    EXPECT_EQ(0x78, buffer.Memory()[0]) << "a zlib header";
    EXPECT_EQ("abc", buffer.DecompressTo());

    TprmBuffer appended;
    appended.WriteUTF8("keep");
    appended.Compress("abc");
    EXPECT_EQ('k', appended.Memory()[0]) << "appended after what was there";

    TprmBuffer none;
    none.Compress("");
    none.Compress(nullptr, 0);
    EXPECT_EQ(0, none.Count());
    EXPECT_EQ("", none.DecompressTo());
}

TEST(TprmBuffer, DecompressAppendsLargeData) {
    TprmBuffer source;
    source.Write(SampleText());
    const Integer count = source.Count();
    TBytesStream packed;
    source.CompressToStream(packed, false);
    EXPECT_EQ(count, source.Count()) << "the buffer itself is unchanged";

    TprmBuffer target;
    target.Write("head:");
    packed.SetPosition(0);
    target.Decompress(packed);
    EXPECT_EQ("head:" + SampleText(), target.GetAsString());
}

TEST(TprmBuffer, CorruptOrTruncatedDataRaises) {
    TprmBuffer source;
    source.Write(SampleText());
    TBytesStream packed;
    source.CompressToStream(packed, false);
    const TBytes& whole = packed.Bytes();

    TprmBuffer truncated;
    EXPECT_THROW(truncated.Decompress(whole.data(), static_cast<Integer>(whole.size() / 2)), EZDecompressionError);

    TBytes corrupt = whole;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    corrupt[corrupt.size() / 2 + 1] ^= 0xFF;
    TprmBuffer broken;
    EXPECT_THROW(broken.Decompress(corrupt.data(), static_cast<Integer>(corrupt.size())), EZDecompressionError);

    TprmBuffer garbage;
    garbage.WriteUTF8("not compressed at all");
    EXPECT_THROW(garbage.DecompressTo(), EZDecompressionError);
}

TEST(TprmBuffer, ZlibAndGzipReadableByTheSystemTools) {
    if (!kvtest::HaveTool("gzip") || !kvtest::HaveTool("zlib-flate")) GTEST_SKIP() << "gzip or zlib-flate missing";
    TprmBuffer source;
    source.Write(SampleText());
    const std::string plain = Bytes(source);

    TBytesStream gzip;
    source.CompressToStream(gzip, true);
    ASSERT_GE(gzip.Size(), 2);
    EXPECT_EQ(31, gzip.Bytes()[0]);
    EXPECT_EQ(139, gzip.Bytes()[1]);
    int status = -1;
    EXPECT_EQ(plain, kvtest::RunTool({"gzip", "-dc"}, std::string(gzip.Bytes().begin(), gzip.Bytes().end()), status));
    EXPECT_EQ(0, status);

    TBytesStream zlib;
    source.CompressToStream(zlib, false);
    EXPECT_EQ(0x78, zlib.Bytes()[0]);
    EXPECT_EQ(plain, kvtest::RunTool({"zlib-flate", "-uncompress"},
                                     std::string(zlib.Bytes().begin(), zlib.Bytes().end()), status));
    EXPECT_EQ(0, status);
}

TEST(TprmBuffer, ReadsWhatTheSystemToolsWrite) {
    if (!kvtest::HaveTool("gzip") || !kvtest::HaveTool("zlib-flate")) GTEST_SKIP() << "gzip or zlib-flate missing";
    const std::string plain = Utf16(SampleText());
    int status = -1;
    const std::string fromZlibFlate = kvtest::RunTool({"zlib-flate", "-compress"}, plain, status);
    ASSERT_EQ(0, status);
    const std::string fromGzip = kvtest::RunTool({"gzip", "-c"}, plain, status);
    ASSERT_EQ(0, status);

    for (const std::string& packed : {fromZlibFlate, fromGzip}) {
        TprmBuffer buffer;
        buffer.WriteUTF8(packed);
        EXPECT_EQ(SampleText(), buffer.DecompressTo());
    }
}

TEST(TprmBuffer, FilesAreCreatedOrTruncated) {
    kvtest::TempDir dir;
    const std::string file = dir.File("data.bin");
    std::ofstream(file) << "a much longer old content";

    TprmBuffer buffer;
    buffer.Write("ab");
    buffer.SaveToFile(file);
    TprmBuffer loaded;
    loaded.Write("x");
    loaded.LoadFromFile(file);
    EXPECT_EQ("xab", loaded.GetAsString()) << "loading appends";

    buffer.SaveToFileUTF8(file);
    TprmBuffer utf8;
    utf8.LoadFromFile(file);
    EXPECT_EQ("ab", Bytes(utf8));

    buffer.CompressToFile(file, true);
    TprmBuffer packed;
    packed.LoadFromFile(file);
    packed.DecompressTo(dir.File("plain.bin"));
    TprmBuffer plain;
    plain.LoadFromFile(dir.File("plain.bin"));
    EXPECT_EQ("ab", plain.GetAsString());

    EXPECT_THROW(loaded.LoadFromFile(dir.File("missing")), EFOpenError);
}

TEST(TprmBuffer, LoadFromStreamTakesEverythingLeft) {
    const std::string data(20000, 'q');
    TBytesStream stream(ToBytes(data));
    stream.SetPosition(100);
    TprmBuffer buffer;
    buffer.LoadFromStream(stream);
    EXPECT_EQ(19900, buffer.Count());
}

TEST(TprmPointerStream, ReadsAndSeeksWithinItsMemory) {
    const std::u16string text = u"abc";
    TprmPointerStream stream(text);
    EXPECT_EQ(6, stream.Size());

    struct Case {
        const char* Name;
        int64_t Offset;
        TSeekOrigin Origin;
        int64_t Position;
    };
    const Case cases[] = {
        {"from the beginning", 4, soBeginning, 4},           {"past the end stops at the end", 10, soBeginning, 6},
        {"before the start stops at 0", -3, soBeginning, 0}, {"from the end counts back", 2, soEnd, 4},
        {"from the end, the end itself", 0, soEnd, 6},       {"from the end, too far back", 9, soEnd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Position, stream.Seek(c.Offset, c.Origin));
    }
    stream.Seek(2, soBeginning);
    EXPECT_EQ(4, stream.Seek(2, soCurrent));
    char16_t unit = 0;
    EXPECT_EQ(2, stream.Read(&unit, 2));
    EXPECT_EQ(u'c', unit);
    EXPECT_EQ(0, stream.Read(&unit, 2)) << "at the end";
    try {
        stream.Write(&unit, 2);
        FAIL() << "the stream is read-only";
    } catch (const Exception& e) {
        EXPECT_STREQ("not ready yet", e.what());
    }
}

TEST(TprmBuffer, CreateFileWriteStreamTruncates) {
    kvtest::TempDir dir;
    const std::string file = dir.File("out.txt");
    std::ofstream(file) << "0123456789";
    {
        auto stream = prmClasses::CreateFileWriteStream(file);
        stream->WriteBuffer("ab", 2);
    }
    TprmBuffer buffer;
    buffer.LoadFromFile(file);
    EXPECT_EQ("ab", Bytes(buffer));
}
