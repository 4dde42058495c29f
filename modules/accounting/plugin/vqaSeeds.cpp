#include "modules/accounting/plugin/vqaSeeds.h"

#include "modules/accounting/plugin/AccInquiry.h"
#include "modules/accounting/plugin/AccOperations.h"
#include "modules/accounting/plugin/AccOperationsPays.h"
#include "modules/accounting/plugin/AccPays.h"
#include "modules/accounting/plugin/AccReconcilements.h"
#include "modules/accounting/plugin/AccountsCard.h"
#include "modules/accounting/plugin/AccDcgTable.h"
#include "modules/accounting/plugin/AccHoldItems.h"
#include "modules/accounting/plugin/AccCycles.h"
#include "modules/accounting/plugin/BatchesCard.h"
#include "modules/accounting/plugin/BranchesCard.h"
#include "modules/accounting/plugin/CurRates.h"
#include "modules/accounting/plugin/CurrenciesCard.h"
#include "modules/accounting/plugin/ManagePayStates.h"
#include "modules/accounting/plugin/ManageVouStates.h"
#include "modules/accounting/plugin/MembershipsCard.h"
#include "modules/accounting/plugin/RegionsCard.h"
#include "modules/accounting/plugin/vqaKinds.h"
#include "modules/accounting/plugin/vqaUserOptions.h"
#include "modules/accounting/plugin/BranchVouchers.h"
#include "modules/accounting/plugin/CashVouchers.h"
#include "modules/accounting/plugin/CurDiffVouchers.h"
#include "modules/accounting/plugin/CurExchanges.h"
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/Installments.h"
#include "modules/accounting/plugin/InstPays.h"
#include "modules/accounting/plugin/ManageAccounts.h"
#include "modules/accounting/plugin/ManageAccProcs.h"
#include "modules/accounting/plugin/PaymentRepeals.h"
#include "modules/accounting/plugin/Payments.h"
#include "modules/accounting/plugin/SubAccountsCard.h"
#include "modules/accounting/plugin/ViewJurVouchers.h"
#include "modules/accounting/plugin/ViewVouchers.h"
#include "modules/accounting/plugin/VouModel.h"

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/dialogs/AddNewDraftAccount.h"
#include "modules/accounting/dialogs/AddNewSubAccount.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/forms/SheetsManager.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/reports/vqaReportsAges.h"
#include "modules/accounting/reports/vqaReportsCompare.h"
#include "modules/accounting/reports/vqaReportsCurBalances.h"
#include "modules/accounting/reports/vqaReportsEntire.h"
#include "modules/accounting/reports/vqaReportsLedger.h"
#include "modules/accounting/reports/vqaReportsListings.h"
#include "modules/accounting/reports/vqaReportsMovements.h"
#include "modules/accounting/reports/vqaReportsPayments.h"
#include "modules/accounting/reports/vqaReportsProcs.h"
#include "modules/accounting/reports/vqaReportsSeeds.h"
#include "modules/accounting/reports/vqaReportsSplit.h"
#include "modules/accounting/reports/vqaReportsSubAccounts.h"
#include "modules/accounting/reports/vqaReportsTree.h"
#include "modules/accounting/reports/vqaReportsVouchers.h"
#include "modules/accounting/statements/vqaSheetReports.h"

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnManageHTMLTemplates.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <string>
#include <vector>

namespace {

// The kinds a new firm starts with, made once by its first administrator's
// log-in with their accounts empty, named in the client's language: the
// general voucher, receipts and payments, cash, currency exchange,
// exchange-difference and branch vouchers. The firm keeps (Registry
// "Accounts", 0, "FirstKinds") the version of this list it was given: a firm
// given the first form gets the others it lacks, and a kind the firm deletes
// later stays deleted.
const std::vector<vqeManageMuniments::TFirstKind> cAccFirstKinds = {
    {"Vouchers", 1},     {"DebitPayments", 2},   {"CreditPayments", 2}, {"CashVouchers", 2},
    {"CurExchanges", 2}, {"CurDiffVouchers", 2}, {"BranchVoucher", 2},
};

TSubMenuSeed* SubMenu(TSeedItems* vSeeds, std::string_view vName, const char* vCaption, std::string_view vParent,
                      const char* vIcon = "") {
    auto* seed = TSeedItem::Create<TSubMenuSeed>(vSeeds, std::string(vName), vCaption, std::string(vParent),
                                                 TSeedOptions{doSubMenu});
    if (*vIcon != '\0') seed->SetIconName(vIcon);
    return seed;
}

// A voucher screen as the target seed of its kinds: internal (never a menu
// entry; the kinds' seeds run it with their number), for users holding "Cards".
template <class TForm>
TvqMunFormSeed* VoucherScreen(TSeedItems* vSeeds, const char* vName, const char* vCaption,
                              std::string_view vParent = vqaSeeds::VouGeneralMenu) {
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
    seed->SetCaption(vCaption);
    seed->SetParent(std::string(vParent));
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetOptions(TSeedOptions{doInternal});
    return seed;
}

// The document types whose workflows the accounting screens manage
// (TManageVouStatesForm, TManagePayStatesForm): vouchers that belong to no
// other document, and payments. Payments hold no department column, so
// their workflow rows carry none.
void RegisterWorkflowDocTypes() {
    if (DocTypeClasses().Find("Vouchers") == nullptr)
        (void)TDocTypeClass::Create("Vouchers", "Vouchers", "VouID", "VouMuniment", "VouJournal", "", "VouCreateDate",
                                    "VouSession", "VouDoc", "VouNote", "", "", TSQLText("\"VouRefID\" is null"));
    if (DocTypeClasses().Find("Payments") == nullptr)
        (void)TDocTypeClass::Create("Payments", "Payments", "PayID", "PayMuniment", "PayJournal", "PayAccount",
                                    "PayCreateDate", "PaySession", "PayDoc", "PayNote", "", "");
}


// A report seed of TBase whose run takes the report's shipped design while
// the firm has stored none.
template <class TBase> class TvqaShipped : public TBase {
public:
    using TBase::TBase;

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TvqaDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TBase::DoExecute(params, vResult);
    }
};

// The seed of a report with the accounting filters that ships designs.
class TvqaShippedReportSeed : public TvqaShipped<TvqaFiltersReportSeed> {
public:
    using TvqaShipped<TvqaFiltersReportSeed>::TvqaShipped;
    std::string ClassName() const override { return "TvqaShippedReportSeed"; }

protected:
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqaShippedReportSeed>(Name()); }
};

// The seed of a report of its own form (the account operations') that ships designs.
class TvqaShippedFormReportSeed : public TvqaShipped<TvqeReportSeed> {
public:
    using TvqaShipped<TvqeReportSeed>::TvqaShipped;
    std::string ClassName() const override { return "TvqaShippedFormReportSeed"; }

protected:
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqaShippedFormReportSeed>(Name()); }
};

// A report seed of the accounting menu: users holding "Reports".
template <class TSeed>
TSeed* seedsReport(TSeedItems* vSeeds, const char* vName, const char* vCaption, const char* vParent,
                   TvqReportClass vReport, const char* vChains = "") {
    auto* seed = TSeedItem::Create<TSeed>(vSeeds, vName, std::move(vReport));
    seed->SetCaption(vCaption);
    seed->SetParent(vParent);
    seed->SetPrivilege("Reports");
    seed->SetSecurityLevel(slUser);
    if (*vChains != '\0') seed->SetChains(vChains);
    return seed;
}

// An element tree of the cards' menu: any user granted the seed.
TvqeTreeSeed* seedsTree(TSeedItems* vSeeds, const char* vName, const char* vCaption, const char* vTable,
                        const char* vChain) {
    auto* seed = TSeedItem::Create<TvqeTreeSeed>(vSeeds, vName);
    seed->SetCaption(vCaption);
    seed->SetParent("AccCards");
    seed->SetSecurityLevel(slUser);
    seed->TableName = vTable;
    seed->ChainGuid = vChain;
    return seed;
}

// The element groups of a table: users holding "Cards".
void seedsGroups(TSeedItems* vSeeds, const char* vName, const char* vCaption, const char* vTable) {
    auto* seed = TSeedItem::Create<TvqeElmGroupsSeed>(vSeeds, vName);
    seed->SetCaption(vCaption);
    seed->SetParent("AccCards");
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetChains("Accounts");
    seed->TableName = vTable;
    seed->ChainGuid = "Accounts";
}

// The balance notices' templates (e-mail 20, SMS 21), one manager each.
void seedsTemplates(TSeedItems* vSeeds, const char* vName, const char* vCaption, Integer vClass) {
    auto* seed = TSeedItem::Create<TprmFormSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TagnManageHTMLTemplatesForm>());
    seed->SetCaption(vCaption);
    seed->SetParent("AccCards");
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetIsModal(true);
    seed->SetTag(vClass);
}

// What the agent adds once per process beside its seeds: the options, the
// voucher workflow actions, the journal viewer's privilege, the account and
// sub-account panels and the balance notices' template variables.
void seedsRegisterOnce() {
    static const bool registered = [] {
        TprmOptionManager* manager = prmEngines::OptionManager();
        const auto missing = [manager](const char* vName) {
            return !rtl::SameText(manager->GetOption(vName)->Name(), vName);
        };
        for (const char* name : {"AccTreeLeft", "AccTreeTop"})
            if (missing(name))
                (void)TprmCustomOption::Create<TprmInternalOption>(std::string(TvqeUserOptionsGroup::GroupName), name,
                                                                  "0");
        const std::string group(vqaSeeds::AdminGroup);
        if (manager->Groups().Find(group) == nullptr)
            (void)manager->Groups().Add(group, "محاسبه", std::string(TvqeAdminOptionsGroup::GroupName));
        const std::pair<const char*, const char*> formats[] = {{"aoptDefaultFormat", "تنسيق افتراضي"},
                                                               {"aoptMoneyFormat", "تنسيق مالي"},
                                                               {"aoptQuantityFormat", "تنسيق كمية"}};
        for (const auto& [name, caption] : formats)
            if (missing(name))
                (void)TprmCustomOption::Create<TprmCurrFormatStrOption>(
                    group, name, caption, std::vector<std::string>{"Width", "Alignment"},
                    std::vector<TValue>{TValue::From(Integer(240)), TValue::From(Integer(1))});
        vqeClasses::RegisterDocActions<TVouHolddAction, TVouUnHolddAction, TVouLockdAction, TVouUnLockdAction>();
        if (prmEngines::Privileges()->Find("viewJurVoucher") == nullptr) (void)TPrivilege::Create("viewJurVoucher");
        vqaClasses::RegisterInfoProviders();
        agnClasses::CreateHtplVariable(20, {"ID", "RefID", "MunNumber", "MunName", "Date", "AltDate", "Account",
                                            "Email", "Balance", "Value", "Report"});
        agnClasses::CreateHtplVariable(21, {"ID", "RefID", "MunNumber", "MunName", "Date", "AltDate", "Account",
                                            "CntNumber", "Balance", "Value"});
        return true;
    }();
    (void)registered;
}

// One workflow statement on the stage's transaction.
void seedsActionExec(TkvcSQLTransaction& vTransaction, const char* vSQL, bool vFlag, Int64 vID) {
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    kvFields::WriteAsBoolean(command->Param("Flag"), vFlag);
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    (void)command->Execute(false);
}

constexpr const char* cSeedsHoldSQL = "update \"Vouchers\" set \"VouIsHold\" = ?Flag where \"VouID\" = ?ID";
constexpr const char* cSeedsLockSQL = "update \"Journals\" set \"JurIsLocked\" = ?Flag where \"JurID\" = ?ID";

} // namespace

void TGuiAccAgent::InitSeeds(TSeedItems* vSeeds) {
    // Once per process, whichever copy of this unit asks first (the tests
    // link it and load the plug-in too): the library's categories say so.
    if (vqClasses::MunClasses()->GetMunKinds(3).Name.empty()) TAccAgent::InitSeeds(vSeeds);

    (void)SubMenu(vSeeds, vqaSeeds::AccountsMenu, "محاسبة", "");
    (void)SubMenu(vSeeds, "AccCards", "بطاقات", vqaSeeds::AccountsMenu, "Cards");
    (void)SubMenu(vSeeds, "AccTools", "ادوات", vqaSeeds::AccountsMenu, "Tools");
    // No seed of this module goes here; other modules' tables may.
    (void)SubMenu(vSeeds, "AccTables", "جداول", vqaSeeds::AccountsMenu, "Tables");
    (void)SubMenu(vSeeds, "AccReports", "تقارير", vqaSeeds::AccountsMenu, "Reports");
    (void)SubMenu(vSeeds, "AccReportsEntire", "تفصيلية", "AccReports");
    (void)SubMenu(vSeeds, "AccReportsSummary", "اجمالية", "AccReports");
    (void)SubMenu(vSeeds, "AccReportsManagerial", "ادارية", "AccReports");
    (void)SubMenu(vSeeds, vqaSeeds::VouchersMenu, "سندات القيد", vqaSeeds::AccountsMenu);
    (void)SubMenu(vSeeds, vqaSeeds::VouGeneralMenu, "سندات عامة", vqaSeeds::VouchersMenu);
    (void)SubMenu(vSeeds, "VouPayments", "اشعارات", vqaSeeds::VouchersMenu);
    (void)SubMenu(vSeeds, "VouTools", "ادوات", vqaSeeds::VouchersMenu);

    VoucherScreen<TGeneralVouchersForm>(vSeeds, "GeneralVoucher", "سند قيد");
    VoucherScreen<TCashVouchersForm>(vSeeds, "CashVoucher", "سند نقدي");
    VoucherScreen<TCurDiffVouchersForm>(vSeeds, "CurDiffVoucher", "تسويه فروقات الصرف");
    VoucherScreen<TBranchVouchersForm>(vSeeds, "BranchVoucher", "سند فروع");
    // The settlements of open lines into the accounts' own currency and branch.
    VoucherScreen<TAccCurReconcilementsForm>(vSeeds, "AccCurReconcilement", "نسويه عملات الحسابات");
    VoucherScreen<TAccBrnReconcilementsForm>(vSeeds, "AccBrnReconcilement", "نسويه فروع الحسابات");
    VoucherScreen<TAccPaysForm>(vSeeds, "AccPays", "تسديد الذمم", "VouTools");
    // The currency exchanges: the desk of the exchange kinds and the exchange voucher.
    VoucherScreen<TCurExchangeForm>(vSeeds, "CurExchange", "صرف العملات", "VouTools")
        ->SetOptions(TSeedOptions{doInternal, doSeparatorAfter});
    VoucherScreen<TVouCurExchangeForm>(vSeeds, "VouCurExchange", "سند صرف العملات", "VouTools")
        ->SetOptions(TSeedOptions{doInternal, doSeparatorAfter});
    // The installment documents, the target seed of the installment kinds.
    VoucherScreen<TInstallmentsForm>(vSeeds, "Installment", "تقسيط", "VouTools");

    // The vouchers of a journal, the screen the documents' "السند" opens.
    auto* jurVouchers = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vqaClasses::sViewJurVoucher,
                                                              TprmFormSeed::FormClassOf<TViewJurVouchersForm>());
    jurVouchers->SetCaption("سندات");
    jurVouchers->SetParent(std::string(vqaSeeds::VouchersMenu));
    jurVouchers->SetPrivilege("Cards");
    jurVouchers->SetSecurityLevel(slUser);
    jurVouchers->SetOptions(TSeedOptions{doInternal});

    // The payment screens, the target seeds of the payment kinds.
    VoucherScreen<TPaymentsForm>(vSeeds, "Payment", "الاشعارات", "VouPayments");
    VoucherScreen<TPaymentRepealsForm>(vSeeds, "PaymentRepeal", "الغاء الاشعارات", "VouPayments");
    VoucherScreen<TPaymentsForm>(vSeeds, "BalancePayment", "الاشعارات", "VouPayments");
    // The installment payments, the target seed of the installment-payment
    // kinds, and the voucher models' editor.
    VoucherScreen<TInstPaysForm>(vSeeds, "InstPays", "تسديد الاقساط", "VouTools");
    VouModel::RegisterSeed(vSeeds);

    // The cards of accounts and sub-accounts, one window each.
    const auto card = [vSeeds](const char* vName, const char* vCaption, TFormClass vClass, const char* vChains) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, std::move(vClass));
        seed->SetCaption(vCaption);
        seed->SetParent("AccCards");
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
        seed->SetChains(vChains);
        return seed;
    };
    card("AccountsCard", "الحسابات", TprmFormSeed::FormClassOf<TAccountsCardForm>(), "Accounts")
        ->SetIconName("AccCards");
    (void)card("SubAccountsCard", "الحسابات الثانوية", TprmFormSeed::FormClassOf<TSubAccountsForm>(), "SubAccounts");
    // The account operations: their books, the operations and templates,
    // and the operation voucher as the target seed of its kinds.
    (void)card("AcopBooksCard", "بطاقه دفتر عمليه", TprmFormSeed::FormClassOf<TAcopBooksCardForm>(), "AccOperator");
    (void)card("AccOperationsCard", "بطاقه عمليه", TprmFormSeed::FormClassOf<TAccOperationsCardForm>(), "AccOperator");
    VoucherScreen<TAcopVouchersForm>(vSeeds, "AcopVoucher", "دفتر اليومية");
    // The operation payments board, the target seed of the operation-payment kinds.
    VoucherScreen<TEditAcopPaymentsForm>(vSeeds, "AcopPayment", "ادراج عمليات");
    // The cards of the accounting look-ups and of batches.
    card("CurrenciesCard", "العملات", TprmFormSeed::FormClassOf<TCurrenciesCardForm>(), "")
        ->SetOptions(TSeedOptions{doSeparatorBefore});
    (void)card("BranchesCard", "الفروع", TprmFormSeed::FormClassOf<TBranchesCardForm>(), "");
    (void)card("BatchesCard", "الوجبات", TprmFormSeed::FormClassOf<TBatchesCardForm>(), "Batches");
    // The financial periods and their closing, for administrators.
    card("AccCyclesCard", "الفترات الماليه", TprmFormSeed::FormClassOf<TAccCyclesCardForm>(), "")
        ->SetSecurityLevel(slAdmin);
    (void)card("RegionsCard", "المناطق", TprmFormSeed::FormClassOf<TRegionsCardForm>(), "");
    (void)card("MembershipsCard", "العضويات", TprmFormSeed::FormClassOf<TMembershipsCardForm>(), "");

    // The quick-creation dialogs the accounts look-ups open for a new name;
    // internal seeds, each dialog asks for its card's insert right itself.
    AddNewAccount::RegisterSeed(vSeeds);
    AddNewDraftAccount::RegisterSeed(vSeeds);
    AddNewSubAccount::RegisterSeed(vSeeds);

    // The chart-of-accounts tools, for administrators.
    // The account inquiry, one panel at a time, Ctrl+F8 from anywhere.
    auto* inquiry =
        TSeedItem::Create<TprmSingleFormSeed>(vSeeds, "AccInquiry", TprmFormSeed::FormClassOf<TAccInquiryForm>());
    inquiry->SetCaption(std::string(AccInquiry::Caption));
    inquiry->SetParent("AccTools");
    inquiry->SetSecurityLevel(slUser);
    inquiry->SetDefShortCut(vqaSeeds::AccInquiryShortCut);
    inquiry->SetShortCut(vqaSeeds::AccInquiryShortCut);
    // The reconciliation records of the accounts.
    auto* accProcs = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, std::string(ManageAccProcs::SeedName),
                                                           TprmFormSeed::FormClassOf<TManageAccProcsForm>());
    accProcs->SetCaption(std::string(ManageAccProcs::Caption));
    accProcs->SetParent("AccTools");
    accProcs->SetPrivilege("Cards");
    accProcs->SetSecurityLevel(slUser);
    accProcs->SetChains("Accounts");
    auto* manage =
        TSeedItem::Create<TprmFormSeed>(vSeeds, "ManageAccounts", TprmFormSeed::FormClassOf<TManageAccountsForm>());
    manage->SetCaption(ManageAccounts::Caption);
    manage->SetParent("AccTools");
    manage->SetSecurityLevel(slAdmin);
    manage->SetIsModal(true);
    manage->SetChains("Accounts");
    // The release of held vouchers and the voucher viewer.
    auto* holdItems = TSeedItem::Create<TprmFormSeed>(vSeeds, std::string(AccHoldItems::SeedName),
                                                      TprmFormSeed::FormClassOf<TAccHoldItemsForm>());
    holdItems->SetCaption(std::string(AccHoldItems::Caption));
    holdItems->SetParent("AccTools");
    holdItems->SetSecurityLevel(slUser);
    auto* viewVouchers = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, std::string(ViewVouchers::SeedName),
                                                               TprmFormSeed::FormClassOf<TViewVouchersForm>());
    viewVouchers->SetCaption("سند مراجعة");
    viewVouchers->SetParent("AccTools");
    viewVouchers->SetSecurityLevel(slUser);
    // The cross rates and the books' descriptor groups.
    auto* rates = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, "CurRates", TprmFormSeed::FormClassOf<TCurRatesForm>());
    rates->SetCaption(std::string(CurRates::Caption));
    rates->SetParent("AccTools");
    rates->SetSecurityLevel(slUser);
    auto* dcgTable =
        TSeedItem::Create<TprmSingleFormSeed>(vSeeds, "AccDcgTable", TprmFormSeed::FormClassOf<TAccDcgTableForm>());
    dcgTable->SetCaption("جدول مجموعه واصفات حساب");
    dcgTable->SetParent("AccTools");
    dcgTable->SetSecurityLevel(slUser);
    dcgTable->SetIsModal(true);
    // The firm-wide accounting options: the seed opens them only for an
    // administrator or a holder of their "Update" right, as a dialog that
    // saves on OK only.
    auto* userOptions = TSeedItem::Create<TvqaUserOptionsSeed>(
        vSeeds, std::string(vqaUserOptions::SeedName), TprmFormSeed::FormClassOf<TvqaUserOptionsForm>());
    userOptions->SetCaption(std::string(vqaUserOptions::Caption));
    userOptions->SetParent("AccTools");
    userOptions->SetSecurityLevel(slUser);
    userOptions->SetIsModal(true);

    // The accounting kinds: listed, added, set up, renamed and deleted by administrators.
    auto* kinds = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vqaKinds::SeedName,
                                                        TprmFormSeed::FormClassOf<TvqaKindsForm>());
    kinds->SetCaption(vqaKinds::Caption);
    kinds->SetParent("AccTools");
    kinds->SetSecurityLevel(slAdmin);

    // The reports menu and its detail reports: the account operations'
    // lines and payments, each opening its parameter form and shipping designs.
    const auto entireReport = [vSeeds](const char* vName, const char* vCaption, TvqReportClass vClass) {
        auto* seed = TSeedItem::Create<TvqaShippedFormReportSeed>(vSeeds, vName, std::move(vClass));
        seed->SetCaption(vCaption);
        seed->SetParent("AccReportsEntire");
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
        seed->SetChains("Accounts");
    };
    entireReport("repApvuItems", "عمليات محاسبيه", TvqReportClass::Of<TrepApvuItems>());
    entireReport("repAcopPayments", "اشعارات العمليات", TvqReportClass::Of<TrepAcopPayments>());

    // The financial statements: the designs' manager.
    SubMenu(vSeeds, "AccSheets", "القوائم المالية", vqaSeeds::AccountsMenu);
    auto* sheets = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, "SheetsManager",
                                                         TprmFormSeed::FormClassOf<TSheetsManagerForm>());
    sheets->SetCaption("ادارة القوائم المالية");
    sheets->SetParent("AccSheets");
    sheets->SetPrivilege("Cards");
    sheets->SetSecurityLevel(slUser);
    sheets->SetOptions(TSeedOptions{doSeparatorBefore});
    sheets->SetChains("Sheets");
    // The statement reports, each opening its parameter form (AccSheetForms).
    const auto sheetReport = [vSeeds](const char* vName, const char* vCaption, TvqReportClass vClass) {
        (void)seedsReport<TvqeReportSeed>(vSeeds, vName, vCaption, "AccSheets", std::move(vClass), "Accounts");
    };
    sheetReport("repAccSheets", "القوائم المالية", TvqReportClass::Of<TrepAccSheets>());
    sheetReport("repAccBudgetSheets", "الميزانية", TvqReportClass::Of<TrepAccBudgetSheets>());
    sheetReport("repAccFinalSheets", "الحساب الختامي", TvqReportClass::Of<TrepAccFinalSheets>());
    sheetReport("repBrnSheets", "القوائم المالية حسب الفروع", TvqReportClass::Of<TrepBrnSheets>());
    sheetReport("repDateSheets", "القوائم المالية حسب التاريخ", TvqReportClass::Of<TrepDateSheets>());

    // The account and sub-account groups, the balance notices' templates
    // and the element trees of the cards' menu.
    seedsGroups(vSeeds, "AccGroupsCard", "مجموعات الحساب", "Accounts");
    seedsGroups(vSeeds, "SbaGroupsCard", "مجموعات الحسابات الثانويه", "SubAccounts");
    seedsTemplates(vSeeds, "vqaManageEmailTemplates", "ادارة نماذج البريد الالكتروني", 20);
    seedsTemplates(vSeeds, "vqaManageSMSTemplates", "ادارة نماذج الرسائل", 21);
    TvqeTreeSeed* accTree = seedsTree(vSeeds, "AccTree", "دليل الحسابات", "viewAccTreeElements", "Accounts");
    accTree->SetDefShortCut(vqaSeeds::AccTreeShortCut);
    accTree->SetShortCut(vqaSeeds::AccTreeShortCut);
    accTree->SetOptions(TSeedOptions{doSeparatorBefore});
    accTree->SetChains("Accounts");
    accTree->ReportName = "repAccTree";
    accTree->FieldDepartment = "ElmDepartment";
    accTree->FieldInUse = "AccInUse";
    accTree->FieldBalance = "AccBalance";
    (void)seedsTree(vSeeds, "RgnTree", "دليل المناطق", "Regions", "Regions");
    seedsTree(vSeeds, "BranchsTree", "دليل الفروع", "Branches", "Branches")->FieldDepartment = "ElmDepartment";
    TvqeTreeSeed* sbaTree =
        seedsTree(vSeeds, "SubAccountsTree", "دليل الحسابات الثانوية", "SubAccounts", "SubAccounts");
    sbaTree->FieldDepartment = "ElmDepartment";
    sbaTree->SetOptions(TSeedOptions{doSeparatorAfter});

    // The reports that have their parameter forms: the detailed ones, the
    // summaries and the ages.
    const auto shortCut = [](TSeedItem* vSeed, uint16_t vKey) {
        vSeed->SetDefShortCut(vKey);
        vSeed->SetShortCut(vKey);
    };
    using TFilters = TvqaFiltersReportSeed;
    (void)seedsReport<TvqeReportSeed>(vSeeds, "repAccTree", "طباعة دليل الحسابات", "AccReportsEntire",
                                      TvqReportClass::Of<TrepAccTree>());
    shortCut(seedsReport<TvqaShippedReportSeed>(vSeeds, "repVouItems", "حركة السندات", "AccReportsEntire",
                                   TvqReportClass::Of<TrepVouItems>(), "Accounts"),
             vqaSeeds::VouItemsShortCut);
    seedsReport<TvqaShippedReportSeed>(vSeeds, "repAccVouItems", "حركة الحسابات", "AccReportsEntire",
                          TvqReportClass::Of<TrepAccVouItems>(), "Accounts")
        ->SetTag(100);
    (void)seedsReport<TvqaShippedReportSeed>(vSeeds, "repVouPrint", "طباعة السندات", "AccReportsEntire",
                                TvqReportClass::Of<TrepVouPrint>());
    // Run by id from the voucher screens; the print itself keeps to the
    // vouchers whose every line the user may see.
    TFilters* intPrint = seedsReport<TvqaShippedReportSeed>(vSeeds, "repIntVouPrint", "طباعة السندات داخلي",
                                                            "AccReportsEntire", TvqReportClass::Of<TrepIntVouPrint>());
    intPrint->SetSecurityLevel(slNone);
    intPrint->SetOptions(TSeedOptions{doInternal});
    shortCut(seedsReport<TvqaShippedReportSeed>(vSeeds, "repAccEntire", "كشف حساب تفصيلي", "AccReportsEntire",
                                   TvqReportClass::Of<TrepAccEntire>(), "Accounts"),
             vqaSeeds::AccEntireShortCut);
    shortCut(seedsReport<TvqaShippedReportSeed>(vSeeds, "repAccLedger", "دفتر الاستاذ", "AccReportsEntire",
                                   TvqReportClass::Of<TrepAccLedger>(), "Accounts"),
             vqaSeeds::AccLedgerShortCut);
    (void)seedsReport<TvqaPayFiltersReportSeed>(vSeeds, "repPayments", "الاشعارات", "AccReportsEntire",
                                                TvqReportClass::Of<TrepPayments>());
    (void)seedsReport<TvqeReportSeed>(vSeeds, "repCurExchanges", "صرف العملات", "AccReportsEntire",
                                      TvqReportClass::Of<TrepCurExchanges>());
    (void)seedsReport<TvqeReportSeed>(vSeeds, "repVouHolds", "تعليق السندات", "AccReportsEntire",
                                      TvqReportClass::Of<TrepVouHolds>());
    shortCut(seedsReport<TvqaShippedReportSeed>(vSeeds, "repAccBalances", "ميزان المراجعة", "AccReportsSummary",
                                   TvqReportClass::Of<TrepAccBalances>(), "Accounts"),
             vqaSeeds::AccBalancesShortCut);
    // The sub-account descriptor filter joins the voucher lines' filters.
    TFilters* sbaBalances = seedsReport<TFilters>(vSeeds, "repSbaBalances", "ارصده الحسابات الثانويه",
                                                  "AccReportsSummary", TvqReportClass::Of<TrepSbaBalances>());
    if (sbaBalances->FilterIDs() != nullptr && sbaBalances->FilterIDs()->IndexOf(41) < 0)
        sbaBalances->FilterIDs()->Add(41);
    (void)seedsReport<TFilters>(vSeeds, "repSbaAccBalances", "فرز ارصده الحسابات الثانويه", "AccReportsSummary",
                                TvqReportClass::Of<TrepSbaAccBalances>());
    seedsReport<TvqaShippedReportSeed>(vSeeds, "repAccCurBalances", "ارصده الحسابات بالعملات", "AccReportsSummary",
                          TvqReportClass::Of<TrepAccCurBalances>(), "Accounts")
        ->SetTag(100);
    (void)seedsReport<TFilters>(vSeeds, "repAccBalanceCompare", "فرز ارصدة الحسابات", "AccReportsSummary",
                                TvqReportClass::Of<TrepAccBalanceCompare>(), "Accounts");
    (void)seedsReport<TFilters>(vSeeds, "repAccBalanceSplit", "فرز عملات الحسابات", "AccReportsSummary",
                                TvqReportClass::Of<TrepAccBalanceSplit>(), "Accounts");
    (void)seedsReport<TvqeReportSeed>(vSeeds, "repAccProcs", "المطابقات", "AccReportsSummary",
                                      TvqReportClass::Of<TrepAccProcs>(), "Accounts");
    seedsReport<TvqeReportSeed>(vSeeds, "repAccPoints", "النقاط", "AccReportsSummary",
                                TvqReportClass::Of<TrepAccPoints>())
        ->SetIconName("ReportMembers");
    (void)seedsReport<TFilters>(vSeeds, "repItmMovement", "تحليل حركات السندات", "AccReportsManagerial",
                                TvqReportClass::Of<TrepItmMovement>(), "Accounts");
    (void)seedsReport<TFilters>(vSeeds, "repItmMovementHorizontal", "تحليل حركات السندات افقي", "AccReportsManagerial",
                                TvqReportClass::Of<TrepItmMovementHorizontal>(), "Accounts");
    (void)seedsReport<TvqeReportSeed>(vSeeds, "repAccDrawAges", "اعمار المسحوبات", "AccReportsManagerial",
                                      TvqReportClass::Of<TrepAccDrawAges>());
    (void)seedsReport<TvqeReportSeed>(vSeeds, "repAccDebtAges", "اعمار الديون", "AccReportsManagerial",
                                      TvqReportClass::Of<TrepAccDebtAges>());

    seedsRegisterOnce();
    RegisterWorkflowDocTypes();
}

namespace {

// The money format a new firm's first log-in gives it, where the firm has
// none: two decimals ("1234.50", "-57.51"); the firm's options change it.
constexpr const char* cFirstMoneyFormat = "0.00";

// The firm's money format at its first log-in (by an administrator, before
// the accounting kinds of that log-in are made): a firm's own stays, and a
// firm that had its first log-in keeps what it chose, empty included.
void seedsFirstMoneyFormat(TvqeSession& vSession) {
    const TUserItem* user = vSession.LoginUser();
    if (user == nullptr || !user->IsAdmin) return;
    if (!rtl::Trim(vSession.ReadRegistry("Accounts", 0, vqeManageMuniments::FirstKindsName)).empty()) return;
    TprmOptionManager* options = prmEngines::OptionManager();
    TprmCustomOption* format = options->GetOption("aoptMoneyFormat");
    if (!rtl::SameText(format->Name(), "aoptMoneyFormat") || !rtl::Trim(format->Value()).empty()) return;
    format->SetValue(cFirstMoneyFormat);
    options->Save(std::string(TvqeAdminOptionsGroup::GroupName));
}

} // namespace

void TGuiAccAgent::DoOpen(TvqeSession* vSession) {
    if (vSession != nullptr) seedsFirstMoneyFormat(*vSession);
    TAccAgent::DoOpen(vSession);
    if (vSession != nullptr) (void)vqeManageMuniments::MakeFirstKinds(*vSession, "Accounts", cAccFirstKinds);
}

void TGuiAccAgent::DoOptionsUpdated() {
    TAccAgent::DoOptionsUpdated();
    TprmOptionManager* options = prmEngines::OptionManager();
    prmUtils::DefaultFormat = options->GetOption("aoptDefaultFormat")->AsString();
    prmUtils::MoneyFormat = options->GetOption("aoptMoneyFormat")->AsString();
    prmUtils::QuantityFormat = options->GetOption("aoptQuantityFormat")->AsString();
}

// ---------------------------------------------------------------- the workflow actions

void TVouHolddAction::DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) {
    vGuid = "VouHold";
    vDocTypeGuid = "Vouchers";
    vCaption = "تعليق السند";
}

void TVouHolddAction::DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) {
    TDocAction::DoExecute(vTransaction, vData);
    seedsActionExec(vTransaction, cSeedsHoldSQL, true, vData.ID);
}

void TVouUnHolddAction::DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) {
    vGuid = "VouUnHold";
    vDocTypeGuid = "Vouchers";
    vCaption = "الغاء تعليق السند";
}

void TVouUnHolddAction::DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) {
    TDocAction::DoExecute(vTransaction, vData);
    seedsActionExec(vTransaction, cSeedsHoldSQL, false, vData.ID);
}

void TVouLockdAction::DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) {
    vGuid = "VouLock";
    vDocTypeGuid = "Vouchers";
    vCaption = "قفل السند";
}

void TVouLockdAction::DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) {
    TDocAction::DoExecute(vTransaction, vData);
    seedsActionExec(vTransaction, cSeedsLockSQL, true, vData.Journal);
}

void TVouUnLockdAction::DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) {
    vGuid = "VouUnLock";
    vDocTypeGuid = "Vouchers";
    vCaption = "الغاء قفل السند";
}

void TVouUnLockdAction::DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) {
    TDocAction::DoExecute(vTransaction, vData);
    seedsActionExec(vTransaction, cSeedsLockSQL, false, vData.Journal);
}
