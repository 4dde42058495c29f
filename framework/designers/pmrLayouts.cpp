/*
 * Fills two linked lists from a report and turns the selected layout into a drop or a drag. The
 * report's groups fill the group list; the selected group and the search text then decide the
 * layout list, whose selection sets the status text. List items carry pointers to the report's own
 * groups and layouts as data, and the selection is read back from them by a cast. Enter and double
 * click end in DropItem, while a drag gets a fresh cell from CreateDesignCell through StartDrag.
 * Nothing is listed until SetReport has supplied a report.
 */
#include "framework/designers/pmrLayouts.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/grids/prmGrids.h"

#include "platform/toolkit/tkKeys.h"

namespace {

constexpr Integer FormWidth = 420;
constexpr Integer FormHeight = 460;
constexpr Integer GroupsWidth = 150;
constexpr Integer StatusPanelWidth = 150;

// The layout's initialisation of a new design cell (protected in the layout).
class TLayoutAccess : public TkvrLayout {
public:
    // A protected member may be named only through the derived class, so the member pointer is
    // formed here and then applied to a plain TkvrLayout. No TLayoutAccess object is needed and
    // Layout is not cast.
    static void Init(TkvrLayout& Layout, TkvrDesignCell* Cell) { (Layout.*(&TLayoutAccess::InitDesignCell))(Cell); }
};

Integer GroupIcon(const std::string& GroupName) {
    return prmEngines::AppRes()->FindIconIndex(GroupName, "");
}

} // namespace

void TpmrLayoutsFindEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The handler gets Key by value, so zeroing it here is what marks it consumed. The edit itself
    // never sees a key the palette took.
    if (OnPaletteKey && OnPaletteKey(Key, Shift)) {
        Key = 0;
        return;
    }
    TprmEdit::KeyDown(Key, Shift);
}

void TpmrClickListBox::DblClick() {
    TprmListBox::DblClick();
    if (OnDblClick) OnDblClick();
}

void TpmrLayoutListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TpmrClickListBox::MouseDown(Button, Shift, X, Y);
    // The list sees the press before the gesture does, so a selection made by the press is in
    // place when a drag asks for its layout.
    FDrag.MouseDown(*this, Button, X, Y);
}

void TpmrLayoutListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (FDrag.Dragging()) {
        FDrag.MouseMove(*this, X, Y);
        return;
    }
    TpmrClickListBox::MouseMove(Shift, X, Y);
    // This call can start the drag, hence the second test of Dragging after it.
    FDrag.MouseMove(*this, X, Y);
    // The drag takes the pointer over: the list's selection stops following it.
    if (FDrag.Dragging()) TpmrClickListBox::MouseUp(mbLeft, Shift, X, Y);
}

void TpmrLayoutListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The list got its release when the drag began, so it must not get a second one. The test
    // comes before FDrag.MouseUp, which may end the drag and change the answer.
    if (!FDrag.Dragging()) TpmrClickListBox::MouseUp(Button, Shift, X, Y);
    FDrag.MouseUp(*this, Shift, X, Y);
}

void TpmrLayoutListBox::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == tkKeys::VkEscape && FDrag.Dragging()) {
        FDrag.Cancel(*this);
        Key = 0;
        return;
    }
    TpmrClickListBox::KeyDown(Key, Shift);
}

TpmrLayoutsForm::TpmrLayoutsForm() {
    SetName("pmrLayoutsForm");
    SetBiDiMode(bdRightToLeft);
    SetCaption("الخلايا");
    SetBorderStyle(bsSizeToolWin);
    SetFormStyle(fsStayOnTop);
    SetPosition(poMainFormCenter);
    SetClientSize(FormWidth, FormHeight);

    FFindEdit = std::make_unique<TpmrLayoutsFindEdit>();
    FFindEdit->SetName("FindEdit");
    FFindEdit->SetLabelStyle(elsNone);
    FFindEdit->SetParent(this);
    FFindEdit->SetAlign(alTop);
    FFindEdit->SetBiDiMode(bdRightToLeft);
    // LoadLayouts uses both lists, which are made further down, so the search text must not change
    // before the constructor has created them.
    FFindEdit->OnChange = [this] { LoadLayouts(); };
    FFindEdit->OnPaletteKey = [this](Word Key, TShiftState) { return PaletteKey(Key); };

    FStatusBar.SetName("StatusBar");
    FStatusBar.SetParent(this);
    FStatusBar.SetAlign(alBottom);
    FStatusBar.SetBounds(0, 0, FormWidth, 22);
    FStatusBar.SetBevelOuter(bvNone);
    for (Integer i = 0; i < 2; ++i) {
        TPanel& panel = FStatusPanels[i];
        panel.SetName("StatusPanel" + std::to_string(i));
        panel.SetParent(&FStatusBar);
        panel.SetBounds(0, 0, StatusPanelWidth, 22);
        panel.SetBevelOuter(bvLowered);
        panel.SetBiDiMode(bdRightToLeft);
    }
    // The first panel keeps its width at the reading side's start; the second stretches.
    FStatusPanels[0].SetAlign(alRight);
    FStatusPanels[1].SetAlign(alClient);

    FGroupsList = rtl::New<TpmrClickListBox>();
    FGroupsList->SetName("GroupsList");
    FGroupsList->SetParent(this);
    FGroupsList->SetAlign(alRight);
    FGroupsList->SetBounds(0, 0, GroupsWidth, FormHeight);
    FGroupsList->SetBiDiMode(bdRightToLeft);
    FGroupsList->SetImages(prmEngines::AppRes()->Icons16());
    FGroupsList->OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { LoadLayouts(); };

    FLayoutList = rtl::New<TpmrLayoutListBox>();
    FLayoutList->SetName("LayoutList");
    FLayoutList->SetParent(this);
    FLayoutList->SetAlign(alClient);
    FLayoutList->SetBiDiMode(bdRightToLeft);
    FLayoutList->SetImages(prmEngines::AppRes()->Icons16());
    FLayoutList->OnIndexChanged = [this](TprmCustomListBox*, Integer, Integer) { LayoutChanged(); };
    FLayoutList->OnDblClick = [this] { DropItem(); };
    // The return type is spelled out so that the unique_ptr to TpmrDragNode converts to one to its
    // base TDragObject.
    FLayoutList->Drag().OnStartDrag = [this]() -> std::unique_ptr<TDragObject> { return StartDrag(); };
    Realign();
}

TpmrLayoutsForm::~TpmrLayoutsForm() {
    // The edit's and the lists' events reach the other lists: silence them first.
    if (FFindEdit) {
        FFindEdit->OnChange = nullptr;
        FFindEdit->OnPaletteKey = nullptr;
    }
    // Members are destroyed in reverse order of declaration, so the layout list goes before the
    // group list and the edit. A late change event from either would run LoadLayouts on a list
    // already gone.
    if (FGroupsList) FGroupsList->OnIndexChanged = nullptr;
    if (FLayoutList) {
        FLayoutList->OnIndexChanged = nullptr;
        FLayoutList->Drag().OnStartDrag = nullptr;
        FLayoutList->OnDblClick = nullptr;
    }
}

void TpmrLayoutsForm::SetReport(TpmrCustomReport* Value) {
    FReport = Value;
    LoadGroups();
}

TpmrLayout* TpmrLayoutsForm::Layout() const {
    // Gives nullptr both for no selection and for a layout that is not a TpmrLayout; callers treat
    // the two alike.
    return dynamic_cast<TpmrLayout*>(FLayoutList->SelectedData());
}

void TpmrLayoutsForm::LoadGroups() {
    if (FReport == nullptr) return;
    TprmListItems& items = *FGroupsList->Items();
    {
        const prmGrids::TUpdateScope update(*FGroupsList);
        FGroupsList->Clear();
        items.Add(pmrClasses::Translate("الكل", FReport), "AllItems");
        for (TkvrLayouts* group = FReport->Groups()->First(); group != nullptr; group = group->Next())
            items.Add(pmrClasses::Translate("Groups->" + group->Name(), FReport), group->Name(), 0, group,
                      GroupIcon(group->Name()));
    }
    FGroupsList->SetItemIndex(0);
    // Called outright, so the layouts are reloaded even if setting the index raises no event.
    LoadLayouts();
}

void TpmrLayoutsForm::LoadLayouts() {
    TprmListItems& items = *FLayoutList->Items();
    {
        const prmGrids::TUpdateScope update(*FLayoutList);
        FLayoutList->Clear();
        if (FReport != nullptr) {
            // The "AllItems" entry has no data, so chosen is null for it and the test below skips
            // no group.
            const auto* chosen = dynamic_cast<const TkvrLayouts*>(FGroupsList->SelectedData());
            const std::string text = FFindEdit->Text();
            for (TkvrLayouts* group = FReport->Groups()->First(); group != nullptr; group = group->Next()) {
                if (chosen != nullptr && chosen != group) continue;
                const Integer icon = GroupIcon(group->Name());
                for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next()) {
                    const std::string shown = layout->DisplayText();
                    // The text may stand anywhere in the display text: "ate" keeps both "Date" and
                    // "Rate", while "Date" drops "date".
                    if (!text.empty() && shown.find(text) == std::string::npos) continue;
                    items.Add(shown, layout->Name(), 0, layout, icon);
                }
            }
        }
    }
    FLayoutList->SetTopIndex(0);
    // With nothing left by the filter the index is -1, and Layout then answers nullptr.
    FLayoutList->SetItemIndex(items.Count() > 0 ? 0 : -1);
    // Index 0 can stand for another layout than before the reload, so the status text is refreshed
    // without waiting for an index event.
    LayoutChanged();
}

void TpmrLayoutsForm::LayoutChanged() {
    const TpmrLayout* layout = Layout();
    FStatusPanels[1].SetCaption(layout != nullptr ? layout->Name() : std::string());
}

std::string TpmrLayoutsForm::StatusText(Integer Panel) const {
    return Panel >= 0 && Panel < 2 ? FStatusPanels[Panel].Caption() : std::string();
}

std::unique_ptr<TpmrDesignCell> TpmrLayoutsForm::CreateDesignCell() const {
    TpmrLayout* layout = Layout();
    if (layout == nullptr) return nullptr;
    // The layout makes its design cells inside a row only; a cell in no row
    // is set up here the same way: bound, named and initialised.
    auto cell = rtl::New<TpmrDesignCell>();
    cell->SetLayout(layout);
    cell->SetName(layout->Name());
    TLayoutAccess::Init(*layout, cell.get());
    return cell;
}

void TpmrLayoutsForm::DropItem() {
    TpmrLayout* layout = Layout();
    if (layout == nullptr || FReport == nullptr || !FReport->Designer()) return;
    FReport->Designer()->ProcessDrop(layout);
}

std::unique_ptr<TpmrDragNode> TpmrLayoutsForm::StartDrag() const {
    std::unique_ptr<TpmrDesignCell> cell = CreateDesignCell();
    if (!cell) return nullptr;
    // The cell's ownership passes to the drag node.
    return std::make_unique<TpmrDragNode>(std::move(cell));
}

// Runs from the search edit, so the arrows move the layout list's selection while the focus stays
// in the edit. Keys handled here count as taken even when they change nothing.
bool TpmrLayoutsForm::PaletteKey(Word Key) {
    switch (Key) {
    case tkKeys::VkReturn:
        DropItem();
        return true;
    case tkKeys::VkEscape:
        Close();
        return true;
    case tkKeys::VkUp:
        if (FLayoutList->ItemIndex() > 0) FLayoutList->SetItemIndex(FLayoutList->ItemIndex() - 1);
        return true;
    case tkKeys::VkDown:
        // There is no wrap at the end: with 3 items and index 2, 3 < 3 fails and the selection
        // stays. An empty list at index -1 gives 0 < 0 and stays too.
        if (FLayoutList->ItemIndex() + 1 < FLayoutList->Count())
            FLayoutList->SetItemIndex(FLayoutList->ItemIndex() + 1);
        return true;
    default:
        return false;
    }
}

void TpmrLayoutsForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TpmrForm::DoLanguageChanged(Info);
    // Group captions are translated while loading, so a new language needs a reload, which also
    // puts the group selection back on the first entry.
    LoadGroups();
}

void TpmrLayoutsForm::DoShow() {
    TpmrForm::DoShow();
    FFindEdit->SetFocus();
}
