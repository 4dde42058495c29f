/*
 * Edits the points of sale and their sub-points, both kept in VqePoses and told apart by
 * VqposParent. The card binds its controls to the columns of a top-level point, and a list of tags
 * beside it loads the point that is clicked. From the card DoEditSubPoses opens the list of one
 * point's sub-points, and that list opens DoEditSubPos for a single one, reading its rows again
 * after a save. Deletes, sub-point saves and options are written through the session's
 * transaction, which vqpcSession hands out or throws when nobody is logged in. The options of
 * points and sub-points alike go through EditPosOptions.
 */
#include "modules/datasync/plugin/VqePosesCard.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/controls/dasGrids.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/pos/vqposOptions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/kvrClasses.h"
#include "framework/reports/pmrClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>
#include <memory>

using prmLangs::_;

namespace {

constexpr Integer cTagsWidth = 150;
constexpr Integer cLabelWidth = 110;
// Columns stand 12 apart, so the second begins 302 to the right of the first. cTagsLeft comes from
// the same sum: 2 * 302 + 20 = 624.
constexpr Integer cColumnWidth = 290;
// The points' tags beside the two columns of fields, and the card wide enough
// for the whole of them, their scroll buttons included.
constexpr Integer cTagsLeft = 2 * (cColumnWidth + 12) + 20;
// 624 + 150 + 8 = 782, which leaves 8 free to the right of the tags.
constexpr Integer cCardWidth = cTagsLeft + cTagsWidth + 8;
constexpr Integer cRowHeight = 30;
// The height of the pages counted in rows of cRowHeight. A page needing more rows than this needs
// the number raised.
constexpr Integer cPagesRows = 8;

// The control on vParent at row vRow of column vColumn, bound to vField, labelled vLabel.
template <class TControl>
void vqpcPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
               Integer vColumn, Integer vRow) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    // Picks whichever binding method the control has, at compile time. A control with neither
    // compiles as well and is simply left unbound, so a new kind of control should be checked for
    // one of the two.
    if constexpr (requires { vControl.SetFieldData(std::string()); })
        vControl.SetFieldData(vField);
    else if constexpr (requires { vControl.SetFieldText(std::string()); })
        vControl.SetFieldText(vField);
    // Edits carry a label of their own; controls without one, such as the check boxes, show the
    // text as their caption.
    if constexpr (requires { vControl.SetLabelText(std::string()); }) {
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(cLabelWidth);
        vControl.SetLabelText(vLabel);
    } else {
        vControl.SetCaption(vLabel);
    }
    // Column 1, row 2 gives left 8 + 302 = 310 and top 8 + 60 = 68, counted from the corner of
    // vParent.
    vControl.SetBounds(8 + vColumn * (cColumnWidth + 12), 8 + cRowHeight * vRow, cColumnWidth, 24);
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TvqpcModal {
    // The form stays alive after ShowModal returns, so the caller can still read its controls and
    // save from them; it goes when this object leaves its scope.
    TForm* Form = TprmForm::CreateModal<TForm>();
    // Runs on an early return and on an exception too. The form is handed back to the application,
    // its owner, instead of being deleted here.
    ~TvqpcModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

// Never returns null, and the session it returns has a transaction, so callers use Transaction()
// without a check of their own. It throws otherwise.
TvqeSession* vqpcSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the points of sale: no user is logged in");
    return session;
}

// The names of the reports found for the class TvqevqposCustomReport, offered as choices by the
// options dialog. When there is no list the result is empty.
std::vector<std::string> vqpcReportNames() {
    std::vector<std::string> names;
    // The function passed in makes a fresh report object whenever EnumReports asks for one.
    const std::unique_ptr<TStringList> reports = pmrClasses::EnumReports(
        [] { return std::unique_ptr<TpmrCustomReport>(rtl::New<TvqevqposCustomReport>(prmClasses::MakeParams())); });
    if (reports != nullptr)
        for (Integer i = 0; i < reports->Count(); ++i)
            names.push_back(reports->Strings(i));
    return names;
}

} // namespace

bool VqePosesCard::EditPosOptions(Integer vPos, const std::string& vTitle) {
    TdasAgent* agent = dasClasses::dasAgent();
    // A zero ID means there is no stored point whose options could be read.
    if (agent == nullptr || vPos == 0) return false;
    std::string options = agent->GetvqposOptions(vPos);
    // The dialog changes the local text. When the user cancels, that text is dropped and nothing
    // is written.
    if (!vqposOptions::DoEditOptions(vTitle, vqpcReportNames(), options)) return false;
    // Stored at once, in a level of the session's transaction of its own.
    prmDB::TRExecute(*vqpcSession()->Transaction(), [&] { agent->SetvqposOptions(vPos, options); });
    // True means the options were stored; each of the early exits above gives false.
    return true;
}

// ---------------------------------------------------------------- the card

TVqePosesCardForm::TVqePosesCardForm() : PosesTagsOwned(rtl::New<TTagsControl>()), PosesTags(*PosesTagsOwned) {
    SetName("VqePosesCardForm");
    SetCaption("نقطة بيع Velqor");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // Each call names the control, the VqePoses column it is bound to, its label, and its column
    // and row on the card.
    vqpcPlace(NameEdit, this, "NameEdit", "VqposName", "الاسم", 0, 0);
    vqpcPlace(CodeEdit, this, "CodeEdit", "VqposCode", "الرمز", 1, 0);
    vqpcPlace(HostEdit, this, "HostEdit", "VqposHost", "المخدم", 0, 1);
    vqpcPlace(WarehouseEdit, this, "WarehouseEdit", "VqposWarehouse", "المستودع", 1, 1);
    vqpcPlace(BranchEdit, this, "BranchEdit", "VqposBranch", "الفرع", 0, 2);
    vqpcPlace(SubAccountEdit, this, "SubAccountEdit", "VqposSubAccount", "الثانوي", 1, 2);
    vqpcPlace(SuspendChk, this, "SuspendChk", "VqposSuspend", "متوقفة", 0, 3);
    // A host's name reads left to right even when the card itself is laid out right to left.
    HostEdit.SetBiDiMode(bdLeftToRight);

    // Below the four rows of fields: 8 + 4 * 30 = 128. A fifth row of fields needs this factor
    // raised.
    const Integer pagesTop = 8 + cRowHeight * 4;
    // 8 * 30 + 40 = 280; the 40 is room beyond the rows themselves.
    const Integer pagesHeight = cRowHeight * cPagesRows + 40;
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    // 4 + 612 ends at 616, which is 8 before the tags at 624.
    PageControl.SetBounds(4, pagesTop, 2 * (cColumnWidth + 12) + 8, pagesHeight);
    // The update is held open while the pages are added and closed once after the last.
    PageControl.Items().BeginUpdate();
    for (const char* caption :
         {"الحسابات", "المواد", "المستندات", "البيانات", "خيارات", "النقطه", "الفوتره الالكترونيه"}) {
        TprmPageItem* page = PageControl.Items().Add();
        page->SetCaption(caption);
        // The order of the captions fixes the indexes used below, FPages[0] to FPages[6]. A page
        // put in between shifts the ones after it, so new pages are easiest added at the end.
        FPages.push_back(page);
    }
    PageControl.Items().EndUpdate();

    // From here on the page is the parent, so rows and columns start again at the page's own
    // corner.
    TWinControl* accounts = FPages[0]->Page();
    accounts->SetName("AccountsPage");
    vqpcPlace(AccGroupEdit, accounts, "AccGroupEdit", "VqposAccGroup", "الحسابات", 0, 0);
    vqpcPlace(ExpenseGroupEdit, accounts, "ExpenseGroupEdit", "VqposExpenseGroup", "المصاريف", 1, 0);
    vqpcPlace(RevenueGroupEdit, accounts, "RevenueGroupEdit", "VqposRevenueGroup", "الايرادات", 0, 1);
    // Hidden, yet still placed and bound to its column.
    RevenueGroupEdit.SetVisible(false);
    vqpcPlace(EmpGroupEdit, accounts, "EmpGroupEdit", "VqposEmpGroup", "الموظفين", 1, 1);
    vqpcPlace(AccDscGroupEdit, accounts, "AccDscGroupEdit", "VqposAccDscGroup", "واصفات الحساب", 0, 2);
    AccDscGroupEdit.DcgGuid = "Accounts";
    vqpcPlace(PaymentsGroupEdit, accounts, "PaymentsGroupEdit", "VqposPaymentsGroup", "الاشعارات", 1, 2);
    vqpcPlace(DlrGroupEdit, accounts, "DlrGroupEdit", "VqposDlrGroup", "المندوبين", 0, 3);

    TWinControl* materials = FPages[1]->Page();
    materials->SetName("MaterialsPage");
    vqpcPlace(MatGroupEdit, materials, "MatGroupEdit", "VqposMatGroup", "المواد", 0, 0);
    vqpcPlace(SalePriceEdit, materials, "SalePriceEdit", "VqposSalePrice", "سعر البيع", 1, 0);
    vqpcPlace(MatDscIndexEdit, materials, "MatDscIndexEdit", "VqposMatDscIndex", "الترتيب", 0, 1);
    vqpcPlace(MatDscLangEdit, materials, "MatDscLangEdit", "VqposMatDscLang", "اللغة", 1, 1);
    vqpcPlace(OfferCodeEdit, materials, "OfferCodeEdit", "VqposOfferCode", "رمز العروض", 0, 2);
    vqpcPlace(SclsGroupEdit, materials, "SclsGroupEdit", "VqposSclsGroup", "الموازين", 1, 2);
    vqpcPlace(BokCodeEdit, materials, "BokCodeEdit", "VqposBokCode", "رمز الحجوزات", 0, 3);

    // The fullest page, with nine edits down to row 4: its last edit ends at 8 + 120 + 24 = 152,
    // well inside the 280 of the pages.
    TWinControl* muniments = FPages[2]->Page();
    muniments->SetName("MunimentsPage");
    vqpcPlace(SaleMunimentEdit, muniments, "SaleMunimentEdit", "VqposSaleMuniment", "مستند البيع", 0, 0);
    vqpcPlace(RetSaleMunimentEdit, muniments, "RetSaleMunimentEdit", "VqposRetSaleMuniment", "مستند مرتجع البيع", 1,
              0);
    vqpcPlace(BuyMunimentEdit, muniments, "BuyMunimentEdit", "VqposBuyMuniment", "مستند المشتريات", 0, 1);
    vqpcPlace(RetBuyMunimentEdit, muniments, "RetBuyMunimentEdit", "VqposRetBuyMuniment", "مستند مرتجع المشتريات",
              1, 1);
    vqpcPlace(DeliverMunimentEdit, muniments, "DeliverMunimentEdit", "VqposDeliverMuniment", "مستند التوصيل", 0, 2);
    vqpcPlace(AttachMunimentEdit, muniments, "AttachMunimentEdit", "VqposAttachMuniment", "مستند المرفق", 1, 2);
    vqpcPlace(OffersMunimentEdit, muniments, "OffersMunimentEdit", "VqposOffersMuniment", "مستند العروض", 0, 3);
    vqpcPlace(ReceiptMunimentEdit, muniments, "ReceiptMunimentEdit", "VqposReceiptMuniment", "اشعار القبض", 1, 3);
    vqpcPlace(PayMunimentEdit, muniments, "PayMunimentEdit", "VqposPayMuniment", "اشعار الدفع", 0, 4);

    TWinControl* data = FPages[3]->Page();
    data->SetName("DataPage");
    // The eight account edits differ only in these values, so they are laid out in a loop; their
    // order here is their order on the page.
    const std::tuple<TvqaAccountsEdit*, const char*, const char*, const char*> accountEdits[] = {
        {&AccCashEdit, "AccCashEdit", "VqposAccCash", "حساب النقديه"},
        {&AccDiffEdit, "AccDiffEdit", "VqposAccDiff", "حساب الفروقات"},
        {&AccSaleEdit, "AccSaleEdit", "VqposAccSale", "حساب المبيعات"},
        {&AccRetSaleEdit, "AccRetSaleEdit", "VqposAccRetSale", "حساب مرتجع المبيعات"},
        {&AccBuyEdit, "AccBuyEdit", "VqposAccBuy", "حساب المشتريات"},
        {&AccRetBuyEdit, "AccRetBuyEdit", "VqposAccRetBuy", "حساب مرتجع المشتريات"},
        {&AccCommissionEdit, "AccCommissionEdit", "VqposAccCommission", "حساب العمولات"},
        {&AccRoundEdit, "AccRoundEdit", "VqposAccRound", "حساب التقريب"}};
    Integer index = 0;
    for (const auto& [edit, name, field, label] : accountEdits) {
        // Fills row by row: index 5, AccRetBuyEdit, falls in column 5 % 2 = 1 and row 5 / 2 = 2.
        vqpcPlace(*edit, data, name, field, label, index % 2, index / 2);
        // Set on each account edit of this page, so it belongs in the loop and also reaches an
        // account added to the table.
        edit->SetLeach(lchChilds);
        ++index;
    }

    TWinControl* options = FPages[4]->Page();
    options->SetName("OptionsPage");
    vqpcPlace(FilterBarcodeChk, options, "FilterBarcodeChk", "VqposFilterBarcode", "فرز الباركود", 0, 0);
    vqpcPlace(SyncUpToDateChk, options, "SyncUpToDateChk", "VqposSyncUpToDate", "تزامن بيانات اليوم الحالي", 1, 0);
    vqpcPlace(ExportOnlyChk, options, "ExportOnlyChk", "VqposExportOnly", "تصدير فقط (بدون استيراد)", 0, 1);
    vqpcPlace(SlowNetworkChk, options, "SlowNetworkChk", "VqposSlowNetwork", "شبكه منخفضه الاداء", 1, 1);
    vqpcPlace(HourShiftEdit, options, "HourShiftEdit", "VqposHourShift", "ساعات اضافيه", 0, 2);
    vqpcPlace(TblGroupEdit, options, "TblGroupEdit", "VqposTblGroup", "مجموعه الطاولات", 1, 2);

    TWinControl* point = FPages[5]->Page();
    point->SetName("PosOptionsPage");
    vqpcPlace(CurEdit, point, "CurEdit", "VqposCur", "العملة", 0, 0);
    // Row 0 keeps its second column empty so that the two ends of the number range stand side by
    // side on row 1.
    vqpcPlace(FromNumberEdit, point, "FromNumberEdit", "VqposFromNumber", "من الرقم", 0, 1);
    vqpcPlace(ToNumberEdit, point, "ToNumberEdit", "VqposToNumber", "الى الرقم", 1, 1);

    TWinControl* einvoice = FPages[6]->Page();
    einvoice->SetName("EInvoicePage");
    vqpcPlace(EinvAgentBox, einvoice, "EinvAgentBox", "VqposEinvAgent", "الفوتره الالكترونيه", 0, 0);

    PosesTags.SetName("PosesTags");
    PosesTags.SetParent(this);
    PosesTags.SetCaption("النقاط");
    // From 8 down to 408, level with the lower edge of the pages (128 + 280).
    PosesTags.SetBounds(cTagsLeft, 8, cTagsWidth, pagesTop + pagesHeight - 8);
    // Holds this form's pointer; the destructor clears it.
    PosesTags.OnTagClick = [this](TCustomTagsControl*, TCustomTag* vTag) { PosesTagsTagClick(vTag); };
    SetClientSize(cCardWidth, pagesTop + pagesHeight + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The call above is given the form; the controls inside each page are turned around here, page
    // by page, and only for right to left reading. FPages was kept partly for this.
    if (BiDiMode() == bdRightToLeft)
        for (TprmPageItem* page : FPages)
            tkFrames::FlipChildControls(*page->Page(), false);
    PageControl.SetPageIndex(0);
}

TVqePosesCardForm::~TVqePosesCardForm() {
    // Runs first, while the controls and the callback are still in place.
    BeforeDestruction();
    // Cleared before the controls are taken off, so that no tag click can reach a form that is
    // being destroyed.
    PosesTags.OnTagClick = nullptr;
    // The controls are members and are destroyed before the base form, which must not be left
    // holding them as children. Those on the pages are taken off before PageControl itself. A
    // control added to the card has to be added to this list.
    for (TControl* control : std::initializer_list<TControl*>{
             &NameEdit, &CodeEdit, &HostEdit, &WarehouseEdit, &BranchEdit, &SubAccountEdit, &SuspendChk,
             &AccGroupEdit, &ExpenseGroupEdit, &RevenueGroupEdit, &EmpGroupEdit, &AccDscGroupEdit,
             &PaymentsGroupEdit, &DlrGroupEdit, &MatGroupEdit, &SalePriceEdit, &MatDscIndexEdit, &MatDscLangEdit,
             &OfferCodeEdit, &SclsGroupEdit, &BokCodeEdit, &SaleMunimentEdit, &RetSaleMunimentEdit, &BuyMunimentEdit,
             &RetBuyMunimentEdit, &DeliverMunimentEdit, &AttachMunimentEdit, &OffersMunimentEdit,
             &ReceiptMunimentEdit, &PayMunimentEdit, &AccCashEdit, &AccDiffEdit, &AccSaleEdit, &AccRetSaleEdit,
             &AccBuyEdit, &AccRetBuyEdit, &AccCommissionEdit, &AccRoundEdit, &FilterBarcodeChk, &SyncUpToDateChk,
             &ExportOnlyChk, &SlowNetworkChk, &HourShiftEdit, &TblGroupEdit, &CurEdit, &FromNumberEdit,
             &ToNumberEdit, &EinvAgentBox, &PageControl, &PosesTags})
        control->SetParent(nullptr);
}

void TVqePosesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "VqePoses";
    Info.IDField = "VqposID";
    // The same edit serves as the control to start in and as the holder of the record's name.
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The find edit offers the top-level points only.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqePosBooksEdit>()); };
}

void TVqePosesCardForm::DoGatherSQL(TSQLGather& Gather) {
    TdasDBForm::DoGatherSQL(Gather);
    // A parent of null and a parent of 0 both mean a top-level point, hence the coalesce;
    // comparing with 0 alone would lose the rows holding null.
    Gather.FilterCustom(TSQLText::Trusted("coalesce(\"VqposParent\", 0) = 0"), "and");
}

void TVqePosesCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TdasDBForm::DoGatherIDSQL(Gather, Way);
    // The same condition for the queries that look for an ID. Keep it equal to the one in
    // DoGatherSQL, or moving between records could end on a sub-point that the card's own select
    // leaves out.
    Gather.FilterCustom(TSQLText::Trusted("coalesce(\"VqposParent\", 0) = 0"), "and");
}

void TVqePosesCardForm::InitPostValidators() {
    TdasDBForm::InitPostValidators();
    // The first argument is the failing condition, worked out when this method runs. The text is
    // trimmed first, so a code of blanks alone counts as missing.
    TprmValidateItem::Create(rtl::Trim(CodeEdit.Text()).empty(), _(VqePosesCard::NoCodeMsg), vkError, &CodeEdit);
    TprmValidateItem::Create(rtl::Trim(HostEdit.Text()).empty(), _(VqePosesCard::NoHostMsg), vkError, &HostEdit);
}

void TVqePosesCardForm::DoLoadID(Int64 vID) {
    TdasDBForm::DoLoadID(vID);
    // The tags are built at the first load and kept for the following ones, which only move the
    // selection. While the list is empty each load tries again.
    if (PosesTags.Items()->Count() == 0) BuildTags();
    PosesTags.SelectID(static_cast<Integer>(vID));
}

void TVqePosesCardForm::DoAfterPost(TprmDBState OldState) {
    TdasDBForm::DoAfterPost(OldState);
    // A post may add a point or change a name, host or suspension, all of which the tags show, so
    // they are built anew.
    BuildTags();
}

void TVqePosesCardForm::BuildTags() {
    // Cleared before the agent is asked for: without an agent the list ends up empty instead of
    // showing old points.
    PosesTags.Items()->Clear();
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    for (const TVqePosesInfo& pos : agent->BuildVqePoses(false)) {
        // Leaves out entries without Hit and the sub-points, in line with the filter the card
        // itself loads by.
        if (!pos.Hit || pos.Data.Parent != 0) continue;
        TCustomTag* tag = PosesTags.Items()->AddTag();
        // PosesTagsTagClick passes this ID to LoadID, so it has to be the ID of the VqePoses row.
        tag->SetID(pos.Data.ID);
        tag->SetName(pos.Data.Name);
        // The tag's code shows the point's host, not its VqposCode.
        tag->SetCode(pos.Data.Host);
        // 0 for a suspended point and 1 for a working one; the two colours below follow the same
        // flag.
        tag->SetTag(pos.Data.Suspend ? 0 : 1);
        tag->SetColor(pos.Data.Suspend ? VqePosesCard::SuspendedColor : clNone);
        tag->SetFontColor(pos.Data.Suspend ? VqePosesCard::SuspendedFontColor : clNone);
    }
    // The tags are new objects, so the point on the card has to be selected once more.
    PosesTags.SelectID(static_cast<Integer>(ID()));
    PosesTags.Invalidate();
}

void TVqePosesCardForm::PosesTagsTagClick(TCustomTag* vTag) {
    // A null tag or one without an ID is ignored. The selection needs no care here, as DoLoadID
    // sets it during the load.
    if (vTag != nullptr && vTag->ID() != 0) (void)LoadID(vTag->ID());
}

void TVqePosesCardForm::OptionsClick() {
    // A point that has not been stored yet has no ID, and so no options to edit.
    if (ID() == 0) return;
    (void)VqePosesCard::EditPosOptions(static_cast<Integer>(ID()), NameEdit.Text());
}

void TVqePosesCardForm::SubPosesClick() {
    // Sub-points refer to their parent by ID, so the parent must have been stored first.
    if (ID() == 0) return;
    (void)VqePosesCard::DoEditSubPoses(static_cast<Integer>(ID()));
}

// Opens the designer on the same report class whose reports vqpcReportNames lists for the options
// dialog.
void TVqePosesCardForm::vqposReportDesignClick() {
    kvrClasses::DesignReport(
        [] { return std::unique_ptr<TkvrCustomReport>(rtl::New<TvqevqposCustomReport>(prmClasses::MakeParams())); });
}

void TVqePosesCardForm::DoBuildLinks(TprmDBState State) {
    TdasDBForm::DoBuildLinks(State);
    // True only in the browse state. It is passed with the three links below, so that they depend
    // on the card being neither edited nor inserted into.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("خيارات النقطه", [this](TToolLink*) { OptionsClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("نقاط فرعيه", [this](TToolLink*) { SubPosesClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("تصميم الطباعه", [this](TToolLink*) { vqposReportDesignClick(); }, Int64(0), browsing);
}

// ---------------------------------------------------------------- the sub-points

TVqeSubPosesForm::TVqeSubPosesForm() : SubPosesGridOwned(rtl::New<TVqeSubPosesGrid>()), SubPosesGrid(*SubPosesGridOwned) {
    vqeDialogControls::Frame(*this, "VqeSubPosesForm", "نقاط فرعيه", 480, 360, false);
    SetPosition(poMainFormCenter);
    SubPosesGrid.SetName("SubPosesGrid");
    SubPosesGrid.SetParent(this);
    // The list itself is never typed into; changes go through the sub-point dialog and the rows
    // are read again after it.
    SubPosesGrid.SetReadOnly(true);
    SubPosesGrid.SetRowSelect(true);
    SubPosesGrid.SetAlign(alClient);
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&SubPosesGrid, "NameCol", "الاسم", 200, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&SubPosesGrid, "CodeCol", "الرمز", 100, "");
    SuspendCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&SubPosesGrid, "SuspendCol", "غير فعال", 80, "");
    // A double click edits the current row, just as the edit link does.
    SubPosesGrid.OnDoubleClick = [this] { EditSubPos(); };
    // The find text under the list, the list filling the rest.
    FindPanel.SetName("FindPanel");
    FindPanel.SetParent(this);
    // 320 + 40 reaches the 360 of the frame. The bottom and client alignments then share the space
    // between the panel and the grid.
    FindPanel.SetBounds(0, 320, 480, 40);
    FindPanel.SetAlign(alBottom);
    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&FindPanel);
    FindEdit.SetLabelStyle(elsLabel);
    FindEdit.SetLabelWidth(60);
    FindEdit.SetLabelText("بحث");
    FindEdit.SetBounds(8, 8, 300, 24);
    // Each change of the text runs the query again; there is no separate search button.
    FindEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The find edit sits inside the panel, so it is turned around by a call of its own, like the
    // controls on the card's pages.
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(FindPanel, false);
}

TVqeSubPosesForm::~TVqeSubPosesForm() {
    BeforeDestruction();
    // Both callbacks lead back into this form, so they are cleared before its controls are taken
    // off.
    SubPosesGrid.OnDoubleClick = nullptr;
    FindEdit.OnChange = nullptr;
    SubPosesGrid.SetParent(nullptr);
    // Taken off its panel before the panel leaves the form.
    FindEdit.SetParent(nullptr);
    FindPanel.SetParent(nullptr);
}

void TVqeSubPosesForm::DoBuildLinks() {
    // In the links below, the new one passes ID 0, which the dialog takes as an insert, while the
    // edit one passes no ID and works on the current row.
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("جديد", [this](TToolLink*) { EditSubPos(0); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditSubPos(); });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    (void)RegisterToolLink("خيارات النقطه", [this](TToolLink*) { OptionsClick(); });
}

void TVqeSubPosesForm::Reload() {
    // Remembers the position, not the sub-point, so after a change in the rows the cursor may
    // stand on a different one.
    const Integer current = SubPosesGrid.CurRow();
    {
        // Covers the clearing and the filling, and ends with the inner block, before the current
        // row is set again.
        const prmGrids::TUpdateScope update(SubPosesGrid);
        SubPosesGrid.Clear();
        TSQLGather gather{TSQLName("VqePoses")};
        gather.RegisterField(
            {TSQLName("VqposID"), TSQLName("VqposName"), TSQLName("VqposCode"), TSQLName("VqposSuspend")});
        // ?Parent is bound to FID below, so FID must be set before the first Reload.
        gather.FilterCustom(TSQLText::Trusted("\"VqposParent\" = ?Parent"), "and");
        // The find text is looked for in the name and in the code, on top of the parent condition.
        gather.FilterLike({TSQLName("VqposName"), TSQLName("VqposCode")}, FindEdit.Text(), "and");
        // Ordering by ID keeps the rows in a steady order from one reload to the next, which the
        // remembered row number relies on.
        gather.OrderBy = TSQLText::Trusted("\"VqposID\"");
        std::unique_ptr<TkvcSQLCommand> command = vqpcSession()->Transaction()->CreateCommand(gather.MakeSelectSQL().str());
        kvFields::WriteAsInteger(command->Param("Parent"), FID);
        Integer row = 0;
        // Stops when the command has no further row; an empty result never enters the body and
        // leaves the grid clear.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            // Makes sure the row exists and keeps the sub-point's ID in its tag. The edit, delete
            // and options commands read the ID back from there, as no column shows it.
            SubPosesGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("VqposID")));
            // The columns write into the active row, so it is set before the three values; the
            // counter then moves on to the next.
            SubPosesGrid.SetActiveRow(row++);
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("VqposName")));
            CodeCol->SetAsString(kvFields::ReadAsString(command->Field("VqposCode")));
            SuspendCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("VqposSuspend")));
        }
    }
    // Keeps the old position within the new rows: with the cursor on 4 and four rows left it goes
    // to 3, and -1 becomes 0. An empty grid is left alone.
    if (SubPosesGrid.RowCount() > 0) SubPosesGrid.SetCurRow(std::min(std::max(current, 0), SubPosesGrid.RowCount() - 1));
}

void TVqeSubPosesForm::EditSubPos(Int64 vID) {
    // FID becomes the parent of a new sub-point. The list is read again only when the dialog has
    // saved.
    if (VqePosesCard::DoEditSubPos(FID, vID)) Reload();
}

void TVqeSubPosesForm::EditSubPos() {
    const Integer row = SubPosesGrid.CurRow();
    // Without a current row there is nothing to edit; the same check guards the delete and the
    // options.
    if (row < 0 || row >= SubPosesGrid.RowCount()) return;
    EditSubPos(SubPosesGrid.Columns()->GetRowsTag(row));
}

void TVqeSubPosesForm::DeleteClick() {
    const Integer row = SubPosesGrid.CurRow();
    if (row < 0 || row >= SubPosesGrid.RowCount()) return;
    if (!prmEngines::MsgYes("accounts->msgDeleteSelected")) return;
    if (TdasAgent* agent = dasClasses::dasAgent()) {
        // Read before Reload, which clears the rows and their tags.
        const auto id = static_cast<Integer>(SubPosesGrid.Columns()->GetRowsTag(row));
        prmDB::TRExecute(*vqpcSession()->Transaction(), [&] { agent->DeleteVqposSubPos(id); });
    }
    Reload();
}

void TVqeSubPosesForm::OptionsClick() {
    // The options are stored under the sub-point's own ID, not its parent's. The list shows
    // nothing of them, so it is not read again.
    const Integer row = SubPosesGrid.CurRow();
    if (row < 0 || row >= SubPosesGrid.RowCount()) return;
    (void)VqePosesCard::EditPosOptions(static_cast<Integer>(SubPosesGrid.Columns()->GetRowsTag(row)),
                                       NameCol->GetText(row));
}

bool VqePosesCard::DoEditSubPoses(Integer vPos) {
    const TvqpcModal<TVqeSubPosesForm> form;
    // Set before Reload, which selects the sub-points of this parent.
    form->FID = vPos;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->Reload();
    // Tells only how the list was closed. Edits and deletes made in it have been written by then,
    // whatever the result.
    return form->ShowModal() == mrOk;
}

// ---------------------------------------------------------------- the sub-point dialog

TEditVqposSubPosForm::TEditVqposSubPosForm() {
    vqeDialogControls::Frame(*this, "EditVqposSubPosForm", "نقطه فرعيه", 360, 130, true);
    // The two edits share everything but name and label, so one loop places them.
    const std::pair<TprmEdit*, const char*> edits[] = {{&NameEdit, "الاسم"}, {&CodeEdit, "الرمز"}};
    Integer top = 8;
    for (const auto& [edit, label] : edits) {
        edit->SetName(edit == &NameEdit ? "NameEdit" : "CodeEdit");
        edit->SetParent(this);
        edit->SetLabelStyle(elsLabel);
        edit->SetLabelWidth(70);
        edit->SetLabelText(label);
        edit->SetBounds(8, top, 330, 24);
        // The edits take tops 8 and 40, and the check box after the loop gets 72.
        top += 32;
    }
    SuspendChk.SetName("SuspendChk");
    SuspendChk.SetParent(this);
    SuspendChk.SetCaption(_("غير فعال"));
    SuspendChk.SetBounds(8, top, 200, 22);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditVqposSubPosForm::~TEditVqposSubPosForm() {
    BeforeDestruction();
    // As on the card, the member controls leave the form before they are destroyed.
    for (TControl* control : std::initializer_list<TControl*>{&NameEdit, &CodeEdit, &SuspendChk})
        control->SetParent(nullptr);
}

void TEditVqposSubPosForm::Load() {
    // A new sub-point has nothing to look up and starts with empty edits.
    if (FID == 0) return;
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    const TKeyRec info = agent->LookupVqePosInfo(FID);
    NameEdit.SetText(info.Name);
    CodeEdit.SetText(info.Code);
    SuspendChk.SetChecked(info.Hit != 0);
}

bool TEditVqposSubPosForm::CloseQuery() {
    // Only OK is checked; closing in another way passes straight to the base and needs no valid
    // input.
    if (ModalResult() == mrOk) {
        // Returning false keeps the dialog open with what was typed. The name is checked before
        // the code, so just one message appears at a time.
        if (rtl::Trim(NameEdit.Text()).empty()) {
            (void)prmEngines::MsgError(_(VqePosesCard::NoNameMsg));
            return false;
        }
        if (rtl::Trim(CodeEdit.Text()).empty()) {
            (void)prmEngines::MsgError(_(VqePosesCard::NoSubCodeMsg));
            return false;
        }
    }
    return TdasForm::CloseQuery();
}

void TEditVqposSubPosForm::Save() {
    // Throws when nobody is logged in, before anything is written.
    TkvcSQLTransaction& transaction = *vqpcSession()->Transaction();
    prmDB::TRExecute(transaction, [&] {
    // One command serves both cases: a zero FID inserts, any other updates that row. The update
    // does not touch VqposParent, so a sub-point stays under its point.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        FID != 0 ? "update \"VqePoses\" set \"VqposName\" = ?Name, \"VqposCode\" = ?Code, \"VqposSuspend\" = ?Suspend "
                   "where \"VqposID\" = ?ID"
                 : "insert into \"VqePoses\" (\"VqposParent\", \"VqposName\", \"VqposCode\", \"VqposSuspend\") values "
                   "(?Parent, ?Name, ?Code, ?Suspend)");
    // Binds only the parameter the chosen statement has. With FID 0 and FParent 12 the insert gets
    // Parent = 12 and no ID is bound.
    if (FID != 0)
        kvFields::WriteAsInteger(command->Param("ID"), FID);
    else
        kvFields::WriteAsInteger(command->Param("Parent"), FParent);
    kvFields::WriteAsString(command->Param("Name"), NameEdit.Text());
    kvFields::WriteAsString(command->Param("Code"), CodeEdit.Text());
    kvFields::WriteAsBoolean(command->Param("Suspend"), SuspendChk.Checked());
    (void)command->Execute(false);
    });
}

bool VqePosesCard::DoEditSubPos(Integer vParent, Int64 vID) {
    const TvqpcModal<TEditVqposSubPosForm> form;
    // Parent and ID are set before Load, which decides by FID whether there is anything to fetch.
    form->FParent = vParent;
    form->FID = static_cast<Integer>(vID);
    form->UpdateParams(prmClasses::MakeParams());
    form->Load();
    // CloseQuery has already refused an empty name or code, so an OK arriving here carries both.
    // On any other result nothing is written.
    if (form->ShowModal() != mrOk) return false;
    // Reads the controls after the dialog has closed, which works because the form is freed only
    // when this function ends.
    form->Save();
    return true;
}
