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

#include "modules/accounting/AddNewAccount.h"
#include "modules/accounting/AddNewDraftAccount.h"
#include "modules/accounting/AddNewSubAccount.h"
#include "modules/accounting/vqaClassesActions.h"
#include "modules/accounting/SheetsManager.h"
#include "modules/accounting/SheetsParams.h"
#include "modules/accounting/vqaReportsListings.h"
#include "modules/accounting/vqaReportsPayments.h"
#include "modules/accounting/vqaSheetReports.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"

#include <string>

namespace {

// The kind a new firm starts with, made once by its first administrator's
// log-in and named in the client's language. The firm keeps (Registry
// "Accounts", 0, "FirstKinds") that it was made, so a kind the firm deletes
// later stays deleted.
constexpr const char* cAccSection = "Accounts";
constexpr const char* cAccFirstKinds = "FirstKinds";
constexpr const char* cAccKindGuids[] = {"Vouchers"};

void MakeFirstKinds(TvqeSession& vSession) {
    const TUserItem* user = vSession.LoginUser();
    if (user == nullptr || !user->IsAdmin) return;
    if (!vSession.ReadRegistry(cAccSection, 0, cAccFirstKinds).empty()) return;
    bool made = false;
    for (const char* guid : cAccKindGuids) {
        if (vSession.Muniments().EnumGuid(guid).Count() > 0) continue;
        TCustomMunimentItem* kind = vqClasses::MunClasses()->CreateItem(guid, vSession.Muniments());
        if (kind == nullptr) continue;
        kind->SetName(kind->MunData().Title());
        kind->Save();
        made = true;
    }
    vSession.WriteRegistry(cAccSection, 0, cAccFirstKinds, std::string("1"));
    if (made) vSession.ReloadMuniments();
}

void SubMenu(TSeedItems* vSeeds, std::string_view vName, const char* vCaption, std::string_view vParent) {
    auto* seed = TSeedItem::Create<TSubMenuSeed>(vSeeds, std::string(vName), vCaption, std::string(vParent),
                                                 TSeedOptions{doSubMenu});
    (void)seed;
}

// A voucher screen as the target seed of its kinds: internal (never a menu
// entry; the kinds' seeds run it with their number), for users holding "Cards".
template <class TForm>
void VoucherScreen(TSeedItems* vSeeds, const char* vName, const char* vCaption,
                   std::string_view vParent = vqaSeeds::VouGeneralMenu) {
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
    seed->SetCaption(vCaption);
    seed->SetParent(std::string(vParent));
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetOptions(TSeedOptions{doInternal});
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

} // namespace

void TGuiAccAgent::InitSeeds(TSeedItems* vSeeds) {
    // Once per process, whichever copy of this unit asks first (the tests
    // link it and load the plug-in too): the library's categories say so.
    if (vqClasses::MunClasses()->GetMunKinds(3).Name.empty()) TAccAgent::InitSeeds(vSeeds);

    SubMenu(vSeeds, vqaSeeds::AccountsMenu, "محاسبة", "");
    SubMenu(vSeeds, vqaSeeds::VouchersMenu, "سندات القيد", vqaSeeds::AccountsMenu);
    SubMenu(vSeeds, vqaSeeds::VouGeneralMenu, "سندات عامة", vqaSeeds::VouchersMenu);

    VoucherScreen<TGeneralVouchersForm>(vSeeds, "GeneralVoucher", "سند قيد");
    VoucherScreen<TCashVouchersForm>(vSeeds, "CashVoucher", "سند نقدي");
    VoucherScreen<TCurDiffVouchersForm>(vSeeds, "CurDiffVoucher", "تسويه فروقات الصرف");
    VoucherScreen<TBranchVouchersForm>(vSeeds, "BranchVoucher", "سند فروع");
    // The settlements of open lines into the accounts' own currency and branch.
    VoucherScreen<TAccCurReconcilementsForm>(vSeeds, "AccCurReconcilement", "نسويه عملات الحسابات");
    VoucherScreen<TAccBrnReconcilementsForm>(vSeeds, "AccBrnReconcilement", "نسويه فروع الحسابات");
    VoucherScreen<TAccPaysForm>(vSeeds, "AccPays", "تسديد الذمم");
    // The currency exchanges: the desk of the exchange kinds and the exchange voucher.
    VoucherScreen<TCurExchangeForm>(vSeeds, "CurExchange", "صرف العملات");
    VoucherScreen<TVouCurExchangeForm>(vSeeds, "VouCurExchange", "سند صرف العملات");
    // The installment documents, the target seed of the installment kinds.
    VoucherScreen<TInstallmentsForm>(vSeeds, "Installment", "تقسيط");

    // The vouchers of a journal, the screen the documents' "السند" opens.
    auto* jurVouchers = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vqaClasses::sViewJurVoucher,
                                                              TprmFormSeed::FormClassOf<TViewJurVouchersForm>());
    jurVouchers->SetCaption("سندات");
    jurVouchers->SetParent(std::string(vqaSeeds::VouchersMenu));
    jurVouchers->SetPrivilege("Cards");
    jurVouchers->SetSecurityLevel(slUser);
    jurVouchers->SetOptions(TSeedOptions{doInternal});

    // The payment screens, the target seeds of the payment kinds.
    SubMenu(vSeeds, "VouPayments", "اشعارات", vqaSeeds::VouchersMenu);
    VoucherScreen<TPaymentsForm>(vSeeds, "Payment", "الاشعارات", "VouPayments");
    VoucherScreen<TPaymentRepealsForm>(vSeeds, "PaymentRepeal", "الغاء الاشعارات", "VouPayments");
    VoucherScreen<TPaymentsForm>(vSeeds, "BalancePayment", "الاشعارات", "VouPayments");
    // The installment payments, the target seed of the installment-payment
    // kinds, and the voucher models' editor.
    VoucherScreen<TInstPaysForm>(vSeeds, "InstPays", "تسديد الاقساط", "VouPayments");
    VouModel::RegisterSeed(vSeeds);

    // The cards of accounts and sub-accounts, one window each.
    SubMenu(vSeeds, "AccCards", "بطاقات", vqaSeeds::AccountsMenu);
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
    SubMenu(vSeeds, "AccTools", "ادوات", vqaSeeds::AccountsMenu);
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

    // The reports menu and its detail reports: the account operations'
    // lines and payments, each opening its parameter form.
    auto* reports = TSeedItem::Create<TSubMenuSeed>(vSeeds, "AccReports", "تقارير", std::string(vqaSeeds::AccountsMenu),
                                                    TSeedOptions{doSubMenu});
    reports->SetIconName("Reports");
    SubMenu(vSeeds, "AccReportsEntire", "تفصيلية", "AccReports");
    const auto entireReport = [vSeeds](const char* vName, const char* vCaption, TvqReportClass vClass) {
        auto* seed = TSeedItem::Create<TvqeReportSeed>(vSeeds, vName, std::move(vClass));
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
    // The statement reports: each asks its parameters in the statement
    // dialog, with what its report needs beside them, then runs.
    const auto sheetReport = [vSeeds](const char* vName, const char* vCaption, TvqReportClass vClass,
                                      TSheetsParamsAsk vAsk) {
        auto* seed = TSeedItem::Create<TvqaSheetsReportSeed>(vSeeds, vName, std::move(vClass), vAsk);
        seed->SetCaption(vCaption);
        seed->SetParent("AccSheets");
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
        seed->SetChains("Accounts");
    };
    sheetReport("repAccSheets", "القوائم المالية", TvqReportClass::Of<TrepAccSheets>(), {.Sheet = true});
    sheetReport("repAccBudgetSheets", "الميزانية", TvqReportClass::Of<TrepAccBudgetSheets>(), {});
    sheetReport("repAccFinalSheets", "الحساب الختامي", TvqReportClass::Of<TrepAccFinalSheets>(), {.Final = true});
    sheetReport("repBrnSheets", "القوائم المالية حسب الفروع", TvqReportClass::Of<TrepBrnSheets>(), {.Sheet = true});
    sheetReport("repDateSheets", "القوائم المالية حسب التاريخ", TvqReportClass::Of<TrepDateSheets>(),
                {.Sheet = true, .Period = true});

    RegisterWorkflowDocTypes();
}

void TGuiAccAgent::DoOpen(TvqeSession* vSession) {
    TAccAgent::DoOpen(vSession);
    if (vSession != nullptr) MakeFirstKinds(*vSession);
}
