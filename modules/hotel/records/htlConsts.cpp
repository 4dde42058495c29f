#include "modules/hotel/records/htlConsts.h"

#include "modules/accounting/records/vqaConsts.h"

#include "core/session/vqeElements.h"

#include "framework/engines/prmLangs.h"

namespace {

struct TBokStateRow {
    BokState Code;
    const char* Name;
    Integer Color;
};

// In the pickers' order; a code not listed reads as the last row.
constexpr TBokStateRow kBokStates[] = {
    {0, "BokStateAll", htlConsts::NoColor},      {-100, "BokStateTerminate", 0x2F2FD3},
    {-1, "BokStateCanceled", 0x3643F4},          {1, "BokStateNone", htlConsts::NoColor},
    {4, "BokStateConfirmed", 0xF39621},          {100, "BokStateActive", 0x889600},
    {200, "BokStatePending", 0x0098FF},          {400, "BokStateDone", htlConsts::NoColor},
};
constexpr TBokStateRow kBokStateError = {0, "BokStateError", htlConsts::NoColor};

const TBokStateRow& BokStateRow(BokState vCode) {
    for (const TBokStateRow& row : kBokStates)
        if (row.Code == vCode) return row;
    return kBokStateError;
}

std::vector<std::string> RoomsAllFields() {
    std::vector<std::string> names(sElementsFields.begin(), sElementsFields.end());
    names.insert(names.end(), sSubAccountsFields.begin(), sSubAccountsFields.end());
    return names;
}

} // namespace

const std::vector<std::string> sRoomsAllFields = RoomsAllFields();

namespace htlConsts {

std::vector<BokState> BokStates() {
    std::vector<BokState> codes;
    for (const TBokStateRow& row : kBokStates)
        codes.push_back(row.Code);
    return codes;
}

std::string BokStateName(BokState vCode) {
    return BokStateRow(vCode).Name;
}

std::string BokStateTitle(BokState vCode) {
    return prmLangs::_("msg" + BokStateName(vCode));
}

Integer BokStateColor(BokState vCode) {
    return BokStateRow(vCode).Color;
}

std::string BkenStateName(BkenState vCode) {
    switch (vCode) {
    case 0:
        return "BkenStateNone";
    case -1:
        return "BkenStateCanceled";
    case -1024:
        return "BkenStateDeleted";
    default:
        return "BkenStateError";
    }
}

std::string BkenStateTitle(BkenState vCode) {
    return prmLangs::_("msg" + BkenStateName(vCode));
}

} // namespace htlConsts
