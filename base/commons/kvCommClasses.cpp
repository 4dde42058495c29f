/*
 * Guards a port stream: Read, Write and Open test the connection first, then hand the work to
 * virtual methods that a descendant supplies.
 */
#include "base/commons/kvCommClasses.h"

TkvCustomCommStream::TkvCustomCommStream(bool Suspend, std::string vPort, Int64 vBaudRate, TDataBits vDataBits,
                                         TParityBits vParity, TStopBits vStopBits, THandshake vHandshake)
    : FBaudRate(vBaudRate), FParity(vParity), FStopBits(vStopBits), FPort(std::move(vPort)), FHandshake(vHandshake),
      FDataBits(vDataBits), FSuspend(Suspend) {}

void TkvCustomCommStream::AfterConstruction() {
    TkvCustomStream::AfterConstruction();
    // Connect ends in the pure virtual DoConnect, which the constructor could not call because the
    // descendant does not exist yet at that point.
    if (!FSuspend) Connect();
}

void TkvCustomCommStream::CheckConnected() {
    if (!Connected()) throw ECommError("Port to " + FPort + " not connected");
}

void TkvCustomCommStream::Open() {
    if (Connected()) throw ECommError("Already connected");
    Connect();
}

int32_t TkvCustomCommStream::Read(void* Buffer, int32_t Count) {
    CheckConnected();
    ResetClose();
    if (FWaitMode && !WaitRead()) return 0;
    return InternalRead(Buffer, Count);
}

int32_t TkvCustomCommStream::Write(const void* Buffer, int32_t Count) {
    CheckConnected();
    return InternalWrite(Buffer, Count);
}
