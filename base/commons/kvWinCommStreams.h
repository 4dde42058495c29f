#pragma once

// The serial port stream over platform/os osSerial (termios).
//
// TkvWinCustomCommStream adds the driver settings (receive queue, read and
// write time-outs, flow-control and parity flags); TkvOSCommStream drives the
// port. Two ways of calling, chosen by UseOverlapped before the port opens:
// - plain: a read gives at once what has arrived (0 when nothing has); a
//   write waits at most WriteTimeout for the driver to take the bytes; event
//   waits have no time limit;
// - overlapped: a read waits at most Timeout for a first byte, a write at
//   most Timeout for room, an event wait at most Timeout. A time-out raises
//   ECommError "Read Timeout" / "Write Timeout" while FailTimeout is set and
//   gives 0 bytes (or no event) otherwise.
// Cancel, from any thread, ends the wait in progress (or the next one) with 0
// bytes or no event, in both ways.
//
// Event waits report evRxChar (a byte has arrived) and evTxEmpty (everything
// written has left the driver); the modem-line, break and error events are not
// reported. ReceiveBuffer, WriteThrough and EventChar are kept and do nothing:
// the driver sizes its own queues. DiscardNull drops NUL bytes from what is read.

#include "base/commons/kvCommClasses.h"
#include "base/commons/kvWinCommTypes.h"

#include "platform/os/osSerial.h"

class TkvWinCustomCommStream : public TkvCustomCommStream {
public:
    using TkvCustomCommStream::TkvCustomCommStream;
    std::string ClassName() const override { return "TkvWinCustomCommStream"; }
    void Created() override;

    Integer ReceiveBuffer() const { return FReceiveBuffer; }
    void SetReceiveBuffer(Integer Value) { FReceiveBuffer = Value; }
    Cardinal ReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(Cardinal Value) { FReadTimeout = Value; }
    Cardinal WriteTimeout() const { return FWriteTimeout; }
    void SetWriteTimeout(Cardinal Value) { FWriteTimeout = Value; }

    virtual TFlowControlFlags GetFlowControlFlags();
    virtual TParityFlags GetParityFlags();
    // The events that came; none here.
    virtual TComEvents WaitEvent(const TComEvents& Events);

private:
    Integer FReceiveBuffer = 0;
    Cardinal FReadTimeout = 0;
    Cardinal FWriteTimeout = 0;
};

class TkvOSCommStream : public TkvWinCustomCommStream {
public:
    using TkvWinCustomCommStream::TkvWinCustomCommStream;
    ~TkvOSCommStream() override;
    std::string ClassName() const override { return "TkvOSCommStream"; }

    bool UseOverlapped() const { return FUseOverlapped; }
    // ECommError "Already connected" when it changes while the port is open.
    void SetUseOverlapped(bool Value);
    bool WriteThrough() const { return FWriteThrough; }
    void SetWriteThrough(bool Value) { FWriteThrough = Value; }

    // Bytes received and not read yet; 0 on a closed port.
    Integer GetInQue();
    void Purge() override;
    void Flush() override;
    // Ends a wait, read or write in progress on another thread.
    void Cancel();
    TComEvents WaitEvent(const TComEvents& Events) override;

    // The line settings that Connect gives the port.
    osSerial::TLineSettings LineSettings();

protected:
    bool GetConnected() override { return FPortDevice.IsOpen(); }
    void DoConnect() override;
    void DoDisconnect() override;
    int32_t InternalRead(void* Buffer, int32_t Count) override;
    int32_t InternalWrite(const void* Buffer, int32_t Count) override;
    bool DoWaitRead() override;
    bool DoWaitWrite() override;

private:
    // The time limit of waits: Timeout when overlapped, none otherwise.
    int WaitLimit() const;
    bool FUseOverlapped = false;
    bool FWriteThrough = false;
    osSerial::TPort FPortDevice;
};
