/*
 * Builds and validates the card that edits one TrvPoses row. The page control is created in the
 * constructor's initialiser list, the constructor body then places each edit by column and row on
 * the card or on one of the pages, and Finish closes the layout by sizing and mirroring it.
 * InitDBInfo tells the base form which table and key the card stands for, and InitPostValidators
 * adds the account and host checks. The edits are plain members of the form, so the destructor
 * takes them off their parents before they are destroyed.
 */
#include "modules/datasync/plugin/TrvPosesCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <algorithm>
#include <memory>

namespace {

// Room for two columns, each with 16 beside it, and 16 more for the card: a column width of 300
// would give 2 * 316 + 16 = 648.
constexpr Integer cTrvCardWidth = 2 * (vqaPlace::ColumnWidth + 16) + 16;

} // namespace

// The message and the label are translated separately, so vLabel has to be the untranslated text,
// such as CashLabel.
std::string TrvPosesCard::NoAccountText(const char* vLabel) {
    return prmLangs::_(NoAccountMsg) + ": " + prmLangs::_(vLabel);
}

// The first argument of each check is the condition that fails: an account edit holding 0, or a
// host with nothing left after trimming, so a host of blanks counts as missing. Each item also
// gets the edit it concerns.
void TrvPosesCard::AddPointValidators(TprmDataEdit& vCash, TprmDataEdit& vDiff, TprmCustomEdit& vHost) {
    TprmValidateItem::Create(vCash.Data() == 0, NoAccountText(CashLabel), vkError, &vCash);
    TprmValidateItem::Create(vDiff.Data() == 0, NoAccountText(DiffLabel), vkError, &vDiff);
    TprmValidateItem::Create(rtl::Trim(vHost.Text()).empty(), prmLangs::_(NoHostMsg), vkError, &vHost);
}

// ---------------------------------------------------------------- the pages

TtrvCardPages::TtrvCardPages(TWinControl& vCard, std::initializer_list<const char*> vCaptions, Integer vTopRows,
                             Integer vPageRows) {
    // With 3 top rows and 5 page rows the pages begin three rows below FirstTop and end at
    // FirstTop + 8 * RowHeight + 40, which is the FBottom that Finish reads.
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight * vTopRows;
    const Integer height = vqaPlace::RowHeight * vPageRows + 40;
    PageControl.SetName("PageControl");
    PageControl.SetParent(&vCard);
    PageControl.SetBounds(4, top, cTrvCardWidth - 8, height);
    PageControl.Items().BeginUpdate();
    for (const char* caption : vCaptions) {
        TprmPageItem* page = PageControl.Items().Add();
        page->SetCaption(caption);
        // FPages follows the order of the captions, so Page(0) is the page of the first caption.
        // The pointers come from PageControl's items and are valid only while those items exist;
        // Page() does not check its index.
        FPages.push_back(page);
    }
    PageControl.Items().EndUpdate();
    FBottom = top + height;
}

TtrvCardPages::~TtrvCardPages() {
    // PageControl is a member here while its parent is the card, so it leaves the card before it
    // is destroyed.
    PageControl.SetParent(nullptr);
}

// Call this once, after the last control is placed: mirroring moves the controls that exist at
// that moment, and one added later would stay on the unmirrored side.
void TtrvCardPages::Finish(TCustomForm& vCard) {
    // The size is set before the mirroring, which needs the final width. Pages ending at 400 ask
    // for a height of 408, unless SmallCardHeight is larger.
    vCard.SetClientSize(cTrvCardWidth, std::max(vqaPlace::SmallCardHeight, FBottom + 8));
    vqeScreensLayout::MirrorForReading(vCard, vCard.BiDiMode());
    if (vCard.BiDiMode() == bdRightToLeft)
        for (TprmPageItem* page : FPages)
            tkFrames::FlipChildControls(*page->Page(), false);
    // The card opens on its first page.
    PageControl.SetPageIndex(0);
}

// ---------------------------------------------------------------- the card

TtrvPosesCardForm::TtrvPosesCardForm() : Pages(*this, {"الحسابات", "المواد", "المستندات", "البيانات", "خيارات"}, 3, 5) {
    // Pages is the last member declared, so the edits already exist when it is built, and it is
    // destroyed before them. Its 3 and 5 must cover the rows used below: the card's own edits take
    // rows 0 to 2, and the documents page, the fullest, takes rows 0 to 4. A sixth row on a page
    // needs a larger count.
    SetName("trvPosesCardForm");
    SetCaption("نقطة بيع تارفل");
    // The reading direction has to be known before Finish, which mirrors the card by it.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    using vqaPlace::Labelled;
    // The last two arguments are the column (0 or 1) and the row, counted within the parent given.
    Labelled(NameEdit, this, "NameEdit", "ShpName", "الاسم", 0, 0);
    Labelled(HostEdit, this, "HostEdit", "ShpHost", "المخدم", 1, 0);
    // A host name is read left to right even on a right-to-left card.
    HostEdit.SetBiDiMode(bdLeftToRight);
    Labelled(WarehouseEdit, this, "WarehouseEdit", "ShpWarehouse", "المستودع", 0, 1);
    Labelled(BranchEdit, this, "BranchEdit", "ShpBranch", "الفرع", 1, 1);
    Labelled(SubAccountEdit, this, "SubAccountEdit", "ShpSubAccount", "الثانوي", 0, 2);

    // The numbers given to Page() below follow the caption list in the initialiser; reordering the
    // captions moves the controls to other pages.
    TWinControl* accounts = Pages.Page(0);
    accounts->SetName("AccountsPage");
    Labelled(AccGroupEdit, accounts, "AccGroupEdit", "ShpAccGroup", "الحسابات", 0, 0);
    Labelled(BankGroupEdit, accounts, "BankGroupEdit", "ShpBankGroup", "البنوك", 1, 0);
    // The banks' groups are element groups of the Tarvel banks.
    BankGroupEdit.EmgTable = "TrvBanks";
    Labelled(ExpenseGroupEdit, accounts, "ExpenseGroupEdit", "ShpExpenseGroup", "المصاريف", 0, 1);
    Labelled(RevenueGroupEdit, accounts, "RevenueGroupEdit", "ShpRevenueGroup", "الايرادات", 1, 1);
    // This hidden edit and EmpGroupEdit share column 1, row 1. Showing it again needs a cell of
    // its own, or the two would cover each other.
    RevenueGroupEdit.SetVisible(false);
    Labelled(EmpGroupEdit, accounts, "EmpGroupEdit", "ShpEmpGroup", "الموظفين", 1, 1);
    Labelled(AccDscGroupEdit, accounts, "AccDscGroupEdit", "ShpAccDscGroup", "واصفات الحساب", 0, 2);
    AccDscGroupEdit.DcgGuid = "Accounts";

    TWinControl* materials = Pages.Page(1);
    materials->SetName("MaterialsPage");
    Labelled(MatGroupEdit, materials, "MatGroupEdit", "ShpMatGroup", "المواد", 0, 0);
    Labelled(MatDscGroupEdit, materials, "MatDscGroupEdit", "ShpMatDscGroup", "المجموعة", 1, 0);
    Labelled(MatDscIndexEdit, materials, "MatDscIndexEdit", "ShpMatDscIndex", "الترتيب", 0, 1);
    Labelled(MatDscLangEdit, materials, "MatDscLangEdit", "ShpMatDscLang", "اللغة", 1, 1);
    Labelled(SalePriceEdit, materials, "SalePriceEdit", "ShpSalePrice", "سعر البيع", 0, 2);
    Labelled(MinPriceEdit, materials, "MinPriceEdit", "ShpMinPrice", "السعر الادنى", 1, 2);
    Labelled(OfferCodeEdit, materials, "OfferCodeEdit", "ShpOfferCode", "رمز العروض", 0, 3);
    Labelled(SyncUpToDateChk, materials, "SyncUpToDateChk", "ShpSyncUpToDate", "تزامن بيانات اليوم الحالي", 1, 3);

    TWinControl* muniments = Pages.Page(2);
    muniments->SetName("MunimentsPage");
    Labelled(SaleMunimentEdit, muniments, "SaleMunimentEdit", "ShpSaleMuniment", "مستند البيع", 0, 0);
    Labelled(RetSaleMunimentEdit, muniments, "RetSaleMunimentEdit", "ShpRetSaleMuniment", "مستند مرتجع البيع", 1, 0);
    Labelled(BuyMunimentEdit, muniments, "BuyMunimentEdit", "ShpBuyMuniment", "مستند المشتريات", 0, 1);
    Labelled(RetBuyMunimentEdit, muniments, "RetBuyMunimentEdit", "ShpRetBuyMuniment", "مستند مرتجع المشتريات", 1, 1);
    Labelled(PayMunimentEdit, muniments, "PayMunimentEdit", "ShpPayMuniment", "مستند الدفع", 0, 2);
    // The four voucher edits of this type differ by their side: payment takes debit, while
    // receipt, bank receipt and offers take credit.
    PayMunimentEdit.SetPayLeach(plDebit);
    Labelled(ReceiptMunimentEdit, muniments, "ReceiptMunimentEdit", "ShpReceiptMuniment", "مستند القبض", 1, 2);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    Labelled(BankMunimentEdit, muniments, "BankMunimentEdit", "ShpBankMuniment", "مستند قبض البنوك", 0, 3);
    BankMunimentEdit.SetPayLeach(plCredit);
    Labelled(AttachMunimentEdit, muniments, "AttachMunimentEdit", "ShpAttachMuniment", "مستند المرفق", 1, 3);
    Labelled(OffersMunimentEdit, muniments, "OffersMunimentEdit", "ShpOffersMuniment", "مستند العروض", 0, 4);
    OffersMunimentEdit.SetPayLeach(plCredit);

    TWinControl* data = Pages.Page(3);
    data->SetName("DataPage");
    // These two labels are the constants the validators use, so an error names the account exactly
    // as the card does.
    Labelled(AccCashEdit, data, "AccCashEdit", "ShpAccCash", TrvPosesCard::CashLabel, 0, 0);
    Labelled(AccDiffEdit, data, "AccDiffEdit", "ShpAccDiff", TrvPosesCard::DiffLabel, 1, 0);
    Labelled(AccSaleEdit, data, "AccSaleEdit", "ShpAccSale", "حساب المبيعات", 0, 1);
    Labelled(AccRetSaleEdit, data, "AccRetSaleEdit", "ShpAccRetSale", "حساب مرتجع المبيعات", 1, 1);
    Labelled(AccBuyEdit, data, "AccBuyEdit", "ShpAccBuy", "حساب المشتريات", 0, 2);
    Labelled(AccRetBuyEdit, data, "AccRetBuyEdit", "ShpAccRetBuy", "حساب مرتجع المشتريات", 1, 2);
    Labelled(AccCommissionEdit, data, "AccCommissionEdit", "ShpAccCommission", "حساب العمولات", 0, 3);

    TWinControl* options = Pages.Page(4);
    options->SetName("OptionsPage");
    Labelled(FilterBarcodeChk, options, "FilterBarcodeChk", "ShpFilterBarcode", "فرز الباركود", 0, 0);
    Labelled(SuspendChk, options, "SuspendChk", "ShpSuspend", "متوقفة", 1, 0);
    // Finish comes last because it turns the controls placed above.
    Pages.Finish(*this);
}

TtrvPosesCardForm::~TtrvPosesCardForm() {
    BeforeDestruction();
    // A control added to the card must be added to this list too. They are members and not objects
    // owned by their parent, so none may still hang on a page when it is destroyed.
    vqaPlace::Detach({&NameEdit,
                      &HostEdit,
                      &WarehouseEdit,
                      &BranchEdit,
                      &SubAccountEdit,
                      &AccGroupEdit,
                      &BankGroupEdit,
                      &ExpenseGroupEdit,
                      &RevenueGroupEdit,
                      &EmpGroupEdit,
                      &AccDscGroupEdit,
                      &MatGroupEdit,
                      &MatDscGroupEdit,
                      &MatDscIndexEdit,
                      &MatDscLangEdit,
                      &SalePriceEdit,
                      &MinPriceEdit,
                      &OfferCodeEdit,
                      &SyncUpToDateChk,
                      &SaleMunimentEdit,
                      &RetSaleMunimentEdit,
                      &BuyMunimentEdit,
                      &RetBuyMunimentEdit,
                      &PayMunimentEdit,
                      &ReceiptMunimentEdit,
                      &BankMunimentEdit,
                      &AttachMunimentEdit,
                      &OffersMunimentEdit,
                      &AccCashEdit,
                      &AccDiffEdit,
                      &AccSaleEdit,
                      &AccRetSaleEdit,
                      &AccBuyEdit,
                      &AccRetBuyEdit,
                      &AccCommissionEdit,
                      &FilterBarcodeChk,
                      &SuspendChk});
}

// The base fills Info first, so the values set here are the ones that remain. FindEditClass is a
// factory: each call makes a new look-up edit and hands its ownership to the caller.
void TtrvPosesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "TrvPoses";
    Info.IDField = "ShpID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TTrvPosesEdit>()); };
}

// The point checks are added after the base's own and do not replace them.
void TtrvPosesCardForm::InitPostValidators() {
    TdasDBForm::InitPostValidators();
    TrvPosesCard::AddPointValidators(AccCashEdit, AccDiffEdit, HostEdit);
}
