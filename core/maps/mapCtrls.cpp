// The GPS-tracking application's grids, columns and look-up edits.

#include "core/maps/mapCtrls.h"

#include "framework/database/prmDB.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

#include <cmath>

namespace {

// The name in double quotes; a name that is no identifier is refused.
TSQLText Quoted(const std::string& vName) {
    return TSQLText::Trusted(mapSessions::QuotedName(vName));
}

} // namespace

// ---- grids ---------------------------------------------------------------------------------

TSQLText TmapQueryGrid::GetSql() {
    return "select * from " + Quoted(TableNameText());
}

// A transaction set on the grid goes before that of the session. With neither the answer is null,
// which users of the result have to test.
TkvcSQLTransaction* TmapQueryGrid::GetTransaction() {
    if (FDBTransaction != nullptr) return FDBTransaction;
    TmapSession* session = mapSession();
    return session != nullptr ? session->GetTransaction() : nullptr;
}

TAccountsDBGrid::TAccountsDBGrid() {
    SetTableName("Accounts");
    SetIDFld("AccID");
}

TmapUsersDBGrid::TmapUsersDBGrid() {
    SetTableName("Users");
    SetIDFld("UsrID");
}

TmapDescriptorsDBGrid::TmapDescriptorsDBGrid() {
    SetTableName("Descriptors");
    SetIDFld("DscID");
}

TmapDevicesDBGrid::TmapDevicesDBGrid() {
    SetTableName("Devices");
    SetIDFld("DevID");
}

// Builds the select list and the joins in one pass over "Descriptors", so that they always match.
// For the descriptors 3 and 7 the list gains "Desc3"."DvscValue" as "Field3" and the same for 7,
// with one join each. Without a transaction only the four fixed columns remain.
TSQLText TmapDevicesDBGrid::GetSql() {
    TSQLText fields = "\"DevID\", \"DevName\", \"DevCode\", \"DevColor\"";
    TSQLText joins;
    if (TkvcSQLTransaction* transaction = GetTransaction())
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText("select * from \"Descriptors\"");
                // Execute answers whether there is a first row and Next whether there is another,
                // so an empty table adds nothing.
                for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                    // An integer of the table: the only value written into the text.
                    const TSQLText id = prmSQL::SQLNumber(kvFields::ReadAsInt64(Command.Field("DscID")));
                    // "DevDescriptors" is joined once per descriptor, so each join needs an alias
                    // of its own. Being left joins, they keep devices that have no value for a
                    // descriptor and give null there.
                    const TSQLText alias = "\"Desc" + id + "\"";
                    fields += "\r," + alias + ".\"DvscValue\" as \"Field" + id + "\" ";
                    joins += "\rleft join \"DevDescriptors\" " + alias + " on " + alias +
                             ".\"DvscDevice\" = \"DevID\" and " + alias + ".\"DvscDescriptor\" = " + id;
                }
            },
            false);
    return "select " + fields + " from \"Devices\" " + joins;
}

// The names must stay those that LoadFromMiscParams reads; one changed on one side only would come
// back as 0.
std::shared_ptr<IMiscParams> TrepDataParams::CreateMiscParams() const {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Device")->SetAsInteger(Device);
    params->GetParam("Speed")->SetAsCurrency(Speed);
    params->GetParam("FromDate")->SetAsDateTime(FromDate);
    params->GetParam("ToDate")->SetAsDateTime(ToDate);
    return params;
}

// Assigns all five fields, so nothing of an earlier filter survives a load.
void TrepDataParams::LoadFromMiscParams(const std::shared_ptr<IMiscParams>& vParams) {
    const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vParams, "");
    TimeZone = prmClasses::ParamAsInteger(params->ItemOfName("TimeZone"));
    Device = prmClasses::ParamAsInteger(params->ItemOfName("Device"));
    Speed = prmClasses::ParamAsCurrency(params->ItemOfName("Speed"));
    FromDate = prmClasses::ParamAsDateTime(params->ItemOfName("FromDate"));
    ToDate = prmClasses::ParamAsDateTime(params->ItemOfName("ToDate"));
}

TDateTime TrepDataParams::FromBound() const {
    // For time zone 3 and the day 45000 this gives 45000 - 3/24 = 44999.875, which is 21:00 of the
    // evening before. The test for 0 comes first, since a shifted 0 would no longer read as open.
    return FromDate.Value == 0 ? TDateTime(0) : TDateTime(FromDate.Value - TimeZone / rtl::HoursPerDay);
}

TDateTime TrepDataParams::ToBound() const {
    // For time zone 3 and the day 45000 this gives 45000 + 21/24 less one second, which is
    // 20:59:59. With the same day in FromBound the range is exactly one local day, both ends
    // included.
    return ToDate.Value == 0 ? TDateTime(0)
                             : TDateTime(ToDate.Value + (24 - TimeZone) / rtl::HoursPerDay - 1 / rtl::SecsPerDay);
}

TmaprDataGrid::TmaprDataGrid() {
    SetTableName("GPSLog");
    SetIDFld("GlgID");
    SetRowSelect(true);
    SetReadOnly(true);
    SetDenyAppend(true);
}

// The ids come from "procViewLogs"; the fix and its device are joined to them. The joins are left
// joins, but a condition on a "Glg" column still drops ids without a "GPSLog" row, as null fulfils
// no comparison.
TSQLText TmaprDataGrid::GetSql() {
    TSQLText sql =
        "select \"GlgID\", \"GlgDeviceID\", \"GlgDeviceDate\", \"GlgLatitude\", \"GlgLongitude\", \"GlgSpeed\""
        "\r,\"Distance\", \"Speed\", \"Time\""
        "\r,\"DevName\", \"DevCode\", \"DevColor\""
        "\rfrom \"procViewLogs\""
        "\rleft join \"GPSLog\" on \"GlgID\" = \"ID\""
        "\rleft join \"Devices\" on \"DevID\" = \"GlgDeviceID\"";
    TSQLGather gather;
    gather.FilterData("GlgDeviceID", FParams.Device);
    // Whole date-times: the shifted bounds keep their hours.
    gather.FilterBetweenDateTime("GlgDeviceDate", FParams.FromBound(), FParams.ToBound());
    // Tests the "Speed" that is selected beside "Distance" and "Time", not the logged "GlgSpeed".
    gather.FilterNumber("Speed", FParams.Speed, ">=");
    // Comes last, because the conditions gathered so far are added at the end of the text.
    gather.AppendWhere(sql);
    return sql;
}

// Only sets the filter and empties the grid; the rows for it appear with the next read, when
// GetSql takes up FParams. Loading comes first, so an exception there leaves the old rows
// standing.
void TmaprDataGrid::UpdateParams(const std::shared_ptr<IMiscParams>& vParams) {
    FParams.LoadFromMiscParams(vParams);
    const prmGrids::TUpdateScope update(*this);
    Clear();
}

// ---- columns -------------------------------------------------------------------------------

void TmapAccountDBCol::ReadData(TkvcSQLCommand& vCmd) {
    // The base class has to read first: it supplies the id that the next line looks up and
    // replaces by a name in the text.
    TprmDBDataColumn::ReadData(vCmd);
    SetAsString(LookupText(static_cast<Integer>(AsData64())));
}

// The step that descendants change: TmapUserDBCol overrides it to look in another table and keeps
// ReadData. Without a session the text is empty.
std::string TmapAccountDBCol::LookupText(Integer vID) {
    TmapSession* session = mapSession();
    return session != nullptr ? session->LookupName("Accounts", "Acc", vID) : std::string();
}

namespace {

// Makes the edit without skin and label, so that only the field itself shows in the cell. The
// caller owns it.
template <class TEdit> std::unique_ptr<TprmCustomEdit> InplaceEdit() {
    auto edit = std::make_unique<TEdit>();
    edit->SetSkinStyle(sknNone);
    edit->SetLabelStyle(elsNone);
    return edit;
}

} // namespace

std::unique_ptr<TprmCustomEdit> TmapAccountDBCol::CreateDataEdit() {
    return InplaceEdit<TmapAccountsEdit>();
}

TmapUserDBCol::TmapUserDBCol() {
    SetTitle("المستخدم");
    SetWidth(90);
}

std::unique_ptr<TprmCustomEdit> TmapUserDBCol::CreateDataEdit() {
    return InplaceEdit<TmapUsersEdit>();
}

std::string TmapUserDBCol::LookupText(Integer vID) {
    TmapSession* session = mapSession();
    return session != nullptr ? session->LookupName("Users", "Usr", vID) : std::string();
}

// ---- cancelling serials --------------------------------------------------------------------

void TCancelSerialsGrid::ClearFound() {
    // The serial itself is left alone. A descendant need not have made all the columns, so null
    // ones are passed over.
    for (TprmCustomColumn* column : {FNumberCol, FMainItemCol, FSubItemCol, FUserCol})
        if (column != nullptr) column->SetAsString({});
}

// Goes on only for a change in the serial column. Filling the other columns may itself raise cell
// changes; FChecking stops these from starting a second look-up.
void TCancelSerialsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TprmDBGrid::DoCellChanged(Column, Cell);
    if (FTransaction == nullptr || Column == nullptr || Column != FSerialCol || FChecking) return;
    FChecking = true;
    // Lowers the flag on the early return and on an exception too; left up, it would turn off the
    // check for all later serials.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FChecking};
    const std::string serial = FSerialCol->AsString();
    if (serial.empty()) {
        ClearFound();
        // Goes back one row but not above the first: from row 4 to 3, from row 0 to 0.
        SetCurRow(std::max(0, CurRow() - 1));
        return;
    }
    bool found = false;
    prmDB::TRExecute(
        *FTransaction,
        [&](TkvcSQLCommand& Command) {
            // Bill, user and item are inner joins, so a serial lacking one of them counts as not
            // found. The parent item and the account may be missing and then read as null.
            Command.SetSQLText("select s.\"BlsCode\", u.\"UsrName\", acc.\"AccName\", i.\"ItmName\", "
                               "p.\"ItmName\" as \"ParentName\", b.\"BilID\", b.\"BilPrint\", b.\"BilDate\" "
                               "from \"BilSerials\" s "
                               "join \"Bills\" b on b.\"BilID\" = s.\"BlsMaster\" "
                               "join \"Users\" u on u.\"UsrID\" = b.\"BilUser\" "
                               "join \"Items\" i on i.\"ItmID\" = b.\"BilItem\" "
                               "left join \"Items\" p on p.\"ItmID\" = i.\"ItmParent\" "
                               "left join \"Accounts\" acc on acc.\"AccID\" = b.\"BilAccount\" "
                               "where s.\"BlsIsCanceled\" = 0 and s.\"BlsSerial\" = ?Serial");
            kvFields::WriteAsString(Command.Param("Serial"), serial);
            if (!Command.Execute(true) || Command.Done()) return;
            found = true;
            // Reads from the current row of the command, so it has to be used inside this
            // callback.
            const auto set = [&](TprmCustomColumn* vColumn, const char* vField) {
                if (vColumn != nullptr) vColumn->SetAsString(kvFields::ReadAsString(Command.Field(vField)));
            };
            set(FNumberCol, "BlsCode");
            set(FMainItemCol, "ParentName");
            set(FSubItemCol, "ItmName");
            set(FUserCol, "UsrName");
        },
        false);
    // An unknown serial and a cancelled one both end here; without this the row would still show
    // the details of the serial typed before.
    if (!found) ClearFound();
}

// Sets the text once and binds a new serial for each row, all on one transaction. It goes by the
// typed serials and not by what the look-up showed. One that is not in the table updates no row,
// and one entered twice is just set to 1 again.
void TCancelSerialsGrid::WriteDate() {
    if (FTransaction == nullptr || FSerialCol == nullptr) return;
    prmDB::TRExecute(
        *FTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("update \"BilSerials\" set \"BlsIsCanceled\" = 1\rwhere \"BlsSerial\" = ?Serial");
            for (Integer row = 0; row < RowCount(); ++row) {
                const std::string serial = rtl::Trim(FSerialCol->GetText(row));
                if (serial.empty()) continue;
                kvFields::WriteAsString(Command.Param("Serial"), serial);
                (void)Command.Execute(false);
            }
        },
        false);
}

// ---- routines ------------------------------------------------------------------------------

namespace mapCtrls {

Integer MergeCode(std::string_view vCode, std::string_view vName, std::string& vText) {
    // For the code "12" and the name "Cairo" the text is "12 – Cairo" and the answer 2 + 3 = 5.
    // The dash counts as one UTF-16 unit, though it takes three bytes in UTF-8.
    return prmStrings::MergeCode(vCode, vName, vText);
}

void UserLikeWords(const std::string& /*vText1*/, const std::string& /*vText2*/) {}

} // namespace mapCtrls
