#pragma once

// Hexadecimal text as a cipher of both families: encrypting turns each byte
// into two upper-case hex digit characters (one byte each), decrypting turns
// each pair of digits (either case) back into a byte. Text that holds other
// characters is refused with ECipherException "Invalid hex text".

#include "base/commons/ciphers.h"

#include <memory>
#include <optional>
#include <string>

class THexCipher : public TCipher {
public:
    std::string ClassName() const override { return "THexCipher"; }

    // outCount := 2 * inCount.
    void Encrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) override;
    // outCount := inCount div 2; a lone last digit is left alone.
    void Decrypt(const void* inBuffer, Integer inCount, void* outBuffer, Integer& outCount) override;
};

// A hex cipher stream. Reading, it keeps one transformed block of up to 512
// bytes, refilled from 256 source bytes (encrypting) or 1024 source digits
// (decrypting), so a reader that takes 512 bytes at a time gets one whole
// block per read. A digit left over at the end of a refill waits for the
// next one; a lone digit at the very end of the source is ignored. Writing
// to a decrypting stream keeps an odd last digit for the next write.
//
// The block is sized for the hex cipher: a cipher set with SetCipher must
// give at most two bytes per input byte.
class THexCipherStream : public TCipherStream {
public:
    using TCipherStream::TCipherStream;
    std::string ClassName() const override { return "THexCipherStream"; }

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* buffer, int32_t count) override;
    // Returns count, the caller's bytes taken (a kept digit among them).
    int32_t Write(const void* buffer, int32_t count) override;
    // The next transformed byte; false at the end.
    bool ReadChar(uint8_t& value);

protected:
    std::unique_ptr<TCipher> DoCreateCipher() override;

private:
    // Loads the next block; false when the source gave nothing.
    bool Refill();
    void WriteEncrypted(const uint8_t* bytes, Integer count);
    void WriteDecrypted(const char* digits, Integer count);

    TkvBuffer FBuffer{};
    // Reading: the block's bytes from FPos to FCount are still to be read.
    Integer FPos = 0;
    Integer FCount = 0;
    // Decrypting: a digit still waiting for its pair.
    std::optional<char> FKeptDigit;
};

// The hex cipher of the extended family: a lone last digit stays in the in
// buffer until more input comes.
class TExHexCipher : public TExStreamCipher {
public:
    using TExStreamCipher::TExStreamCipher;
    std::string ClassName() const override { return "TExHexCipher"; }

    // The count forms do nothing and report 0 for both counts.
    void Encrypt(Integer& InCount, Integer& OutCount) override;
    void Decrypt(Integer& InCount, Integer& OutCount) override;
    // All of InBuffer as digits; returns its count.
    Integer Encrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) override;
    // Every whole pair of InBuffer as a byte; returns the digits consumed.
    Integer Decrypt(TCipherBuffer& InBuffer, TCipherBuffer& OutBuffer) override;
};

class THexExCipherStream : public TExCipherStream {
public:
    using TExCipherStream::TExCipherStream;
    std::string ClassName() const override { return "THexExCipherStream"; }

protected:
    std::unique_ptr<TExStreamCipher> DoCreateCipher() override;
};
