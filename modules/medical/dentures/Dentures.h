#pragma once

// The teeth of the dental chart (unit Dentures): the 64 tooth identities the
// chart, the dental maps and the bills share. Ids 1..32 are the permanent
// teeth at positions 1..32 (upper jaw right to left, then lower jaw right to
// left), with their two-digit FDI numbers; ids 33..64 are the primary-tooth
// slots of the same positions (id = position + 32), of which 20 are real
// teeth ("1-V" .. "4-I") and 12 empty, disabled slots.

#include "platform/rtl/rtlTypes.h"

#include <array>
#include <string>

using TToothID = Integer;    // 1..64
using TToothIndex = Integer; // 1..32

struct TToothData {
    // The organ mapped to the tooth; 0 in the built-in table.
    Integer ID = 0;
    TToothIndex ToothIndex = 1;
    // Position - 1 for the 52 real teeth, -1 for the empty primary slots.
    Integer ImageIndex = -1;
    std::string Name;
    std::string OriginName;
    std::string Code;
    // The mapped organ's name; empty in the built-in table.
    std::string ForeignCode;
    bool IsLactic = false;
    bool Enabled = false;
    Integer Data = 0;
};

// The 64 teeth, indexed by tooth id 1..64.
class TTeethArray {
public:
    static constexpr TToothID Count = 64;

    static bool IsToothID(Int64 ID) { return ID >= 1 && ID <= Count; }
    TToothData& operator[](TToothID ID) { return FTeeth.at(ID - 1); }
    const TToothData& operator[](TToothID ID) const { return FTeeth.at(ID - 1); }

private:
    std::array<TToothData, Count> FTeeth;
};

// All 64 entries from the built-in table.
void BuildTeethArray(TTeethArray& Teeth);
