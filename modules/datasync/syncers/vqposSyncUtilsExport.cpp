// The master-data export of the own POS synchroniser (part of the unit
// vqposSyncUtils): what the element pass writes into a point's database.
//
// The registry values and the point rows are written through bound
// commands; every other table through a script of "update or insert"
// (or, for the tables rebuilt whole, "insert") statements, one a row with a
// "^" line after each, which the data server's runner splits outside quoted
// text. Values are literals of the point's dialect (Firebird): text with its
// quotes doubled and nothing else escaped, empty text as null, flags as 1
// and 0. The firm is read in a transaction level of its own per step.

#include "modules/datasync/syncers/vqposSyncUtils.h"
#include "modules/datasync/syncers/dasPointExports.h"
#include "modules/datasync/syncers/dasPointScript.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesPrices.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace dasPointScript;

// The user's options as the point keeps them: the password, which the firm
// keeps enciphered, replaced by its digest. A password that cannot be
// deciphered is logged (never shown) and replaced by a digest no password
// matches.
std::string PointUserOptions(Integer vUser, const std::string& vOptions) {
    TvqposUserOptions options;
    if (!vOptions.empty()) options.SetAsString(vOptions);
    if (!options.Password.empty() && !vqposSyncClasses::IsPasswordDigest(options.Password)) {
        try {
            options.Password = prmClasses::prmTextDecrypt(options.Password, prmClasses::TextCipherKey());
        } catch (const std::exception&) {
            prmClasses::LogWriteln("Employees: the password of user %d cannot be read", {vUser});
            options.Password.clear();
        }
    }
    options.HashPassword();
    return options.AsString();
}

} // namespace

// ---- the element pass's steps -------------------------------------------------------------------

std::vector<TvqposSyncer::TElementStep>& TvqposSyncer::ElementSteps() {
    static std::vector<TElementStep> steps = {
        {"NewsData", &TvqposSyncer::ExportNewsDataScript},
        {"Rules", &TvqposSyncer::ExportRulesScript},
        {"Employees", &TvqposSyncer::ExportEmployeesScript},
        {"Accounts", &TvqposSyncer::ExportAccountsScript},
        {"PayMuniments", &TvqposSyncer::ExportPayMunimentsScript},
        {"Currencies", &TvqposSyncer::ExportCurrenciesScript},
        {"Units", &TvqposSyncer::ExportUnitsScript},
        {"Materials", &TvqposSyncer::ExportMaterialsScript},
        {"Groups", &TvqposSyncer::ExportMatGroupsScript},
        {"Modifiers", &TvqposSyncer::ExportModifiersScript},
        {"MatPrinters", &TvqposSyncer::ExportMatPrintersScript},
        {"Scales", &TvqposSyncer::ExportScalesScript},
        {"Offers", &TvqposSyncer::ExportOffersScript},
        {"Tables", &TvqposSyncer::ExportTablesScript},
        {"Bookings", &TvqposSyncer::ExportBookingsScript},
    };
    return steps;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::FirmScript(
    TSyncData& vData, const std::string& vSQL, const std::function<void(TkvcSQLCommand&)>& vBind,
    const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow,
    std::initializer_list<std::string_view> vResets) const {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewPointScript();
    for (const std::string_view reset : vResets)
        WriteReset(*script, reset);
    AppendFirmRows(vData, *script, vSQL, vBind, vRow);
    return script;
}

void TvqposSyncer::AppendFirmRows(TSyncData& vData, TprmSQLScriptBuffer& vScript, const std::string& vSQL,
                                  const std::function<void(TkvcSQLCommand&)>& vBind,
                                  const std::function<void(TprmSQLScriptBuffer&, const TkvcSQLCommand&)>& vRow) const {
    TdasSyncer::AppendFirmRows(*vData.PGTR, vScript, vSQL, vBind, vRow);
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportNewsDataScript(TSyncData& vData) {
    return FirmScript(vData,
                      "select \"NsdID\", \"NsdText\", \"NsdPriority\" from \"NewsData\" where \"NsdGuid\" = "
                      "'vqePoses' and \"NsdIsActive\" is true order by \"NsdID\"",
                      {},
                      [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                          const TFirmRow row(vRow);
                          WriteUpsert(vScript, "NewsData",
                                      {{"NsdID", PointInteger(row.Int("NsdID"))},
                                       {"NsdText", PointText(row.Text("NsdText"))},
                                       {"NsdIsActive", PointFlag(true)},
                                       {"NsdPriority", PointInteger(row.Int("NsdPriority"))}},
                                      {"NsdID"});
                      },
                      {"delete from \"NewsData\";"});
}

void TvqposSyncer::WriteFBRegistry(TSyncData& vData, const std::string& vGuid, const std::string& vName,
                                   const std::string& vValue) const {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(*vData.FBTR);
    command->SetSQLText("update or insert into \"Registry\"(\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") "
                        "values (?RegGuid, ?RegData, ?RegName, ?RegValue) matching (\"RegGuid\", \"RegData\", "
                        "\"RegName\")");
    kvFields::WriteAsString(command->Param("RegGuid"), vGuid);
    kvFields::WriteAsInt64(command->Param("RegData"), 0);
    kvFields::WriteAsString(command->Param("RegName"), vName);
    kvFields::WriteAsString(command->Param("RegValue"), vValue);
    ExecuteCMD(*command);
}

void TvqposSyncer::ExportSystem(TSyncData& vData) {
    const dasPointExports::TLogTick tick("SyncSystem");
    const TVqePosesRec& point = vData.Pos;
    WriteFBRegistry(vData, "Data", "FromNumber", std::to_string(Int64(point.FromNumber)));
    WriteFBRegistry(vData, "Data", "ToNumber", std::to_string(Int64(point.ToNumber)));
    WriteFBRegistry(vData, "System", "Currency", std::to_string(point.Cur));
    std::vector<std::pair<std::string, std::string>> company;
    std::string guid, params, compliance, production;
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            std::unique_ptr<TkvcSQLCommand> options = CreateCMD(vTR);
            options->SetSQLText("select name, value from \"viewAdminOptions\" where name like ?Like order by name");
            kvFields::WriteAsString(options->Param("Like"), "%Company%");
            while (CurlCMD(*options)) {
                std::string name = kvFields::ReadAsString(options->Field("name"));
                if (name.rfind("aopt", 0) == 0) name.erase(0, 4);
                company.emplace_back(std::move(name), kvFields::ReadAsString(options->Field("value")));
            }
            // Only the point's own agent, its credentials as the firm keeps
            // them (enciphered); the parameters get the base currency.
            std::string curName, curCode;
            if (TAccAgent* accounting = vqaClasses::AccAgent()) {
                curName = accounting->BaseCur().Name;
                curCode = accounting->BaseCur().Code;
            }
            std::unique_ptr<TkvcSQLCommand> agent = CreateCMD(vTR);
            agent->SetSQLText(
                "select a.\"EnvgGuid\", a.\"EnvgCompliance\", a.\"EnvgProduction\", (coalesce(nullif(a.\"EnvgParams\", "
                "'')::jsonb, '{}'::jsonb) || jsonb_build_object('CurName', coalesce(?CurName::text, ''), 'CurCode', "
                "coalesce(?CurCode::text, '')))::text as \"Params\" from (select 1) x left join \"EinvAgents\" a on a.\"EnvgUUID\" = "
                "?UUID");
            kvFields::WriteAsString(agent->Param("CurName"), curName);
            kvFields::WriteAsString(agent->Param("CurCode"), curCode);
            kvFields::WriteAsString(agent->Param("UUID"), point.EinvAgent);
            if (CurlCMD(*agent)) {
                guid = kvFields::ReadAsString(agent->Field("EnvgGuid"));
                compliance = kvFields::ReadAsString(agent->Field("EnvgCompliance"));
                production = kvFields::ReadAsString(agent->Field("EnvgProduction"));
                params = kvFields::ReadAsString(agent->Field("Params"));
            }
        },
        false);
    for (const auto& [name, value] : company)
        WriteFBRegistry(vData, "Company", name, value);
    WriteFBRegistry(vData, "EInvoice", "guid", guid);
    WriteFBRegistry(vData, "EInvoice", "params", params);
    WriteFBRegistry(vData, "EInvoice", "compliance", compliance);
    WriteFBRegistry(vData, "EInvoice", "production", production);
}

void TvqposSyncer::ExportPoints(TSyncData& vData) {
    const dasPointExports::TLogTick tick("SyncPoints");
    std::unique_ptr<TkvcSQLCommand> upsert = CreateCMD(*vData.FBTR);
    upsert->SetSQLText("update or insert into \"Points\"(\"PntID\", \"PntName\", \"PntCode\", \"PntFromNumber\", "
                       "\"PntToNumber\", \"PntOptions\") values (?PntID, ?PntName, ?PntCode, ?PntFromNumber, "
                       "?PntToNumber, ?PntOptions) matching (\"PntID\")");
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            std::unique_ptr<TkvcSQLCommand> points = CreateCMD(vTR);
            points->SetSQLText("select \"VqposID\", \"VqposName\", \"VqposCode\", \"VqposOptions\" from \"VqePoses\" "
                               "where \"VqposID\" = ?ID or \"VqposParent\" = ?ID order by \"VqposID\"");
            kvFields::WriteAsInteger(points->Param("ID"), vData.Pos.ID);
            while (CurlCMD(*points)) {
                const std::string text = kvFields::ReadAsString(points->Field("VqposOptions"));
                TvqposOptions options;
                if (!text.empty()) options.SetAsString(text);
                kvFields::WriteAsInteger(upsert->Param("PntID"), kvFields::ReadAsInteger(points->Field("VqposID")));
                kvFields::WriteAsString(upsert->Param("PntName"), kvFields::ReadAsString(points->Field("VqposName")));
                kvFields::WriteAsString(upsert->Param("PntCode"), kvFields::ReadAsString(points->Field("VqposCode")));
                kvFields::WriteAsInt64(upsert->Param("PntFromNumber"), options.FromNumber);
                kvFields::WriteAsInt64(upsert->Param("PntToNumber"), options.ToNumber);
                kvFields::WriteAsString(upsert->Param("PntOptions"), text);
                ExecuteCMD(*upsert);
                upsert->Close();
            }
        },
        false);
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportRulesScript(TSyncData& vData) {
    return FirmScript(vData, "select * from \"VqposRules\" order by \"CprlID\"", {},
                      [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                          const TFirmRow row(vRow);
                          WriteUpsert(vScript, "Rules",
                                      {{"RulID", PointInteger(row.Int("CprlID"))},
                                       {"RulName", PointText(row.Text("CprlName"))},
                                       {"RulGrants", PointText(row.Text("CprlGrants"))}},
                                      {"RulID"});
                      });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportEmployeesScript(TSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = FirmScript(
        vData,
        "select \"ElmID\", \"ElmName\", \"ElmCode\", \"CpusOptions\" from \"ElmGroups\" left join \"Accounts\" on "
        "\"ElmID\" = any(\"EmgItems\") left join \"VqposUsers\" on \"CpusID\" = \"ElmID\" where \"EmgID\" = ?Group "
        "and not coalesce(\"ElmIsBook\", false) order by \"ElmID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.EmpGroup); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const Integer user = static_cast<Integer>(row.Int("ElmID"));
            if (user == 0) return;
            const std::string options = PointUserOptions(user, row.Text("CpusOptions"));
            TvqposUserOptions read;
            read.SetAsString(options);
            WriteUpsert(vScript, "Users",
                        {{"UsrID", PointInteger(user)},
                         {"UsrName", PointText(row.Text("ElmName"))},
                         {"UsrCode", PointText(row.Text("ElmCode"))},
                         {"UsrIsAdmin", PointFlag(read.Admin)},
                         {"UsrRule", PointRef(read.Rule)},
                         {"UsrOptions", PointText(options)}},
                        {"UsrID"});
        });
    AppendFirmRows(
        vData, *script,
        "select \"EmfElement\", \"EmfFinger\", \"EmfFMD\" from \"ElmGroups\" left join \"ElmFingers\" on "
        "\"EmfElement\" = any(\"EmgItems\") where \"EmgID\" = ?Group and \"EmfElement\" is not null order by "
        "\"EmfElement\", \"EmfFinger\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.EmpGroup); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "UsrFingers",
                        {{"UsfpUser", PointInteger(row.Int("EmfElement"))},
                         {"UsfpFinger", PointInteger(row.Int("EmfFinger"))},
                         {"UsfpImage", "null"},
                         {"UsfpFMD", PointText(row.Text("EmfFMD"))}},
                        {"UsfpUser", "UsfpFinger"});
        });
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportAccountsScript(TSyncData& vData) {
    const TVqePosesRec& point = vData.Pos;
    const auto bindGroups = [&](TkvcSQLCommand& vRows) {
        kvFields::WriteAsInteger(vRows.Param("Customers"), point.AccGroup);
        kvFields::WriteAsInteger(vRows.Param("Expenses"), point.ExpenseGroup);
        kvFields::WriteAsInteger(vRows.Param("Revenues"), point.RevenueGroup);
    };
    // An account in more than one of the groups gets one statement with
    // every flag of its groups.
    std::unique_ptr<TprmSQLScriptBuffer> script = FirmScript(
        vData,
        "select \"ElmID\", \"ElmName\", \"ElmCode\", bool_or(\"EmgID\" = ?Customers) \"IsCustomer\", "
        "bool_or(\"EmgID\" = ?Expenses) \"IsExpense\", bool_or(\"EmgID\" = ?Revenues) \"IsRevenue\", "
        "max(\"DscdData\") \"DscdData\" from \"Accounts\" inner join \"ElmGroups\" on \"EmgID\" in (?Customers, "
        "?Expenses, ?Revenues) and \"ElmID\" = any(\"EmgItems\") left join \"viewEinvDscData\" on \"DscdID\" = "
        "\"ElmID\" where not coalesce(\"ElmIsBook\", false) group by \"ElmID\", \"ElmName\", \"ElmCode\" order by "
        "\"ElmID\"",
        bindGroups,
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "Accounts",
                        {{"AccID", PointInteger(row.Int("ElmID"))},
                         {"AccName", PointText(row.Text("ElmName"))},
                         {"AccCode", PointText(row.Text("ElmCode"))},
                         {"AccEdscData", PointText(row.Text("DscdData"))},
                         {"AccIsCustomer", PointFlag(row.Flag("IsCustomer"))},
                         {"AccIsExpense", PointFlag(row.Flag("IsExpense"))},
                         {"AccIsRevenue", PointFlag(row.Flag("IsRevenue"))}},
                        {"AccID"});
        },
        {"update \"Accounts\" set \"AccIsCustomer\" = 0, \"AccIsDealer\" = 0, \"AccIsExpense\" = 0, \"AccIsRevenue\" "
         "= 0;"});
    // The dealers: only their flag, the others of a customer who deals stay.
    std::unique_ptr<TprmSQLScriptBuffer> dealers = FirmScript(
        vData,
        "select \"ElmID\", \"ElmName\", \"ElmCode\" from \"Accounts\" inner join \"ElmGroups\" on \"EmgID\" = "
        "?Dealers and \"ElmID\" = any(\"EmgItems\") where not coalesce(\"ElmIsBook\", false) order by \"ElmID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Dealers"), point.DlrGroup); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "Accounts",
                        {{"AccID", PointInteger(row.Int("ElmID"))},
                         {"AccName", PointText(row.Text("ElmName"))},
                         {"AccCode", PointText(row.Text("ElmCode"))},
                         {"AccIsDealer", "1"}},
                        {"AccID"});
        });
    script->Write(dealers->GetAsString());
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportPayMunimentsScript(TSyncData& vData) {
    const Int64 session = vData.Session;
    return FirmScript(
        vData,
        "select * from \"VqposPayMuniments\" inner join \"CpmnGroups\" on \"CpngID\" = ?Group and \"CpmnID\" = "
        "any(\"CpngItems\") order by \"CpmnID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.PaymentsGroup); },
        [session](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            TAccAgent* accounting = vqaClasses::AccAgent();
            TPaymentMuniment* kind =
                accounting != nullptr
                    ? vqaClasses::FindPayMuniment(*accounting, static_cast<Integer>(row.Int("CpmnMuniment")))
                    : nullptr;
            if (kind == nullptr) return;
            WriteUpsert(vScript, "PayMuniments",
                        {{"PmunID", PointInteger(row.Int("CpmnID"))},
                         {"PmunName", PointText(row.Text("CpmnName"))},
                         {"PmunCode", PointText(row.Text("CpmnCode"))},
                         {"PmunMuniment", PointInteger(kind->ID())},
                         {"PmunDirection", PointInteger(kind->Direction())},
                         {"PmunIsBank", PointFlag(row.Flag("CpmnIsBank"))},
                         {"PmunCommissionRate", PointFloat(kind->CommissionRate())},
                         {"PmunSyncID", PointInteger(session)}},
                        {"PmunID"});
        });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportCurrenciesScript(TSyncData& vData) {
    return FirmScript(vData, "select * from \"Currencies\" order by \"CurID\"", {},
                      [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                          const TFirmRow row(vRow);
                          WriteUpsert(vScript, "Currencies",
                                      {{"CurID", PointInteger(row.Int("CurID"))},
                                       {"CurName", PointText(row.Text("CurName"))},
                                       {"CurCode", PointText(row.Text("CurCode"))},
                                       {"CurPartName", PointText(row.Text("CurPartName"))},
                                       {"CurPartValue", PointInteger(row.Int("CurPartValue"))},
                                       {"CurEqu", PointFloat(kvFields::ReadAsDouble(vRow.Field("CurEqu")))}},
                                      {"CurID"});
                      });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportUnitsScript(TSyncData& vData) {
    return FirmScript(vData, "select * from \"Units\" order by \"SelmID\"", {},
                      [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                          const TFirmRow row(vRow);
                          WriteUpsert(vScript, "Units",
                                      {{"UntID", PointInteger(row.Int("SelmID"))},
                                       {"UntName", PointText(row.Text("SelmName"))}},
                                      {"UntID"});
                      });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportMatGroupsScript(TSyncData& vData) {
    return FirmScript(
        vData, "select * from \"CmatGroups\" order by \"CmtgID\"", {},
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const Int64 group = row.Int("CmtgID");
            WriteInsert(vScript, "MatGroups",
                        {{"MgrpID", PointInteger(group)},
                         {"MgrpName", PointText(row.Text("CmtgName"))},
                         {"MgrpForeColor", PointInteger(row.Int("CmtgForeColor"))},
                         {"MgrpBackColor", PointInteger(row.Int("CmtgBackColor"))},
                         {"MgrpIsMatGroup", PointFlag(row.Flag("CmtgIsMatGroup"))},
                         {"MgrpIsPrinterGroup", PointFlag(row.Flag("CmtgIsPrinterGroup"))}});
            for (const Int64 material : ArrayIds(row.Text("CmtgItems")))
                WriteInsert(vScript, "MgrpItems",
                            {{"MptmMaster", PointInteger(group)}, {"MptmMaterial", PointInteger(material)}});
        },
        {"delete from \"MgrpItems\";", "delete from \"MatGroups\";"});
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportModifiersScript(TSyncData& vData) {
    return FirmScript(vData, "select * from \"VqposModifiers\" order by \"CmodiID\"", {},
                      [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                          const TFirmRow row(vRow);
                          WriteInsert(vScript, "Modifiers",
                                      {{"ModiID", PointInteger(row.Int("CmodiID"))},
                                       {"ModiName", PointText(row.Text("CmodiName"))},
                                       {"ModiQnt", row.Money("CmodiQnt", true)},
                                       {"ModiPrice", row.Money("CmodiPrice", true)},
                                       {"ModiMaterials", PointText(row.Text("CmodiMaterials"))}});
                      },
                      {"delete from \"Modifiers\";"});
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportMatPrintersScript(TSyncData& vData) {
    return FirmScript(vData, "select * from \"VqposMatPrinters\" order by \"CpmptID\"", {},
                      [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                          const TFirmRow row(vRow);
                          WriteUpsert(vScript, "MatPrinters",
                                      {{"MpntID", PointInteger(row.Int("CpmptID"))},
                                       {"MpntName", PointText(row.Text("CpmptName"))},
                                       {"MpntGroup", PointRef(row.Int("CpmptGroup"))}},
                                      {"MpntID"});
                      });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportScalesScript(TSyncData& vData) {
    const Int64 session = vData.Session;
    return FirmScript(
        vData,
        "select \"SclsID\", \"SclsName\", \"SclsCode\", \"SclsParser\" from \"Scales\" inner join \"SclsGroups\" on "
        "\"SclgID\" = ?Group and \"SclsID\" = any(\"SclgItems\") order by \"SclsID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.SclsGroup); },
        [session](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "Scales",
                        {{"SclsID", PointInteger(row.Int("SclsID"))},
                         {"SclsName", PointText(row.Text("SclsName"))},
                         {"SclsCode", PointText(row.Text("SclsCode"))},
                         {"SclsParser", PointText(row.Text("SclsParser"))},
                         {"SclsSyncID", PointInteger(session)}},
                        {"SclsID"});
        });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportOffersScript(TSyncData& vData) {
    const std::string& code = vData.Pos.OfferCode;
    return FirmScript(
        vData,
        dasPointExports::CodeFilteredSQL("select * from \"VqposOffers\"", "\"CofrCode\"", "\"CofrID\"", code),
        dasPointExports::BindCode(code),
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "Offers",
                        {{"OfrID", PointInteger(row.Int("CofrID"))},
                         {"OfrName", PointText(row.Text("CofrName"))},
                         {"OfrFromDate", row.Date("CofrFromDate", false)},
                         {"OfrToDate", row.Date("CofrToDate", false)},
                         {"OfrInActive", PointFlag(row.Flag("CofrInActive"))},
                         {"OfrData", PointText(row.Text("CofrData"))}},
                        {"OfrID"});
        },
        {"update \"Offers\" set \"OfrInActive\" = 1;"});
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportTablesScript(TSyncData& vData) {
    return FirmScript(
        vData,
        "select * from \"VqposTables\" where \"CtblID\" in (select unnest(\"CtbgItems\") from \"CtblGroups\" where "
        "\"CtbgID\" = ?Group) order by \"CtblID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.TblGroup); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "Tables",
                        {{"TblID", PointInteger(row.Int("CtblID"))},
                         {"TblName", PointText(row.Text("CtblName"))},
                         {"TblCode", PointText(row.Text("CtblCode"))},
                         {"TblInActive", "0"}},
                        {"TblID"});
        },
        {"update \"Tables\" set \"TblInActive\" = 1;"});
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportAccDeliver(TSyncData& vData) {
    return FirmScript(
        vData, "select * from \"VqposAccDelivers\" where \"CadlvPos\" = ?Pos order by \"CadlvID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Pos"), vData.Pos.ID); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "AccDelivers",
                        {{"AdlvID", PointInteger(row.Int("CadlvID"))},
                         {"AdlvCode", PointText(row.Text("CadlvCode"))},
                         {"AdlvPhone", PointText(row.Text("CadlvPhone"))},
                         {"AdlvName", PointText(row.Text("CadlvName"))},
                         {"AdlvAddress", PointText(row.Text("CadlvAddress"))},
                         {"AdlvLocation", PointText(row.Text("CadlvLocation"))},
                         {"AdlvNote", PointText(row.Text("CadlvNote"))}},
                        {"AdlvID"});
        });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportAccInfoScript(TSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script =
        FirmScript(vData, "select * from \"viewVqposAccInfo\"", {},
                   [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                       const TFirmRow row(vRow);
                       WriteInsert(vScript, "AccInfo",
                                   {{"AcnfAccount", PointInteger(row.Int("CanfAccount"))},
                                    {"AcnfBalance", row.Money("CanfBalance")},
                                    {"AcnfDiscount", row.Money("CanfDiscount", true)},
                                    {"AcnfLimit", row.Money("CanfLimit", true)},
                                    {"AcnfPriceRate", row.Money("CanfPriceRate")},
                                    {"AcnfPriceRound", row.Money("CanfPriceRound")}});
                   },
                   {"delete from \"AccInfo\";"});
    // An account with prices and no settings gets a row of its prices only.
    std::unique_ptr<TprmSQLScriptBuffer> prices =
        FirmScript(vData, "select * from \"VqposAccMatPrices\" order by \"CampAccount\"", {},
                   [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
                       const TFirmRow row(vRow);
                       WriteUpsert(vScript, "AccInfo",
                                   {{"AcnfAccount", PointInteger(row.Int("CampAccount"))},
                                    {"AcnfMatPrices", PointText(row.Text("CampMaterials"))}},
                                   {"AcnfAccount"});
                   });
    script->Write(prices->GetAsString());
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportMaterialsScript(TSyncData& vData) {
    const TVqePosesRec& point = vData.Pos;
    // The digests the point keeps.
    std::unordered_map<Int64, std::string> stored;
    {
        std::unique_ptr<TkvcSQLCommand> hashes = CreateCMD(*vData.FBTR);
        hashes->SetSQLText("select \"MatID\", \"MatHash\" from \"Materials\"");
        while (CurlCMD(*hashes))
            stored.emplace(kvFields::ReadAsInt64(hashes->Field("MatID")), kvFields::ReadAsString(hashes->Field("MatHash")));
    }
    auto script = std::make_unique<TprmSQLScriptBuffer>();
    script->SetEngine(PointDialect());
    std::string activeIDs;
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            std::unordered_map<Int64, std::string> units;
            std::unique_ptr<TkvcSQLCommand> read = CreateCMD(vTR);
            read->SetSQLText("select \"SelmID\", \"SelmName\" from \"Units\"");
            while (CurlCMD(*read))
                units.emplace(kvFields::ReadAsInt64(read->Field("SelmID")), kvFields::ReadAsString(read->Field("SelmName")));
            std::unordered_map<std::string, bool> active;
            active.reserve(1024);
            read = CreateCMD(vTR);
            read->SetSQLText("select \"Barcode\", \"Active\" from \"viewActiveBarcodes\"");
            while (CurlCMD(*read))
                active.emplace(kvFields::ReadAsString(read->Field("Barcode")), kvFields::ReadAsBoolean(read->Field("Active")));
            std::unordered_map<Int64, double> rates;
            read = CreateCMD(vTR);
            read->SetSQLText("select \"CurID\", \"CurEqu\" from \"Currencies\"");
            while (CurlCMD(*read))
                rates.emplace(kvFields::ReadAsInt64(read->Field("CurID")), kvFields::ReadAsDouble(read->Field("CurEqu")));
            read.reset();
            const auto rateOf = [&](Int64 vCur) {
                const auto found = rates.find(vCur);
                return found == rates.end() || found->second == 0 ? 1.0 : found->second;
            };
            const double equ = rateOf(point.Cur);
            TstcAgent* stock = stcClasses::stcAgent();
            if (stock == nullptr) throw Exception("The materials' export needs the stock agent");
            TMatPriceItems prices(stock->SessionTransaction());
            prices.LoadPrices();

            std::string sql =
                "select \"ElmName\", \"ElmDiscountRate\", \"DbarID\", \"DbarElement\", \"DbarBarcode\", "
                "\"DbarUnity\", \"DbarCategory\", \"DbarVariety\", \"DbarCur\", \"DbarPrice\", \"DbarInTaxRate\", "
                "\"DbarInTaxes\", ln.\"DscdValue\" as \"Lang\", id.\"DscdValue\" as \"Index\" from \"viewDasBarcodes\" "
                "left join \"DscData\" id on id.\"DscdGuid\" = 'Elements' and id.\"DscdID\" = \"DbarElement\" and "
                "id.\"DscdDescriptor\" = ?Index left join \"DscData\" ln on ln.\"DscdGuid\" = 'Elements' and "
                "ln.\"DscdID\" = \"DbarElement\" and ln.\"DscdDescriptor\" = ?Lang";
            if (point.MatGroup != 0)
                sql += " inner join \"ElmGroups\" on \"EmgID\" = ?Group and \"DbarElement\" = any(\"EmgItems\")";
            sql += " order by \"DbarID\"";
            std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(vTR);
            rows->SetSQLText(sql);
            kvFields::WriteAsInteger(rows->Param("Index"), point.MatDscIndex);
            kvFields::WriteAsInteger(rows->Param("Lang"), point.MatDscLang);
            if (point.MatGroup != 0) kvFields::WriteAsInteger(rows->Param("Group"), point.MatGroup);
            const bool all = FIsControlKey || vData.CurChanged;
            while (CurlCMD(*rows)) {
                const TFirmRow row(*rows);
                const Int64 id = row.Int("DbarID");
                const Integer element = static_cast<Integer>(row.Int("DbarElement"));
                const Integer unity = static_cast<Integer>(row.Int("DbarUnity"));
                Currency price = prices.GetCurValues(element, point.SalePrice, unity, point.Cur, equ);
                const Currency lowest = prices.GetCurValues(element, point.MinPrice, unity, point.Cur, equ);
                const std::string digest =
                    prmDB::RowMD5(*rows, PointMoney(price) + " - " + PointMoney(lowest));
                const auto found = active.find(row.Text("DbarBarcode"));
                if (found == active.end() || !found->second) continue;
                const auto kept = stored.find(id);
                if (all || kept == stored.end() || kept->second != digest) {
                    // A point without a price of the kind takes the barcode's
                    // own, in its currency.
                    if ((point.ExportOnly && point.SalePrice == 0) || (!point.ExportOnly && price == Currency())) {
                        const double own = kvFields::ReadAsDouble(rows->Field("DbarPrice"));
                        price = Currency::FromDouble(own * rateOf(row.Int("DbarCur")) / equ);
                    }
                    const auto unit = units.find(unity);
                    WriteUpsert(*script, "Materials",
                                {{"MatID", PointInteger(id)},
                                 {"MatName", PointText(row.Text("ElmName"))},
                                 {"MatCode", PointText(row.Text("DbarBarcode"))},
                                 {"MatForeignName", PointText(row.Text("Lang"))},
                                 {"MatUnitName", PointText(unit == units.end() ? std::string() : unit->second)},
                                 {"MatPrice", PointMoney(price)},
                                 {"MatMinPrice", PointMoney(lowest)},
                                 {"MatGroup", "null"},
                                 {"MatPosition", PointInteger(rtl::StrToIntDef(row.Text("Index"), 0))},
                                 {"MatNote", "null"},
                                 {"MatTaxRate", row.Money("DbarInTaxRate")},
                                 {"MatTaxes", PointText(row.Text("DbarInTaxes"))},
                                 {"MatDiscount", row.Money("ElmDiscountRate")},
                                 {"MatHash", PointText(digest)}},
                                {"MatID"});
                }
                if (!activeIDs.empty()) activeIDs += ",";
                activeIDs += std::to_string(id);
            }
        },
        false);
    WriteFBRegistry(vData, "Materials", "ActiveIDs", activeIDs);
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportBookingsScript(TSyncData& vData) {
    const std::string& code = vData.Pos.BokCode;
    return FirmScript(
        vData,
        dasPointExports::CodeFilteredSQL("select * from \"viewVqposBookings\"", "\"CbokCode\"", "\"CbokID\"", code),
        dasPointExports::BindCode(code),
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            WriteUpsert(vScript, "Bookings",
                        {{"BokID", PointInteger(row.Int("CbokID"))},
                         {"BokName", PointText(row.Text("CbokName"))},
                         {"BokCode", PointText(row.Text("CbokCode"))},
                         {"BokResource", PointText(row.Text("CkrsName"))},
                         {"BokItems", PointText(row.Text("CkrsItems"))},
                         {"BokCount", PointInteger(row.Int("CkrsCount"))},
                         {"BokElement", PointInteger(row.Int("CbokBarcode"))},
                         {"BokNumberPrefix", PointText(row.Text("CbokNumberPrefix"))},
                         {"BokFromDate", row.Date("CbokFromDate", true)},
                         {"BokToDate", row.Date("CbokToDate", true)},
                         {"BokInactive", PointFlag(row.Flag("CbokInactive"))},
                         {"BokNote", PointText(row.Text("CbokNote"))}},
                        {"BokID"});
        });
}

void TvqposSyncer::ExportReports(TSyncData& vData) {
    const dasPointExports::TLogTick tick("SyncReports");
    // The designs of the points' bill report, one registry value a kind.
    std::vector<std::pair<std::string, std::string>> designs;
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(vTR);
            rows->SetSQLText("select \"RepExt\", \"RepData\" from \"Reports\" where \"RepName\" = ?Name");
            kvFields::WriteAsString(rows->Param("Name"), "vqevqposCustomReport");
            while (CurlCMD(*rows))
                designs.emplace_back(kvFields::ReadAsString(rows->Field("RepExt")),
                                     kvFields::ReadAsString(rows->Field("RepData")));
        },
        false);
    for (const auto& [kind, design] : designs)
        WriteFBRegistry(vData, "Reports", kind, design);
}

// ---- the pictures of the materials --------------------------------------------------------------

void TvqposSyncer::ExportImages(TSyncData& vData) {
    const TVqePosesRec& point = vData.Pos;
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw Exception("The images' export needs a session");
    struct TImageRow {
        Int64 ID = 0;
        std::string Extension;
        Int64 Size = 0;
        std::string Key;
    };
    std::vector<TImageRow> images;
    std::unique_ptr<TkvcSQLCommand> upsert = CreateCMD(*vData.FBTR);
    upsert->SetSQLText("update or insert into \"Images\"(\"ImgGuid\", \"ImgID\", \"ImgExt\", \"ImgSize\", \"ImgData\") "
                       "values(?ImgGuid, ?ImgID, ?ImgExt, ?ImgSize, ?ImgData) matching (\"ImgGuid\", \"ImgID\")");
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            // A barcode's picture is its material barcode's (MbrImage, an
            // attachment); the same barcode text of another material is not
            // this row's.
            std::string sql = "select \"DbarID\", \"AttExtension\", \"AttSize\", \"AttOID\" from \"DasBarcodes\" "
                              "left join \"MatBarcodes\" on \"MbrBarcode\" = \"DbarBarcode\" and \"MbrElement\" = "
                              "\"DbarElement\" inner join \"Attachments\" on \"AttID\" = \"MbrImage\"";
            if (point.MatGroup != 0)
                sql += " inner join \"ElmGroups\" on \"EmgID\" = ?Group and \"DbarElement\" = any(\"EmgItems\")";
            sql += " order by \"DbarID\"";
            std::unique_ptr<TkvcSQLCommand> rows = CreateCMD(vTR);
            rows->SetSQLText(sql);
            if (point.MatGroup != 0) kvFields::WriteAsInteger(rows->Param("Group"), point.MatGroup);
            while (CurlCMD(*rows)) {
                const TFirmRow row(*rows);
                images.push_back({row.Int("DbarID"), row.Text("AttExtension"), row.Int("AttSize"), row.Text("AttOID")});
            }
            rows.reset();
            // The bytes are read once the rows are, on the same transaction.
            for (const TImageRow& image : images) {
                TMemoryStream bytes;
                if (!image.Key.empty()) (void)session->DownloadAttachment(image.Key, bytes);
                kvFields::WriteAsString(upsert->Param("ImgGuid"), "Materials");
                kvFields::WriteAsString(upsert->Param("ImgID"), std::to_string(image.ID));
                kvFields::WriteAsString(upsert->Param("ImgExt"), image.Extension);
                kvFields::WriteAsInt64(upsert->Param("ImgSize"), image.Size);
                if (bytes.Size() == 0)
                    upsert->Param("ImgData")->Clear();
                else
                    kvFields::WriteAsString(upsert->Param("ImgData"), prmUtils::prmImageBase64Text(bytes));
                ExecuteCMD(*upsert);
                upsert->Close();
            }
        },
        false);
}

// ---- builders that no run calls ----------------------------------------------------------------

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportPointsScript(TSyncData& vData) {
    return FirmScript(
        vData,
        "select \"VqposID\", \"VqposName\", \"VqposCode\", \"VqposOptions\" from \"VqePoses\" where \"VqposID\" = ?ID "
        "or \"VqposParent\" = ?ID order by \"VqposID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("ID"), vData.Pos.ID); },
        [](TprmSQLScriptBuffer& vScript, const TkvcSQLCommand& vRow) {
            const TFirmRow row(vRow);
            const std::string text = row.Text("VqposOptions");
            TvqposOptions options;
            if (!text.empty()) options.SetAsString(text);
            WriteUpsert(vScript, "Points",
                        {{"PntID", PointInteger(row.Int("VqposID"))},
                         {"PntName", PointText(row.Text("VqposName"))},
                         {"PntCode", PointText(row.Text("VqposCode"))},
                         {"PntFromNumber", PointInteger(options.FromNumber)},
                         {"PntToNumber", PointInteger(options.ToNumber)},
                         {"PntOptions", PointText(text)}},
                        {"PntID"});
        });
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportVarietiesScript(TSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewPointScript();
    dasPointExports::AppendVarieties(*this, *vData.PGTR, *script);
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportSubMaterialsScript(TSyncData& vData) {
    std::unique_ptr<TprmSQLScriptBuffer> script = NewPointScript();
    dasPointExports::AppendSubMaterials(*this, *vData.PGTR, *script);
    return script;
}

std::unique_ptr<TprmSQLScriptBuffer> TvqposSyncer::ExportAccDescriptorsScript(TSyncData& vData) {
    const TVqePosesRec& point = vData.Pos;
    if (point.AccDscGroup == 0) return nullptr;
    std::unique_ptr<TprmSQLScriptBuffer> script = NewPointScript();
    dasPointExports::AppendAccDescriptors(*this, *vData.PGTR, *script, point.AccDscGroup, point.AccGroup, false);
    return script;
}
