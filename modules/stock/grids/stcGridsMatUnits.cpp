// The units, prices and quantity-break prices grids of a material card
// (stcGridsMatUnits.h).

#include "modules/stock/grids/stcGridsMatUnits.h"

#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmGrids.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

// "بدون وحدة"
const char* const gmuNoUnit = "\xD8\xA8\xD8\xAF\xD9\x88\xD9\x86 \xD9\x88\xD8\xAD\xD8\xAF\xD8\xA9";
// "بدون وحدة اساسية"
const char* const gmuNoBase = "\xD8\xA8\xD8\xAF\xD9\x88\xD9\x86 \xD9\x88\xD8\xAD\xD8\xAF\xD8\xA9 "
                              "\xD8\xA7\xD8\xB3\xD8\xA7\xD8\xB3\xD9\x8A\xD8\xA9";
// "اكثر من وحدة اساسية"
const char* const gmuManyBases = "\xD8\xA7\xD9\x83\xD8\xAB\xD8\xB1 \xD9\x85\xD9\x86 \xD9\x88\xD8\xAD\xD8\xAF\xD8\xA9 "
                                 "\xD8\xA7\xD8\xB3\xD8\xA7\xD8\xB3\xD9\x8A\xD8\xA9";

// Reads from the row the command stands on, so it gives the right value only inside a gmuRead
// callback, before the next step of the loop.
std::string gmuText(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Field(vName));
}

Int64 gmuID(const TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsInt64(vCommand.Field(vName));
}

// A null column or a cell never made gives 0, the same as a cell without an id. The units
// validator tests for that 0, and the writers pass it to WriteAsForeign, which stores it as null.
Integer gmuCellID(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? static_cast<Integer>(cell->GetAsData64()) : 0;
}

std::string gmuCellText(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsString() : std::string();
}

// A missing cell reads as zero, so the validator can't tell a size never typed from a size of 0
// and refuses both with the same message.
Currency gmuCellMoney(const TprmCustomColumn* vColumn, Integer vRow) {
    const TprmGridCell* cell = vColumn != nullptr ? vColumn->GetCells(vRow) : nullptr;
    return cell != nullptr ? cell->GetAsCurrency() : Currency();
}

// GetForceCells makes the row's cell when it isn't there yet, which is how a read fills a grid
// that has no rows. The id is what the writers save; the text is only for display and messages, so
// both must come from the same record.
void gmuSetData(TprmCustomColumn* vColumn, Integer vRow, Int64 vID, const std::string& vText) {
    TprmGridCell* cell = vColumn->GetForceCells(vRow);
    cell->SetAsData64(vID);
    cell->SetAsString(vText);
}

// Each of the material's rows into the grid, from row 0.
void gmuRead(TkvcSQLCommand& vCommand, Int64 vID, const std::function<void(Integer)>& vRow) {
    // The parameter name is fixed here, so every select handed to gmuRead must call its material
    // parameter ?ID.
    kvFields::WriteAsInt64(vCommand.Param("ID"), vID);
    Integer row = 0;
    // The callback gets only the grid row and reads the fields from the command it captured, so it
    // must not advance the command itself. Three records call it with 0, 1 and 2; an empty result
    // never calls it and leaves the grid without rows.
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next())
        vRow(row++);
}

} // namespace

// ============================================================================
// TMatUnityGrid
// ============================================================================

TMatUnityGrid::TMatUnityGrid() {
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
    // A moved row keeps its new place after a save, because DoWriteGrid numbers the rows in grid
    // order and DoReadGrid sorts by that number.
    SetAllowMoveRows(true);
}

// The column pointers are null until this has run. The gmuCell readers accept a null column, but
// DoReadGrid and gmuSetData dereference theirs, so a read must come after it.
void TMatUnityGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatUnits");
    SetIDFld("MtuElement");
    UnityCol = stcGridsMatUnits::TitledColumn<TUnityCol>(*this, "MatUnits", "MtuUnity", "الوحدة", 140);
    // The unit's name isn't a field of MatUnits: it comes from the join to Units in DoReadGrid,
    // under this same name.
    UnityCol->FieldText = "SelmName";
    ExchangeCol = stcGridsMatUnits::TitledColumn<TprmDBCurrencyColumn>(*this, "MatUnits", "MtuExchange", "حجم الوحدة", 80);
    // A sum of sizes means nothing.
    ExchangeCol->SetFooterInfo(false);
}

// Checks each row, then the grid as a whole, counting the sizes equal to 1. Sizes 1 and 12 give
// one base and pass; 12 and 24 give none, 1 and 1 give two, and both are refused. A grid with no
// filled rows also counts none, so a material needs at least its base unit.
void TMatUnityGrid::DoInitPostValidators() {
    TstcDBGrid::DoInitPostValidators();
    Integer bases = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        const Currency exchange = gmuCellMoney(ExchangeCol, row);
        TprmValidateItem::Create(gmuCellID(UnityCol, row) == 0, gmuNoUnit, vkError, this);
        // The message starts with the unit's name, so that the user can tell which row lacks its
        // size.
        TprmValidateItem::Create(exchange == Currency(), "%s %s{$t-}",
                                 {gmuCellText(UnityCol, row), prmLangs::_("stocks->msgEmptyExchange")}, vkError, this);
        // This must stay the same test as the one that sets MtuIsBase in DoWriteGrid; otherwise a
        // grid could pass here and be stored with no base unit or with several.
        if (exchange == Currency(1)) ++bases;
    }
    TprmValidateItem::Create(bases == 0, gmuNoBase, vkError, this);
    TprmValidateItem::Create(bases > 1, gmuManyBases, vkError, this);
}

void TMatUnityGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\", \"SelmName\" from \"MatUnits\" "
                          "inner join \"Units\" on \"SelmID\" = \"MtuUnity\" where \"MtuElement\" = ?ID "
                          "order by \"MtuNumber\""),
        "read");
    // The base mark isn't put into a cell: validation and writing both work it out from the size.
    gmuRead(*command, vID, [&](Integer vRow) {
        gmuSetData(UnityCol, vRow, gmuID(*command, "MtuUnity"), gmuText(*command, "SelmName"));
        ExchangeCol->GetForceCells(vRow)->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MtuExchange")));
    });
}

void TMatUnityGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", "
                          "\"MtuIsBase\") values (?MtuElement, ?MtuNumber, ?MtuUnity, ?MtuExchange, ?MtuIsBase)"),
        "write");
    command->Prepare();
    // The material is bound once for all the inserts; the loop binds only what changes from row to
    // row.
    kvFields::WriteAsInt64(command->Param("MtuElement"), vID);
    // Counts the rows written, not the grid rows, so empty rows leave no gap: with grid rows 0 and
    // 2 filled and row 1 empty, the stored numbers are 0 and 1.
    Integer written = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        const Currency exchange = gmuCellMoney(ExchangeCol, row);
        kvFields::WriteAsInteger(command->Param("MtuNumber"), written);
        kvFields::WriteAsForeign(command->Param("MtuUnity"), gmuCellID(UnityCol, row));
        kvFields::WriteAsCurrency(command->Param("MtuExchange"), exchange);
        // Derived from the size on each save, so the flag can't disagree with it: 1 stores true,
        // 12 stores false.
        kvFields::WriteAsBoolean(command->Param("MtuIsBase"), exchange == Currency(1));
        command->Execute(false);
        ++written;
    }
}

// ============================================================================
// TMatPricesGrid
// ============================================================================

TMatPricesGrid::TMatPricesGrid() {
    SetShowCaption(true);
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}

TColor TMatPricesGrid::AutoColor() {
    return prmGraphics::LightenColor(static_cast<TColor>(128), 240);
}

void TMatPricesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatPrices");
    SetIDFld("MtpElement");
    PriceCol = stcGridsMatUnits::TitledColumn<TPricesCol>(*this, "MatPrices", "MtpPrice", "نوع السعر", 140);
    UnityCol = stcGridsMatUnits::TitledColumn<TUnityCol>(*this, "MatPrices", "MtpUnity", "الوحدة", 140);
    ValueCol = stcGridsMatUnits::TitledColumn<TprmDBCurrencyColumn>(*this, "MatPrices", "MtpValue", "السعر", 80);
    // The rows price different kinds and units, so their sum would mean nothing.
    ValueCol->SetFooterInfo(false);
}

// Left joins keep a price whose kind or unit has no match, whereas the units grid's inner join
// drops such a row.
void TMatPricesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"MtpPrice\", \"MtpUnity\", \"MtpValue\", \"PrcIsAuto\", pp.\"SelmName\" "
                          "\"PrcName\", uu.\"SelmName\" \"UntName\" from \"MatPrices\" "
                          "left join \"viewPrices\" pp on pp.\"SelmID\" = \"MtpPrice\" "
                          "left join \"Units\" uu on uu.\"SelmID\" = \"MtpUnity\" where \"MtpElement\" = ?ID "
                          "order by \"MtpPrice\", \"MtpPrice\", \"MtpUnity\""),
        "read");
    gmuRead(*command, vID, [&](Integer vRow) {
        gmuSetData(PriceCol, vRow, gmuID(*command, "MtpPrice"), gmuText(*command, "PrcName"));
        gmuSetData(UnityCol, vRow, gmuID(*command, "MtpUnity"), gmuText(*command, "UntName"));
        ValueCol->GetForceCells(vRow)->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MtpValue")));
        // The lock does more than stop editing: DoWriteGrid skips locked rows. The rows locked
        // here must be those DeleteItems spares. One spared but not locked would be inserted a
        // second time, and one locked but deleted would be lost.
        if (kvFields::ReadAsBoolean(command->Field("PrcIsAuto"))) {
            TprmRow* line = Columns()->GetForceRows(vRow);
            line->SetLocked(true);
            line->SetColor(AutoColor());
        }
    });
}

// Replaces the delete by material alone. For a material with one manual and one automatic price,
// it removes the manual row and leaves the automatic one; DoWriteGrid then inserts the manual row
// again and skips the locked one.
void TMatPricesGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("delete from \"MatPrices\" where \"MtpElement\" = ?ID and \"MtpPrice\" not in (select "
                          "\"SelmID\" from \"Prices\" where \"PrcType\" = 1)"),
        "delete the prices of");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    prmDBCtrls::RecentSQL(*command);
    command->Execute(false);
}

void TMatPricesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TvqeSession* session = vqeSession();
    // Without a session there is no server date to store, so the write stops before its first
    // insert.
    if (session == nullptr) throw Exception("Cannot write the prices of \"" + Name() + "\": no session is open");
    // Taken once, so all rows of a save carry the same date. Since manual rows are deleted and
    // inserted again, a price the user didn't change gets the new date too.
    const TDateTime today = session->ServerDate();
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\", "
                          "\"MtpDate\") values (?MtpElement, ?MtpPrice, ?MtpUnity, ?MtpValue, ?MtpDate)"),
        "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("MtpElement"), vID);
    kvFields::WriteAsDate(command->Param("MtpDate"), today);
    for (Integer row = 0; row < RowCount(); ++row) {
        // No row number is stored for this table; the read orders by price kind and unit instead,
        // so the order of the rows in the grid isn't kept.
        if (Columns()->GetIsEmpty(row) || Columns()->GetIsLocked(row)) continue;
        kvFields::WriteAsForeign(command->Param("MtpPrice"), gmuCellID(PriceCol, row));
        kvFields::WriteAsForeign(command->Param("MtpUnity"), gmuCellID(UnityCol, row));
        kvFields::WriteAsCurrency(command->Param("MtpValue"), gmuCellMoney(ValueCol, row));
        command->Execute(false);
    }
}

// ============================================================================
// TMatQntPricesGrid
// ============================================================================

TMatQntPricesGrid::TMatQntPricesGrid() {
    SetShowCaption(true);
    SetSkinStyle(sknNone);
    SetScrollBars(ssNone);
}

void TMatQntPricesGrid::DoInitDBInfo() {
    TstcDBGrid::DoInitDBInfo();
    SetTableName("MatQntPrices");
    SetIDFld("MqpElement");
    CategoryCol = stcGridsMatUnits::TitledColumn<TCategoriesCol>(*this, "MatQntPrices", "MqpCategory", "الصنف", 120);
    QntCol = stcGridsMatUnits::TitledColumn<TprmDBQntColumn>(*this, "MatQntPrices", "MqpQnt", "الكمية", 80);
    PriceCol = stcGridsMatUnits::TitledColumn<TprmDBCurrencyColumn>(*this, "MatQntPrices", "MqpPrice", "السعر", 80);
    // The stored sign doesn't depend on this column setting, as DoWriteGrid takes the absolute
    // value itself.
    PriceCol->SetIsAbsolute(true);
    // The casts give the braced list a single element type, which the loop needs because the two
    // columns are of different classes.
    for (TprmCustomColumn* column : {static_cast<TprmCustomColumn*>(QntCol), static_cast<TprmCustomColumn*>(PriceCol)})
        column->SetFooterInfo(false);
}

// The left join keeps a break price that has no category, so such a row comes back in its place
// and the next save writes it again.
void TMatQntPricesGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("select \"MqpCategory\", \"MqpQnt\", \"MqpPrice\", cc.\"ElmName\" \"CatName\" from "
                          "\"MatQntPrices\" left join \"Categories\" cc on cc.\"ElmID\" = \"MqpCategory\" where "
                          "\"MqpElement\" = ?ID order by \"MqpNumber\""),
        "read");
    gmuRead(*command, vID, [&](Integer vRow) {
        gmuSetData(CategoryCol, vRow, gmuID(*command, "MqpCategory"), gmuText(*command, "CatName"));
        QntCol->GetForceCells(vRow)->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MqpQnt")));
        PriceCol->GetForceCells(vRow)->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MqpPrice")));
    });
}

// This grid adds no validators of its own, so each row that isn't empty is written as it stands: a
// missing category goes in as null, a missing quantity or price as zero.
void TMatQntPricesGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
        TSQLText::Trusted("insert into \"MatQntPrices\" (\"MqpElement\", \"MqpNumber\", \"MqpCategory\", \"MqpQnt\", "
                          "\"MqpPrice\") values (?MqpElement, ?MqpNumber, ?MqpCategory, ?MqpQnt, ?MqpPrice)"),
        "write");
    command->Prepare();
    kvFields::WriteAsInt64(command->Param("MqpElement"), vID);
    // Numbers run without gaps over the rows written, as in the units grid, and the read sorts by
    // them.
    Integer written = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        if (Columns()->GetIsEmpty(row)) continue;
        kvFields::WriteAsInteger(command->Param("MqpNumber"), written);
        kvFields::WriteAsForeign(command->Param("MqpCategory"), gmuCellID(CategoryCol, row));
        kvFields::WriteAsCurrency(command->Param("MqpQnt"), gmuCellMoney(QntCol, row));
        // A price typed as -12.5 is stored as 12.5; zero stays zero. The quantity above keeps its
        // sign.
        kvFields::WriteAsCurrency(command->Param("MqpPrice"), gmuCellMoney(PriceCol, row).Abs());
        command->Execute(false);
        ++written;
    }
}
