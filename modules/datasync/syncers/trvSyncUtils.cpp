#include "modules/datasync/syncers/trvSyncUtils.h"
#include "modules/datasync/syncers/dasPointExports.h"
#include "modules/datasync/syncers/dasPointScript.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesPrices.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmmd5.h"

#include "platform/os/osSettings.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace dasPointScript;

TdasAgent& trvsuAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}

constexpr std::string_view trvsuSaltName = "TrvPasswordSalt";

// The cashier's password as the firm keeps it (enciphered) in the clear;
// empty, logged without its value, when it cannot be deciphered.
std::string trvsuPassword(Int64 vUser, const std::string& vStored) {
    if (vStored.empty()) return {};
    try {
        return prmClasses::prmTextDecrypt(vStored, prmClasses::TextCipherKey());
    } catch (const std::exception&) {
        prmClasses::LogWriteln("Employees: the password of cashier %d cannot be read", {vUser});
        return {};
    }
}

} // namespace

// ---- the password salt and digest -----------------------------------------------------------------

std::string trvSyncUtils::PasswordSalt() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(vqfxSyncClasses::FBSettingsKey) || !registry.ValueExists(trvsuSaltName)) return {};
    return registry.ReadString(trvsuSaltName);
}

void trvSyncUtils::SetPasswordSalt(const std::string& vSalt) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(vqfxSyncClasses::FBSettingsKey, true))
        throw Exception(
            rtl::Format("Cannot open the settings key \"%s\"", {std::string(vqfxSyncClasses::FBSettingsKey)}));
    registry.WriteString(trvsuSaltName, vSalt);
}

std::string trvSyncUtils::PasswordDigest(const std::string& vName, const std::string& vPassword,
                                         const std::string& vSalt) {
    const std::string bytes = rtl::Utf8ToAnsi(vName + " " + vPassword + " " + vSalt);
    return rtl::LowerCase(prmmd5::MD5Str(bytes.data(), static_cast<Cardinal>(bytes.size())));
}

// ---- the driver -------------------------------------------------------------------------------------

const std::vector<TtrvSyncer::TExportStep>& TtrvSyncer::ExportSteps() {
    static const std::vector<TExportStep> steps = {
        {"Employees", &TtrvSyncer::SyncEmployeesScript},
        {"Accounts", &TtrvSyncer::SyncAccountsScript},
        {"AccDescriptorsScript", &TtrvSyncer::SyncAccDescriptorsScript},
        {"Banks", &TtrvSyncer::SyncBanksScript},
        {"Varieties", &TtrvSyncer::SyncVarietiesScript},
        {"Groups", &TtrvSyncer::SyncGroupsScript},
        {"Units", &TtrvSyncer::SyncUnitsScript},
        {"Materials", &TtrvSyncer::SyncMaterialsScript},
        {"SubMaterials", &TtrvSyncer::SyncSubMaterialsScript},
        {"Offers", &TtrvSyncer::SyncOffersScript},
    };
    return steps;
}

TtrvSyncer::TtrvSyncer() : FAgent(trvsuAgent()) { Init(); }

bool TtrvSyncer::ExportPos(const TTrvPosesRec& vPos, TkvcSQLConnection& vDatabase, Int64 vSession) {
    std::unique_ptr<TkvcSQLTransaction> transaction = vDatabase.CreateTransaction();
    for (const char* line : {"read_committed", "rec_version", "nowait"})
        transaction->Params().Add(line);
    TtrvSyncData data{&vDatabase, transaction.get(), FAgent.Transaction(), vPos, vSession};
    try {
        prmDB::TRExecute(
            *transaction,
            [&](TkvcSQLTransaction&) {
                for (const TExportStep& step : ExportSteps())
                    SyncScript(step.Name, step.Builder, data);
            },
            false);
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Sync.................Error");
        prmClasses::LogWriteln(std::string(E.what()));
        return false;
    }
    prmClasses::LogWriteln("Sync.................OK");
    return true;
}

void TtrvSyncer::SyncScript(const std::string& vName, const TCreateScriptProcedure& vBuilder, TtrvSyncData& vData) {
    const std::unique_ptr<TprmSQLScriptBuffer> buffer = vBuilder(*this, vData);
    if (buffer == nullptr) return;
    const dasPointExports::TLogTick tick("Sync [" + vName + "]");
    // The statements and their values go to the log on a failure: the
    // cashiers' digests, never a password.
    RunPointScript(vName, buffer.get(), *vData.FBTR);
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::NewScript() {
    return NewPointScript();
}

void TtrvSyncer::AppendFirmRows(TtrvSyncData& vData, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                                const std::function<void(TkvcSQLCommand&)>& vBind,
                                const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
                                size_t* vRows) const {
    TdasSyncer::AppendFirmRows(*vData.PGTR, vScript, vSQL, vBind, vRow, vRows);
}

// ---- the steps --------------------------------------------------------------------------------------

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncEmployeesScript(TtrvSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    const std::string salt = trvSyncUtils::PasswordSalt();
    if (salt.empty()) {
        prmClasses::LogWriteln("Sync [Employees]: the outside points' password salt is not set; no cashier is sent");
        return script;
    }
    AppendFirmRows(
        vData, *script,
        "select \"ElmID\", \"ElmName\", \"ElmCode\", \"ShusID\", \"ShusPosition\", \"ShusPassword\", \"ShusIsAdmin\", "
        "\"ShusIsModerator\", \"ShusIsAllowReject\", \"ShusIsAllowDiscount\", \"ShusLimitDiscount\" from \"ElmGroups\" "
        "inner join \"Accounts\" on \"ElmID\" = any(\"EmgItems\") left join \"TrvUsers\" on \"ShusID\" = \"ElmID\" "
        "where \"EmgID\" = ?Group and not coalesce(\"ElmIsBook\", false) order by \"ElmID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.EmpGroup); },
        [&salt](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const Int64 user = row.Int("ElmID");
            const std::string name = row.Text("ElmName");
            const std::string password = trvsuPassword(user, row.Text("ShusPassword"));
            WriteUpsert(vScript, "posUsers",
                        {{"UsrID", PointInteger(user)},
                         {"UsrName", PointText(name)},
                         {"UsrCode", PointText(row.Text("ElmCode"))},
                         {"UsrPosition", PointInteger(row.Int("ShusPosition"))},
                         {"UsrPassword", PointText(trvSyncUtils::PasswordDigest(name, password, salt))},
                         {"UsrIsAdmin", PointFlag(row.Flag("ShusIsAdmin"))},
                         {"UsrIsModerator", PointFlag(row.Flag("ShusIsModerator"))},
                         {"UsrIsAllowReject", PointFlag(row.Flag("ShusIsAllowReject"))},
                         {"UsrIsAllowDiscount", PointFlag(row.Flag("ShusIsAllowDiscount"))},
                         {"UsrLimitDiscount", row.Money("ShusLimitDiscount")}},
                        {"UsrID"});
        });
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncAccountsScript(TtrvSyncData& vData) {
    const TTrvPosesRec& point = vData.Pos;
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    std::string sql =
        "select \"ElmID\", \"ElmName\", \"ElmCode\", \"EmgID\", \"ShacDiscount\" from \"Accounts\" inner join "
        "\"ElmGroups\" on \"EmgID\" in (?AccGroup, ?ExpenseGroup, ?RevenueGroup) and \"EmgID\" <> 0 and \"ElmID\" = "
        "any(\"EmgItems\") left join \"TrvAccounts\" on \"ShacID\" = \"ElmID\" where not coalesce(\"ElmIsBook\", false)";
    if (point.BankGroup != 0)
        sql += " union all select a.\"ElmID\", a.\"ElmName\", a.\"ElmCode\", g.\"EmgID\", null from \"TrvBanks\" b "
               "inner join \"ElmGroups\" g on g.\"EmgID\" = ?BankGroup and b.\"ElmID\" = any(g.\"EmgItems\") inner "
               "join \"Accounts\" a on a.\"ElmID\" = b.\"ShbkAccount\" where not coalesce(a.\"ElmIsBook\", false)";
    sql += " order by 1";
    // One statement an account, with the flags of every group it is in.
    struct TAccount {
        std::string Name, Code, Discount = "null";
        bool Customer = false, Expense = false, Revenue = false, Bank = false;
    };
    std::map<Int64, TAccount> accounts;
    AppendFirmRows(
        vData, *script, sql,
        [&](TkvcSQLCommand& vRows) {
            kvFields::WriteAsInteger(vRows.Param("AccGroup"), point.AccGroup);
            kvFields::WriteAsInteger(vRows.Param("ExpenseGroup"), point.ExpenseGroup);
            kvFields::WriteAsInteger(vRows.Param("RevenueGroup"), point.RevenueGroup);
            if (point.BankGroup != 0) kvFields::WriteAsInteger(vRows.Param("BankGroup"), point.BankGroup);
        },
        [&](TprmSQLScriptBuffer&, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const Int64 group = row.Int("EmgID");
            TAccount& account = accounts[row.Int("ElmID")];
            account.Name = row.Text("ElmName");
            account.Code = row.Text("ElmCode");
            if (!row.IsNull("ShacDiscount")) account.Discount = row.Money("ShacDiscount");
            account.Customer = account.Customer || group == point.AccGroup;
            account.Expense = account.Expense || group == point.ExpenseGroup;
            account.Revenue = account.Revenue || group == point.RevenueGroup;
            account.Bank = account.Bank || (point.BankGroup != 0 && group == point.BankGroup);
        });
    for (const auto& [id, account] : accounts)
        WriteUpsert(*script, "posAccounts",
                    {{"AccID", PointInteger(id)},
                     {"AccName", PointText(account.Name)},
                     {"AccCode", PointText(account.Code)},
                     {"AccIsCustomer", PointFlag(account.Customer)},
                     {"AccIsExpense", PointFlag(account.Expense)},
                     {"AccIsRevenue", PointFlag(account.Revenue)},
                     {"AccIsBank", PointFlag(account.Bank)},
                     {"AccDiscount", account.Discount}},
                    {"AccID"});
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncAccDescriptorsScript(TtrvSyncData& vData) {
    const TTrvPosesRec& point = vData.Pos;
    if (point.AccDscGroup == 0) return nullptr;
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    dasPointExports::AppendAccDescriptors(*this, *vData.PGTR, *script, point.AccDscGroup, point.AccGroup, true);
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncBanksScript(TtrvSyncData& vData) {
    const TTrvPosesRec& point = vData.Pos;
    if (point.BankGroup == 0) return nullptr;
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    AppendFirmRows(
        vData, *script,
        "select b.\"ElmID\", b.\"ElmName\", b.\"ShbkAccount\", b.\"ShbkCommission\" from \"TrvBanks\" b inner join "
        "\"ElmGroups\" g on g.\"EmgID\" = ?Group and b.\"ElmID\" = any(g.\"EmgItems\") order by b.\"ElmID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), point.BankGroup); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "posPayWays",
                        {{"PwyID", PointInteger(row.Int("ElmID"))},
                         {"PwyName", PointText(row.Text("ElmName"))},
                         {"PwyAccount", PointInteger(row.Int("ShbkAccount"))},
                         {"PwyCommission", row.Money("ShbkCommission")}},
                        {"PwyID"});
        });
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncVarietiesScript(TtrvSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    dasPointExports::AppendVarieties(*this, *vData.PGTR, *script);
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncGroupsScript(TtrvSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    AppendFirmRows(
        vData, *script,
        "select \"DclID\", \"DclName\", \"ShgcBackColor\", \"ShgcFontColor\" from \"DscLists\" left join "
        "\"TrvGroupsColors\" on \"ShgcID\" = \"DclID\" where \"DclDescriptor\" = ?Descriptor order by \"DclID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Descriptor"), vData.Pos.MatDscGroup); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "posGroups",
                        {{"GrpID", PointInteger(row.Int("DclID"))},
                         {"GrpName", PointText(row.Text("DclName"))},
                         {"GrpBackColor", PointInteger(row.Int("ShgcBackColor"))},
                         {"GrpForeColor", PointInteger(row.Int("ShgcFontColor"))}},
                        {"GrpID"});
        });
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncUnitsScript(TtrvSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    AppendFirmRows(vData, *script, "select \"SelmID\", \"SelmName\" from \"Units\" order by \"SelmID\"", {},
                   [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                       const TFirmRow row(vRow);
                       WriteUpsert(vScript, "posUnits",
                                   {{"UntID", PointInteger(row.Int("SelmID"))},
                                    {"UntName", PointText(row.Text("SelmName"))}},
                                   {"UntID"});
                   });
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncMaterialsScript(TtrvSyncData& vData) {
    const TTrvPosesRec& point = vData.Pos;
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    TstcAgent* stock = stcClasses::stcAgent();
    if (stock == nullptr) throw Exception("The materials' export needs the stock agent");
    TMatPriceItems prices(stock->SessionTransaction());
    prices.LoadPrices();
    std::unordered_map<Int64, std::string> units;
    AppendFirmRows(vData, *script, "select \"SelmID\", \"SelmName\" from \"Units\"", {},
                   [&units](TprmSQLScriptBuffer&, const TkvcSQLCommand& vRow) {
                       const TFirmRow row(vRow);
                       units.emplace(row.Int("SelmID"), row.Text("SelmName"));
                   });
    std::string sql =
        "select \"ElmName\", \"ElmDiscountRate\", \"DbarID\", \"DbarElement\", \"DbarBarcode\", \"DbarUnity\", "
        "\"DbarCategory\", \"DbarVariety\", \"DbarPrice\", \"DbarInTaxRate\", gr.\"DscdValue\" as \"Group\", "
        "id.\"DscdValue\" as \"Index\", ln.\"DscdValue\" as \"Lang\" from \"viewDasBarcodes\" left join \"DscData\" gr "
        "on gr.\"DscdGuid\" = 'Elements' and gr.\"DscdID\" = \"DbarElement\" and gr.\"DscdDescriptor\" = ?GroupDsc "
        "left join \"DscData\" id on id.\"DscdGuid\" = 'Elements' and id.\"DscdID\" = \"DbarElement\" and "
        "id.\"DscdDescriptor\" = ?Index left join \"DscData\" ln on ln.\"DscdGuid\" = 'Elements' and ln.\"DscdID\" = "
        "\"DbarElement\" and ln.\"DscdDescriptor\" = ?Lang";
    if (point.MatGroup != 0)
        sql += " inner join \"ElmGroups\" g on g.\"EmgID\" = ?Group and \"DbarElement\" = any(g.\"EmgItems\")";
    sql += " order by \"DbarID\"";
    AppendFirmRows(
        vData, *script, sql,
        [&](TkvcSQLCommand& vRows) {
            kvFields::WriteAsInteger(vRows.Param("GroupDsc"), point.MatDscGroup);
            kvFields::WriteAsInteger(vRows.Param("Index"), point.MatDscIndex);
            kvFields::WriteAsInteger(vRows.Param("Lang"), point.MatDscLang);
            if (point.MatGroup != 0) kvFields::WriteAsInteger(vRows.Param("Group"), point.MatGroup);
        },
        [&](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const Integer element = static_cast<Integer>(row.Int("DbarElement"));
            const Integer unity = static_cast<Integer>(row.Int("DbarUnity"));
            Currency price = prices.GetValues(element, point.SalePrice, unity);
            if (price == Currency()) price = kvFields::ReadAsCurrency(vRow.Field("DbarPrice"));
            const Currency lowest = prices.GetValues(element, point.MinPrice, unity);
            const Currency rate = kvFields::ReadAsCurrency(vRow.Field("ElmDiscountRate"));
            const bool noDiscount = rate == Currency(-1);
            const std::string index = row.Text("Index");
            Int64 position = row.Int("DbarElement");
            if (!index.empty() && !rtl::TryStrToInt64(rtl::Trim(index), position)) position = row.Int("DbarElement");
            Int64 group = 0;
            if (!rtl::TryStrToInt64(rtl::Trim(row.Text("Group")), group)) group = 0;
            const auto unit = units.find(unity);
            WriteUpsert(vScript, "posMaterials",
                        {{"MatID", PointInteger(row.Int("DbarID"))},
                         {"MatName", PointText(row.Text("ElmName"))},
                         {"MatCode", PointText(row.Text("DbarBarcode"))},
                         {"MatForeignName", PointText(row.Text("Lang"))},
                         {"MatUnitName", PointText(unit == units.end() ? std::string() : unit->second)},
                         {"MatPrice", PointMoney(price)},
                         {"MatMinPrice", PointMoney(lowest)},
                         {"MatQnt", PointMoney(Currency(1))},
                         {"MatGroup", PointRef(group)},
                         {"MatPosition", PointInteger(position)},
                         {"MatNote", "null"},
                         {"MatTax", row.Money("DbarInTaxRate")},
                         {"MatDiscount", PointMoney(noDiscount ? Currency() : rate)},
                         {"MatNoDiscount", PointFlag(noDiscount)}},
                        {"MatID"});
        });
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncSubMaterialsScript(TtrvSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    dasPointExports::AppendSubMaterials(*this, *vData.PGTR, *script);
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TtrvSyncer::SyncOffersScript(TtrvSyncData& vData) {
    const std::string& code = vData.Pos.OfferCode;
    const auto bindCode = dasPointExports::BindCode(code);
    std::unique_ptr<TprmSQLScriptBuffer> script = NewScript();
    size_t offers = 0;
    AppendFirmRows(vData, *script,
                   dasPointExports::CodeFilteredSQL("select * from \"TrvOffers\"", "\"ShofCode\"", "\"ShofID\"", code),
                   bindCode,
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "posOffers",
                        {{"OfrID", PointInteger(row.Int("ShofID"))},
                         {"OfrName", PointText(row.Text("ShofName"))},
                         {"OfrFromDate", row.Date("ShofFromDate", false)},
                         {"OfrToDate", row.Date("ShofToDate", false)},
                         {"OfrIsActive", PointFlag(row.Flag("ShofIsActive"))}},
                        {"OfrID"});
        },
        &offers);
    if (offers == 0) return script;
    AppendFirmRows(
        vData, *script,
        std::string("select i.* from \"ShofItems\" i inner join \"TrvOffers\" o on o.\"ShofID\" = i.\"SftmMaster\"") +
            (code.empty() ? "" : " where o.\"ShofCode\" = ?Code") + " order by i.\"SftmMaster\", i.\"SftmID\"",
        bindCode,
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "posOfferItems",
                        {{"OfiID", PointInteger(row.Int("SftmID"))},
                         {"OfiMaster", PointInteger(row.Int("SftmMaster"))},
                         {"OfiPosition", "0"},
                         {"OfiIsActive", PointFlag(row.Flag("SftmIsActive"))},
                         {"OfiName", PointText(row.Text("SftmName"))},
                         {"OfiWhenGroup", PointRef(row.Int("SftmWhenGroup"))},
                         {"OfiWhenMaterial", PointRef(row.Int("SftmWhenMaterial"))},
                         {"OfiWhenScores", PointMoney(Currency(static_cast<Integer>(row.Int("SftmWhenScores"))))},
                         {"OfiWhenTotal", row.Money("SftmWhenTotal")},
                         {"OfiWhenItemTotal", row.Money("SftmWhenItemTotal")},
                         {"OfiWhenItemQnt", row.Money("SftmWhenItemQnt")},
                         {"OfiWhenForEach", PointFlag(row.Flag("SftmWhenForEach"))},
                         {"OfiWhenAnyMaterial", PointFlag(row.Flag("SftmWhenAnyMaterial"))},
                         {"OfiWhenShareValues", PointFlag(row.Flag("SftmWhenShareValues"))},
                         {"OfiMaterial", PointRef(row.Int("SftmMaterial"))},
                         {"OfiPrice", row.Money("SftmPrice")},
                         {"OfiQnt", row.Money("SftmQnt")},
                         {"OfiDiscount", row.Money("SftmDiscount", true)},
                         {"OfiLimit", row.Money("SftmLimit", true)},
                         {"OfiIsBonus", PointFlag(row.Flag("SftmIsBonus"))}},
                        {"OfiID"});
        });
    return script;
}
