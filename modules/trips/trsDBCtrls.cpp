#include "modules/trips/trsDBCtrls.h"

TtrsBusTypesEdit::TtrsBusTypesEdit() {
    SetTableName("BusTypes");
    KeyField = "BstID";
    NameField = "BstName";
}

TtrsTripDealersEdit::TtrsTripDealersEdit() {
    SetTableName("TripDealers");
    KeyField = "TdrID";
    NameField = "TdrName";
    CodeField = "TdrTel";
}

TtrsDriversEdit::TtrsDriversEdit() {
    SetTableName("viewDrvLookups");
}

TtrsBusesEdit::TtrsBusesEdit() {
    SetTableName("viewBuses");
}

void TtrsBusesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaSubAccountsEdit::DoGatherSQL(vGather);
    if (FBusType != 0) vGather.FilterNumber(TSQLName("BusType"), Int64(FBusType), "=", "and");
}

void TTripsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The kinds' options live in their stored data, which the kinds' view does not carry.
    vGather.FilterCustom("%s in (select \"MunID\" from \"Muniments\" where cast(\"MunData\"->'Options'->>'MnoIsTrip' "
                         "as boolean))",
                         {vGather.DBName(TSQLName("MunID"))}, "and");
}
