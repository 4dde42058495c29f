// The outside product's models file into the firm's models (part of the unit
// trvSyncUtils).

#include "modules/datasync/syncers/trvSyncUtils.h"

#include "modules/accounting/agent/vqaClassesParsers.h"

#include "core/model/vqeClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <memory>
#include <string>

namespace {

// The kind of firm model a file's document kind owner makes.
enum class TtrvModelKind { None, Voucher, Bill, ProdBill };

TtrvModelKind trvmKindOf(const std::string& vOwner) {
    if (vOwner == "{D0E9534A-DCFC-4247-9040-82E6C5839539}") return TtrvModelKind::Voucher;
    if (vOwner == "{61A48DBE-C15A-42E8-A7E6-AECABD9C97B3}") return TtrvModelKind::Bill;
    if (vOwner == "{71AE9B02-014A-4A00-990B-4E7E275700D9}") return TtrvModelKind::ProdBill;
    return TtrvModelKind::None;
}

std::string trvmText(const TkvcSQLCommand& vRow, std::string_view vName) {
    return rtl::Trim(kvFields::ReadAsString(vRow.Field(vName)));
}

Currency trvmMoney(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsCurrency(vRow.Field(vName));
}

std::unique_ptr<TkvcSQLCommand> trvmQuery(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vSyncer.CreateQRY(vTR);
    command->SetSQLText(vSQL);
    return command;
}

struct TtrvStatus {
    explicit TtrvStatus(const std::string& vText) { prmEngines::ShowStatus(vText); }
    ~TtrvStatus() { prmEngines::HideStatus(); }
    TtrvStatus(const TtrvStatus&) = delete;
    TtrvStatus& operator=(const TtrvStatus&) = delete;
};

} // namespace

Integer TtrvSyncModels::Execute() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    // The firm's models go: a right, then a confirmation once the file is chosen.
    if (!agent->Session()->IsAllow(trvSyncUtils::ReplaceModelsRight)) {
        prmEngines::MsgError("syncplug->msgNoReplaceModelsRight");
        return 0;
    }
    TOpenDialog dialog;
    dialog.SetFilter("Tarvel Soft Files|*.tcbfile|All Files|*.*");
    if (!dialog.Execute()) return 0;
    if (!prmEngines::MsgYes("syncplug->msgReplaceModels")) return 0;
    const TtrvStatus status("Sync Models");
    std::unique_ptr<TkvcSQLConnection> file = CreateFBConnection({}, dialog.FileName());
    std::unique_ptr<TkvcSQLTransaction> transaction = file->CreateTransaction();
    transaction->Start();
    try {
        const Integer written = SyncModels(*transaction);
        transaction->Commit();
        return written;
    } catch (...) {
        if (transaction->Active()) transaction->Rollback();
        throw;
    }
}

Integer TtrvSyncModels::SyncModels(TkvcSQLTransaction& vFile) {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    Integer written = 0;
    prmDB::TRExecute(
        *agent->Transaction(),
        [&](TkvcSQLTransaction& vFirm) {
            std::unique_ptr<TkvcSQLCommand> models = trvmQuery(
                *this, vFile,
                "select m.*, \"MunOwner\", a.\"AccName\", am.\"AccName\" \"AccMatName\", ar.\"AccName\" \"AccRawName\", "
                "fw.\"WrhName\" \"FwrhName\", tw.\"WrhName\" \"TwrhName\" from \"Models\" m left join \"Muniments\" on "
                "\"MunID\" = m.\"MdlMuniment\" left join \"Accounts\" a on a.\"AccID\" = m.\"MdlAccount\" left join "
                "\"Accounts\" am on am.\"AccID\" = m.\"MdlAccMaterial\" left join \"Accounts\" ar on ar.\"AccID\" = "
                "m.\"MdlAccRawMaterial\" left join \"Warehouses\" fw on fw.\"WrhID\" = m.\"MdlWarehouse\" left join "
                "\"Warehouses\" tw on tw.\"WrhID\" = m.\"MdlToWarehouse\" order by m.\"MdlID\"");
            vFirm.Execute("delete from \"Models\" where \"MdlGuid\" in ('Voucher', 'Bill', 'ProdBill')");
            while (CurlCMD(*models)) {
                std::unique_ptr<TvqeModel> model;
                switch (trvmKindOf(trvmText(*models, "MunOwner"))) {
                case TtrvModelKind::Voucher: {
                    auto voucher = rtl::New<TVouModel>();
                    voucher->LoadFromString(BuildVoucherModel(vFile, *models));
                    model = std::move(voucher);
                    break;
                }
                case TtrvModelKind::Bill:
                case TtrvModelKind::ProdBill: {
                    std::unique_ptr<TBilModel> bill;
                    if (trvmKindOf(trvmText(*models, "MunOwner")) == TtrvModelKind::Bill)
                        bill = rtl::New<TBilModel>();
                    else
                        bill = rtl::New<TProdBilModel>();
                    (void)BuildBillModel(vFile, *bill, *models);
                    model = std::move(bill);
                    break;
                }
                case TtrvModelKind::None:
                    continue;
                }
                model->SetName(trvmText(*models, "MdlName"));
                vqeModels().Save(vFirm, *model);
                ++written;
            }
        },
        false);
    prmClasses::LogWriteln("Sync Models: %d", {written});
    return written;
}

std::string TtrvSyncModels::BuildBillModel(TkvcSQLTransaction& vFile, TBilModel& vInto, const TkvcSQLCommand& vModel) {
    const bool production = dynamic_cast<TProdBilModel*>(&vInto) != nullptr;
    const Integer account = LookupElmNameID("Accounts", trvmText(vModel, "AccName"));
    vInto.SetAccount(account);
    vInto.SetAccBrocker(account);
    vInto.SetAccRaw(LookupElmNameID("Accounts", trvmText(vModel, "AccRawName")));
    vInto.SetAccMaterial(LookupElmNameID("Accounts", trvmText(vModel, "AccMatName")));
    vInto.SetWarehouse(LookupElmNameID("Warehouses", trvmText(vModel, "FwrhName")));
    vInto.SetToWarehouse(LookupElmNameID("Warehouses", trvmText(vModel, "TwrhName")));
    vInto.SetNote(trvmText(vModel, "MdlNote"));
    std::unique_ptr<TkvcSQLCommand> lines = trvmQuery(
        *this, vFile,
        "select \"BillModels\".*, \"MatName\", \"UntName\" from \"BillModels\" left join \"Materials\" on \"MatID\" = "
        "\"MbtmMaterial\" left join \"Units\" on \"UntID\" = \"MbtmUnity\" where \"MbtmMaster\" = ?Master order by "
        "\"MbtmNumber\"");
    kvFields::WriteAsInt64(lines->Param("Master"), kvFields::ReadAsInt64(vModel.Field("MdlID")));
    while (CurlCMD(*lines)) {
        auto item = rtl::New<TBilItemModel>();
        item->SetElement(LookupElmNameID("Materials", trvmText(*lines, "MatName")));
        item->SetUnity(LookupSelmNameID("Units", trvmText(*lines, "UntName")));
        item->SetSize(kvFields::ReadAsDouble(lines->Field("MbtmSize")));
        item->SetPrice(trvmMoney(*lines, "MbtmPrice"));
        item->SetNote(trvmText(*lines, "MbtmNote"));
        // A production model consumes what it lists below 0.
        const Currency qnt = trvmMoney(*lines, "MbtmQnt");
        const Currency total = trvmMoney(*lines, "MbtmTotal");
        item->SetQnt(production ? qnt : qnt.Abs());
        item->SetTotal(production ? total : total.Abs());
        vInto.Add(std::move(item));
    }
    return vInto.VQLString();
}

std::string TtrvSyncModels::BuildVoucherModel(TkvcSQLTransaction& vFile, const TkvcSQLCommand& vModel) {
    auto voucher = rtl::New<TVouModel>();
    std::unique_ptr<TkvcSQLCommand> lines =
        trvmQuery(*this, vFile,
                  "select \"VouModels\".*, \"AccName\" from \"VouModels\" left join \"Accounts\" on \"AccID\" = "
                  "\"MitmAccount\" where \"MitmMaster\" = ?Master order by \"MitmNumber\"");
    kvFields::WriteAsInt64(lines->Param("Master"), kvFields::ReadAsInt64(vModel.Field("MdlID")));
    while (CurlCMD(*lines)) {
        auto item = rtl::New<TVouItemModel>();
        item->SetAccount(LookupElmNameID("Accounts", trvmText(*lines, "AccName")));
        item->SetCurDebit(trvmMoney(*lines, "MitmDebit"));
        item->SetCurCredit(trvmMoney(*lines, "MitmCredit"));
        item->SetCurrency(kvFields::ReadAsInteger(lines->Field("MitmCur")));
        item->SetEqu(kvFields::ReadAsDouble(lines->Field("MitmEqu")));
        item->SetDebit(trvmMoney(*lines, "MitmLocalDebit"));
        item->SetCredit(trvmMoney(*lines, "MitmLocalCredit"));
        item->SetDoc(trvmText(*lines, "MitmDoc"));
        item->SetNote(trvmText(*lines, "MitmNote"));
        if (!kvFields::ReadIsNull(lines->Field("MitmDate")))
            item->SetDate(kvFields::ReadAsDateTime(lines->Field("MitmDate")));
        voucher->Add(std::move(item));
    }
    return voucher->VQLString();
}

namespace {
Integer trvmLookup(const TdasSyncer& vSyncer, const std::string& vSQL, const std::string& vClassName,
                   const std::string& vName) {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr || vName.empty()) return 0;
    std::unique_ptr<TkvcSQLCommand> lookup = trvmQuery(vSyncer, *agent->Transaction(), vSQL);
    kvFields::WriteAsString(lookup->Param("ClassName"), vClassName);
    kvFields::WriteAsString(lookup->Param("Name"), vName);
    return vSyncer.ExecuteCMD(*lookup) && !lookup->Done() ? kvFields::ReadAsInteger(lookup->Fields()->Items(0)) : 0;
}
} // namespace

Integer TtrvSyncModels::LookupElmNameID(const std::string& vClassName, const std::string& vName) const {
    return trvmLookup(*this,
                      "select \"ElmID\" from \"Elements\" where \"ElmClassName\" = ?ClassName and \"ElmName\" = ?Name "
                      "order by \"ElmID\" limit 1",
                      vClassName, vName);
}

Integer TtrvSyncModels::LookupSelmNameID(const std::string& vClassName, const std::string& vName) const {
    return trvmLookup(*this,
                      "select \"SelmID\" from \"StockElements\" where \"SelmClassName\" = ?ClassName and \"SelmName\" = "
                      "?Name order by \"SelmID\" limit 1",
                      vClassName, vName);
}
