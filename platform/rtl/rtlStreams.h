#pragma once

// Byte streams: the abstract TStream every stream of the system derives from,
// and the concrete file, handle and memory streams.
//
// Read and Write return the number of bytes moved; ReadBuffer and WriteBuffer
// move exactly the count asked for and call the overridable ReadError or
// WriteError hook on a short transfer (by default EReadError "Stream read
// error" / EWriteError "Stream write error").
//
// A class that overrides Read or Write hides the TBytes conveniences of the
// base; add `using TStream::Read; using TStream::Write;` to keep them visible.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

enum TSeekOrigin : int { soBeginning, soCurrent, soEnd };

// Modes of TFileStream: one access mode (or fmCreate) or-ed with one share mode.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

class TStream : public TObject {
public:
    std::string ClassName() const override { return "TStream"; }

    // Reads up to count bytes into buffer; returns how many came (0 at the end).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Writes up to count bytes; returns how many were taken.
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // Moves the position; returns the new position from the beginning.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    // TBytes conveniences: offset and count must lie inside the array
    // (EArgumentOutOfRangeException otherwise). Read sizes the array when it
    // is smaller than offset + count.
    int32_t Read(TBytes& buffer, int32_t offset, int32_t count);
    int32_t Read(TBytes& buffer, int32_t count) { return Read(buffer, 0, count); }
    int32_t Write(const TBytes& buffer, int32_t offset, int32_t count);
    int32_t Write(const TBytes& buffer, int32_t count) { return Write(buffer, 0, count); }
    int32_t Write(const TBytes& buffer) { return Write(buffer, 0, static_cast<int32_t>(buffer.size())); }

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    // The size found by seeking to the end and back; streams that know it override.
    virtual int64_t Size();
    // Streams that cannot change their size raise EStreamError.
    virtual void SetSize(int64_t newSize);

    // Exact transfers of any 64-bit count (done in pieces of at most 1 GiB).
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    void ReadBuffer(TBytes& buffer, int32_t offset, int32_t count);
    void ReadBuffer(TBytes& buffer, int32_t count) { ReadBuffer(buffer, 0, count); }
    void WriteBuffer(const TBytes& buffer, int32_t offset, int32_t count);
    void WriteBuffer(const TBytes& buffer, int32_t count) { WriteBuffer(buffer, 0, count); }

    // Copies count bytes from source's current position; count <= 0 copies the
    // whole source from its start. Returns the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Scalars in the machine's byte order. ReadData/WriteData return the bytes
    // moved; the Buffer forms are exact and raise on a short transfer.
    template <typename T> int32_t ReadData(T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "ReadData takes scalars");
        return Read(&value, static_cast<int32_t>(sizeof(T)));
    }
    template <typename T> int32_t WriteData(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "WriteData takes scalars");
        return Write(&value, static_cast<int32_t>(sizeof(T)));
    }
    template <typename T> void ReadBufferData(T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "ReadBufferData takes scalars");
        ReadBuffer(&value, static_cast<int64_t>(sizeof(T)));
    }
    template <typename T> void WriteBufferData(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "WriteBufferData takes scalars");
        WriteBuffer(&value, static_cast<int64_t>(sizeof(T)));
    }

protected:
    // Called by ReadBuffer / WriteBuffer on a short transfer. A stream that
    // reports the end of its data another way overrides them.
    virtual void ReadError();
    virtual void WriteError();
};

// A stream over a POSIX file descriptor that the caller owns.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : FHandle(handle) {}
    std::string ClassName() const override { return "THandleStream"; }

    using TStream::Read;
    using TStream::Write;
    // I/O errors other than an interrupted call raise EReadError / EWriteError
    // with the system's text; the end of the data reads as 0.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    // Raises EStreamError when the descriptor cannot seek (a pipe, a socket).
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // Truncates or extends the file and moves the position to its new end
    // (EOSError on failure).
    void SetSize(int64_t newSize) override;

    int Handle() const { return FHandle; }

protected:
    int FHandle;
};

// A stream over a named file, opened close-on-exec. Failures raise
// EFCreateError "Cannot create file \"<path>\": <system text>" or
// EFOpenError "Cannot open file \"<path>\": <system text>".
// fmShareExclusive takes an exclusive flock and fmShareDenyWrite a shared one,
// both without waiting, so two such openers of one file exclude each other;
// the other share modes take no lock.
class TFileStream : public THandleStream {
public:
    TFileStream(const std::string& fileName, uint16_t mode, uint32_t rights = 0666);
    ~TFileStream() override;
    std::string ClassName() const override { return "TFileStream"; }

    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// A stream over one block of memory. The base does not own the block and does
// not write to it (Write returns 0); TMemoryStream owns and grows its block.
class TCustomMemoryStream : public TStream {
public:
    std::string ClassName() const override { return "TCustomMemoryStream"; }

    using TStream::Read;
    using TStream::Write;
    // Reads from the position up to the end of the block; 0 past it.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    // Any position may be set, also past the end.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }

    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& fileName);

    const void* Memory() const { return FMemory; }

protected:
    void SetPointer(void* memory, int64_t size) {
        FMemory = static_cast<uint8_t*>(memory);
        FSize = size;
    }
    uint8_t* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// A read-only view of a block the caller owns and keeps alive.
class TPointerStream : public TCustomMemoryStream {
public:
    TPointerStream(const void* memory, int64_t size) { SetPointer(const_cast<void*>(memory), size); }
    std::string ClassName() const override { return "TPointerStream"; }
};

// A growable stream in memory. Writing past the end, or growing with SetSize,
// fills the gap with zero bytes. Capacity grows geometrically.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    std::string ClassName() const override { return "TMemoryStream"; }

    using TStream::Write;
    int32_t Write(const void* buffer, int32_t count) override;
    // Shrinking below the position moves the position to the new end.
    void SetSize(int64_t newSize) override;

    void* Memory() { return FMemory; }
    const void* Memory() const { return FMemory; }
    int64_t Capacity() const { return static_cast<int64_t>(FData.capacity()); }
    // Reserves room for at least capacity bytes; a capacity below the size
    // truncates the stream.
    void SetCapacity(int64_t capacity);
    // Empties the stream and frees its block.
    void Clear();

    // Replaces the content with the whole of stream (from its start) or file.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);

protected:
    void Resize(int64_t newSize);
    TBytes FData;
};

// A memory stream over a byte array; Bytes() holds exactly Size() bytes.
class TBytesStream : public TMemoryStream {
public:
    TBytesStream() = default;
    explicit TBytesStream(TBytes bytes);
    std::string ClassName() const override { return "TBytesStream"; }

    const TBytes& Bytes() const { return FData; }
};

// A memory stream of UTF-8 text.
class TStringStream : public TBytesStream {
public:
    TStringStream() = default;
    explicit TStringStream(std::string_view text);
    std::string ClassName() const override { return "TStringStream"; }

    // The whole content as text.
    std::string DataString() const;
    // Writes the text at the position.
    void WriteString(std::string_view text);
    // Reads up to count bytes from the position as text.
    std::string ReadString(int32_t count);
};
