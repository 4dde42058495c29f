#pragma once

// The export steps both point families write alike (the own POS
// synchroniser's and the outside points'): the point tables they fill from
// the same firm rows in the same form, the time each step takes in the log,
// and the code filter of the offers and bookings a point asks for. Each
// family keeps its own steps, tables and order; these add rows to the
// script a step builds, through the firm's transaction of that step.

#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <string>

namespace dasPointExports {

// The varieties as "posVarieties" (the id as their place).
void AppendVarieties(const TdasSyncer& vSyncer, TkvcSQLTransaction& vFirm, TprmSQLScriptBuffer& vScript);
// The point's sub-materials as "posSubItems", emptied first and numbered
// from 1.
void AppendSubMaterials(const TdasSyncer& vSyncer, TkvcSQLTransaction& vFirm, TprmSQLScriptBuffer& vScript);
// The descriptors of the group vDescriptors as "posDescriptors" (class 10,
// code "POS<id>"), then their values for the accounts of the group
// vAccounts as "posAccDescriptors"; with vValuesOnlyWithDescriptors no
// values when the group has no descriptor.
void AppendAccDescriptors(const TdasSyncer& vSyncer, TkvcSQLTransaction& vFirm, TprmSQLScriptBuffer& vScript,
                          Integer vDescriptors, Integer vAccounts, bool vValuesOnlyWithDescriptors);

// vSelect (a select of one table, no where clause) ordered by vOrder, with
// only the rows whose column vCodeColumn is the parameter "Code" when the
// point names a code (vCode not empty); BindCode binds it.
std::string CodeFilteredSQL(const std::string& vSelect, const std::string& vCodeColumn, const std::string& vOrder,
                            const std::string& vCode);
std::function<void(TkvcSQLCommand&)> BindCode(const std::string& vCode);

// The time from its making to its end written to the log under the title
// it is given at its end (prmClasses::LogEndTick).
class TLogTick {
public:
    explicit TLogTick(std::string vTitle);
    ~TLogTick();
    TLogTick(const TLogTick&) = delete;
    TLogTick& operator=(const TLogTick&) = delete;

private:
    std::string FTitle;
};

} // namespace dasPointExports
