/*
 * Builds the bill screen and the menu seeds that lead to it. A menu entry holds only the guid of a
 * kind; when it is chosen, OpenOnKind looks for the firm's first kind of that guid among the seeds
 * and executes the screen's seed with that kind as a parameter. The form then lays out the header
 * fields, the lines and the serials, and tells the base that the serials are not the lines'
 * concern. The kinds are looked up at each opening, not when the seeds are registered.
 */
#include "modules/guarantees/lightstockplug/lightstockplugBills.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

namespace {

constexpr Integer cSmpsBillWidth = 900;
constexpr Integer cSmpsBillHeaderRows = 2;
constexpr Integer cSmpsBillLinesHeight = 380;
// The serials column (140) and the grid's own margins.
constexpr Integer cSmpsSerialsWidth = 180;

// The firm's kind of guid vGuid the simple screen opens: its first one (the
// kinds' seeds carry their kind's id in Tag); nullptr when it has none.
const TvqMunimentSeed* FirstKind(TSeedItems& vSeeds, const std::string& vGuid) {
    const TvqMunimentSeed* first = nullptr;
    for (Int64 i = 0; i < vSeeds.Count(); ++i) {
        const auto* kind = dynamic_cast<const TvqMunimentSeed*>(vSeeds.Items(i));
        if (kind == nullptr || kind->MunData.Guid != vGuid) continue;
        // The lowest Tag wins wherever it stands in the list: with kinds tagged 31, 12 and 40 of
        // the same guid, the one tagged 12 is returned.
        if (first == nullptr || kind->Tag() < first->Tag()) first = kind;
    }
    return first;
}

// Opens the bills' screen on the firm's first kind of vGuid.
void OpenOnKind(TSeedItem* vSeed, const std::shared_ptr<IMiscParams>& vParams, const std::string& vGuid) {
    // The entry's own seed gives the list to search, so an entry without one does nothing. A firm
    // without such a kind gets a message instead.
    TSeedItems* seeds = vSeed != nullptr ? vSeed->Seeds() : nullptr;
    if (seeds == nullptr) return;
    const TvqMunimentSeed* kind = FirstKind(*seeds, vGuid);
    if (kind == nullptr) {
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_("لا يوجد نوع فاتورة من هذا النوع"));
        return;
    }
    // Names and values pair up by position, so a parameter added to one list needs its partner at
    // the same place in the other. The kind's id comes from its Tag.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(
        {"Muniment", "Caption", "SeedName"},
        {TValue::From(static_cast<Integer>(kind->Tag())), TValue::From(kind->Caption()), TValue::From(kind->Name())});
    params->Merge(vParams);
    (void)seeds->Execute(lightstockplugBills::SeedName, params);
}

// One menu entry; KindGuid has to equal the MunData.Guid of the kinds it should open, as FirstKind
// compares the two exactly.
struct TsmpsBillEntry {
    const char* Name;
    const char* Caption;
    const char* KindGuid;
};

const TsmpsBillEntry cSmpsBillEntries[] = {{"smpsBuyBill", "فاتورة مشتريات", "BuyBill"},
                                           {"smpsSaleBill", "فاتورة مبيعات", "SaleBill"}};

} // namespace

// The unique_ptr members own the grids and the public references point into them, so the owners
// have to be declared, and thus made, before the references.
TsmpsBillsForm::TsmpsBillsForm()
    : FBilItemsGrid(rtl::New<TstcBilItemsGrid>()), FSerialsGrid(rtl::New<TsmpsSerialsGrid>()),
      BilItemsGrid(*FBilItemsGrid), SerialsGrid(*FSerialsGrid) {
    SetName("smpsBillsForm");
    SetCaption("فاتورة");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BilAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "BilWarehouse", "المستودع", 1, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BilDate", "التاريخ", 0, 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 1, 1);
    const Integer linesTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cSmpsBillHeaderRows;
    // The lines first: a bill's grids are written in their order, and the
    // serials refer to the lines.
    BilItemsGrid.SetName("BilItemsGrid");
    BilItemsGrid.SetParent(this);
    // The lines are 900 - 180 - 4 = 716 wide and the serials start at 720, which leaves a gap of 4
    // between the grids.
    BilItemsGrid.SetBounds(0, linesTop, cSmpsBillWidth - cSmpsSerialsWidth - 4, cSmpsBillLinesHeight);
    BilItemsGrid.SetFullWidth(false);
    SerialsGrid.SetName("SerialsGrid");
    SerialsGrid.SetParent(this);
    SerialsGrid.SetCaption(prmLangs::_("السيريالات"));
    SerialsGrid.SetBounds(cSmpsBillWidth - cSmpsSerialsWidth, linesTop, cSmpsSerialsWidth, cSmpsBillLinesHeight);
    SetClientSize(cSmpsBillWidth, linesTop + cSmpsBillLinesHeight);
    // Mirroring works on the positions set so far, so it comes after the last SetBounds and the
    // final client size.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&BilItemsGrid);
}

// The controls are members and are destroyed only after this body, so they are detached here while
// all of them still exist. A control added to the form belongs in this list too.
TsmpsBillsForm::~TsmpsBillsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &NoteEdit, &BilItemsGrid, &SerialsGrid});
}

void TsmpsBillsForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TstcBilMunimentForm::DoGatherParams(vParams);
    // Set after the base has gathered its own parameters, so that this value is the one that
    // stays.
    if (vParams) vParams->GetParam("NoSerials")->SetAsBoolean(true);
}

void TsmpsBillsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    // Only the change to a new bill fetches the server's date here; for a stored bill this
    // override leaves the date field alone.
    if (NewState == dbsNew) DateEdit.LoadServerDate();
}

// Each seed is looked up by name before it is made, so a second call adds nothing and leaves
// existing seeds as they are. vParent must not be null, because a std::string is built from it.
void lightstockplugBills::RegisterSeeds(TSeedItems* vSeeds, const char* vParent) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(SeedName) == nullptr) {
        auto* screen =
            TSeedItem::Create<TvqMunFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TsmpsBillsForm>());
        screen->SetCaption("فاتورة");
        screen->SetParent(vParent);
        // The screen needs a kind to open on, so it is marked internal and reached through the
        // entries below, which supply one.
        screen->SetOptions(TSeedOptions{doInternal});
        screen->SetPrivilege("Cards");
        screen->SetSecurityLevel(slUser);
    }
    if (vSeeds->Find(MenuName) == nullptr) {
        auto* menu =
            TSeedItem::Create<TSubMenuSeed>(vSeeds, MenuName, "الفواتير", std::string(vParent), TSeedOptions{doSubMenu});
        menu->SetIconName("Bills");
    }
    for (const TsmpsBillEntry& entry : cSmpsBillEntries) {
        if (vSeeds->Find(entry.Name) != nullptr) continue;
        // The lambda captures its own copy of the guid, since it runs long after this loop has
        // ended.
        const std::string guid = entry.KindGuid;
        auto* seed = TSeedItem::Create<TProcSeed>(
            vSeeds, entry.Name,
            [guid](TSeedItem* Seed, const std::shared_ptr<IMiscParams>& Params) { OpenOnKind(Seed, Params, guid); });
        seed->SetCaption(entry.Caption);
        seed->SetParent(MenuName);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
    }
}
