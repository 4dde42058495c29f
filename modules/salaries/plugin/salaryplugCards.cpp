/*
 * Builds the cards and the contracts browse on which pay basis records are kept. A card's
 * constructor names the form, ties its edits to columns of one table, places any grid below them
 * and mirrors the finished layout; InitDBInfo then tells the base form which table and key to work
 * on, and validators reject an incomplete record. The contracts screen has no single record: its
 * filters go straight to the grid, and its buttons do so after a privilege test. Controls are
 * members of their form, so the destructors unhook them before those members die.
 */
#include "modules/salaries/plugin/salaryplugCards.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <exception>
#include <initializer_list>

namespace {

// Rows of edits above the annexes grid. The last edit, AccRoundEdit, sits in row index 4, so five
// rows are taken; another row of edits needs a higher value here, or the grid would cover it.
constexpr Integer cSpcGridRows = 5;
// The contracts screen's buttons are placed back from the right edge and its grid fills the rest,
// so both follow a change of this size.
constexpr Integer cSpcContractsWidth = 1000;
constexpr Integer cSpcContractsHeight = 520;

// Sets what the card constructors share. It has to run before their closing MirrorForReading call,
// which takes the reading direction from the form's BiDiMode.
void SpcFrame(TCustomForm& vCard, const char* vName, const char* vCaption) {
    vCard.SetName(vName);
    vCard.SetCaption(prmLangs::_(vCaption));
    // Without an application object the form can still be built; it then keeps the reading
    // direction it already has.
    if (Application() != nullptr) vCard.SetBiDiMode(Application()->BiDiMode());
}

// Adds the check for a missing name. The first argument of Create is the failing case, so true
// means an error; the text is trimmed first, so a name of three spaces fails just as an empty one
// does.
void SpcNamed(TprmDBForm& vCard, TCustomEdit& vName) {
    (void)TprmValidateItem::Create(rtl::Trim(vName.Text()).empty(), prmLangs::_("messages->msgEmptyName"), vkError,
                                   &vName);
    (void)vCard;
}

} // namespace

// ---- the calculation ways -----------------------------------------------------------------------

TsalaryplugCalcWaysForm::TsalaryplugCalcWaysForm()
    : AnnexesOwned(rtl::New<TsalCcwAnnexesGrid>()), AnnexesGrid(*AnnexesOwned) {
    SpcFrame(*this, "CalcWaysForm", "طرق الاحتساب");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CcwName", "الاسم", 0, 0);
    vqaPlace::Labelled(DaysEdit, this, "DaysEdit", "CcwDays", "ايام الراتب", 1, 0);
    vqaPlace::Labelled(HoursEdit, this, "HoursEdit", "CcwHours", "ساعات اليوم", 0, 1);
    vqaPlace::Labelled(RoundEdit, this, "RoundEdit", "CcwRound", "التقريب", 1, 1);
    vqaPlace::Labelled(IsMonthlyChk, this, "IsMonthlyChk", "CcwIsMonthly", prmLangs::_("شهري").c_str(), 0, 2);
    vqaPlace::Labelled(StartDateEdit, this, "StartDateEdit", "CcwStartDate", "بداية الفترات", 1, 2);
    vqaPlace::Labelled(PeriodEdit, this, "PeriodEdit", "CcwPeriod", "ايام الفترة", 0, 3);
    vqaPlace::Labelled(AccSalaryEdit, this, "AccSalaryEdit", "CcwAccSalary", "حساب الرواتب", 1, 3);
    vqaPlace::Labelled(AccRoundEdit, this, "AccRoundEdit", "CcwAccRound", "حساب التقريب", 0, 4);
    // The grid starts 4 units below the fifth row of edits, and the form's height is taken from
    // the same value, so the two move together.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cSpcGridRows + 4;
    AnnexesGrid.SetName("CcwAnnexesGrid");
    AnnexesGrid.SetParent(this);
    AnnexesGrid.SetBounds(vqaPlace::FirstLeft, gridTop, 2 * vqaPlace::ColumnWidth + 16, 200);
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, gridTop + 210);
    // Mirroring comes last because it works on the bounds already given; a control placed after
    // this call would keep its unmirrored position.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// BeforeDestruction is called here, while this class's members and overrides are still in place;
// once the base destructor runs, both are gone.
TsalaryplugCalcWaysForm::~TsalaryplugCalcWaysForm() {
    BeforeDestruction();
    // The edits are members and die before the base form does. Each one, and the grid, has to
    // leave the form first, or the form would be left with destroyed children. A control added to
    // the card belongs in this list too.
    vqaPlace::Detach({&NameEdit, &DaysEdit, &HoursEdit, &RoundEdit, &IsMonthlyChk, &StartDateEdit, &PeriodEdit,
                      &AccSalaryEdit, &AccRoundEdit, &AnnexesGrid});
}

// The base fills its defaults first, so the assignments below have the last word. IDField carries
// the same column prefix as the field names bound in the constructor.
void TsalaryplugCalcWaysForm::InitDBInfo(TprmDBInfo& Info) {
    TsalDBForm::InitDBInfo(Info);
    Info.TableName = "CalcWays";
    Info.IDField = "CcwID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // Each call makes a new lookup edit and hands its ownership to the caller. The return type is
    // spelled out so that the lambda yields the base pointer and not one to TCalcWaysEdit.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TCalcWaysEdit>()); };
}

// The salary account is required, with 0 standing for none chosen. The rounding account has no
// check here, so a way can be saved without one as far as this card is concerned.
void TsalaryplugCalcWaysForm::InitPostValidators() {
    TsalDBForm::InitPostValidators();
    SpcNamed(*this, NameEdit);
    // A payroll line posts its salary to this account.
    (void)TprmValidateItem::Create(AccSalaryEdit.Data() == 0, prmLangs::_("حدد حساب الرواتب"), vkError, &AccSalaryEdit);
}

// The ID is read after the base start-up, which may have opened a record. An existing way keeps
// the annex lines it has; only a card on ID 0 has its grid reset.
void TsalaryplugCalcWaysForm::DoStartUp() {
    TsalDBForm::DoStartUp();
    if (ID() == 0) AnnexesGrid.ClearData();
}

// ---- the annexes --------------------------------------------------------------------------------

TsalaryplugAnnexesForm::TsalaryplugAnnexesForm() {
    SpcFrame(*this, "AnnexesForm", "المتغيرات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "AnxName", "الاسم", 0, 0);
    vqaPlace::Labelled(TypeEdit, this, "TypeEdit", "AnxType", "النوع", 1, 0);
    vqaPlace::Labelled(AccountEdit, this, "AccountEdit", "AnxAccount", "الحساب", 0, 1);
    vqaPlace::Labelled(IsManualChk, this, "IsManualChk", "AnxIsManual", prmLangs::_("يدخل يدويا").c_str(), 1, 1);
    vqaPlace::Labelled(FormulaEdit, this, "FormulaEdit", "AnxFormula", "المعادلة", 0, 2,
                       2 * vqaPlace::ColumnWidth + 16);
    // Runs when the edit asks for a formula, so ID() is the record on the card at that moment and
    // not the one at construction. Without a salaries agent there is no formula and null is
    // returned. A failure of the second call, made with ID 0, is not caught here and goes on to
    // the caller.
    FormulaEdit.OnCreateFormula = [this](TprmFormulaEdit*) -> std::unique_ptr<TprmFormula> {
        TsalAgent* agent = salClasses::salAgent();
        if (agent == nullptr) return nullptr;
        try {
            return agent->CreateAnnexFormula(static_cast<Integer>(ID()), 0, {});
        } catch (const std::exception&) {
            // A stored text the designer cannot read: the variables alone.
            return agent->CreateAnnexFormula(0, 0, {});
        }
    };
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugAnnexesForm::~TsalaryplugAnnexesForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &TypeEdit, &AccountEdit, &IsManualChk, &FormulaEdit});
}

void TsalaryplugAnnexesForm::InitDBInfo(TprmDBInfo& Info) {
    TsalDBForm::InitDBInfo(Info);
    Info.TableName = "Annexes";
    Info.IDField = "AnxID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TAnnexesEdit>()); };
}

void TsalaryplugAnnexesForm::InitPostValidators() {
    TsalDBForm::InitPostValidators();
    SpcNamed(*this, NameEdit);
}

// ---- the shifts ---------------------------------------------------------------------------------

TsalaryplugShiftsForm::TsalaryplugShiftsForm() {
    SpcFrame(*this, "ShiftsForm", "الورديات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ShfName", "الاسم", 0, 0);
    // Kinds run from 0 to 3 and the loop index is handed to the grid as its kind, so the order of
    // the grids on the card is the order of the kinds.
    constexpr Integer kinds = 4;
    constexpr Integer height = 110;
    const Integer width = 2 * vqaPlace::ColumnWidth + 16;
    Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight + 4;
    for (Integer kind = 0; kind < kinds; ++kind) {
        // The reference stays good while the vector grows: growth moves the owning pointers, not
        // the grids they point to.
        TsalShfItemsGrid& grid = *ItemsGrids.emplace_back(rtl::New<TsalShfItemsGrid>());
        grid.SetItemKind(kind);
        grid.SetName("ShfItemsGrid" + std::to_string(kind));
        grid.SetParent(this);
        grid.SetBounds(vqaPlace::FirstLeft, top, width, height);
        // Each grid takes 110 units and a gap of 4, so the four start at offsets 0, 114, 228 and
        // 342 from the first top, and top ends at 456, from which the form's height is taken.
        top += height + 4;
    }
    SetClientSize(2 * vqaPlace::FirstLeft + width + 200, top + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugShiftsForm::~TsalaryplugShiftsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit});
    // The grids are held in a vector, so they are detached one by one; the owning pointers free
    // them afterwards.
    for (const auto& grid : ItemsGrids)
        vqaPlace::Detach({grid.get()});
}

void TsalaryplugShiftsForm::InitDBInfo(TprmDBInfo& Info) {
    TsalDBForm::InitDBInfo(Info);
    Info.TableName = "Shifts";
    Info.IDField = "ShfID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TShiftsEdit>()); };
}

void TsalaryplugShiftsForm::InitPostValidators() {
    TsalDBForm::InitPostValidators();
    SpcNamed(*this, NameEdit);
}

// FGrid is declared ahead of Grid in the class, so the grid exists by the time the reference is
// bound to it. Swapping the two declarations would bind the reference through an empty pointer.
TsalaryplugEmpShiftsForm::TsalaryplugEmpShiftsForm() : FGrid(rtl::New<TsalEshfItemsGrid>()), Grid(*FGrid) {
    SpcFrame(*this, "EmpShiftsForm", "ورديات الموظفين");
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "EshfDate", "التاريخ", 0, 0);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "EshfNote", "ملاحظات", 1, 0);
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight + 4;
    const Integer width = 2 * vqaPlace::ColumnWidth + 16;
    Grid.SetName("EshfItemsGrid");
    Grid.SetParent(this);
    Grid.SetBounds(vqaPlace::FirstLeft, top, width, 300);
    SetClientSize(2 * vqaPlace::FirstLeft + width + 200, top + 310);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugEmpShiftsForm::~TsalaryplugEmpShiftsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&DateEdit, &NoteEdit, &Grid});
}

// This record has no name: the date is the default control, and neither a name edit nor a lookup
// edit is given.
void TsalaryplugEmpShiftsForm::InitDBInfo(TprmDBInfo& Info) {
    TsalDBForm::InitDBInfo(Info);
    Info.TableName = "EmpShifts";
    Info.IDField = "EshfID";
    Info.DefaultControl = &DateEdit;
}

// ---- the annex types ----------------------------------------------------------------------------

TsalaryplugAnxTypesForm::TsalaryplugAnxTypesForm() {
    SpcFrame(*this, "AnxTypesForm", "انواع المتغيرات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "AntName", "الاسم", 0, 0);
    vqaPlace::Labelled(DirectionBox, this, "DirectionBox", "AntDirection", "الاتجاه", 1, 0);
    // The choices are built during construction, so they are there before start-up puts a record
    // on the card.
    DirectionBox.RebuildItems();
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16 + 200, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugAnxTypesForm::~TsalaryplugAnxTypesForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &DirectionBox});
}

void TsalaryplugAnxTypesForm::InitDBInfo(TprmDBInfo& Info) {
    TsalDBForm::InitDBInfo(Info);
    Info.TableName = "AnxTypes";
    Info.IDField = "AntID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TAnxTypesEdit>()); };
}

void TsalaryplugAnxTypesForm::InitPostValidators() {
    TsalDBForm::InitPostValidators();
    SpcNamed(*this, NameEdit);
}

// ---- the contracts ------------------------------------------------------------------------------

TsalaryplugContractsForm::TsalaryplugContractsForm() : GridOwned(rtl::New<TsalEmpContractsGrid>()), Grid(*GridOwned) {
    SpcFrame(*this, "EmpContractsForm", "عقود الموظفين");
    SetClientSize(cSpcContractsWidth, cSpcContractsHeight);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetBounds(8, 8, 300, 24);
    // The whole text goes to the grid on each change; the grid, not this form, works out what the
    // text means.
    FilterEdit.OnChange = [this] { Grid.SetFilterName(FilterEdit.Text()); };
    OnlyActiveChk.SetName("OnlyActiveChk");
    OnlyActiveChk.SetParent(this);
    OnlyActiveChk.SetCaption(prmLangs::_("السارية فقط"));
    OnlyActiveChk.SetBounds(320, 8, 160, 24);
    OnlyActiveChk.OnChange = [this] { Grid.SetOnlyActive(OnlyActiveChk.Checked()); };
    const auto button = [this](TButton& vButton, const char* vName, const char* vCaption, Integer vIndex) {
        // Buttons are 96 wide on a step of 100, counted back from the right edge: index 0 spans
        // 592 to 688 and index 3 spans 892 to 988. The 4 is the number of buttons and has to grow
        // with them.
        const Integer left = cSpcContractsWidth - 8 - (4 - vIndex) * 100;
        vqeScreensLayout::PlaceButton(vButton, this, vName, prmLangs::_(vCaption), {left, 6, left + 96, 34});
    };
    button(NewBtn, "NewBtn", "جديد", 0);
    NewBtn.OnClick = [this] { (void)NewClick(); };
    button(EditBtn, "EditBtn", "تعديل", 1);
    EditBtn.OnClick = [this] { (void)EditClick(); };
    button(EndBtn, "EndBtn", "انهاء", 2);
    EndBtn.OnClick = [this] { (void)EndClick(); };
    button(DeleteBtn, "DeleteBtn", "حذف", 3);
    DeleteBtn.OnClick = [this] { (void)DeleteClick(); };
    Grid.SetName("EmpContractsGrid");
    Grid.SetParent(this);
    Grid.SetBounds(8, 42, cSpcContractsWidth - 16, cSpcContractsHeight - 50);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TsalaryplugContractsForm::~TsalaryplugContractsForm() {
    BeforeDestruction();
    // Handlers go before the controls are unparented. The two filters are declared before the grid
    // and so outlive it; a change raised late would otherwise call into a destroyed grid.
    FilterEdit.OnChange = nullptr;
    OnlyActiveChk.OnChange = nullptr;
    for (TButton* button : {&NewBtn, &EditBtn, &EndBtn, &DeleteBtn})
        button->OnClick = nullptr;
    // The list type is written out because the controls are of different classes, and a plain
    // braced list of such pointers has no common type to deduce.
    for (TControl* control :
         std::initializer_list<TControl*>{&FilterEdit, &OnlyActiveChk, &Grid, &NewBtn, &EditBtn, &EndBtn, &DeleteBtn})
        control->SetParent(nullptr);
}

// Adds the screen's four privileges to the base's own. The names are the same constants that
// Allowed is asked about, so a privilege tested in a click must also be listed here to be
// grantable. With no collection given, only the base call runs.
void TsalaryplugContractsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TsalForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* privilege : {salaryplugCards::NewPrivilege, salaryplugCards::EditPrivilege,
                                  salaryplugCards::EndPrivilege, salaryplugCards::DeletePrivilege})
        TPrivilege::Create(vPrivileges, privilege);
}

bool TsalaryplugContractsForm::Allowed(const char* vPrivilege) {
    return vqeDBCtrls::FormIsAllow(this, vPrivilege);
}

// Disabling the buttons only shows the user what is refused. The click methods are public and can
// be called without a button, so they test the privilege again.
void TsalaryplugContractsForm::DoStartUp() {
    TsalForm::DoStartUp();
    NewBtn.SetEnabled(Allowed(salaryplugCards::NewPrivilege));
    EditBtn.SetEnabled(Allowed(salaryplugCards::EditPrivilege));
    EndBtn.SetEnabled(Allowed(salaryplugCards::EndPrivilege));
    DeleteBtn.SetEnabled(Allowed(salaryplugCards::DeletePrivilege));
}

// The privilege is tested first and the && stops there when it is refused, so the grid is not
// touched. EditClick and EndClick work the same way.
bool TsalaryplugContractsForm::NewClick() {
    return Allowed(salaryplugCards::NewPrivilege) && Grid.NewEmpcContract();
}

bool TsalaryplugContractsForm::EditClick() {
    return Allowed(salaryplugCards::EditPrivilege) && Grid.EditSelected();
}

bool TsalaryplugContractsForm::EndClick() {
    return Allowed(salaryplugCards::EndPrivilege) && Grid.EndSelected();
}

// Privilege, then question, then deletion: a user without the right is not even asked, and a No
// leaves before the grid is called.
bool TsalaryplugContractsForm::DeleteClick() {
    if (!Allowed(salaryplugCards::DeletePrivilege)) return false;
    if (!prmClasses::MsgBox()->MsgYes(prmLangs::_(salaryplugCards::ConfirmDelete))) return false;
    try {
        Grid.DeleteSelected();
        return true;
    } catch (const std::exception& error) {
        prmClasses::MsgBox()->MsgError(error.what());
        // The list is read again after a failure, so the rows shown come from the stored contracts
        // and not from a deletion that stopped part way.
        Grid.ReadData();
        return false;
    }
}
