#pragma once

// Serial ports as streams: the settings and calling rules of a port stream.
// TkvCustomCommStream holds the line settings, the time-out rules and the
// open check; the port itself is driven by its descendants (kvWinCommStreams,
// over platform/os osSerial), and TkvCommStream (kvCommStreams) is the class
// that users create.
//
// Port names are device paths ("/dev/ttyUSB0"); a name without "/" is looked
// for in /dev.

#include "base/commons/kvStreams.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <string>

enum TDataBits : int { dbFive, dbSix, dbSeven, dbEight };
enum TParityBits : int { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits : int { sbOneStopBit, sbOneAndHalfStopBits, sbTwoStopBits };
enum THandshake : int { hsNone, hsHardware, hsSoftware, hsBoth };
enum TkvCommConnectMode : int { ccmReadWrite, ccmRead, ccmWrite };

RTL_DECLARE_EXCEPTION(ECommError, Exception);

class TkvCustomCommStream : public TkvCustomStream {
public:
    // Opens the port right after construction (through rtl::New) unless Suspend.
    TkvCustomCommStream(bool Suspend, std::string vPort, Int64 vBaudRate, TDataBits vDataBits, TParityBits vParity,
                        TStopBits vStopBits, THandshake vHandshake);
    std::string ClassName() const override { return "TkvCustomCommStream"; }
    void AfterConstruction() override;

    using TStream::Read;
    using TStream::Write;
    // ECommError "Port to <port> not connected" on a closed port. In wait mode
    // a read first waits for a received byte and gives 0 when none comes.
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    // A port has no position.
    int64_t Seek(int64_t /*Offset*/, TSeekOrigin /*Origin*/) override { return 0; }

    // ECommError "Already connected" on an open port.
    void Open();
    void Connect() { DoConnect(); }
    void Disconnect() { DoDisconnect(); }
    void Close() { Disconnect(); }
    bool WaitRead() { return DoWaitRead(); }
    bool WaitWrite() { return DoWaitWrite(); }
    virtual void Flush() {}
    virtual void Purge() {}

    Int64 BaudRate() const { return FBaudRate; }
    void SetBaudRate(Int64 Value) { FBaudRate = Value; }
    TkvCommConnectMode ConnectMode() const { return FConnectMode; }
    void SetConnectMode(TkvCommConnectMode Value) { FConnectMode = Value; }
    TParityBits Parity() const { return FParity; }
    void SetParity(TParityBits Value) { FParity = Value; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits Value) { FStopBits = Value; }
    const std::string& Port() const { return FPort; }
    void SetPort(const std::string& Value) { FPort = Value; }
    THandshake Handshake() const { return FHandshake; }
    void SetHandshake(THandshake Value) { FHandshake = Value; }
    TDataBits DataBits() const { return FDataBits; }
    void SetDataBits(TDataBits Value) { FDataBits = Value; }
    Byte EventChar() const { return FEventChar; }
    void SetEventChar(Byte Value) { FEventChar = Value; }
    bool DiscardNull() const { return FDiscardNull; }
    void SetDiscardNull(bool Value) { FDiscardNull = Value; }
    Cardinal Timeout() const { return FTimeout; }
    void SetTimeout(Cardinal Value) { FTimeout = Value; }
    bool FailTimeout() const { return FFailTimeout; }
    void SetFailTimeout(bool Value) { FFailTimeout = Value; }
    bool WaitMode() const { return FWaitMode; }
    void SetWaitMode(bool Value) { FWaitMode = Value; }

protected:
    virtual void DoConnect() = 0;
    virtual void DoDisconnect() = 0;
    virtual int32_t InternalRead(void* Buffer, int32_t Count) = 0;
    virtual int32_t InternalWrite(const void* Buffer, int32_t Count) = 0;
    virtual bool DoWaitRead() = 0;
    virtual bool DoWaitWrite() = 0;
    void CheckConnected();

private:
    Int64 FBaudRate;
    TkvCommConnectMode FConnectMode = ccmReadWrite;
    TParityBits FParity;
    TStopBits FStopBits;
    std::string FPort;
    THandshake FHandshake;
    TDataBits FDataBits;
    Byte FEventChar = 13;
    bool FDiscardNull = false;
    Cardinal FTimeout = 30000;
    bool FFailTimeout = true;
    bool FWaitMode = false;
    bool FSuspend;
};
