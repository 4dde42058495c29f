#include "modules/orders/controls/ordDBCtrls.h"

#include "framework/sql/prmSQL.h"

namespace {

// The filters join the SQL builder's registry when the library loads.
struct TordDBCtrlsRegistrar {
    TordDBCtrlsRegistrar() {
        prmSQL::RegisterSQLFilters<TstcOrdDocFilter, TstcOrdNoteFilter, TordFromDeliverDateFilter,
                                   TordToDeliverDateFilter, TordFromEndDateFilter, TordToEndDateFilter,
                                   TstcOtmDocFilter, TstcOtmNoteFilter>();
    }
} ordDBCtrlsRegistrar;

} // namespace
