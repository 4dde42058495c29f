// The byte buffer and the read-only pointer stream.

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmmd5.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/hexcipher.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace {

constexpr Integer GrowStep = 2048;
constexpr Integer GrowHeadroom = 4096;
constexpr Integer StreamChunk = 8192;
constexpr Integer InflateChunk = 1 << 20;
constexpr Int64 MaxBufferSize = std::numeric_limits<Integer>::max();

} // namespace

// --- TprmPointerStream ----------------------------------------------------------------------

TprmPointerStream::TprmPointerStream(const void* AData, Integer ACount)
    : FData(static_cast<const Byte*>(AData)), FCount(std::max<Integer>(ACount, 0)) {}

TprmPointerStream::TprmPointerStream(const std::u16string& Text)
    : TprmPointerStream(Text.data(), static_cast<Integer>(Text.size() * 2)) {}

int32_t TprmPointerStream::Read(void* Buffer, int32_t Count) {
    const Integer done = std::clamp<Integer>(Count, 0, FCount - FPosition);
    if (done > 0) std::memcpy(Buffer, FData + FPosition, static_cast<size_t>(done));
    FPosition += done;
    return done;
}

int32_t TprmPointerStream::Write(const void* /*Buffer*/, int32_t /*Count*/) {
    throw Exception("not ready yet");
}

int64_t TprmPointerStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    Int64 position = FPosition;
    switch (Origin) {
    case soBeginning:
        position = Offset;
        break;
    case soCurrent:
        position = FPosition + Offset;
        break;
    case soEnd:
        position = FCount - Offset;
        break;
    }
    FPosition = static_cast<Integer>(std::clamp<Int64>(position, 0, FCount));
    return FPosition;
}

// --- TprmBuffer -----------------------------------------------------------------------------

// The buffer's stream: a read-only memory stream re-pointed at the data.
class TprmBuffer::TBufferStream : public TPointerStream {
public:
    TBufferStream() : TPointerStream(nullptr, 0) {}
    std::string ClassName() const override { return "TPointerStream"; }
    void Repoint(const Byte* Data, Integer Count) {
        if (FMemory != Data || FSize != Count) SetPointer(const_cast<Byte*>(Data), Count);
    }
};

TprmBuffer::TprmBuffer() = default;

TprmBuffer::~TprmBuffer() = default;

void TprmBuffer::CheckRoom(Int64 Count) const {
    if (FCount + Count > MaxBufferSize) throw EprmException("Buffer can not hold 2 GiB or more");
}

void TprmBuffer::Grow(Integer Count, bool MoveEnd) {
    if (Count <= 0) return;
    CheckRoom(Count);
    if (Size() - FCount <= Count) {
        // Past the small sizes the block grows by half of itself at least, so
        // that filling a large buffer in small writes copies it a few times only.
        const Int64 size = std::max(Int64{Size()} + Int64{Count} / GrowStep * GrowStep + GrowHeadroom,
                                    Int64{Size()} + Int64{Size()} / 2);
        const Integer newSize = static_cast<Integer>(std::min(size, MaxBufferSize));
        TBytes block;
        block.reserve(static_cast<size_t>(newSize));
        block.assign(FBlock.begin(), FBlock.begin() + FCount);
        block.resize(static_cast<size_t>(newSize));
        FBlock = std::move(block);
    }
    if (MoveEnd) FCount += Count;
}

void TprmBuffer::Write(const Byte* Data, Integer Count) {
    if (Count <= 0) return;
    // Bytes of the buffer itself must be found again after the block moved.
    const Byte* start = FBlock.data();
    const bool own = !FBlock.empty() && std::less_equal<const Byte*>()(start, Data) &&
                     std::less<const Byte*>()(Data, start + FBlock.size());
    const size_t offset = own ? static_cast<size_t>(Data - start) : 0;
    Grow(Count, false);
    if (own) Data = FBlock.data() + offset;
    std::memmove(FBlock.data() + FCount, Data, static_cast<size_t>(Count));
    FCount += Count;
    FChanged = true;
}

void TprmBuffer::Attach(TBytes Block) {
    Clear();
    if (static_cast<Int64>(Block.size()) >= MaxBufferSize) throw EprmException("Buffer can not hold 2 GiB or more");
    FBlock = std::move(Block);
    FCount = Size();
}

TBytes TprmBuffer::Detach() {
    TBytes block = std::move(FBlock);
    block.resize(static_cast<size_t>(FCount));
    FBlock = TBytes();
    FCount = 0;
    return block;
}

void TprmBuffer::Clear() {
    FBlock = TBytes();
    FCount = 0;
}

void TprmBuffer::ClearData() {
    FCount = 0;
    FChanged = true;
}

TStream* TprmBuffer::GetPointerStream() {
    if (!FPointerStream) FPointerStream = std::make_unique<TBufferStream>();
    FPointerStream->Repoint(Memory(), FCount);
    return FPointerStream.get();
}

// --- text

void TprmBuffer::Write(std::string_view S) {
    if (S.empty()) return;
    const std::u16string units = rtl::Utf8ToUtf16(S);
    Write(reinterpret_cast<const Byte*>(units.data()), static_cast<Integer>(units.size() * 2));
}

void TprmBuffer::Writeln(std::string_view S) {
    Write(S);
    Writeln();
}

void TprmBuffer::Writeln() {
    static constexpr Byte LineBreak[] = {13, 0, 10, 0};
    Write(LineBreak, 4);
}

void TprmBuffer::Write(std::string_view Format, std::initializer_list<FormatArg> Args) {
    Write(rtl::Format(Format, Args));
}

void TprmBuffer::Writeln(std::string_view Format, std::initializer_list<FormatArg> Args) {
    Writeln(rtl::Format(Format, Args));
}

void TprmBuffer::Write(Integer Value) {
    Write(rtl::IntToStr(Value));
}

void TprmBuffer::WriteWithChar(std::string_view S, char16_t Ch) {
    Write(S);
    const Byte bytes[] = {static_cast<Byte>(Ch & 0xFF), static_cast<Byte>(Ch >> 8)};
    Write(bytes, 2);
}

void TprmBuffer::Write(TDateTime Value, std::string_view Format) {
    Write(rtl::FormatDateTime(Format, Value));
}

void TprmBuffer::WriteUTF8(std::string_view S) {
    Write(reinterpret_cast<const Byte*>(S.data()), static_cast<Integer>(S.size()));
}

void TprmBuffer::Write(const TBytes& Bytes) {
    Write(Bytes.data(), static_cast<Integer>(Bytes.size()));
}

void TprmBuffer::WriteData(Byte Value) {
    Write(&Value, 1);
}

// --- reading and converting

std::u16string TprmBuffer::AsUnits() const {
    std::u16string units(static_cast<size_t>(CharCount()), u'\0');
    if (!units.empty()) std::memcpy(units.data(), FBlock.data(), units.size() * 2);
    return units;
}

std::string TprmBuffer::GetAsString() const {
    if (FCount < 2) return {};
    return rtl::Utf16LEBytesToUtf8(FBlock.data(), static_cast<size_t>(CharCount()) * 2);
}

bool TprmBuffer::SameString(std::string_view S) const {
    if (FBlock.empty()) return false;
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(S);
    return static_cast<Integer>(bytes.size()) == FCount && std::equal(bytes.begin(), bytes.end(), FBlock.begin());
}

Integer TprmBuffer::RowCount() const {
    return static_cast<Integer>(std::count(FBlock.begin(), FBlock.begin() + FCount, Byte{13}));
}

std::string TprmBuffer::GetAsBase64() const {
    return prmClasses::prmBase64Encode(FBlock.data(), FCount);
}

void TprmBuffer::SetAsBase64(std::string_view Text) {
    Clear();
    if (!Text.empty()) Write(prmClasses::prmBase64Decode(Text));
}

TBytes TprmBuffer::GetAsHex() const {
    if (FCount == 0) return {};
    TBytes digits(static_cast<size_t>(FCount) * 2);
    Integer produced = 0;
    THexCipher().Encrypt(FBlock.data(), FCount, digits.data(), produced);
    digits.resize(static_cast<size_t>(produced));
    return digits;
}

void TprmBuffer::SetAsHex(const TBytes& Digits) {
    Clear();
    if (Digits.empty()) return;
    TBytes bytes(Digits.size() / 2);
    Integer produced = 0;
    THexCipher().Decrypt(Digits.data(), static_cast<Integer>(Digits.size()), bytes.data(), produced);
    bytes.resize(static_cast<size_t>(produced));
    Write(bytes);
}

std::string TprmBuffer::MD5() const {
    return prmmd5::MD5Str(FBlock.data(), static_cast<Cardinal>(FCount));
}

void TprmBuffer::ConvertStringToAnsi() {
    TBytes bytes = TEncodingHelper::GetBytes(TEncoding::ANSI, GetAsString());
    if (bytes.empty())
        Clear();
    else
        Attach(std::move(bytes));
}

void TprmBuffer::ConvertUtf8ToString() {
    const std::u16string units = PUtf8Tostring(FBlock.data(), FCount);
    Clear();
    if (units.empty()) return;
    TBytes block(units.size() * 2);
    std::memcpy(block.data(), units.data(), block.size());
    Attach(std::move(block));
}

// --- compression

void TprmBuffer::Compress(const Byte* Data, Integer Count) {
    if (Count <= 0) return;
    Write(pmpUtils::CompressData(Data, static_cast<size_t>(Count), false));
}

void TprmBuffer::Compress(std::string_view S) {
    if (S.empty()) return;
    const TBytes bytes = rtl::Utf8ToUtf16LEBytes(S);
    Compress(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TprmBuffer::CompressToStream(TStream& Stream, bool Gzip) {
    const TBytes packed = pmpUtils::CompressData(FBlock.data(), static_cast<size_t>(FCount), Gzip);
    Stream.WriteBuffer(packed.data(), static_cast<Int64>(packed.size()));
}

void TprmBuffer::CompressToFile(const std::string& FileName, bool Gzip) {
    auto stream = prmClasses::CreateFileWriteStream(FileName);
    CompressToStream(*stream, Gzip);
}

void TprmBuffer::Decompress(TStream& Stream) {
    pmpUtils::InflateData(
        pmpUtils::AnyHeaderBits, [&](Byte* Buffer, Integer Room) { return Stream.Read(Buffer, Room); },
        [&](const Byte* Data, Integer Count) { Write(Data, Count); }, GrowStep);
}

void TprmBuffer::Decompress(const Byte* Data, Integer Count) {
    if (Count <= 0) return;
    TprmPointerStream stream(Data, Count);
    Decompress(stream);
}

std::string TprmBuffer::DecompressTo() const {
    if (FCount == 0) return {};
    TprmBuffer inflated;
    TprmPointerStream stream(FBlock.data(), FCount);
    inflated.Decompress(stream);
    return inflated.GetAsString();
}

void TprmBuffer::DecompressTo(TStream& Stream) const {
    if (FCount == 0) return;
    TprmPointerStream source(FBlock.data(), FCount);
    pmpUtils::InflateData(
        pmpUtils::AnyHeaderBits, [&](Byte* Buffer, Integer Room) { return source.Read(Buffer, Room); },
        [&](const Byte* Data, Integer Count) { Stream.WriteBuffer(Data, Count); }, InflateChunk);
}

void TprmBuffer::DecompressTo(const std::string& FileName) const {
    auto stream = prmClasses::CreateFileWriteStream(FileName);
    DecompressTo(*stream);
}

// --- files and streams

void TprmBuffer::SaveToStream(TStream& Stream) const {
    if (FCount > 0) Stream.WriteBuffer(FBlock.data(), FCount);
}

void TprmBuffer::SaveToFile(const std::string& FileName) const {
    auto stream = prmClasses::CreateFileWriteStream(FileName);
    SaveToStream(*stream);
}

void TprmBuffer::SaveToFileUTF8(const std::string& FileName) const {
    const std::string text = GetAsString();
    auto stream = prmClasses::CreateFileWriteStream(FileName);
    stream->WriteBuffer(text.data(), static_cast<Int64>(text.size()));
}

void TprmBuffer::LoadFromStream(TStream& Stream) {
    // Reads until the stream gives nothing, so that a short read (a pipe)
    // loses nothing.
    for (;;) {
        Grow(StreamChunk, false);
        const Integer got = Stream.Read(FBlock.data() + FCount, StreamChunk);
        if (got <= 0) break;
        FCount += got;
        FChanged = true;
    }
}

void TprmBuffer::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(stream);
}

namespace prmClasses {

std::unique_ptr<TFileStream> CreateFileWriteStream(const std::string& FileName) {
    return std::make_unique<TFileStream>(FileName, fmCreate | fmShareDenyNone);
}

} // namespace prmClasses
