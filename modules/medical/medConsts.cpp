/*
 * Maps the three entry actions to keys of the language table, so 2 gives the text of
 * "medicals->msgPTETransfer", and other numbers to an empty string.
 */
#include "modules/medical/medConsts.h"

#include "framework/engines/prmLangs.h"

std::string pteActionStr(Integer vAction) {
    switch (vAction) {
    case medConsts::PteActionLogin:
        return prmLangs::_("medicals->msgPTELogin");
    case medConsts::PteActionLogout:
        return prmLangs::_("medicals->msgPTELogout");
    case medConsts::PteActionTransfer:
        return prmLangs::_("medicals->msgPTETransfer");
    default:
        return {};
    }
}
