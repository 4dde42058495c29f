/*
 * Builds the clinic, clinic group, doctor and patient cards and two grid screens, and runs the
 * link and cancel actions that the clinic, doctor and patient cards offer as tool links.
 * Constructors place controls bound to view fields, and InitDBInfo then names the view, key and
 * look-up the inherited form works with. A link or cancel click goes through medCards::LinkElement
 * or CancelElement, which check the state, ask for confirmation, call the medical agent and move
 * the card only after a successful write. The grid screens have no such links: they save their
 * rows from ValidateClose. Each destructor detaches the controls its class owns, because those
 * members are destroyed before the form base.
 */
#include "modules/medical/plugin/medCards.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqDBCtrls.h"

#include "framework/objects/prmClassesMsgBox.h"
#include "framework/sql/prmSQL.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <exception>
#include <functional>
#include <memory>

namespace {

constexpr Integer cClinicsCardWidth = 660;
// Used for the clinics' card alone; the groups' card, which stops at the two shared rows, takes
// vqaPlace::SmallCardHeight instead.
constexpr Integer cClinicsCardHeight = 360;

} // namespace

// Fills rows 0 and 1 of a two-column layout; the last two arguments of Labelled are column and
// row, so a derived card adds its own fields from row 2 on. Mirroring is left to the derived
// constructors, since it has to follow the last placed control.
TmedClinicsCardBase::TmedClinicsCardBase(const char* vName, const char* vCaption, bool vBooks) : FBooks(vBooks) {
    SetName(vName);
    SetCaption(prmLangs::_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 1, 0);
    vqaPlace::Labelled(IndexEdit, this, "IndexEdit", "ClncIndex", "الترتيب", 0, 1);
    vqaPlace::Labelled(ColorBox, this, "ColorBox", "ClncColor", "اللون", 1, 1);
    SetClientSize(cClinicsCardWidth, vBooks ? vqaPlace::SmallCardHeight : cClinicsCardHeight);
}

TmedClinicsCardBase::~TmedClinicsCardBase() {
    BeforeDestruction();
    // The four edits are members of this class and die before the TmedDBForm part does, so they
    // leave the form here, while both sides still exist.
    vqaPlace::Detach({&NameEdit, &CodeEdit, &IndexEdit, &ColorBox});
}

void TmedClinicsCardBase::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "viewClinics";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    // Copied to a local so that the stored function holds the value itself and not a pointer to
    // this card.
    const bool books = FBooks;
    Info.FindEditClass = [books] {
        auto edit = std::make_unique<TmedClinicsEdit>();
        // The search offers the same kind of record the card shows: books for the groups' card,
        // leaves for the clinics' card.
        edit->SetLeach(books ? lchParents : lchChilds);
        return std::unique_ptr<TprmLookupEdit>(std::move(edit));
    };
    Info.NameEdit = &NameEdit;
}

// Adds the kind filter to the inherited navigation query, so that stepping through records from a
// clinic does not land on a group, or the reverse. The filter has to agree with the look-up set in
// InitDBInfo.
void TmedClinicsCardBase::DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) {
    TmedDBForm::DoGatherIDSQL(vGather, vWay);
    const TSQLText book = vGather.DBName(TSQLName("ElmIsBook"));
    // A null ElmIsBook counts as a leaf: coalesce gives false, so the row fails the groups' filter
    // and passes the clinics' one. Without coalesce, "not null" would be null and such a row would
    // appear on neither card.
    if (FBooks)
        vGather.FilterCustom("coalesce(%s, false)", {book}, "and");
    else
        vGather.FilterCustom("not coalesce(%s, false)", {book}, "and");
}

TClinicsCardForm::TClinicsCardForm() : TmedClinicsCardBase("ClinicsCardForm", "العيادات", false) {
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "التصنيف", 0, 2);
    // A clinic's parent is picked among the books, while the check-up service below is picked
    // among the leaves.
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(SrvGroupEdit, this, "SrvGroupEdit", "ClncSrvGroup", "المعالجات", 1, 2);
    vqaPlace::Labelled(DrGroupEdit, this, "DrGroupEdit", "ClncDrGroup", "مجموعه الاطباء", 0, 3);
    vqaPlace::Labelled(CheckupEdit, this, "CheckupEdit", "ClncSrvCheckup", "خدمه الكشف", 1, 3);
    CheckupEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ChartBox, this, "ChartBox", "ClncChart", "المخطط", 0, 4);
    ChartBox.CreateRuntimeItems();
    vqaPlace::Labelled(TemplateEdit, this, "TemplateEdit", "ClncHTMLTemplate", "نموذج النداء", 1, 4);
    vqaPlace::Labelled(DepartmentEdit, this, "DepartmentEdit", "ElmDepartment", "القسم", 0, 5);
    // Runs last, when the base's controls and this card's are all in place and the base
    // constructor has set the reading direction passed here.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TClinicsCardForm::~TClinicsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ParentEdit, &SrvGroupEdit, &DrGroupEdit, &CheckupEdit, &ChartBox, &TemplateEdit,
                      &DepartmentEdit});
}

bool TClinicsCardForm::LinkSubAccountClick() {
    return medCards::LinkElement(
        *this,
        [] {
            // The edit keeps the two names as plain pointers and does not copy the text, so they
            // must outlive it; string literals do. They end up in the SQL of FilterUnlinked as
            // table and key column.
            return std::unique_ptr<TprmLookupEdit>(
                std::make_unique<TmedUnlinkedEdit<TvqaSubAccountsEdit>>("Clinics", "ClncID"));
        },
        "medicals->msgInsertClinic", [](TmedAgent& vAgent, Integer vElement) { return vAgent.InsertClinic(vElement); });
}

// Supplies the message and the agent call; the checks, the confirmation and the move to another
// record are in CancelElement.
bool TClinicsCardForm::CancelClick() {
    return medCards::CancelElement(*this, "medicals->msgCancelClinic", [](TmedAgent& vAgent, Integer vElement) {
        return vAgent.RemoveClinic(vElement);
    });
}

void TClinicsCardForm::DoBuildLinks(TprmDBState State) {
    TmedClinicsCardBase::DoBuildLinks(State);
    // Both links are registered in every state, with this flag as their last argument. LinkElement
    // and CancelElement test for dbsBrowse again, so a click that arrives in another state changes
    // nothing.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel(prmLangs::_("ادوات"));
    (void)RegisterToolLink(prmLangs::_("ربط حساب ثانوي"), [this](TToolLink*) { (void)LinkSubAccountClick(); },
                           Int64(0), browsing);
    (void)RegisterToolLink(prmLangs::_("الغاء عياده"), [this](TToolLink*) { (void)CancelClick(); }, Int64(0),
                           browsing);
}

TBookClinicsCardForm::TBookClinicsCardForm() : TmedClinicsCardBase("BookClinicsCardForm", "تصنيف العيادات", true) {
    IsBookChk.SetName("IsBookChk");
    IsBookChk.SetParent(this);
    // Although hidden, the box is bound to ElmIsBook, and its checked state is what marks the
    // record as a group.
    IsBookChk.SetFieldText("ElmIsBook");
    IsBookChk.SetVisible(false);
    IsBookChk.SetChecked(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TBookClinicsCardForm::~TBookClinicsCardForm() {
    BeforeDestruction();
    // This box was placed without Labelled, so it is taken off its parent directly.
    IsBookChk.SetParent(nullptr);
}

void TBookClinicsCardForm::DoClearData(TprmDBAction vAction, bool vKeepControls) {
    TmedClinicsCardBase::DoClearData(vAction, vKeepControls);
    // Must follow the inherited clear, so that the box ends up checked whatever that clear did to
    // it.
    IsBookChk.SetChecked(true);
}

// ---- account cards ----------------------------------------------------------------------------

namespace {

constexpr Integer cAccountCardWidth = 660;
constexpr Integer cAccountCardGrid = 200;

// The patients card's side column holds three groups of links (options,
// tools, attachments): its grid is taller, so that the last link shows whole.
constexpr Integer cPatientsCardGrid = cAccountCardGrid + 64;

// The height of a card of vRows rows and its descriptors grid.
constexpr Integer AccountCardHeight(Integer vRows, Integer vGrid = cAccountCardGrid) {
    // The part before vGrid is the grid's top as PlaceDescriptors computes it, so the grid ends
    // exactly at the card's lower edge. With 3 rows and the default grid the height is FirstTop +
    // 3 * RowHeight + 204. Change both expressions together.
    return vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 4 + vGrid;
}

// vRows is the number of field rows already used, counted from row 0: a card whose last field is
// in row 2 passes 3. A caller that gives its own vHeight must pass the same value to
// AccountCardHeight.
void PlaceDescriptors(TprmCustomGrid& vGrid, TWinControl* vParent, Integer vRows, Integer vHeight = cAccountCardGrid) {
    vGrid.SetName("DescriptorsGrid");
    vGrid.SetParent(vParent);
    vGrid.SetHint(prmLangs::_("الواصفات"));
    vGrid.SetBounds(0, vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 4, cAccountCardWidth, vHeight);
}

} // namespace

void medCards::FilterUnlinked(TSQLGather& vGather, const char* vTable, const char* vKey) {
    // Books are left out; an element whose ElmIsBook is null is treated as a leaf and stays.
    vGather.FilterCustom("not coalesce(%s, false)", {vGather.DBName(TSQLName("ElmIsBook"))}, "and");
    // For a doctor this keeps elements whose ElmID is not in (select DrID from Doctors). The key
    // column must hold no nulls: in SQL, "not in" over a list containing a null is never true, and
    // the look-up would offer nothing.
    vGather.FilterCustom("%s not in (select %s from %s)",
                         {vGather.DBName(TSQLName("ElmID")), prmSQL::GDBName(TSQLName(vKey)),
                          prmSQL::GDBName(TSQLName(vTable))},
                         "and");
}

namespace {

// vWrite's answer; a database error shown, then false.
bool mcWrite(const std::function<bool(TmedAgent&, Integer)>& vWrite, TmedAgent& vAgent, Integer vElement) {
    // A false answer from vWrite and a thrown error look the same to the caller; the difference is
    // that a message is shown here for the error. Anything not derived from std::exception passes
    // through.
    try {
        return vWrite(vAgent, vElement);
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
}

} // namespace

bool medCards::LinkElement(TmedDBForm& vCard, const TprmLookupEditClass& vEdit, const char* vConfirm,
                           const std::function<bool(TmedAgent&, Integer)>& vInsert) {
    TmedAgent* agent = medClasses::medAgent();
    // Without an agent, or while the card is not browsing, the call ends silently before any
    // look-up opens.
    if (agent == nullptr || vCard.DBState() != dbsBrowse) return false;
    Int64 element = 0;
    (void)vqDBCtrls::GetEditData(vEdit, element, &vCard, lchChilds);
    // Zero is the starting value and means nothing was picked. It is tested first, so the user is
    // not asked to confirm an empty choice.
    if (element == 0 || !prmClasses::MsgBox()->MsgOk(prmLangs::_(vConfirm))) return false;
    if (!mcWrite(vInsert, *agent, static_cast<Integer>(element))) return false;
    // Reached only after a successful write, so a refusal or an error leaves the card on its
    // current record.
    vCard.SetID(element);
    return true;
}

bool medCards::CancelElement(TmedDBForm& vCard, const char* vConfirm,
                             const std::function<bool(TmedAgent&, Integer)>& vRemove) {
    TmedAgent* agent = medClasses::medAgent();
    // An ID of 0 means there is no loaded record whose row could be removed.
    if (agent == nullptr || vCard.DBState() != dbsBrowse || vCard.ID() == 0) return false;
    if (!prmClasses::MsgBox()->MsgOk(prmLangs::_(vConfirm))) return false;
    if (!mcWrite(vRemove, *agent, static_cast<Integer>(vCard.ID()))) return false;
    // Comes after the write because the row to remove is taken from the card's current ID, which
    // this move changes.
    vCard.GoToID(iwDelete);
    return true;
}

void TmedUnlinkedAccountsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaAccountsEdit::DoGatherSQL(vGather);
    // Added after the inherited query is gathered; both conditions are joined with "and", so they
    // narrow the accounts' own selection and do not replace it.
    medCards::FilterUnlinked(vGather, FTable, FKey);
}

// Does not place NameEdit and CodeEdit, because the derived cards put the name in different
// columns. MedTable, BookEdit and the other pure virtuals must not be called from here: the
// derived part does not exist yet.
TmedAccountCardBase::TmedAccountCardBase(const char* vName, const char* vCaption) {
    SetName(vName);
    SetCaption(prmLangs::_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
}

TmedAccountCardBase::~TmedAccountCardBase() {
    BeforeDestruction();
    // Detaches just the two edits declared in this class; the derived destructors have already run
    // and detached their own.
    vqaPlace::Detach({&NameEdit, &CodeEdit});
}

// Reaches the derived card's parent look-up through BookEdit. Loading record 57 on the doctors'
// card, for example, sets AccParentEdit.Element to 57.
void TmedAccountCardBase::DoLoadID(Int64 vID) {
    TmedDBForm::DoLoadID(vID);
    // The record is not offered as its own book.
    BookEdit().Element = static_cast<Integer>(vID);
}

bool TmedAccountCardBase::LinkAccountClick() {
    // Both names are read before the call and captured by value, so the function that creates the
    // look-up does not depend on this card. They are stored as pointers further on, so an override
    // of MedTable or MedKey must return text that stays alive, such as a literal.
    const char* table = MedTable();
    const char* key = MedKey();
    return medCards::LinkElement(
        *this,
        [table, key] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedUnlinkedAccountsEdit>(table, key)); },
        InsertMsg(), [this](TmedAgent& vAgent, Integer vAccount) { return InsertRow(vAgent, vAccount); });
}

bool TmedAccountCardBase::CancelClick() {
    // The agent call goes through the virtual RemoveRow, so one implementation serves doctors and
    // patients. Capturing this is fine because CancelElement uses the function during the call and
    // does not keep it.
    return medCards::CancelElement(*this, CancelMsg(),
                                   [this](TmedAgent& vAgent, Integer vAccount) { return RemoveRow(vAgent, vAccount); });
}

// The DescriptorsGrid reference is bound to the object FDescriptorsGrid owns. Members are
// initialised in declaration order, so the pointer must stay declared before the reference in the
// class.
TDoctorsCardForm::TDoctorsCardForm()
    : TmedAccountCardBase("DoctorsCardForm", "بطاقة طبيب"), FDescriptorsGrid(rtl::New<TmedDrDescriptorsGrid>()),
      DescriptorsGrid(*FDescriptorsGrid) {
    vqaPlace::Labelled(AccParentEdit, this, "AccParentEdit", "ElmParent", "الدفتر", 0, 0);
    AccParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 1, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "DrBranch", "الفرع", 1, 1);
    vqaPlace::Labelled(PteGroupEdit, this, "PteGroupEdit", "DrPteGroup", "واصفات المعالجه", 0, 2);
    // Rows 0 to 2 hold fields, so the grid starts below three rows; the client height on the next
    // line is computed from the same count.
    PlaceDescriptors(DescriptorsGrid, this, 3);
    SetClientSize(cAccountCardWidth, AccountCardHeight(3));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDoctorsCardForm::~TDoctorsCardForm() {
    BeforeDestruction();
    // The grid is owned by FDescriptorsGrid, which frees it after this body ends, so it has to
    // leave the form here.
    vqaPlace::Detach({&AccParentEdit, &BranchEdit, &PteGroupEdit, &DescriptorsGrid});
}

void TDoctorsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "viewDoctors";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    // Searching uses the doctors' look-up, while the parent field uses the accounts' look-up
    // restricted to books.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedDoctorsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &AccParentEdit;
}

void TDoctorsCardForm::InitPostValidators() {
    TmedAccountCardBase::InitPostValidators();
    // The grid adds its own checks after the form's, so that a post covers the descriptors as well
    // as the fields.
    DescriptorsGrid.InitPostValidators();
}

void TDoctorsCardForm::DoBuildLinks(TprmDBState State) {
    TmedAccountCardBase::DoBuildLinks(State);
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel(prmLangs::_("ادوات"));
    (void)RegisterToolLink(prmLangs::_("ربط حساب"), [this](TToolLink*) { (void)LinkAccountClick(); }, Int64(0),
                           browsing);
    // The cancel the patients' and clinics' cards offer too.
    (void)RegisterToolLink(prmLangs::_("الغاء طبيب"), [this](TToolLink*) { (void)CancelClick(); }, Int64(0),
                           browsing);
}

// As on the doctors' card, the owning pointer must be declared before the reference that is bound
// to its object.
TPatientsCardForm::TPatientsCardForm()
    : TmedAccountCardBase("PatientsCardForm", "المرضى"), FDescriptorsGrid(rtl::New<TmedPntDescriptorsGrid>()),
      DescriptorsGrid(*FDescriptorsGrid) {
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 1, 0);
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(BirthdayEdit, this, "BirthdayEdit", "PntBirthday", "تاريخ الميلاد", 1, 1);
    vqaPlace::Labelled(ClassEdit, this, "ClassEdit", "PntMtsClass", "الفئة", 0, 2);
    vqaPlace::Labelled(DiscountRateEdit, this, "DiscountRateEdit", "PntDiscountRate", "نسبة الحسم", 1, 2);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 0, 3);
    // The check box takes row 3, hence 4 rows here. The taller grid height is passed both here and
    // to AccountCardHeight; changing one alone would cut the grid off or leave a gap.
    PlaceDescriptors(DescriptorsGrid, this, 4, cPatientsCardGrid);
    SetClientSize(cAccountCardWidth, AccountCardHeight(4, cPatientsCardGrid));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TPatientsCardForm::~TPatientsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ParentEdit, &BirthdayEdit, &ClassEdit, &DiscountRateEdit, &IsBookChk, &DescriptorsGrid});
}

void TPatientsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "viewPatients";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedPatientsEdit>()); };
    Info.NameEdit = &NameEdit;
}

void TPatientsCardForm::InitPostValidators() {
    TmedAccountCardBase::InitPostValidators();
    DescriptorsGrid.InitPostValidators();
}

void TPatientsCardForm::DoBuildLinks(TprmDBState State) {
    TmedAccountCardBase::DoBuildLinks(State);
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel(prmLangs::_("ادوات"));
    (void)RegisterToolLink(prmLangs::_("ربط حساب"), [this](TToolLink*) { (void)LinkAccountClick(); }, Int64(0),
                           browsing);
    (void)RegisterToolLink(prmLangs::_("الغاء مريض"), [this](TToolLink*) { (void)CancelClick(); }, Int64(0),
                           browsing);
    (void)RegisterToolLink(prmLangs::_("تعديل البصمه"), [this](TToolLink*) { EditFingersClick(); }, Int64(0),
                           browsing);
    (void)RegisterToolLabel(prmLangs::_("مرفقات"));
    // The privilege names tested here and below must match, letter for letter, those created in
    // EnumPrivileges. They are read while the links are built, so a denied link is not registered
    // at all.
    if (IsAllow("Attachments"))
        (void)RegisterToolLink(prmLangs::_("المرفقات"), [this](TToolLink*) { ManageElmAttachments(nullptr); }, Int64(0),
                               browsing);
    if (IsAllow("ImportAttachments"))
        (void)RegisterToolLink(prmLangs::_("استيراد المرفقات"), [this](TToolLink*) { ImportElmAttachments(nullptr); },
                               Int64(0), browsing);
}

void TPatientsCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedAccountCardBase::EnumPrivileges(vSeedItem, vPrivileges);
    // The inherited call is made even with a null collection; what follows needs a real one to add
    // items to.
    if (vPrivileges == nullptr) return;
    vPrivileges->CreateItems({"Attachments", "ImportAttachments"});
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

// ---- users' options ---------------------------------------------------------------------------

TmedUserOptionsForm::TmedUserOptionsForm()
    : FGrid(rtl::New<TmedUserOptionsGrid>()), UserOptionsGrid(*FGrid) {
    SetName("medUserOptionsForm");
    SetCaption(prmLangs::_("خيارات المستخدمين"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(780, 400);
    UserOptionsGrid.SetName("UserOptionsGrid");
    UserOptionsGrid.SetParent(this);
    // The grid fills the whole client area, so it needs no bounds of its own.
    UserOptionsGrid.SetAlign(alClient);
    UserOptionsGrid.SetRows(9999);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TmedUserOptionsForm::~TmedUserOptionsForm() {
    BeforeDestruction();
    UserOptionsGrid.SetParent(nullptr);
}

void TmedUserOptionsForm::DoStartUp() {
    TmedForm::DoStartUp();
    // Rows are loaded at start-up, after the inherited steps; constructing the form alone reads
    // nothing.
    UserOptionsGrid.ReadData(nullptr);
}

bool TmedUserOptionsForm::ValidateClose(Integer vCloseMode) {
    if (!TmedForm::ValidateClose(vCloseMode)) return false;
    // Without changes nothing is written, so merely looking at the options cannot lead to a
    // refusal on closing.
    if (!UserOptionsGrid.Modified()) return true;
    try {
        UserOptionsGrid.WriteData(nullptr);
    } catch (const std::exception& error) {
        // The error is shown and the screen still closes, dropping the unsaved changes.
        // TDrSrvLimitsForm differs: there a failed save keeps the screen open.
        prmClasses::MsgBox()->MsgError(error.what());
    }
    return true;
}

// ---- doctors' price limits --------------------------------------------------------------------

TDrSrvLimitsForm::TDrSrvLimitsForm() : FGrid(rtl::New<TDrSrvLimitsGrid>()), DrSrvLimitsGrid(*FGrid) {
    SetName("DrSrvLimitsForm");
    SetCaption(prmLangs::_("اسعار مواد الحساب"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(660, 400);
    // The null field name leaves this look-up unbound: it selects whose limits the grid shows and
    // is not itself stored.
    vqaPlace::Labelled(DoctorsEdit, this, "DoctorsEdit", nullptr, "الطبيب", 0, 0);
    DoctorsEdit.SetLeach(lchChilds);
    DrSrvLimitsGrid.SetName("DrSrvLimitsGrid");
    DrSrvLimitsGrid.SetParent(this);
    DrSrvLimitsGrid.SetHint(prmLangs::_("الخدمات"));
    DrSrvLimitsGrid.SetRows(9999);
    // The grid starts 4 below the single field row. RowHeight cancels out of its lower edge, which
    // lies at FirstTop + 4 + 400 - 12, that is FirstTop + 392. The figures 660 and 400 repeat the
    // client size set above and must change with it.
    DrSrvLimitsGrid.SetBounds(0, vqaPlace::FirstTop + vqaPlace::RowHeight + 4, 660, 400 - vqaPlace::RowHeight - 12);
    // The choice of a doctor is the one thing that drives the grid; SetDoctor both saves the rows
    // of the doctor being left and shows those of the new one.
    DoctorsEdit.OnDataChanged = [this] { DrSrvLimitsGrid.SetDoctor(static_cast<Integer>(DoctorsEdit.Data())); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDrSrvLimitsForm::~TDrSrvLimitsForm() {
    BeforeDestruction();
    // The handler captures this and uses the grid, so it is cleared before the controls are
    // detached; a change raised during the teardown then has nothing to call.
    DoctorsEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&DoctorsEdit, &DrSrvLimitsGrid});
}

bool TDrSrvLimitsForm::ValidateClose(Integer vCloseMode) {
    if (!TmedForm::ValidateClose(vCloseMode)) return false;
    // The rows of the doctor last shown are saved; a refused save keeps the screen.
    try {
        // Moving to doctor 0 takes the same path as choosing another doctor, so the rows still on
        // screen are saved without a separate write call.
        DrSrvLimitsGrid.SetDoctor(0);
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
    return true;
}
