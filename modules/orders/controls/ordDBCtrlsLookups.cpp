#include "modules/orders/controls/ordDBCtrlsLookups.h"

#include "core/session/vqeSessions.h"

#include "framework/sql/prmSQL.h"

#include <string>
#include <vector>

namespace ordDBCtrls {

std::string OrdLeachGuid(TOrdLeach vLeach, Integer vDirection) {
    switch (vLeach) {
    case olDictates:
        return "ordBuyDictate";
    case olProdDictates:
        return "ordProdDictate";
    case olQuotations:
        return vDirection == -1 ? "ordSaleQuotation" : vDirection == 1 ? "ordBuyQuotation" : "";
    case olTrans:
        return "ordTransDeliver";
    case olOrders:
        return vDirection == -1 ? "ordSaleRequest" : vDirection == 1 ? "ordBuyRequest" : "";
    case olAll:
        break;
    }
    return {};
}

} // namespace ordDBCtrls

// ---------------------------------------------------------------- order look-ups

TCustomOrdersEdit::TCustomOrdersEdit() {
    SetTableName("viewOrdLookups");
    KeyField = "OrdID";
    NameField = "OrdName";
    // The journal number as text: typed text is matched against it.
    CodeField = "OrdJurMunCode";
}

void TCustomOrdersEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // An administrator, or a user without departments, is not limited; an
    // order's department is its account's ("viewOrdLookups" has no column
    // of it).
    if (const TvqeSession* session = vqeSession())
        session->FilterDepartments(vGather, TSQLName(TSQLText("(select e.\"ElmDepartment\" from \"Elements\" e "
                                                              "where e.\"ElmID\" = \"OrdAccount\")")));
    const std::string guid = ordDBCtrls::OrdLeachGuid(FOrdLeach, FDirection);
    if (!guid.empty())
        vGather.FilterCustom("%s = %s", {vGather.DBName(TSQLName("MunGuid")), prmSQL::SQLStr(guid)}, "and");
}

// ---------------------------------------------------------------- kinds and templates

void TOrdersMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The kind's option lives in its class, not in the view.
    std::vector<std::string> ids;
    if (TvqeSession* session = vqeSession())
        for (const Integer id : session->Muniments().EnumOption("MnoIsOrder"))
            ids.push_back(std::to_string(id));
    const std::string kinds = ids.empty() ? std::string("{-1}") : vqeDBCtrls::ArrayText(ids);
    vGather.FilterCustom("%s = any(%s::integer[])", {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(kinds)},
                         "and");
}

void TordRemindTEXTTemplatesEdit::DoGatherSQL(TSQLGather& vGather) {
    TagnHTMLTemplatesEdit::DoGatherSQL(vGather);
    vGather.FilterCustom("%s = %d", {vGather.DBName(TSQLName("HtplClass")), 41}, "and");
}

// ---------------------------------------------------------------- report seed

void TordFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TvqeReportSeed::DoEnumFilterIDs(vList);
    for (const Integer id : ordDBCtrls::OrdersReportFilterIDs)
        vList.Add(id);
}
