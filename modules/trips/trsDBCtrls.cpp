/*
 * Binds the trips look-up edits to their tables or views, narrows the bus and order kind lists,
 * and sets up the route price grid. Each query override lets its base build the query first and
 * then adds to the same gather, so the base's conditions stay in force.
 */
#include "modules/trips/trsDBCtrls.h"

#include "modules/trips/trsGrids.h"

#include "framework/engines/prmLangs.h"

#include <utility>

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

// Only the source changes; key and name fields stay as the accounts edit sets them, so the view
// must offer those columns.
TtrsDriversEdit::TtrsDriversEdit() {
    SetTableName("viewDrvLookups");
}

TtrsBusesEdit::TtrsBusesEdit() {
    SetTableName("viewBuses");
}

void TtrsBusesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaSubAccountsEdit::DoGatherSQL(vGather);
    // Type 3 adds BusType = 3 to the base's conditions; type 0 adds nothing.
    if (FBusType != 0) vGather.FilterNumber(TSQLName("BusType"), Int64(FBusType), "=", "and");
}

// A kind whose data lacks the option yields null in the cast, which the where clause does not
// accept, so it is left out.
void TTripsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The kinds' options live in their stored data, which the kinds' view does not carry.
    vGather.FilterCustom("%s in (select \"MunID\" from \"Muniments\" where cast(\"MunData\"->'Options'->>'MnoIsTrip' "
                         "as boolean))",
                         {vGather.DBName(TSQLName("MunID"))}, "and");
}

void TtrsTripPricesTable::DoUpdateSelectGather(TSQLGather& vGather) {
    TvqeTableGrid::DoUpdateSelectGather(vGather);
    // Regions is joined twice, so both names need an alias; RgnFrom and RgnTo are what the grid's
    // FieldText settings refer to.
    vGather.RegisterField(TSQLName(TSQLText("a.\"ElmName\"")), false, TSQLName("RgnFrom"));
    vGather.RegisterField(TSQLName(TSQLText("b.\"ElmName\"")), false, TSQLName("RgnTo"));
    vGather.RegisterField(TSQLName("BstName"));
    // Left joins keep a price row visible when its region is not set.
    vGather.RegisterJoin(TSQLText("left join \"Regions\" a on a.\"ElmID\" = \"TppFrom\""));
    vGather.RegisterJoin(TSQLText("left join \"Regions\" b on b.\"ElmID\" = \"TppTo\""));
    vGather.RegisterJoin("BusTypes", "BstID", "TppBusType", jtLeft);
    // Clears the order left by the base, so that sorting starts with TppFrom.
    vGather.OrderBy = TSQLText();
    vGather.RegisterOrder(std::vector<TSQLName>{"TppFrom", "TppTo", "TppBusType"}, false);
}

void TtrsTripPricesTable::DoInitDBInfo() {
    TvqeTableGrid::DoInitDBInfo();
    SetTableName("TripPrices");
    SetIDFld("TppID");
    SetIDGenName("SeqTppID");
    TrpFromCol = CreateDBColumn<TvqaRegionCol>("TripPrices", "TppFrom", 180);
    TrpFromCol->FieldText = "RgnFrom";
    TrpToCol = CreateDBColumn<TvqaRegionCol>("TripPrices", "TppTo", 180);
    TrpToCol->FieldText = "RgnTo";
    TrpBusTypeCol = CreateDBColumn<TtrsBusTypeCol>("TripPrices", "TppBusType", 180);
    TrpBusTypeCol->FieldText = "BstName";
    TrpValueCol = CreateDBColumn<TprmDBCurrencyColumn>("TripPrices", "TppValue", 120);
    TrpMinCol = CreateDBColumn<TprmDBCurrencyColumn>("TripPrices", "TppMin", 120);
    TrpMaxCol = CreateDBColumn<TprmDBCurrencyColumn>("TripPrices", "TppMax", 120);
    const std::pair<TprmCustomColumn*, const char*> titles[] = {{TrpFromCol, "من"},         {TrpToCol, "الى"},
                                                                {TrpBusTypeCol, "النوع"},   {TrpValueCol, "السعر"},
                                                                {TrpMinCol, "الحد الادنى"}, {TrpMaxCol, "الحد الاعلى"}};
    for (const auto& [column, title] : titles)
        column->SetTitle(prmLangs::_(title));
}
