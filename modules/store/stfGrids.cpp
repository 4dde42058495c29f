/*
 * Fills and saves the store grids: a site's barcode discounts, the country groups of a site's
 * materials, and the lines under one WordItems master, which are only shown. Reading clears the
 * grid, then makes one row active per record and sets its cells through the column objects, so the
 * columns must be created first. Saving deletes the site's stored rows and inserts the grid's rows
 * again inside one TRExecute call. The site grids work on the session transaction and the lines
 * grid on its own; without a transaction a read leaves the grid empty and a save does nothing.
 */
#include "modules/store/stfGrids.h"

#include "modules/stock/grids/stcGrids.h"
#include "modules/stock/grids/stcGridsCols.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <cmath>


namespace {

constexpr const char* cWordItemsTable = "WordItems";

// The lines with the names of what they refer to, in line order.
constexpr const char* cWordItemsSQL =
    "select \"WortmBarcode\", \"WortmElement\", \"WortmUnity\", \"WortmCategory\", \"WortmVariety\", "
    "\"WortmBatch\", \"WortmUntSize\", \"WortmQnt\", \"WortmTaxRate\", \"WortmTax\", \"WortmTotal\", "
    "\"WortmPrice\", \"WortmNote\", mm.\"ElmName\" \"MatName\", mm.\"ElmCode\" \"MatCode\", "
    "uu.\"SelmName\" \"UntName\", cc.\"ElmName\" \"CatName\", bb.\"BatName\" \"BatName\", "
    "vv.\"SelmName\" \"VarName\" from \"WordItems\" "
    "left join \"Units\" uu on uu.\"SelmID\" = \"WortmUnity\" "
    "left join \"Varieties\" vv on vv.\"SelmID\" = \"WortmVariety\" "
    "left join \"Categories\" cc on cc.\"ElmID\" = \"WortmCategory\" "
    "left join \"viewBatches\" bb on bb.\"ElmID\" = \"WortmBatch\" "
    "left join \"viewMatElements\" mm on mm.\"ElmID\" = \"WortmElement\" "
    "where \"WortmMaster\" = ?Master order by \"WortmNumber\"";

// Every barcode with its material, unit, category and variety named, and the
// site's discount of it when there is one.
constexpr const char* cWmbrdSQL =
    "select b.\"MbrBarcode\", e.\"ElmName\" \"MatName\", e.\"ElmCode\" \"MatCode\", "
    "u.\"SelmName\" \"MbrUntName\", c.\"ElmName\" \"CatName\", v.\"SelmName\" \"VarName\", "
    "d.\"WmbrdFromDate\", d.\"WmbrdToDate\", d.\"WmbrdDiscountRate\" from \"viewMatBarcodeInfo\" b "
    "left join \"Elements\" e on e.\"ElmID\" = b.\"MbrElement\" "
    "left join \"Units\" u on u.\"SelmID\" = b.\"MbrUnity\" "
    "left join \"Categories\" c on c.\"ElmID\" = b.\"MbrCategory\" "
    "left join \"Varieties\" v on v.\"SelmID\" = b.\"MbrVariety\" "
    "left join \"WsitMbrDiscounts\" d on d.\"WmbrdBarcode\" = b.\"MbrBarcode\" and d.\"WmbrdSite\" = ?Site "
    "order by b.\"MbrBarcode\"";

// The left joins keep a row whose material or group has no match, so it still reaches the grid,
// from which WriteData later rebuilds the site's rows.
constexpr const char* cWsmcSQL =
    "select \"WsmcMaterial\", \"WsmcGroup\", \"ElmName\", \"ElmCode\", \"WcgpName\" from \"WsitMatCountries\" "
    "left join \"Materials\" on \"ElmID\" = \"WsmcMaterial\" left join \"WbcnGroups\" on \"WcgpID\" = "
    "\"WsmcGroup\" where \"WsmcSite\" = ?Site order by \"ElmID\"";

TkvcSQLTransaction* SessionTransaction() { return vqeDBCtrls::SessionTransaction(); }

// vColumn titled in the user's language.
template <class TColumn>
TColumn* StfColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth, bool vReadOnly) {
    // The title is translated here, once, when the column is created.
    auto* column = TprmCustomColumn::AutoCreate<TColumn>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
    column->SetReadOnly(vReadOnly);
    return column;
}

// A TDateTime counts days, with the time of day as the fraction. 45000.75 gives 45000, and the
// 0.75 left over is 18:00.
TDateTime DatePart(TDateTime vValue) { return TDateTime(std::floor(static_cast<double>(vValue))); }

} // namespace

// ---------------------------------------------------------------- TWmbrdGrid

void TWmbrdGrid::CreateColumns() {
    // Just the dates, times and rate can be edited. The other columns describe the barcode and are
    // never written back, except the barcode itself, which keys the stored discount.
    TstfGrid::CreateColumns();
    BarcodeCol = StfColumn<TprmStringColumn>(this, "MbrBarcode", "الباركود", 110, true);
    MaterialCol = StfColumn<TprmDataColumn>(this, "MbrElement", "المادة", 220, true);
    UnityCol = StfColumn<TprmDataColumn>(this, "MbrUnity", "الوحدة", 80, true);
    CatCol = StfColumn<TprmDataColumn>(this, "MbrCategory", "الصنف", 80, true);
    VarCol = StfColumn<TprmDataColumn>(this, "MbrVariety", "النوع", 80, true);
    // Date and time are separate columns over a single database value: ReadData splits it and
    // WriteData adds the two parts together again.
    FromDateCol = StfColumn<TprmDateColumn>(this, "WmbrdFromDate", "من تاريخ", 90, false);
    FromTimeCol = StfColumn<TprmTimeColumn>(this, "WMbrdFromTime", "من وقت", 70, false);
    ToDateCol = StfColumn<TprmDateColumn>(this, "WmbrdToDate", "الى تاريخ", 90, false);
    ToTimeCol = StfColumn<TprmTimeColumn>(this, "WMbrdToTime", "الى وقت", 70, false);
    DiscountRateCol = StfColumn<TprmCurrencyColumn>(this, "WmbrdDiscountRate", "نسبه الحسم", 80, false);
    // Hidden, yet ReadData still fills them, so they hold their names if they are shown.
    SetColsHidden({CatCol, VarCol});
}

// Lists the barcodes of viewMatBarcodeInfo whether or not the site discounts them, so that a
// discount can be entered on a row that has none. The site restricts only the joined discount, not
// the list of barcodes.
void TWmbrdGrid::ReadData(Integer vSite) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = SessionTransaction();
    if (transaction == nullptr) return;
    // Taken once, so that every row is judged against the same moment however long the read lasts.
    const TDateTime now = rtl::Now();
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(cWmbrdSQL);
        kvFields::WriteAsInteger(command->Param("Site"), vSite);
        const auto text = [&](const char* vName) { return kvFields::ReadAsString(command->Field(vName)); };
        const auto when = [&](const char* vName) { return kvFields::ReadAsDateTime(command->Field(vName)); };
        Integer row = 0;
        // Done() is tested before the body, so an empty result adds no row.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            // The column setters below write to the active row, so it has to be chosen before they
            // run.
            SetActiveRow(row++);
            BarcodeCol->SetAsString(text("MbrBarcode"));
            // The query returns names without ids for the unit, category, variety and material, so
            // their key is set to 0. These cells are for display and cannot supply an id when
            // saving.
            UnityCol->SetDataInfo(0, text("MbrUntName"));
            CatCol->SetDataInfo(0, text("CatName"));
            VarCol->SetDataInfo(0, text("VarName"));
            const TDateTime from = when("WmbrdFromDate");
            const TDateTime to = when("WmbrdToDate");
            // A zero start leaves both start cells as Clear left them, instead of showing day
            // zero. The end is treated the same way below.
            if (from != TDateTime(0)) {
                FromDateCol->SetAsDateTime(DatePart(from));
                // The time cell gets only the fraction: 45000.75 - 45000 = 0.75, shown as 18:00.
                FromTimeCol->SetAsDateTime(TDateTime(static_cast<double>(from) - static_cast<double>(DatePart(from))));
            }
            if (to != TDateTime(0)) {
                ToDateCol->SetAsDateTime(DatePart(to));
                ToTimeCol->SetAsDateTime(TDateTime(static_cast<double>(to) - static_cast<double>(DatePart(to))));
            }
            DiscountRateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("WmbrdDiscountRate")));
            MaterialCol->SetDataInfo(0, text("MatCode"), text("MatName"));
            // An expired discount is drawn in red.
            if (to != TDateTime(0) && static_cast<double>(to) < static_cast<double>(now))
                Columns()->SetActiveFontColor(clRed);
        }
    });
}

// Replaces the site's whole set of discounts with what the grid holds. The grid does not remember
// which site it was read for, so vSite must be the one last given to ReadData; another site would
// receive the discounts on screen in place of its own. A grid with no dated rows leaves the site
// without discounts.
void TWmbrdGrid::WriteData(Integer vSite) {
    TkvcSQLTransaction* transaction = SessionTransaction();
    if (transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    prmDB::TRExecute(*transaction, [&] {
        // Deleting first means rows whose dates were cleared disappear, and no insert meets an
        // older row of the same site and barcode.
        std::unique_ptr<TkvcSQLCommand> drop =
            transaction->CreateCommand("delete from \"WsitMbrDiscounts\" where \"WmbrdSite\" = ?Site");
        kvFields::WriteAsInteger(drop->Param("Site"), vSite);
        (void)drop->Execute(false);
        std::unique_ptr<TkvcSQLCommand> insert = transaction->CreateCommand(
            prmSQL::ForInsert("WsitMbrDiscounts",
                              {"WmbrdSite", "WmbrdBarcode", "WmbrdFromDate", "WmbrdToDate", "WmbrdDiscountRate"})
                .str());
        // One prepared command serves all the rows. The site is the same throughout and is bound
        // once, while the other parameters are overwritten for each row.
        insert->Prepare();
        kvFields::WriteAsInteger(insert->Param("WmbrdSite"), vSite);
        for (Integer row = 0; row < RowCount(); ++row) {
            if (Columns()->GetIsEmpty(row)) continue;
            // The As... getters below read the active row, so the loop has to move it along.
            SetActiveRow(row);
            const double fromDate = static_cast<double>(FromDateCol->AsDateTime());
            const double toDate = static_cast<double>(ToDateCol->AsDateTime());
            // The dates decide whether a discount exists. With both empty the row is skipped, even
            // if a time or a rate was typed, so clearing both dates is how a discount is removed.
            // One date is enough to keep it.
            if (fromDate == 0 && toDate == 0) continue;
            kvFields::WriteAsString(insert->Param("WmbrdBarcode"), BarcodeCol->AsString());
            // Joins what ReadData split: day 45000 and time 0.75 are stored as 45000.75. A date
            // without a time means midnight.
            kvFields::WriteAsDateTime(insert->Param("WmbrdFromDate"),
                                      TDateTime(fromDate + static_cast<double>(FromTimeCol->AsDateTime())));
            kvFields::WriteAsDateTime(insert->Param("WmbrdToDate"),
                                      TDateTime(toDate + static_cast<double>(ToTimeCol->AsDateTime())));
            kvFields::WriteAsCurrency(insert->Param("WmbrdDiscountRate"), DiscountRateCol->AsCurrency());
            (void)insert->Execute(false);
        }
    });
}

// ---------------------------------------------------------------- TWsitMatCountriesGrid

void TWsitMatCountriesGrid::CreateColumns() {
    TstfGrid::CreateColumns();
    MaterialCol = StfColumn<TMaterialsCol>(this, "Material", "المادة", 240, false);
    WbcnGroupCol = StfColumn<TWbcnGroupCol>(this, "WcmcGroup", "المجموعه", 200, false);
    // Locked until SetWebSite chooses a site, since without one there is nothing to save the rows
    // under.
    SetReadOnly(true);
}

// Moves the grid from one site to another, saving as it goes. Going from site 3 to site 5 writes
// the rows under 3, then loads those of 5; going to 0 writes them, then clears and locks the grid.
// Passing the current site again neither saves nor reloads, so edits stay in the grid until the
// site changes or WriteData is called.
void TWsitMatCountriesGrid::SetWebSite(Integer vSite) {
    if (vSite == FWebSite) return;
    // Must come before the assignment below: WriteData saves under FWebSite, so the old site's
    // rows would otherwise replace the new site's.
    if (FWebSite != 0) WriteData();
    FWebSite = vSite;
    if (FWebSite != 0) {
        ReadData();
    } else {
        const prmGrids::TUpdateScope update(*this);
        Clear();
    }
    SetReadOnly(FWebSite == 0);
}

void TWsitMatCountriesGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = SessionTransaction();
    // Tested after Clear, so with no site or no transaction the grid ends up empty and shows no
    // rows of the previous site.
    if (transaction == nullptr || FWebSite == 0) return;
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(cWsmcSQL);
        kvFields::WriteAsInteger(command->Param("Site"), FWebSite);
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            SetActiveRow(row++);
            const Integer material = kvFields::ReadAsInteger(command->Field("WsmcMaterial"));
            const Integer group = kvFields::ReadAsInteger(command->Field("WsmcGroup"));
            // The ids are also kept on the row itself, as its tag and number. WriteData takes them
            // from the columns instead, so an edited cell is what gets saved.
            Columns()->SetActiveTag(material);
            Columns()->SetActiveNumber(group);
            // Unlike the discount grid, real ids go in with the texts, because WriteData reads
            // them back from these columns.
            MaterialCol->SetDataInfo(material, kvFields::ReadAsString(command->Field("ElmCode")),
                                     kvFields::ReadAsString(command->Field("ElmName")));
            WbcnGroupCol->SetDataInfo(group, kvFields::ReadAsString(command->Field("WcgpName")));
        }
    });
}

// Replaces the rows of FWebSite with the grid's, by the same delete and insert as the discount
// grid. SetWebSite calls it only when a site is set. The grid must hold that site's full list,
// since a stored row missing from it is deleted.
void TWsitMatCountriesGrid::WriteData() {
    TkvcSQLTransaction* transaction = SessionTransaction();
    if (transaction == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> drop =
            transaction->CreateCommand("delete from \"WsitMatCountries\" where \"WsmcSite\" = ?Site");
        kvFields::WriteAsInteger(drop->Param("Site"), FWebSite);
        (void)drop->Execute(false);
        std::unique_ptr<TkvcSQLCommand> insert =
            transaction->CreateCommand(
            prmSQL::ForInsert("WsitMatCountries", {"WsmcSite", "WsmcMaterial", "WsmcGroup"}).str());
        insert->Prepare();
        kvFields::WriteAsInteger(insert->Param("WsmcSite"), FWebSite);
        for (Integer row = 0; row < RowCount(); ++row) {
            // Blank rows, such as one opened for entry and left unfilled, are not stored.
            if (Columns()->GetIsEmpty(row)) continue;
            SetActiveRow(row);
            // Rows are inserted as they stand: the same material on two rows is sent twice, with
            // nothing here merging them.
            kvFields::WriteAsInteger(insert->Param("WsmcMaterial"), MaterialCol->AsData());
            kvFields::WriteAsForeign(insert->Param("WsmcGroup"), WbcnGroupCol->AsData64());
            (void)insert->Execute(false);
        }
    });
}

// ---------------------------------------------------------------- TWordItemsGrid

TWordItemsGrid::TWordItemsGrid() {
    SetSolid(true);
    SetRowSelect(true);
    SetSkinStyle(sknNone);
    // The grid is for viewing: it selects whole rows, and its code here has no step that saves.
    SetReadOnly(true);
}

// Creates the columns that DoReadGrid writes through, so it has to run before the first read.
void TWordItemsGrid::DoInitDBInfo() {
    TstfDBGrid::DoInitDBInfo();
    SetTableName(cWordItemsTable);
    SetIDFld("WortmBarcode");
    // The names given here are the fields of WordItems, and the query selects the same ones. A
    // column added here also needs its field in cWordItemsSQL and a setter in DoReadGrid to show a
    // value.
    BarcodeCol = CreateDBColumn<TprmDBStringColumn>(cWordItemsTable, "WortmBarcode", 110);
    ElementCol = CreateDBColumn<TBtmElementCol>(cWordItemsTable, "WortmElement", 240);
    UnityCol = CreateDBColumn<TUnityCol>(cWordItemsTable, "WortmUnity", 90);
    CategoryCol = CreateDBColumn<TCategoriesCol>(cWordItemsTable, "WortmCategory", 90);
    VarietyCol = CreateDBColumn<TVarietiesCol>(cWordItemsTable, "WortmVariety", 90);
    BatchCol = CreateDBColumn<TstcBatchesCol>(cWordItemsTable, "WortmBatch", 90);
    UntSizeCol = CreateDBColumn<TprmDBCurrencyColumn>(cWordItemsTable, "WortmUntSize", 70);
    QntCol = CreateDBColumn<TprmDBCurrencyColumn>(cWordItemsTable, "WortmQnt", 70);
    PriceCol = CreateDBColumn<TprmDBCurrencyColumn>(cWordItemsTable, "WortmPrice", 80);
    TaxRateCol = CreateDBColumn<TprmDBCurrencyColumn>(cWordItemsTable, "WortmTaxRate", 60);
    TaxCol = CreateDBColumn<TprmDBCurrencyColumn>(cWordItemsTable, "WortmTax", 80);
    TotalCol = CreateDBColumn<TprmDBCurrencyColumn>(cWordItemsTable, "WortmTotal", 90);
    NoteCol = CreateDBColumn<TprmDBStringColumn>(cWordItemsTable, "WortmNote", 160);
    // Hidden to save width, but DoReadGrid fills them like the visible ones.
    SetColsHidden({CategoryCol, VarietyCol, BatchCol, UntSizeCol, TaxRateCol});
    // The array copies the column pointers, so it has to be built after the columns are created. A
    // column left out of it gets no translated caption.
    const struct {
        TprmCustomColumn* Column;
        const char* Caption;
    } captions[] = {{BarcodeCol, "الباركود"},   {ElementCol, "المادة"},     {UnityCol, "الوحدة"},
                    {CategoryCol, "الصنف"},     {VarietyCol, "النوع"},      {BatchCol, "الدفعة"},
                    {UntSizeCol, "حجم الوحدة"}, {QntCol, "الكمية"},         {PriceCol, "السعر"},
                    {TaxRateCol, "نسبة الضريبة"}, {TaxCol, "الضريبة"},      {TotalCol, "الاجمالي"},
                    {NoteCol, "ملاحظات"}};
    for (const auto& caption : captions)
        caption.Column->SetCaption(prmLangs::_(caption.Caption));
}

// Shows the lines whose WortmMaster is vID, in WortmNumber order. An id without lines leaves the
// grid empty, and the extra parameters play no part.
void TWordItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(cWordItemsSQL);
        kvFields::WriteAsInt64(command->Param("Master"), vID);
        const auto text = [&](const char* vName) { return kvFields::ReadAsString(command->Field(vName)); };
        const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(command->Field(vName)); };
        const auto money = [&](const char* vName) { return kvFields::ReadAsCurrency(command->Field(vName)); };
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            SetActiveRow(row++);
            BarcodeCol->SetAsString(text("WortmBarcode"));
            // Id, code and name all come from the one joined query, so filling a row needs no
            // further query here for what it refers to.
            ElementCol->SetDataInfo(number("WortmElement"), text("MatCode"), text("MatName"));
            UnityCol->SetDataInfo(number("WortmUnity"), text("UntName"));
            CategoryCol->SetDataInfo(number("WortmCategory"), text("CatName"));
            VarietyCol->SetDataInfo(number("WortmVariety"), text("VarName"));
            BatchCol->SetDataInfo(number("WortmBatch"), text("BatName"));
            UntSizeCol->SetAsCurrency(money("WortmUntSize"));
            QntCol->SetAsCurrency(money("WortmQnt"));
            PriceCol->SetAsCurrency(money("WortmPrice"));
            // Rate, tax and total are shown as stored; nothing is recalculated from quantity and
            // price.
            TaxRateCol->SetAsCurrency(money("WortmTaxRate"));
            TaxCol->SetAsCurrency(money("WortmTax"));
            TotalCol->SetAsCurrency(money("WortmTotal"));
            NoteCol->SetAsString(text("WortmNote"));
        }
    });
}
