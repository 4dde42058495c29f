/*
 * Builds three back-office forms and registers the seeds that open them. Two are record cards: the
 * constructor places the edits and InitDBInfo names the table, key and edits for the TstfDBForm
 * base, so no SQL is written here. The third edits no record of its own; picking a site passes its
 * id to a grid, and destroying the form passes 0. The constructors share an order: reading
 * direction, then controls at left-to-right positions, then mirroring. The destructors take the
 * member controls off the form before those members are destroyed.
 */
#include "modules/store/plugin/webCountries.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include <memory>

namespace {

// Two columns and three margins of 16, so 2 * ColumnWidth + 48 in all.
constexpr Integer cWcnCardWidth = 2 * (vqaPlace::ColumnWidth + 16) + 16;
constexpr Integer cWcnGridHeight = 360;

// A null list, or one that already holds vName, ends the call with nothing added, so registering
// twice leaves one seed. The lookup goes by vName alone; the form class and the caption play no
// part in it.
template <class TForm> void wcnSeed(TSeedItems* vSeeds, const char* vName, const char* vCaption) {
    if (vSeeds == nullptr || vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
    seed->SetCaption(vCaption);
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
}

} // namespace

// ============================================================================
// TWebCountriesForm
// ============================================================================

TWebCountriesForm::TWebCountriesForm() {
    SetName("WebCountriesForm");
    SetCaption("البلدان");
    // Set before MirrorForReading below reads the mode back. Without an Application object the
    // form keeps the mode it was constructed with.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "WbcnName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "WbcnCode", "الرمز", 1, 0);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "WbcnCur", "العملة", 0, 1);
    SetClientSize(cWcnCardWidth, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// BeforeDestruction is called while the object is still a TWebCountriesForm; from a base
// destructor, virtual calls would no longer reach this class's overrides. The edits are detached
// next because members are destroyed before the base class part, which must not keep them as
// children.
TWebCountriesForm::~TWebCountriesForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &CurEdit});
}

void TWebCountriesForm::InitDBInfo(TprmDBInfo& Info) {
    // The base goes first so that the assignments below have the last word.
    TstfDBForm::InitDBInfo(Info);
    Info.TableName = "WebCountries";
    Info.IDField = "WbcnID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    // The factory captures nothing, so it does not depend on this form's lifetime. Each call makes
    // a new edit, owned by the caller.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TWebCountriesEdit>()); };
}

void TWebCountriesForm::DoBuildLinks(TprmDBState State) {
    TstfDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
}

// ============================================================================
// TWbcnGroupsForm
// ============================================================================

TWbcnGroupsForm::TWbcnGroupsForm() : FWcgpGrid(rtl::New<TwebCountriesGrid>()), WcgpGrid(*FWcgpGrid) {
    SetName("WbcnGroupsForm");
    SetCaption("مجموعات البلدان");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "WcgpName", "الاسم", 0, 0);
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight;
    WcgpLbl.SetName("WcgpLbl");
    WcgpLbl.SetParent(this);
    WcgpLbl.SetCaption("البلدان");
    WcgpLbl.SetBounds(vqaPlace::FirstLeft, top, cWcnCardWidth - 2 * vqaPlace::FirstLeft, 20);
    // WcgpGrid only refers to the object FWcgpGrid owns. The pointer is declared before the
    // reference in the class, so it is already set when the reference binds to it.
    WcgpGrid.SetName("WcgpGrid");
    WcgpGrid.SetParent(this);
    // The label takes 20 from top and the grid starts at top + 22, ending at top + 382. The client
    // height of top + 390 leaves 8 below it.
    WcgpGrid.SetBounds(vqaPlace::FirstLeft, top + 22, cWcnCardWidth - 2 * vqaPlace::FirstLeft, cWcnGridHeight);
    SetClientSize(cWcnCardWidth, top + 30 + cWcnGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWbcnGroupsForm::~TWbcnGroupsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &WcgpLbl, &WcgpGrid});
}

void TWbcnGroupsForm::InitDBInfo(TprmDBInfo& Info) {
    TstfDBForm::InitDBInfo(Info);
    Info.TableName = "WbcnGroups";
    Info.IDField = "WcgpID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TWbcnGroupsEdit>()); };
}

// Unlike the other overrides of this form, the base comes second: the grid has run InitGridData
// before the base start-up begins. Keep this order.
void TWbcnGroupsForm::DoStartUp() {
    WcgpGrid.InitGridData();
    TstfDBForm::DoStartUp();
}

void TWbcnGroupsForm::DoBuildLinks(TprmDBState State) {
    TstfDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
}

// ============================================================================
// TWebMatCountriesForm
// ============================================================================

TWebMatCountriesForm::TWebMatCountriesForm()
    : FMatCountriesGrid(rtl::New<TWsitMatCountriesGrid>()), MatCountriesGrid(*FMatCountriesGrid) {
    SetName("WebMatCountriesForm");
    SetCaption("بلدان المواد");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cWcnCardWidth, 480);
    // Here nullptr stands where the record cards pass a column name: the site chosen steers the
    // grid and is not a field of a record.
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    // The bar fills 458 to 480, the client height, and the grid below is sized to end at 458.
    // Change these numbers together.
    StatusBar.SetBounds(0, 458, cWcnCardWidth, 22);
    StatusBar.SetAlign(alBottom);
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight;
    MatCountriesGrid.SetName("MatCountriesGrid");
    MatCountriesGrid.SetParent(this);
    MatCountriesGrid.SetHint(prmLangs::_("المواد"));
    MatCountriesGrid.SetBounds(0, top, cWcnCardWidth, 458 - top);
    MatCountriesGrid.SetAlign(alBottom);
    // Nothing to edit until a site is chosen.
    MatCountriesGrid.SetReadOnly(true);
    WebSitesEdit.OnDataChanged = [this] { WebSitesEditDataChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWebMatCountriesForm::~TWebMatCountriesForm() {
    // Runs first, while the grid is still on the form and every member is alive, since leaving the
    // current site makes the grid store its rows.
    FormDestroy();
    BeforeDestruction();
    WebSitesEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&WebSitesEdit, &MatCountriesGrid, &StatusBar});
}

void TWebMatCountriesForm::WebSitesEditDataChanged() {
    MatCountriesGrid.SetWebSite(static_cast<Integer>(WebSitesEdit.Data()));
}

void TWebMatCountriesForm::FormDestroy() {
    MatCountriesGrid.SetWebSite(0);
}

void TWebMatCountriesForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
}

// ============================================================================
// the seeds
// ============================================================================

namespace webCountries {

// The name is the key the lookup uses, so it must be matched letter for letter wherever this seed
// is sought.
void RegisterCountriesSeed(TSeedItems* vSeeds) {
    wcnSeed<TWebCountriesForm>(vSeeds, "WebCounries", "البلدان");
}
void RegisterGroupsSeed(TSeedItems* vSeeds) {
    wcnSeed<TWbcnGroupsForm>(vSeeds, "WbcnGroups", "مجموعات البلدان");
}
void RegisterMatCountriesSeed(TSeedItems* vSeeds) {
    wcnSeed<TWebMatCountriesForm>(vSeeds, "WebMatCountries", "بلدان المواد");
}

} // namespace webCountries
