/*
 * Builds the setting cards, each tying its edits to the fields of one table, and the modal editor
 * for a category's rights. A card's constructor names the form, places the controls by column and
 * row and then sizes the window; InitDBInfo supplies table, key and lookup, and the state and link
 * hooks add what a card needs beyond that. Cards with an items list share the template helpers,
 * which place it, fill it for a new record and detach it. The controls are members of their cards,
 * so each destructor detaches them before they are destroyed.
 */
#include "modules/datasync/plugin/VqposSettingCards.h"

#include "modules/datasync/records/dasClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/pos/vqposSyncClasses.h"
#include "modules/stock/forms/stcSelectMaterials.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>

using prmLangs::_;

namespace {

// Used both to place the list and to size the card, so the two stay in step.
constexpr Integer cvscItemsHeight = 260;

// The card's size for vRows rows of edits and, with vItems, the items list
// below them; turned to the reading direction.
void vqscFinish(TCustomForm& vForm, Integer vRows, bool vItems) {
    // Two margins, two columns and the 16 between them; the items list spans the same two columns
    // and gap.
    const Integer width = 2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16;
    Integer height = vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 8;
    // 22 for the caption line plus 260 for the grid, 282 in all. The 8 added above then remains as
    // the margin under the list.
    if (vItems) height += 22 + cvscItemsHeight;
    vForm.SetClientSize(width, std::max(height, vqaPlace::SmallCardHeight));
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

// vRow is the first row free of edits and has to equal the vRows given to vqscFinish; a smaller
// count there would cut off the bottom of the list.
template <class TGrid> void vqscPlaceItems(TvqposItemsList<TGrid>& vList, TWinControl* vParent, Integer vRow) {
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight * vRow;
    vList.Caption.SetName("ItemsLbl");
    vList.Caption.SetParent(vParent);
    vList.Caption.SetCaption(_("العناصر"));
    vList.Caption.SetBounds(vqaPlace::FirstLeft, top, 200, 20);
    vList.Grid.SetName("ItemsGrid");
    vList.Grid.SetParent(vParent);
    vList.Grid.SetBounds(vqaPlace::FirstLeft, top + 22, 2 * vqaPlace::ColumnWidth + 16, cvscItemsHeight);
}

template <class TGrid> void vqscDetachItems(TvqposItemsList<TGrid>& vList) {
    vqaPlace::Detach({&vList.Caption, &vList.Grid});
}

// A card opened on an empty table makes its first record without clearing
// one: its list gets its candidates then.
template <class TGrid> void vqscListCandidates(TvqposItemsList<TGrid>& vList, TprmDBState vState) {
    // The row count check keeps a list that already has its candidates from being built a second
    // time.
    if (vState == dbsNew && vList.Grid.RowCount() == 0) vList.Grid.InitGridData();
}

void vqscCard(TCustomForm& vForm, const char* vName, const char* vCaption) {
    vForm.SetName(vName);
    vForm.SetCaption(vCaption);
    // Set before vqscFinish, which reads the form's mode to decide on mirroring. Constructors
    // therefore call vqscCard first and vqscFinish last.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
}

// A card's table and key, its name edit the control focused first, found by TFindEdit.
template <class TFindEdit>
void vqscDBInfo(TprmDBInfo& vInfo, const char* vTable, const char* vIDField, TCustomEdit& vNameEdit) {
    // TFindEdit appears in no parameter, so callers have to name it. The info keeps the address of
    // the name edit, which must be a member of the card and not a local; the lookup edit is made
    // anew on each call of the factory.
    vInfo.TableName = vTable;
    vInfo.IDField = vIDField;
    vInfo.DefaultControl = &vNameEdit;
    vInfo.NameEdit = &vNameEdit;
    vInfo.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TFindEdit>()); };
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TvqscModal {
    // Freed in the destructor, so an early return or an exception in the caller releases the form
    // too.
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TvqscModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

} // namespace

// ---------------------------------------------------------------- rules

bool VqposSettingCards::InsertMaterials(TvqeArrayDBGrid& vGrid, const std::vector<Integer>& vChosen) {
    // An empty choice, such as a picker that returned nothing, leaves the grid and its modified
    // state untouched.
    if (vChosen.empty()) return false;
    {
        const prmGrids::TUpdateScope update(vGrid);
        // Moving a row to the top shifts only the rows above it, so the next index is still an
        // unvisited row. With materials 5, 7, 9 and 7 and 9 chosen, row 1 moves to give 7, 5, 9,
        // then row 2 to give 9, 7, 5.
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            const Integer material = vGrid.Columns()->GetRowsNumber(row);
            if (std::find(vChosen.begin(), vChosen.end(), material) == vChosen.end()) continue;
            // The tick goes to the active row, so it has to be set before the move, after which
            // this index holds a different material.
            vGrid.SetActiveRow(row);
            vGrid.CheckedCol()->SetAsBoolean(true);
            vGrid.Columns()->MoveRow(row, 0);
        }
    }
    // Reached whenever something was chosen, even if none of those materials is in the grid.
    vGrid.SetModified(true);
    return true;
}

// Returns false for rule 0, which is what a card without a stored record passes on, and without an
// agent.
bool VqposSettingCards::EditGrants(Integer vRule) {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr || vRule == 0) return false;
    // Declared before the form and so destroyed after it: the grid in the form points into these
    // grants until the form is freed.
    std::unique_ptr<TvqeGrants> grants = agent->CreateVqposGrants(vRule);
    const TvqscModal<TVqposEditGrantsForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->Load(vRule, grants.get());
    // The grid edits the grants object directly, so cancelling works by dropping that object
    // without storing it.
    if (form->ShowModal() != mrOk) return false;
    form->Save();
    TvqeSession* session = vqeSession();
    // OK alone does not give true: without a session and its transaction nothing is stored and the
    // result is false.
    if (session == nullptr || session->Transaction() == nullptr) return false;
    prmDB::TRExecute(*session->Transaction(), [&] { agent->SaveVqposGrants(vRule, *grants); });
    return true;
}

// ---------------------------------------------------------------- user categories

TVqposRulesCardForm::TVqposRulesCardForm() {
    vqscCard(*this, "VqposRulesCardForm", "الاصناف");
    // The last two arguments are column and row, counted from 0, and the fourth is the table
    // field. The row count given to vqscFinish is the highest row used plus one.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CprlName", "الاسم", 0, 0);
    vqscFinish(*this, 1, false);
}

TVqposRulesCardForm::~TVqposRulesCardForm() {
    // Runs while the members still exist. Detaching follows, so that the base form, destroyed
    // after them, no longer has them as children.
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit});
}

void TVqposRulesCardForm::InitDBInfo(TprmDBInfo& Info) {
    // The inherited setup goes first, so the card's own table, key and lookup are what remains.
    TstcDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposRulesEdit>(Info, "VqposRules", "CprlID", NameEdit);
}

// The link's last argument is true only in dbsBrowse, since the grants are stored under the
// record's ID.
void TVqposRulesCardForm::DoBuildLinks(TprmDBState State) {
    TstcDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("الصلاحيات", [this](TToolLink*) { GrantsClick(); }, Int64(0), State == dbsBrowse);
}

void TVqposRulesCardForm::GrantsClick() {
    // A record without an ID has no rule to attach grants to. The editor's result is ignored
    // because the card itself shows nothing of the grants.
    if (ID() == 0) return;
    (void)VqposSettingCards::EditGrants(static_cast<Integer>(ID()));
}

// ---------------------------------------------------------------- tables

TVqposTablesCardForm::TVqposTablesCardForm() {
    vqscCard(*this, "VqposTablesCardForm", "الطاولات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CtblName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "CtblCode", "الرمز", 1, 0);
    vqscFinish(*this, 1, false);
}

TVqposTablesCardForm::~TVqposTablesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit});
}

void TVqposTablesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstcDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposTablesEdit>(Info, "VqposTables", "CtblID", NameEdit);
}

void TVqposTablesCardForm::InitPostValidators() {
    TstcDBForm::InitPostValidators();
    // The condition states the failure: true means the code is missing. It is trimmed, so "  "
    // fails just like an empty text, and it is worked out at this call from what the edit holds
    // then.
    TprmValidateItem::Create(rtl::Trim(CodeEdit.Text()).empty(), _(VqposSettingCards::NoCodeMsg), vkError, &CodeEdit);
}

// ---------------------------------------------------------------- pay kinds

TVqposPayMunimentsCardForm::TVqposPayMunimentsCardForm() {
    vqscCard(*this, "VqposPayMunimentsCardForm", "البنوك");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CpmnName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "CpmnCode", "الرمز", 1, 0);
    vqaPlace::Labelled(MunimentEdit, this, "MunimentEdit", "CpmnMuniment", "المستند", 0, 1);
    vqaPlace::Labelled(IsBankChk, this, "IsBankChk", "CpmnIsBank", "بنكي", 1, 1);
    // Two rows: name and code in the first, document kind and bank mark in the second.
    vqscFinish(*this, 2, false);
}

TVqposPayMunimentsCardForm::~TVqposPayMunimentsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &IsBankChk, &MunimentEdit});
}

void TVqposPayMunimentsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposPayMunimentsEdit>(Info, "VqposPayMuniments", "CpmnID", NameEdit);
}

// ---------------------------------------------------------------- pay-kind groups

TVqposPmnGroupsCardForm::TVqposPmnGroupsCardForm() {
    vqscCard(*this, "VqposPmnGroupsCardForm", "مجموعات الاشعارات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CpngName", "الاسم", 0, 0);
    // One row of edits, hence 1 both here and in vqscFinish.
    vqscPlaceItems(Items, this, 1);
    vqscFinish(*this, 1, true);
}

TVqposPmnGroupsCardForm::~TVqposPmnGroupsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit});
    // The caption and grid sit inside Items, so they are detached apart from the card's own edits.
    vqscDetachItems(Items);
}

void TVqposPmnGroupsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    // The three group tables, "CpmnGroups", "CmatGroups" and "CtblGroups", lack the "Vqpos" prefix
    // the other cards' tables carry, so a table name can't be derived from its class name.
    vqscDBInfo<TVqposPmnGroupsEdit>(Info, "CpmnGroups", "CpngID", NameEdit);
}

void TVqposPmnGroupsCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    // The inherited change comes first, so that the row count is tested after whatever it did to
    // the list.
    TdasDBForm::DoDBStateChanged(OldState, NewState);
    vqscListCandidates(Items, NewState);
}

// ---------------------------------------------------------------- material printers

TVqposMatPrintersCardForm::TVqposMatPrintersCardForm() {
    vqscCard(*this, "VqposMatPrintersCardForm", "طابعات المواد");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CpmptName", "الاسم", 0, 0);
    // The group is chosen through the same lookup type that the material groups card uses to find
    // its own records.
    vqaPlace::Labelled(GroupEdit, this, "GroupEdit", "CpmptGroup", "المجموعه", 1, 0);
    vqscFinish(*this, 1, false);
}

TVqposMatPrintersCardForm::~TVqposMatPrintersCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &GroupEdit});
}

void TVqposMatPrintersCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstcDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposMatPrintersEdit>(Info, "VqposMatPrinters", "CpmptID", NameEdit);
}

// ---------------------------------------------------------------- material groups

TVqposMatGroupsCardForm::TVqposMatGroupsCardForm() {
    vqscCard(*this, "VqposMatGroupsCardForm", "مجموعات المواد");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CmtgName", "الاسم", 0, 0);
    vqaPlace::Labelled(ForeColorBox, this, "ForeColorBox", "CmtgForeColor", "لون المقدمه", 0, 1);
    vqaPlace::Labelled(BackColorBox, this, "BackColorBox", "CmtgBackColor", "لون الخلفيه", 1, 1);
    vqaPlace::Labelled(IsMatGroupChk, this, "IsMatGroupChk", "CmtgIsMatGroup", "مجموعه مواد", 0, 2);
    vqaPlace::Labelled(IsPrinterGroupChk, this, "IsPrinterGroupChk", "CmtgIsPrinterGroup", "مجموعه طابعات", 1, 2);
    // The colour items are created before a colour is selected. Black is set here for the first
    // display, and DoClearData sets it again whenever the card is cleared.
    for (TprmDBColorComboBox* box : {&ForeColorBox, &BackColorBox}) {
        box->CreateRuntimeItems();
        box->SetSelectedColor(clBlack);
    }
    // The edits take rows 0 to 2, the name alone in the first, so the list starts at row 3.
    vqscPlaceItems(Items, this, 3);
    vqscFinish(*this, 3, true);
}

TVqposMatGroupsCardForm::~TVqposMatGroupsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &ForeColorBox, &BackColorBox, &IsMatGroupChk, &IsPrinterGroupChk});
    vqscDetachItems(Items);
}

void TVqposMatGroupsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposMatGroupsEdit>(Info, "CmatGroups", "CmtgID", NameEdit);
}

void TVqposMatGroupsCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TdasDBForm::DoDBStateChanged(OldState, NewState);
    vqscListCandidates(Items, NewState);
}

// Black is set after the inherited clearing, so it is the value that stands, whatever Action was
// passed.
void TVqposMatGroupsCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TdasDBForm::DoClearData(Action, KeepControls);
    ForeColorBox.SetSelectedColor(clBlack);
    BackColorBox.SetSelectedColor(clBlack);
}

// Unlike the grants link of the categories card, this one is registered without a condition on
// State.
void TVqposMatGroupsCardForm::DoBuildLinks(TprmDBState State) {
    TdasDBForm::DoBuildLinks(State);
    (void)RegisterToolLink("ادراج مواد", [this](TToolLink*) { InsertMaterialsClick(); });
}

// Only ticks, row order and the modified mark change here; the chosen materials are not written to
// the database by this step.
void TVqposMatGroupsCardForm::InsertMaterialsClick() {
    (void)VqposSettingCards::InsertMaterials(Items.Grid, stcSelectMaterials::DoSelectMaterials());
}

// ---------------------------------------------------------------- table groups

TVqposTblGroupsCardForm::TVqposTblGroupsCardForm() {
    vqscCard(*this, "VqposTblGroupsCardForm", "مجموعات الطاولات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CtbgName", "الاسم", 0, 0);
    vqscPlaceItems(Items, this, 1);
    vqscFinish(*this, 1, true);
}

TVqposTblGroupsCardForm::~TVqposTblGroupsCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit});
    vqscDetachItems(Items);
}

void TVqposTblGroupsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposTblGroupsEdit>(Info, "CtblGroups", "CtbgID", NameEdit);
}

void TVqposTblGroupsCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TdasDBForm::DoDBStateChanged(OldState, NewState);
    vqscListCandidates(Items, NewState);
}

// ---------------------------------------------------------------- modifiers

TVqposModifiersCardForm::TVqposModifiersCardForm() {
    vqscCard(*this, "VqposModifiersCardForm", "المتغيرات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "CmodiName", "الاسم", 0, 0);
    // The price shares row 0 with the name, so the card still counts one row and its list starts
    // at row 1.
    vqaPlace::Labelled(PriceEdit, this, "PriceEdit", "CmodiPrice", "السعر", 1, 0);
    vqscPlaceItems(Items, this, 1);
    vqscFinish(*this, 1, true);
}

TVqposModifiersCardForm::~TVqposModifiersCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &PriceEdit});
    vqscDetachItems(Items);
}

void TVqposModifiersCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    vqscDBInfo<TVqposModifiersEdit>(Info, "VqposModifiers", "CmodiID", NameEdit);
}

void TVqposModifiersCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TdasDBForm::DoDBStateChanged(OldState, NewState);
    vqscListCandidates(Items, NewState);
}

void TVqposModifiersCardForm::DoBuildLinks(TprmDBState State) {
    TdasDBForm::DoBuildLinks(State);
    (void)RegisterToolLink("ادراج مواد", [this](TToolLink*) { InsertMaterialsClick(); });
}

// Same rule as for material groups: chosen materials missing from the list are ignored, not added.
void TVqposModifiersCardForm::InsertMaterialsClick() {
    (void)VqposSettingCards::InsertMaterials(Items.Grid, stcSelectMaterials::DoSelectMaterials());
}

// ---------------------------------------------------------------- the grants editor

TVqposEditGrantsForm::TVqposEditGrantsForm()
    : PrivilegesGridOwned(rtl::New<TUserPrivilegesGrid>()), PrivilegesGrid(*PrivilegesGridOwned) {
    vqeDialogControls::Frame(*this, "VqposEditGrantsForm", "الصلاحيات", 420, 480, false);
    SetPosition(poMainFormCenter);
    PrivilegesGrid.SetName("PrivilegesGrid");
    PrivilegesGrid.SetParent(this);
    // The grid fills the client area, so it needs no bounds of its own.
    PrivilegesGrid.SetAlign(alClient);
    PrivilegesGrid.SetRowHeight(26);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TVqposEditGrantsForm::~TVqposEditGrantsForm() {
    BeforeDestruction();
    // The grants belong to the caller of Load, so the grid lets go of them before it is detached
    // and destroyed.
    PrivilegesGrid.SetGrants(nullptr);
    PrivilegesGrid.SetParent(nullptr);
}

// The rule's id is unnamed because it plays no part: the grants passed in were already created for
// that rule. They must outlive the form or be replaced by null first, as the grid keeps working on
// them.
void TVqposEditGrantsForm::Load(Integer, TGrants* vGrants) {
    if (TvqeSession* session = vqeSession()) PrivilegesGrid.SetAdminGrants(session->GetUserGrants());
    // Held in a member because the grid is given only a raw pointer to it on the next line.
    FPrivileges = TvqposOptions::EnumPrivileges();
    PrivilegesGrid.Load(FPrivileges.get());
    PrivilegesGrid.SetGrants(vGrants);
}
