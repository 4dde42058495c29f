/*
 * Ties the store's pickers to their data. The look-up edits receive their table, key and display
 * columns once, in their constructors, through SetLookup. The shippers box is refilled from the
 * database through the session transaction when its zone changes, and the material edit adds a
 * condition to the query its base class builds.
 */
#include "modules/store/stfDBCtrls.h"

#include "modules/store/stfClassesLists.h"

#include "framework/sql/prmSQL.h"

namespace {

void SetLookup(TprmLookupEdit& vEdit, const char* vTable, const char* vKey, const char* vName,
               const char* vCode = "") {
    vEdit.SetTableName(vTable);
    vEdit.KeyField = vKey;
    vEdit.NameField = vName;
    vEdit.CodeField = vCode;
}

} // namespace

TMobCustomersEdit::TMobCustomersEdit() { SetLookup(*this, "MobCustomers", "ElmID", "ElmName"); }
TWebCountriesEdit::TWebCountriesEdit() { SetLookup(*this, "WebCountries", "WbcnID", "WbcnName"); }
TWbcnGroupsEdit::TWbcnGroupsEdit() { SetLookup(*this, "WbcnGroups", "WcgpID", "WcgpName"); }
TWbusGroupsEdit::TWbusGroupsEdit() { SetLookup(*this, "WbusGroups", "WugpID", "WugpName"); }
TWebSitesEdit::TWebSitesEdit() { SetLookup(*this, "WebSites", "WsitID", "WsitName"); }
TWebUsersEdit::TWebUsersEdit() { SetLookup(*this, "WebUsers", "WusrID", "WusrEmail", "WusrName"); }
TWusrClassesEdit::TWusrClassesEdit() { SetLookup(*this, "WusrClasses", "WuscsID", "WuscsName", "WuscsCode"); }

void TWsitShippersBox::SetZone(const std::string& vZone) {
    if (vZone == FZone) return;
    // Stored before the rebuild because DoCreateRuntimeItems reads FZone to choose the shippers to
    // load.
    FZone = vZone;
    RebuildItems();
    SetItemIndex(0);
}

void TWsitShippersBox::DoCreateRuntimeItems() {
    TvqeDBNameComboBox::DoCreateRuntimeItems();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // Without a session transaction the box keeps just the items the base class made.
    if (transaction == nullptr) return;
    TWsitShippers shippers;
    shippers.Reload(*transaction, FZone);
    for (Integer i = 0; i < shippers.Count(); ++i)
        Items()->Add(shippers.Items(i)->Name, shippers.Items(i)->UUID);
}

void TpactMatEdit::DoGatherSQL(TSQLGather& vGather) {
    // The base conditions come first and this one is added with "and", so it can only narrow them.
    // With FDictate 42 it reads: key in (select OtmElement from OrdItems where OtmMaster = 42).
    TMaterialsEdit::DoGatherSQL(vGather);
    // A filter rather than a join: a material on two lines of the order is
    // offered once.
    vGather.FilterCustom("%s in (select %s from %s where %s = %d)",
                         {vGather.DBName(TSQLName(KeyField)), vGather.DBName(TSQLName("OtmElement")),
                          vGather.DBName(TSQLName("OrdItems")), vGather.DBName(TSQLName("OtmMaster")), FDictate},
                         "and");
}
