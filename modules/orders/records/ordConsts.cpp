/*
 * Tests a text against the fixed order-kind guids one by one, stopping at the first match.
 */
#include "modules/orders/records/ordConsts.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace ordConsts {

bool IsOrderKindGuid(std::string_view Guid) {
    return std::any_of(sOrderKindGuids.begin(), sOrderKindGuids.end(),
                       [&](std::string_view Kind) { return rtl::SameText(Kind, Guid); });
}

} // namespace ordConsts
