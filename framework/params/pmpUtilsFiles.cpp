// Application paths, day log files, whole-file reads and writes, and
// compression (zlib, gzip and zip in memory).

#include "framework/params/pmpUtils.h"

#include "framework/params/pmpClasses.h"

#include "base/commons/kvStreamUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <zlib.h>

namespace pmpUtils {

// Both globals steer the log paths below: AppIsDaemon picks the shared data folder over the user's
// own, and AppLogFileName replaces the program's name in log names when a call passes none.
// Neither is guarded by a lock here, so set them before other threads start logging.
bool AppIsDaemon = false;
std::string AppLogFileName;

// --- paths ---------------------------------------------------------------------------------

namespace {

std::string Environment(const char* Name) {
    const char* value = std::getenv(Name);
    return value ? std::string(value) : std::string();
}

// Creates the folder and its parents; a folder that cannot be made raises
// EInOutError with the system's reason.
void ForceFolder(const std::string& Folder) {
    std::error_code error;
    std::filesystem::create_directories(Folder, error);
    if (error) rtl::RaiseCannot<EInOutError>("create folder", Folder, error.value());
}

// Gives an empty string both for a bare name and for a file directly under the root ("/a.log"),
// since nothing stands before the slash. AppendToFile takes empty as "no folder to create".
std::string FolderOf(std::string_view FileName) {
    const size_t slash = FileName.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(FileName.substr(0, slash));
}

} // namespace

// An empty variable counts as unset. When both are missing the result is empty, and the caller
// must supply a fallback, as AppLogFolder does with TempPath.
std::string HomePath() {
    if (std::string data = Environment("XDG_DATA_HOME"); !data.empty()) return data;
    if (const std::string home = Environment("HOME"); !home.empty()) return home + "/.local/share";
    return {};
}

std::string PublicPath() {
    return "/var/lib";
}

std::string TempPath() {
    if (std::string temp = Environment("TMPDIR"); !temp.empty()) return temp;
    return "/tmp";
}

std::string APPName() {
    return ExtractFilePureName(pmu::ExeName());
}

std::string VQCompanyName() {
    return "Velqor";
}

std::string VQPublicPath() {
    return kvUtils::IncludePathDelimiter(PublicPath()) + VQCompanyName() + "/";
}

// Drops the folder and the last extension only: "/opt/tool.tar.gz" gives "tool.tar", while "tool."
// keeps its dot because the search leaves out the final character.
std::string ExtractFilePureName(std::string_view Path) {
    const size_t slash = Path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? Path : Path.substr(slash + 1);
    if (name.size() < 2) return std::string(name);
    // The last dot before the final character; a final dot stays.
    const size_t dot = name.substr(0, name.size() - 1).rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// --- logs ------------------------------------------------------------------------------------

std::string AppLogFolder() {
    std::string base = AppIsDaemon ? PublicPath() : HomePath();
    if (base.empty()) base = TempPath();
    return kvUtils::IncludePathDelimiter(base) + VQCompanyName() + "/Logs/" + APPName() + "/";
}

// The name is the first non-empty of LogName, AppLogFileName and the program's name. The day stamp
// in brackets makes the log move to a new file when the date in Now changes.
std::string AppLogName(std::string_view LogName, TDateTime Now) {
    std::string name(LogName);
    if (name.empty()) name = AppLogFileName;
    if (name.empty()) name = APPName();
    return name + "[" + rtl::FormatDateTime("yymmdd", Now) + "].log";
}

void LogAppMsg(std::string_view Message, std::string_view LogName) {
    const std::string folder = AppLogFolder();
    ForceFolder(folder);
    // One reading of the clock serves both the time in the line and the day in the file name. With
    // two readings, an entry made just before midnight could land in the next day's file.
    const TDateTime now = rtl::Now();
    std::string line = rtl::FormatDateTime("hhnnss", now);
    line += ';';
    line += Message;
    line += "\r\n";
    AppendTextToFile(line, folder + AppLogName(LogName, now));
}

void LogAppMsg(std::string_view Message) {
    LogAppMsg(Message, std::string_view());
}

void LogAppMsg(std::string_view Format, std::initializer_list<FormatArg> Args) {
    LogAppMsg(rtl::Format(Format, Args), std::string_view());
}

// Handed to the pool's worker as a file log job named "logging"; the caller
// does not wait for the disk.
void AppendTextToFile(std::string_view Text, std::string_view FileName) {
    // The views are copied into strings because the job can run after the caller's buffers are
    // gone.
    pmpClasses::NewPoolObject<TFileLogPool>("logging", std::string(FileName), std::string(Text));
}

void AppendTextToFile(std::string_view Format, std::initializer_list<FormatArg> Args, std::string_view FileName) {
    AppendTextToFile(rtl::Format(Format, Args), FileName);
}

// --- whole files -------------------------------------------------------------------------------

namespace {

// Writes all of Data to the descriptor; EWriteError on failure.
void WriteAll(int Handle, const void* Data, size_t Size, std::string_view FileName) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    while (Size > 0) {
        const ssize_t written = ::write(Handle, bytes, Size);
        if (written < 0 && errno == EINTR) continue;
        // A write of nothing sets no error code of its own.
        if (written <= 0) rtl::RaiseCannot<EWriteError>("write file", FileName, written < 0 ? errno : EIO);
        bytes += written;
        Size -= static_cast<size_t>(written);
    }
}

} // namespace

// Does the append in the calling thread, unlike AppendTextToFile, so the caller gets the exception
// when the folder, the open or the write fails. Text is UTF-8 and is stored as UTF-16LE with a
// line end added.
void AppendToFile(std::string_view Text, std::string_view FileName) {
    if (const std::string folder = FolderOf(FileName); !folder.empty()) ForceFolder(folder);
    std::string line(Text);
    line += "\r\n";
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(line);
    const std::string name(FileName);
    // O_APPEND: each entry goes to the end in one write, whoever else appends.
    const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (handle < 0) rtl::RaiseCannot<EFOpenError>("open file", name);
    // Set up only once the handle is known to be valid, it closes the file on return and also when
    // WriteAll raises.
    const rtl::TScopeExit closeFile([handle]() noexcept { ::close(handle); });
    WriteAll(handle, bytes.data(), bytes.size(), FileName);
}

void TextToFile(const void* Data, size_t Count, std::string_view FileName) {
    kvUtils::SaveFileBytes(Data, Count, FileName);
}

// Stores the bytes as they come, with no conversion; TextToFileUtf16 is the variant that converts
// first.
void TextToFile(std::string_view Utf8Bytes, std::string_view FileName) {
    TextToFile(Utf8Bytes.data(), Utf8Bytes.size(), FileName);
}

void TextToFile(const TBytes& Bytes, std::string_view FileName) {
    TextToFile(Bytes.data(), Bytes.size(), FileName);
}

void TextToFileUtf16(std::string_view Text, std::string_view FileName) {
    TextToFile(rtl::Utf8ToUtf16LEBytes(Text), FileName);
}

// UTF8 tells how the file is encoded; when false its bytes are taken as UTF-16LE. The result is
// UTF-8 in both cases, and a missing file reads as empty text because FileBytes returns no bytes
// for it.
std::string FileText(std::string_view FileName, bool UTF8) {
    const TBytes bytes = FileBytes(FileName);
    if (!UTF8) return rtl::Utf16LEBytesToUtf8(bytes);
    std::string text(bytes.begin(), bytes.end());
    // Bytes that are no UTF-8 become U+FFFD, as every text read here.
    return rtl::ValidUtf8(text);
}

TBytes FileBytes(std::string_view FileName) {
    const std::string name(FileName);
    std::error_code error;
    // A missing path, a folder or a device gives an empty result rather than an exception, so
    // callers cannot tell a missing file from an empty one.
    if (!std::filesystem::is_regular_file(name, error)) return {};
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    // The size is read once and fixes how much is loaded. An empty file skips the read, as an
    // empty vector may have no buffer to point to.
    TBytes bytes(static_cast<size_t>(file.Size()));
    if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// --- zlib and gzip ----------------------------------------------------------------------------

namespace {

// The output buffer grows by doubling from its first size.
void Grow(TBytes& Output, z_stream& Stream, size_t Step) {
    const size_t used = Output.size() - Stream.avail_out;
    const size_t added = std::max(Step, Output.size());
    if (added > std::numeric_limits<uInt>::max() || Output.size() > std::numeric_limits<size_t>::max() - added)
        throw EArgumentOutOfRangeException("Data too large for zlib");
    Output.resize(Output.size() + added);
    Stream.next_out = Output.data() + used;
    Stream.avail_out = static_cast<uInt>(added);
}

// zlib's message for the failure, else the text of its code.
std::string ZlibReason(const z_stream& Stream, int Code) {
    return std::string("zlib: ") + (Stream.msg != nullptr ? Stream.msg : zError(Code));
}

// Clears Output itself because CompressData can fail at deflateInit2, before its own clearing
// guard exists.
[[noreturn]] void FailDeflate(TBytes& Output, const z_stream& Stream, int Code) {
    Output.clear();
    throw EZCompressionError(ZlibReason(Stream, Code));
}

[[noreturn]] void FailInflate(const z_stream& Stream, int Code) {
    throw EZDecompressionError(ZlibReason(Stream, Code));
}

// zlib counts avail_in in a uInt, so a larger size would be cut silently by the cast and only part
// of the data would be handled.
void CheckSize(size_t Size) {
    if (Size > std::numeric_limits<uInt>::max()) throw EArgumentOutOfRangeException("Data too large for zlib");
}

// Output pieces for Size bytes of packed data: its size, at least 16 KiB (so
// that data that packs very small still inflates in few steps) and at most 1 MiB.
Integer InflateChunk(size_t Size) {
    return static_cast<Integer>(std::clamp<size_t>(Size, 16 * 1024, 1024 * 1024));
}

} // namespace

// Empty input gives empty output, not an empty zlib stream, and DecompressData mirrors this so
// that a round trip holds. Data must not point into Output, which is cleared before the input is
// read.
void CompressData(const void* Data, size_t Size, bool Gzip, TBytes& Output) {
    Output.clear();
    if (Size == 0) return;
    CheckSize(Size);
    z_stream stream{};
    int code = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipBits(Gzip), 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) FailDeflate(Output, stream, code);
    // deflate never needs more than the input plus a tenth plus 267 bytes.
    Output.resize(std::max<size_t>((Size + Size / 10 + 267) / 256 * 256, 256));
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(Data));
    stream.avail_in = static_cast<uInt>(Size);
    stream.next_out = Output.data();
    stream.avail_out = static_cast<uInt>(Output.size());
    // Guards run in reverse order, so on an exception the zlib state is released first and the
    // partial output is cleared after it. Callers that pass their own buffer thus never see half a
    // stream from a failed deflate.
    const rtl::TScopeFail clear([&Output]() noexcept { Output.clear(); });
    const rtl::TScopeExit end([&stream]() noexcept { deflateEnd(&stream); });
    for (;;) {
        // Z_FINISH is passed on each round because all input is already there. Z_OK or Z_BUF_ERROR
        // with no room left only means that more output space is needed; Z_STREAM_END alone ends
        // the loop.
        code = deflate(&stream, Z_FINISH);
        if (code == Z_STREAM_END) break;
        if (code != Z_OK && code != Z_BUF_ERROR) FailDeflate(Output, stream, code);
        if (stream.avail_out == 0)
            Grow(Output, stream, 256);
        else if (code == Z_BUF_ERROR)
            FailDeflate(Output, stream, code); // no progress is possible
    }
    // Cuts off the unused room. total_out must be read before the guard's deflateEnd, which runs
    // on leaving the function.
    Output.resize(stream.total_out);
}

TBytes CompressData(const void* Data, size_t Size, bool Gzip) {
    TBytes output;
    CompressData(Data, Size, Gzip, output);
    return output;
}

TBytes CompressData(std::string_view Text, bool Gzip) {
    return CompressData(Text.data(), Text.size(), Gzip);
}

std::string CompressDataBase64(std::string_view Text, bool Gzip) {
    return rtl::Base64Encode(CompressData(Text, Gzip));
}

// Feeds the memory block to InflateData through two callbacks. Gzip must match the value used for
// packing, since it selects the window bits. Data must not lie inside Output.
void DecompressData(const void* Data, size_t Size, bool Gzip, TBytes& Output) {
    Output.clear();
    if (Size == 0) return;
    CheckSize(Size);
    const auto* input = static_cast<const Byte*>(Data);
    size_t taken = 0;
    // Hands out the next part of the input, at most Room bytes. Once everything is taken it
    // returns 0, which InflateData reports as an unexpected end when the stream is not complete.
    const auto source = [&](Byte* Buffer, Integer Room) {
        const size_t count = std::min(static_cast<size_t>(Room), Size - taken);
        std::memcpy(Buffer, input + taken, count);
        taken += count;
        return static_cast<Integer>(count);
    };
    const auto sink = [&](const Byte* Piece, Integer Count) { Output.insert(Output.end(), Piece, Piece + Count); };
    // The sink has already appended pieces by the time an error shows up, so a failure clears them
    // rather than leaving a partial result.
    const rtl::TScopeFail clear([&Output]() noexcept { Output.clear(); });
    InflateData(GzipBits(Gzip), source, sink, InflateChunk(Size));
}

TBytes DecompressData(const void* Data, size_t Size, bool Gzip) {
    TBytes output;
    DecompressData(Data, Size, Gzip, output);
    return output;
}

std::string DecompressDataBase64(std::string_view Text, bool Gzip) {
    const TBytes packed = rtl::Base64Decode(Text);
    const TBytes bytes = DecompressData(packed.data(), packed.size(), Gzip);
    return std::string(bytes.begin(), bytes.end());
}

// Pulls packed bytes from Source and pushes unpacked ones to Sink, so memory use stays at the two
// buffers whatever the stream's length. OutChunk must be above 0. Both buffers are reused, so Sink
// must use or copy its piece before it returns. Exceptions from either callback pass through.
void InflateData(int WindowBits, const TInflateSource& Source, const TInflateSink& Sink, Integer OutChunk) {
    z_stream stream{};
    if (inflateInit2(&stream, WindowBits) != Z_OK) throw EZDecompressionError("zlib: inflate can not start");
    // Releases the zlib state on every way out from here on, including exceptions thrown by Source
    // or Sink. It stands after the init check because a failed init leaves nothing to release.
    struct Guard {
        z_stream& S;
        ~Guard() { inflateEnd(&S); }
    } guard{stream};

    TBytes input(8192);
    TBytes output(static_cast<size_t>(OutChunk));
    int code = Z_OK;
    while (code != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const Integer got = Source(input.data(), static_cast<Integer>(input.size()));
            // The loop condition has already ruled out Z_STREAM_END, so a source that runs dry
            // here means the data was cut short.
            if (got <= 0) throw EZDecompressionError("zlib: unexpected end of compressed data");
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        // A full output buffer can mean that zlib holds more, so the same input is continued until
        // a piece comes out short. If one input block unpacks to 40,000 bytes with a 16,384-byte
        // buffer, Sink gets 16,384, 16,384 and 7,232 bytes.
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            code = inflate(&stream, Z_NO_FLUSH);
            // Z_NEED_DICT counts as a failure because no preset dictionary can be supplied through
            // this interface.
            if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR)
                FailInflate(stream, code);
            const size_t produced = output.size() - stream.avail_out;
            if (produced > 0) Sink(output.data(), static_cast<Integer>(produced));
            // Z_BUF_ERROR is harmless when the input is used up: the previous piece filled the
            // buffer exactly and nothing was left to give. The outer loop then fetches more input.
            // With input still waiting it means zlib is stuck.
            if (code == Z_BUF_ERROR && stream.avail_in > 0) FailInflate(stream, code);
        } while (stream.avail_out == 0 && code != Z_STREAM_END);
    }
}

// --- zip --------------------------------------------------------------------------------------

namespace {

// Signatures are kept as numbers whose low byte is stored first, so this one appears in the
// archive as the bytes 50 4B 03 04.
constexpr uint32_t LocalHeaderSignature = 0x04034B50;
constexpr uint32_t CentralHeaderSignature = 0x02014B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint16_t Utf8NamesFlag = 0x0800;
constexpr uint16_t MethodStored = 0;
constexpr uint16_t MethodDeflate = 8;

// Zip fields are little-endian; writing byte by byte gives that order on any host. 0x0800 goes out
// as 00 08.
void Put16(TBytes& Out, uint16_t Value) {
    Out.push_back(static_cast<uint8_t>(Value));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}

void Put32(TBytes& Out, uint32_t Value) {
    Put16(Out, static_cast<uint16_t>(Value));
    Put16(Out, static_cast<uint16_t>(Value >> 16));
}

void PutText(TBytes& Out, std::string_view Text) {
    Out.insert(Out.end(), Text.begin(), Text.end());
}

// Raw deflate data (no zlib wrapper), as zip entries hold it.
TBytes RawDeflate(std::string_view Text) {
    TBytes output(std::max<size_t>(Text.size() + Text.size() / 10 + 267, 256));
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EZCompressionError("zlib: deflate can not start");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Text.data()));
    stream.avail_in = static_cast<uInt>(Text.size());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int code = deflate(&stream, Z_FINISH);
    // The count is saved and the state released before the result is judged, so the throw below
    // leaves nothing open.
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (code != Z_STREAM_END) throw EZCompressionError(std::string("zlib: ") + zError(code));
    output.resize(produced);
    return output;
}

// The DOS time and date of now, as zip headers keep them.
void DosStamp(uint16_t& Time, uint16_t& Date) {
    Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    rtl::DecodeDateTime(rtl::Now(), year, month, day, hour, minute, second, ms);
    Time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
    Date = static_cast<uint16_t>(((year < 1980 ? 0 : year - 1980) << 9) | (month << 5) | day);
}

// Bounds-checked little-endian reads of an archive.
class TZipReader {
public:
    // Keeps a reference, so the archive's bytes must outlive the reader and stay unchanged in
    // size.
    explicit TZipReader(const TBytes& Data) : FData(Data) {}
    // The other readers do no checking: call Has for the range first. It subtracts rather than
    // adding Offset and Count, since a sum of large values could wrap round. With 100 bytes,
    // Offset 90 and Count 46 it compares 46 with 10 and says no.
    bool Has(size_t Offset, size_t Count) const { return Offset <= FData.size() && Count <= FData.size() - Offset; }
    uint16_t U16(size_t Offset) const { return static_cast<uint16_t>(FData[Offset] | (FData[Offset + 1] << 8)); }
    uint32_t U32(size_t Offset) const { return U16(Offset) | (static_cast<uint32_t>(U16(Offset + 2)) << 16); }
    std::string_view Text(size_t Offset, size_t Count) const {
        return {reinterpret_cast<const char*>(FData.data()) + Offset, Count};
    }
    const uint8_t* At(size_t Offset) const { return FData.data() + Offset; }
    size_t Size() const { return FData.size(); }

private:
    const TBytes& FData;
};

// Filled from the central directory, whose sizes and CRC are used even where a local header leaves
// them 0 for a trailing descriptor.
struct TZipEntry {
    uint16_t Method = 0;
    uint32_t Crc = 0;
    size_t PackedSize = 0;
    size_t Size = 0;
    size_t LocalHeader = 0;
};

// The central directory entry of Name; false when the archive cannot be read
// or lacks it.
bool FindEntry(const TZipReader& Zip, std::string_view Name, TZipEntry& Entry) {
    // The end record has 22 fixed bytes; the check also keeps the subtraction below from wrapping.
    if (Zip.Size() < 22) return false;
    // The end record: the last signature within the comment's reach.
    size_t end = Zip.Size() - 22;
    // The archive comment is at most 65,535 bytes long, which bounds the search. Testing end
    // against lowest before the decrement keeps the unsigned offset from passing below 0.
    const size_t lowest = end > 0xFFFF ? end - 0xFFFF : 0;
    while (Zip.U32(end) != EndSignature) {
        if (end == lowest) return false;
        --end;
    }
    const size_t entries = Zip.U16(end + 10);
    size_t offset = Zip.U32(end + 16);
    for (size_t i = 0; i < entries; ++i) {
        // Both the 46 fixed bytes and, further down, the variable part are checked before they are
        // read, so a damaged count, offset or length ends in false instead of a read past the
        // archive.
        if (!Zip.Has(offset, 46) || Zip.U32(offset) != CentralHeaderSignature) return false;
        const size_t nameLength = Zip.U16(offset + 28);
        const size_t skip = nameLength + Zip.U16(offset + 30) + Zip.U16(offset + 32);
        if (!Zip.Has(offset + 46, skip)) return false;
        if (Zip.Text(offset + 46, nameLength) == Name) {
            Entry.Method = Zip.U16(offset + 10);
            Entry.Crc = Zip.U32(offset + 16);
            Entry.PackedSize = Zip.U32(offset + 20);
            Entry.Size = Zip.U32(offset + 24);
            Entry.LocalHeader = Zip.U32(offset + 42);
            return true;
        }
        // The next header follows the fixed part, name, extra field and comment: an 8-byte name
        // with neither of the others moves on by 54.
        offset += 46 + skip;
    }
    return false;
}

} // namespace

// Builds a one-entry archive: local header, name, packed data, central directory entry and end
// record. For an 8-byte name and 100 packed bytes the directory starts at 30 + 8 + 100 = 138,
// takes 46 + 8 = 54 bytes, and with the 22-byte end record the archive has 214.
TBytes ZipString(std::string_view EntryName, std::string_view Text) {
    // 0xFFFFFFFF in a size field marks the Zip64 form, so the largest size taken is one less. The
    // packed size is tested separately because text that does not compress comes out slightly
    // larger.
    if (Text.size() > 0xFFFFFFFEu || EntryName.size() > 0xFFFF)
        throw EArgumentOutOfRangeException("Entry too large for a zip archive");
    const TBytes packed = RawDeflate(Text);
    if (packed.size() > 0xFFFFFFFEu) throw EArgumentOutOfRangeException("Entry too large for a zip archive");
    // The checksum covers the unpacked text, which is what UnZipString compares after inflating.
    const auto crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Text.data()), static_cast<uInt>(Text.size())));
    uint16_t time = 0, date = 0;
    DosStamp(time, date);
    // The local and central headers share these ten fields in the same order, 26 bytes in all, so
    // one writer keeps them equal. Sizes and CRC are known beforehand, hence no descriptor has to
    // follow the data.
    const auto writeCommon = [&](TBytes& Out) {
        Put16(Out, 20);            // version needed: 2.0
        Put16(Out, Utf8NamesFlag); // the name is UTF-8
        Put16(Out, MethodDeflate);
        Put16(Out, time);
        Put16(Out, date);
        Put32(Out, crc);
        Put32(Out, static_cast<uint32_t>(packed.size()));
        Put32(Out, static_cast<uint32_t>(Text.size()));
        Put16(Out, static_cast<uint16_t>(EntryName.size()));
        Put16(Out, 0); // no extra field
    };
    TBytes archive;
    Put32(archive, LocalHeaderSignature);
    writeCommon(archive);
    PutText(archive, EntryName);
    archive.insert(archive.end(), packed.begin(), packed.end());

    const auto directory = static_cast<uint32_t>(archive.size());
    Put32(archive, CentralHeaderSignature);
    Put16(archive, 20); // made by: 2.0
    writeCommon(archive);
    Put16(archive, 0); // comment
    Put16(archive, 0); // disk
    Put16(archive, 0); // internal attributes
    Put32(archive, 0); // external attributes
    Put32(archive, 0); // the local header's offset
    PutText(archive, EntryName);
    const auto directorySize = static_cast<uint32_t>(archive.size() - directory);

    Put32(archive, EndSignature);
    Put16(archive, 0);
    Put16(archive, 0);
    // The entry count is written twice, for this disk and for the whole archive; FindEntry reads
    // the second.
    Put16(archive, 1);
    Put16(archive, 1);
    Put32(archive, directorySize);
    Put32(archive, directory);
    Put16(archive, 0);
    return archive;
}

// Every failure, from a missing entry to a wrong checksum, gives an empty string, the same as an
// entry that is empty. Callers that must tell these apart need another check.
std::string UnZipString(std::string_view EntryName, const TBytes& Archive) {
    const TZipReader zip(Archive);
    TZipEntry entry;
    if (!FindEntry(zip, EntryName, entry)) return {};
    const size_t header = entry.LocalHeader;
    if (!zip.Has(header, 30) || zip.U32(header) != LocalHeaderSignature) return {};
    // The data's start is worked out from the local header's own name and extra lengths, because
    // its extra field may differ from the one in the central directory.
    const size_t data = header + 30 + zip.U16(header + 26) + zip.U16(header + 28);
    if (!zip.Has(data, entry.PackedSize)) return {};
    // Deflate packs at most about 1032 to 1: larger claims are not believed.
    if (entry.Size / 1032 > entry.PackedSize + 1) return {};
    std::string text;
    if (entry.Method == MethodStored) {
        if (entry.PackedSize != entry.Size) return {};
        text.assign(zip.Text(data, entry.Size));
    } else if (entry.Method == MethodDeflate) {
        text.resize(entry.Size);
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
        stream.next_in = const_cast<Bytef*>(zip.At(data));
        stream.avail_in = static_cast<uInt>(entry.PackedSize);
        stream.next_out = reinterpret_cast<Bytef*>(text.data());
        stream.avail_out = static_cast<uInt>(text.size());
        const int code = inflate(&stream, Z_FINISH);
        // The stream must end and also fill exactly the promised size. A longer one stops for lack
        // of room without Z_STREAM_END, and a shorter one fails the length test.
        const bool whole = code == Z_STREAM_END && stream.total_out == entry.Size;
        inflateEnd(&stream);
        if (!whole) return {};
    } else {
        return {};
    }
    const auto crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    if (crc != entry.Crc) return {};
    // Comes after the CRC test, as replacing invalid bytes would change the data the checksum was
    // made for.
    return rtl::ValidUtf8(text);
}

} // namespace pmpUtils
