#pragma once

// Byte buffer: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"

// ============================================================================
// Byte buffer
// ============================================================================

// A read-only stream over memory that someone else owns and keeps alive.
// Seeking from the end counts the offset back from the end (offset 2 from
// soEnd is two bytes before it); positions are kept within 0 .. count.
class TprmPointerStream : public TStream {
public:
    TprmPointerStream(const void* AData, Integer ACount);
    // Over the text's UTF-16 code units (2 bytes each); the text must outlive
    // the stream unchanged.
    explicit TprmPointerStream(const std::u16string& Text);
    std::string ClassName() const override { return "TprmPointerStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* Buffer, int32_t Count) override;
    // Raises Exception "not ready yet": the stream is read-only.
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FCount; }

private:
    const Byte* FData;
    Integer FCount;
    Integer FPosition = 0;
};

// The framework's growable block of bytes: text is built in it piece by
// piece (as UTF-16LE code units without a byte-order mark, unless an
// operation says otherwise), files and streams are loaded into it, and its
// content is turned into Base64, hexadecimal, zlib or gzip form and back.
//
// Size is what is allocated, Count the bytes of data. A write that does not
// fit grows the block to Size + (count div 2048) * 2048 + 4096 bytes, or to
// 1.5 times Size when that is more, so an empty buffer receiving 10 bytes
// holds 4096, one receiving 5000 bytes holds 8192, and a large one filled in
// small writes is copied a few times only. One buffer holds less than 2 GiB; a write past that raises.
class TprmBuffer : public TObject {
public:
    TprmBuffer();
    ~TprmBuffer() override;
    std::string ClassName() const override { return "TprmBuffer"; }

    // --- growth and raw data
    // Makes room for Count more bytes; with MoveEnd the data end advances by
    // Count over bytes the caller fills (through Memory()).
    void Grow(Integer Count, bool MoveEnd);
    // Appends Count bytes (nothing for Count <= 0); every write goes through it.
    void Write(const Byte* Data, Integer Count);
    // Adopts the block as the buffer's own (after Clear): Count = Size = its length.
    void Attach(TBytes Block);
    // Hands the data over (exactly Count bytes) without copying and leaves
    // the buffer without a block.
    TBytes Detach();
    // Frees the block.
    void Clear();
    // Empties the data but keeps the block; marks the buffer changed.
    void ClearData();
    // Set by every write and ClearData until an owner calls HitChanged.
    bool Changed() const { return FChanged; }
    void HitChanged() { FChanged = false; }
    Integer Count() const { return FCount; }
    Integer Size() const { return static_cast<Integer>(FBlock.size()); }
    Integer CharCount() const { return FCount / 2; }
    // The first byte of the data (nullptr without a block); valid until the
    // next write.
    const Byte* Memory() const { return FBlock.empty() ? nullptr : FBlock.data(); }
    Byte* Memory() { return FBlock.empty() ? nullptr : FBlock.data(); }
    // A read-only stream over the data, owned by the buffer; the same object
    // is re-pointed at the data on each call, so fetch it again after a write.
    TStream* GetPointerStream();

    // --- text (UTF-16LE code units)
    void Write(std::string_view S);
    void Write(const char* S) { Write(std::string_view(S)); }
    // S (nothing when empty), then CR LF.
    void Writeln(std::string_view S);
    void Writeln();
    void Write(std::string_view Format, std::initializer_list<FormatArg> Args);
    void Writeln(std::string_view Format, std::initializer_list<FormatArg> Args);
    // The integer in decimal.
    void Write(Integer Value);
    // S followed by the one character (separators). Only character types
    // are taken, so that a (text, count) call cannot land here.
    template <typename C>
    requires(std::same_as<C, char> || std::same_as<C, char16_t>) void Write(std::string_view S, C Ch) {
        WriteWithChar(S, static_cast<char16_t>(static_cast<std::make_unsigned_t<C>>(Ch)));
    }
    // The date-time formatted with the pattern.
    void Write(TDateTime Value, std::string_view Format);
    // The text's UTF-8 bytes as they are.
    void WriteUTF8(std::string_view S);
    void Write(const TBytes& Bytes);
    void WriteData(Byte Value);

    // --- reading and converting
    // The data as text of CharCount UTF-16 code units (an odd last byte is ignored).
    std::string GetAsString() const;
    // The buffer holds exactly the code units of S; false without a block.
    bool SameString(std::string_view S) const;
    // Bytes of value 13 (CR) in the data.
    Integer RowCount() const;
    std::string GetAsBase64() const;
    // Clear, then the decoded bytes (characters outside the alphabet skipped).
    void SetAsBase64(std::string_view Text);
    // Two upper-case hexadecimal digit characters per byte.
    TBytes GetAsHex() const;
    // Clear, then the bytes of the digit pairs; other characters raise
    // ECipherException "Invalid hex text".
    void SetAsHex(const TBytes& Digits);
    // The MD5 digest of the data in lower-case hexadecimal.
    std::string MD5() const;
    // Replaces the text by its bytes in the system ANSI code page.
    void ConvertStringToAnsi();
    // Replaces UTF-8 data by its UTF-16 text (bad sequences become U+FFFD).
    void ConvertUtf8ToString();

    // --- compression (zlib)
    // Appends the zlib stream (default level) of the bytes; nothing for none.
    void Compress(const Byte* Data, Integer Count);
    // Of the text's UTF-16 bytes; nothing for empty text.
    void Compress(std::string_view S);
    // Writes the compressed data to Stream: a gzip member with Gzip, else a
    // zlib stream. The buffer is unchanged.
    void CompressToStream(TStream& Stream, bool Gzip);
    void CompressToFile(const std::string& FileName, bool Gzip);
    // Inflates compressed data (zlib or gzip, recognised by its header) read
    // from the stream's position and appends it. Corrupt or truncated data
    // raises EZDecompressionError; what was inflated before stays appended.
    void Decompress(TStream& Stream);
    void Decompress(const Byte* Data, Integer Count);
    // The inflated data read as UTF-16LE text: the inverse of Compress(S).
    std::string DecompressTo() const;
    // Inflates the data into the stream (1 MiB pieces at most).
    void DecompressTo(TStream& Stream) const;
    void DecompressTo(const std::string& FileName) const;

    // --- files and streams
    void SaveToStream(TStream& Stream) const;
    void SaveToFile(const std::string& FileName) const;
    // The text as UTF-8 without a byte-order mark.
    void SaveToFileUTF8(const std::string& FileName) const;
    // Appends everything the stream has left.
    void LoadFromStream(TStream& Stream);
    // Appends the file's content; a missing file raises EFOpenError.
    void LoadFromFile(const std::string& FileName);

private:
    class TBufferStream;
    void WriteWithChar(std::string_view S, char16_t Ch);
    void CheckRoom(Int64 Count) const;
    std::u16string AsUnits() const;

    bool FChanged = false;
    TBytes FBlock; // its size is Size
    Integer FCount = 0;
    std::unique_ptr<TBufferStream> FPointerStream;
};

namespace prmClasses {

// Creates the file, or truncates an existing one, for writing; others may
// keep reading and writing it.
std::unique_ptr<TFileStream> CreateFileWriteStream(const std::string& FileName);

} // namespace prmClasses
