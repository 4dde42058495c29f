#pragma once

// The property tables moved to the runtime library; this header keeps the
// names their first users were written against.

#include "platform/rtl/rtlPropTables.h"

namespace pmpPropTables {
using rtl::FindMethod;
using rtl::FindProp;
using rtl::FindPropTable;
using rtl::GetPropList;
using rtl::GetPropTable;
using rtl::InstanceAs;
using rtl::MakeMethod;
using rtl::MakeProp;
using rtl::RegisterPropTable;
} // namespace pmpPropTables
