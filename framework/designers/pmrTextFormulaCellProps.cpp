/*
 * Edits a cell's text formula, with the report's layouts as the source of new parts. The formula
 * is the single source of truth: the part list is rebuilt from it by ReadData, and its entries are
 * plain pointers to the formula's own parts. Add, move, delete and edit act on the formula first
 * and then call Refresh, which stores the format text and switches before reading everything back.
 * The form's lock keeps that reading from triggering another write.
 */
#include "framework/designers/pmrTextFormulaCellProps.h"

#include "framework/designers/pmrCellProps.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmLangs.h"
#include "framework/reports/pmrNodes.h"

#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>

#include <memory>

void TpmrFrameListBox::DblClick() {
    // The inherited handling comes first because OnDblClick may rebuild this list, as EditSelected
    // does.
    TprmListBox::DblClick();
    if (OnDblClick) OnDblClick();
}

namespace {

// Leaving the memo's editor reaches its OnExit.
class TFocusOutFilter : public QObject {
public:
    explicit TFocusOutFilter(TpmrFrameMemo* Memo) : FMemo(Memo) {}
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::FocusOut && FMemo->OnExit) FMemo->OnExit();
        // False lets the editor still handle the event itself; the filter only listens.
        return false;
    }

private:
    TpmrFrameMemo* FMemo;
};

} // namespace

TpmrFrameMemo::TpmrFrameMemo() : FFocusFilter(std::make_unique<TFocusOutFilter>(this)) {
    if (QPlainTextEdit* editor = Memo()) editor->installEventFilter(FFocusFilter.get());
}

// Defined here because the header only forward-declares QObject, and unique_ptr needs the complete
// type to delete it. The filter is declared after OnExit and so destroyed before it, and Qt drops
// a destroyed filter from the editor, so no focus event reaches a dead handler.
TpmrFrameMemo::~TpmrFrameMemo() = default;

TpmrTextFormulaCellPropsForm::TpmrTextFormulaCellPropsForm() {
    using pmrCellProps::FrameWidth;
    using pmrCellProps::Place;
    SetName("pmrTextFormulaCellPropsForm");
    SetBounds(0, 0, FrameWidth, 390);
    // Member list boxes finish their set-up (their item lists) here, as rtl::New would.
    LayoutsListBox.AfterConstruction();
    List.AfterConstruction();
    // Two columns with margins and a gap of 8. For a FrameWidth of 424, half is 200: the part list
    // spans 8 to 178, its buttons 182 to 208, and the layouts start at 216.
    const Integer half = (FrameWidth - 24) / 2;
    // The layouts on the right, the formula's parts on the left.
    Place(FilterEdit, this, "FilterEdit", FrameWidth - 8 - half, 8, half, 24);
    FilterEdit.SetHint("Filter");
    FilterEdit.Loaded();
    Place(LayoutsLbl, this, "LayoutsLbl", FrameWidth - 8 - half, 36, half, 18);
    LayoutsLbl.SetCaption("الخلايا");
    Place(LayoutsListBox, this, "LayoutsListBox", FrameWidth - 8 - half, 56, half, 170);
    Place(ListLbl, this, "ListLbl", 8, 36, half - 30, 18);
    ListLbl.SetCaption("المعادلة");
    Place(List, this, "List", 8, 56, half - 30, 170);
    Place(ExchangeUpBtn, this, "ExchangeUpBtn", half - 18, 56, 26, 26);
    ExchangeUpBtn.SetCaption("\u25B2");
    Place(ExchangeDownBtn, this, "ExchangeDownBtn", half - 18, 86, 26, 26);
    ExchangeDownBtn.SetCaption("\u25BC");
    Place(DeleteItemBtn, this, "DeleteItemBtn", half - 18, 116, 26, 26);
    DeleteItemBtn.SetCaption("\u2715");
    Place(FormatTextLbl, this, "FormatTextLbl", 8, 232, FrameWidth - 16, 18);
    FormatTextLbl.SetCaption("نص التنسيق");
    Place(FormatTextEdit, this, "FormatTextEdit", 8, 252, FrameWidth - 16, 80);
    pmrCellProps::TPropsLayout rows(this, FrameWidth, 338);
    rows.Checks({{&UseTLVCodingChk, "UseTLVCodingChk", "استخدام ترميز TLV"},
                 {&UseCoalesceChk, "UseCoalesceChk", "اختيار قيمه"}});

    FilterEdit.OnChange = [this] { ReloadLayouts(); };
    LayoutsListBox.OnDblClick = [this] { AddSelectedLayout(); };
    List.OnDblClick = [this] { EditSelected(); };
    ExchangeUpBtn.OnClick = [this] { MoveSelected(true); };
    ExchangeDownBtn.OnClick = [this] { MoveSelected(false); };
    DeleteItemBtn.OnClick = [this] { DeleteSelected(); };
    // The format text is stored on leaving the memo, not at each keystroke; the check boxes store
    // at once.
    FormatTextEdit.OnExit = [this] { Refresh(); };
    UseTLVCodingChk.OnClick = [this] { WriteData(); };
    UseCoalesceChk.OnClick = [this] { WriteData(); };
}

TpmrTextFormulaCellPropsForm::~TpmrTextFormulaCellPropsForm() = default;

bool TpmrTextFormulaCellPropsForm::Support(const TpmrLayout* Layout) {
    return dynamic_cast<const TpmrSysTextFormulaLayout*>(Layout) != nullptr;
}

// Null without a cell. ReadData and WriteData use the result unchecked, so they need a cell that
// has a formula.
TpmrTextFormula* TpmrTextFormulaCellPropsForm::Formula() const {
    return Cell() != nullptr ? Cell()->CellTextFormula() : nullptr;
}

TpmrDesignCell* TpmrTextFormulaCellPropsForm::SelectedPart() const {
    return dynamic_cast<TpmrDesignCell*>(List.SelectedData());
}

void TpmrTextFormulaCellPropsForm::InitData() {
    SetCaption(prmLangs::_("msgSumText"));
    // Without application resources the box gets no images, and ReloadLayouts gives its items the
    // icon index -1.
    if (TprmAppResources* resources = prmEngines::AppRes()) LayoutsListBox.SetImages(resources->Icons16());
    ReloadLayouts();
}

void TpmrTextFormulaCellPropsForm::ReloadLayouts() {
    LayoutsListBox.Clear();
    TpmrCustomReport* report = Cell() != nullptr ? Cell()->Report() : nullptr;
    if (report != nullptr) {
        const std::string filter = FilterEdit.Text();
        TprmAppResources* resources = prmEngines::AppRes();
        const std::unique_ptr<TkvrLayoutList> layouts = report->Groups()->EnumLayouts();
        for (Int64 i = 0; i < layouts->Count(); ++i) {
            TkvrLayout* layout = layouts->Items(i);
            if (dynamic_cast<TpmrSysTextFormulaLayout*>(layout) != nullptr) continue;
            if (!filter.empty() && layout->Title().find(filter) == std::string::npos) continue;
            // The icon is looked up by the name of the collection holding the layout, or by an
            // empty name when it has none.
            const std::string group = layout->Layouts() != nullptr ? layout->Layouts()->Name() : std::string();
            LayoutsListBox.Items()->Add(layout->DisplayText(), layout->Name(), 0, layout,
                                        resources != nullptr ? resources->FindIconIndex(group, "") : -1);
        }
    }
    if (LayoutsListBox.Count() > 0) {
        LayoutsListBox.SetItemIndex(0);
        LayoutsListBox.ShowItem(0);
    }
}

void TpmrTextFormulaCellPropsForm::ReadData() {
    TpmrTextFormula* formula = Formula();
    UseTLVCodingChk.SetChecked(formula->UseTLV());
    UseCoalesceChk.SetChecked(formula->UseCoalesce());
    FormatTextEdit.SetText(formula->FormatText());
    // The selection is remembered by position, not by part, since Clear empties the list. A
    // position past the new end is dropped: with 2 selected and two parts left, nothing is
    // selected.
    const Integer selected = List.ItemIndex();
    List.Clear();
    Integer index = 0;
    for (TpmrDesignCell* part = formula->First(); part != nullptr; part = part->Next())
        List.Items()->Add(formula->GetTitels(index++), part->Name(), 0, part);
    if (selected >= 0 && selected < List.Count()) List.SetItemIndex(selected);
}

void TpmrTextFormulaCellPropsForm::WriteData() {
    if (Locked()) return;
    TpmrTextFormula* formula = Formula();
    // All three settings are written whichever control changed, so the controls must already show
    // the formula's values; a check box click also stores a format text still being edited.
    formula->SetFormatText(FormatTextEdit.Text());
    formula->SetUseTLV(UseTLVCodingChk.Checked());
    formula->SetUseCoalesce(UseCoalesceChk.Checked());
    pmrCellProps::UpdateView(Cell()->Report(), Cell());
}

void TpmrTextFormulaCellPropsForm::Refresh() {
    if (Locked()) return;
    // Writing comes first, or ReadData would overwrite edits not yet stored.
    WriteData();
    // Setting a control in ReadData can raise its OnClick, and an unlocked WriteData would then
    // store the controls that are not yet read over the formula's values.
    Lock();
    ReadData();
    UnLock();
}

void TpmrTextFormulaCellPropsForm::AddSelectedLayout() {
    auto* layout = dynamic_cast<TpmrLayout*>(LayoutsListBox.SelectedData());
    if (layout == nullptr || Locked()) return;
    Formula()->RegisterItem(layout);
    // Clearing the selection keeps Refresh from restoring the old one; the new part, last in the
    // list, is selected afterwards.
    List.SetItemIndex(-1);
    Refresh();
    List.SetItemIndex(List.Count() - 1);
}

void TpmrTextFormulaCellPropsForm::MoveSelected(bool Up) {
    TpmrDesignCell* part = SelectedPart();
    if (part == nullptr || Locked()) return;
    // Taken before Refresh, which restores this same position. A part moved up from 2 now stands
    // at 1, so the selection has to follow it.
    const Integer index = List.ItemIndex();
    if (Up ? part->MoveUp() : part->MoveDown()) {
        Refresh();
        List.SetItemIndex(Up ? index - 1 : index + 1);
    } else {
        // Nothing moved, so the selection stays, but pending edits are still stored.
        Refresh();
    }
}

void TpmrTextFormulaCellPropsForm::DeleteSelected() {
    // Fetched before the list is cleared, as the selection is the only link to the part.
    TpmrDesignCell* part = SelectedPart();
    if (part == nullptr || Locked()) return;
    // The list lets the part go before it is freed.
    List.Clear();
    Formula()->Remove(part);
    Refresh();
}

void TpmrTextFormulaCellPropsForm::EditSelected() {
    TpmrDesignCell* part = SelectedPart();
    if (part == nullptr || Locked()) return;
    auto window = std::make_unique<TpmrCellPropsForm>();
    window->CellShowModal(part);
    // The window is destroyed before the parts are read again, so anything it still does to the
    // part while closing comes first. Refresh runs however the window was closed.
    window.reset();
    Refresh();
}
