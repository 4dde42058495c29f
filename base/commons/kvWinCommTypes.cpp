#include "base/commons/kvWinCommTypes.h"

namespace kvWinCommTypes {

namespace {

struct TEventBit {
    TComEvent Event;
    Cardinal Bit;
};

constexpr TEventBit EventBits[] = {
    {evRxChar, 0x0001}, {evRxFlag, 0x0002}, {evTxEmpty, 0x0004}, {evCTS, 0x0008},  {evDSR, 0x0010},
    {evRLSD, 0x0020},   {evBreak, 0x0040},  {evError, 0x0080},   {evRing, 0x0100}, {evRx80Full, 0x0400},
};

} // namespace

Cardinal EventsToInt(const TComEvents& Events) {
    Cardinal mask = 0;
    for (const TEventBit& bit : EventBits)
        if (Events.Contains(bit.Event)) mask |= bit.Bit;
    return mask;
}

TComEvents IntToEvents(Cardinal Mask) {
    TComEvents events;
    for (const TEventBit& bit : EventBits)
        if ((Mask & bit.Bit) != 0) events.Include(bit.Event);
    return events;
}

} // namespace kvWinCommTypes
