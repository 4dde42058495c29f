/*
 * Edits the prices of one account at a time in a grid and keeps them in the database as a single
 * JSON text. SetAccount is the hub: choosing an account, closing and destroying the form go
 * through it, and it saves the old account before loading the new one. LoadData builds the rows
 * from the barcode dictionary read once in the constructor and lays the stored prices over them;
 * SaveData gathers them back from the rows. The barcode id kept as the row number ties a stored
 * price to its row.
 */
#include "modules/datasync/plugin/vqposAccMatPrices.h"

#include "modules/datasync/records/dasElements.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/stock/agent/stcClassesMatLookups.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/grids/prmGrids.h"
#include "framework/params/pmpClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

// Throws instead of returning null, so callers may use the session's transaction without testing
// it again.
TvqeSession& vqampSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the accounts' prices: no user is logged in");
    return *session;
}

} // namespace

std::string vqposAccMatPrices::PricesText(const std::vector<std::pair<Integer, Currency>>& vPrices) {
    std::string text = "[";
    for (const auto& [id, price] : vPrices) {
        // A text longer than the opening bracket already holds an item. For ids 3 and 7 the comma
        // is thus written once, before 7; an empty list gives "[]".
        if (text.size() > 1) text += ',';
        text += "{\"ID\":" + std::to_string(id) + ",\"Price\":" + pmpClasses::JsonText(pmpClasses::NewJsonNumber(price).get()) + "}";
    }
    return text + "]";
}

std::vector<std::pair<Integer, Currency>> vqposAccMatPrices::ParsePrices(const std::string& vText) {
    std::vector<std::pair<Integer, Currency>> prices;
    const std::unique_ptr<TJSONValue> value = pmpClasses::ParseJSONValue(vText);
    // The cast gives null both for a null value and for JSON of another kind, so one test below
    // covers the two.
    const auto* array = dynamic_cast<const TDON_Array*>(value.get());
    if (array == nullptr) return prices;
    for (Int64 i = 0; i < array->Count(); ++i) {
        const TDON_Value* item = array->Item(i);
        prices.emplace_back(TJSONValueHelper::GetAsInteger(item, "ID"), TJSONValueHelper::GetAsCurrency(item, "Price"));
    }
    return prices;
}

TvqposAccMatPricesForm::TvqposAccMatPricesForm()
    : DataGridOwned(rtl::New<TdasGrid>()), DataGrid(*DataGridOwned), FDasBarcodes(std::make_unique<TdasBarcodeKeyDic>()) {
    SetName("vqposAccMatPricesForm");
    SetCaption("اسعار مواد الحسابات");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetBorderStyle(bsSingle);
    SetClientSize(620, 460);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 0);
    AccEdit.SetLeach(lchChilds);
    // Set before an account is chosen, so the first choice already goes through SetAccount, where
    // leaving account 0 saves nothing.
    AccEdit.OnDataChanged = [this] { SetAccount(static_cast<Integer>(AccEdit.Data())); };
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetRowSelect(true);
    DataGrid.SetCaption(prmLangs::_("البيانات"));
    DataGrid.SetBounds(8, 40, 604, 412);
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&DataGrid, "CodeCol", "Code", 150, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&DataGrid, "NameCol", "الاسم", 260, "");
    PriceCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&DataGrid, "PriceCol", "Price", 120, "");
    // Code and name come from the barcode dictionary; the price is the one column left for typing.
    CodeCol->SetReadOnly(true);
    NameCol->SetReadOnly(true);
    DataGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer vNewRow) {
        // The new row can lie outside the grid, for instance when there is none, so it is tested
        // before its tag, the material, is read.
        if (vNewRow >= 0 && vNewRow < DataGrid.RowCount())
            stcClasses::ShowMatInfo(static_cast<Integer>(DataGrid.Columns()->GetRowsTag(vNewRow)));
    };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Without a transaction the dictionary is not filled here, and LoadData then has no rows to
    // show.
    if (TvqeSession* session = vqeSession(); session != nullptr && session->Transaction() != nullptr)
        FDasBarcodes->Reload(*session->Transaction(), true);
}

TvqposAccMatPricesForm::~TvqposAccMatPricesForm() {
    BeforeDestruction();
    // Both handlers go before SetAccount(0), since saving walks the active row through the grid
    // and must not call back into a form being destroyed.
    AccEdit.OnDataChanged = nullptr;
    DataGrid.OnRowChanged = nullptr;
    // The current account's prices are saved as the form goes.
    try {
        // Does nothing when CloseQuery has already brought the account to 0. An exception may not
        // leave a destructor, as that would end the program, so a failure is logged instead.
        SetAccount(0);
    } catch (const std::exception& E) {
        prmClasses::LogWriteln(std::string("Cannot save the accounts' prices: ") + E.what());
    }
    vqaPlace::Detach({&AccEdit, &DataGrid});
}

bool TvqposAccMatPricesForm::CloseQuery() {
    if (!TdasForm::CloseQuery()) return false;
    // When saving throws, true is not returned and the account stays the current one.
    SetAccount(0);
    return true;
}

void TvqposAccMatPricesForm::SetAccount(Integer vAccount) {
    if (vAccount == FAccount) return;
    // Has to run while FAccount still names the old account, as the prices are written under it.
    // If it throws, neither the account nor the grid has changed.
    SaveData();
    FAccount = vAccount;
    LoadData();
}

void TvqposAccMatPricesForm::LoadData() {
    // Counted before the test for account 0, so emptying the grid counts as a load too.
    ++FLoadCount;
    const prmGrids::TUpdateScope update(DataGrid);
    DataGrid.Clear();
    if (FAccount == 0) return;
    Integer row = 0;
    for (const Integer id : FDasBarcodes->Keys()) {
        const TdasBarcodeKeyItem* item = FDasBarcodes->Find(id);
        // Skipped without advancing row, so the grid gets no gaps.
        if (item == nullptr) continue;
        TprmRow* gridRow = DataGrid.Columns()->GetForceRows(row);
        // The number is what FindNumberRow and SaveData go by; the tag serves the material display
        // in OnRowChanged.
        gridRow->SetNumber(id);
        gridRow->SetTag(item->Element());
        // The column setters below write into the active row, so it has to be set first.
        DataGrid.SetActiveRow(row++);
        CodeCol->SetAsString(item->ElmCode());
        NameCol->SetAsString(item->ElmName());
    }
    const std::string sql =
        "select \"CampMaterials\" from \"VqposAccMatPrices\" where \"CampAccount\"= " + std::to_string(FAccount);
    prmSQL::RecentSQL(sql);
    std::string text;
    {
        std::unique_ptr<TkvcSQLCommand> command = vqampSession().Transaction()->CreateCommand(sql);
        // An account without a row leaves the text empty, and the price cells stay blank.
        if (command->Execute(true) && !command->Done()) text = kvFields::ReadAsString(command->Field("CampMaterials"));
    }
    // A stored id that has no row in the grid is passed over.
    for (const auto& [id, price] : vqposAccMatPrices::ParsePrices(text))
        if (TprmRow* gridRow = DataGrid.Columns()->FindNumberRow(id)) {
            DataGrid.SetActiveRow(static_cast<Integer>(gridRow->RowIndex()));
            PriceCol->SetAsCurrency(price);
        }
}

void TvqposAccMatPricesForm::SaveData() {
    if (FAccount == 0) return;
    std::vector<std::pair<Integer, Currency>> prices;
    for (Integer row = 0; row < DataGrid.RowCount(); ++row) {
        DataGrid.SetActiveRow(row);
        const Currency price = PriceCol->AsCurrency();
        // A blank or zero price is left out, so clearing a cell removes that price from the stored
        // text.
        if (price != Currency()) prices.emplace_back(DataGrid.Columns()->GetRowsNumber(row), price);
    }
    TkvcSQLTransaction& transaction = *vqampSession().Transaction();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command;
        // The upsert is keyed by the account, so its row is inserted or replaced as a whole:
        // prices are not merged with the stored ones. With no price left the row is deleted, which
        // also works when there was none.
        if (!prices.empty()) {
            command = transaction.CreateCommand(
                prmSQL::ForUpsert(TSQLName("VqposAccMatPrices"), {TSQLName("CampAccount"), TSQLName("CampMaterials")},
                                  {TSQLName("CampAccount")})
                    .str());
            kvFields::WriteAsForeign(command->Param("CampAccount"), FAccount);
            kvFields::WriteAsString(command->Param("CampMaterials"), vqposAccMatPrices::PricesText(prices));
        } else {
            command = transaction.CreateCommand("delete from \"VqposAccMatPrices\" where \"CampAccount\" = ?Account");
            kvFields::WriteAsInteger(command->Param("Account"), FAccount);
        }
        (void)command->Execute(false);
    });
}
