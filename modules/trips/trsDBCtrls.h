#pragma once

// The trips screens' bases and look-ups (unit trsDBCtrls): the data and
// plain forms, whose captions are looked up under "Tours", and the edits
// that pick bus types, trip dealers, drivers, buses (of one bus type, or
// all for type 0) and trip order kinds (the kinds whose option MnoIsTrip
// is set).

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <string>

class TtrsBusTypeCol;

class TtrsDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TtrsDBForm"; }

protected:
    std::string SupportLangSource() override { return "Tours"; }
};

class TtrsForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TtrsForm"; }

protected:
    std::string SupportLangSource() override { return "Tours"; }
};

class TtrsReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TtrsReportForm"; }
};

class TtrsBusTypesEdit : public TvqrLookupEdit {
public:
    TtrsBusTypesEdit();
    std::string ClassName() const override { return "TtrsBusTypesEdit"; }
};

class TtrsTripDealersEdit : public TvqrLookupEdit {
public:
    TtrsTripDealersEdit();
    std::string ClassName() const override { return "TtrsTripDealersEdit"; }
};

// The drivers ("viewDrvLookups": their accounts), with the accounts edit's
// own conditions.
class TtrsDriversEdit : public TvqaAccountsEdit {
public:
    TtrsDriversEdit();
    std::string ClassName() const override { return "TtrsDriversEdit"; }
};

// The buses ("viewBuses") with the sub-accounts edit's own conditions; of
// BusType only, unless it is 0.
class TtrsBusesEdit : public TvqaSubAccountsEdit {
public:
    TtrsBusesEdit();
    std::string ClassName() const override { return "TtrsBusesEdit"; }

    Integer BusType() const { return FBusType; }
    void SetBusType(Integer Value) { FBusType = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FBusType = 0;
};

// The trip order kinds: the kinds whose stored option MnoIsTrip is set.
class TTripsMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TTripsMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The route price table: TripPrices row by row, new rows numbered from
// "SeqTppID", each route's regions and bus type by name, by from, to and
// bus type.
class TtrsTripPricesTable : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TtrsTripPricesTable"; }

    TvqaRegionCol* TrpFromCol = nullptr;
    TvqaRegionCol* TrpToCol = nullptr;
    TtrsBusTypeCol* TrpBusTypeCol = nullptr;
    TprmDBCurrencyColumn* TrpValueCol = nullptr;
    TprmDBCurrencyColumn* TrpMinCol = nullptr;
    TprmDBCurrencyColumn* TrpMaxCol = nullptr;

protected:
    void DoUpdateSelectGather(TSQLGather& vGather) override;
    void DoInitDBInfo() override;
};
