#pragma once

// Test transports for the buffered streams: bytes in memory, delivered in
// pieces of a chosen size (one byte at a time, for instance), with reads that
// give nothing while the peer stays connected (a time-out), and every write
// kept as it reached the transport.

#include "base/commons/kvStreams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

class TMemoryTransport : public TkvBufferStream {
public:
    static constexpr Integer kWhole = 1 << 30;

    explicit TMemoryTransport(std::string input = {}, Integer piece = kWhole, std::string_view endOfLine = "\r\n")
        : TkvBufferStream(endOfLine), FInput(std::move(input)), FPiece(piece) {}
    ~TMemoryTransport() override { Close({cloRead, cloWrite}); }

    // More bytes from the peer.
    void Feed(std::string_view bytes) { FInput.append(bytes); }
    // The next `count` transport reads give nothing while the peer stays connected.
    void Stall(int count) { FStalls += count; }
    // When set, running out of input is a read that gives nothing (a time-out)
    // rather than the peer closing the connection.
    void SetKeepOpen(bool value) { FKeepOpen = value; }

    std::string Written() const {
        std::string all;
        for (const auto& write : FWrites)
            all += write;
        return all;
    }
    const std::vector<std::string>& Writes() const { return FWrites; }
    void ClearWrites() { FWrites.clear(); }
    int TransportReads() const { return FReads; }
    std::string Unread() const { return FInput.substr(FPos); }

protected:
    bool GetConnected() override { return !FClosed; }

    Integer DoRead(void* buffer, Integer count) override {
        ++FReads;
        if (FStalls > 0) {
            --FStalls;
            return 0;
        }
        const size_t left = FInput.size() - FPos;
        if (left == 0) {
            if (!FKeepOpen) FClosed = true;
            return 0;
        }
        const size_t n = std::min({left, static_cast<size_t>(std::max(count, 0)), static_cast<size_t>(FPiece)});
        std::memcpy(buffer, FInput.data() + FPos, n);
        FPos += n;
        return static_cast<Integer>(n);
    }

    Integer DoWrite(const void* buffer, Integer count) override {
        FWrites.emplace_back(static_cast<const char*>(buffer), static_cast<size_t>(count));
        return count;
    }

private:
    std::string FInput;
    size_t FPos = 0;
    Integer FPiece;
    int FStalls = 0;
    int FReads = 0;
    bool FKeepOpen = false;
    bool FClosed = false;
    std::vector<std::string> FWrites;
};

} // namespace kvtest
