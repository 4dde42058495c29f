/*
 * Lists the sites in a read-only grid and offers actions for the current one. Reload fills the
 * grid and puts each site's id in its row tag; CurrentID reads that tag back, and the handlers
 * pass it to the editors. A row change rebuilds the tool links, so they follow the current site,
 * while rights decide which of the editing links appear. Creating, editing or deleting a site ends
 * in Reload, which queries the table again instead of patching the grid.
 */
#include "modules/store/plugin/webSitesCard.h"

#include "modules/store/plugin/EditWebSite.h"
#include "modules/store/plugin/EditWsitPosters.h"
#include "modules/store/plugin/WsitCoupons.h"
#include "modules/store/plugin/WsitShippers.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

using prmLangs::_;

TwebSitesCardForm::TwebSitesCardForm() : FSitesGrid(rtl::New<TwebSitesGrid>()), SitesGrid(*FSitesGrid) {
    SetName("webSitesCardForm");
    SetCaption(_("المواقع"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(560, 420);
    SitesGrid.SetName("SitesGrid");
    SitesGrid.SetParent(this);
    SitesGrid.SetHint(_("المواقع"));
    SitesGrid.SetRowSelect(true);
    SitesGrid.SetReadOnly(true);
    SitesGrid.SetAlign(alClient);
    IDCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&SitesGrid, "IDCol", "#", 50, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&SitesGrid, "NameCol", "Name", 200, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&SitesGrid, "CodeCol", "Code", 120, "");
    // Double-click reaches EditClick without passing through the tool links, so EditClick has to
    // check the right and the current row itself.
    SitesGrid.OnDblClick = [this] { EditClick(); };
    SitesGrid.OnRowChanged = [this] { BuildLinks(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The callbacks capture this and are cleared before the grid leaves the form, so a late grid event
// cannot call into a form that is being torn down. The grid object itself is freed afterwards by
// FSitesGrid.
TwebSitesCardForm::~TwebSitesCardForm() {
    BeforeDestruction();
    SitesGrid.OnDblClick = nullptr;
    SitesGrid.OnRowChanged = nullptr;
    SitesGrid.SetParent(nullptr);
}

// Adds the rights that IsAllow is later asked about. The list may already hold some of them, so
// each is looked up first and no name is added twice.
void TwebSitesCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstfForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : {"Insert", "Update", "Delete", webSitesCard::RightSecrets})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

void TwebSitesCardForm::DoStartUp() {
    TstfForm::DoStartUp();
    Reload();
}

// With no transaction, or when Execute returns false, the grid is left empty. The former current
// row is not restored here.
void TwebSitesCardForm::Reload() {
    {
        // The inner block ends the update scope before BuildLinks runs, so the links are built
        // once the grid is out of its update.
        const prmGrids::TUpdateScope update(SitesGrid);
        SitesGrid.Clear();
        TkvcSQLTransaction* transaction = GetTransaction();
        if (transaction != nullptr) {
            TSQLGather gather("WebSites");
            gather.RegisterField(std::vector<TSQLName>{"WsitID", "WsitName", "WsitCode"});
            gather.RegisterOrder(std::vector<TSQLName>{"WsitID"}, false);
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(gather.MakeSelectSQL().str());
            Integer row = 0;
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
                // The active row must be set first: the tag and the column values that follow are
                // written to it.
                SitesGrid.SetActiveRow(row++);
                SitesGrid.Columns()->SetActiveTag(kvFields::ReadAsInteger(command->Field("WsitID")));
                IDCol->SetAsInt64(kvFields::ReadAsInteger(command->Field("WsitID")));
                NameCol->SetAsString(kvFields::ReadAsString(command->Field("WsitName")));
                CodeCol->SetAsString(kvFields::ReadAsString(command->Field("WsitCode")));
            }
        }
    }
    BuildLinks();
}

// Zero means no current site, as when the grid is empty or CurRow lies outside the rows.
// DoBuildLinks and the handlers rely on it, and the editor takes 0 as the request for a new site.
Integer TwebSitesCardForm::CurrentID() const {
    const Integer row = SitesGrid.CurRow();
    if (row < 0 || row >= SitesGrid.RowCount()) return 0;
    return static_cast<Integer>(SitesGrid.Columns()->GetRowsTag(row));
}

std::string TwebSitesCardForm::CurrentName() const {
    const Integer row = SitesGrid.CurRow();
    if (row < 0 || row >= SitesGrid.RowCount()) return {};
    return NameCol->ReadRowValue<std::string>(row);
}

// Called again on each row change and after each Reload. New, Edit and Delete depend on rights
// alone; what follows the CurrentID test needs a site. With no row selected, a user holding only
// Insert sees the label and one link.
void TwebSitesCardForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    if (IsAllow("Insert")) (void)RegisterToolLink("جديد", [this](TToolLink*) { NewClick(); });
    if (IsAllow("Update")) (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditClick(); });
    if (IsAllow("Delete")) (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    if (CurrentID() == 0) return;
    (void)RegisterToolLabel(CurrentName() + "{$t-}");
    (void)RegisterToolLink("تعديل الصور", [this](TToolLink*) { EditImagesClick(); });
    (void)RegisterToolLink("تعديل الاعلانات", [this](TToolLink*) { EditPostersClick(); });
    (void)RegisterToolLink("تعديل عروض الباركود", [this](TToolLink*) { EditMbrDiscountClick(); });
    (void)RegisterToolLink("تعديل القسائم", [this](TToolLink*) { EditCouponsClick(); });
    (void)RegisterToolLink("شركات الشحن", [this](TToolLink*) { EditShippersClick(); });
    (void)RegisterToolLink("مناطق الشحن", [this](TToolLink*) { EditZonesClick(); });
}

void TwebSitesCardForm::NewClick() {
    // The right is tested before the editor opens, and the list is read again only if the editor
    // returns true. Whether secrets are shown is decided here and passed in.
    if (IsAllow("Insert") && EditWebSite::DoEditWebSite(0, IsAllow(webSitesCard::RightSecrets))) Reload();
}

void TwebSitesCardForm::EditClick() {
    if (CurrentID() != 0 && IsAllow("Update") &&
        EditWebSite::DoEditWebSite(CurrentID(), IsAllow(webSitesCard::RightSecrets)))
        Reload();
}

void TwebSitesCardForm::DeleteClick() {
    // The id is taken before the question is asked, so the row the user started from is the one
    // deleted even if the current row changes meanwhile. The question comes last in the test:
    // without a site or the right, nothing is asked.
    const Integer id = CurrentID();
    if (id == 0 || !IsAllow("Delete") || !prmClasses::MsgBox()->MsgWarning(_("Delete"))) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("delete from \"WebSites\" where \"WsitID\" = ?ID");
    // The id travels as a parameter and is not pasted into the SQL text.
    kvFields::WriteAsInteger(command->Param("ID"), id);
    (void)command->Execute(false);
    Reload();
}

// These handlers read the id when clicked, not when the link was made. No Reload follows, as the
// grid shows only id, name and code.
void TwebSitesCardForm::EditImagesClick() { (void)EditWsitPosters::DoEditWsitImages(CurrentID()); }
void TwebSitesCardForm::EditPostersClick() { (void)EditWsitPosters::DoEditWsitPosters(CurrentID()); }
void TwebSitesCardForm::EditMbrDiscountClick() { EditWsitPosters::DoEditWsitMbrDiscounts(CurrentID()); }
void TwebSitesCardForm::EditCouponsClick() { WsitCoupons::DoEditWsitCoupons(CurrentID()); }
void TwebSitesCardForm::EditShippersClick() { WsitShippers::DoEditWsitShippers(CurrentID()); }
void TwebSitesCardForm::EditZonesClick() { WsitShippers::DoEditWsitZones(CurrentID()); }

namespace webSitesCard {

// Does nothing for a null list or when the seed is already there, so it may be called more than
// once.
void RegisterSeed(TSeedItems* vSeeds) {
    if (vSeeds == nullptr || vSeeds->Find(Seed) != nullptr) return;
    auto* seed =
        TSeedItem::Create<TprmSingleFormSeed>(vSeeds, Seed, TprmFormSeed::FormClassOf<TwebSitesCardForm>());
    seed->SetCaption("المواقع");
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
}

} // namespace webSitesCard
