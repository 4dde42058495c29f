// The cards of the medical tables (unit medCards): the treatment kinds, the
// service bill states, the organs, the patients' entries register and the
// treatment courses.

#include "modules/medical/plugin/medCards.h"

#include "modules/medical/medClassesKinds.h"
#include "modules/medical/medConsts.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

namespace {

// Shared by all the cards here. The grids below the rows take their widths from it too, so a
// change here also moves the line where two grids meet.
constexpr Integer cTablesCardWidth = 660;
// Height of the grid under the rows. It goes both into the grid's bounds and into the client
// height, so the two stay equal.
constexpr Integer cTablesCardGrid = 160;

// The height of a card of vRows rows (and a grid below them).
constexpr Integer TablesCardHeight(Integer vRows, Integer vGrid = 0) {
    // With vGrid at 0 the result serves as the top of a grid placed under the rows.
    // TablesCardHeight(4) is where such a grid starts, and TablesCardHeight(4, 160) is a client
    // height that ends exactly at the bottom of that grid, 160 high.
    return vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 4 + vGrid;
}

// The common opening of the card constructors. It has to run before MirrorForReading, which is
// given the form's BiDiMode, and that mode is set here. vCaption is passed through the
// translation, while vName stays as it is.
void TablesCardStart(TmedDBForm& vForm, const char* vName, const char* vCaption) {
    vForm.SetName(vName);
    vForm.SetCaption(prmLangs::_(vCaption));
    // Without an application object the form keeps the mode it already has.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
}

} // namespace

// ---- names cards --------------------------------------------------------------------------------

TmedNamesCardBase::TmedNamesCardBase(const char* vName, const char* vCaption, const char* vTable, const char* vKey,
                                     const char* vNameField)
    : FTable(vTable), FKey(vKey) {
    // FTable and FKey are only stored by this constructor. They are put to use later, when
    // InitDBInfo hands them to the framework, so a derived card needs nothing but the five texts.
    TablesCardStart(*this, vName, vCaption);
    // The last two numbers are the column, 0 or 1, and the row, counted from 0. The text after the
    // control's name is the database field the edit is bound to.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", vNameField, "الاسم", 0, 0);
    SetClientSize(cTablesCardWidth, vqaPlace::SmallCardHeight);
    // Comes last, when the controls have their places and the client width is set. A control added
    // to the card belongs above this call, or it is left out of the mirroring.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The edit is a member, so it is destroyed after this body but before the base form. It is
// detached here so that the base form does not reach for a control that is already gone.
// BeforeDestruction runs first, while the edit is still in place. The other cards follow the same
// order, and a new member control must be added to its card's Detach list.
TmedNamesCardBase::~TmedNamesCardBase() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit});
}

// The base fills in its part first and the card then sets its own. The one edit plays two roles
// here: it is the card's default control and the edit that holds the record's name.
void TmedNamesCardBase::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = FTable;
    Info.IDField = FKey;
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
}

TMdsvClassesCardForm::TMdsvClassesCardForm()
    : TmedNamesCardBase("MdsvClassesCardForm", "اصناف المعالجات", "MdsvClasses", "MvcID", "MvcName") {}

void TMdsvClassesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedNamesCardBase::InitDBInfo(Info);
    // Gives the framework a way to make the lookup edit for this table. Each call makes a new edit
    // and hands its ownership to the caller. The explicit conversion gives the lambda the base
    // pointer type as its return type.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmdsvClassesEdit>()); };
}

TMedStatesCardForm::TMedStatesCardForm()
    : TmedNamesCardBase("MedStatesCardForm", "حالات فواتير الخدمات", "MedStates", "MdstID", "MdstName") {}

// ---- organs -------------------------------------------------------------------------------------

TOrgansCardForm::TOrgansCardForm() {
    TablesCardStart(*this, "OrgansCardForm", "الاعضاء");
    vqaPlace::Labelled(ElmParentEdit, this, "ElmParentEdit", "ElmParent", "الدفتر", 0, 0);
    // The book is itself an element of the same tree, so the lookup is narrowed to parents.
    ElmParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(ElmNameEdit, this, "ElmNameEdit", "ElmName", "الاسم", 1, 0);
    vqaPlace::Labelled(ElmCodeEdit, this, "ElmCodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    // The check box carries its own caption besides the label text given to Labelled.
    IsBookChk.SetCaption(prmLangs::_("دفتر"));
    SetClientSize(cTablesCardWidth, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TOrgansCardForm::~TOrgansCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ElmParentEdit, &ElmNameEdit, &ElmCodeEdit, &IsBookChk});
}

// Decides control by control whether a value is cleared. For a new organ the book is kept, so
// several organs can be entered one after another into the same book. The base is asked first, and
// its answer is only ever overruled towards false; for the other controls and actions it stands.
void TOrgansCardForm::DoAcceptClearData(TControl* vControl, ISQLCommand* vIntf, TprmDBAction vAction, bool& vAccept) {
    TmedDBForm::DoAcceptClearData(vControl, vIntf, vAction, vAccept);
    if (vAction == pdaNew && vControl == &ElmParentEdit) vAccept = false;
}

// The name and the book are named apart here: NameEdit is the organ's own name and ParentEdit is
// the edit holding the element above it. Both are members, so the pointers stay good as long as
// the card lives.
void TOrgansCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "Organs";
    Info.IDField = "ElmID";
    Info.DefaultControl = &ElmNameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedOrgansEdit>()); };
    Info.NameEdit = &ElmNameEdit;
    Info.ParentEdit = &ElmParentEdit;
}

void TOrgansCardForm::DoLoadID(Int64 vID) {
    // The base loads the record before the lookup is told which element to leave out. The form's
    // ids are Int64 and the edit's are Integer, hence the cast.
    TmedDBForm::DoLoadID(vID);
    // The organ is not offered as its own book.
    ElmParentEdit.Element = static_cast<Integer>(vID);
}

// ---- the entries register -----------------------------------------------------------------------

TPntLoginCardForm::TPntLoginCardForm()
    : FDescriptorsGrid(rtl::New<TmedPteDescriptorsGrid>()), DescriptorsGrid(*FDescriptorsGrid) {
    TablesCardStart(*this, "PntLoginCardForm", "المرضى");
    vqaPlace::Labelled(MunimentEdit, this, "MunimentEdit", "PteMuniment", "المستند", 0, 0);
    // The kind of document is shown but not changed here. DoReadCustomData relies on its value to
    // choose the descriptor group.
    MunimentEdit.SetReadOnly(true);
    vqaPlace::Labelled(PatientEdit, this, "PatientEdit", "PteAccount", "المريض", 1, 0);
    vqaPlace::Labelled(DoctorEdit, this, "DoctorEdit", "PteDoctor", "الطبيب", 0, 1);
    vqaPlace::Labelled(ClinicEdit, this, "ClinicEdit", "PteClinic", "العياده", 1, 1);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "PteDate", "التاريخ", 0, 2);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "PteDoc", "الوثيقة", 1, 2);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "PteNote", "ملاحظات", 0, 3);
    ActionLabel.SetName("ActionLabel");
    ActionLabel.SetParent(this);
    ActionLabel.Font().SetStyle(TFontStyles{fsBold});
    // The label has no field and is not placed by Labelled, so its place is worked out by hand:
    // the second column of row 3, beside the notes. It stays empty until a record is read.
    ActionLabel.SetBounds(vqaPlace::FirstLeft + vqaPlace::ColumnWidth + 16, vqaPlace::FirstTop + vqaPlace::RowHeight * 3,
                          vqaPlace::ColumnWidth, 24);
    ActionLabel.SetCaption({});
    DescriptorsGrid.SetName("DescriptorsGrid");
    DescriptorsGrid.SetParent(this);
    DescriptorsGrid.SetHint(prmLangs::_("الواصفات"));
    // Rows 0 to 3 take four row heights and the grid starts right below them. An extra row of
    // fields needs the 4 raised both here and in the client size.
    DescriptorsGrid.SetBounds(0, TablesCardHeight(4), cTablesCardWidth, cTablesCardGrid);
    SetClientSize(cTablesCardWidth, TablesCardHeight(4, cTablesCardGrid));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TPntLoginCardForm::~TPntLoginCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&MunimentEdit, &PatientEdit, &DoctorEdit, &ClinicEdit, &DateEdit, &DocEdit, &NoteEdit,
                      &ActionLabel, &DescriptorsGrid});
}

// Finds the descriptor group that suits an entry's kind and action. Action -1 takes the kind's Out
// group, 1 its In group and 2 its Trans group; another value, such as 0, gives -1. The result -1
// means no group and is not to be confused with the action -1.
Integer TPntLoginCardForm::DscGroupOf(Integer vKind, Integer vAction) {
    TvqeSession* session = vqeSession();
    // No session and an unknown kind both end as a null pointer, since dynamic_cast passes null
    // through. The single test below then covers these cases together with a kind of another
    // class.
    const auto* kind = session != nullptr ? dynamic_cast<const TmedPatientEntryMuniment*>(
                                                session->Muniments().GetMunItem(vKind))
                                          : nullptr;
    // An entry of another kind than a reception kind shows no group.
    if (kind == nullptr) return -1;
    switch (vAction) {
    case -1:
        return kind->OutDscGroup();
    case 1:
        return kind->InDscGroup();
    case 2:
        return kind->TransDscGroup();
    default:
        return -1;
    }
}

void TPntLoginCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "PntEntry";
    Info.IDField = "PteID";
    Info.DefaultControl = &PatientEdit;
}

// The journal and the action have no edit on the card, so they are added to the query by hand.
// DoReadCustomData reads both by name, so a field dropped here has to go there as well.
void TPntLoginCardForm::DoGatherSQL(TSQLGather& vGather) {
    TmedDBForm::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("PteJournal"));
    vGather.RegisterField(TSQLName("PteAction"));
}

// Fills what is not bound to an edit. The order matters: the base comes first, so that
// MunimentEdit holds the kind of this record, then the group is chosen from kind and action, and
// only then are the grid's rows read for the entry.
void TPntLoginCardForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TmedDBForm::DoReadCustomData(vID, Command);
    FJournal = kvFields::ReadAsInt64(Command.Field("PteJournal"));
    const Integer action = kvFields::ReadAsInteger(Command.Field("PteAction"));
    ActionLabel.SetCaption(pteActionStr(action));
    DescriptorsGrid.SetDscGroup(DscGroupOf(static_cast<Integer>(MunimentEdit.Data()), action));
    DescriptorsGrid.ReadGrid(vID, GatherParams());
}

// The journal and the action's text belong to the last record read and no bound edit clears them.
// Were FJournal left in place, the voucher link could open the vouchers of an entry the card no
// longer shows.
void TPntLoginCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TmedDBForm::DoClearData(Action, KeepControls);
    FJournal = 0;
    ActionLabel.SetCaption({});
}

void TPntLoginCardForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TmedDBForm::DoAcceptDBAction(Action, Accept);
    // Entries come only from the reception's dialogs.
    if (Action == pdaNew) Accept = false;
}

void TPntLoginCardForm::DoBuildLinks(TprmDBState State) {
    TmedDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "السند",
        [this](TToolLink*) {
            // FJournal is looked at when the link is clicked, not when it is built, so the link
            // follows the record on display. With no accounting agent, or with journal 0, the
            // click does nothing.
            if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && FJournal != 0)
                vqaClasses::ShowJurVouchers(*accounts, FJournal, Int64(0));
        },
        Int64(0), State == dbsBrowse);
}

// ---- treatment courses --------------------------------------------------------------------------

TTreatmentsCardForm::TTreatmentsCardForm() {
    TablesCardStart(*this, "TreatmentsCardForm", "الجولات العلاجيه");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "TrtName", "الاسم", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "TrtDate", "التاريخ", 1, 0);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "TrtDoc", "الوثيقة", 0, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "TrtNote", "ملاحظات", 1, 1);
    vqaPlace::Labelled(CloseDateEdit, this, "CloseDateEdit", "TrtCloseDate", "تاريخ الانتهاء", 0, 2);
    vqaPlace::Labelled(CloseNoteEdit, this, "CloseNoteEdit", "TrtCloseNote", "ملاحظات الانتهاء", 1, 2);
    // Read from the entry that opened the course; never written by the card.
    vqaPlace::Labelled(PatientEdit, this, "PatientEdit", nullptr, "المريض", 0, 3);
    vqaPlace::Labelled(DoctorEdit, this, "DoctorEdit", nullptr, "الطبيب", 1, 3);
    vqaPlace::Labelled(ClinicEdit, this, "ClinicEdit", nullptr, "العياده", 0, 4);
    // The three edits have different classes, so each is cast to the common base to let one loop
    // handle them. They are taken out of the tab order as well, since nothing can be typed into
    // them.
    for (TprmCustomEdit* edit : {static_cast<TprmCustomEdit*>(&PatientEdit), static_cast<TprmCustomEdit*>(&DoctorEdit),
                                 static_cast<TprmCustomEdit*>(&ClinicEdit)}) {
        edit->SetReadOnly(true);
        edit->SetTabStop(false);
    }
    SetClientSize(cTablesCardWidth, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TTreatmentsCardForm::~TTreatmentsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &DateEdit, &DocEdit, &NoteEdit, &CloseDateEdit, &CloseNoteEdit, &PatientEdit,
                      &DoctorEdit, &ClinicEdit});
}

void TTreatmentsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "Treatments";
    Info.IDField = "TrtID";
    Info.DefaultControl = &PatientEdit;
    Info.NameEdit = &NameEdit;
}

// Brings the patient, doctor and clinic of the opening entry into the course's own query. They are
// the values DoReadCustomData puts into the three unbound edits.
void TTreatmentsCardForm::DoGatherSQL(TSQLGather& vGather) {
    TmedDBForm::DoGatherSQL(vGather);
    for (const char* field : {"PteAccount", "PteDoctor", "PteClinic"})
        vGather.RegisterField(TSQLName(field));
    // A left join keeps a course whose TrtEntry matches no entry; an inner join would drop it and
    // the card could not load it. The course's side of the condition is written with its table
    // name, so for this card it compares PteID with TrtEntry of Treatments.
    vGather.RegisterJoin("left join \"PntEntry\" on \"PteID\" = " + vGather.DBName(vGather.TableName) + "." +
                         vGather.DBName(TSQLName("TrtEntry")));
}

// The three edits were given no field name in the constructor, so the base does not fill them and
// their values are set here from the joined entry.
void TTreatmentsCardForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TmedDBForm::DoReadCustomData(vID, Command);
    PatientEdit.SetData(kvFields::ReadAsInteger(Command.Field("PteAccount")));
    DoctorEdit.SetData(kvFields::ReadAsInteger(Command.Field("PteDoctor")));
    ClinicEdit.SetData(kvFields::ReadAsInteger(Command.Field("PteClinic")));
}

void TTreatmentsCardForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TmedDBForm::DoAcceptDBAction(Action, Accept);
    // Courses are opened by the doctors' screens.
    if (Action == pdaNew) Accept = false;
}

// ---- treatments (medical services) --------------------------------------------------------------

TMedServicesCardForm::TMedServicesCardForm()
    : FExpenseGrid(rtl::New<TsrvAccExpenseGrid>()), FDescriptorsGrid(rtl::New<TmedDescriptorsGrid>()),
      srvExpenseGrid(*FExpenseGrid), DescriptorsGrid(*FDescriptorsGrid) {
    TablesCardStart(*this, "MedServicesCardForm", "بطاقة معالجه");
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 0, 0);
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 1, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    IsBookChk.SetCaption(prmLangs::_("دفتر"));
    vqaPlace::Labelled(SrvAccEdit, this, "SrvAccEdit", "SrvAccount", "حساب الخدمة", 0, 2);
    // The account of a service is looked up among the children, unlike the book and the category,
    // which are looked up among the parents.
    SrvAccEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DirectionBox, this, "DirectionBox", "SrvDirection", "نوع الخدمة", 1, 2);
    DirectionBox.RebuildItems();
    vqaPlace::Labelled(PriceEdit, this, "PriceEdit", "SrvPrice", "السعر", 0, 3);
    vqaPlace::Labelled(CategoryEdit, this, "CategoryEdit", "MtsCategory", "الصنف", 1, 3);
    CategoryEdit.SetLeach(lchParents);
    vqaPlace::Labelled(DepartmentEdit, this, "DepartmentEdit", "ElmDepartment", "القسم", 0, 4);
    vqaPlace::Labelled(ColorBox, this, "ColorBox", "MdsvColor", "اللون", 1, 4);
    vqaPlace::Labelled(MdsvClassEdit, this, "MdsvClassEdit", "MdsvClass", "النوع", 0, 5);
    vqaPlace::Labelled(ClassEdit, this, "ClassEdit", "MtsClass", "الفئة", 1, 5);
    vqaPlace::Labelled(HideExpensesChk, this, "HideExpensesChk", "MdsvHideExpenses", "اخفاء المصاريف", 0, 6);
    HideExpensesChk.SetCaption(prmLangs::_("اخفاء المصاريف"));
    // Seven rows, 0 to 6, lie above the grids. Both grids and the client height are built on this
    // number, so a new row changes it here and in SetClientSize.
    const Integer gridTop = TablesCardHeight(7);
    srvExpenseGrid.SetName("srvExpenseGrid");
    srvExpenseGrid.SetParent(this);
    srvExpenseGrid.SetHint(prmLangs::_("حسابات المصاريف"));
    // The two grids share the width of 660. The left one takes 330 + 60 = 390, the right one
    // starts at 394 and is 330 - 64 = 266 wide, so it ends at 660 and leaves a gap of 4 between
    // them.
    srvExpenseGrid.SetBounds(0, gridTop, cTablesCardWidth / 2 + 60, cTablesCardGrid);
    DescriptorsGrid.SetName("DescriptorsGrid");
    DescriptorsGrid.SetParent(this);
    DescriptorsGrid.SetHint(prmLangs::_("الواصفات"));
    DescriptorsGrid.SetBounds(cTablesCardWidth / 2 + 64, gridTop, cTablesCardWidth / 2 - 64, cTablesCardGrid);
    SetClientSize(cTablesCardWidth, TablesCardHeight(7, cTablesCardGrid));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TMedServicesCardForm::~TMedServicesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ParentEdit, &NameEdit, &CodeEdit, &IsBookChk, &SrvAccEdit, &DirectionBox, &PriceEdit,
                      &CategoryEdit, &DepartmentEdit, &ColorBox, &MdsvClassEdit, &ClassEdit, &HideExpensesChk, &srvExpenseGrid,
                      &DescriptorsGrid});
}

// As with the organs, the book stays when a new record is begun, so the next service goes into the
// same book unless another is chosen.
void TMedServicesCardForm::DoAcceptClearData(TControl* vControl, ISQLCommand* vIntf, TprmDBAction vAction, bool& vAccept) {
    TmedDBForm::DoAcceptClearData(vControl, vIntf, vAction, vAccept);
    if (vAction == pdaNew && vControl == &ParentEdit) vAccept = false;
}

void TMedServicesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    // The fields bound in the constructor carry the prefixes Elm, Srv, Mts and Mdsv, and all of
    // them are read under this one name. A newly bound field must therefore be found in it too.
    Info.TableName = "viewMedServices";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedServicesEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &ParentEdit;
}

void TMedServicesCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The base has been called by now in either case; without a collection there is nowhere to add
    // the names.
    if (vPrivileges == nullptr) return;
    // These names go into the privileges collection, and they reach further than the controls
    // above: MatUnityGrid and ImportMatServices, for instance, have no control on this card. A
    // name is an identifier and not a caption, so it is not translated.
    for (const char* name : {"MatDescriptorsGrid", "MatUnityGrid", "MatPricesGrid", "MatBarcodeGrid",
                             "MatQntPricesGrid", "srvExpenseGrid", "SrvAccount", "SrvDirection", "SrvAccTax",
                             "SrvTaxRate", "ElmDepartment", "MtsCategory", "MtsDiscountRate", "ImportMatServices"})
        TPrivilege::Create(vPrivileges, name);
}

// The query that finds the record to go to gets the session's department filter on ElmDepartment,
// added once the base has set the query up. Without a session no filter is added.
void TMedServicesCardForm::DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) {
    TmedDBForm::DoGatherIDSQL(vGather, vWay);
    if (TvqeSession* session = vqeSession()) session->FilterDepartments(vGather, TSQLName("ElmDepartment"));
}

void TMedServicesCardForm::DoLoadID(Int64 vID) {
    TmedDBForm::DoLoadID(vID);
    // The service is not offered as its own book.
    ParentEdit.Element = static_cast<Integer>(vID);
    // Announces the loaded service to whoever handles the event. Names and values are matched by
    // position, so ID goes with vID and Guid with the text MedServices; the two lists must stay
    // equal in length and order.
    prmEngines::Eventer()->Process("ElmLoad", {"ID", "Guid"},
                                   {TValue::From(vID), TValue::From(std::string("MedServices"))});
}

void TMedServicesCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TmedDBForm::DoClearData(Action, KeepControls);
    // Both conditions together mark a copy. An ordinary new record comes with KeepControls false
    // and is left as the base cleared it. In a copy the grids still hold rows read for the source
    // record, and the flags below make them count as changes.
    if (Action != pdaNew || !KeepControls) return;
    // A copy: a code of its own, and the split and descriptors saved again for it.
    CodeEdit.SetText({});
    srvExpenseGrid.SetModified(true);
    DescriptorsGrid.SetModified(true);
}

void TMedServicesCardForm::DoBuildLinks(TprmDBState State) {
    TmedDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "الدليل",
        [this](TToolLink*) { (void)prmEngines::SeedList()->Execute("MdsvTree", {"ID"}, {TValue::From(ID())}); },
        Int64(0), State == dbsBrowse);
}

// ---- medicines ----------------------------------------------------------------------------------

TMedicinesCardForm::TMedicinesCardForm() : FUnitsGrid(rtl::New<TMatUnityGrid>()), UnitsGrid(*FUnitsGrid) {
    TablesCardStart(*this, "MedicinesCardForm", "بطاقة دواء");
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 0, 0);
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 1, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    IsBookChk.SetCaption(prmLangs::_("دفتر"));
    vqaPlace::Labelled(UsingEdit, this, "UsingEdit", "MedcUsing", "الاستخدام", 0, 2);
    vqaPlace::Labelled(CategoryEdit, this, "CategoryEdit", "MatCategory", "الصنف", 1, 2);
    CategoryEdit.SetLeach(lchParents);
    vqaPlace::Labelled(ClassEdit, this, "ClassEdit", "MatClass", "الفئة", 0, 3);
    vqaPlace::Labelled(DepartmentEdit, this, "DepartmentEdit", "ElmDepartment", "القسم", 1, 3);
    UnitsGrid.SetName("UnitsGrid");
    UnitsGrid.SetParent(this);
    UnitsGrid.SetHint(prmLangs::_("الوحدات"));
    // Only the left part, 390 of the 660, is taken by the grid.
    UnitsGrid.SetBounds(0, TablesCardHeight(4), cTablesCardWidth / 2 + 60, cTablesCardGrid);
    SetClientSize(cTablesCardWidth, TablesCardHeight(4, cTablesCardGrid));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TMedicinesCardForm::~TMedicinesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ParentEdit, &NameEdit, &CodeEdit, &IsBookChk, &UsingEdit, &CategoryEdit, &ClassEdit,
                      &DepartmentEdit, &UnitsGrid});
}

// The book is kept for the next new medicine. DoBeforePost also draws on it to fill the
// department, category and class.
void TMedicinesCardForm::DoAcceptClearData(TControl* vControl, ISQLCommand* vIntf, TprmDBAction vAction, bool& vAccept) {
    TmedDBForm::DoAcceptClearData(vControl, vIntf, vAction, vAccept);
    if (vAction == pdaNew && vControl == &ParentEdit) vAccept = false;
}

void TMedicinesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TmedDBForm::InitDBInfo(Info);
    Info.TableName = "viewMedicines";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedMedicinesEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &ParentEdit;
}

void TMedicinesCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : {"ElmDepartment", "MatCategory", "MatClass"})
        TPrivilege::Create(vPrivileges, name);
}

void TMedicinesCardForm::DoLoadID(Int64 vID) {
    // Once the medicine is loaded, its id is given to the book's lookup so that it cannot be
    // chosen as its own book.
    TmedDBForm::DoLoadID(vID);
    ParentEdit.Element = static_cast<Integer>(vID);
}

void TMedicinesCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TmedDBForm::DoClearData(Action, KeepControls);
    // Only a copy goes on from here. A plain new medicine has nothing carried over that would need
    // a fresh code or saved units.
    if (Action != pdaNew || !KeepControls) return;
    // A copy: a code of its own, and the units saved again for it.
    CodeEdit.SetText({});
    UnitsGrid.SetModified(true);
}

// The units grid sets up its own checks after those of the card.
void TMedicinesCardForm::InitPostValidators() {
    TmedDBForm::InitPostValidators();
    UnitsGrid.InitPostValidators();
}

// Turns an existing material into a medicine. The shared LinkElement gets three things: a factory
// for the edit in which the material is chosen, the name of the message to show, and the agent
// call for the chosen element. The edit is built with the Medicines table and its key MedcID, by
// which it tells the materials not yet linked. The result is that of LinkElement.
bool TMedicinesCardForm::LinkMaterialClick() {
    return medCards::LinkElement(
        *this,
        [] {
            return std::unique_ptr<TprmLookupEdit>(
                std::make_unique<TmedUnlinkedEdit<TMaterialsEdit>>("Medicines", "MedcID"));
        },
        "tours->msgInsertMedicine", [](TmedAgent& vAgent, Integer vElement) { return vAgent.InsertMedicine(vElement); });
}

// The counterpart of LinkMaterialClick: the shared CancelElement is given its message and the
// agent call that removes the medicine.
bool TMedicinesCardForm::CancelClick() {
    return medCards::CancelElement(*this, "tours->msgCancelMedicine", [](TmedAgent& vAgent, Integer vElement) {
        return vAgent.RemoveMedicine(vElement);
    });
}

// Lets a new medicine take over department, category and class from its book just before it is
// saved. Suppose it has department 0, category 5 and class 0, and the book holds 3, 9 and 0. The
// department becomes 3, the category stays 5 because it was chosen, and the class stays 0 because
// the book has none to give.
void TMedicinesCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TmedDBForm::DoBeforePost(vID, Command);
    // An existing medicine is never refilled, so a value set to 0 on purpose stays 0 when it is
    // edited. Book 0 means that no book was chosen.
    if (DBState() != dbsNew || ParentEdit.Data() == 0) return;
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    // What the book holds fills only what the new medicine left at 0.
    std::unique_ptr<TkvcSQLCommand> book = transaction->CreateCommand(
        "select \"ElmDepartment\", \"MatCategory\", \"MatClass\" from \"Materials\" where \"ElmID\" = ?ID");
    kvFields::WriteAsInteger(book->Param("ID"), static_cast<Integer>(ParentEdit.Data()));
    // A failed query and a book without a row both leave the medicine as entered; the save itself
    // is not stopped.
    if (!book->Execute(true) || book->Done()) return;
    // Writes the value in two places: into the edit, so that the card shows what is saved, and
    // into the parameter of the command about to be posted. The parameter may be missing from the
    // command, and then only the edit changes.
    const auto fill = [&Command](const char* vParam, TprmLookupEdit& vEdit, Integer vValue) {
        if (vEdit.Data() != 0 || vValue == 0) return;
        vEdit.SetData(vValue);
        if (TkvcParam* param = Command.Param(TSQLName(vParam).ParamName())) kvFields::WriteAsForeign(param, vValue);
    };
    fill("ElmDepartment", DepartmentEdit, kvFields::ReadAsInteger(book->Field("ElmDepartment")));
    fill("MatCategory", CategoryEdit, kvFields::ReadAsInteger(book->Field("MatCategory")));
    fill("MatClass", ClassEdit, kvFields::ReadAsInteger(book->Field("MatClass")));
}

// The two links at the end act on the Medicines table through the agent. Like the tree link they
// are registered with State == dbsBrowse, so they are tied to a card that is merely browsing a
// record and not entering or editing one. The results of the clicks are not needed by the links.
void TMedicinesCardForm::DoBuildLinks(TprmDBState State) {
    TmedDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "الدليل",
        [this](TToolLink*) { (void)prmEngines::SeedList()->Execute("MedicinesTree", {"ID"}, {TValue::From(ID())}); },
        Int64(0), State == dbsBrowse);
    (void)RegisterToolLink("ربط ماده", [this](TToolLink*) { (void)LinkMaterialClick(); }, Int64(0),
                           State == dbsBrowse);
    (void)RegisterToolLink("الغاء دواء", [this](TToolLink*) { (void)CancelClick(); }, Int64(0), State == dbsBrowse);
}
