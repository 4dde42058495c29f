/*
 * Turns the stock module's small integer codes into translated names and display colours, by three
 * switches that share nothing and store nothing. Each switch has a default, so an unexpected code
 * still gets a usable answer.
 */
#include "modules/stock/records/stcConsts.h"

#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkTypes.h"

namespace stcConsts {

std::string CostWayNames(int vCostWay) {
    switch (vCostWay) {
    case 1:
        return prmLangs::_("FIFO");
    case 2:
        return prmLangs::_("LIFO");
    default:
        return prmLangs::_("WA");
    }
}

std::string MWLStateNames(int vState) {
    switch (vState) {
    case 1:
        return prmLangs::_("MWL_STATE_UNDERMINLIMIT");
    case 2:
        return prmLangs::_("MWL_STATE_OVERMAXLIMIT");
    case -1:
        return prmLangs::_("MWL_STATE_NOLIMITS");
    default:
        return prmLangs::_("MWL_STATE_NORMAL");
    }
}

// Red is the low byte: 0xC1B6FF is red 255, green 182, blue 193.
int MWLStateColors(int vState) {
    switch (vState) {
    case 1:
        return 0xC1B6FF;
    case 2:
        return 0xE0FFFF;
    case -1:
        return clNone;
    default:
        return 0x90EE90;
    }
}

} // namespace stcConsts
