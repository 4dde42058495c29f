#pragma once

// What the list reports over one statement share (part of the unit
// stcReports): the statement put on the detail command, the walk over its
// rows, the columns of the current row and the material selection bound.

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/model/vqeReports.h"
#include "core/users/vqClasses.h"

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "framework/params/kvrClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <functional>
#include <string>
#include <utility>

namespace stcReports {

// The column of the detail command's current row; nullptr at the end of
// data or outside a run.
inline TkvcField* RowField(const TvqReport& vReport, const char* vName) {
    const TkvcSQLCommand* command = vReport.DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

// Whether the detail command stands on a row.
inline bool HasRow(const TvqReport& vReport) {
    return vReport.DetailCMD() != nullptr && !vReport.DetailCMD()->Done();
}

// The statement of vGather on the report's detail command, bound and executed.
inline void ExecuteDetail(TvqReport& vReport, const TvqaGather& vGather) {
    TkvcSQLCommand* command = vReport.DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the report \"" + vReport.ClassName() + "\": not connected");
    command->SetSQLText(vGather.MakeSelectSQL().str());
    vGather.Bind(*command);
    (void)command->Execute(true);
}

// Moves the detail command on, after the first fetch only when vAlways is
// false; false, with end of data answered, once its rows end.
inline bool NextRow(TvqReport& vReport, TkvrFetch& Fetch, bool vAlways = false) {
    TkvcSQLCommand* command = vReport.DetailCMD();
    if (command != nullptr && (vAlways || !Fetch.IsFirst())) (void)command->Next();
    if (command == nullptr || command->Done()) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    return true;
}

// vColumn (an identifier) is one of the ids of the array text vIDs, bound;
// nothing for an empty text. A text that is not an integer array raises.
inline void FilterIDs(TvqaGather& vGather, const char* vColumn, const std::string& vIDs, const std::string& vWhat) {
    if (vIDs.empty()) return;
    vGather.FilterCustom("\"" + TSQLText::Trusted(vColumn) + "\" = any(" +
                         vGather.BindIntArray(vqaClasses::ReadIntArray(vIDs, vWhat)) + ")");
}

// A cell request that runs only while the detail command stands on a row.
inline TOnRequest OnRow(const TvqReport& vReport, std::function<void(TkvrCell*)> vFill) {
    return [&vReport, vFill = std::move(vFill)](TkvrCell* vCell) {
        if (HasRow(vReport)) vFill(vCell);
    };
}

// The cell of an id column: the id as data, its name from the report's
// element cache as text.
inline TOnRequest ElementName(const TvqeReport& vReport, const char* vColumn) {
    return OnRow(vReport, [&vReport, vColumn](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(RowField(vReport, vColumn));
        vCell->SetAsString(id != 0 ? vReport.ElementsCacheItems(id) : std::string());
        vCell->SetDataID(id);
    });
}

// The cell of a kind id column: the id as data, the kind's name as text.
inline TOnRequest KindName(const TvqeReport& vReport, const char* vColumn) {
    return OnRow(vReport, [&vReport, vColumn](TkvrCell* vCell) {
        const Int64 id = kvFields::ReadAsInt64(RowField(vReport, vColumn));
        const auto found = vReport.MunimentsArr().find(id);
        vCell->SetAsString(id != 0 && found != vReport.MunimentsArr().end() ? found->second : std::string());
        vCell->SetDataID(id);
    });
}

// A layout of vGroup titled by its name, number and tag 0.
inline void AddLayout(TpmrGroups* vGroups, const char* vGroup, const TkvrLayoutClass& vClass, const char* vName,
                      TOnRequest vRequest) {
    vGroups->CreateLayout(vGroup, vClass, vName, std::move(vRequest), 0, 0, nullptr, {}, {}, "", vName);
}

} // namespace stcReports
