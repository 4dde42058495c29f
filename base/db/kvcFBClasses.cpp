/*
 * Moves values between the Firebird client's descriptor entries and C++ types, and blobs between
 * the server and memory. A TkvcSQLVAR works on an XSQLVAR: Prepare gives it buffers, the getters
 * convert by the type found there, and the numeric and date setters go through Retype, which
 * changes type, scale and length before the new bytes are stored. A blob entry holds just an id,
 * so its content passes through a TFBBlobStream, which loads a blob whole into FBuffer and writes
 * the buffer out as a new blob in Finalize. UpdateSQLInd keeps the null indicator in step with the
 * nullable flag in sqltype.
 */
#include "base/db/kvcFBClasses.h"

#include "base/db/kvcFBUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

namespace fb = kvcFBHeader;
using kvcFBClasses::FBSqlDef;
using kvcFBUtils::FBRaiseError;

// --- descriptor areas ----------------------------------------------------------

namespace kvcFBClasses {

// Gives the number of bytes to keep, at most MaxBytes, without splitting a character. For "añb"
// (bytes 61 C3 B1 62) and a limit of 2, byte 2 is the continuation B1, so the cut steps back to 1
// and only "a" is kept. Text[MaxBytes] can be read because shorter texts have already returned.
size_t Utf8Cut(std::string_view Text, size_t MaxBytes) {
    if (Text.size() <= MaxBytes) return Text.size();
    size_t cut = MaxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (cut > 0 && (static_cast<uint8_t>(Text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

namespace {

// The length field decides where the name ends, since a name that fills all 32 bytes has no
// terminating zero. Clamping keeps the read inside the field for a negative or larger length.
std::string ReadName(const char* Buffer, short Length) {
    return std::string(Buffer, static_cast<size_t>(std::clamp<short>(Length, 0, 32)));
}

// At most 32 bytes, never the first bytes of a character cut apart.
short WriteName(char* Buffer, std::string_view Name) {
    const std::string_view kept = Name.substr(0, Utf8Cut(Name, 32));
    // Clears the whole field first, so a shorter name leaves no tail of the former one behind it.
    std::memset(Buffer, 0, 32);
    std::memcpy(Buffer, kept.data(), kept.size());
    return static_cast<short>(kept.size());
}

} // namespace

void CleanXSQLVAR(XSQLVAR& Entry) {
    kvcFBUtils::FBFree(Entry.sqldata);
    kvcFBUtils::FBFree(Entry.sqlind);
}

std::string GetSqlName(const XSQLVAR& Entry) { return ReadName(Entry.sqlname, Entry.sqlname_length); }
std::string GetRelName(const XSQLVAR& Entry) { return ReadName(Entry.relname, Entry.relname_length); }
std::string GetOwnName(const XSQLVAR& Entry) { return ReadName(Entry.ownname, Entry.ownname_length); }
std::string GetAliasName(const XSQLVAR& Entry) { return ReadName(Entry.aliasname, Entry.aliasname_length); }
void SetSqlName(XSQLVAR& Entry, std::string_view Name) { Entry.sqlname_length = WriteName(Entry.sqlname, Name); }
void SetRelName(XSQLVAR& Entry, std::string_view Name) { Entry.relname_length = WriteName(Entry.relname, Name); }
void SetOwnName(XSQLVAR& Entry, std::string_view Name) { Entry.ownname_length = WriteName(Entry.ownname, Name); }
void SetAliasName(XSQLVAR& Entry, std::string_view Name) { Entry.aliasname_length = WriteName(Entry.aliasname, Name); }

// Makes the area hold Count entries, whether it is new, growing or shrinking. SQLDA is passed by
// reference because the reallocation may move the area, so pointers to its entries must be taken
// again after the call.
void InitSQLDA(XSQLDA*& SQLDA, int Count, bool Clean) {
    const int oldCount = SQLDA != nullptr ? SQLDA->sqln : 0;
    // When the area shrinks, the buffers of the entries about to be cut off must be freed now, as
    // their pointers are lost with them. Going from 5 entries to 3 cleans entries 3 and 4; when
    // the area grows the loop does not run.
    if (Clean && SQLDA != nullptr)
        for (int i = Count; i < oldCount; ++i)
            CleanXSQLVAR(SQLDA->sqlvar[i]);
    const size_t oldSize = SQLDA != nullptr ? XSQLDA_LENGTH(oldCount) : 0;
    const size_t newSize = XSQLDA_LENGTH(Count);
    kvcFBUtils::FBAlloc(SQLDA, oldSize, newSize, true);
    SQLDA->version = SQLDA_VERSION1;
    // sqln is the number of entries there is room for. Later calls of InitSQLDA and FreeSQLDA take
    // the size of the area from it, so it must match what was allocated.
    SQLDA->sqln = static_cast<ISC_SHORT>(Count);
}

void FreeSQLDA(XSQLDA*& SQLDA, bool Clean) {
    if (SQLDA == nullptr) return;
    // Without Clean only the area itself goes, and the data and indicator buffers stay with
    // whoever else holds their pointers.
    if (Clean)
        for (int i = 0; i < SQLDA->sqln; ++i)
            CleanXSQLVAR(SQLDA->sqlvar[i]);
    kvcFBUtils::FBFree(SQLDA);
}

// --- blob routines -----------------------------------------------------------------

void FBGetBlobInfo(isc_blob_handle* Handle, int32_t& NumSegments, int32_t& MaxSegmentSize, int32_t& TotalSize,
                   int16_t& BlobType) {
    const char items[] = {isc_info_blob_num_segments, isc_info_blob_max_segment, isc_info_blob_total_length,
                          isc_info_blob_type};
    char answer[100] = {};
    ISC_STATUS_ARRAY status{};
    kvcFBUtils::FBCall(fb::isc_blob_info(status, Handle, sizeof items, items, sizeof answer, answer), status, true);
    // The answer is a run of clusters: one item byte, a 2-byte length with the low byte first,
    // then the value in that many bytes. A 4-byte value therefore moves i on by 7. The items are
    // told apart by their byte, so their order does not matter, and an output whose item is absent
    // keeps the caller's value.
    for (size_t i = 0; i + 3 <= sizeof answer && answer[i] != isc_info_end;) {
        const short length = static_cast<short>(fb::isc_vax_integer(answer + i + 1, 2));
        // Stops at a cluster that would reach past the answer buffer, before its value is read.
        if (i + 3 + static_cast<size_t>(length) > sizeof answer) break;
        const ISC_LONG value = fb::isc_vax_integer(answer + i + 3, length);
        switch (answer[i]) {
        case isc_info_blob_num_segments: NumSegments = value; break;
        case isc_info_blob_max_segment: MaxSegmentSize = value; break;
        case isc_info_blob_total_length: TotalSize = value; break;
        case isc_info_blob_type: BlobType = static_cast<int16_t>(value); break;
        default: break;
        }
        i += 3 + static_cast<size_t>(length);
    }
}

void FBReadBlob(isc_blob_handle* Handle, char* Buffer, int32_t Size) {
    int32_t done = 0;
    while (done < Size) {
        // The request length is an unsigned short, so one call cannot ask for a whole large blob.
        // With segments at least that long, 70000 bytes come as 32768, 32768 and 4464.
        const unsigned short request = static_cast<unsigned short>(std::min<int32_t>(Size - done, 32768));
        unsigned short got = 0;
        ISC_STATUS_ARRAY status{};
        const ISC_STATUS result = fb::isc_get_segment(status, Handle, &got, request, Buffer + done);
        // isc_segment: a segment that did not fit the request, which is normal.
        if (result > 0 && status[1] != isc_segment) FBRaiseError(status);
        if (got == 0 && result != 0 && status[1] != isc_segment) break;
        // Moves on by what arrived, not by what was asked for, since a call returns at most one
        // segment and segments may be shorter than the request.
        done += got;
    }
}

// Splits the bytes into segments of at most 16384, as a segment's length is an unsigned short. For
// 40000 bytes they are 16384, 16384 and 7232 long; a Size of 0 writes no segment.
void FBWriteBlob(isc_blob_handle* Handle, const char* Buffer, int32_t Size) {
    constexpr int32_t segment = 16384;
    for (int32_t done = 0; done < Size; done += segment) {
        ISC_STATUS_ARRAY status{};
        const unsigned short length = static_cast<unsigned short>(std::min(segment, Size - done));
        kvcFBUtils::FBCall(fb::isc_put_segment(status, Handle, length, Buffer + done), status, true);
    }
}

} // namespace kvcFBClasses

// --- blob stream ----------------------------------------------------------------

TFBBlobStream::~TFBBlobStream() {
    // The status is ignored because a destructor must not raise. Finalize is not called here, so
    // the owner has to call it, or CloseBlob, before the stream goes, if the written bytes are to
    // reach the server.
    if (FHandle != 0) {
        ISC_STATUS_ARRAY status{};
        (void)fb::isc_close_blob(status, &FHandle);
    }
}

// Only marks the stream as not loaded; the next access that needs the content opens the new blob.
// Bytes written for the former id and not yet finalized are not saved by this.
void TFBBlobStream::SetBlobID(const ISC_QUAD& Value) {
    FBlobID = Value;
    FBlobInitialized = false;
}

void TFBBlobStream::SetMode(TBlobStreamMode Value) {
    FMode = Value;
    FBlobInitialized = false;
}

void TFBBlobStream::CheckReadable() const {
    if (FMode == bmWrite) FBRaiseError(fbceBlobCannotBeRead);
}

void TFBBlobStream::CheckWritable() const {
    if (FMode == bmRead) FBRaiseError(fbceBlobCannotBeWritten);
}

// Loads or starts the blob on first use, which lets mode and id be set in any order beforehand.
// Write mode starts an empty blob even when an id is set, read mode opens the id, and read-write
// mode opens an id that is not zero and starts empty otherwise.
void TFBBlobStream::EnsureBlobInitialized() {
    if (FBlobInitialized) return;
    const bool zeroID = FBlobID.gds_quad_high == 0 && FBlobID.gds_quad_low == 0;
    if (FMode == bmWrite || (FMode == bmReadWrite && zeroID))
        CreateBlob();
    else
        OpenBlob();
    // Set last, so that an open that raised is tried again on the next access.
    FBlobInitialized = true;
}

// Reads the whole blob into FBuffer and closes it on the server at once. Reads and seeks then work
// in memory and need no open handle.
void TFBBlobStream::OpenBlob() {
    CheckReadable();
    ISC_STATUS_ARRAY status{};
    kvcFBUtils::FBCall(fb::isc_open_blob2(status, FDBHandle, FTRHandle, &FHandle, &FBlobID, 0, nullptr), status, true);
    {
        // Closes the blob when reading its size or content raises. The handle is zeroed whatever
        // the close returns, so the destructor does not close it a second time. The guard ends
        // with the inner block, which keeps it away from the regular close below.
        const rtl::TScopeFail closeBlob([this]() noexcept {
            ISC_STATUS_ARRAY ignored{};
            (void)fb::isc_close_blob(ignored, &FHandle);
            FHandle = 0;
        });
        GetBlobInfo();
        kvcFBClasses::FBReadBlob(&FHandle, FBuffer.data(), static_cast<int32_t>(FBuffer.size()));
    }
    kvcFBUtils::FBCall(fb::isc_close_blob(status, &FHandle), status, true);
    FHandle = 0;
}

// Sizes FBuffer to the blob's total length, so it must run before FBReadBlob, which fills exactly
// the size the buffer has.
void TFBBlobStream::GetBlobInfo() {
    int32_t total = 0;
    kvcFBClasses::FBGetBlobInfo(&FHandle, FBlobNumSegments, FBlobMaxSegmentSize, total, FBlobType);
    SetSize(total);
}

// Makes no call to the server: it only empties the id and the buffer. The blob itself is created
// in Finalize, when the content is complete.
void TFBBlobStream::CreateBlob() {
    CheckWritable();
    FBlobID = {};
    SetSize(0);
}

// Does nothing for a read-only stream or one that was never used. Otherwise the whole buffer goes
// into a newly created blob, because a stored Firebird blob is not changed in place.
void TFBBlobStream::Finalize() {
    if (!FBlobInitialized || FMode == bmRead) return;
    ISC_STATUS_ARRAY status{};
    // FBlobID receives the id of the new blob here. Whoever stores the id in a row must read it
    // after this call, since the former id still stands for the old content.
    kvcFBUtils::FBCall(fb::isc_create_blob2(status, FDBHandle, FTRHandle, &FHandle, &FBlobID, 0, nullptr), status,
                       true);
    kvcFBClasses::FBWriteBlob(&FHandle, FBuffer.data(), static_cast<int32_t>(FBuffer.size()));
    kvcFBUtils::FBCall(fb::isc_close_blob(status, &FHandle), status, true);
    FHandle = 0;
    FModified = false;
}

// Finalize normally leaves no handle open, so the close below is for one that is still set
// afterwards.
void TFBBlobStream::CloseBlob() {
    Finalize();
    if (FHandle != 0) {
        ISC_STATUS_ARRAY status{};
        kvcFBUtils::FBCall(fb::isc_close_blob(status, &FHandle), status, true);
        FHandle = 0;
    }
}

void TFBBlobStream::Cancel() {
    if (!FBlobInitialized || FMode == bmRead) return;
    if (FModified) OpenBlob();
    FModified = false;
}

int32_t TFBBlobStream::Read(void* Buffer, int32_t Count) {
    CheckReadable();
    EnsureBlobInitialized();
    const int64_t size = static_cast<int64_t>(FBuffer.size());
    // A position before the start or at or beyond the end reads nothing and returns 0, as Seek
    // accepts such positions without complaint.
    if (Count <= 0 || FPosition >= size || FPosition < 0) return 0;
    const int32_t copied = static_cast<int32_t>(std::min<int64_t>(Count, size - FPosition));
    std::memcpy(Buffer, FBuffer.data() + FPosition, static_cast<size_t>(copied));
    FPosition += copied;
    return copied;
}

int32_t TFBBlobStream::Write(const void* Buffer, int32_t Count) {
    CheckWritable();
    EnsureBlobInitialized();
    if (Count > 0) {
        // Grows the buffer when the write passes its end. After a seek beyond the end the gap is
        // filled with zero bytes: position 10 in a 4-byte buffer leaves bytes 4 to 9 zero.
        if (FPosition + Count > static_cast<int64_t>(FBuffer.size())) FBuffer.resize(FPosition + Count);
        std::memcpy(FBuffer.data() + FPosition, Buffer, static_cast<size_t>(Count));
        FPosition += Count;
        FModified = true;
    }
    return Count;
}

// Loads the blob first, because soEnd counts from the size of the buffer: Offset -2 in a 10-byte
// blob gives position 8.
int64_t TFBBlobStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    EnsureBlobInitialized();
    switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = static_cast<int64_t>(FBuffer.size()) + Offset; break;
    }
    return FPosition;
}

void TFBBlobStream::SetSize(int64_t NewSize) {
    if (NewSize <= 0) {
        // Swapping with an empty string releases the memory, which clear() need not do.
        std::string().swap(FBuffer);
        return;
    }
    FBuffer.resize(static_cast<size_t>(NewSize));
}

void TFBBlobStream::LoadFromStream(TStream& Stream) {
    CheckWritable();
    EnsureBlobInitialized();
    // Rewinds the source, so all of it is taken wherever its position was. Its content replaces
    // the whole buffer rather than being written at FPosition.
    Stream.SetPosition(0);
    SetSize(Stream.Size());
    if (!FBuffer.empty()) Stream.ReadBuffer(FBuffer.data(), static_cast<int32_t>(FBuffer.size()));
    FModified = true;
}

void TFBBlobStream::LoadFromFile(const std::string& Name) {
    TFileStream file(Name, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TFBBlobStream::SaveToStream(TStream& Stream) {
    CheckReadable();
    EnsureBlobInitialized();
    // The stream's own position goes back to the start and stays there, although the whole buffer
    // is written in one piece and does not depend on it.
    FPosition = 0;
    if (!FBuffer.empty()) Stream.WriteBuffer(FBuffer.data(), static_cast<int32_t>(FBuffer.size()));
}

void TFBBlobStream::SaveToFile(const std::string& Name) {
    TFileStream file(Name, fmCreate);
    SaveToStream(file);
}

namespace kvcFBClasses {

std::string FBGetBlob(isc_db_handle DBHandle, isc_tr_handle TRHandle, ISC_QUAD BlobID) {
    FB_BLOB_STREAM stream = fb::Bopen(&BlobID, DBHandle, TRHandle, "R");
    if (stream == nullptr) FBRaiseError(fbceBlobCannotBeRead);
    std::string bytes;
    // The blob's length is not asked for, so the string starts with room for 1024 bytes and grows
    // while the loop reads.
    bytes.reserve(1024);
    for (int c = getb(stream); c != EOF; c = getb(stream))
        bytes += static_cast<char>(c);
    (void)fb::BLOB_close(stream);
    return bytes;
}

// Takes the next byte from the stream's buffer and asks the client to refill it only when the
// count is used up. The cast to uint8_t keeps byte 0xFF at 255, so it is not mistaken for EOF,
// which ends the loop in FBGetBlob.
int getb(FB_BLOB_STREAM Stream) {
    if (--Stream->bstr_cnt >= 0) return static_cast<uint8_t>(*Stream->bstr_ptr++);
    return fb::BLOB_get(Stream);
}

// Puts the byte in the stream's buffer, and calls the client when the buffer is full or a line
// ends. putbx differs only in not treating a line feed specially, which suits binary content.
int putb(char C, FB_BLOB_STREAM Stream) {
    if (C == '\n' || --Stream->bstr_cnt == 0) return fb::BLOB_put(C, Stream);
    return static_cast<uint8_t>(*Stream->bstr_ptr++ = C);
}

int putbx(char C, FB_BLOB_STREAM Stream) {
    if (--Stream->bstr_cnt == 0) return fb::BLOB_put(C, Stream);
    return static_cast<uint8_t>(*Stream->bstr_ptr++ = C);
}

} // namespace kvcFBClasses

// --- SQL variable ---------------------------------------------------------------

namespace {

// Being marked noreturn, it can end the default branch of a switch in a method that returns a
// value.
[[noreturn]] void RaiseConversion() {
    FBRaiseError(fbceInvalidDataConversion);
}

// Copies the bytes instead of casting the pointer, because the data buffer is a plain char array
// with no promise about the alignment of T. The caller must pick the T that matches the entry's
// type, as nothing here checks the size.
template <typename T> T Load(const char* Data) {
    T value;
    std::memcpy(&value, Data, sizeof value);
    return value;
}

template <typename T> void Store(char* Data, T Value) {
    std::memcpy(Data, &Value, sizeof Value);
}

// The size of the data buffer an entry of this type and length needs.
int DataSize(short Def, short Length) {
    // SQL_VARYING data starts with a 2-byte length that sqllen does not count, so VARCHAR(10) in a
    // one-byte character set needs 12 bytes. The minimum of 1 gives an entry of length 0 a buffer
    // too.
    return Def == SQL_VARYING ? Length + 2 : std::max<int>(Length, 1);
}

std::string Hex(std::string_view Bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(Bytes.size() * 2);
    for (const char c : Bytes) {
        text += digits[static_cast<uint8_t>(c) >> 4];
        text += digits[static_cast<uint8_t>(c) & 15];
    }
    return text;
}

std::string FromHex(std::string_view Text) {
    // Two digits make one byte, so an odd number of them cannot be a whole value.
    if (Text.size() % 2 != 0) RaiseConversion();
    std::string bytes;
    for (size_t i = 0; i < Text.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = Text[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) RaiseConversion();
            // For "4A" value goes from 0 to 4 and then to 4 * 16 + 10 = 74, the byte of "J".
            value = value * 16 + digit;
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

constexpr ISC_TIME UnitsPerSecond = ISC_TIME_SECONDS_PRECISION;
constexpr ISC_TIME UnitsPerDay = 86400 * UnitsPerSecond;

// A time of day in the client's units (1/10000 s) from its parts.
ISC_TIME TimeUnits(int Hour, int Minute, int Second, ISC_TIME Fraction) {
    // For 12:34:56 with a fraction of 7891 the seconds are 45296, which gives 452967891 units.
    return static_cast<ISC_TIME>((Hour * 60 + Minute) * 60 + Second) * UnitsPerSecond + Fraction;
}

// Time is the client's units of the day, or none.
TDateTime FromTm(const std::tm& Date, bool WithDate, const ISC_TIME* Time) {
    TDateTime date = 0;
    TDateTime time = 0;
    try {
        // A tm counts years from 1900 and months from 0, hence the corrections here and their
        // opposites in ToTm. An impossible date or time makes the encoder raise, and the handler
        // below turns that into the same conversion error the getters raise elsewhere.
        if (WithDate) date = rtl::EncodeDate(Date.tm_year + 1900, Date.tm_mon + 1, Date.tm_mday);
        if (Time != nullptr) {
            const ISC_TIME seconds = *Time / UnitsPerSecond;
            time = rtl::EncodeTime(static_cast<Word>(seconds / 3600), static_cast<Word>(seconds / 60 % 60),
                                   static_cast<Word>(seconds % 60),
                                   static_cast<Word>(*Time % UnitsPerSecond / (UnitsPerSecond / 1000)));
        }
    } catch (const Exception&) {
        RaiseConversion();
    }
    // A TDateTime before 1899-12-30 has a negative day number while its fraction still counts
    // forward from midnight, so the time is subtracted. 1899-12-29 06:00 is day -1 and time 0.25,
    // which gives -1.25; adding would give -0.75, another day.
    return date < 0 ? date - time : date + time;
}

// The date of Value as the client's calendar parts, and its time of day in
// the client's units (milliseconds kept).
std::tm ToTm(TDateTime Value, ISC_TIME* Time = nullptr) {
    Word year, month, day, hour, minute, second, ms;
    rtl::DecodeDateTime(Value, year, month, day, hour, minute, second, ms);
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    // One millisecond is 10 units, so 123 ms become 1230. FromTm divides by the same factor, and a
    // stored fraction of 1234 comes back as 123 ms.
    if (Time != nullptr) *Time = TimeUnits(hour, minute, second, static_cast<ISC_TIME>(ms) * (UnitsPerSecond / 1000));
    return date;
}

// A date, time or timestamp text: "yyyy-mm-dd", "hh:nn[:ss[.fraction]]",
// or both with a blank or "T" between them.
struct TDateText {
    bool HasDate = false;
    bool HasTime = false;
    std::tm Date{};
    ISC_TIME Time = 0;
};

// Reads exactly Digits decimal digits. The text moves on only when all of them are there, so a
// failed attempt leaves it for another reader.
bool ReadNumber(std::string_view& Text, size_t Digits, int& Value) {
    if (Text.size() < Digits) return false;
    Value = 0;
    for (size_t i = 0; i < Digits; ++i) {
        if (Text[i] < '0' || Text[i] > '9') return false;
        Value = Value * 10 + (Text[i] - '0');
    }
    Text.remove_prefix(Digits);
    return true;
}

bool ReadChar(std::string_view& Text, char C) {
    if (Text.empty() || Text.front() != C) return false;
    Text.remove_prefix(1);
    return true;
}

bool ReadIsoDate(std::string_view& Text, std::tm& Date) {
    int year = 0, month = 0, day = 0;
    if (!ReadNumber(Text, 4, year) || !ReadChar(Text, '-') || !ReadNumber(Text, 2, month) || !ReadChar(Text, '-') ||
        !ReadNumber(Text, 2, day))
        return false;
    TDateTime check;
    // Checks the day against its month and year, so 2024-02-30 is refused here and never reaches
    // the client's encoder.
    if (!rtl::TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), check))
        return false;
    // The fields not set below, such as the hour, become zero, whatever the caller's tm held.
    Date = std::tm{};
    Date.tm_year = year - 1900;
    Date.tm_mon = month - 1;
    Date.tm_mday = day;
    return true;
}

// Digits of the fraction beyond the client's four are dropped.
bool ReadIsoTime(std::string_view& Text, ISC_TIME& Time) {
    int hour = 0, minute = 0, second = 0;
    if (!ReadNumber(Text, 2, hour) || !ReadChar(Text, ':') || !ReadNumber(Text, 2, minute)) return false;
    ISC_TIME fraction = 0;
    if (ReadChar(Text, ':')) {
        if (!ReadNumber(Text, 2, second)) return false;
        if (ReadChar(Text, '.')) {
            size_t digits = 0;
            // The first digit weighs 1000 units, the next 100, then 10 and 1. ".5" gives 5000 and
            // ".12345" gives 1234, as unit has become 0 by the fifth digit, which is still taken
            // off the text.
            for (ISC_TIME unit = UnitsPerSecond / 10; !Text.empty() && Text.front() >= '0' && Text.front() <= '9';
                 unit /= 10, ++digits) {
                fraction += static_cast<ISC_TIME>(Text.front() - '0') * unit;
                Text.remove_prefix(1);
            }
            // A point with no digit after it is refused rather than read as a zero fraction.
            if (digits == 0) return false;
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    Time = TimeUnits(hour, minute, second, fraction);
    return true;
}

bool ReadDateText(std::string_view Text, TDateText& Value) {
    Value = TDateText{};
    std::string_view rest = Text;
    // Tries the date first. In "12:30" the third character is no digit, so ReadNumber fails
    // without taking anything and ReadIsoTime below gets the whole text.
    if (ReadIsoDate(rest, Value.Date)) {
        Value.HasDate = true;
        if (rest.empty()) return true;
        if (!ReadChar(rest, ' ') && !ReadChar(rest, 'T')) return false;
    }
    if (!ReadIsoTime(rest, Value.Time)) return false;
    Value.HasTime = true;
    // Text left over after the time, such as a zone, makes the whole reading fail, so the caller
    // can try another format.
    return rest.empty();
}

std::string DateText(const std::tm& Date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", Date.tm_year + 1900, Date.tm_mon + 1, Date.tm_mday);
    return text;
}

// "hh:nn:ss", with the fraction of the second when there is one.
std::string TimeText(ISC_TIME Time) {
    const ISC_TIME seconds = Time / UnitsPerSecond;
    char text[24];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    std::string result = text;
    if (const ISC_TIME fraction = Time % UnitsPerSecond; fraction != 0) {
        // Four digits with leading zeros keep the place value: 500 units are ".0500", which
        // becomes ".05" once the trailing zeros are cut.
        std::snprintf(text, sizeof text, ".%04u", fraction);
        result += text;
        result.erase(result.find_last_not_of('0') + 1);
    }
    return result;
}

const char* DateTypeName(short Def) {
    return Def == SQL_TYPE_DATE ? "DATE" : Def == SQL_TYPE_TIME ? "TIME" : "TIMESTAMP";
}

} // namespace

// Frees the data buffer but not the entry, which belongs to the descriptor area. The pointer is
// set to null because a later clean-up of that area would otherwise free the buffer again.
TkvcSQLVAR::~TkvcSQLVAR() {
    if (FXSQLVAR != nullptr) {
        std::free(FXSQLVAR->sqldata);
        FXSQLVAR->sqldata = nullptr;
    }
}

// Blob access needs both a database and a transaction. Only the pointers are tested here; whether
// the handles they lead to are valid shows in the client call.
void TkvcSQLVAR::CheckHandles() const {
    if (FDBHandle == nullptr || FTRHandle == nullptr)
        throw EFBClientError(static_cast<Integer>(fbceUnknownError), "Handles not opened");
}

Integer TkvcSQLVAR::SqlPrecision() const {
    switch (SqlDef()) {
    case SQL_LONG: return 9;
    case SQL_SHORT: return 4;
    case SQL_INT64:
    case SQL_INT128: return 18;
    default: return 0;
    }
}

// Readies an entry that the server has described: it notes the length of a text, allocates a data
// buffer if there is none and makes the indicator match the nullable flag.
void TkvcSQLVAR::Prepare() {
    const short def = SqlDef();
    // Remembers the described length, because sqllen is overwritten by the length of each value
    // written. SetTextBytes cuts to this limit and SetAsGUID uses it to recognise a 16-byte
    // column; 0 means no limit.
    FMaxLen = def == SQL_VARYING || def == SQL_TEXT ? FXSQLVAR->sqllen : 0;
    if (FXSQLVAR->sqldata == nullptr) {
        switch (def) {
        case SQL_VARYING:
        case SQL_TEXT: case SQL_DOUBLE: case SQL_FLOAT: case SQL_LONG: case SQL_SHORT: case SQL_TIMESTAMP:
        case SQL_BLOB: case SQL_D_FLOAT: case SQL_ARRAY: case SQL_QUAD: case SQL_TYPE_TIME: case SQL_TYPE_DATE:
        case SQL_INT64: case SQL_INT128: case SQL_BOOLEAN:
        // "? is null": a parameter whose type the server cannot tell.
        case SQL_NULL:
            UpdateData(0, DataSize(def, FXSQLVAR->sqllen));
            break;
        default:
            // A type not listed has no known buffer size, so it is refused here, before a fetch
            // could write to it.
            FBRaiseError(fbceUnknownSQLDataType, {Integer(def)});
        }
    }
    UpdateSQLInd();
}

// Negative sizes become 0, since a conversion to size_t would turn them into huge ones.
void TkvcSQLVAR::UpdateData(int OldSize, int NewSize) {
    kvcFBUtils::FBAlloc(FXSQLVAR->sqldata, static_cast<size_t>(std::max(OldSize, 0)),
                        static_cast<size_t>(std::max(NewSize, 0)), true);
}

// Keeps one rule: an indicator exists only while the entry is nullable. It must be called after
// any change of the flag in sqltype. A new indicator starts at 0, meaning not null.
void TkvcSQLVAR::UpdateSQLInd() {
    if (IsNullable()) {
        if (FXSQLVAR->sqlind == nullptr) FXSQLVAR->sqlind = static_cast<short*>(std::calloc(1, sizeof(short)));
    } else if (FXSQLVAR->sqlind != nullptr) {
        std::free(FXSQLVAR->sqlind);
        FXSQLVAR->sqlind = nullptr;
    }
}

// The indicator counts only if the entry is nullable; -1 is the client's mark for null.
bool TkvcSQLVAR::IsNull() const {
    return IsNullable() && FXSQLVAR->sqlind != nullptr && *FXSQLVAR->sqlind == -1;
}

// Setting null on an entry that is not nullable makes it nullable first, so that there is an
// indicator to hold the -1. Clearing null on such an entry changes nothing, and FModified stays as
// it was.
void TkvcSQLVAR::SetIsNull(bool Value) {
    if (Value) {
        if (!IsNullable()) {
            FXSQLVAR->sqltype |= 1;
            UpdateSQLInd();
        }
        *FXSQLVAR->sqlind = -1;
        FModified = true;
    } else if (IsNullable() && FXSQLVAR->sqlind != nullptr) {
        *FXSQLVAR->sqlind = 0;
        FModified = true;
    }
}

void TkvcSQLVAR::SetIsNullable(bool Value) {
    if (Value == IsNullable()) return;
    // The lowest bit of sqltype is the nullable flag and the other bits are the type, so only that
    // bit may change.
    FXSQLVAR->sqltype = static_cast<short>(Value ? FXSQLVAR->sqltype | 1 : FXSQLVAR->sqltype & ~1);
    UpdateSQLInd();
}

// Unlike SetIsNull(false) it leaves FModified alone, as it is only one step of a setter.
void TkvcSQLVAR::ClearNull() {
    if (IsNullable() && FXSQLVAR->sqlind != nullptr) *FXSQLVAR->sqlind = 0;
}

// --- reading ---------------------------------------------------------------------

namespace {

constexpr short CharsetUtf8 = 4;
constexpr short BytesPerUtf8Char = 4;

// A CHAR(n) value in UTF-8 comes padded with blanks to 4n bytes: its n
// characters are the value with the padding that n characters take.
std::string_view Utf8Chars(std::string_view Bytes, size_t Count) {
    // Walks over Count characters and returns the bytes they took. CHAR(3) holding "añb" arrives
    // as 12 bytes; its 3 characters take 1 + 2 + 1, so the first 4 bytes are the value and the
    // other 8 are padding.
    size_t position = 0;
    for (size_t chars = 0; chars < Count && position < Bytes.size(); ++chars)
        (void)rtl::Utf8DecodeOrByte(Bytes, position);
    return Bytes.substr(0, position);
}

// The bytes of a text entry: SQL_TEXT its length, SQL_VARYING after its
// 2-byte length.
std::string_view TextBytes(const XSQLVAR& Entry) {
    if (FBSqlDef(Entry.sqltype) == SQL_TEXT) {
        const std::string_view bytes(Entry.sqldata, static_cast<size_t>(Entry.sqllen));
        // The low byte of a text entry's subtype is the character set and the byte above it the
        // collation, hence the mask. The length in characters is the byte length divided by 4, the
        // most a UTF-8 character takes.
        if ((Entry.sqlsubtype & 0xFF) == CharsetUtf8) return Utf8Chars(bytes, bytes.size() / BytesPerUtf8Char);
        return bytes;
    }
    const short length = Load<short>(Entry.sqldata);
    // The length prefix is data, so it is held between 0 and sqllen to keep the view inside the
    // buffer.
    return {Entry.sqldata + 2, static_cast<size_t>(std::clamp<int>(length, 0, Entry.sqllen))};
}

// Subtype 1 of a text entry is the character set OCTETS, whose bytes are not text. The getters
// therefore give it as hexadecimal digits or as a byte array.
bool IsOctets(const XSQLVAR& Entry) {
    return Entry.sqlsubtype == 1;
}

} // namespace

// Gives the stored integer without applying the scale: NUMERIC(9,2) 123.45 is held as 12345 with
// scale -2 and comes back as 12345. Callers apply SqlScale themselves.
Int64 TkvcSQLVAR::ScaledInteger() const {
    const char* data = FXSQLVAR->sqldata;
    switch (SqlDef()) {
    case SQL_SHORT: return Load<int16_t>(data);
    case SQL_LONG: return Load<int32_t>(data);
    case SQL_INT64: return Load<int64_t>(data);
    case SQL_INT128: {
        // The whole 16 bytes; a value beyond 64 bits cannot be given as one.
        const __int128 value = Load<__int128>(data);
        if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
            RaiseConversion();
        return static_cast<Int64>(value);
    }
    default: RaiseConversion();
    }
}

// Every call opens the blob on the server and reads it whole, so a caller that needs the bytes
// twice should keep them.
std::string TkvcSQLVAR::BlobBytes() const {
    std::unique_ptr<TFBBlobStream> stream = CreateReadBlobSteam();
    stream->EnsureBlobInitialized();
    return stream->Bytes();
}

// Passes the integer at its full width with its scale, so the text is exact even where
// ScaledInteger would refuse a value beyond 64 bits.
std::string TkvcSQLVAR::ScaledText() const {
    const char* data = FXSQLVAR->sqldata;
    switch (SqlDef()) {
    case SQL_SHORT: return kvcFBUtils::FBScaledText(Load<int16_t>(data), SqlScale());
    case SQL_LONG: return kvcFBUtils::FBScaledText(Load<int32_t>(data), SqlScale());
    case SQL_INT64: return kvcFBUtils::FBScaledText(Load<int64_t>(data), SqlScale());
    case SQL_INT128: return kvcFBUtils::FBScaledText(Load<__int128>(data), SqlScale());
    default: RaiseConversion();
    }
}

// Tells whether the value can be held exactly as a Currency, a 64-bit count of ten-thousandths.
// More than four decimals do not fit, and neither does a value that overflows when it is brought
// to four.
bool TkvcSQLVAR::FitsCurrency() const {
    const short scale = SqlScale();
    if (scale < -4) return false;
    __int128 value = 0;
    const char* data = FXSQLVAR->sqldata;
    switch (SqlDef()) {
    case SQL_SHORT: value = Load<int16_t>(data); break;
    case SQL_LONG: value = Load<int32_t>(data); break;
    case SQL_INT64: value = Load<int64_t>(data); break;
    case SQL_INT128: value = Load<__int128>(data); break;
    default: return false;
    }
    if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min()) return false;
    auto raw = static_cast<int64_t>(value);
    // Multiplies by 10 for each decimal missing from four. Scale -2 needs two steps, so 12345
    // becomes 1234500, which is 123.45; a stored 10^17 at that scale would become 10^19, beyond 64
    // bits, and is refused.
    for (int n = scale + 4; n > 0; --n)
        if (__builtin_mul_overflow(raw, int64_t{10}, &raw)) return false;
    return true;
}

// A value a currency or a 64-bit integer cannot hold exactly comes as its
// exact decimal text, never as a wrapped-around number.
Variant TkvcSQLVAR::ByScale() const {
    const short scale = SqlScale();
    if (scale == 0) {
        if (SqlDef() == SQL_INT128) {
            const __int128 value = Load<__int128>(FXSQLVAR->sqldata);
            if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
                return Variant(ScaledText());
        }
        return Variant(ScaledInteger());
    }
    // The order of the tests matters: beyond four decimals the value goes to a double, and
    // FitsCurrency, which also answers false for that scale, is left to catch only values that are
    // too large.
    if (scale < -4) return Variant(GetAsDouble());
    if (!FitsCurrency()) return Variant(ScaledText());
    return Variant(GetAsCurrency());
}

// The text does not depend on the user's format for dates, times and scaled numbers: they come as
// ISO text or exact decimals. A null gives an empty string, so callers that must tell it from an
// empty text have to ask IsNull.
std::string TkvcSQLVAR::GetAsString() const {
    if (IsNull()) return {};
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: {
        const std::string_view bytes = TextBytes(*FXSQLVAR);
        return IsOctets(*FXSQLVAR) ? Hex(bytes) : std::string(bytes);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_FLOAT: return rtl::FloatToStr(GetAsDouble());
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    case SQL_INT128: return ScaledText();
    case SQL_TIMESTAMP: {
        const auto stamp = Load<ISC_TIMESTAMP>(FXSQLVAR->sqldata);
        std::tm date{};
        fb::isc_decode_sql_date(&stamp.timestamp_date, &date);
        return DateText(date) + " " + TimeText(stamp.timestamp_time);
    }
    case SQL_TYPE_DATE: {
        std::tm date{};
        fb::isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(FXSQLVAR->sqldata), &date);
        return DateText(date);
    }
    case SQL_TYPE_TIME: return TimeText(Load<ISC_TIME>(FXSQLVAR->sqldata));
    case SQL_BLOB: return BlobBytes();
    case SQL_ARRAY: return "[Array]";
    case SQL_BOOLEAN: return GetAsBoolean() ? "True" : "False";
    default: RaiseConversion();
    }
}

std::string TkvcSQLVAR::GetAsStrip() const {
    std::string text = GetAsString();
    // For a text of blanks only find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string TkvcSQLVAR::GetAsHex() const {
    if (IsNull()) return {};
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: return Hex(TextBytes(*FXSQLVAR));
    case SQL_BLOB: return Hex(BlobBytes());
    // Other types give the digits of their text, not of their stored bytes: the integer 10 becomes
    // "3130".
    default: return Hex(GetAsString());
    }
}

// Blob subtype 1 is text; a blob of another subtype is shown as hexadecimal digits, which
// SetAsText turns back into bytes.
std::string TkvcSQLVAR::GetAsText() const {
    if (!IsNull() && SqlDef() == SQL_BLOB && FXSQLVAR->sqlsubtype != 1) return GetAsHex();
    return GetAsString();
}

Int64 TkvcSQLVAR::GetAsInt64() const {
    if (IsNull()) return 0;
    const char* data = FXSQLVAR->sqldata;
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: {
        Int64 value = 0;
        // Trimmed because a CHAR value comes padded with blanks to its full length.
        if (!rtl::TryStrToInt64(rtl::Trim(TextBytes(*FXSQLVAR)), value)) RaiseConversion();
        return value;
    }
    case SQL_DOUBLE:
    // The cast drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
    case SQL_D_FLOAT: return static_cast<Int64>(Load<double>(data));
    case SQL_FLOAT: return static_cast<Int64>(Load<float>(data));
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    case SQL_INT128: return kvcFBUtils::FBScaleInt64(ScaledInteger(), SqlScale());
    case SQL_BOOLEAN: return data[0] == 1 ? 1 : 0;
    default: RaiseConversion();
    }
}

Integer TkvcSQLVAR::GetAsLong() const {
    if (IsNull()) return 0;
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: {
        Integer value = 0;
        if (!rtl::TryStrToInt(rtl::Trim(TextBytes(*FXSQLVAR)), value)) RaiseConversion();
        return value;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    // Gives the first four bytes as the client stores them: the day number of a date or timestamp,
    // or the units of the day of a time. It is not a conversion of a TDateTime.
    case SQL_TYPE_TIME: return Load<int32_t>(FXSQLVAR->sqldata);
    default: return static_cast<Integer>(GetAsInt64());
    }
}

double TkvcSQLVAR::GetAsDouble() const {
    if (IsNull()) return 0;
    const char* data = FXSQLVAR->sqldata;
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: {
        double value = 0;
        if (!rtl::TryStrToFloat(rtl::Trim(TextBytes(*FXSQLVAR)), value)) RaiseConversion();
        return value;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Load<double>(data);
    case SQL_FLOAT: return Load<float>(data);
    case SQL_INT128:
        if (SqlScale() != 0) {
            // Converts the full 16 bytes, as ScaledInteger would refuse a value beyond 64 bits.
            // The scale is a negative power of ten, so 12345 with scale -2 is multiplied by 0.01.
            const double value = static_cast<double>(Load<__int128>(data));
            return value * std::pow(10.0, SqlScale());
        }
        return static_cast<double>(ScaledInteger());
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64: return kvcFBUtils::FBScaleDouble(ScaledInteger(), SqlScale());
    case SQL_BOOLEAN: return static_cast<double>(GetAsInt64());
    default: RaiseConversion();
    }
}

Currency TkvcSQLVAR::GetAsCurrency() const {
    if (IsNull()) return Currency();
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: {
        Currency value;
        if (!rtl::TryStrToCurr(rtl::Trim(TextBytes(*FXSQLVAR)), value)) RaiseConversion();
        return value;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_FLOAT: {
        // Rounds to the nearest ten-thousandth instead of cutting: 1.23456 becomes 12345.6, then
        // 12346, which is 1.2346.
        const double raw = std::nearbyint(GetAsDouble() * 10000);
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused as well as values too large for the cast.
        if (!(std::fabs(raw) < 9.2e18)) RaiseConversion();
        return Currency::FromRaw(static_cast<int64_t>(raw));
    }
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    case SQL_INT128: return Currency::FromRaw(kvcFBUtils::FBScaleCurrency(ScaledInteger(), SqlScale()));
    default: RaiseConversion();
    }
}

TDateTime TkvcSQLVAR::GetAsDateTime() const {
    if (IsNull()) return 0;
    std::tm date{};
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT: {
        const std::string text = rtl::Trim(TextBytes(*FXSQLVAR));
        TDateText iso;
        // The ISO form is tried first, so a text in that form means the same under any format
        // settings; other texts are read by those settings below.
        if (ReadDateText(text, iso)) return FromTm(iso.Date, iso.HasDate, iso.HasTime ? &iso.Time : nullptr);
        TDateTime value;
        if (!rtl::TryStrToDateTime(text, value)) RaiseConversion();
        return value;
    }
    case SQL_TIMESTAMP: {
        const auto stamp = Load<ISC_TIMESTAMP>(FXSQLVAR->sqldata);
        fb::isc_decode_sql_date(&stamp.timestamp_date, &date);
        return FromTm(date, true, &stamp.timestamp_time);
    }
    case SQL_TYPE_DATE:
        fb::isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(FXSQLVAR->sqldata), &date);
        return FromTm(date, true, nullptr);
    case SQL_TYPE_TIME: {
        const auto time = Load<ISC_TIME>(FXSQLVAR->sqldata);
        // Without a date the result is only the fraction of a day: 06:00 is 216000000 units and
        // gives 0.25.
        return FromTm(date, false, &time);
    }
    default: RaiseConversion();
    }
}

bool TkvcSQLVAR::GetAsBoolean() const {
    if (IsNull()) return false;
    switch (SqlDef()) {
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    // The scale plays no part, because only a stored 0 is zero at any scale: 0.50 is held as 50
    // and gives true.
    case SQL_INT128: return ScaledInteger() != 0;
    case SQL_BOOLEAN: return FXSQLVAR->sqldata[0] != 0;
    default: RaiseConversion();
    }
}

// Gives the first character of the value's text as a code point. Null and an empty text both give
// 0.
char32_t TkvcSQLVAR::GetAsChar() const {
    const std::string text = GetAsString();
    if (text.empty()) return 0;
    size_t position = 0;
    return rtl::Utf8Decode(text, position);
}

Variant TkvcSQLVAR::GetAsVariant() const {
    if (IsNull()) return Variant::Null();
    switch (SqlDef()) {
    case SQL_VARYING:
    case SQL_TEXT:
        if (IsOctets(*FXSQLVAR)) {
            const std::string_view bytes = TextBytes(*FXSQLVAR);
            // A byte array rather than digits, which SetAsVariant recognises and hands to
            // SetBytes; a value copied by Assign through a variant so keeps its bytes.
            return Variant(TBytes(bytes.begin(), bytes.end()));
        }
        return Variant(std::string(TextBytes(*FXSQLVAR)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_FLOAT: return Variant(GetAsDouble());
    case SQL_LONG:
    case SQL_SHORT:
    case SQL_INT64:
    case SQL_INT128: return ByScale();
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: return Variant(GetAsDateTime());
    // Only a text blob is fetched. For other blobs a fixed text stands in, without a round trip to
    // the server, so their content has to be read through a stream or GetAsString.
    case SQL_BLOB: return FXSQLVAR->sqlsubtype == 1 ? Variant(GetAsString()) : Variant("[Blob]");
    case SQL_ARRAY: return Variant("[Array]");
    case SQL_BOOLEAN: return Variant(GetAsBoolean());
    default: RaiseConversion();
    }
}

// Gives the stored bytes of text entries as they are, also for OCTETS, where GetAsString would
// give hexadecimal digits. Other types, blobs among them, are refused.
TBytes TkvcSQLVAR::GetBytes() const {
    if (IsNull()) return {};
    if (SqlDef() != SQL_TEXT && SqlDef() != SQL_VARYING) RaiseConversion();
    const std::string_view bytes = TextBytes(*FXSQLVAR);
    return TBytes(bytes.begin(), bytes.end());
}

// A null gives the zero id, the same value that TFBBlobStream takes for "no blob yet" in
// read-write mode.
ISC_QUAD TkvcSQLVAR::GetAsQuad() const {
    if (IsNull()) return {};
    const short def = SqlDef();
    if (def != SQL_BLOB && def != SQL_ARRAY && def != SQL_QUAD) RaiseConversion();
    return Load<ISC_QUAD>(FXSQLVAR->sqldata);
}

// Points into the entry's own buffer, so it holds only until a setter reallocates or frees that
// buffer. For SQL_VARYING the 2-byte length comes first and the text starts at offset 2.
const char* TkvcSQLVAR::GetAsPointer() const {
    return IsNull() ? nullptr : FXSQLVAR->sqldata;
}

TGUID TkvcSQLVAR::GetAsGUID() const {
    if (IsNull()) return GUID_NULL;
    const short def = SqlDef();
    if (def != SQL_TEXT && def != SQL_VARYING) RaiseConversion();
    const std::string_view bytes = TextBytes(*FXSQLVAR);
    if (IsOctets(*FXSQLVAR)) {
        // An OCTETS column must hold exactly the 16 bytes of a GUID; in other character sets the
        // value is read as the GUID's text form.
        if (bytes.size() != 16) RaiseConversion();
        return rtl::BytesToGUID(TBytes(bytes.begin(), bytes.end()));
    }
    TGUID value;
    if (!rtl::TryStringToGUID(rtl::Trim(bytes), value)) RaiseConversion();
    return value;
}

int TkvcSQLVAR::SetBuffer(void* Buffer, int Size) const {
    const char* data = FXSQLVAR->sqldata;
    if (IsNull() || data == nullptr) return 0;
    std::string_view bytes;
    if (SqlDef() == SQL_TEXT) {
        bytes = {data, static_cast<size_t>(std::max<short>(FXSQLVAR->sqllen, 0))};
    } else {
        // The bytes after the prefix, as many as the data buffer holds.
        const int held = SqlDef() == SQL_VARYING ? FXSQLVAR->sqllen : DataSize(SqlDef(), FXSQLVAR->sqllen) - 2;
        const int length = held >= 0 ? std::clamp<int>(Load<short>(data), 0, held) : 0;
        bytes = {data + 2, static_cast<size_t>(length)};
    }
    // A Size of 0 or less means no limit, and Buffer must then have room for the whole value. The
    // result is the number of bytes copied, with no terminating zero added.
    const size_t count = Size > 0 ? std::min(bytes.size(), static_cast<size_t>(Size)) : bytes.size();
    if (count > 0) std::memcpy(Buffer, bytes.data(), count);
    return static_cast<int>(count);
}

// --- writing ---------------------------------------------------------------------

void TkvcSQLVAR::Retype(short Type, short Scale, short Length) {
    ClearNull();
    // The old size has to be worked out before type and length are overwritten, because it follows
    // from them. A change from VARCHAR(10) to a 64-bit integer goes from 12 bytes to 8.
    const int oldSize = FXSQLVAR->sqldata != nullptr ? DataSize(SqlDef(), FXSQLVAR->sqllen) : 0;
    // Keeps the nullable flag, so the indicator still matches the entry after the change of type.
    FXSQLVAR->sqltype = static_cast<short>(Type | (FXSQLVAR->sqltype & 1));
    FXSQLVAR->sqlscale = Scale;
    FXSQLVAR->sqllen = Length;
    // Only the room is provided here; each caller stores its value afterwards, through the pointer
    // as it then stands, since the buffer may have moved.
    UpdateData(oldSize, DataSize(Type, Length));
    FModified = true;
}

void TkvcSQLVAR::SetAsLong(Integer Value) {
    Retype(SQL_LONG, 0, 4);
    Store<int32_t>(FXSQLVAR->sqldata, Value);
}

void TkvcSQLVAR::SetAsShort(int16_t Value) {
    Retype(SQL_SHORT, 0, 2);
    Store<int16_t>(FXSQLVAR->sqldata, Value);
}

void TkvcSQLVAR::SetAsInt64(Int64 Value) {
    Retype(SQL_INT64, 0, 8);
    Store<int64_t>(FXSQLVAR->sqldata, Value);
}

void TkvcSQLVAR::SetAsCurrency(Currency Value) {
    // A raw Currency counts ten-thousandths, which is exactly scale -4: 12.5 is stored as 125000,
    // with no rounding on the way.
    Retype(SQL_INT64, -4, 8);
    Store<int64_t>(FXSQLVAR->sqldata, Value.Raw());
}

void TkvcSQLVAR::SetAsDouble(double Value) {
    Retype(SQL_DOUBLE, 0, 8);
    Store<double>(FXSQLVAR->sqldata, Value);
}

void TkvcSQLVAR::SetAsFloat(float Value) {
    Retype(SQL_FLOAT, 0, 4);
    Store<float>(FXSQLVAR->sqldata, Value);
}

// Only the calendar date is stored and the time of day is dropped; SetAsTime does the opposite,
// and SetAsDateTime keeps both.
void TkvcSQLVAR::SetAsDate(TDateTime Value) {
    const std::tm date = ToTm(Value);
    Retype(SQL_TYPE_DATE, FXSQLVAR->sqlscale, 4);
    fb::isc_encode_sql_date(&date, reinterpret_cast<ISC_DATE*>(FXSQLVAR->sqldata));
}

void TkvcSQLVAR::SetAsTime(TDateTime Value) {
    ISC_TIME time = 0;
    (void)ToTm(Value, &time);
    Retype(SQL_TYPE_TIME, FXSQLVAR->sqlscale, 4);
    Store<ISC_TIME>(FXSQLVAR->sqldata, time);
}

void TkvcSQLVAR::SetAsDateTime(TDateTime Value) {
    ISC_TIMESTAMP stamp{};
    const std::tm date = ToTm(Value, &stamp.timestamp_time);
    fb::isc_encode_sql_date(&date, &stamp.timestamp_date);
    Retype(SQL_TIMESTAMP, FXSQLVAR->sqlscale, 8);
    Store<ISC_TIMESTAMP>(FXSQLVAR->sqldata, stamp);
}

// Writes a text to a date, time or timestamp entry and keeps the entry's type. The text is read
// and checked completely before Retype runs, so a refused text leaves the entry as it was.
void TkvcSQLVAR::SetAsDateText(const std::string& Value) {
    const std::string text = rtl::Trim(Value);
    const short def = SqlDef();
    TDateText parts;
    if (!ReadDateText(text, parts)) {
        // Not ISO: the format settings' text, as before.
        TDateTime value;
        if (!rtl::TryStrToDateTime(text, value)) RaiseConversion();
        // A time alone reads as a fraction with day 0, as in 0.5 for noon, so a zero whole part is
        // taken as no date. Midnight has no fraction to show it, which is why the time is
        // recognised by a colon in the text.
        parts.HasDate = std::trunc(value) != 0;
        parts.HasTime = text.find(':') != std::string::npos;
        parts.Date = ToTm(value, &parts.Time);
    }
    // A date missing from the text would be stored as day 0 (1899-12-30),
    // a time missing as midnight.
    if (def != SQL_TYPE_TIME && !parts.HasDate)
        throw EFBClientError(static_cast<Integer>(fbceInvalidDataConversion),
                             "Cannot write \"" + text + "\" to a " + DateTypeName(def) + ": the text holds no date");
    if (def == SQL_TYPE_TIME && !parts.HasTime)
        throw EFBClientError(static_cast<Integer>(fbceInvalidDataConversion),
                             "Cannot write \"" + text + "\" to a TIME: the text holds no time");
    switch (def) {
    // A DATE takes the date and drops any time the text holds, and a TIME likewise drops a date.
    // Only a part the column needs and the text lacks is an error.
    case SQL_TYPE_DATE:
        Retype(SQL_TYPE_DATE, FXSQLVAR->sqlscale, 4);
        fb::isc_encode_sql_date(&parts.Date, reinterpret_cast<ISC_DATE*>(FXSQLVAR->sqldata));
        break;
    case SQL_TYPE_TIME:
        Retype(SQL_TYPE_TIME, FXSQLVAR->sqlscale, 4);
        Store<ISC_TIME>(FXSQLVAR->sqldata, parts.Time);
        break;
    default: {
        ISC_TIMESTAMP stamp{};
        fb::isc_encode_sql_date(&parts.Date, &stamp.timestamp_date);
        stamp.timestamp_time = parts.HasTime ? parts.Time : 0;
        Retype(SQL_TIMESTAMP, FXSQLVAR->sqlscale, 8);
        Store<ISC_TIMESTAMP>(FXSQLVAR->sqldata, stamp);
    }
    }
}

void TkvcSQLVAR::SetAsQuad(const ISC_QUAD& Value) {
    const short def = SqlDef();
    // The id means something only to a column that holds ids, so the type must already be a blob
    // or an array; unlike the numeric setters this one does not turn another type into its own.
    if (def != SQL_BLOB && def != SQL_ARRAY) RaiseConversion();
    Retype(def, FXSQLVAR->sqlscale, 8);
    Store<ISC_QUAD>(FXSQLVAR->sqldata, Value);
}

void TkvcSQLVAR::SetAsGUID(const TGUID& Value) {
    // Tests the described length and not sqllen, which an earlier write may have changed. Only a
    // 16-byte OCTETS column takes the raw bytes; the others get the GUID's text form.
    if (IsOctets(*FXSQLVAR) && (SqlDef() == SQL_TEXT || SqlDef() == SQL_VARYING) && FMaxLen == 16)
        SetBytes(rtl::GUIDToBytes(Value));
    else
        SetAsString(rtl::GUIDToString(Value));
}

// Reads as many bytes from Value as the entry's current length, so the caller must point to at
// least that many. A null pointer clears the entry.
void TkvcSQLVAR::SetAsPointer(const void* Value) {
    if (Value == nullptr) {
        Clear();
        return;
    }
    Retype(SQL_TEXT, FXSQLVAR->sqlscale, FXSQLVAR->sqllen);
    if (FXSQLVAR->sqllen > 0) std::memcpy(FXSQLVAR->sqldata, Value, static_cast<size_t>(FXSQLVAR->sqllen));
}

void TkvcSQLVAR::SetBytes(const TBytes& Value) {
    // sqllen is a short, so more than 32767 bytes cannot be described. Testing before Retype
    // leaves the entry unchanged on failure.
    if (Value.size() > static_cast<size_t>(std::numeric_limits<short>::max())) RaiseConversion();
    Retype(SQL_TEXT, 0, static_cast<short>(Value.size()));
    if (!Value.empty()) std::memcpy(FXSQLVAR->sqldata, Value.data(), Value.size());
}

void TkvcSQLVAR::SetAsBoolean(bool Value) {
    ClearNull();
    if (FXSQLVAR->sqldata == nullptr) UpdateData(0, 1);
    FXSQLVAR->sqldata[0] = Value ? 1 : 0;
}

// Stores the bytes as SQL_TEXT with exactly their own length. Bytes must not be a view into this
// entry's buffer, which is freed before the copy is made.
void TkvcSQLVAR::SetTextBytes(std::string_view Bytes) {
    const std::string name = rtl::UpperCase(SqlName());
    // A row key is raw bytes of a fixed length, so the entry's type and length stay as described
    // and at most sqllen bytes are copied over the old ones.
    if (name == "DB_KEY" || name == "RDB$DB_KEY") {
        ClearNull();
        if (FXSQLVAR->sqldata != nullptr)
            std::memcpy(FXSQLVAR->sqldata, Bytes.data(), std::min<size_t>(Bytes.size(), FXSQLVAR->sqllen));
        FModified = true;
        return;
    }
    // Cut to the described length, never inside a character: the server
    // refuses a text whose last character lost its tail.
    if (FMaxLen > 0 && Bytes.size() > static_cast<size_t>(FMaxLen))
        Bytes = Bytes.substr(0, kvcFBClasses::Utf8Cut(Bytes, static_cast<size_t>(FMaxLen)));
    if (Bytes.size() > static_cast<size_t>(std::numeric_limits<short>::max())) RaiseConversion();
    ClearNull();
    const short length = static_cast<short>(Bytes.size());
    FXSQLVAR->sqltype = static_cast<short>(SQL_TEXT | (FXSQLVAR->sqltype & 1));
    FXSQLVAR->sqlscale = 0;
    FXSQLVAR->sqllen = length;
    std::free(FXSQLVAR->sqldata);
    // One byte more than needed gives an empty text a buffer as well, and leaves a zero after the
    // bytes that sqllen does not count.
    FXSQLVAR->sqldata = static_cast<char*>(std::calloc(1, Bytes.size() + 1));
    if (FXSQLVAR->sqldata == nullptr) throw std::bad_alloc();
    std::memcpy(FXSQLVAR->sqldata, Bytes.data(), Bytes.size());
    FModified = true;
}

// Chooses the way by the entry's type. An empty value is stored as an empty text in text entries,
// while for blobs, dates and the remaining types it leads to Clear, as they have no empty value.
void TkvcSQLVAR::SetAsString(const std::string& Value) {
    switch (SqlDef()) {
    case SQL_TEXT:
    case SQL_VARYING: SetTextBytes(Value); return;
    case SQL_BLOB: {
        if (Value.empty()) {
            Clear();
            return;
        }
        TBytesStream bytes(TBytes(Value.begin(), Value.end()));
        LoadFromStream(bytes);
        return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        if (Value.empty()) {
            Clear();
            return;
        }
        SetAsDateText(Value);
        return;
    }
    default:
        if (Value.empty())
            Clear();
        else
            SetTextBytes(Value);
    }
}

void TkvcSQLVAR::SetAsNullString(const std::string& Value) {
    if (Value.empty())
        Clear();
    else
        SetAsString(Value);
}

void TkvcSQLVAR::SetAsStrip(const std::string& Value) {
    std::string text = Value;
    // A text of blanks only becomes empty here, and SetAsNullString then clears the entry.
    text.erase(text.find_last_not_of(' ') + 1);
    SetAsNullString(text);
}

void TkvcSQLVAR::SetAsText(const std::string& Value) {
    // Binary blobs read as hexadecimal digits, and are written back from them.
    if (SqlDef() == SQL_BLOB && FXSQLVAR->sqlsubtype != 1 && !Value.empty()) {
        const std::string bytes = FromHex(Value);
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        LoadFromStream(stream);
        return;
    }
    SetAsString(Value);
}

// The type of the variant decides how the value is stored, not the type the entry had: a double
// turns an integer entry into SQL_DOUBLE. Only strings go through SetAsString, which looks at the
// entry's type.
void TkvcSQLVAR::SetAsVariant(const Variant& Value) {
    const TVarType type = Value.VarType();
    if (type == varEmpty || type == varNull) {
        Clear();
        return;
    }
    // Arrays are sorted out before the switch, since masking with varTypeMask drops the array flag
    // and would leave just the element type.
    if (type & varArray) {
        SetBytes(Value.AsBytes());
        return;
    }
    switch (type & varTypeMask) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
        SetAsLong(Value.AsInteger());
        break;
    case varSingle:
    case varDouble: SetAsDouble(Value.AsDouble()); break;
    case varCurrency: SetAsCurrency(Value.AsCurrency()); break;
    case varDate: SetAsDateTime(Value.AsDateTime()); break;
    case varString: case varUString: case varOleStr: SetAsString(Value.AsString()); break;
    case varBoolean: SetAsBoolean(Value.AsBoolean()); break;
    case varInt64: SetAsInt64(Value.AsInt64()); break;
    case varDispatch: case varError: case varVariant: case varUnknown: FBRaiseError(fbceNotPermitted);
    default: FBRaiseError(fbceNotSupported);
    }
}

// --- copies ------------------------------------------------------------------------

void TkvcSQLVAR::CopySQLVAR(const TkvcSQLVAR& AValue) {
    // Two objects may share one XSQLVAR, so the descriptors are compared too; copying an entry
    // onto itself would reallocate the buffer it reads from.
    if (&AValue == this || AValue.FXSQLVAR == FXSQLVAR) return;
    const XSQLVAR& source = *AValue.FXSQLVAR;
    // The structure assignment below also copies the source's pointers. This entry's own are kept
    // aside and put back, or both entries would end up owning the same buffers.
    char* data = FXSQLVAR->sqldata;
    short* indicator = FXSQLVAR->sqlind;
    const int oldSize = data != nullptr ? DataSize(SqlDef(), FXSQLVAR->sqllen) : 0;
    *FXSQLVAR = source;
    FXSQLVAR->sqldata = data;
    FXSQLVAR->sqlind = indicator;
    // The copied sqltype may have changed the nullable flag, so the indicator is created or freed
    // before its value is copied.
    UpdateSQLInd();
    if (IsNullable()) *FXSQLVAR->sqlind = source.sqlind != nullptr ? *source.sqlind : 0;
    const int newSize = DataSize(SqlDef(), FXSQLVAR->sqllen);
    UpdateData(oldSize, newSize);
    // The source's buffer holds at least the size of its type and length.
    if (source.sqldata != nullptr) std::memcpy(FXSQLVAR->sqldata, source.sqldata, static_cast<size_t>(newSize));
    FModified = true;
}

// Copies the value and converts where the types differ, while CopySQLVAR copies the descriptor as
// well. Array entries are left untouched, on either side.
void TkvcSQLVAR::Assign(const TkvcSQLVAR& Source) {
    if (Source.IsNull()) {
        Clear();
        return;
    }
    if (SqlDef() == SQL_ARRAY || Source.SqlDef() == SQL_ARRAY) return;
    if (SqlDef() != SQL_BLOB && Source.SqlDef() != SQL_BLOB) {
        SetAsVariant(Source.GetAsVariant());
        return;
    }
    std::string bytes;
    if (Source.SqlDef() == SQL_BLOB) {
        CheckHandles();
        // Opens the source's blob with this entry's handles, so its id has to be valid in this
        // entry's database and transaction.
        TFBBlobStream blob(FDBHandle, FTRHandle);
        blob.SetMode(bmRead);
        blob.SetBlobID(Source.GetAsQuad());
        blob.EnsureBlobInitialized();
        bytes = blob.Bytes();
    } else if (const char* data = Source.FXSQLVAR->sqldata) {
        const short length = Source.FXSQLVAR->sqllen;
        // Takes the stored bytes without conversion, skipping the length prefix of a VARCHAR. The
        // target here is a blob, so an integer would arrive as its binary bytes and not as digits.
        bytes = Source.SqlDef() == SQL_VARYING ? std::string(data + 2, std::clamp<int>(Load<short>(data), 0, length))
                                               : std::string(data, std::max<short>(length, 0));
    }
    if (SqlDef() == SQL_BLOB) {
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        LoadFromStream(stream);
    } else {
        SetTextBytes(bytes);
    }
}

// --- blobs -------------------------------------------------------------------------

std::unique_ptr<TFBBlobStream> TkvcSQLVAR::CreateReadBlobSteam() const {
    CheckHandles();
    // Nothing is fetched yet: the stream opens the blob on its first access. It uses this entry's
    // handles, which therefore have to outlive it.
    auto stream = std::make_unique<TFBBlobStream>(FDBHandle, FTRHandle);
    stream->SetMode(bmRead);
    stream->SetBlobID(GetAsQuad());
    return stream;
}

std::unique_ptr<TFBBlobStream> TkvcSQLVAR::CreateWriteBlobSteam() const {
    CheckHandles();
    auto stream = std::make_unique<TFBBlobStream>(FDBHandle, FTRHandle);
    stream->SetMode(bmWrite);
    return stream;
}

void TkvcSQLVAR::SaveToStream(TStream& Stream) const {
    CreateReadBlobSteam()->SaveToStream(Stream);
}

void TkvcSQLVAR::LoadFromStream(TStream& Stream) {
    std::unique_ptr<TFBBlobStream> blob = CreateWriteBlobSteam();
    blob->LoadFromStream(Stream);
    // The order is fixed: the buffer is filled, Finalize creates the blob and gets its id, and
    // only then is there an id for the entry to hold. The stream itself is not needed afterwards.
    blob->Finalize();
    SetAsQuad(blob->BlobID());
}

void TkvcSQLVAR::SaveToFile(const std::string& Name) const {
    // Checked before the file is opened, so missing handles raise without leaving an empty file
    // behind.
    CheckHandles();
    TFileStream file(Name, fmCreate | fmShareExclusive);
    SaveToStream(file);
}

void TkvcSQLVAR::LoadFromFile(const std::string& Name) {
    CheckHandles();
    TFileStream file(Name, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}
