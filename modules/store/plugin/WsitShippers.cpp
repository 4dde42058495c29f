/*
 * Runs the modal dialogs through which a site's shippers, zones, states and zone rates are read
 * from the database and written back. The DoEdit functions at the end are the way in: they refuse
 * a site of 0, create a form, load it and show it, and for the shipper and zone editors they call
 * SaveData once the dialog has returned mrOk. The list forms call those functions from their links
 * and reload when one returns true. An empty UUID means a new record all the way down, from
 * NewClick to the choice between insert and update. The rates form differs in that it writes by
 * itself, on a change of shipper and on closing.
 */
#include "modules/store/plugin/WsitShippers.h"

#include "modules/store/stfAgent.h"
#include "modules/store/stfClasses.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsImages.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cWshWidth = 620;

// Starts the session's transaction level; rolls it back unless committed.
struct TWshTransaction {
    // Held by reference, so the session's transaction must outlive this object. If Start throws,
    // the constructor has not finished, the destructor does not run and no rollback is sent.
    TkvcSQLTransaction& Transaction;
    bool Done = false;
    explicit TWshTransaction(TkvcSQLTransaction& vTransaction) : Transaction(vTransaction) { Transaction.Start(); }
    ~TWshTransaction() {
        // Also reached while an exception unwinds the stack, which is how a failed statement
        // undoes the ones before it.
        if (!Done) Transaction.Rollback();
    }
    void Commit() {
        // Done is set only after Commit has returned, so a commit that throws still ends in the
        // destructor's rollback.
        Transaction.Commit();
        Done = true;
    }
};

// A name list of the database's array text without its braces, brackets and quotes.
std::string wshPlainList(const std::string& vText) {
    // Commas and spaces stay: {"North Africa",Egypt} becomes North Africa,Egypt. The characters
    // are dropped wherever they stand, even inside a name, so the result is for showing and can't
    // be parsed back into the array.
    std::string plain;
    for (const char c : vText)
        if (c != '{' && c != '}' && c != '[' && c != ']' && c != '"') plain += c;
    return plain;
}

// The colour shows the user that the field can't be typed in; the code can still fill it through
// SetData or SetText.
void wshReadOnly(TprmCustomEdit& vEdit) {
    vEdit.SetReadOnly(true);
    vEdit.SetColor(clBtnFace);
}

} // namespace

// ============================================================================
// The lists
// ============================================================================

std::string TWsitListGrid::CurrentName(TprmCustomColumn* vNameCol) const {
    // The range test covers an empty list as well as a current row beyond either end; all of these
    // give "", which the callers take as nothing selected.
    const Integer row = CurRow();
    if (vNameCol == nullptr || row < 0 || row >= RowCount()) return {};
    return vNameCol->ReadRowValue<std::string>(row);
}

// FListGrid is declared before ListGrid in the class, so the grid exists when the reference is
// bound to it. Swapping the two declarations would bind the reference through a pointer not yet
// set.
TWsitShippingListForm::TWsitShippingListForm() : FListGrid(rtl::New<TWsitListGrid>()), ListGrid(*FListGrid) {}

TWsitShippingListForm::~TWsitShippingListForm() {
    BeforeDestruction();
    // The handler captures this, so it is emptied before the form goes; DblClick tests the
    // function and then does nothing.
    ListGrid.OnDblClick = nullptr;
    vqaPlace::Detach({&WebSitesEdit, &ListGrid});
}

// Called from the constructors of the derived forms rather than from the base constructor, because
// the names and captions differ. It must run before a derived form adds columns of its own, which
// then follow the three made here.
void TWsitShippingListForm::Frame(const char* vName, const char* vCaption, const char* vGridCaption) {
    SetName(vName);
    SetCaption(_(vCaption));
    SetPosition(poMainFormCenter);
    // The reading direction is taken over here because the derived constructors pass BiDiMode() on
    // to MirrorForReading afterwards.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cWshWidth, 400);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    wshReadOnly(WebSitesEdit);
    // The std::string on the right makes this a comparison of characters; two plain const char
    // pointers would be compared by address.
    ListGrid.SetName(vName == std::string("WsitZonesForm") ? "ZonesGrid" : "ShippersGrid");
    ListGrid.SetParent(this);
    ListGrid.SetHint(_(vGridCaption));
    ListGrid.SetRowSelect(true);
    ListGrid.SetReadOnly(true);
    // The top 40 units are left for the site field, and 40 + 360 fills the client height of 400.
    ListGrid.SetBounds(0, 40, cWshWidth, 360);
    ListGrid.SetAlign(alBottom);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&ListGrid, "IDCol", "#", 50, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ListGrid, "NameCol", "Name", 200, "");
    UUIDCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ListGrid, "UUIDCol", "UUID", 100, "");
    // Hidden from the user, yet filled for each row: edit, delete and rates find their record
    // through it.
    UUIDCol->SetVisible(false);
    ListGrid.OnDblClick = [this] { EditClick(); };
}

// Only stores and shows the site. The rows are not read again, so Reload has to be called
// afterwards.
void TWsitShippingListForm::SetWebSite(Integer vSite) {
    FWebSite = vSite;
    WebSitesEdit.SetData(vSite);
}

// CurrentName reads whatever column it is given, so the hidden key column serves here in place of
// the visible name.
std::string TWsitShippingListForm::CurrentUUID() const { return ListGrid.CurrentName(UUIDCol); }

void TWsitShippingListForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("جديد", [this](TToolLink*) { NewClick(); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditClick(); });
    // DeleteClick tests the same right again, as it is public and can be called without the link.
    if (IsAllow("Delete")) (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
}

void TWsitShippingListForm::NewClick() {
    // The empty UUID asks for a new record. The list is read again only when the editor reports a
    // save, so a cancelled dialog leaves the rows and the selection alone.
    if (DoEditRow("")) Reload();
}

void TWsitShippingListForm::EditClick() {
    const std::string uuid = CurrentUUID();
    // A double click in an empty list also ends up here; without this test the empty UUID would
    // open the editor for a new record.
    if (!uuid.empty() && DoEditRow(uuid)) Reload();
}

void TWsitShippingListForm::DeleteClick() {
    const std::string uuid = CurrentUUID();
    // The tests run from left to right and stop at the first that fails, so the question appears
    // only when a row is selected and the right is there.
    if (uuid.empty() || !IsAllow("Delete") || !prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // Table and column names can't be bound as parameters, so they are joined in from the literals
    // of the derived class, while the UUID is bound. For the shippers the text is: delete from
    // "WsitShippers" where "WshprUUID" = ?UUID. The double quotes are needed because the names are
    // in mixed case.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        std::string("delete from \"") + DoTable() + "\" where \"" + DoKeyField() + "\" = ?UUID");
    kvFields::WriteAsString(command->Param("UUID"), uuid);
    (void)command->Execute(false);
    Reload();
}

TWsitShippersForm::TWsitShippersForm() {
    Frame("WsitShippersForm", "شركات الشحن", "الشركات");
    // Comes last, when the controls have their bounds and the reading direction is set.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TWsitShippersForm::Reload() {
    const prmGrids::TUpdateScope update(ListGrid);
    // Cleared before the transaction is looked at, so without one the list ends up empty rather
    // than showing the rows of an earlier load.
    ListGrid.Clear();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"WshprUUID\", \"WshprName\" from \"WsitShippers\" where \"WshprSite\" = ?Site");
    kvFields::WriteAsInteger(command->Param("Site"), WebSite());
    Integer row = 0;
    // Done is tested ahead of the first row too, so a query that finds nothing leaves the loop
    // without touching the grid.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        ListGrid.SetActiveRow(row);
        // The setters write to the active row, which counts from 0, while the number shown counts
        // from 1: the first record goes to row 0 and shows 1.
        IDCol->SetAsInt64(++row);
        NameCol->SetAsString(kvFields::ReadAsString(command->Field("WshprName")));
        UUIDCol->SetAsString(kvFields::ReadAsString(command->Field("WshprUUID")));
    }
}

// The result decides whether the list reloads: true only after the editor was closed with OK and
// SaveData was called.
bool TWsitShippersForm::DoEditRow(const std::string& vUUID) { return WsitShippers::DoEditWsitShipper(WebSite(), vUUID); }

TWsitZonesForm::TWsitZonesForm() {
    // Has to precede the two AutoCreate calls, as it names the grid, gives it its parent and
    // creates the leading columns.
    Frame("WsitZonesForm", "المناطق", "المناطق");
    CountriesCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ListGrid, "CountriesCol", "Countries", 200, "");
    ShippersCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&ListGrid, "ShippersCol", "Shippers", 200, "");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TWsitZonesForm::Reload() {
    const prmGrids::TUpdateScope update(ListGrid);
    ListGrid.Clear();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // Reads a view, which supplies the country and shipper names; the base class deletes from the
    // table "WsitZones" that DoTable names. The UUID column is what links a row of the one to the
    // other.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"WzonUUID\", \"WzonName\", \"WzonCountryNames\", \"WzonShipperNames\" from \"viewWsitZones\" where "
        "\"WzonSite\" = ?Site order by \"WzonName\"");
    kvFields::WriteAsInteger(command->Param("Site"), WebSite());
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        ListGrid.SetActiveRow(row);
        IDCol->SetAsInt64(++row);
        NameCol->SetAsString(kvFields::ReadAsString(command->Field("WzonName")));
        UUIDCol->SetAsString(kvFields::ReadAsString(command->Field("WzonUUID")));
        // Both columns come as array text and are stripped for display only; the zone editor reads
        // the arrays again from the table.
        CountriesCol->SetAsString(wshPlainList(kvFields::ReadAsString(command->Field("WzonCountryNames"))));
        ShippersCol->SetAsString(wshPlainList(kvFields::ReadAsString(command->Field("WzonShipperNames"))));
    }
}

void TWsitZonesForm::DoBuildLinks() {
    // The base links are registered first, so the rates link follows them.
    TWsitShippingListForm::DoBuildLinks();
    (void)RegisterToolLink("الاسعار", [this](TToolLink*) { RatesClick(); });
}

void TWsitZonesForm::RatesClick() {
    const std::string uuid = CurrentUUID();
    // No Reload afterwards: the list shows no rates, so nothing in it can have changed.
    if (!uuid.empty()) WsitShippers::DoEditWsitZoneRates(WebSite(), uuid);
}

bool TWsitZonesForm::DoEditRow(const std::string& vUUID) { return WsitShippers::DoEditWsitZone(WebSite(), vUUID); }

// ============================================================================
// TWsitEditShipperForm
// ============================================================================

TWsitEditShipperForm::TWsitEditShipperForm() {
    vqeDialogControls::Frame(*this, "WsitEditShipperForm", _("شركات الشحن"), 420, 360, true);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0, 404);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 1, 404);
    vqaPlace::Labelled(ElementsEdit, this, "ElementsEdit", nullptr, "الماده", 0, 2, 404);
    wshReadOnly(WebSitesEdit);
    ElementsEdit.SetLeach(lchChilds);
    ImageLbl.SetName("ImageLbl");
    ImageLbl.SetParent(this);
    ImageLbl.SetCaption(_("الصوره"));
    ImageLbl.SetBounds(8, 104, 80, 20);
    Image.SetName("Image");
    Image.SetParent(this);
    Image.SetBounds(96, 104, 316, 200);
    // A braced list in a range loop needs entries of one single type: the tuples match because the
    // string literals decay to const char pointers. The lefts follow from the width: 96 + 96 + a
    // gap of 8 gives 200.
    for (auto [button, name, caption, left] :
         {std::tuple{&EditBtn, "EditBtn", "تعديل", 96}, std::tuple{&ClearBtn, "ClearBtn", "مسح", 200}}) {
        button->SetName(name);
        button->SetParent(this);
        button->SetCaption(caption);
        button->SetBounds(left, 316, 96, 28);
    }
    EditBtn.OnClick = [this] { EditBtnClick(); };
    ClearBtn.OnClick = [this] { ClearBtnClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitEditShipperForm::~TWsitEditShipperForm() {
    BeforeDestruction();
    // The controls are members and are destroyed after this body, so they are detached from the
    // form while both still exist.
    vqaPlace::Detach({&WebSitesEdit, &NameEdit, &ElementsEdit, &ImageLbl, &Image, &EditBtn, &ClearBtn});
}

void TWsitEditShipperForm::LoadData(Integer vSite, const std::string& vUUID) {
    FWebSite = vSite;
    // Kept for SaveData, which inserts when it is empty and updates otherwise.
    FUUID = vUUID;
    WebSitesEdit.SetData(vSite);
    TkvcSQLTransaction* transaction = GetTransaction();
    // For a new shipper only the site is filled in; the other fields stay as the constructor left
    // them.
    if (vUUID.empty() || transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"WshprName\", \"WshprLogo\", \"WshprElement\" from \"WsitShippers\" where \"WshprUUID\" = ?UUID");
    kvFields::WriteAsString(command->Param("UUID"), vUUID);
    if (!command->Execute(true) || command->Done()) return;
    NameEdit.SetText(kvFields::ReadAsString(command->Field("WshprName")));
    Image.ShowBase64(kvFields::ReadAsString(command->Field("WshprLogo")));
    ElementsEdit.SetData(kvFields::ReadAsInteger(command->Field("WshprElement")));
}

void TWsitEditShipperForm::EditBtnClick() {
    const std::string file = EditWsitPosters::PickPicture();
    // An empty name means no file was picked, and the present picture stays.
    if (file.empty()) return;
    const std::unique_ptr<TPicture> picture = prmUtils::prmLoadImage(file);
    // When loading yields no picture, an empty one is shown, the same state that ClearBtnClick
    // leaves.
    Image.SetPicture(picture ? *picture : TPicture());
}

void TWsitEditShipperForm::ClearBtnClick() { Image.SetPicture(TPicture()); }

void TWsitEditShipperForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    // Closing in any other way discards the input, so it must not be held up by empty fields.
    if (vCloseMode != mrOk) return;
    // The first argument of Create is the failing condition, hence the plain true here. The item
    // is checked only once a name is there, so the user sees one message at a time.
    if (rtl::Trim(NameEdit.Text()).empty())
        TprmValidateItem::Create(true, _("يجب ادخال اسم"), vkError, &NameEdit);
    else
        TprmValidateItem::Create(ElementsEdit.Data() == 0, _("يجب ادخال الماده"), vkError, &ElementsEdit);
}

void TWsitEditShipperForm::SaveData() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // The insert names no "WshprUUID", so the key is left to the database. The update leaves
    // "WshprSite" out, so an edit can't move a shipper to another site.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        FUUID.empty() ? "insert into \"WsitShippers\" (\"WshprSite\", \"WshprName\", \"WshprLogo\", "
                        "\"WshprElement\") values (?Site, ?Name, coalesce(?Logo, ''), ?Element)"
                      : "update \"WsitShippers\" set \"WshprName\" = ?Name, \"WshprLogo\" = coalesce(?Logo, ''), \"WshprElement\" "
                        "= ?Element where \"WshprUUID\" = ?UUID");
    // Each statement has just one of these two placeholders, so only the matching parameter may be
    // bound. The parameters below occur in both texts.
    if (FUUID.empty())
        kvFields::WriteAsInteger(command->Param("Site"), FWebSite);
    else
        kvFields::WriteAsString(command->Param("UUID"), FUUID);
    kvFields::WriteAsString(command->Param("Name"), rtl::Trim(NameEdit.Text()));
    // The coalesce in both statements turns a null logo into '', so the column gets a text in
    // either case.
    kvFields::WriteAsString(command->Param("Logo"), TImageHelper(Image).AsBase64());
    // 0 stands for no item picked, the same test as in the validator. The parameter is then
    // cleared so that 0 is not stored as if it were an item's key.
    if (ElementsEdit.Data() == 0)
        command->Param("Element")->Clear();
    else
        kvFields::WriteAsInt64(command->Param("Element"), ElementsEdit.Data());
    (void)command->Execute(false);
}

// ============================================================================
// TWsitEditZoneForm
// ============================================================================

TWsitEditZoneForm::TWsitEditZoneForm() {
    vqeDialogControls::Frame(*this, "WsitEditZoneForm", _("شركات الشحن"), cWshWidth, 520, true);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    vqaPlace::Labelled(DefCountryEdit, this, "DefCountryEdit", nullptr, "البلد الافتراضي", 1, 0, 280);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 1);
    wshReadOnly(WebSitesEdit);
    wshReadOnly(DefCountryEdit);
    DefCountryEdit.SetLabelWidth(110);
    // The form's unique_ptr owns this grid and the shippers grid, while SetParent places them on
    // the form; the destructor undoes that link first.
    CountriesGrid = rtl::New<TwebCountriesGrid>();
    CountriesGrid->SetName("CountriesGrid");
    CountriesGrid->SetParent(this);
    CountriesGrid->SetHint(_("البلدان"));
    CountriesGrid->SetBounds(8, 72, 300, 380);
    WsitShippersGrid = rtl::New<TstfWsitShippersGrid>();
    WsitShippersGrid->SetName("WsitShippersGrid");
    WsitShippersGrid->SetParent(this);
    WsitShippersGrid->SetHint(_("شركات الشحن"));
    WsitShippersGrid->SetBounds(312, 72, 300, 380);
    StatesLbl.SetName("StatesLbl");
    StatesLbl.SetParent(this);
    // A fixed box with wrapping lets a long row of state names run over several lines. Its width
    // of 620 - 16 = 604 ends at 612, flush with the right edge of the shippers grid (312 + 300).
    StatesLbl.SetAutoSize(false);
    StatesLbl.SetWordWrap(true);
    StatesLbl.SetCaption(_("المحافظات"));
    StatesLbl.SetBounds(8, 460, cWshWidth - 16, 48);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitEditZoneForm::~TWsitEditZoneForm() {
    BeforeDestruction();
    // The parent is taken away before the unique_ptrs destroy the grids, so the form doesn't keep
    // children that are gone.
    CountriesGrid->SetParent(nullptr);
    WsitShippersGrid->SetParent(nullptr);
    vqaPlace::Detach({&WebSitesEdit, &DefCountryEdit, &NameEdit, &StatesLbl});
}

void TWsitEditZoneForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLink("المحافظات", [this](TToolLink*) { StatesClick(); });
}

// The order matters: the default country is needed for trimming the grid and for FCntCode, and
// SetStates uses FCntCode to find the names. The parts that depend on the site are filled for a
// new zone too; only the zone's own values are skipped.
void TWsitEditZoneForm::LoadData(Integer vSite, const std::string& vUUID) {
    FWebSite = vSite;
    FUUID = vUUID;
    const TstfAgent* agent = stfClasses::stfAgent();
    // Without an agent an empty TwebSitesData is made, so DefCountry can be asked in either case.
    FSiteData = agent != nullptr ? agent->LookupSiteData(vSite) : rtl::New<TwebSitesData>();
    const Integer country = FSiteData->DefCountry();
    DefCountryEdit.SetData(country);
    CountriesGrid->InitGridData();
    // Runs from the last row up because deleting a row moves the later ones down. With tags 5, 7,
    // 7 and country 7, row 2 goes, then row 1, and none is passed over. A country of 0 means no
    // default, and no row is removed.
    for (Integer row = CountriesGrid->RowCount() - 1; row >= 0; --row)
        if (country != 0 && CountriesGrid->Columns()->GetRowsTag(row) == country) CountriesGrid->Columns()->DeleteRow(row);
    FCntCode = agent != nullptr ? agent->LookupName("WebCountries", "WbcnID", "WbcnCode", country) : std::string();
    WebSitesEdit.SetData(vSite);
    // The grid is told its site before the zone's shippers are set in it further down.
    WsitShippersGrid->SetWebSite(vSite);
    TkvcSQLTransaction* transaction = GetTransaction();
    if (vUUID.empty() || transaction == nullptr) {
        // Sets the caption too, so a new zone shows the label with an empty list of names.
        SetStates("");
        return;
    }
    // The casts deliver the arrays as text such as {12,30}, the form in which the two grids take
    // them and in which SaveData sends them back.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"WzonName\", \"WzonCountries\"::text \"Countries\", \"WzonShippers\"::text \"Shippers\", "
        "\"WzonStates\" from \"WsitZones\" where \"WzonUUID\" = ?UUID");
    kvFields::WriteAsString(command->Param("UUID"), vUUID);
    if (!command->Execute(true) || command->Done()) {
        SetStates("");
        return;
    }
    NameEdit.SetText(kvFields::ReadAsString(command->Field("WzonName")));
    CountriesGrid->SetAsTagArray(kvFields::ReadAsString(command->Field("Countries")));
    WsitShippersGrid->SetAsUUIDArray(kvFields::ReadAsString(command->Field("Shippers")));
    SetStates(kvFields::ReadAsString(command->Field("WzonStates")));
}

void TWsitEditZoneForm::SetStates(const std::string& vStates) {
    // The text is kept exactly as given, since SaveData writes FStates; the label is only a view
    // of it. Without an agent the codes themselves are shown in place of the names.
    FStates = vStates;
    const TstfAgent* agent = stfClasses::stfAgent();
    const std::string names = agent != nullptr ? agent->WebStateNames(FCntCode, vStates) : vStates;
    StatesLbl.SetCaption(_("المحافظات") + ": " + wshPlainList(names));
}

// Cancelling the picker returns the text that was passed in, so setting it again changes nothing.
void TWsitEditZoneForm::StatesClick() { SetStates(WsitShippers::DoEditWsitStates(FCntCode, FStates)); }

void TWsitEditZoneForm::DoInitCloseValidators(Integer vCloseMode) {
    TstfForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // Only the name is required; a zone may be saved without countries, shippers or states.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _("يجب ادخال اسم"), vkError, &NameEdit);
}

void TWsitEditZoneForm::SaveData() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // An empty grid text is made an empty array: nullif turns '' into null, coalesce turns that
    // into '{}', and the cast gives an array without elements. PostgreSQL would reject '' itself
    // as an array. A text such as {12,30} passes through unchanged. The states are stored as plain
    // text and need no cast.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        FUUID.empty()
            ? "insert into \"WsitZones\" (\"WzonSite\", \"WzonName\", \"WzonCountries\", \"WzonShippers\", "
              "\"WzonStates\") values (?Site, ?Name, coalesce(nullif(?Countries, ''), '{}')::integer[], "
              "coalesce(nullif(?Shippers, ''), '{}')::text[], ?States)"
            : "update \"WsitZones\" set \"WzonName\" = ?Name, \"WzonCountries\" = coalesce(nullif(?Countries, ''), "
              "'{}')::integer[], \"WzonShippers\" = coalesce(nullif(?Shippers, ''), '{}')::text[], \"WzonStates\" = "
              "?States where \"WzonUUID\" = ?UUID");
    if (FUUID.empty())
        kvFields::WriteAsInteger(command->Param("Site"), FWebSite);
    else
        kvFields::WriteAsString(command->Param("UUID"), FUUID);
    kvFields::WriteAsString(command->Param("Name"), rtl::Trim(NameEdit.Text()));
    kvFields::WriteAsString(command->Param("Countries"), CountriesGrid->AsTagArray());
    kvFields::WriteAsString(command->Param("Shippers"), WsitShippersGrid->AsUUIDArray());
    // Comes from the kept text and not from the label, whose caption holds names instead of codes.
    kvFields::WriteAsString(command->Param("States"), FStates);
    (void)command->Execute(false);
}

// ============================================================================
// TWsitEditStatesForm
// ============================================================================

TWsitEditStatesForm::TWsitEditStatesForm() : FStatesGrid(rtl::New<TstfGrid>()), StatesGrid(*FStatesGrid) {
    vqeDialogControls::Frame(*this, "WsitEditStatesForm", _("المناطق"), 420, 400, true);
    StatesGrid.SetName("StatesGrid");
    StatesGrid.SetParent(this);
    StatesGrid.SetHint(_("المناطق"));
    StatesGrid.SetRowSelect(true);
    StatesGrid.SetReadOnly(true);
    StatesGrid.SetAlign(alClient);
    SelectCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&StatesGrid, "SelectCol", "Select", 50, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&StatesGrid, "CodeCol", "Code", 80, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&StatesGrid, "NameCol", "Name", 200, "");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitEditStatesForm::~TWsitEditStatesForm() {
    BeforeDestruction();
    StatesGrid.SetParent(nullptr);
}

void TWsitEditStatesForm::LoadData(const std::string& vCountry, const std::string& vStates) {
    TstfStates states;
    // vCountry is the country's code, which the zone form looked up from "WbcnCode", and not its
    // numeric key.
    states.Load(vCountry);
    LoadStates(states, vStates);
}

void TWsitEditStatesForm::LoadStates(const TstfStates& vStates, const std::string& vPicked) {
    // Split once before the loop; the rows then only search the finished list.
    const std::vector<std::string> picked = WsitShippers::ParseStates(vPicked);
    const prmGrids::TUpdateScope update(StatesGrid);
    StatesGrid.Clear();
    for (Integer i = 0; i < vStates.Count(); ++i) {
        const TstfStateItem* state = vStates.Items(i);
        StatesGrid.SetActiveRow(i);
        // The comparison is exact, so a picked "ab" does not tick the row "AB". A picked code that
        // no row carries ticks nothing.
        SelectCol->SetAsBoolean(std::find(picked.begin(), picked.end(), state->Code) != picked.end());
        CodeCol->SetAsString(state->Code);
        NameCol->SetAsString(state->Name);
    }
}

void TWsitEditStatesForm::SetTicked(Integer vRow, bool vTicked) {
    // A row outside the grid is ignored.
    if (vRow < 0 || vRow >= StatesGrid.RowCount()) return;
    // The column setter writes to the active row, so the tick also moves the active row to vRow.
    StatesGrid.SetActiveRow(vRow);
    SelectCol->SetAsBoolean(vTicked);
}

std::string TWsitEditStatesForm::Result() const {
    std::vector<std::string> codes;
    // ReadRowValue takes the row as an argument, so the active row stays where it is. The codes
    // come out in grid order, whatever the order of the text that was loaded: with C in row 0 and
    // AB in row 2 ticked, the result is "{C, AB}".
    for (Integer row = 0; row < StatesGrid.RowCount(); ++row)
        if (SelectCol->ReadRowValue<bool>(row)) codes.push_back(CodeCol->ReadRowValue<std::string>(row));
    return WsitShippers::StatesText(codes);
}

// ============================================================================
// TWsitEditZoneRatesForm
// ============================================================================

TWsitEditZoneRatesForm::TWsitEditZoneRatesForm() : FRatesGrid(rtl::New<TstfGrid>()), WzonRatesGrid(*FRatesGrid) {
    SetName("WsitEditZoneRatesForm");
    SetCaption(_("الاسعار"));
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cWshWidth, 440);
    vqaPlace::Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    vqaPlace::Labelled(ZoneEdit, this, "ZoneEdit", nullptr, "المنطقه", 1, 0, 280);
    vqaPlace::Labelled(ShippersBox, this, "ShippersBox", nullptr, "شركه الشحن", 0, 1);
    wshReadOnly(WebSitesEdit);
    wshReadOnly(ZoneEdit);
    WzonRatesGrid.SetName("WzonRatesGrid");
    WzonRatesGrid.SetParent(this);
    WzonRatesGrid.SetHint(_("الاسعار"));
    // 72 + 368 fills the client height of 440 below the two lines of fields.
    WzonRatesGrid.SetBounds(0, 72, cWshWidth, 368);
    WzonRatesGrid.SetAlign(alBottom);
    RangeCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&WzonRatesGrid, "RangeCol", "Range", 120, "");
    PriceCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&WzonRatesGrid, "PriceCol", "Price", 120, "");
    StepCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&WzonRatesGrid, "StepCol", "Step", 120, "");
    ValueCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&WzonRatesGrid, "ValueCol", "Value", 120, "");
    // SetShipper ignores the name already shown, so clicking the current shipper neither saves nor
    // discards the edits on screen.
    ShippersBox.OnClick = [this] { SetShipper(ShippersBox.SelectedName()); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWsitEditZoneRatesForm::~TWsitEditZoneRatesForm() {
    BeforeDestruction();
    // The handler captures this and could lead to SaveRates, so it is emptied before the controls
    // are detached. The destructor itself saves nothing; that happened in ValidateClose.
    ShippersBox.OnClick = nullptr;
    vqaPlace::Detach({&WebSitesEdit, &ZoneEdit, &ShippersBox, &WzonRatesGrid});
}

void TWsitEditZoneRatesForm::Start(Integer vSite, const std::string& vZone) {
    FWebSite = vSite;
    // Must be set before SetShipper below, as the rates are read and written by zone and shipper
    // together.
    FZone = vZone;
    WebSitesEdit.SetData(vSite);
    if (TkvcSQLTransaction* transaction = GetTransaction()) {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"WzonName\" from \"WsitZones\" where \"WzonUUID\" = ?UUID");
        kvFields::WriteAsString(command->Param("UUID"), vZone);
        if (command->Execute(true) && !command->Done())
            ZoneEdit.SetText(kvFields::ReadAsString(command->Field("WzonName")));
    }
    ShippersBox.SetZone(vZone);
    // FShipper is still empty on a fresh form, so the save inside SetShipper returns at once. If
    // the box has no selection either, the names are equal and the grid stays empty.
    SetShipper(ShippersBox.SelectedName());
}

void TWsitEditZoneRatesForm::SetShipper(const std::string& vShipper) {
    if (vShipper == FShipper) return;
    // Must run while FShipper still holds the old name, otherwise the rates on screen would be
    // stored under the new shipper. If it throws, neither the name nor the grid has changed and
    // the edits are still there.
    SaveRates();
    FShipper = vShipper;
    {
        const prmGrids::TUpdateScope update(WzonRatesGrid);
        // Emptied in its own scope, so that with no shipper chosen the grid does not go on showing
        // the previous one's rates.
        WzonRatesGrid.Clear();
    }
    if (!FShipper.empty()) LoadRates();
}

void TWsitEditZoneRatesForm::LoadRates() {
    const prmGrids::TUpdateScope update(WzonRatesGrid);
    WzonRatesGrid.Clear();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || FShipper.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"WznrRange\", \"WznrPrice\", \"WznrStep\", \"WznrValue\" from \"WzonRates\" where \"WznrZone\" = "
        "?Zone and \"WznrShipper\" = ?Shipper order by \"WznrNumber\"");
    kvFields::WriteAsString(command->Param("Zone"), FZone);
    kvFields::WriteAsString(command->Param("Shipper"), FShipper);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // Rows are filled without gaps in the order of "WznrNumber": numbers 0 and 2 come back as
        // rows 0 and 1, and the next save numbers them 0 and 1.
        WzonRatesGrid.SetActiveRow(row++);
        RangeCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("WznrRange")));
        PriceCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("WznrPrice")));
        StepCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("WznrStep")));
        ValueCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("WznrValue")));
    }
}

// Replaces the whole set for the zone and shipper: the stored rates are deleted and the grid's
// rows inserted. That way removed and moved rows need no tracking, and a save without edits writes
// the same values again.
void TWsitEditZoneRatesForm::SaveRates() {
    const TstfAgent* agent = stfClasses::stfAgent();
    TkvcSQLTransaction* transaction = GetTransaction();
    // An empty name means that no shipper has been shown yet, so there is nothing on screen to
    // keep.
    if (FShipper.empty() || FZone.empty() || agent == nullptr || transaction == nullptr) return;
    // Opened before the delete, so an insert that throws brings the rollback before the error
    // leaves this method. The command is declared later and is therefore destroyed earlier than
    // this object.
    TWshTransaction level(*transaction);
    agent->DeleteWzonRates(FZone, FShipper);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "insert into \"WzonRates\" (\"WznrZone\", \"WznrShipper\", \"WznrNumber\", \"WznrRange\", \"WznrPrice\", "
        "\"WznrStep\", \"WznrValue\") values (?Zone, ?Shipper, ?Number, ?Range, ?Price, ?Step, ?Value)");
    for (Integer row = 0; row < WzonRatesGrid.RowCount(); ++row) {
        const Currency range = RangeCol->ReadRowValue<Currency>(row);
        // A range of 0 marks a row as unused, whatever its other cells hold. With ranges 5, 0 and
        // 10 two rows are stored, numbered 0 and 2.
        if (range == Currency()) continue;
        // One command serves all rows, so its parameters are bound anew before each Execute.
        kvFields::WriteAsString(command->Param("Zone"), FZone);
        kvFields::WriteAsString(command->Param("Shipper"), FShipper);
        kvFields::WriteAsInteger(command->Param("Number"), row);
        kvFields::WriteAsCurrency(command->Param("Range"), range);
        kvFields::WriteAsCurrency(command->Param("Price"), PriceCol->ReadRowValue<Currency>(row));
        kvFields::WriteAsCurrency(command->Param("Step"), StepCol->ReadRowValue<Currency>(row));
        kvFields::WriteAsCurrency(command->Param("Value"), ValueCol->ReadRowValue<Currency>(row));
        (void)command->Execute(false);
    }
    // Reached only when all inserts have returned; leaving earlier by an exception keeps the rates
    // stored before.
    level.Commit();
}

bool TWsitEditZoneRatesForm::ValidateClose(Integer vCloseMode) {
    // The base checks come first, so nothing is written when they refuse the close.
    if (!TstfForm::ValidateClose(vCloseMode)) return false;
    try {
        // vCloseMode is not looked at, so cancelling saves just as OK does. If the save throws,
        // the stack has unwound and the transaction is rolled back before the message appears.
        SaveRates();
    } catch (const std::exception& error) {
        (void)prmClasses::MsgBox()->MsgError(error.what());
        return false;
    }
    return true;
}

// ============================================================================

namespace WsitShippers {

// For "{AB, C}" the braces go first, leaving "AB, C". The first comma is at 2, which gives "AB";
// the search goes on at 3 and finds no further comma, so " C" is trimmed to "C" and the loop ends.
// LoadStates relies on the trimming for its exact comparison.
std::vector<std::string> ParseStates(const std::string& vStates) {
    std::vector<std::string> codes;
    std::string text = rtl::Trim(vStates);
    // Each brace is removed on its own if present, so "AB, C" without braces gives the same codes.
    if (!text.empty() && text.front() == '{') text.erase(0, 1);
    if (!text.empty() && text.back() == '}') text.pop_back();
    size_t start = 0;
    // start may equal the size, after a trailing comma or for an empty text; substr allows that
    // and returns "". As a comma lies inside the text, start can't go beyond the size, and the
    // loop is left through the break.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string code = rtl::Trim(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                        : comma - start));
        // Drops the empty pieces, so "{}", "" and "AB,,C" add no blank codes.
        if (!code.empty()) codes.push_back(code);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return codes;
}

std::string StatesText(const std::vector<std::string>& vCodes) {
    // Gives "" rather than "{}", the same text that a new zone starts with.
    if (vCodes.empty()) return {};
    std::string text = "{";
    for (size_t i = 0; i < vCodes.size(); ++i)
        text += (i == 0 ? "" : ", ") + vCodes[i];
    return text + "}";
}

void DoEditWsitShippers(Integer vSite) {
    // 0 means no site; no dialog is opened.
    if (vSite == 0) return;
    auto* form = TprmForm::CreateModal<TWsitShippersForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // Must come before Reload, which binds WebSite() in its query.
    form->SetWebSite(vSite);
    form->Reload();
    form->BuildLinks();
    (void)form->ShowModal();
}

bool DoEditWsitShipper(Integer vSite, const std::string& vUUID) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TWsitEditShipperForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vSite, vUUID);
    // The form is used again after ShowModal has returned, so its fields must still be there for
    // SaveData.
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    // Tells the calling list to read its rows again.
    return true;
}

void DoEditWsitZones(Integer vSite) {
    if (vSite == 0) return;
    auto* form = TprmForm::CreateModal<TWsitZonesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->SetWebSite(vSite);
    form->Reload();
    form->BuildLinks();
    (void)form->ShowModal();
}

bool DoEditWsitZone(Integer vSite, const std::string& vUUID) {
    if (vSite == 0) return false;
    auto* form = TprmForm::CreateModal<TWsitEditZoneForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vSite, vUUID);
    // Any result other than mrOk skips the save and returns false, so the list is not reloaded.
    if (form->ShowModal() != mrOk) return false;
    form->SaveData();
    return true;
}

void DoEditWsitZoneRates(Integer vSite, const std::string& vZone) {
    // Rates belong to an existing zone, so unlike the editors above this one takes no empty UUID.
    if (vSite == 0 || vZone.empty()) return;
    auto* form = TprmForm::CreateModal<TWsitEditZoneRatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // No save follows ShowModal here, because the form writes the rates itself while it is open
    // and when it closes.
    form->Start(vSite, vZone);
    form->BuildLinks();
    (void)form->ShowModal();
}

std::string DoEditWsitStates(const std::string& vCountry, const std::string& vStates) {
    // Without a country code there are no states to offer, so the text goes back untouched and no
    // dialog appears.
    if (vCountry.empty()) return vStates;
    auto* form = TprmForm::CreateModal<TWsitEditStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData(vCountry, vStates);
    // Keeps a cancel apart from an empty choice: cancelling returns the old text, while OK with
    // nothing ticked returns "" and so clears the zone's states.
    if (form->ShowModal() != mrOk) return vStates;
    return form->Result();
}

} // namespace WsitShippers
