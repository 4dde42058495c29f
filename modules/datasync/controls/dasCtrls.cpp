#include "modules/datasync/controls/dasCtrls.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/controls/dasGrids.h"
#include "modules/datasync/controls/vqposUserOptions.h"

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/pos/vqposSyncClasses.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>

namespace {

template <class TColumn> TColumn* dascColumn(TprmCustomGrid& vGrid, const char* vField, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vField, vField, vWidth, "");
}

// The stored password in the clear; empty for none or one that cannot be deciphered.
std::string dascDecipher(const std::string& vStored) {
    if (vStored.empty() || vqposSyncClasses::IsPasswordDigest(vStored)) return {};
    try {
        return prmClasses::prmTextDecrypt(vStored, prmClasses::TextCipherKey());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- TvqposUsersGrid

TvqposUsersGrid::TvqposUsersGrid() {
    SetReadOnly(true);
    SetRowSelect(true);
}

void TvqposUsersGrid::CreateColumns() {
    TdasGrid::CreateColumns();
    AccountCol = dascColumn<TprmDBDataColumn>(*this, "CpusID", 180);
    PasswordCol = dascColumn<TprmDBStringColumn>(*this, "CpusPassword", 80);
    PasswordCol->SetIsPassword(true);
    IsAdminCol = dascColumn<TprmDBBooleanColumn>(*this, "CpusIsAdmin", 80);
    IsModeratorCol = dascColumn<TprmDBBooleanColumn>(*this, "CpusIsModerator", 80);
    EmfCountCol = dascColumn<TprmDBIntegerColumn>(*this, "CpusEmfCount", 80);
    dasGrids::TranslateTitles(*this);
}

void TvqposUsersGrid::SetGroup(Integer Value) {
    if (Value == FGroup) return;
    FGroup = Value;
    ReadData();
}

void TvqposUsersGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || FGroup == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"ElmID\", \"ElmName\", \"CpusOptions\", \"Count\" from \"ElmGroups\" left join \"Accounts\" on "
        "\"ElmID\" = any(\"EmgItems\") left join \"VqposUsers\" on \"CpusID\" = \"ElmID\" left join \"viewEmfCount\" "
        "on \"Element\" = \"ElmID\" where \"EmgID\" = ?Group and \"ElmID\" is not null order by \"ElmID\"");
    kvFields::WriteAsInteger(command->Param("Group"), FGroup);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("ElmID")));
        SetActiveRow(row++);
        AccountCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("ElmID")),
                                kvFields::ReadAsString(command->Field("ElmName")));
        EmfCountCol->SetAsInteger(kvFields::ReadAsInteger(command->Field("Count")));
        UpdateActiveRow(kvFields::ReadAsString(command->Field("CpusOptions")));
    }
}

void TvqposUsersGrid::UpdateActiveRow(const std::string& vOptions) {
    TvqposUserOptions options;
    if (!vOptions.empty()) options.SetAsString(vOptions);
    PasswordCol->SetAsString(dascDecipher(options.Password));
    IsAdminCol->SetAsBoolean(options.Admin);
    IsModeratorCol->SetAsBoolean(options.Moderator);
}

void TvqposUsersGrid::EditCurrent() {
    const Integer row = CurRow();
    if (row < 0 || row >= RowCount()) return;
    SetActiveRow(row);
    const Int64 user = Columns()->GetRowsTag(row);
    TdasAgent* agent = dasClasses::dasAgent();
    if (user == 0 || agent == nullptr) return;
    std::string options = agent->GetvqposUserOptions(static_cast<Integer>(user));
    if (!vqposUserOptions::DoEditUserOptions(options)) return;
    agent->SetvqposUserOptions(static_cast<Integer>(user), options);
    SetActiveRow(row);
    UpdateActiveRow(options);
    Invalidate();
}

void TvqposUsersGrid::DblClick() {
    TdasGrid::DblClick();
    EditCurrent();
}

// ---------------------------------------------------------------- TvqposAccInfoGrid

TvqposAccInfoGrid::TvqposAccInfoGrid() {
    SetSkinStyle(sknNone);
}

void TvqposAccInfoGrid::CreateColumns() {
    TdasGrid::CreateColumns();
    AccountCol = dascColumn<TvqaAccountCol>(*this, "CanfAccount", 180);
    DiscountCol = dascColumn<TprmDBCurrencyColumn>(*this, "CanfDiscount", 80);
    LimitCol = dascColumn<TprmDBCurrencyColumn>(*this, "CanfLimit", 80);
    PriceRateCol = dascColumn<TprmDBCurrencyColumn>(*this, "CanfPriceRate", 80);
    PriceRoundCol = dascColumn<TprmDBCurrencyColumn>(*this, "CanfPriceRound", 80);
    SetColsHidden({PriceRateCol, PriceRoundCol});
    dasGrids::TranslateTitles(*this);
}

void TvqposAccInfoGrid::ReadData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"CanfAccount\", \"ElmName\", \"ElmCode\", \"CanfDiscount\", \"CanfLimit\", \"CanfPriceRate\", "
        "\"CanfPriceRound\" from \"VqposAccInfo\" left join \"Accounts\" on \"ElmID\" = \"CanfAccount\" order by "
        "\"CanfNumber\"");
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Integer account = kvFields::ReadAsInteger(command->Field("CanfAccount"));
        Columns()->GetForceRows(row)->SetTag(account);
        SetActiveRow(row++);
        DiscountCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CanfDiscount")));
        LimitCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CanfLimit")));
        PriceRateCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CanfPriceRate")));
        PriceRoundCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("CanfPriceRound")));
        AccountCol->SetDataInfo(account, prmStrings::MergeCode(kvFields::ReadAsString(command->Field("ElmCode")),
                                                               kvFields::ReadAsString(command->Field("ElmName"))));
    }
}

void TvqposAccInfoGrid::WriteData() {
    const prmGrids::TUpdateScope update(*this);
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand("delete from \"VqposAccInfo\"");
        (void)command->Execute(false);
        command = transaction->CreateCommand(
            "insert into \"VqposAccInfo\" (\"CanfAccount\", \"CanfNumber\", \"CanfDiscount\", \"CanfLimit\", "
            "\"CanfPriceRate\", \"CanfPriceRound\") values (?CanfAccount, ?CanfNumber, ?CanfDiscount, ?CanfLimit, "
            "?CanfPriceRate, ?CanfPriceRound) on conflict (\"CanfAccount\") do update set \"CanfNumber\" = "
            "excluded.\"CanfNumber\", \"CanfDiscount\" = excluded.\"CanfDiscount\", \"CanfLimit\" = "
            "excluded.\"CanfLimit\", \"CanfPriceRate\" = excluded.\"CanfPriceRate\", \"CanfPriceRound\" = "
            "excluded.\"CanfPriceRound\"");
        command->Prepare();
        for (Integer row = 0; row < RowCount(); ++row) {
            SetActiveRow(row);
            if (ActiveRowIsEmpty() || AccountCol->AsData64() == 0) continue;
            kvFields::WriteAsForeign(command->Param("CanfAccount"), AccountCol->AsData64());
            kvFields::WriteAsInteger(command->Param("CanfNumber"), row);
            kvFields::WriteAsCurrency(command->Param("CanfDiscount"), DiscountCol->AsCurrency());
            kvFields::WriteAsCurrency(command->Param("CanfLimit"), LimitCol->AsCurrency());
            kvFields::WriteAsCurrency(command->Param("CanfPriceRate"), PriceRateCol->AsCurrency());
            kvFields::WriteAsCurrency(command->Param("CanfPriceRound"), PriceRoundCol->AsCurrency());
            (void)command->Execute(false);
        }
    });
}
