#pragma once

// Streams and helpers that the cipher tests share.

#include "base/commons/ciphers.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ciphertest {

// A source that hands out at most Piece bytes per read, as a pipe or a socket
// may, and counts its reads.
class TTrickleStream : public TStream {
public:
    TTrickleStream(std::string data, int32_t piece) : FData(std::move(data)), FPiece(piece) {}

    using TStream::Read;
    using TStream::Write;
    int32_t Read(void* buffer, int32_t count) override {
        ++Reads;
        const auto left = static_cast<int32_t>(FData.size() - FAt);
        const int32_t taken = std::min({count, FPiece, left});
        if (taken <= 0) return 0;
        std::copy_n(FData.data() + FAt, taken, static_cast<char*>(buffer));
        FAt += static_cast<size_t>(taken);
        return taken;
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { throw EStreamError("TTrickleStream cannot seek"); }

    int Reads = 0;

private:
    std::string FData;
    size_t FAt = 0;
    int32_t FPiece;
};

// Reads stream to its end in pieces of piece bytes.
inline std::string ReadInPieces(TStream& stream, int32_t piece) {
    std::string result;
    std::string buffer(static_cast<size_t>(piece), '\0');
    for (;;) {
        const int32_t count = stream.Read(buffer.data(), piece);
        if (count <= 0) break;
        result.append(buffer, 0, static_cast<size_t>(count));
    }
    return result;
}

// One class of cipher stream, made over a source or a target.
using TMakeStream = std::function<std::unique_ptr<TStream>(TStream*, TCipherWay, TCipherMode)>;
struct Family {
    const char* name;
    TMakeStream make;
};

// source read through a new stream of the family, piece bytes a read.
inline std::string ReadThrough(const Family& family, const std::string& source, TCipherWay way, int32_t piece) {
    TStringStream input(source);
    auto stream = family.make(&input, way, cimRead);
    return ReadInPieces(*stream, piece);
}

// data written through a new stream of the family, piece bytes a write.
inline std::string WriteThrough(const Family& family, const std::string& data, TCipherWay way, size_t piece) {
    TStringStream output;
    auto stream = family.make(&output, way, cimWrite);
    for (size_t at = 0; at < data.size(); at += piece) {
        const auto count = static_cast<int32_t>(std::min(piece, data.size() - at));
        EXPECT_EQ(stream->Write(data.data() + at, count), count);
    }
    return output.DataString();
}

// Bytes 0..255 and on, so that every byte value and block edge is met.
inline std::string SampleBytes(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 37 + 11);
    return data;
}

} // namespace ciphertest
