#pragma once

// Transforming a byte stream while it is read or written.
//
// Two families:
// - TCipher turns one buffer into another; a TCipherStream reads from or
//   writes to another stream through it.
// - TExCipher keeps growing in and out buffers (TCipherBuffer) for ciphers
//   whose output length differs from their input or that keep leftover input
//   between calls; a TExCipherStream hands all its reads and writes to one.
//
// A cipher stream is made for one way (encrypt or decrypt) and one mode (it
// is read from, or written to) and keeps them for its life. Create cipher
// streams with rtl::New: the cipher is made and keyed in Created(), after the
// whole object is built.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

enum TCipherWay : int { cyEncrypt, cyDecrypt };
// cimRead: the cipher stream is read from; cimWrite: it is written to.
enum TCipherMode : int { cimRead, cimWrite };

RTL_DECLARE_EXCEPTION(ECipherException, Exception);

using TkvBuffer = std::array<uint8_t, 512>;

// Encrypts or decrypts one buffer into another. outCount is the number of
// bytes produced; the caller provides room for the cipher's expansion.
class TCipher : public TObject {
public:
    std::string ClassName() const override { return "TCipher"; }

    virtual void Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) = 0;
    virtual void Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) = 0;
};

// A key given as text; the base keeps nothing of it.
class TCipherKey : public TObject {
public:
    explicit TCipherKey(const std::string& /*KeyString*/) {}
    std::string ClassName() const override { return "TCipherKey"; }
};

namespace ciphers {

// A cipher that a stream either owns or borrows.
template <typename TCipherType> class TCipherSlot {
public:
    TCipherType* Get() const { return FCipher; }
    void Own(std::unique_ptr<TCipherType> cipher) {
        FOwned = std::move(cipher);
        FCipher = FOwned.get();
    }
    // A different value frees an owned cipher and is borrowed from then on.
    void Borrow(TCipherType* value) {
        if (value == FCipher) return;
        FOwned.reset();
        FCipher = value;
    }

private:
    std::unique_ptr<TCipherType> FOwned;
    TCipherType* FCipher = nullptr;
};

} // namespace ciphers

// What both cipher stream families share: the underlying stream (owned or
// borrowed), the way and mode, the mode checks, and the set-up run once the
// object is built: the cipher is made, then Prepare and Init run.
class TCustomCipherStream : public TStream {
public:
    // Borrows aStream (the caller keeps it alive longer than this stream).
    // A missing stream raises ECipherException "Stream = nil".
    TCustomCipherStream(TStream* aStream, TCipherWay way, TCipherMode mode);
    // Owns aStream.
    TCustomCipherStream(std::unique_ptr<TStream> aStream, TCipherWay way, TCipherMode mode);
    std::string ClassName() const override { return "TCustomCipherStream"; }

    void Created() override;

    // Cipher streams run one way from start to end: seeking raises EStreamError.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    // Reads this stream to its end, in pieces of 512 bytes, into vStream.
    // A stream made for writing raises ECipherException "Stream created for Write".
    void SaveToStream(TStream& vStream);

    TStream* Stream() const { return FStream; }
    TCipherWay Way() const { return FWay; }
    TCipherMode Mode() const { return FMode; }

    // Set-up steps run once at the end of construction, in this order, after
    // the cipher is made; a derived stream sets and loads its key here. Init
    // may be run again to reload a changed key.
    virtual void Prepare() {}
    virtual void Init() {}
    // End-of-life hook. C++ runs no override from a base destructor, so a
    // derived stream that has work here calls it from its own destructor.
    virtual void Finish() {}

protected:
    // Make the cipher (DoCreateCipher) and keep it owned.
    virtual void CreateCipher() = 0;
    // Raise ECipherException unless the stream was made for that direction.
    void CheckReadMode() const;
    void CheckWriteMode() const;
    [[noreturn]] static void RaiseNoCipher();

private:
    std::unique_ptr<TStream> FStreamOwned;
    TStream* FStream;
    TCipherWay FWay;
    TCipherMode FMode;
};

// A stream through a TCipher. The base passes bytes unchanged (after the mode
// checks); derived streams transform them.
class TCipherStream : public TCustomCipherStream {
public:
    using TCustomCipherStream::TCustomCipherStream;
    std::string ClassName() const override { return "TCipherStream"; }

    using TStream::Read;
    using TStream::Write;
    // Read raises in write mode, Write in read mode; otherwise they pass to
    // the underlying stream.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;

    TCipher* Cipher() const { return FCipher.Get(); }
    // A different cipher frees an owned one; Value is borrowed.
    void SetCipher(TCipher* Value) { FCipher.Borrow(Value); }

protected:
    // The cipher made at construction; none here.
    virtual std::unique_ptr<TCipher> DoCreateCipher() { return nullptr; }
    void CreateCipher() override { FCipher.Own(DoCreateCipher()); }
    // The cipher, or ECipherException "Cipher = nil" when there is none.
    TCipher& RequireCipher() const;

private:
    ciphers::TCipherSlot<TCipher> FCipher;
};

// A growing byte queue: data lies from the start of the block to FPosition,
// free room from there to FEOS. It grows in whole kilobytes and moves what is
// left to the front after each read.
class TCipherBuffer : public TObject {
public:
    TCipherBuffer() = default;
    std::string ClassName() const override { return "TCipherBuffer"; }

    // Appends vCount bytes (nothing for vCount <= 0).
    void WriteBuffer(const void* vBuffer, Integer vCount);
    // Takes up to vCount bytes from the front; returns how many.
    Integer ReadBuffer(void* vBuffer, Integer vCount);
    // Removes vCount bytes from the front; the block is kept.
    void DeleteReaded(Integer vCount);
    // Makes room for vCount more bytes: the block grows to Size +
    // (vCount div 1024) * 1024 + 1024 bytes, keeping the data.
    void Grow(Integer vCount);
    // A size above the current one makes an empty block of that size; 0
    // clears the buffer; any other value does nothing.
    void SetSize(Integer vSize);
    void PutChar(uint8_t value);
    // Moves the end of the data by vCount bytes, after the caller wrote them
    // at Position(); the end must stay inside the block.
    void IncPosition(Integer vCount);
    // Sets the end of the data: from the start of the block, from the current
    // end, or back from the end of the block; clamped to the block. Returns
    // the new Count.
    Integer Seek(Integer Offset, TSeekOrigin Origin);
    void SaveToStream(TStream& Stream) const;
    void SaveToFile(const std::string& FileName) const;
    // Frees the block.
    void Clear();

    Integer Count() const { return FPosition; }
    Integer Size() const { return FEOS; }
    // The data, and the first free byte after it (nullptr without a block).
    uint8_t* Memory() const { return FStart.get(); }
    uint8_t* Position() const { return FStart ? FStart.get() + FPosition : nullptr; }
    // The bytes held, as a byte string.
    std::string AsString() const;

private:
    void Resize(Integer newSize);

    std::unique_ptr<uint8_t[]> FStart;
    // Offsets from FStart: the end of the data and the end of the block.
    Integer FPosition = 0;
    Integer FEOS = 0;
};

// A cipher working on its own in and out buffers: input is collected in the
// in buffer, transformed by UpdateBuffer into the out buffer, and moved
// between the caller and the source or target (InternalRead/InternalWrite).
class TExCipher : public TObject {
public:
    TExCipher(TCipherWay vWay, TCipherMode vMode) : FMode(vMode), FWay(vWay) {}
    std::string ClassName() const override { return "TExCipher"; }

    // The cipher's own buffers: transforms what it can of the in buffer into
    // the out buffer and reports the counts.
    virtual void Encrypt(Integer& InCount, Integer& OutCount) = 0;
    virtual void Decrypt(Integer& InCount, Integer& OutCount) = 0;
    // Transforms the in buffer, appends the result to the out buffer and
    // returns the number of input bytes consumed (the caller removes them).
    virtual Integer Encrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) = 0;
    virtual Integer Decrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) = 0;
    // Runs Encrypt or Decrypt (by the way) over the in buffer and removes the
    // input consumed. When the cipher raises, the out buffer is as before.
    virtual void UpdateBuffer();
    // The source and target; none here.
    virtual Integer InternalRead(void* Buffer, Integer Count);
    virtual Integer InternalWrite(const void* Buffer, Integer Count);
    // Up to vCount transformed bytes; fewer only at the end of the input.
    virtual Integer Read(void* vBuffer, Integer vCount);
    // Transforms vCount bytes and writes the output on; input not yet
    // consumed (an odd hex digit) waits for the next write. Returns vCount.
    virtual Integer Write(const void* vBuffer, Integer vCount);

    // Appends to the in buffer.
    void AddData(const void* vBuffer, Integer vCount);
    // Fills the out buffer from the source until it holds vCount bytes or
    // the source is used up; true when it holds any bytes.
    bool HasData(Integer vCount);
    void SetDataBufferSize(Integer vSize) { FOutBuffer.SetSize(vSize); }
    // Reallocates block to n bytes and returns n.
    static Integer SetSize(TBytes& block, Integer n);

    TCipherBuffer& OutBuffer() { return FOutBuffer; }
    TCipherBuffer& InBuffer() { return FInBuffer; }
    Integer DataCount() const { return FOutBuffer.Count(); }
    Integer BufferCount() const { return FInBuffer.Count(); }
    TCipherWay Way() const { return FWay; }
    TCipherMode Mode() const { return FMode; }
    // The source gave its last bytes.
    bool EOS() const { return FEOS; }

private:
    // One read of the source into the in buffer and through UpdateBuffer.
    void ReadSource();

    bool FEOS = false;
    TCipherMode FMode;
    TCipherWay FWay;
    TCipherBuffer FOutBuffer;
    TCipherBuffer FInBuffer;
};

// An extended cipher without a source or target: fed with AddData, its output
// taken from OutBuffer.
class TInBufferdCipher : public TExCipher {
public:
    using TExCipher::TExCipher;
    std::string ClassName() const override { return "TInBufferdCipher"; }
};

// An extended cipher that reads from or writes to a stream it does not own.
class TExStreamCipher : public TExCipher {
public:
    // A missing stream raises ECipherException "Stream = nil".
    TExStreamCipher(TStream* vStream, TCipherWay vWay, TCipherMode vMode);
    std::string ClassName() const override { return "TExStreamCipher"; }

    Integer InternalRead(void* Buffer, Integer Count) override;
    // Writes all Count bytes (EWriteError when the stream takes fewer).
    Integer InternalWrite(const void* Buffer, Integer Count) override;

    TStream* Stream() const { return FStream; }

private:
    TStream* FStream;
};

// A stream through a TExStreamCipher made over the same underlying stream.
class TExCipherStream : public TCustomCipherStream {
public:
    using TCustomCipherStream::TCustomCipherStream;
    std::string ClassName() const override { return "TExCipherStream"; }

    using TStream::Read;
    using TStream::Write;
    // The same mode checks as TCipherStream; otherwise the cipher's Read and Write.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;

    TExStreamCipher* Cipher() const { return FCipher.Get(); }
    void SetCipher(TExStreamCipher* Value) { FCipher.Borrow(Value); }

protected:
    virtual std::unique_ptr<TExStreamCipher> DoCreateCipher() { return nullptr; }
    void CreateCipher() override { FCipher.Own(DoCreateCipher()); }
    TExStreamCipher& RequireCipher() const;

private:
    ciphers::TCipherSlot<TExStreamCipher> FCipher;
};
