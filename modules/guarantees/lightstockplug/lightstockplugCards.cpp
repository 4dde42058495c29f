/*
 * Lays out the simple stock cards for accounts, units, warehouses and materials, and the small
 * dialog for the local currency. A card's constructor names the form and sets its reading
 * direction, places the labelled fields with their database columns, and ends with smpsFinish;
 * InitDBInfo then tells the base which table and key the card edits. The account and material
 * cards also announce each loaded record through events and offer a link to their tree. The
 * currency dialog has no table: it reads and writes the name through the accounting agent.
 */
#include "modules/guarantees/lightstockplug/lightstockplugCards.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

#include <initializer_list>

namespace {

constexpr Integer cSmpsCardWidth = 640;
constexpr Integer cSmpsStripHeight = 22;

// The card sized to its rows and the strip, turned to the reading direction.
void smpsFinish(TCustomForm& vForm, Integer vHeight, TsmpsStatusStrip& vStrip) {
    // The order matters: the strip takes its place from the client size, and mirroring needs every
    // control in position. With vHeight 300 the client height becomes 322 and the strip lies from
    // 300 to 322, just below the rows.
    vForm.SetClientSize(cSmpsCardWidth, vHeight + cSmpsStripHeight);
    vStrip.Place(vForm);
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

// "ElmLoad" of the record kind vGuid, as the trees and look-ups follow it.
void smpsElmLoad(Int64 vID, const char* vGuid) {
    prmEngines::Eventer()->Process("ElmLoad", {"ID", "Guid"}, {TValue::From(vID), TValue::From(std::string(vGuid))});
}

// The tree of the record kind at the record: the seed vSeed with "ID".
void smpsOpenTree(TvqeSession* vSession, const char* vSeed, Int64 vID) {
    // Without a session or its capsules the link does nothing.
    if (vSession == nullptr || vSession->Capsules() == nullptr) return;
    (void)vSession->Capsules()->Execute(vSeed, {"ID"}, {TValue::From(vID)});
}

void smpsSetForm(TCustomForm& vForm, const char* vName, const char* vCaption) {
    vForm.SetName(vName);
    vForm.SetCaption(vCaption);
    // Has to run before smpsFinish, which reads the form's reading direction to decide on the
    // mirroring.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
}

} // namespace

// ---------------------------------------------------------------- the status strip

void TsmpsStatusStrip::Place(TWinControl& vForm) {
    Strip.SetName("StatusBar");
    Strip.SetParent(&vForm);
    Strip.SetCaption("");
    // Measured from the form's client area, so the form must already have its final size. The two
    // panels inside cover 0 to 100 and 100 to 300.
    Strip.SetBounds(0, vForm.ClientHeight() - cSmpsStripHeight, vForm.ClientWidth(), cSmpsStripHeight);
    Strip.SetAlign(alBottom);
    First.SetName("StatusPanel0");
    First.SetParent(&Strip);
    First.SetCaption("");
    First.SetBounds(0, 0, 100, cSmpsStripHeight);
    First.SetAlign(alLeft);
    Second.SetName("StatusPanel1");
    Second.SetParent(&Strip);
    Second.SetCaption("");
    Second.SetBounds(100, 0, 200, cSmpsStripHeight);
    Second.SetAlign(alLeft);
}

// The panels are named before the strip that is their parent.
void TsmpsStatusStrip::Detach() {
    vqaPlace::Detach({&Second, &First, &Strip});
}

// ---------------------------------------------------------------- accounts

TsmpsAccountsCardForm::TsmpsAccountsCardForm() {
    smpsSetForm(*this, "smpsAccountsCardForm", "بطاقة حساب");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(AccParentEdit, this, "AccParentEdit", "ElmParent", "الدفتر", 1, 0);
    AccParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(AccCodeEdit, this, "AccCodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(AccFinalsEdit, this, "AccFinalsEdit", "AccFinal", "حـ . الختامي", 1, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 0, 2);
    vqaPlace::Labelled(IsFinalChk, this, "IsFinalChk", "AccIsFinal", "ختامي", 1, 2);
    vqaPlace::Labelled(IsContactChk, this, "IsContactChk", "AccIsContact", "جهه اتصال", 0, 3);
    // The fields fill rows 0 to 3, hence four row heights; a field in a further row needs this
    // factor raised, or the strip would cover it.
    smpsFinish(*this, vqaPlace::FirstTop + vqaPlace::RowHeight * 4 + 8, StatusBar);
}

// The strip and the fields are members and are destroyed only after this body, so they are
// detached while they still exist. The other cards follow the same order, and a new field has to
// be added to the list.
TsmpsAccountsCardForm::~TsmpsAccountsCardForm() {
    BeforeDestruction();
    StatusBar.Detach();
    vqaPlace::Detach(
        {&NameEdit, &AccParentEdit, &AccCodeEdit, &AccFinalsEdit, &IsBookChk, &IsFinalChk, &IsContactChk});
}

void TsmpsAccountsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Accounts";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    // Makes a fresh look-up edit on each call and hands its ownership to the caller. The plain
    // pointers around it refer to members of this form and are valid only as long as the form is.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaAccountsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &AccParentEdit;
}

void TsmpsAccountsCardForm::DoLoadID(Int64 vID) {
    TvqrDBForm::DoLoadID(vID);
    // The parent field is told which account the card now shows. The id is narrowed to Integer
    // here and for ShowAccInfo, so account ids have to fit that type.
    AccParentEdit.Element = static_cast<Integer>(vID);
    smpsElmLoad(vID, "Accounts");
    vqaClasses::ShowAccInfo(static_cast<Integer>(vID));
}

void TsmpsAccountsCardForm::DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action,
                                              bool& Accept) {
    TvqrDBForm::DoAcceptClearData(Control, Intf, Action, Accept);
    // A new account keeps the parent of the one before, so several accounts can be entered under
    // the same book in a row. It is set after the base has answered, so the refusal stands; for
    // other controls and actions the base's answer holds.
    if (Action == pdaNew && Control == &AccParentEdit) Accept = false;
}

// Fills in the final account of a new account from its parent book when the user left the field
// empty. If the parent's final account is 3, an empty field is stored as 3, while a typed 5 stays
// 5. Changing an existing account never fills it, so a field emptied on purpose stays empty.
void TsmpsAccountsCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrDBForm::DoBeforePost(vID, Command);
    if (DBState() != dbsNew || AccFinalsEdit.Data() != 0) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    TkvcParam* final = Command.Param("AccFinal");
    if (agent == nullptr || final == nullptr || AccParentEdit.Data() == 0) return;
    // A result of 0 means that the book gives no final account, and the command is then left as
    // the base prepared it.
    if (const Integer book = vqaClasses::LookupAccFinal(*agent, static_cast<Integer>(AccParentEdit.Data())); book != 0)
        kvFields::WriteAsInteger(final, book);
}

// The link reads ID() when it is clicked, not when it is built, so it opens the tree at the record
// shown at that moment. Its last argument is true only while browsing, when the card shows a
// stored record.
void TsmpsAccountsCardForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("الدليل", [this](TToolLink*) { smpsOpenTree(ERPSession(), "AccTree", ID()); }, Int64(0),
                           State == dbsBrowse);
}

// ---------------------------------------------------------------- units and warehouses

TsmpsUnitsCardForm::TsmpsUnitsCardForm() {
    smpsSetForm(*this, "smpsUnitsCardForm", "الوحدات");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "SelmName", "الاسم", 0, 0);
    vqaPlace::Labelled(BarcodeEdit, this, "BarcodeEdit", "SelmBarcode", "الباركود", 1, 0);
    smpsFinish(*this, vqaPlace::FirstTop + vqaPlace::RowHeight + 8, StatusBar);
}

TsmpsUnitsCardForm::~TsmpsUnitsCardForm() {
    BeforeDestruction();
    StatusBar.Detach();
    vqaPlace::Detach({&NameEdit, &BarcodeEdit});
}

// The key of this table is SelmID, unlike the ElmID of the other cards. No ParentEdit is given, as
// the card has no parent field.
void TsmpsUnitsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstcDBForm::InitDBInfo(Info);
    Info.TableName = "Units";
    Info.IDField = "SelmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TUnityEdit>()); };
    Info.NameEdit = &NameEdit;
}

TsmpsWarehousesCardForm::TsmpsWarehousesCardForm() {
    smpsSetForm(*this, "smpsWarehousesCardForm", "المستودعات");
    vqaPlace::Labelled(ElmNameEdit, this, "ElmNameEdit", "ElmName", "الاسم", 0, 0);
    smpsFinish(*this, vqaPlace::FirstTop + vqaPlace::RowHeight + 8, StatusBar);
}

TsmpsWarehousesCardForm::~TsmpsWarehousesCardForm() {
    BeforeDestruction();
    StatusBar.Detach();
    vqaPlace::Detach({&ElmNameEdit});
}

// Only the name can be edited here, so it serves as both the default control and the name field.
void TsmpsWarehousesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstcDBForm::InitDBInfo(Info);
    Info.TableName = "Warehouses";
    Info.IDField = "ElmID";
    Info.DefaultControl = &ElmNameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TWarehousesEdit>()); };
    Info.NameEdit = &ElmNameEdit;
}

// ---------------------------------------------------------------- materials

TsmpsMaterialsCardForm::TsmpsMaterialsCardForm()
    : FMatUnityGrid(rtl::New<TMatUnityGrid>()), MatUnityGrid(*FMatUnityGrid) {
    smpsSetForm(*this, "smpsMaterialsCardForm", "بطاقة مادة");
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", "ElmParent", "الدفتر", 1, 0);
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    // The unit grid starts 4 below the two rows of fields. It is 640 - 8 = 632 wide, which leaves
    // 4 free at either side, and the height given to smpsFinish adds another 4 beneath it.
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * 2 + 4;
    constexpr Integer gridHeight = 200;
    MatUnityGrid.SetName("MatUnityGrid");
    MatUnityGrid.SetParent(this);
    MatUnityGrid.SetCaption(prmLangs::_("الوحدات"));
    MatUnityGrid.SetShowCaption(true);
    MatUnityGrid.SetBounds(4, gridTop, cSmpsCardWidth - 8, gridHeight);
    smpsFinish(*this, gridTop + gridHeight + 4, StatusBar);
}

TsmpsMaterialsCardForm::~TsmpsMaterialsCardForm() {
    BeforeDestruction();
    StatusBar.Detach();
    vqaPlace::Detach({&NameEdit, &ParentEdit, &CodeEdit, &IsBookChk, &MatUnityGrid});
}

void TsmpsMaterialsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstcDBForm::InitDBInfo(Info);
    Info.TableName = "Materials";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TMaterialsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &ParentEdit;
}

// After the base has loaded the record, the parent field learns which material is shown and two
// events go out. They name their parameters differently, ID and Guid for the first, Name and UID
// for the second, so a handler of one cannot read the other's.
void TsmpsMaterialsCardForm::DoLoadID(Int64 vID) {
    TstcDBForm::DoLoadID(vID);
    ParentEdit.Element = static_cast<Integer>(vID);
    smpsElmLoad(vID, "Materials");
    prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID"},
                                   {TValue::From(std::string("Materials")), TValue::From(vID)});
}

void TsmpsMaterialsCardForm::DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action,
                                               bool& Accept) {
    TstcDBForm::DoAcceptClearData(Control, Intf, Action, Accept);
    // As on the account card, the parent survives the step to a new record, so that materials of
    // one book can be entered in a row.
    if (Action == pdaNew && Control == &ParentEdit) Accept = false;
}

void TsmpsMaterialsCardForm::InitPostValidators() {
    TstcDBForm::InitPostValidators();
    // The unit grid adds its own checks after the form's, so the rows are checked along with the
    // fields.
    MatUnityGrid.InitPostValidators();
}

void TsmpsMaterialsCardForm::DoBuildLinks(TprmDBState State) {
    TstcDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("الدليل", [this](TToolLink*) { smpsOpenTree(ERPSession(), "MatTree", ID()); }, Int64(0),
                           State == dbsBrowse);
}

// ---------------------------------------------------------------- the local currency

TsmpsDefualtCurrencyForm::TsmpsDefualtCurrencyForm() {
    smpsSetForm(*this, "smpsDefualtCurrencyForm", "العملة المحلية");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // The field is bound to no database column, so its text is loaded at the end of this
    // constructor and saved in DoAcceptClose.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", prmLangs::_("موافق"), {108, 48, 198, 76});
    // The modal results set on the two buttons are the close modes that the two methods below
    // compare with mrOk.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", prmLangs::_("إلغاء"), {204, 48, 294, 76});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    SetClientSize(vqaPlace::ColumnWidth + 2 * vqaPlace::FirstLeft, 84);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // Without an accounting agent the name stays empty, and OK is then refused until something is
    // typed.
    if (const TAccAgent* agent = vqaClasses::AccAgent()) NameEdit.SetText(agent->BaseCur().Name);
}

TsmpsDefualtCurrencyForm::~TsmpsDefualtCurrencyForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &OKBtn, &CancelBtn});
}

void TsmpsDefualtCurrencyForm::DoInitCloseValidators(Integer vCloseMode) {
    TvqeForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // The first argument is the condition that raises the error. The name is trimmed first, so one
    // made only of spaces counts as empty; closing with Cancel is not checked.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), prmLangs::_("الاسم فارغ"), vkError, &NameEdit);
}

void TsmpsDefualtCurrencyForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TvqeForm::DoAcceptClose(vCloseMode, vCanClose);
    // Nothing is written when the base has refused the close or the dialog ends by anything but
    // OK. The name is saved with the same trimming that the check used.
    if (!vCanClose || vCloseMode != mrOk) return;
    if (TAccAgent* agent = vqaClasses::AccAgent()) (void)agent->UpdateDefCur(rtl::Trim(NameEdit.Text()));
}
