#include "base/commons/ciphers.h"

#include "platform/rtl/rtlScope.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr Integer kSaveToStreamPiece = 512;
constexpr Integer kSourcePiece = 1024;
constexpr int64_t kGrowStep = 1024;

} // namespace

// --- TCustomCipherStream -------------------------------------------------------

TCustomCipherStream::TCustomCipherStream(TStream* aStream, TCipherWay way, TCipherMode mode)
    : FStream(aStream), FWay(way), FMode(mode) {
    if (!aStream) throw ECipherException("Stream = nil");
}

TCustomCipherStream::TCustomCipherStream(std::unique_ptr<TStream> aStream, TCipherWay way, TCipherMode mode)
    : TCustomCipherStream(aStream.get(), way, mode) {
    FStreamOwned = std::move(aStream);
}

void TCustomCipherStream::Created() {
    TStream::Created();
    CreateCipher();
    Prepare();
    Init();
}

int64_t TCustomCipherStream::Seek(int64_t, TSeekOrigin) {
    throw EStreamError(ClassName() + " cannot seek");
}

void TCustomCipherStream::SaveToStream(TStream& vStream) {
    CheckReadMode();
    // Until a read gives nothing: a short piece alone does not prove the end,
    // since an underlying pipe or socket may deliver less than asked.
    TkvBuffer piece;
    for (;;) {
        const int32_t count = Read(piece.data(), kSaveToStreamPiece);
        if (count <= 0) break;
        vStream.WriteBuffer(piece.data(), count);
    }
}

void TCustomCipherStream::CheckReadMode() const {
    if (FMode == cimWrite) throw ECipherException("Stream created for Write");
}

void TCustomCipherStream::CheckWriteMode() const {
    if (FMode == cimRead) throw ECipherException("Stream created for Read");
}

void TCustomCipherStream::RaiseNoCipher() {
    throw ECipherException("Cipher = nil");
}

// --- TCipherStream -------------------------------------------------------------

int32_t TCipherStream::Read(void* buffer, int32_t count) {
    CheckReadMode();
    return Stream()->Read(buffer, count);
}

int32_t TCipherStream::Write(const void* buffer, int32_t count) {
    CheckWriteMode();
    return Stream()->Write(buffer, count);
}

TCipher& TCipherStream::RequireCipher() const {
    if (!Cipher()) RaiseNoCipher();
    return *Cipher();
}

// --- TCipherBuffer -------------------------------------------------------------

void TCipherBuffer::WriteBuffer(const void* vBuffer, Integer vCount) {
    if (vCount <= 0) return;
    Grow(vCount);
    std::memcpy(Position(), vBuffer, static_cast<size_t>(vCount));
    FPosition += vCount;
}

Integer TCipherBuffer::ReadBuffer(void* vBuffer, Integer vCount) {
    const Integer count = std::clamp(vCount, 0, Count());
    if (count == 0) return 0;
    std::memcpy(vBuffer, Memory(), static_cast<size_t>(count));
    DeleteReaded(count);
    return count;
}

void TCipherBuffer::DeleteReaded(Integer vCount) {
    if (vCount <= 0) return;
    if (vCount < Count()) {
        std::memmove(Memory(), Memory() + vCount, static_cast<size_t>(Count() - vCount));
        FPosition -= vCount;
    } else {
        FPosition = 0;
    }
}

void TCipherBuffer::Grow(Integer vCount) {
    if (vCount <= 0 || vCount < FEOS - FPosition) return;
    const int64_t newSize = int64_t{FEOS} + (vCount / kGrowStep) * kGrowStep + kGrowStep;
    if (newSize > std::numeric_limits<Integer>::max()) throw ERangeError("Cipher buffer too large");
    Resize(static_cast<Integer>(newSize));
}

void TCipherBuffer::SetSize(Integer vSize) {
    if (vSize == 0) {
        Clear();
    } else if (vSize > Size()) {
        FStart = std::make_unique<uint8_t[]>(static_cast<size_t>(vSize));
        FPosition = 0;
        FEOS = vSize;
    }
}

void TCipherBuffer::PutChar(uint8_t value) {
    WriteBuffer(&value, 1);
}

void TCipherBuffer::IncPosition(Integer vCount) {
    if (vCount < 0 || vCount > FEOS - FPosition) throw ERangeError("Cipher buffer position out of range");
    FPosition += vCount;
}

Integer TCipherBuffer::Seek(Integer Offset, TSeekOrigin Origin) {
    int64_t position = 0;
    switch (Origin) {
    case soBeginning:
        position = Offset;
        break;
    case soCurrent:
        position = int64_t{FPosition} + Offset;
        break;
    case soEnd:
        position = int64_t{FEOS} - Offset;
        break;
    }
    FPosition = static_cast<Integer>(std::clamp<int64_t>(position, 0, FEOS));
    return FPosition;
}

void TCipherBuffer::SaveToStream(TStream& Stream) const {
    Stream.WriteBuffer(Memory(), Count());
}

void TCipherBuffer::SaveToFile(const std::string& FileName) const {
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

void TCipherBuffer::Clear() {
    FStart.reset();
    FPosition = 0;
    FEOS = 0;
}

std::string TCipherBuffer::AsString() const {
    if (Count() == 0) return {};
    return std::string(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(Count()));
}

void TCipherBuffer::Resize(Integer newSize) {
    auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(newSize));
    const Integer kept = std::min(FPosition, newSize);
    if (kept > 0) std::memcpy(block.get(), Memory(), static_cast<size_t>(kept));
    FStart = std::move(block);
    FPosition = kept;
    FEOS = newSize;
}

// --- TExCipher -----------------------------------------------------------------

void TExCipher::UpdateBuffer() {
    if (FInBuffer.Count() == 0) return;
    // Output of a transform that fails part way is dropped, so that the
    // input, still held, is not transformed twice.
    const Integer produced = FOutBuffer.Count();
    Integer consumed = 0;
    {
        const rtl::TScopeFail drop([this, produced]() noexcept { FOutBuffer.Seek(produced, soBeginning); });
        consumed = FWay == cyEncrypt ? Encrypt(FInBuffer, FOutBuffer) : Decrypt(FInBuffer, FOutBuffer);
    }
    FInBuffer.DeleteReaded(consumed);
}

Integer TExCipher::InternalRead(void*, Integer) {
    return 0;
}

Integer TExCipher::InternalWrite(const void*, Integer) {
    return 0;
}

void TExCipher::AddData(const void* vBuffer, Integer vCount) {
    FInBuffer.WriteBuffer(vBuffer, vCount);
}

void TExCipher::ReadSource() {
    uint8_t piece[kSourcePiece];
    const Integer count = InternalRead(piece, kSourcePiece);
    // Only an empty read ends the input: a pipe or socket may deliver less
    // than asked long before its end.
    if (count <= 0) {
        FEOS = true;
        return;
    }
    AddData(piece, count);
    UpdateBuffer();
}

bool TExCipher::HasData(Integer vCount) {
    if (FOutBuffer.Count() < vCount) {
        // Input that gives no output yet (one hex digit) is followed by more.
        while (!FEOS) {
            ReadSource();
            if (FOutBuffer.Count() > 0) break;
        }
    }
    return FOutBuffer.Count() > 0;
}

Integer TExCipher::Read(void* vBuffer, Integer vCount) {
    auto* target = static_cast<uint8_t*>(vBuffer);
    Integer total = 0;
    while (vCount > 0 && HasData(vCount)) {
        const Integer taken = FOutBuffer.ReadBuffer(target + total, vCount);
        if (taken == 0) break;
        total += taken;
        vCount -= taken;
    }
    return total;
}

Integer TExCipher::Write(const void* vBuffer, Integer vCount) {
    if (vCount <= 0) return 0;
    // Input the cipher refuses is taken back, so the next write starts clean.
    const Integer kept = FInBuffer.Count();
    {
        const rtl::TScopeFail takeBack([this, kept]() noexcept { FInBuffer.Seek(kept, soBeginning); });
        AddData(vBuffer, vCount);
        UpdateBuffer();
    }
    // What the target did not take stays in the out buffer (all of it for a
    // cipher without a target) rather than being dropped.
    const Integer written = InternalWrite(FOutBuffer.Memory(), FOutBuffer.Count());
    FOutBuffer.DeleteReaded(written);
    return vCount;
}

Integer TExCipher::SetSize(TBytes& block, Integer n) {
    block.resize(static_cast<size_t>(std::max(n, 0)));
    return n;
}

// --- TExStreamCipher -----------------------------------------------------------

TExStreamCipher::TExStreamCipher(TStream* vStream, TCipherWay vWay, TCipherMode vMode)
    : TExCipher(vWay, vMode), FStream(vStream) {
    if (!vStream) throw ECipherException("Stream = nil");
}

Integer TExStreamCipher::InternalRead(void* Buffer, Integer Count) {
    return FStream->Read(Buffer, Count);
}

Integer TExStreamCipher::InternalWrite(const void* Buffer, Integer Count) {
    if (Count <= 0) return 0;
    FStream->WriteBuffer(Buffer, Count);
    return Count;
}

// --- TExCipherStream -----------------------------------------------------------

int32_t TExCipherStream::Read(void* buffer, int32_t count) {
    CheckReadMode();
    return RequireCipher().Read(buffer, count);
}

int32_t TExCipherStream::Write(const void* buffer, int32_t count) {
    CheckWriteMode();
    return RequireCipher().Write(buffer, count);
}

TExStreamCipher& TExCipherStream::RequireCipher() const {
    if (!Cipher()) RaiseNoCipher();
    return *Cipher();
}
