#pragma once

// The port settings and events of the serial streams (kvWinCommStreams):
// port events, flow-control and parity flags, and the tables that map the
// stream's settings to the values of the classic serial-port interface.

#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlTypes.h"

enum TComEvent : int { evRxChar, evTxEmpty, evRxFlag, evRing, evBreak, evCTS, evDSR, evError, evRLSD, evRx80Full };
using TComEvents = TSet<TComEvent>;
inline const TComEvents AllComEvents{evRxChar, evTxEmpty, evRxFlag, evRing,  evBreak,
                                     evCTS,    evDSR,     evError,  evRLSD, evRx80Full};

enum TDTRFlowControl : int { dtrDisable, dtrEnable, dtrHandshake };
enum TRTSFlowControl : int { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

struct TFlowControlFlags {
    bool OutCTSFlow = false;
    bool OutDSRFlow = false;
    TDTRFlowControl ControlDTR = dtrDisable;
    TRTSFlowControl ControlRTS = rtsDisable;
    bool XonXoffOut = false;
    bool XonXoffIn = false;
    bool DSRSensitivity = false;
    bool TxContinueOnXoff = false;
    Byte XonChar = 17;
    Byte XoffChar = 19;
};

struct TParityFlags {
    bool Check = false;
    bool Replace = false;
    Byte ReplaceChar = 0;
};

// The classic interface's values of the settings, by ordinal.
inline constexpr Byte cDataBits[] = {5, 6, 7, 8};
inline constexpr Byte cParityBits[] = {0, 1, 2, 3, 4};
inline constexpr Byte cStopBits[] = {0, 1, 2};
inline constexpr Cardinal cControlDTR[] = {0, 0x10, 0x20};
inline constexpr Cardinal cControlRTS[] = {0, 0x1000, 0x2000, 0x3000};

namespace kvWinCommTypes {

// The event mask of a set of events, and back.
Cardinal EventsToInt(const TComEvents& Events);
TComEvents IntToEvents(Cardinal Mask);

} // namespace kvWinCommTypes
