// The contract and booking-class price grids (part of the unit htlGrids).

#include "modules/hotel/controls/htlGrids.h"

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/forms/htlEditBokContract.h"

#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkTypes.h"

#include <memory>
#include <string>

namespace {

// The Ctrl key's virtual-key number.
constexpr int cHgpControlKey = 0x11;

// The title is passed through prmLangs::_, so the Arabic literals given by the callers are lookup
// keys as well as text. T picks the column type, and the pointer returned is what the grid stores
// to reach its cells later.
template <typename T> T* HgpColumn(TprmCustomGrid* vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<T>(vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

// Throws instead of returning null, so callers can use the reference unchecked. The transaction is
// the session's own: callers share it and must not free it.
TkvcSQLTransaction& HgpTransaction() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) throw Exception("Cannot read the prices: not connected");
    return *transaction;
}

// The grid repaints once, when its rows are in.
class THgpUpdate {
public:
    // Pairing the two calls with a scope means an early return or an exception, such as
    // HgpTransaction throwing inside a load, still ends the update.
    explicit THgpUpdate(TprmCustomGrid& vGrid) : FGrid(vGrid) { FGrid.BeginUpdate(); }
    ~THgpUpdate() { FGrid.EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    THgpUpdate(const THgpUpdate&) = delete;
    THgpUpdate& operator=(const THgpUpdate&) = delete;

private:
    TprmCustomGrid& FGrid;
};

} // namespace

// ---- TBokContractsGrid ----------------------------------------------------------------------------

TBokContractsGrid::TBokContractsGrid() {
    SetReadOnly(true);
    SetSolid(true);
    SetRowSelect(true);
}

// The column pointers set here are used without a check by Reload, so the columns have to exist
// before the first UpdateParams.
void TBokContractsGrid::CreateColumns() {
    ThtlGrid::CreateColumns();
    CodeCol = HgpColumn<TprmDataColumn>(this, "Code", "الرمز", 80);
    AccountCol = HgpColumn<TprmDataColumn>(this, "Account", "الحساب", 130);
    CurCol = HgpColumn<TprmDataColumn>(this, "Cur", "العمله", 100);
    FromDateCol = HgpColumn<TprmDateColumn>(this, "FromDate", "من تاريخ", 80);
    ToDateCol = HgpColumn<TprmDateColumn>(this, "ToDate", "الى تاريخ", 80);
    NoteCol = HgpColumn<TprmDataColumn>(this, "Note", "ملاحظات", 180);
    IsActiveCol = HgpColumn<TprmBooleanColumn>(this, "IsActive", "فعال", 80);
}

// The parameters are kept, so the reloads after an edit, a new contract or a cancellation repeat
// the same filter.
void TBokContractsGrid::UpdateParams(const TManagedParams& vParams) {
    FParams = vParams;
    Reload();
}

void TBokContractsGrid::Reload() {
    const std::string text = FParams.GetData("Text").AsString();
    const THgpUpdate update(*this);
    Clear();
    TSQLGather gather("viewBokContracts");
    gather.RegisterField(std::vector<TSQLName>{"BkcntUID", "BkcntSession", "BkcntCode", "BkcntAccount", "BkcntCur",
                                               "BkcntFromDate", "BkcntToDate", "BkcntNote", "BkcntCreateDate",
                                               "BkcntIsActive", "AccName", "CurName"});
    // The flag only narrows the list. When it is false no condition is added and inactive
    // contracts are listed too, which is why rows are coloured further down.
    if (FParams.GetData("BkcntIsActive").AsBoolean()) gather.AddWhere(TSQLText("\"BkcntIsActive\" = true"));
    // The code is matched in upper case and the account name as typed: "ab" looks for codes
    // containing AB or names containing ab. SQLStr turns the text into an SQL literal, and an
    // empty text adds no condition.
    if (!text.empty())
        gather.AddWhere(TSQLText("\"BkcntCode\" like ") + prmSQL::SQLStr("%" + rtl::UpperCase(text) + "%") +
                            TSQLText(" or \"AccName\" like ") + prmSQL::SQLStr("%" + text + "%"),
                        true);
    gather.RegisterOrder("BkcntCreateDate", true);
    Integer row = 0;
    prmDB::LookupRows(HgpTransaction(), gather, [&](const TManagedParams& vValues) {
        TManagedParams values = vValues;
        TprmRow* gridRow = Columns()->GetForceRows(row);
        // The row's name carries the contract's UID. Current() reads it back from there, so a row
        // without it could not be edited, copied or cancelled.
        gridRow->SetName(values.GetData("BkcntUID").AsString());
        CodeCol->GetForceCells(row)->SetAsString(values.GetData("BkcntCode").AsString());
        TprmGridCell* account = AccountCol->GetForceCells(row);
        // The cell keeps the account's id as its data and shows the account's name as its text.
        // The currency cell below works the same way.
        account->SetAsData64(values.GetData("BkcntAccount").AsInt64());
        account->SetAsString(values.GetData("AccName").AsString());
        TprmGridCell* cur = CurCol->GetForceCells(row);
        cur->SetAsData64(values.GetData("BkcntCur").AsInt64());
        cur->SetAsString(values.GetData("CurName").AsString());
        FromDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkcntFromDate").AsDateTime());
        ToDateCol->GetForceCells(row)->SetAsDateTime(values.GetData("BkcntToDate").AsDateTime());
        NoteCol->GetForceCells(row)->SetAsString(values.GetData("BkcntNote").AsString());
        const bool active = values.GetData("BkcntIsActive").AsBoolean();
        IsActiveCol->GetForceCells(row)->SetAsBoolean(active);
        if (!active) gridRow->SetFontColor(clMaroon);
        // Advanced only once the row is filled, so all cells of a record land on one row and rows
        // run from 0 without gaps.
        ++row;
    });
}

// Returns an empty string when no valid row is current. With an empty grid and CurRow() at 0, for
// example, 0 >= 0 holds and the result is empty. The callers take that as nothing chosen.
std::string TBokContractsGrid::Current() const {
    const Integer row = CurRow();
    if (row < 0 || row >= RowCount()) return {};
    const TprmRow* gridRow = Columns()->GetRows(row);
    return gridRow != nullptr ? gridRow->Name() : std::string();
}

// Reloads only when the editor reports true, so a dismissed editor leaves the rows as they are.
void TBokContractsGrid::EditCurrent() {
    const std::string contract = Current();
    if (!contract.empty() && htlEditBokContract::DoEditBokContract(contract)) Reload();
}

// The key is read at the moment of the call: with Ctrl held down, the new contract starts as a
// copy of the current one.
void TBokContractsGrid::NewContract() { NewContract(osDesktop::Desktop().IsKeyDown(cHgpControlKey)); }

// The parameters stay empty when no copy is wanted, no row is current or there is no agent. The
// editor is opened in those cases too, just without values to start from.
void TBokContractsGrid::NewContract(bool vCopy) {
    TManagedParams params;
    const std::string current = Current();
    if (vCopy && !current.empty())
        if (ThtlAgent* hotel = htlClasses::htlAgent()) params = hotel->LookupContract(current);
    if (htlEditBokContract::DoNewBokContract(params)) Reload();
}

// False covers three cases: no current row, a declined warning, and an update that matched no
// contract.
bool TBokContractsGrid::CancelCurrent() {
    const std::string contract = Current();
    if (contract.empty() || !prmEngines::MsgWarning("msgCancelContract")) return false;
    TkvcSQLTransaction& transaction = HgpTransaction();
    bool cancelled = false;
    // Its own transaction: the cancellation is committed here, whatever the screen does next.
    prmDB::TRExecute(transaction, [&] {
        // The returning clause makes the update yield a row for the contract it changed.
        // Execute(true) with Done() still false therefore means a match, while a UID no longer in
        // the table leaves cancelled at false.
        std::unique_ptr<TkvcSQLCommand> update = transaction.CreateCommand(
            "update \"BokContracts\" set \"BkcntIsCancelled\" = ?Cancelled where \"BkcntUID\" = ?UID returning "
            "\"BkcntUID\"");
        kvFields::WriteAsBoolean(update->Param("Cancelled"), true);
        kvFields::WriteAsString(update->Param("UID"), contract);
        cancelled = update->Execute(true) && !update->Done();
    });
    // Runs whether or not a row matched, so the list also catches up when the contract has
    // meanwhile gone.
    Reload();
    return cancelled;
}

// ---- TBkcntItemsGrid ------------------------------------------------------------------------------

TBkcntItemsGrid::TBkcntItemsGrid() {
    SetSolid(true);
    SetRowSelect(false);
}

void TBkcntItemsGrid::CreateColumns() {
    TvqeJsonGrid::CreateColumns();
    RomClassCol = HgpColumn<TprmDBDataColumn>(this, "RomClass", "الغرفه", 120);
    BokClassCol = HgpColumn<TprmDBDataColumn>(this, "BokClass", "الحجز", 120);
    PriceCol = HgpColumn<TprmDBCurrencyColumn>(this, "Price", "السعر", 80);
    // The two class columns identify the row, which leaves the price as the column to edit among
    // those created here.
    SetColsReadOnly({RomClassCol, BokClassCol}, true);
}

// Fills one row for each pair of room class and booking class: 3 room classes and 2 booking
// classes give 6 rows. An empty vUID stands for a contract without stored prices and lists the
// pairs at zero.
void TBkcntItemsGrid::Load(const std::string& vUID) {
    const THgpUpdate update(*this);
    Clear();
    TkvcSQLTransaction& transaction = HgpTransaction();
    // The left join keeps pairs the contract has no price for. Its conditions on the contract sit
    // in the join itself, since in a where clause they would drop those pairs.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        vUID.empty()
            ? "select \"RmcsID\", \"RmcsName\", \"BkcsID\", \"BkcsName\", 0::numeric(19,4) as \"BkcntPrice\" from "
              "\"RomClasses\" cross join \"BokClasses\" order by \"RmcsID\", \"BkcsID\""
            : "select \"RmcsID\", \"RmcsName\", \"BkcsID\", \"BkcsName\", i.\"BkcntPrice\" from \"RomClasses\" cross "
              "join \"BokClasses\" left join \"viewBkcntItems\" i on i.\"BkcntUID\" = ?UID and i.\"BkcntRomClass\" = "
              "\"RmcsID\" and i.\"BkcntBokClass\" = \"BkcsID\" order by \"RmcsID\", \"BkcsID\"");
    // Only the second statement has a UID parameter, so it is written under the same test that
    // chose the statement.
    if (!vUID.empty()) kvFields::WriteAsString(command->Param("UID"), vUID);
    Integer row = 0;
    // Done() is tested before the first row is read, so an empty result adds no rows.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // The column setters below take no row number and write to the active row, so it must be
        // moved first.
        SetActiveRow(row++);
        RomClassCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("RmcsID")),
                                 kvFields::ReadAsString(command->Field("RmcsName")));
        BokClassCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("BkcsID")),
                                 kvFields::ReadAsString(command->Field("BkcsName")));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("BkcntPrice")));
    }
}

// ---- TBkcsAccountsGrid ----------------------------------------------------------------------------

void TBkcsAccountsGrid::InitDBInfo() {
    TvqeJsonGrid::InitDBInfo();
    constexpr const char* table = "BokClasses";
    SetTableName(table);
    AccountCol = CreateDBColumn<TvqaAccountCol>(table, "Account", 140);
    AccBenefitCol = CreateDBColumn<TvqaAccountCol>(table, "Benefit", 140);
    RateCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "Rate", 40);
    ValueCol = CreateDBColumn<TprmDBCurrencyColumn>(table, "Value", 40);
}

// ---- ThtlBkprGrid ---------------------------------------------------------------------------------

ThtlBkprGrid::ThtlBkprGrid() { SetSolid(true); }

void ThtlBkprGrid::CreateColumns() {
    ThtlGrid::CreateColumns();
    RomClassCol = HgpColumn<TprmDataColumn>(this, "RomClass", "الغرفه", 120);
    CurCol = HgpColumn<TprmDataColumn>(this, "Cur", "العمله", 100);
    EquCol = HgpColumn<TprmDoubleColumn>(this, "Equ", "التحويل", 80);
    PriceCol = HgpColumn<TprmCurrencyColumn>(this, "Price", "السعر", 80);
    AccPriceCol = HgpColumn<TprmCurrencyColumn>(this, "AccPrice", "سعر الحساب", 80);
    // Only the two price columns stay editable. Save reads the room class and currency ids back
    // from the locked ones.
    SetColsReadOnly({RomClassCol, CurCol, EquCol}, true);
}

// The order matters because Save files the rows under FBokClass. Going from class 3 to class 5,
// the edited prices are stored for 3, and only then is 5 loaded; with the assignment first, they
// would be stored under 5.
void ThtlBkprGrid::SetBokClass(Integer vValue) {
    Save();
    FBokClass = vValue;
    Load();
}

void ThtlBkprGrid::Load() {
    const THgpUpdate update(*this);
    Clear();
    // Zero means no class is chosen: the grid stays empty, and Save has the same test, so nothing
    // is deleted or written.
    if (FBokClass == 0) return;
    TSQLGather gather("viewBkcsPrices");
    gather.RegisterField(std::vector<TSQLName>{"RmcsID", "RmcsName", "CurID", "CurName", "CurEqu", "BkprPrice",
                                               "BkprAccPrice"});
    gather.FilterData(TSQLName("BkcsID"), Int64(FBokClass));
    gather.RegisterOrder(std::vector<TSQLName>{"RmcsID", "CurID"}, false);
    Integer row = 0;
    prmDB::LookupRows(HgpTransaction(), gather, [&](const TManagedParams& vValues) {
        TManagedParams values = vValues;
        (void)Columns()->GetForceRows(row);
        TprmGridCell* rom = RomClassCol->GetForceCells(row);
        // The id kept here, and the currency's below, are what Save writes back; the names are for
        // display.
        rom->SetAsData64(values.GetData("RmcsID").AsInt64());
        rom->SetAsString(values.GetData("RmcsName").AsString());
        TprmGridCell* cur = CurCol->GetForceCells(row);
        cur->SetAsData64(values.GetData("CurID").AsInt64());
        cur->SetAsString(values.GetData("CurName").AsString());
        EquCol->GetForceCells(row)->SetAsDouble(values.GetData("CurEqu").AsDouble());
        PriceCol->GetForceCells(row)->SetAsCurrency(values.GetData("BkprPrice").AsCurrency());
        AccPriceCol->GetForceCells(row)->SetAsCurrency(values.GetData("BkprAccPrice").AsCurrency());
        ++row;
    });
}

// Replaces the stored prices of the class with what the grid holds. The rows must therefore be
// loaded before this runs, as a price not in the grid is deleted. Delete and inserts share one
// TRExecute, so the delete does not stand if an insert throws.
void ThtlBkprGrid::Save() {
    if (FBokClass == 0) return;
    TkvcSQLTransaction& transaction = HgpTransaction();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> remove =
            transaction.CreateCommand("delete from \"BokPrices\" where \"BkprClass\" = ?Class");
        kvFields::WriteAsInteger(remove->Param("Class"), FBokClass);
        (void)remove->Execute(false);
        // One command serves all rows. The class is set once, and the other four parameters are
        // rewritten for each row before it is executed.
        std::unique_ptr<TkvcSQLCommand> insert = transaction.CreateCommand(
            prmSQL::ForInsert("BokPrices", {"BkprClass", "BkprRomClass", "BkprCur", "BkprPrice", "BkprAccPrice"}).str());
        kvFields::WriteAsInteger(insert->Param("BkprClass"), FBokClass);
        for (Integer row = 0; row < RowCount(); ++row) {
            const Currency price = PriceCol->GetForceCells(row)->AsCurrency();
            // A zero price is kept as the absence of a record: rows priced 100, 0 and 250 leave
            // two records after the delete.
            if (price == Currency()) continue;
            kvFields::WriteAsInteger(insert->Param("BkprRomClass"),
                                     static_cast<Integer>(RomClassCol->GetForceCells(row)->GetAsData64()));
            kvFields::WriteAsInteger(insert->Param("BkprCur"),
                                     static_cast<Integer>(CurCol->GetForceCells(row)->GetAsData64()));
            kvFields::WriteAsCurrency(insert->Param("BkprPrice"), price);
            kvFields::WriteAsCurrency(insert->Param("BkprAccPrice"), AccPriceCol->GetForceCells(row)->AsCurrency());
            (void)insert->Execute(false);
        }
    });
}
