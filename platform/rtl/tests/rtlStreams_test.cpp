#include "platform/rtl/rtlStreams.h"

#include "platform/rtl/rtlExceptions.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace {

std::string ReadAll(TStream& stream) {
    stream.SetPosition(0);
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

void WriteText(TStream& stream, std::string_view text) {
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

} // namespace

TEST(rtlStreams, ExactTransfersRaiseOnShortCounts) {
    TStringStream stream("abc");
    char buffer[8] = {};
    EXPECT_EQ(kvtest::MessageOf<EReadError>([&] { stream.ReadBuffer(buffer, 4); }), "Stream read error");

    const char block[] = "xyz";
    TPointerStream view(block, 3);
    EXPECT_EQ(kvtest::MessageOf<EWriteError>([&] { view.WriteBuffer("q", 1); }), "Stream write error");
    EXPECT_EQ(ReadAll(view), "xyz");
}

TEST(rtlStreams, ShortReadHookCanReplaceTheException) {
    // A stream that marks its end instead of raising, as buffered network streams do.
    class TQuietStream : public TStringStream {
    public:
        using TStringStream::TStringStream;
        bool FEnded = false;

    protected:
        void ReadError() override { FEnded = true; }
    };
    TQuietStream stream("ab");
    char buffer[4];
    stream.ReadBuffer(buffer, 4);
    EXPECT_TRUE(stream.FEnded);
}

TEST(rtlStreams, SeekOriginsAndReadsPastTheEnd) {
    struct Case {
        int64_t offset;
        TSeekOrigin origin;
        int64_t position;
        std::string read;
    };
    const Case cases[] = {
        {2, soBeginning, 2, "cdef"}, {-2, soEnd, 4, "ef"},      {1, soCurrent, 2, "cdef"},
        {10, soBeginning, 10, ""},   {-5, soBeginning, -5, ""}, {0, soEnd, 6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        TStringStream stream("abcdef");
        stream.SetPosition(1);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.position);
        EXPECT_EQ(stream.ReadString(100), c.read);
    }
}

TEST(rtlStreams, CopyFromTakesTheWholeSourceForCountZero) {
    TStringStream source("0123456789");
    source.SetPosition(7);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), 10);
    EXPECT_EQ(ReadAll(target), "0123456789");

    // A positive count starts at the source's position.
    source.SetPosition(3);
    TStringStream part;
    EXPECT_EQ(part.CopyFrom(source, 4), 4);
    EXPECT_EQ(part.DataString(), "3456");
    EXPECT_EQ(source.Position(), 7);

    // More than is left is a read error, not a silent short copy.
    EXPECT_THROW(part.CopyFrom(source, 4), EReadError);
}

TEST(rtlStreams, CopyFromMovesLargeStreamsInPieces) {
    TMemoryStream source;
    std::string data(200000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    WriteText(source, data);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), 200000);
    EXPECT_EQ(ReadAll(target), data);
}

TEST(rtlStreams, MemoryStreamZeroFillsGaps) {
    TMemoryStream stream;
    WriteText(stream, "ab");
    stream.SetPosition(5);
    WriteText(stream, "z");
    EXPECT_EQ(ReadAll(stream), std::string("ab\0\0\0z", 6));

    // Bytes cut off by SetSize do not come back when the stream grows again.
    stream.SetSize(1);
    EXPECT_EQ(stream.Position(), 1);
    stream.SetSize(4);
    EXPECT_EQ(ReadAll(stream), std::string("a\0\0\0", 4));
    stream.SetPosition(6);
    WriteText(stream, "q");
    EXPECT_EQ(ReadAll(stream), std::string("a\0\0\0\0\0q", 7));
}

TEST(rtlStreams, MemoryStreamGrowsGeometrically) {
    TMemoryStream stream;
    std::set<int64_t> capacities;
    for (int i = 0; i < 1000000; ++i) {
        stream.WriteData(static_cast<uint8_t>(i));
        capacities.insert(stream.Capacity());
    }
    EXPECT_EQ(stream.Size(), 1000000);
    EXPECT_LT(capacities.size(), 50u);
    const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
    EXPECT_EQ(bytes[999999], static_cast<uint8_t>(999999));

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Capacity(), 0);
}

TEST(rtlStreams, MemoryStreamCapacityBelowSizeTruncates) {
    TMemoryStream stream;
    WriteText(stream, "abcdef");
    stream.SetCapacity(3);
    EXPECT_EQ(ReadAll(stream), "abc");
    stream.SetCapacity(100);
    EXPECT_GE(stream.Capacity(), 100);
    EXPECT_EQ(ReadAll(stream), "abc");
}

TEST(rtlStreams, ScalarsAndByteArrays) {
    TBytesStream stream;
    stream.WriteBufferData(int32_t{-2});
    stream.WriteBufferData(3.5);
    EXPECT_EQ(stream.WriteData(uint16_t{0xBEEF}), 2);
    EXPECT_EQ(stream.Bytes().size(), 14u);

    stream.SetPosition(0);
    int32_t i = 0;
    double d = 0;
    uint16_t w = 0;
    stream.ReadBufferData(i);
    stream.ReadBufferData(d);
    EXPECT_EQ(stream.ReadData(w), 2);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 3.5);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(stream.ReadData(w), 0);

    TBytes out = {1, 2, 3, 4};
    stream.SetPosition(0);
    EXPECT_EQ(stream.Write(out, 1, 2), 2);
    EXPECT_THROW(stream.Write(out, 3, 2), EArgumentOutOfRangeException);
    TBytes in;
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(in, 2, 2), 2);
    EXPECT_EQ(in, (TBytes{0, 0, 2, 3}));
}

TEST(rtlStreams, BytesAndStringStreams) {
    TBytesStream bytes(TBytes{9, 8, 7});
    EXPECT_EQ(bytes.Size(), 3);
    EXPECT_EQ(bytes.Position(), 0);
    bytes.SetPosition(3);
    bytes.WriteData(uint8_t{6});
    EXPECT_EQ(bytes.Bytes(), (TBytes{9, 8, 7, 6}));

    TStringStream text("سلام");
    EXPECT_EQ(text.Size(), 8);
    text.Seek(0, soEnd);
    text.WriteString(" world");
    EXPECT_EQ(text.DataString(), "سلام world");
    text.SetPosition(0);
    EXPECT_EQ(text.ReadString(4), "سل");
    EXPECT_EQ(text.ReadString(100), "ام world");
    EXPECT_EQ(text.ReadString(1), "");
}

TEST(rtlStreams, PointerStreamIsAReadOnlyView) {
    const uint8_t block[] = {1, 2, 3, 4, 5};
    TPointerStream view(block, sizeof block);
    EXPECT_EQ(view.Size(), 5);
    view.SetPosition(3);
    EXPECT_EQ(view.Write(block, 1), 0);
    EXPECT_THROW(view.SetSize(10), EStreamError);
    TMemoryStream copy;
    view.SaveToStream(copy);
    EXPECT_EQ(copy.Size(), 5);
    EXPECT_EQ(std::memcmp(copy.Memory(), block, 5), 0);
}

TEST(rtlStreams, FileStreamWritesReadsAndResizes) {
    kvtest::TempDir dir;
    const std::string path = dir.File("data.bin");
    {
        TFileStream file(path, fmCreate);
        EXPECT_EQ(file.FileName(), path);
        WriteText(file, "hello world");
        file.SetSize(5);
        EXPECT_EQ(file.Position(), 5);
        EXPECT_EQ(file.Size(), 5);
        EXPECT_TRUE(fcntl(file.Handle(), F_GETFD) & FD_CLOEXEC);
    }
    {
        TFileStream file(path, fmOpenReadWrite);
        file.Seek(0, soEnd);
        WriteText(file, "!");
    }
    TFileStream file(path, fmOpenRead);
    EXPECT_EQ(ReadAll(file), "hello!");
    EXPECT_THROW(WriteText(file, "x"), EWriteError);

    // fmCreate empties an existing file.
    TFileStream again(path, fmCreate);
    EXPECT_EQ(again.Size(), 0);
}

TEST(rtlStreams, FileStreamErrorsNameThePath) {
    kvtest::TempDir dir;
    const std::string missing = dir.File("none/x.txt");
    EXPECT_EQ(kvtest::MessageOf<EFOpenError>([&] { TFileStream(missing, fmOpenRead); }),
              "Cannot open file \"" + missing + "\": No such file or directory");
    EXPECT_EQ(kvtest::MessageOf<EFCreateError>([&] { TFileStream(missing, fmCreate); }),
              "Cannot create file \"" + missing + "\": No such file or directory");
    EXPECT_EQ(kvtest::MessageOf<EFOpenError>([&] { TFileStream(dir.Path().string(), fmOpenRead); }),
              "Cannot open file \"" + dir.Path().string() + "\": Is a directory");
    // Both derive from EFileStreamError and EStreamError.
    EXPECT_THROW(TFileStream(missing, fmOpenRead), EStreamError);
}

TEST(rtlStreams, ExclusiveShareModeKeepsOthersOut) {
    kvtest::TempDir dir;
    const std::string path = dir.File("locked.txt");
    TFileStream owner(path, fmCreate | fmShareExclusive);
    WriteText(owner, "keep");

    EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
    // A refused create leaves the locked file's content alone.
    EXPECT_THROW(TFileStream(path, fmCreate | fmShareExclusive), EFCreateError);
    TFileStream reader(path, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(ReadAll(reader), "keep");
}

TEST(rtlStreams, DenyWriteOpenersShareTheFile) {
    kvtest::TempDir dir;
    const std::string path = dir.File("shared.txt");
    { TFileStream(path, fmCreate); }
    TFileStream first(path, fmOpenRead | fmShareDenyWrite);
    TFileStream second(path, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
}

TEST(rtlStreams, MemoryStreamFileRoundTrip) {
    kvtest::TempDir dir;
    const std::string path = dir.File("m.bin");
    TMemoryStream out;
    WriteText(out, std::string("a\0b", 3));
    out.SaveToFile(path);
    TMemoryStream in;
    in.LoadFromFile(path);
    EXPECT_EQ(ReadAll(in), std::string("a\0b", 3));
    EXPECT_THROW(in.LoadFromFile(dir.File("nope")), EFOpenError);
}

TEST(rtlStreams, HandleStreamErrorsNameWhatTheHandleIsOpenOn) {
    kvtest::TempDir dir;
    const std::string path = dir.File("only-written.txt");
    TFileStream file(path, fmCreate);
    {
        const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writeOnly, 0);
        THandleStream stream(writeOnly);
        char buffer[4];
        EXPECT_EQ(kvtest::MessageOf<EReadError>([&] { (void)stream.Read(buffer, 4); }),
                  "Cannot read from \"" + path + "\": Bad file descriptor");
        ::close(writeOnly);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    THandleStream reader(fds[0]);
    EXPECT_EQ(kvtest::MessageOf<EWriteError>([&] { (void)reader.Write("x", 1); }).rfind("Cannot write to \"pipe:[", 0),
              0u);
    EXPECT_EQ(kvtest::MessageOf<EStreamError>([&] { (void)reader.Seek(0, soEnd); }).rfind("Cannot seek in \"pipe:[", 0),
              0u);
    close(fds[0]);
    close(fds[1]);
}

TEST(rtlStreams, HandleStreamOverAPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    THandleStream reader(fds[0]);
    THandleStream writer(fds[1]);
    WriteText(writer, "ping");
    char buffer[8] = {};
    EXPECT_EQ(reader.Read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer), "ping");
    // A pipe cannot seek, so its size is an error rather than a made-up number.
    EXPECT_THROW(reader.Size(), EStreamError);
    close(fds[1]);
    EXPECT_EQ(reader.Read(buffer, 8), 0);
    close(fds[0]);
}
