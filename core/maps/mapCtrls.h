#pragma once

// The screens' building blocks of the GPS-tracking application (its session
// is mapSessions.h): database grids over its users, accounts, descriptors and
// devices (one column per descriptor), the grid of the position log with its
// filters, columns and look-up edits that show a user's or an account's name
// for an id, and a grid that cancels sold serial numbers.
//
// Every grid reads its whole query through its columns (which the screen
// that holds it makes) on the current GPS session's transaction unless a
// transaction is set. Typed texts reach SQL only as bind parameters; the
// descriptor ids of the devices query are integers read from the table.
// Main thread only.

#include "core/maps/mapSessions.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>
#include <string_view>

// --- grids ---------------------------------------------------------------------------------------

// A grid of the rows of its query (GetSql): "select * from" its table.
class TmapQueryGrid : public TprmDBGrid {
public:
    std::string ClassName() const override { return "TmapQueryGrid"; }
    // The transaction reads run on; nullptr: the GPS session's.
    TkvcSQLTransaction* DBTransaction() const { return FDBTransaction; }
    void SetDBTransaction(TkvcSQLTransaction* Value) { FDBTransaction = Value; }
    virtual TSQLText GetSql();
    // Every row of the query, read again.
    void Reload() { ReadGrid(0, nullptr); }

protected:
    TSQLText DoGetSelectSQL() override { return GetSql(); }
    bool CanReadData(Int64 /*vID*/) override { return true; }
    bool CanWriteData(Int64 /*vID*/) override { return false; }
    TkvcSQLTransaction* GetTransaction() override;
    void CreateColumns() override { TprmDBGrid::CreateColumns(); }

private:
    TkvcSQLTransaction* FDBTransaction = nullptr;
};

class TAccountsDBGrid : public TmapQueryGrid {
public:
    TAccountsDBGrid();
    std::string ClassName() const override { return "TAccountsDBGrid"; }
};

class TmapUsersDBGrid : public TmapQueryGrid {
public:
    TmapUsersDBGrid();
    std::string ClassName() const override { return "TmapUsersDBGrid"; }
};

class TmapDescriptorsDBGrid : public TmapQueryGrid {
public:
    TmapDescriptorsDBGrid();
    std::string ClassName() const override { return "TmapDescriptorsDBGrid"; }
};

// "DevID", "DevName", "DevCode", "DevColor", then per row of "Descriptors" (in
// the order read) its value as "Field<DscID>", joined from "DevDescriptors".
class TmapDevicesDBGrid : public TmapQueryGrid {
public:
    TmapDevicesDBGrid();
    std::string ClassName() const override { return "TmapDevicesDBGrid"; }
    TSQLText GetSql() override;
};

// The filter of the position log: the local time zone (hours), the device (0
// all), the lowest speed shown and the local days (0 open).
struct TrepDataParams {
    Integer TimeZone = 0;
    Integer Device = 0;
    Currency Speed;
    TDateTime FromDate = 0;
    TDateTime ToDate = 0;

    // "Device", "Speed", "FromDate" and "ToDate" (TimeZone is not written).
    std::shared_ptr<IMiscParams> CreateMiscParams() const;
    // Reads "TimeZone", "Device", "Speed", "FromDate", "ToDate" from a copy of
    // vParams; missing ones read 0.
    void LoadFromMiscParams(const std::shared_ptr<IMiscParams>& vParams);
    // The device-time bounds of the local days: FromDate - TimeZone hours, and
    // ToDate + (24 - TimeZone) hours - 1 second; 0 stays 0.
    TDateTime FromBound() const;
    TDateTime ToBound() const;
};

// The position log of procViewLogs with its fixes and devices, filtered by
// FParams; whole rows selected, read-only, no rows appended.
class TmaprDataGrid : public TmapQueryGrid {
public:
    TmaprDataGrid();
    std::string ClassName() const override { return "TmaprDataGrid"; }
    TSQLText GetSql() override;
    const TrepDataParams& Params() const { return FParams; }
    // Loads the filter and empties the grid in one update bracket.
    void UpdateParams(const std::shared_ptr<IMiscParams>& vParams);

protected:
    // The log runs to many thousands of fixes: the grid fills as they come.
    bool StreamsRows() const override { return true; }

private:
    TrepDataParams FParams;
};

// --- columns and look-up edits -------------------------------------------------------------------

class TmidLookupEdit : public TprmLookupEdit {
public:
    std::string ClassName() const override { return "TmidLookupEdit"; }
};
class TmapLookupEdit : public TmidLookupEdit {
public:
    std::string ClassName() const override { return "TmapLookupEdit"; }
};
class TmapUsersEdit : public TmapLookupEdit {
public:
    std::string ClassName() const override { return "TmapUsersEdit"; }
};
class TmapAccountsEdit : public TmapLookupEdit {
public:
    std::string ClassName() const override { return "TmapAccountsEdit"; }
};
class TmapDevicesEdit : public TmapLookupEdit {
public:
    std::string ClassName() const override { return "TmapDevicesEdit"; }
};

// A data column of an account's id showing the account's name (LookupName
// of "Accounts" with "Acc"), edited in a TmapAccountsEdit.
class TmapAccountDBCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TmapAccountDBCol"; }
    void ReadData(TkvcSQLCommand& vCmd) override;

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
    virtual std::string LookupText(Integer vID);
};

// The same for users ("Users" with "Usr"): title "المستخدم", width 90.
class TmapUserDBCol : public TmapAccountDBCol {
public:
    TmapUserDBCol();
    std::string ClassName() const override { return "TmapUserDBCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
    std::string LookupText(Integer vID) override;
};

// --- cancelling sold serials ---------------------------------------------------------------------

// A grid where serials are typed to be cancelled. A descendant makes the
// serial, number, main item, sub-item and user columns and puts them in the
// five references. While a transaction is set, a typed serial shows its
// number, items and user when it is sold and not cancelled; otherwise (and
// for an empty serial) those columns are cleared.
class TCancelSerialsGrid : public TprmDBGrid {
public:
    std::string ClassName() const override { return "TCancelSerialsGrid"; }
    TkvcSQLTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TkvcSQLTransaction* Value) { FTransaction = Value; }
    // Marks every entered (trimmed, not empty) serial cancelled, then commits.
    void WriteDate();

protected:
    TprmCustomColumn* FSerialCol = nullptr;
    TprmCustomColumn* FNumberCol = nullptr;
    TprmCustomColumn* FMainItemCol = nullptr;
    TprmCustomColumn* FSubItemCol = nullptr;
    TprmCustomColumn* FUserCol = nullptr;

    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    TkvcSQLTransaction* GetTransaction() override { return FTransaction; }

private:
    void ClearFound();
    TkvcSQLTransaction* FTransaction = nullptr;
    bool FChecking = false;
};

namespace mapCtrls {

// Without a code vText is the name and the answer 0; otherwise code, " – ",
// name, and the answer the UTF-16 length of the code and the separator.
Integer MergeCode(std::string_view vCode, std::string_view vName, std::string& vText);
// Does nothing.
void UserLikeWords(const std::string& vText1, const std::string& vText2);

} // namespace mapCtrls
