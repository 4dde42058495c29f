/*
 * Builds the guarantee bill's screen in code and registers the seed that opens it. The constructor
 * places the header edits, hangs the lines grid and the serials grid on two pages, mirrors the
 * layout and hands the lines grid to the stock bill form last. The currency and rate edits both
 * call BillCurChanged, and the destructor takes that wiring apart before the members are
 * destroyed.
 */
#include "modules/guarantees/plugin/grntplugBills.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/objects/prmClassesParams.h"

namespace {

constexpr Integer cGrntBillsWidth = 900;
constexpr Integer cGrntBillsHeaderRows = 4;
constexpr Integer cGrntBillsPagesHeight = 380;

} // namespace

// The public grid references are bound to what the two unique_ptr members own. Those pointers are
// declared first in the class, so they are filled before the references dereference them.
TgrntplugBillsForm::TgrntplugBillsForm()
    : FBilItemsGrid(rtl::New<TstcBilItemsGrid>()), FSerialsGrid(rtl::New<TgrntSerialsGrid>()),
      BilItemsGrid(*FBilItemsGrid), SerialsGrid(*FSerialsGrid) {
    SetName("grntplugBillsForm");
    SetCaption("فاتورة ضمان");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "BilAccount", "الحساب", 0, 0);
    vqaPlace::Labelled(WarehouseEdit, this, "WarehouseEdit", "BilWarehouse", "المستودع", 1, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "BilDate", "التاريخ", 0, 1);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "BilCur", "العملة", 1, 1);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "BilEqu", "التحويل", 0, 2);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "BilNote", "ملاحظات", 0, 3, vqaPlace::ColumnWidth * 2 + 16);
    CurEdit.SetEquEdit(&EquEdit);
    CurEdit.OnDataChanged = [this] { BillCurChanged(); };
    EquEdit.OnChange = [this] { BillCurChanged(); };
    // Header rows 0 to 3 are in use, so the pages start just below the fourth row.
    const Integer pagesTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cGrntBillsHeaderRows;
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetBounds(0, pagesTop, cGrntBillsWidth, cGrntBillsPagesHeight);
    PageControl.SetAlign(alBottom);
    PageControl.Items().BeginUpdate();
    TprmPageItem* lines = PageControl.Items().Add();
    lines->SetCaption("المواد");
    TprmPageItem* serials = PageControl.Items().Add();
    serials->SetCaption("السيريالات");
    PageControl.Items().EndUpdate();
    BilItemsGrid.SetName("BilItemsGrid");
    BilItemsGrid.SetParent(lines->Page());
    BilItemsGrid.SetAlign(alClient);
    BilItemsGrid.SetFullWidth(false);
    SerialsGrid.SetName("SerialsGrid");
    SerialsGrid.SetParent(serials->Page());
    SerialsGrid.SetAlign(alClient);
    PageControl.SetPageIndex(0);
    SetClientSize(cGrntBillsWidth, pagesTop + cGrntBillsPagesHeight);
    // Mirroring needs the BiDi mode taken from the application above and the controls already in
    // place, so it follows the layout.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    SetItemsGrid(&BilItemsGrid);
}

TgrntplugBillsForm::~TgrntplugBillsForm() {
    BeforeDestruction();
    // Members are destroyed in reverse order, EquEdit before CurEdit, so CurEdit must let go of
    // its pointer here. The handlers capture this and are dropped for the same reason.
    CurEdit.OnDataChanged = nullptr;
    CurEdit.SetEquEdit(nullptr);
    EquEdit.OnChange = nullptr;
    vqaPlace::Detach({&AccEdit, &WarehouseEdit, &DateEdit, &CurEdit, &EquEdit, &NoteEdit, &BilItemsGrid,
                      &SerialsGrid, &PageControl});
}

void TgrntplugBillsForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TstcBilMunimentForm::DoGatherParams(vParams);
    // Set after the inherited parameters, so that this value is the one that stands.
    if (vParams) vParams->GetParam("NoSerials")->SetAsBoolean(true);
}

void TgrntplugBillsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TstcBilMunimentForm::DoDBStateChanged(OldState, NewState);
    // Entering any other state leaves the date alone, so an existing bill keeps its own.
    if (NewState == dbsNew) DateEdit.LoadServerDate();
}

void grntplugBills::RegisterSeed(TSeedItems* vSeeds, const char* vParent) {
    // A second call on the same list adds nothing, as the seed is found by its name.
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed =
        TSeedItem::Create<TvqMunFormSeed>(vSeeds, SeedName, TprmFormSeed::FormClassOf<TgrntplugBillsForm>());
    seed->SetCaption("فاتورة ضمان");
    seed->SetParent(vParent);
    seed->SetOptions(TSeedOptions{doInternal});
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
}
