#include "base/commons/kvWinCommStreams.h"

#include <algorithm>
#include <chrono>
#include <climits>

// --- TkvWinCustomCommStream --------------------------------------------------------------------

void TkvWinCustomCommStream::Created() {
    TkvCustomCommStream::Created();
    FReceiveBuffer = 4096;
    FReadTimeout = FWriteTimeout = Timeout();
}

TFlowControlFlags TkvWinCustomCommStream::GetFlowControlFlags() {
    TFlowControlFlags flags;
    const THandshake handshake = Handshake();
    if (handshake == hsHardware || handshake == hsBoth) {
        flags.OutCTSFlow = true;
        flags.ControlRTS = rtsHandshake;
    }
    if (handshake == hsSoftware || handshake == hsBoth) {
        flags.XonXoffOut = true;
        flags.XonXoffIn = true;
    }
    return flags;
}

TParityFlags TkvWinCustomCommStream::GetParityFlags() {
    return TParityFlags{};
}

TComEvents TkvWinCustomCommStream::WaitEvent(const TComEvents& /*Events*/) {
    return TComEvents{};
}

// --- TkvOSCommStream ---------------------------------------------------------------------------

namespace {

osSerial::TParity ParityOf(TParityBits Parity) {
    switch (Parity) {
    case prOdd:
        return osSerial::TParity::Odd;
    case prEven:
        return osSerial::TParity::Even;
    case prMark:
        return osSerial::TParity::Mark;
    case prSpace:
        return osSerial::TParity::Space;
    default:
        return osSerial::TParity::None;
    }
}

osSerial::TStopBits StopBitsOf(TStopBits StopBits) {
    switch (StopBits) {
    case sbOneAndHalfStopBits:
        return osSerial::TStopBits::OneAndHalf;
    case sbTwoStopBits:
        return osSerial::TStopBits::Two;
    default:
        return osSerial::TStopBits::One;
    }
}

osSerial::TAccess AccessOf(TkvCommConnectMode Mode) {
    return Mode == ccmRead ? osSerial::TAccess::Read
           : Mode == ccmWrite ? osSerial::TAccess::Write
                              : osSerial::TAccess::ReadWrite;
}

} // namespace

TkvOSCommStream::~TkvOSCommStream() {
    FPortDevice.Close();
}

void TkvOSCommStream::SetUseOverlapped(bool Value) {
    if (Value != FUseOverlapped && Connected()) throw ECommError("Already connected");
    FUseOverlapped = Value;
}

osSerial::TLineSettings TkvOSCommStream::LineSettings() {
    const TFlowControlFlags flow = GetFlowControlFlags();
    const TParityFlags parity = GetParityFlags();
    osSerial::TLineSettings settings;
    settings.BaudRate = static_cast<uint32_t>(BaudRate()); // the low 32 bits, as the driver takes them
    settings.DataBits = cDataBits[std::clamp<int>(DataBits(), dbFive, dbEight)];
    settings.Parity = ParityOf(Parity());
    settings.StopBits = StopBitsOf(StopBits());
    settings.CtsFlow = flow.OutCTSFlow || flow.ControlRTS == rtsHandshake;
    settings.XonXoffOut = flow.XonXoffOut;
    settings.XonXoffIn = flow.XonXoffIn;
    settings.XonChar = flow.XonChar;
    settings.XoffChar = flow.XoffChar;
    settings.ParityCheck = parity.Check;
    settings.Dtr = flow.ControlDTR != dtrDisable;
    settings.Rts = flow.ControlRTS == rtsEnable || flow.ControlRTS == rtsToggle;
    return settings;
}

void TkvOSCommStream::DoConnect() {
    FPortDevice.Open(Port(), AccessOf(ConnectMode()), LineSettings());
}

void TkvOSCommStream::DoDisconnect() {
    FPortDevice.Close();
}

int TkvOSCommStream::WaitLimit() const {
    return FUseOverlapped ? static_cast<int>(std::min<Cardinal>(Timeout(), INT_MAX)) : -1;
}

Integer TkvOSCommStream::GetInQue() {
    return Connected() ? FPortDevice.InQueue() : 0;
}

void TkvOSCommStream::Purge() {
    CheckConnected();
    FPortDevice.Purge();
}

void TkvOSCommStream::Flush() {
    CheckConnected();
    FPortDevice.Flush();
}

void TkvOSCommStream::Cancel() {
    FPortDevice.Cancel();
}

TComEvents TkvOSCommStream::WaitEvent(const TComEvents& Events) {
    CheckConnected();
    TComEvents came;
    if (Events.Contains(evRxChar) && FPortDevice.InQueue() > 0) came.Include(evRxChar);
    if (Events.Contains(evTxEmpty) && FPortDevice.OutQueue() == 0) came.Include(evTxEmpty);
    if (!came.Empty()) return came;
    try {
        if (Events.Contains(evRxChar)) {
            if (FPortDevice.WaitReadable(WaitLimit()) == osSerial::TWait::Ready) came.Include(evRxChar);
        } else if (Events.Contains(evTxEmpty)) {
            if (FPortDevice.WaitSent(WaitLimit()) == osSerial::TWait::Ready) came.Include(evTxEmpty);
        }
    } catch (const EOSError&) {
        throw ECommError("Wait Failed");
    }
    return came;
}

bool TkvOSCommStream::DoWaitRead() {
    return WaitEvent(TComEvents{evRxChar}).Contains(evRxChar);
}

bool TkvOSCommStream::DoWaitWrite() {
    return WaitEvent(TComEvents{evTxEmpty}) == TComEvents{evTxEmpty};
}

int32_t TkvOSCommStream::InternalRead(void* Buffer, int32_t Count) {
    if (Count <= 0) return 0;
    if (FUseOverlapped && FPortDevice.InQueue() == 0) {
        switch (FPortDevice.WaitReadable(WaitLimit())) {
        case osSerial::TWait::Ready:
            break;
        case osSerial::TWait::Cancelled:
            return 0;
        case osSerial::TWait::TimedOut:
            if (FailTimeout()) throw ECommError("Read Timeout");
            return 0;
        }
    }
    auto* bytes = static_cast<char*>(Buffer);
    size_t count = FPortDevice.Read(bytes, static_cast<size_t>(Count));
    if (DiscardNull()) count = static_cast<size_t>(std::remove(bytes, bytes + count, '\0') - bytes);
    return static_cast<int32_t>(count);
}

int32_t TkvOSCommStream::InternalWrite(const void* Buffer, int32_t Count) {
    const auto* bytes = static_cast<const char*>(Buffer);
    size_t written = 0;
    const size_t total = Count > 0 ? static_cast<size_t>(Count) : 0;
    // Plain writes are bounded by WriteTimeout, overlapped ones by Timeout.
    const Cardinal limit = FUseOverlapped ? Timeout() : WriteTimeout();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    while (written < total) {
        written += FPortDevice.Write(bytes + written, total - written);
        if (written == total) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const osSerial::TWait wait = FPortDevice.WaitWritable(static_cast<int>(std::max<int64_t>(0, left.count())));
        if (wait == osSerial::TWait::Cancelled) break;
        if (wait == osSerial::TWait::TimedOut) {
            if (FUseOverlapped && FailTimeout()) throw ECommError("Write Timeout");
            break;
        }
    }
    return static_cast<int32_t>(written);
}
