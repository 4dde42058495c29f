/*
 * Builds the window that edits one design cell, and defines the row-by-row placing helpers that
 * the property pages also use. A cell enters through SetCell or CellShowModal, ReadData fills the
 * four edits and rebuilds the pages, and from then on each edit's change event runs WriteData,
 * which pushes all four values back and asks for a repaint. The flag FLock and the pointer FCell
 * together decide whether those events may write. The page control owns the frames while
 * FPropFrames borrows them, so the two must be emptied together.
 */
#include "framework/designers/pmrCellProps.h"

#include "framework/designers/pmrBarcodeProps.h"
#include "framework/designers/pmrBooleanCellProps.h"
#include "framework/designers/pmrCodeNameCellProps.h"
#include "framework/designers/pmrCurrencyCellProps.h"
#include "framework/designers/pmrDateCellProps.h"
#include "framework/designers/pmrFormulaCellProps.h"
#include "framework/designers/pmrGeneralCellProps.h"
#include "framework/designers/pmrImageCellProps.h"
#include "framework/designers/pmrIntegerCellProps.h"
#include "framework/designers/pmrJsonCellProps.h"
#include "framework/designers/pmrSysTextProps.h"
#include "framework/designers/pmrTextFormulaCellProps.h"

#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/engines/prmLangs.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkKeys.h"

#include <QEvent>
#include <QObject>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace {

constexpr Integer FormWidth = 390;
constexpr Integer FormHeight = 600;
constexpr Integer StatusHeight = 22;

// The static inside the function is built on the first call, so it depends on no initialization
// order between source files. LoadPropForms registers this class directly and does not ask its
// predicate, which answers true for any layout, even a null one.
const TpmrCellFormClass& GeneralFrameClass() {
    static const TpmrCellFormClass frame{
        "TpmrGeneralCellPropsForm", [](const TpmrLayout*) { return true; },
        [](TpmrDesignCell* Cell, TWinControl* Parent) -> std::unique_ptr<TpmrCellForm> {
            return TpmrCellForm::CreateWithCell<TpmrGeneralCellPropsForm>(Cell, Parent);
        }};
    return frame;
}

const TpmrCellFormClass& BarcodeFrameClass() {
    static const TpmrCellFormClass frame{
        "TpmrBarcodePropsForm", [](const TpmrLayout*) { return true; },
        [](TpmrDesignCell* Cell, TWinControl* Parent) -> std::unique_ptr<TpmrCellForm> {
            return TpmrCellForm::CreateWithCell<TpmrBarcodePropsForm>(Cell, Parent);
        }};
    return frame;
}

// The frames that apply to some layouts only, in the order their pages show.
struct TCellFramesRegistrar {
    // Runs while the program's static objects are set up. The order of these calls becomes the
    // order of the pages after the general and barcode ones, so moving a line moves a page.
    TCellFramesRegistrar() {
        TpmrCellFormClassList& list = pmrForms::LayoutFormClasses();
        list.Register<TpmrIntegerCellPropsForm>("TpmrIntegerCellPropsForm");
        list.Register<TpmrDateCellPropsForm>("TpmrDateCellPropsForm");
        list.Register<TpmrJsonCellPropsForm>("TpmrJsonCellPropsForm");
        list.Register<TpmrSysTextPropsForm>("TpmrSysTextPropsForm");
        list.Register<TpmrImageCellPropsForm>("TpmrImageCellPropsForm");
        list.Register<TpmrCurrencyCellPropsForm>("TpmrCurrencyCellPropsForm");
        list.Register<TpmrBooleanCellPropsForm>("TpmrBooleanCellPropsForm");
        list.Register<TpmrFormulaCellPropsForm>("TpmrFormulaCellPropsForm");
        list.Register<TpmrTextFormulaCellPropsForm>("TpmrTextFormulaCellPropsForm");
        list.Register<TpmrCodeNameCellPropsForm>("TpmrCodeNameCellPropsForm");
    }
    // Takes the classes out by the same names they were registered under. A class added to the
    // constructor needs its name in this list too, or its entry stays in the registry.
    ~TCellFramesRegistrar() {
        TpmrCellFormClassList& list = pmrForms::LayoutFormClasses();
        for (const char* name :
             {"TpmrIntegerCellPropsForm", "TpmrDateCellPropsForm", "TpmrJsonCellPropsForm", "TpmrSysTextPropsForm",
              "TpmrImageCellPropsForm", "TpmrCurrencyCellPropsForm", "TpmrBooleanCellPropsForm",
              "TpmrFormulaCellPropsForm", "TpmrTextFormulaCellPropsForm", "TpmrCodeNameCellPropsForm"})
            list.Unregister(name);
    }
} CellFramesRegistrar;

// Every time the window hides, its frames write their data.
class THideFilter : public QObject {
public:
    explicit THideFilter(TpmrCellPropsForm* Form) : FForm(Form) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Hide && Watched == FForm->Widget()) FForm->WriteFrames();
        // False lets the event travel on to the widget, so the window still hides as usual after
        // the frames have written.
        return false;
    }

private:
    // Not owned. The form owns this filter through FHideFilter, so the pointer is good for as long
    // as the filter exists.
    TpmrCellPropsForm* FForm;
};

} // namespace

// --- the window -------------------------------------------------------------------------------

TpmrCellPropsForm::TpmrCellPropsForm() {
    using pmrCellProps::Place;
    SetName("pmrCellPropsForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetCaption("Designer");
    SetClientSize(FormWidth, FormHeight);

    pmrCellProps::PlaceBand(_SectionLbl, this, FormWidth);
    _SectionLbl.SetAnchors({akLeft, akTop, akRight});

    // Rows begin at 30, below the 24 pixel band. Four edits of 26 each bring Top() to 134, so the
    // pages start at 138 and are 600 - 138 - 22 - 4 = 436 high, ending 4 pixels above the status
    // bar.
    pmrCellProps::TPropsLayout rows(this, FormWidth, 30);
    rows.Edit(TitleEdit, "TitleEdit", "العنوان");
    rows.Edit(FormatEdit, "FormatEdit", "نص التنسيق");
    rows.Edit(WidthEdit, "WidthEdit", "العرض");
    rows.Edit(CodeNameEdit, "CodeNameEdit", "الاسم البرمجي");
    // The code name is an identifier: typed left to right on an English layout.
    CodeNameEdit.SetTextAlignment(taLeftJustify);
    CodeNameEdit.SetLangID(0x409);
    // A change in one edit writes all four values. Events that come before the first cell is read
    // are harmless, because FLock starts out true and FCell null.
    for (TprmEdit* edit : {&TitleEdit, &FormatEdit, &WidthEdit, &CodeNameEdit})
        edit->OnChange = [this] { WriteData(); };

    const Integer pagesTop = rows.Top() + 4;
    Place(OptionsPageControl, this, "OptionsPageControl", 4, pagesTop, FormWidth - 8,
          FormHeight - pagesTop - StatusHeight - 4);
    OptionsPageControl.SetTabsOnSide(true);
    OptionsPageControl.SetShowButtons(false);
    OptionsPageControl.SetAnchors({akLeft, akTop, akRight, akBottom});

    Place(StatusBar, this, "StatusBar", 0, FormHeight - StatusHeight, FormWidth, StatusHeight);
    StatusBar.SetAnchors({akLeft, akRight, akBottom});
    // Texts centred in bold; the last panel stretches and ends a long text with an ellipsis.
    for (const Integer width : {200, 100, 150}) {
        TpmrStatusBar::TPanel& panel = StatusBar.AddPanel();
        panel.Width = width;
        panel.Alignment = taCenter;
        panel.Bold = true;
    }
    StatusBar.Panels(2).Spring = true;
    StatusBar.Panels(2).Elide = true;

    FHideFilter = std::make_unique<THideFilter>(this);
    if (QWidget* widget = Widget()) widget->installEventFilter(FHideFilter.get());
}

TpmrCellPropsForm::~TpmrCellPropsForm() {
    BeforeDestruction();
    pmpUtils::LogAppMsg("Free %s", {ClassName()});
    // Hiding while the window goes writes nothing any more.
    FHideFilter.reset();
    // Empties the list of borrowed pointers and frees no frame; the frames are destroyed
    // afterwards, together with OptionsPageControl.
    FPropFrames.clear();
    FCell = nullptr;
}

void TpmrCellPropsForm::SetCell(TpmrDesignCell* Value) {
    // Setting the same cell again reads nothing, so the edits and pages stay as they are even if
    // the cell was changed from elsewhere.
    if (Value == FCell) return;
    FCell = Value;
    if (FCell != nullptr) {
        ReadData();
        ShowOnFront();
    } else {
        // With no cell this drops the pages and builds none. The edits keep their last texts, but
        // Locked() is true while FCell is null, so a change event from them stops in WriteData.
        LoadPropForms();
    }
}

Integer TpmrCellPropsForm::CellShowModal(TpmrDesignCell* Value) {
    // Assigned directly instead of through SetCell, so the cell is read again even if it was
    // already the current one. Null returns mrNone without opening the window.
    FCell = Value;
    if (FCell == nullptr) return mrNone;
    ReadData();
    return ShowModal();
}

void TpmrCellPropsForm::ReadData() {
    {
        // Needs a cell; both callers check for one. Without the lock, a change event from the
        // first filled edit would run WriteData and put the previous cell's remaining texts into
        // the new cell.
        pmrCellProps::TLockScope lock(FLock);
        TpmrLayout* layout = FCell->Layout();
        // The collection's name completes a language key: a collection called Abc is looked up as
        // Groups->Abc.
        const std::string group =
            layout != nullptr && layout->Layouts() != nullptr ? layout->Layouts()->Name() : std::string();
        _SectionLbl.SetCaption(rtl::Format(
            "%s [%s]", {layout != nullptr ? layout->DisplayText() : std::string(), prmLangs::_("Groups->" + group)}));
        CodeNameEdit.SetText(FCell->Alias());
        TitleEdit.SetText(FCell->GetTitle());
        FormatEdit.SetText(FCell->GetFormat());
        WidthEdit.SetText(std::to_string(FCell->Width()));
        LoadPropForms();
    }
    StatusBar.SetText(0, FCell->AliasName());
}

void TpmrCellPropsForm::WriteData() {
    if (Locked()) return;
    FCell->SetAlias(CodeNameEdit.Text());
    FCell->SetTitle(TitleEdit.Text());
    FCell->SetFormat(FormatEdit.Text());
    FCell->SetWidth(pmrCellProps::TextToInt(WidthEdit.Text()));
    pmrCellProps::UpdateView(FCell->Report(), nullptr);
}

void TpmrCellPropsForm::LoadPropForms() {
    // Read before the pages are cleared, since the position is gone afterwards.
    const Integer pageIndex = OptionsPageControl.PageIndex();
    // Emptied ahead of the pages, so that the list does not point at frames that have been
    // dropped.
    FPropFrames.clear();
    OptionsPageControl.Clear();
    if (FCell == nullptr) return;
    OptionsPageControl.Items().BeginUpdate();
    RegisterPropFrom(GeneralFrameClass());
    RegisterPropFrom(BarcodeFrameClass());
    const TpmrCellFormClassList& classes = pmrForms::LayoutFormClasses();
    for (const TpmrCellFormClass* frameClass : classes.Supporting(FCell->Layout()))
        RegisterPropFrom(*frameClass);
    OptionsPageControl.Items().EndUpdate();
    const Integer count = Integer(OptionsPageControl.PageList().size());
    // A position the new cell does not have falls back to the first page: with page 3 selected and
    // a new cell that has 3 pages, 3 < 3 fails and page 0 is shown.
    OptionsPageControl.SetPageIndex(pageIndex >= 0 && pageIndex < count ? pageIndex : 0);
}

void TpmrCellPropsForm::RegisterPropFrom(const TpmrCellFormClass& FrameClass) {
    std::unique_ptr<TpmrCellForm> frame = FrameClass.CreateWithCell(FCell, this);
    // Taken before the move, because the page item owns the frame from AddControl on and the local
    // pointer is then empty.
    TpmrCellForm* shown = frame.get();
    shown->SetBiDiMode(BiDiMode());
    TprmPageItem* item = OptionsPageControl.Items().AddControl(std::move(frame));
    item->SetCaption(shown->Caption());
    item->SetName(FrameClass.Name);
    FPropFrames.push_back(shown);
}

void TpmrCellPropsForm::WriteFrames() {
    if (FCell == nullptr) return;
    for (TpmrCellForm* frame : FPropFrames)
        frame->WriteData();
}

bool TpmrCellPropsForm::PreviewKeyDown(Word& Key, TShiftState Shift) {
    // Clearing Key and returning true uses the key up. A modal run has to end through its result
    // so that ShowModal returns. Either way the edits are not undone, as they were written to the
    // cell while being typed.
    if (Key == tkKeys::VkEscape && Shift.Empty()) {
        Key = 0;
        if (Modal())
            SetModalResult(mrCancel);
        else
            Hide();
        return true;
    }
    return TpmrForm::PreviewKeyDown(Key, Shift);
}

void TpmrCellPropsForm::DoLanguageChanged(const TprmLanguageInfo& Info) {
    TpmrForm::DoLanguageChanged(Info);
    // Frames translate their captions when constructed, so a new language needs new frames.
    // TLockScope clears the flag at its end and does not restore the earlier value, so two scopes
    // on FLock must not nest; LoadPropForms therefore leaves locking to its callers.
    pmrCellProps::TLockScope lock(FLock);
    LoadPropForms();
}

// --- shared placing ---------------------------------------------------------------------------

namespace pmrCellProps {

void SelectFont(TprmFontsCombobox& Box, const std::string& Name) {
    // The name is tried first and the shown text second; the box is left with free text only when
    // both fail.
    if (Box.SelectByName(Name) || Box.SelectByText(Name)) return;
    Box.SetItemIndex(-1);
    Box.SetText(Name);
}

void PlaceBand(TPanel& Band, TWinControl* Parent, Integer Width) {
    Place(Band, Parent, "_SectionLbl", 0, 0, Width, 24);
    Band.SetBevelOuter(bvNone);
    Band.SetBevelInner(bvNone);
    Band.SetColor(clGray);
    Band.SetParentFont(false);
    Band.Font().SetColor(clWhite);
    Band.Font().SetStyle(TFontStyles{fsBold});
}

TFontStyles FontStylesOf(const TprmCustomCheckBox& Bold, const TprmCustomCheckBox& Italic,
                         const TprmCustomCheckBox& Underline) {
    // The set starts empty and can hold just these three styles, so any other style a font had is
    // not in the result.
    TFontStyles styles;
    if (Bold.Checked()) styles.Include(fsBold);
    if (Italic.Checked()) styles.Include(fsItalic);
    if (Underline.Checked()) styles.Include(fsUnderline);
    return styles;
}

void ShowFontStyles(TFontStyles Styles, TprmCustomCheckBox& Bold, TprmCustomCheckBox& Italic,
                    TprmCustomCheckBox& Underline) {
    Bold.SetChecked(Styles.Contains(fsBold));
    Italic.SetChecked(Styles.Contains(fsItalic));
    Underline.SetChecked(Styles.Contains(fsUnderline));
}

void PrepareColorBox(TprmColorCombobox& Box) {
    Box.SetCustomColor(clBlack);
    Box.SetDefaultColor(clBlack);
    // Comes last because the items are made here and both colours have to be known by then.
    Box.Loaded();
}

Integer TextToInt(const std::string& Text) {
    // " 12 " gives 12 after trimming, while an empty edit or "abc" gives 0, which is what a
    // half-typed width passes to the cell.
    return rtl::StrToIntDef(rtl::Trim(Text), 0);
}

void UpdateView(TpmrCustomReport* Report, TkvrDesignCell* Cell) {
    // Callers hand over their cell's report unchecked, so a cell outside a report is dealt with
    // here.
    if (Report == nullptr) return;
    if (const std::shared_ptr<IkvrReportDesigner>& designer = Report->Designer()) designer->UpdateView(Cell);
}

TPropsLayout::TPropsLayout(TWinControl* Parent, Integer Width, Integer Top)
    : FParent(Parent), FWidth(Width), FTop(Top) {}

void TPropsLayout::Edit(TprmCustomEdit& Edit, const char* Name, const std::string& Label, Integer LabelWidth) {
    // Leaves 8 pixels free on both sides and 2 below: in a frame 250 wide the edit is 234 by 24,
    // and the next row starts 26 lower.
    Place(Edit, FParent, Name, 8, FTop, FWidth - 16, RowHeight - 2);
    Edit.SetLabelText(Label);
    Edit.SetLabelWidth(LabelWidth);
    Edit.SetAnchors({akLeft, akTop, akRight});
    Edit.Loaded();
    FTop += RowHeight;
}

void TPropsLayout::Checks(std::initializer_list<TCheck> Boxes) {
    const Integer count = Integer(Boxes.size());
    // Two boxes in a frame 250 wide get columns of (250 - 16) / 2 = 117, the first at x = 125 and
    // the second at x = 8, each 113 wide. The max keeps an empty list from dividing by zero; such
    // a row still takes up its height.
    const Integer width = (FWidth - 16) / std::max<Integer>(count, 1);
    Integer column = 0;
    for (const TCheck& check : Boxes) {
        // The first box at the right edge: the window reads right to left.
        Place(*check.Box, FParent, check.Name, FWidth - 8 - (column + 1) * width, FTop, width - 4, RowHeight - 4);
        check.Box->SetCaption(check.Caption);
        ++column;
    }
    FTop += RowHeight - 2;
}

void TPropsLayout::Control(TControl& Control, const char* Name, Integer Height) {
    Place(Control, FParent, Name, 8, FTop, FWidth - 16, Height);
    // Moves on by the control's own height instead of RowHeight: a control 100 high placed at 8
    // puts the next one at 112.
    FTop += Height + 4;
}

} // namespace pmrCellProps
