// The production activities' grid (part of the unit stfGrids).
#include "modules/store/stfGrids.h"

#include "modules/store/stfAgent.h"
#include "modules/store/stfClasses.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/agent/stcClassesProduction.h"
#include "modules/stock/agent/stcClassesWriter.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <algorithm>
#include <cmath>

namespace {

// Null when the session offers no transaction, so every user here tests the pointer before
// building a query.
TkvcSQLTransaction* PactTransaction() { return vqeDBCtrls::SessionTransaction(); }

// The activities with their counters, the dictate's journal products of
// their material and the figures of their mould.
TSQLGather PactGatherSQL() {
    // ReadData and ReloadCurrent both start from this one query, so a row read again alone carries
    // the same fields as in a full load. A field that ReadRow or RowParam asks for by name has to
    // be registered here; otherwise the lookup finds nothing and quietly counts as 0 or empty.
    TSQLGather gather("viewProdActivities");
    gather.RegisterField({"PactID", "PactDictate", "PactDevice", "PactModel", "PactMaterial", "PactEmployee",
                          "PactFromDate", "PactToDate", "PactOpenNote", "PactOpenDate", "PactOpenSession",
                          "PactCloseNote", "PactCloseDate", "PactCloseSession", "PactIsClosed", "PactDepreciation",
                          "PactEndDate"});
    gather.RegisterField({"PinfMaster", "PinfCount", "PinfDepreciation", "PinfUpTime", "PinfDownTime", "PinfFromDate",
                          "PinfMinDate", "PinfMaxDate", "PinfToDate"});
    gather.RegisterField({"PactBill", "PactOpenUser", "PactCloseUser", "ElmDepreciation", "OrdMuniment", "OrdJournal",
                          "OrdName", "DevName", "MdlName", "MatName", "EmpName", "OtmQnt", "OmmModel", "OmmMuniment"});
    // BtmDebit and BtmCredit come from the lateral join below. An aggregate without a group by
    // yields exactly one row, so that join neither repeats nor drops an activity, and both sums
    // are null where no bill line matches.
    gather.RegisterField({"BtmDebit", "BtmCredit", "MdlCount", "MdlStandardTime"});
    // A left join keeps the activities that have no counters yet; their Pinf fields are then null.
    gather.RegisterJoin(TSQLText("left join \"viewPactInfo\" on \"PinfMaster\" = \"PactID\""));
    // The products of the dictate's journal: the lines of the bills filed
    // under it of the activity's material.
    gather.RegisterJoin(TSQLText(
        "left join lateral (select sum(i.\"BtmDebit\") as \"BtmDebit\", sum(i.\"BtmCredit\") as \"BtmCredit\" "
        "from \"BilItems\" i join \"Bills\" b on b.\"BilID\" = i.\"BtmMaster\" join \"Journals\" j on "
        "j.\"JurRefID\" = b.\"BilID\" and j.\"JurMuniment\" = b.\"BilMuniment\" where j.\"JurParent\" = "
        "\"viewProdActivities\".\"OrdJournal\" and i.\"BtmElement\" = \"viewProdActivities\".\"PactMaterial\") "
        "jp on true"));
    gather.RegisterOrder("PactID", true);
    return gather;
}

// A name that is not found gives 0, which the callers take as "not set": no dictate filter, no
// option material, no row id.
Int64 ParamInt64(TManagedParams& vParams, std::string_view vName) {
    const PDataString value = vParams.Find(vName);
    return value ? value.AsInt64() : 0;
}

// A descriptor value the production options name for element vID, per
// hour, as a price per second to four decimals; 0 without a row.
double PricePerSecond(TkvcSQLTransaction& vTR, const char* vGuid, Integer vID) {
    // The result feeds MakeBand as a price, and 0 there means no band. A rate of 90 an hour gives
    // 0.025 a second; a rate of 0.1 gives about 0.00003, which four decimals cannot hold, so it
    // ends as 0 and no line is written for it.
    if (vID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"Value\" from \"viewPoptDscData\" where \"Guid\" = ?Guid and \"ID\" = ?ID limit 1");
    kvFields::WriteAsString(command->Param("Guid"), vGuid);
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    if (!command->Execute(true) || command->Done()) return 0;
    const Currency hourly = kvFields::ReadAsCurrency(command->Field("Value"));
    return Currency::FromDouble(hourly.ToDouble() / 3600).ToDouble();
}

} // namespace

namespace stfGrids {

// Folds the 64-bit dictate into the 32-bit key the advisory lock takes, by xor of its two halves.
// Ids below 2^32 have an upper half of 0 and keep their bits. Larger ones may share a key:
// 4294967301 (halves 1 and 5) gives 4, as dictate 4 does. Such a clash only makes two dictates
// exclude each other for a moment; it never lets two runs of one dictate through together.
Integer PactLockKey(Int64 vDictate) {
    const auto bits = static_cast<uint64_t>(vDictate);
    return static_cast<Integer>(static_cast<uint32_t>(bits ^ (bits >> 32)));
}

// Builds a bill line whose side follows the sign of the quantity. Qnt stays in the material's unit
// with its sign, while Debit and Credit are positive and in base units: 5 of a unit of size 12
// gives Debit 60, and -5 gives Credit 60. Without a material, a quantity or a price the band comes
// back untouched, so callers test Element before they register it.
TBtmBand MakeBand(const TMatInfo& vMaterial, Currency vQnt, double vPrice) {
    TBtmBand band;
    if (vMaterial.ID == 0 || vQnt == Currency() || vPrice == 0) return band;
    band.Element = vMaterial.ID;
    band.ElmClassID = vMaterial.ClassID;
    band.IsService = vMaterial.IsService;
    band.Unity = vMaterial.UntID;
    band.UntSize = vMaterial.UntSize;
    band.Qnt = vQnt;
    band.Price = vPrice;
    const Currency base = Currency::FromDouble(vQnt.ToDouble() * vMaterial.UntSize);
    if (vQnt > Currency()) band.Debit = base;
    if (vQnt < Currency()) band.Credit = -base;
    return band;
}

} // namespace stfGrids

// ---------------------------------------------------------------- TPactGrid

void TPactGrid::CreateColumns() {
    TstfGrid::CreateColumns();
    using prmLangs::_;
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "ID", "#", 120, "");
    DictateCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "Dictate", _("امر الانتاج"), 90, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Name", _("الاسم"), 160, "");
    DeviceCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Device", _("الجهاز"), 120, "");
    ModelCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Model", _("القالب"), 120, "");
    MaterialCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Material", _("الماده"), 140, "");
    EmployeeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Employee", _("الموظف"), 120, "");
    OpenUserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "OpenUser", _("مستخدم الفتح"), 100, "");
    CloseUserCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CloseUser", _("مستخدم الاغلاق"), 100, "");
    TPactOptions options = TPactOptionsHelper::Load();
    // Cleared first, so that an option set to 0, or a missing stock agent, leaves an empty
    // material and not the one of an earlier call. MakeBand then gives no band, and the bill goes
    // without that time line.
    UpTimeMat = TMatInfo();
    DownTimeMat = TMatInfo();
    const auto upTime = static_cast<Integer>(ParamInt64(options, "UpTimeMat"));
    const auto downTime = static_cast<Integer>(ParamInt64(options, "DownTimeMat"));
    if (TstcAgent* stock = stcClasses::stcAgent()) {
        if (upTime != 0) UpTimeMat = stcClasses::LookupMatInfo(*stock, upTime, 0);
        if (downTime != 0) DownTimeMat = stcClasses::LookupMatInfo(*stock, downTime, 0);
    }
}

// Fills one row from a record, for a full load as well as for a single refresh. The row is made
// active first because the setters below work on the active row.
void TPactGrid::ReadRow(Integer vRow, const TManagedParams& vFields) {
    SetActiveRow(vRow);
    // A copy, because ParamInt64 takes its parameters by a reference that is not const.
    TManagedParams fields = vFields;
    const Int64 id = ParamInt64(fields, "PactID");
    // The tag is the activity's id, which ReloadCurrent and MakeProduct read back to know which
    // activity the row stands for.
    Columns()->SetActiveTag(id);
    Columns()->SetActiveNumber(static_cast<Integer>(ParamInt64(fields, "PactBill")));
    IDCol->SetAsInt64(id);
    DictateCol->SetAsInt64(ParamInt64(fields, "PactDictate"));
    const auto text = [&](const char* vName) {
        const PDataString value = fields.Find(vName);
        return value ? value.AsString() : std::string();
    };
    NameCol->SetAsString(text("OrdName"));
    DeviceCol->SetAsString(text("DevName"));
    ModelCol->SetAsString(text("MdlName"));
    MaterialCol->SetAsString(text("MatName"));
    EmployeeCol->SetAsString(text("EmpName"));
    OpenUserCol->SetAsString(text("PactOpenUser"));
    CloseUserCol->SetAsString(text("PactCloseUser"));
    // The whole record stays with the row, fields without a column included. RowParam and
    // DoIndicatorClick read from it, so MakeProduct needs no second query for the material,
    // journal or mould.
    if (TprmRow* row = Columns()->ActiveGridRow()) row->ParamsPtr()->Assign(vFields);
    const PDataString closed = fields.Find("PactIsClosed");
    // The colour is set in both cases, so a row that is read again loses the pale red if its
    // activity is no longer closed.
    Columns()->SetActiveColor(closed && closed.AsBoolean() ? prmGraphics::LightenColor(tkGraphics::RGB(255, 0, 0), 222) : clNone);
}

void TPactGrid::ReadData(const TManagedParams& vParams) {
    TkvcSQLTransaction* transaction = PactTransaction();
    // Taken before Clear, which empties the grid; they restore the user's place once the new rows
    // are in.
    const Integer top = TopIndex();
    const Integer current = CurRow();
    FParams = vParams;
    {
        const prmGrids::TUpdateScope update(*this);
        Clear();
        // Without a transaction the grid stays empty instead of showing rows of the former
        // parameters.
        if (transaction == nullptr) return;
        TSQLGather gather = PactGatherSQL();
        const Int64 dictate = ParamInt64(FParams, "PactDictate");
        if (dictate != 0) gather.FilterNumber("PactDictate", dictate);
        const PDataString text = FParams.Find("Text");
        if (text && !text.AsString().empty())
            gather.FilterLike({"PactID", "OrdName", "DevName", "EmpName", "MdlName", "MatName"}, text.AsString());
        Integer row = 0;
        prmDB::LookupRows(*transaction, gather, [&](const TManagedParams& vRow) { ReadRow(row++, vRow); });
    }
    // An empty grid must stop here: with no rows the upper bound below would be -1, and std::clamp
    // requires that it is not less than the lower one.
    if (RowCount() == 0) return;
    SetTopIndex(std::min(top, RowCount() - 1));
    // A shorter list pulls the row back to its end: row 9 of a list that now has 4 rows becomes
    // row 3.
    SetCurRow(std::clamp(current, 0, RowCount() - 1));
}

// Reads the current row again by its tag and leaves scrolling, selection and the other rows alone.
// If the activity is no longer found, the row keeps its former contents.
void TPactGrid::ReloadCurrent() {
    const Integer current = CurRow();
    if (current < 0 || current >= RowCount()) return;
    const Int64 id = Columns()->GetRowsTag(current);
    TkvcSQLTransaction* transaction = PactTransaction();
    if (id == 0 || transaction == nullptr) return;
    TSQLGather gather = PactGatherSQL();
    gather.FilterNumber("PactID", id);
    const TManagedParams row = prmDB::LookupRowEx(*transaction, gather);
    if (row.Count() == 0) return;
    const prmGrids::TUpdateScope update(*this);
    ReadRow(current, row);
}

PDataString TPactGrid::RowParam(std::string_view vName) {
    TprmRow* row = Columns()->GetRows(CurRow());
    if (row == nullptr) return PDataString();
    return row->GetParams(vName);
}

// Completes the bill that MakeProduct has begun: adds the machine's up time and down time and
// moves the rejects from the product's line to a line of their own. With 95 good pieces and 5
// rejects, a product line of 100 goes down to 95 beside a reject line of 5.
void TPactGrid::ProductLines(TBilWriter& vWriter, Currency vDep, const std::string& vDepNote, Integer vMaterial,
                             Integer vDepMaterial, double vUpPrice, double vDownPrice) {
    TBtmBand up = stfGrids::MakeBand(UpTimeMat, RowParam("PinfUpTime").AsCurrency(), vUpPrice);
    if (up.Element != 0) vWriter.RegisterBand(up, true);
    // The minus sign puts the down time on the credit side, opposite to the up time: 600 seconds
    // become Qnt -600.
    TBtmBand down = stfGrids::MakeBand(DownTimeMat, -RowParam("PinfDownTime").AsCurrency(), vDownPrice);
    if (down.Element != 0) vWriter.RegisterBand(down, true);
    if (vDepMaterial != 0 && vDep != Currency()) {
        TstcAgent* stock = stcClasses::stcAgent();
        const TMatInfo depMaterial = stock != nullptr ? stcClasses::LookupMatInfo(*stock, vDepMaterial, 0) : TMatInfo();
        // Priced at 1.00 because MakeBand returns an empty band for a price of 0.
        TBtmBand dep = stfGrids::MakeBand(depMaterial, vDep, 1.00);
        dep.Note = vDepNote;
        if (dep.Element != 0) vWriter.RegisterBand(dep, true);
        for (Integer i = 0; i < vWriter.Count(); ++i) {
            TBtmBand* band = vWriter.Items(i);
            if (band == nullptr || band->Element != vMaterial) continue;
            band->Qnt = band->Qnt - vDep;
            (void)band->Fixup(1);
            // When all pieces are rejects the product's line reaches 0 and is removed. Deleting
            // shifts the indexes of the lines behind it, which does no harm because the loop ends
            // right after.
            if (band->Qnt == Currency()) vWriter.DeleteIndex(i);
            vWriter.BalancesChanged();
            break;
        }
    }
    // Comes last, when the time lines, the reject line and the reduced product line all have their
    // final quantities.
    vWriter.ProdLoComplete();
}

// Makes the production bill of the current activity and returns its id, or 0 when none was made:
// no valid row, a closed activity, a missing agent, a lock held elsewhere, or figures that do not
// suffice. The bill, the record of its rejects and the refreshed row belong to one transaction;
// messages and the opening of the bill wait until that is over.
Int64 TPactGrid::MakeProduct(Currency vQnt, Currency vDep, const std::string& vDepNote) {
    const Integer current = CurRow();
    if (current < 0 || current >= RowCount()) return 0;
    const Int64 id = Columns()->GetRowsTag(current);
    if (id == 0 || RowParam("PactIsClosed").AsBoolean()) return 0;
    TkvcSQLTransaction* transaction = PactTransaction();
    TstcAgent* stock = stcClasses::stcAgent();
    TstfAgent* store = stfClasses::stfAgent();
    if (transaction == nullptr || stock == nullptr || store == nullptr) return 0;
    const Int64 dictate = RowParam("PactDictate").AsInt64();
    Int64 result = 0;
    bool locked = false;
    prmDB::TRExecute(*transaction, [&] {
        // Held on the dictate, not the activity, so two activities of one dictate cannot make
        // bills at the same time. The try form does not wait, and PostgreSQL releases the lock
        // itself when the transaction ends.
        if (!prmPostgre::pgTryAdvisoryXactLock(*transaction, stfGrids::PactLockClass, stfGrids::PactLockKey(dictate))) {
            locked = true;
            (void)prmClasses::LogErr("Lock Fail");
            return;
        }
        // The bill is made for good pieces and rejects together, and ProductLines takes the
        // rejects out again. A vQnt of 0 is therefore accepted as long as vDep is positive.
        const Currency total = vQnt + vDep;
        const auto material = static_cast<Integer>(RowParam("PactMaterial").AsInt64());
        const auto depMaterial = static_cast<Integer>(RowParam("ElmDepreciation").AsInt64());
        const Int64 journal = RowParam("OrdJournal").AsInt64();
        const auto model = static_cast<Integer>(RowParam("OmmModel").AsInt64());
        const auto kind = static_cast<Integer>(RowParam("OmmMuniment").AsInt64());
        if (!(total > Currency()) || kind == 0 || model == 0) {
            (void)prmClasses::LogErr("Qnt: %g  Mun: %d  Mdl: %d", {total.ToDouble(), kind, model});
            return;
        }
        const auto device = static_cast<Integer>(RowParam("PactDevice").AsInt64());
        const double upPrice = PricePerSecond(*transaction, "UpCostDsc", device);
        const double downPrice = PricePerSecond(*transaction, "DownCostDsc", device);
        result = stcClasses::MakeProduct(*stock, kind, material, model, dictate, journal, total, [&](TBilWriter& Writer) {
            ProductLines(Writer, vDep, vDepNote, material, depMaterial, upPrice, downPrice);
        });
        // The rejects' credit stands only beside the bill that took them in.
        if (result != 0) (void)store->WritePactDepreciation(id, result, Currency(), vDep, total, std::string());
        // After both writes and on the same transaction, so the row already shows what they
        // changed.
        ReloadCurrent();
    });
    // The flag carries the failure out of the lambda, so the message box waits for the user only
    // after TRExecute has returned.
    if (locked) {
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_(MsgLockFail));
        return 0;
    }
    if (result != 0) stock->RunBill(result);
    return result;
}

// Opens the document of the row's dictate after the inherited handling. It reads the clicked row's
// own record, not the current row's; a kind or dictate of 0 opens nothing.
void TPactGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TstfGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject == nullptr) return;
    const auto kind = static_cast<Integer>(RowObject->GetParams("OrdMuniment").AsInt64());
    const Int64 dictate = RowObject->GetParams("PactDictate").AsInt64();
    if (TvqeSession* session = vqeSession(); session != nullptr && kind != 0 && dictate != 0)
        session->RunMuniment(kind, dictate);
}
