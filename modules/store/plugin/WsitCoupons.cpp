/*
 * Manages web site coupons: a card that lists the coupons of one site, dialogs to edit one coupon
 * or create a batch of user coupons, and a second list from which user coupons are activated. Both
 * lists keep the coupon's id as the tag of its row, CurrentID reads it back, and 0 means no coupon
 * throughout. The functions in WsitCoupons create the dialogs, pass in the site or id, and save
 * only after OK; a true answer makes the calling list reload. Lists and single edits run SQL
 * directly, while batches and activation go through the agent.
 */
#include "modules/store/plugin/WsitCoupons.h"

#include "modules/store/stfAgent.h"
#include "modules/store/webElements.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

using prmLangs::_;

namespace {

// Client width of both lists.
constexpr Integer cWcpCardWidth = 760;
// The grid starts below the fields at the top; both lists are 64 + 380 = 444 high.
constexpr Integer cWcpGridTop = 64;
constexpr Integer cWcpGridHeight = 380;
// Length of the code proposed for a new coupon.
constexpr Integer cWcpCodeLength = 12;

// Writes a reference to another record. The controls answer 0 for no choice, which is stored as
// NULL; a real id is stored as it is.
void wcpRef(TkvcSQLCommand& vCommand, const char* vName, Int64 vID) {
    if (vID == 0)
        vCommand.Param(vName)->Clear();
    else
        kvFields::WriteAsInt64(vCommand.Param(vName), vID);
}

// Stores whole days only. The fraction of a TDateTime is the time of day, so 45000.75 is written
// as 45000; a value whose day is 0 counts as no date and becomes NULL.
void wcpDate(TkvcSQLCommand& vCommand, const char* vName, TDateTime vDate) {
    if (std::floor(static_cast<double>(vDate)) == 0)
        vCommand.Param(vName)->Clear();
    else
        kvFields::WriteAsDateTime(vCommand.Param(vName), TDateTime(std::floor(static_cast<double>(vDate))));
}

// Empty or unreadable text gives 0, which the batch dialog refuses as a missing discount.
Currency wcpRate(const std::string& vText) {
    return rtl::StrToCurrDef(rtl::Trim(vText), Currency());
}

// A read-only whole-row list of the card.
void wcpGrid(TWsitCouponsGrid& vGrid, TWinControl* vParent, Integer vWidth) {
    vGrid.SetName("CouponsGrid");
    vGrid.SetParent(vParent);
    vGrid.SetHint(_("المواقع"));
    vGrid.SetRowSelect(true);
    vGrid.SetReadOnly(true);
    vGrid.SetBounds(0, cWcpGridTop, vWidth, cWcpGridHeight);
    vGrid.SetAlign(alBottom);
}


// Adds the named rights that are not there yet, so a right already declared by the base class or
// an earlier call is not created twice.
void wcpPrivileges(TCustomPrivileges* vPrivileges, std::initializer_list<const char*> vNames) {
    if (vPrivileges == nullptr) return;
    for (const char* name : vNames)
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

} // namespace

// ============================================================================
// TWsitCouponsForm
// ============================================================================

TWsitCouponsForm::TWsitCouponsForm() : FCouponsGrid(rtl::New<TWsitCouponsGrid>()), CouponsGrid(*FCouponsGrid) {
    // CouponsGrid is a reference to the object FCouponsGrid holds. Members are initialized in the
    // order of their declaration, so FCouponsGrid has to be declared first.
    SetName("WsitCouponsForm");
    SetCaption(_("متجر الكتروني"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cWcpCardWidth, cWcpGridTop + cWcpGridHeight);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    vqaPlace::Labelled(ShowBox, this, "ShowBox", nullptr, "اظهار", 1, 0);
    vqaPlace::Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 0, 1);
    // The site is shown for information; it is set by SetWebSite and not chosen here.
    WebSitesEdit.SetReadOnly(true);
    WebSitesEdit.SetColor(clBtnFace);
    // Reload uses the position in this box as an index into its list of conditions, so the order
    // here and there must agree.
    for (const auto& [caption, name] :
         {std::pair{"msgAll", "All"}, {"msgActive", "Active"}, {"msgInActive", "InActive"}, {"msgForUser", "ForUser"}})
        (void)ShowBox.Items()->Add(_(caption), name);
    ShowBox.SetItemIndex(0);
    wcpGrid(CouponsGrid, this, cWcpCardWidth);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&CouponsGrid, "IDCol", "#", 50, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "NameCol", "Name", 200, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "CodeCol", "Code", 120, "");
    DepartmentCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "DepartmentCol", "القسم", 200, "");
    // The events are connected after the box and the columns are set up, so a Reload they start
    // finds all the columns it fills.
    FilterEdit.OnChange = [this] { Reload(); };
    ShowBox.OnClick = [this] { Reload(); };
    CouponsGrid.OnDblClick = [this] { EditClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitCouponsForm::~TWsitCouponsForm() {
    BeforeDestruction();
    // The handlers capture this and call Reload or EditClick. They are cut before the controls are
    // detached, so that no late event reaches a form that is being destroyed.
    FilterEdit.OnChange = nullptr;
    ShowBox.OnClick = nullptr;
    CouponsGrid.OnDblClick = nullptr;
    vqaPlace::Detach({&WebSitesEdit, &ShowBox, &FilterEdit, &CouponsGrid});
}

void TWsitCouponsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstfForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The names given here are the ones later asked for with IsAllow.
    wcpPrivileges(vPrivileges, {"Insert", "Update", "Delete", WsitCoupons::RightUserCoupons});
}

// Keeps the site for the query and the dialogs and shows it. It has to come before the first
// Reload, which filters on FWebSite.
void TWsitCouponsForm::SetWebSite(Integer vSite) {
    FWebSite = vSite;
    WebSitesEdit.SetData(vSite);
}

// Empties the grid, then fills it from a query put together from the site, the search text and the
// choice in ShowBox. Without a transaction the list stays empty.
void TWsitCouponsForm::Reload() {
    {
        // A scope of its own ends this update before the early return and before the second one
        // begins further down.
        const prmGrids::TUpdateScope update(CouponsGrid);
        CouponsGrid.Clear();
    }
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    const std::string text = rtl::Trim(FilterEdit.Text());
    // Conditions by position in ShowBox: all, active, inactive and user coupons. The third leaves
    // out user coupons, so an inactive user coupon appears under the first and the last but not
    // there. A missing user flag counts as false.
    static constexpr const char* cShown[] = {"", " and \"WcopIsActive\"",
                                             " and not \"WcopIsActive\" and not coalesce(\"WcopForUser\", false)",
                                             " and coalesce(\"WcopForUser\", false)"};
    // An index of -1, when nothing is selected, becomes 0 and shows all coupons.
    const Integer shown = std::clamp<Integer>(ShowBox.ItemIndex(), 0, 3);
    // Only fixed text is joined into the statement; the site and the search text are passed as
    // parameters. strpos finds the text anywhere in the name and code joined by a space, and upper
    // and lower case differ. The highest ids come first.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        std::string("select \"WcopID\", \"WcopName\", \"WcopCode\", \"WcopForUser\", \"WcopIsActive\", d.\"ElmName\" "
                    "from \"viewWsitCoupons\" left join \"Departments\" d on d.\"ElmID\" = \"WcopDepartment\" where "
                    "\"WcopSite\" = ?Site") +
        (text.empty() ? "" : " and strpos(concat_ws(' ', \"WcopName\", \"WcopCode\"), ?Text) > 0") + cShown[shown] +
        " order by \"WcopID\" desc");
    kvFields::WriteAsInteger(command->Param("Site"), FWebSite);
    // The parameter is in the statement only when there is search text, so it is written under the
    // same condition.
    if (!text.empty()) kvFields::WriteAsString(command->Param("Text"), text);
    const prmGrids::TUpdateScope update(CouponsGrid);
    Integer row = 0;
    // Execute gives the first row, Next each one after it; the loop ends when either fails or Done
    // reports the end.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        CouponsGrid.SetActiveRow(row++);
        // CurrentID reads this tag, so it must be set for every row.
        CouponsGrid.Columns()->SetActiveTag(kvFields::ReadAsInteger(command->Field("WcopID")));
        // The user flag is tested first, so an inactive user coupon still gets the colour of user
        // coupons.
        if (kvFields::ReadAsBoolean(command->Field("WcopForUser")))
            CouponsGrid.Columns()->SetActiveFontColor(WsitCoupons::UserCouponColor);
        else if (!kvFields::ReadAsBoolean(command->Field("WcopIsActive")))
            CouponsGrid.Columns()->SetActiveFontColor(WsitCoupons::InactiveColor);
        IDCol->SetAsInt64(kvFields::ReadAsInteger(command->Field("WcopID")));
        NameCol->SetAsString(kvFields::ReadAsString(command->Field("WcopName")));
        CodeCol->SetAsString(kvFields::ReadAsString(command->Field("WcopCode")));
        // The department comes from a left join, so a coupon without one is still listed.
        DepartmentCol->SetAsString(kvFields::ReadAsString(command->Field("ElmName")));
    }
}

// The id of the current row, or 0 when the grid is empty or no valid row is current.
Integer TWsitCouponsForm::CurrentID() const {
    const Integer row = CouponsGrid.CurRow();
    if (row < 0 || row >= CouponsGrid.RowCount()) return 0;
    return static_cast<Integer>(CouponsGrid.Columns()->GetRowsTag(row));
}

void TWsitCouponsForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    // Links appear only for the rights held. The click methods test the rights again, because a
    // double click on the grid calls EditClick without any link.
    if (IsAllow("Insert")) (void)RegisterToolLink("جديد", [this](TToolLink*) { NewClick(); });
    if (IsAllow("Update")) (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditClick(); });
    if (IsAllow("Delete")) (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    if (IsAllow(WsitCoupons::RightUserCoupons))
        (void)RegisterToolLink("قسائم مستخدمين", [this](TToolLink*) { UserCouponsClick(); });
}

void TWsitCouponsForm::NewClick() {
    if (IsAllow("Insert") && WsitCoupons::DoEditWsitCoupon(FWebSite, 0)) Reload();
}

void TWsitCouponsForm::EditClick() {
    // The test for 0 matters: DoEditWsitCoupon takes the id 0 as a request for a new coupon, so a
    // double click with no row selected would otherwise open an empty dialog.
    if (CurrentID() != 0 && IsAllow("Update") && WsitCoupons::DoEditWsitCoupon(FWebSite, CurrentID())) Reload();
}

void TWsitCouponsForm::DeleteClick() {
    // The id is taken once, before the question, so the coupon deleted is the one that was current
    // when the user clicked.
    const Integer id = CurrentID();
    // Tested from left to right, so the question is put only when a coupon is selected and the
    // right is held.
    if (id == 0 || !IsAllow("Delete") || !prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"WsitCoupons\" where \"WcopID\" = ?ID");
    kvFields::WriteAsInteger(command->Param("ID"), id);
    (void)command->Execute(false);
    Reload();
}

void TWsitCouponsForm::UserCouponsClick() {
    if (IsAllow(WsitCoupons::RightUserCoupons) && WsitCoupons::DoEditUserCoupons(FWebSite)) Reload();
}

// ============================================================================
// The coupon dialogs
// ============================================================================

TWsitCouponFieldsForm::~TWsitCouponFieldsForm() {
    BeforeDestruction();
    // Only the fields shared by both coupon dialogs. The derived destructors run earlier and take
    // off the fields they own themselves.
    vqaPlace::Detach({&NameEdit, &NoteEdit, &DepartmentsEdit, &BarcodeEdit, &MaterialEdit, &MbrGroupsEdit,
                      &FromDateEdit, &ToDateEdit, &DiscountRateEdit});
}

// vRows has to match the number of fields the derived constructor places, since the height is
// worked out from it.
void TWsitCouponFieldsForm::Frame(const char* vName, Integer vRows) {
    vqeDialogControls::Frame(*this, vName, _("قسيمه"), 340, vqaPlace::FirstTop + vqaPlace::RowHeight * vRows, true);
}

namespace {

// The next row of a dialog's one column.
template <class TControlT>
void wcpPlace(TControlT& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer& vRow) {
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, vLabel, 0, vRow++);
}

} // namespace

TEditWsitCouponForm::TEditWsitCouponForm() {
    // One row for each of the 12 fields placed below.
    Frame("EditWsitCouponForm", 12);
    Integer row = 0;
    wcpPlace(CodeEdit, this, "CodeEdit", "الرمز", row);
    wcpPlace(NameEdit, this, "NameEdit", "الاسم", row);
    wcpPlace(NoteEdit, this, "NoteEdit", "ملاحظات", row);
    wcpPlace(DepartmentsEdit, this, "DepartmentsEdit", "القسم", row);
    wcpPlace(UserEdit, this, "UserEdit", "المستخدم", row);
    wcpPlace(WbusGroupEdit, this, "WbusGroupEdit", "مجموعه المستخدمين", row);
    wcpPlace(BarcodeEdit, this, "BarcodeEdit", "الباركود", row);
    wcpPlace(MaterialEdit, this, "MaterialEdit", "الماده", row);
    wcpPlace(MbrGroupsEdit, this, "MbrGroupsEdit", "مجموعه باركود", row);
    wcpPlace(FromDateEdit, this, "FromDateEdit", "من تاريخ", row);
    wcpPlace(ToDateEdit, this, "ToDateEdit", "الى تاريخ", row);
    wcpPlace(DiscountRateEdit, this, "DiscountRateEdit", "نسبه الحسم", row);
    MaterialEdit.SetLeach(lchChilds);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditWsitCouponForm::~TEditWsitCouponForm() {
    BeforeDestruction();
    vqaPlace::Detach({&CodeEdit, &UserEdit, &WbusGroupEdit});
}

// Prepares the dialog for a new coupon when vID is 0, otherwise for the stored one. FID later
// decides in SaveData between insert and update.
void TEditWsitCouponForm::LoadData(Integer vSite, Integer vID) {
    FSite = vSite;
    FID = vID;
    if (vID == 0) {
        // A new coupon gets a random code as a proposal; the field can be edited before saving.
        CodeEdit.SetText(prmStrings::MakeRandomString(cWcpCodeLength));
        return;
    }
    const TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr) return;
    const TWsitCouponsRec coupon = agent->LookupWsitCoupon(vID);
    CodeEdit.SetText(coupon.Code);
    NameEdit.SetText(coupon.Name);
    NoteEdit.SetText(coupon.Note);
    DepartmentsEdit.SetData(coupon.Department);
    UserEdit.SetData(coupon.User);
    WbusGroupEdit.SetData(coupon.UserGroup);
    BarcodeEdit.SetText(coupon.Barcode);
    MaterialEdit.SetData(coupon.Element);
    MbrGroupsEdit.SetData(coupon.MbrGroup);
    FromDateEdit.SetAsDate(coupon.FromDate);
    ToDateEdit.SetAsDate(coupon.ToDate);
    DiscountRateEdit.SetText(rtl::CurrToStr(coupon.DiscountRate));
}

void TEditWsitCouponForm::DoInitCloseValidators(Integer vCloseMode) {
    TWsitCouponFieldsForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The first argument is the condition that refuses the close, here a name of nothing but
    // spaces.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _("يجب ادخال اسم"), vkError, &NameEdit);
    TprmValidateItem::Create(rtl::Trim(CodeEdit.Text()).empty(), _("يجب ادخال رمز"), vkError, &CodeEdit);
}

// Inserts or updates depending on FID and returns the coupon's id. Both statements use the same
// parameter names, so one block of writes below serves both.
Integer TEditWsitCouponForm::SaveData() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    // The site is not in this list, so an update leaves the coupon with the site it was created
    // for.
    static constexpr const char* cSet =
        "\"WcopCode\" = ?Code, \"WcopName\" = ?Name, \"WcopUser\" = ?User, \"WcopUserGroup\" = ?UserGroup, "
        "\"WcopBarcode\" = ?Barcode, \"WcopElement\" = ?Element, \"WcopMbrGroup\" = ?MbrGroup, \"WcopFromDate\" = "
        "?FromDate, \"WcopToDate\" = ?ToDate, \"WcopDiscountRate\" = ?DiscountRate, \"WcopDepartment\" = ?Department, "
        "\"WcopNote\" = ?Note";
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        FID != 0 ? std::string("update \"WsitCoupons\" set ") + cSet + " where \"WcopID\" = ?ID returning \"WcopID\""
                 : "insert into \"WsitCoupons\" (\"WcopSite\", \"WcopCode\", \"WcopName\", \"WcopUser\", "
                   "\"WcopUserGroup\", \"WcopBarcode\", \"WcopElement\", \"WcopMbrGroup\", \"WcopFromDate\", "
                   "\"WcopToDate\", \"WcopDiscountRate\", \"WcopDepartment\", \"WcopNote\") values (?Site, ?Code, "
                   "?Name, ?User, ?UserGroup, ?Barcode, ?Element, ?MbrGroup, ?FromDate, ?ToDate, ?DiscountRate, "
                   "?Department, ?Note) returning \"WcopID\"");
    // ?ID occurs only in the update and ?Site only in the insert, so only the one that exists is
    // written.
    if (FID != 0)
        kvFields::WriteAsInteger(command->Param("ID"), FID);
    else
        wcpRef(*command, "Site", FSite);
    kvFields::WriteAsString(command->Param("Code"), rtl::Trim(CodeEdit.Text()));
    kvFields::WriteAsString(command->Param("Name"), rtl::Trim(NameEdit.Text()));
    kvFields::WriteAsString(command->Param("Note"), NoteEdit.Text());
    kvFields::WriteAsString(command->Param("Barcode"), rtl::Trim(BarcodeEdit.Text()));
    // An empty look-up answers 0 and is stored as NULL, so the coupon is not tied to a user,
    // group, material or department.
    wcpRef(*command, "User", UserEdit.Data());
    wcpRef(*command, "UserGroup", WbusGroupEdit.Data());
    wcpRef(*command, "Element", MaterialEdit.Data());
    wcpRef(*command, "MbrGroup", MbrGroupsEdit.Data());
    wcpRef(*command, "Department", DepartmentsEdit.Data());
    wcpDate(*command, "FromDate", FromDateEdit.AsDate());
    wcpDate(*command, "ToDate", ToDateEdit.AsDate());
    kvFields::WriteAsCurrency(command->Param("DiscountRate"), wcpRate(DiscountRateEdit.Text()));
    // returning hands back the id in the first field. After an insert FID holds the new id; if no
    // row comes back it stays 0, which DoEditWsitCoupon reports as false.
    if (command->Execute(true) && !command->Done()) FID = kvFields::ReadAsInteger(command->Fields()->Items(0));
    return FID;
}

TEditUserCouponsForm::TEditUserCouponsForm() {
    // One row for each of the 10 fields placed below.
    Frame("EditUserCouponsForm", 10);
    Integer row = 0;
    wcpPlace(NameEdit, this, "NameEdit", "الاسم", row);
    wcpPlace(NoteEdit, this, "NoteEdit", "ملاحظات", row);
    wcpPlace(FromDateEdit, this, "FromDateEdit", "من تاريخ", row);
    wcpPlace(ToDateEdit, this, "ToDateEdit", "الى تاريخ", row);
    wcpPlace(DepartmentsEdit, this, "DepartmentsEdit", "القسم", row);
    wcpPlace(BarcodeEdit, this, "BarcodeEdit", "الباركود", row);
    wcpPlace(MaterialEdit, this, "MaterialEdit", "الماده", row);
    wcpPlace(MbrGroupsEdit, this, "MbrGroupsEdit", "مجموعه باركود", row);
    wcpPlace(DiscountRateEdit, this, "DiscountRateEdit", "نسبه الحسم", row);
    wcpPlace(CountEdit, this, "CountEdit", "العدد", row);
    // The number of coupons to create, kept between 1 and 1000 and starting at 1.
    CountEdit.SetMin(1);
    CountEdit.SetMax(1000);
    CountEdit.SetPosition(1);
    MaterialEdit.SetLeach(lchChilds);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditUserCouponsForm::~TEditUserCouponsForm() {
    BeforeDestruction();
    // The other fields belong to TWsitCouponFieldsForm, whose destructor takes them off.
    vqaPlace::Detach({&CountEdit});
}

void TEditUserCouponsForm::DoInitCloseValidators(Integer vCloseMode) {
    TWsitCouponFieldsForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _("يجب ادخال اسم"), vkError, &NameEdit);
    // Unlike the single coupon dialog, this one requires a discount; "abc" reads as 0 and is
    // refused like an empty field.
    TprmValidateItem::Create(wcpRate(DiscountRateEdit.Text()) == Currency(), _("يجب ادخال حسم"), vkError,
                             &DiscountRateEdit);
}

// Fills one record as the pattern for the whole batch and leaves creating the coupons to the
// agent. No code and no user are set here, as a user is chosen on activation.
void TEditUserCouponsForm::SaveData() {
    const TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr) return;
    TWsitCouponsRec coupon;
    coupon.Site = FSite;
    coupon.Name = rtl::Trim(NameEdit.Text());
    coupon.Department = static_cast<Integer>(DepartmentsEdit.Data());
    // Cut to whole days, as wcpDate does for a single coupon.
    coupon.FromDate = TDateTime(std::floor(static_cast<double>(FromDateEdit.AsDate())));
    coupon.ToDate = TDateTime(std::floor(static_cast<double>(ToDateEdit.AsDate())));
    coupon.Barcode = rtl::Trim(BarcodeEdit.Text());
    coupon.Element = static_cast<Integer>(MaterialEdit.Data());
    coupon.MbrGroup = static_cast<Integer>(MbrGroupsEdit.Data());
    coupon.DiscountRate = wcpRate(DiscountRateEdit.Text());
    coupon.Note = NoteEdit.Text();
    agent->CreateUserCoupon(coupon, CountEdit.Position());
}

// ============================================================================
// TWsitUserCouponsForm
// ============================================================================

TWsitUserCouponsForm::TWsitUserCouponsForm()
    : FCouponsGrid(rtl::New<TWsitCouponsGrid>()), CouponsGrid(*FCouponsGrid) {
    SetName("WsitUserCouponsForm");
    SetCaption(_("تفعيل قسائم"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cWcpCardWidth, cWcpGridTop + cWcpGridHeight);
    vqaPlace::Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 0, 0);
    wcpGrid(CouponsGrid, this, cWcpCardWidth);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&CouponsGrid, "IDCol", "#", 50, "");
    SiteCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "SiteCol", "Site", 150, "");
    DepartmentCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "DepartmentCol", "القسم", 150, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "NameCol", "Name", 200, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&CouponsGrid, "CodeCol", "Code", 120, "");
    // Changes to the filter before DoStartUp has set FStarted are ignored, so the list is first
    // read in one place.
    FilterEdit.OnChange = [this] {
        if (FStarted) Reload();
    };
    CouponsGrid.OnDblClick = [this] { ActivateCoupon(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitUserCouponsForm::~TWsitUserCouponsForm() {
    BeforeDestruction();
    // Both handlers capture this, so they are disconnected before the controls are detached.
    FilterEdit.OnChange = nullptr;
    CouponsGrid.OnDblClick = nullptr;
    vqaPlace::Detach({&FilterEdit, &CouponsGrid});
}

void TWsitUserCouponsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstfForm::EnumPrivileges(vSeedItem, vPrivileges);
    wcpPrivileges(vPrivileges, {WsitCoupons::RightActivate});
}

void TWsitUserCouponsForm::DoStartUp() {
    TstfForm::DoStartUp();
    // Set before the first Reload, so from here on the filter field refreshes the list by itself.
    FStarted = true;
    Reload();
    BuildLinks();
}

// Lists the user coupons of all sites, limited by the session's department filter and the search
// text. The grid is emptied first and stays empty without a transaction or a session.
void TWsitUserCouponsForm::Reload() {
    {
        const prmGrids::TUpdateScope update(CouponsGrid);
        CouponsGrid.Clear();
    }
    TkvcSQLTransaction* transaction = GetTransaction();
    TvqeSession* session = vqeSession();
    if (transaction == nullptr || session == nullptr) return;
    const std::string text = rtl::Trim(FilterEdit.Text());
    TSQLGather gather("viewWsitCoupons");
    gather.RegisterField(std::vector<TSQLName>{"WcopID", "WcopName", "WcopCode", "WcopIsActive", "WsitName"});
    gather.RegisterField(TSQLText("d.\"ElmName\""), {});
    gather.RegisterJoin(TSQLText("left join \"WebSites\" on \"WsitID\" = \"WcopSite\""));
    gather.RegisterJoin(TSQLText("left join \"Departments\" d on d.\"ElmID\" = \"WcopDepartment\""));
    // Adds the session's restriction on departments to the query. DoBuildLinks makes the same
    // call, so the counts in the links cover the same departments as the list.
    session->FilterDepartments(gather, TSQLName("WcopDepartment"));
    gather.FilterCustom(TSQLText("\"WcopIsUser\""));
    if (!text.empty())
        gather.FilterCustom(TSQLText("strpos(concat_ws(' ', \"WcopName\", \"WcopCode\", \"WsitName\"), ?Text) > 0"));
    gather.RegisterOrder(std::vector<TSQLName>{"WcopSite", "WcopID"}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    // Written only when the condition with ?Text was added above.
    if (!text.empty()) kvFields::WriteAsString(command->Param("Text"), text);
    const prmGrids::TUpdateScope update(CouponsGrid);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        CouponsGrid.SetActiveRow(row++);
        // The id that CurrentID reads back for ActivateCoupon.
        CouponsGrid.Columns()->SetActiveTag(kvFields::ReadAsInteger(command->Field("WcopID")));
        IDCol->SetAsInt64(kvFields::ReadAsInteger(command->Field("WcopID")));
        SiteCol->SetAsString(kvFields::ReadAsString(command->Field("WsitName")));
        DepartmentCol->SetAsString(kvFields::ReadAsString(command->Field("ElmName")));
        NameCol->SetAsString(kvFields::ReadAsString(command->Field("WcopName")));
        CodeCol->SetAsString(kvFields::ReadAsString(command->Field("WcopCode")));
    }
}

// Works like the method of the same name in the other list: 0 when there is no valid current row.
Integer TWsitUserCouponsForm::CurrentID() const {
    const Integer row = CouponsGrid.CurRow();
    if (row < 0 || row >= CouponsGrid.RowCount()) return 0;
    return static_cast<Integer>(CouponsGrid.Columns()->GetRowsTag(row));
}

// Builds the tool links, then one filter link for each pair of site and coupon name with the
// number of its user coupons, the largest groups first. Without a transaction or session only the
// fixed links are there.
void TWsitUserCouponsForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) {
        // Reads the counts in the links again as well as the rows.
        BuildLinks();
        Reload();
    });
    if (IsAllow(WsitCoupons::RightActivate)) (void)RegisterToolLink("تفعيل", [this](TToolLink*) { ActivateCoupon(); });
    (void)RegisterToolLabel("تصفيه");
    // The positions in this list serve as the tags of the links, so it starts empty each time they
    // are built.
    FUserCoupons.clear();
    TkvcSQLTransaction* transaction = GetTransaction();
    TvqeSession* session = vqeSession();
    if (transaction == nullptr || session == nullptr) return;
    TSQLGather gather("viewWsitCoupons");
    gather.RegisterField(std::vector<TSQLName>{"WsitName", "WcopName"});
    gather.RegisterField(TSQLText("count(*) \"WcopCount\""), {});
    gather.RegisterJoin(TSQLText("left join \"WebSites\" on \"WsitID\" = \"WcopSite\""));
    session->FilterDepartments(gather, TSQLName("WcopDepartment"));
    gather.FilterCustom(TSQLText("\"WcopIsUser\""));
    // Grouped by site and name, so a name used on two sites gives two links and two equal entries
    // in FUserCoupons.
    gather.RegisterGroup(std::vector<TSQLName>{"WsitName", "WcopName"});
    gather.RegisterOrder(TSQLText("count(*) desc, \"WsitName\", \"WcopName\""), {}, false);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // Taken before push_back, so it is the position the name is about to get: the first name
        // gets 0. FilterLinkClick finds the name again by this number.
        const Integer index = static_cast<Integer>(FUserCoupons.size());
        const std::string name = kvFields::ReadAsString(command->Field("WcopName"));
        FUserCoupons.push_back(name);
        (void)RegisterToolLink(rtl::Format("%d – %s [%s]", {kvFields::ReadAsInteger(command->Field("WcopCount")), name,
                                                            kvFields::ReadAsString(command->Field("WsitName"))}) +
                                   "{$t-}",
                               [this](TToolLink* vLink) { FilterLinkClick(static_cast<Integer>(vLink->Tag())); }, index);
    }
}

// Only puts the name into the filter field; the list follows through FilterEdit.OnChange. An index
// outside the list clears the filter instead of reading past its end.
void TWsitUserCouponsForm::FilterLinkClick(Integer vIndex) {
    FilterEdit.SetText(vIndex >= 0 && vIndex < static_cast<Integer>(FUserCoupons.size())
                           ? FUserCoupons[static_cast<size_t>(vIndex)]
                           : std::string());
}

void TWsitUserCouponsForm::ActivateCoupon() {
    // Reached by link and by double click, so the right is tested here again. The list is read
    // again only if the dialog was accepted.
    if (CurrentID() != 0 && IsAllow(WsitCoupons::RightActivate) && WsitCoupons::DoActivateCoupon(CurrentID()))
        Reload();
}

// ============================================================================
// TActivateCouponsForm
// ============================================================================

TActivateCouponsForm::TActivateCouponsForm() {
    vqeDialogControls::Frame(*this, "ActivateCouponsForm", _("قسيمه"), 340,
                             vqaPlace::FirstTop + vqaPlace::RowHeight * 9, true);
    Integer row = 0;
    wcpPlace(UserEdit, this, "UserEdit", "المستخدم", row);
    wcpPlace(WebSitesEdit, this, "WebSitesEdit", "الموقع", row);
    wcpPlace(CodeEdit, this, "CodeEdit", "الرمز", row);
    wcpPlace(NameEdit, this, "NameEdit", "الاسم", row);
    wcpPlace(NoteEdit, this, "NoteEdit", "ملاحظات", row);
    wcpPlace(BarcodeEdit, this, "BarcodeEdit", "الباركود", row);
    wcpPlace(MaterialEdit, this, "MaterialEdit", "الماده", row);
    wcpPlace(MbrGroupsEdit, this, "MbrGroupsEdit", "مجموعه باركود", row);
    wcpPlace(DiscountRateEdit, this, "DiscountRateEdit", "نسبه الحسم", row);
    // All fields but the user are for display; the user is the one thing chosen on activation.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&WebSitesEdit, &CodeEdit, &NameEdit, &NoteEdit,
                                                                      &BarcodeEdit, &MaterialEdit, &MbrGroupsEdit,
                                                                      &DiscountRateEdit}) {
        edit->SetReadOnly(true);
        edit->SetColor(clBtnFace);
    }
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TActivateCouponsForm::~TActivateCouponsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&UserEdit, &WebSitesEdit, &CodeEdit, &NameEdit, &NoteEdit, &BarcodeEdit, &MaterialEdit,
                      &MbrGroupsEdit, &DiscountRateEdit});
}

// Shows the coupon and keeps its id for SaveData. The answer is false without an agent, for the id
// 0, or when the look-up gives a record whose ID is 0; the caller must then not show the dialog.
bool TActivateCouponsForm::LoadData(Integer vID) {
    const TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr || vID == 0) return false;
    const TWsitCouponsRec coupon = agent->LookupWsitCoupon(vID);
    if (coupon.ID == 0) return false;
    FID = coupon.ID;
    WebSitesEdit.SetData(coupon.Site);
    CodeEdit.SetText(coupon.Code);
    NameEdit.SetText(coupon.Name);
    BarcodeEdit.SetText(coupon.Barcode);
    MaterialEdit.SetData(coupon.Element);
    MbrGroupsEdit.SetData(coupon.MbrGroup);
    DiscountRateEdit.SetText(rtl::CurrToStr(coupon.DiscountRate));
    // Starts without a user, so the validator refuses OK until one is chosen.
    UserEdit.SetData(0);
    return true;
}

void TActivateCouponsForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(UserEdit.Data() == 0, _("يجب ادخال المستخدم"), vkError, &UserEdit);
}

// Passes on only the coupon's id and the chosen user; the fields shown for information are not
// written back.
void TActivateCouponsForm::SaveData() {
    if (const TstfAgent* agent = stfClasses::stfAgent())
        (void)agent->ActivateUserCoupon(FID, static_cast<Integer>(UserEdit.Data()));
}

// ============================================================================

namespace WsitCoupons {

void DoEditWsitCoupons(Integer vSite) {
    if (vSite == 0) return;
    auto* form = TprmForm::CreateModal<TWsitCouponsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // The site has to be set before Reload, which lists only that site's coupons.
    form->SetWebSite(vSite);
    form->Reload();
    form->BuildLinks();
    (void)form->ShowModal();
}

// vID 0 opens the dialog for a new coupon. True needs both OK and an id from SaveData, so a caller
// does not reload after a cancel or an insert that gave no row.
bool DoEditWsitCoupon(Integer vSite, Integer vID) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TEditWsitCouponForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vSite, vID);
    if (form->ShowModal() != mrOk) return false;
    return form->SaveData() != 0;
}

bool DoEditUserCoupons(Integer vSite) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TEditUserCouponsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // SaveData copies this site into the pattern record, so it is set before the dialog is shown.
    form->SetSite(vSite);
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

bool DoActivateCoupon(Integer vID) {
    if (vID == 0) return false;
    auto* form = TprmForm::CreateModal<TActivateCouponsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    if (!form->LoadData(vID)) {
        // The form has been created but will not be shown, so it is released here by hand.
        Application()->ReleaseForm(form);
        return false;
    }
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

void RegisterSeed(TSeedItems* vSeeds) {
    // A second call finds the seed by its name and leaves it as it is.
    if (vSeeds == nullptr || vSeeds->Find(UserCouponsSeed) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, UserCouponsSeed,
                                                      TprmFormSeed::FormClassOf<TWsitUserCouponsForm>());
    seed->SetCaption("تفعيل قسائم");
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
}

} // namespace WsitCoupons
