// The defaults supports of the framework's controls.

#include "framework/dbcontrols/prmSupports.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmGrids.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <typeinfo>
#include <utility>

// GCC 12 takes the inactive alternatives of a Variant built here and freed
// inline (WriteDefault's argument) for uninitialised reads: a false report.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// Stored numbers come back as 64-bit values and are narrowed here to Integer, the counterpart of
// the Int64 casts in the WriteDefaults methods. Every caller tests IsExist for the same name
// first, so a missing item leaves the control's current value alone.
Integer ReadInteger(const TprmDefaultSupport& vSupport, const std::string& vName) {
    return static_cast<Integer>(vSupport.GetValues(vName).AsInt64());
}

// Puts the component's name into the one "%s" of vFormat: a check box named "cbAll" with
// "%s.Checked" gives "cbAll.Checked". A support's read and write must pass the same format, or the
// stored item is not found again.
std::string NameKey(const TprmDefaultSupport& vSupport, const char* vFormat) {
    return rtl::Format(vFormat, {vSupport.Component()->Name()});
}

// The desktop's right end: the available area of the form's screen.
Integer DesktopRight(const QWidget* vWidget) {
    // A widget that is missing or has no screen falls back to the primary screen.
    const QScreen* screen = vWidget && vWidget->screen() ? vWidget->screen() : QGuiApplication::primaryScreen();
    // QRect::right() is the last pixel inside the area, so 1 is added to get the edge itself: an
    // area from 0 with width 1920 gives 1920. Without any screen the result is 0, which
    // ReadDefaults takes as "no limit known".
    return screen ? screen->availableGeometry().right() + 1 : 0;
}

// The number is the position in Qt's screen list, counted from 0; a form without a widget counts
// as being on screen 0.
Integer MonitorNumber(const QWidget* vWidget) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return vWidget ? static_cast<Integer>(screens.indexOf(vWidget->screen())) : 0;
}

} // namespace

// --- form -------------------------------------------------------------------------------------

bool TprmFormDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmForm*>(AComponent) != nullptr;
}

void TprmFormDefaults::WriteDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    const QWidget* widget = form->Widget();
    // A form without a widget yet counts as not maximised, so its bounds are written.
    const bool maximized = widget && widget->isMaximized();
    // While maximised, the current bounds are those of the maximised window; writing them would
    // replace the normal bounds the form should return to.
    if (!maximized) {
        const std::pair<const char*, Integer> values[] = {{"MonitorNum", MonitorNumber(widget)},
                                                          {"Width", form->Width()},
                                                          {"Height", form->Height()},
                                                          {"Left", form->Left()},
                                                          {"Top", form->Top()}};
        for (const auto& [name, value] : values) {
            const Variant data(static_cast<Int64>(value));
            WriteDefault(name, data);
        }
    }
    // Written in both states, so a form closed at normal size replaces a "true" left from an
    // earlier session.
    const Variant flag(maximized);
    WriteDefault("Maximized", flag);
}

void TprmFormDefaults::ReadDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    const TFormBorderStyle style = form->BorderStyle();
    // Forms of any other border style leave before anything is changed, "ShowMaximized" included.
    if (style != bsSingle && style != bsSizeable && style != bsDialog && style != bsSizeToolWin) return;
    // Single and dialog forms cannot be resized by the user, so they keep their own size and only
    // their position is restored.
    const bool sizeable = style == bsSizeable || style == bsSizeToolWin;
    // Starting from the current bounds means that each item not stored leaves its coordinate as it
    // is.
    Integer left = form->Left(), top = form->Top(), width = form->Width(), height = form->Height();
    if (sizeable && IsExist("Width")) {
        const Integer stored = ReadInteger(*this, "Width");
        // A right-to-left form keeps its right edge.
        if (form->UseRightToLeftAlignment()) left += width - stored;
        // Must follow the shift of left, which needs the old width. With left 100, width 500 and
        // 400 stored, left becomes 200 and the right edge stays at 600. A stored "Left" read below
        // overrides that shift.
        width = stored;
    }
    if (sizeable && IsExist("Height")) height = ReadInteger(*this, "Height");
    if (IsExist("Left")) {
        left = std::max(0, ReadInteger(*this, "Left"));
        const Integer right = DesktopRight(form->Widget());
        // A form that would end past the desktop, or within 10 pixels of its right end, is set
        // flush with that end. With right 1920 and width 800, a left of 1300 ends at 2100, more
        // than 1910, so left becomes 1120. A form wider than the desktop starts at 0. The width
        // used is the restored one, so this has to come after "Width" is read.
        if (right > 0 && left + width > right - 10) left = std::max(0, right - width);
    }
    if (IsExist("Top")) top = ReadInteger(*this, "Top");
    form->SetBounds(left, top, width, height);
    // Only the parameter is set here; the window itself is not maximised by this method. Without a
    // stored "Maximized" the parameter becomes false.
    if (sizeable && form->Params())
        form->Params()
            ->GetParam("ShowMaximized")
            ->SetAsBoolean(IsExist("Maximized") && GetValues("Maximized").AsBoolean());
}

// --- grid -------------------------------------------------------------------------------------

bool TprmGridDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmCustomGrid*>(AComponent) != nullptr;
}

void TprmGridDefaults::WriteDefaults() {
    auto* grid = static_cast<TprmCustomGrid*>(Component());
    const TprmCalcColItems* calcItems = grid->CalcItems();
    // A grid may have no calculated items list, hence the test in the loop condition. The numbers
    // run from 0 without gaps because ReadCalcItems stops at the first one missing.
    for (Integer i = 0; calcItems && i < calcItems->Count(); ++i) {
        WriteDefault("CalcItem%d.Caption", {i}, calcItems->Items(i)->Caption());
        WriteDefault("CalcItem%d.Formula", {i}, calcItems->Items(i)->Formula());
    }
    TprmColumns* columns = grid->Columns();
    // Items are keyed by the column's name and not by its position, so a stored width or colour
    // finds its column again after the columns were reordered.
    for (Integer i = 0; i < columns->Count(); ++i) {
        const TprmCustomColumn* column = columns->Column(i);
        const std::string& name = column->Name();
        WriteDefault("%s.Index", {name}, Int64(column->GetIndex()));
        WriteDefault("%s.Visible", {name}, column->Visible());
        WriteDefault("%s.Width", {name}, Int64(column->Width()));
        WriteDefault("%s.CellColor", {name}, Int64(column->CellColor()));
        WriteDefault("%s.AutoDropDown", {name}, column->AutoDropDown());
        WriteDefault("%s.FormatText", {name}, column->FormatText());
        // Columns without a name, or with a name starting with "_", get every item above but no
        // caption, so reading leaves their caption as it is.
        if (!name.empty() && !name.starts_with('_')) WriteDefault("%s.Caption", {name}, column->Caption());
    }
    // The grid's own items carry no prefix, unlike the columns' items, which have the column's
    // name and a dot before them.
    WriteDefault("OddColor", Int64(grid->OddColor()));
    WriteDefault("EvenColor", Int64(grid->EvenColor()));
    WriteDefault("FullWidth", grid->FullWidth());
    WriteDefault("Rows", Int64(grid->Rows()));
    WriteDefault("ReturnColumns", Int64(grid->ReturnColumns()));
    WriteDefault("MoveVertical", grid->MoveVertical());
    WriteDefault("GridLines", Int64(grid->GridLines()));
}

// The stored calculated columns replace the grid's, numbered from 0 up to
// the first number without a caption; a caption stored twice keeps its
// first item, as the grid refuses a caption it lists already.
void TprmGridDefaults::ReadCalcItems(TprmCustomGrid& vGrid) {
    TprmCalcColItems* items = vGrid.CalcItems();
    if (!items) return;
    // The list is emptied before the first item is looked up, so a grid with nothing stored ends
    // up without calculated items.
    items->Clear();
    for (Integer i = 0;; ++i) {
        const std::string caption = rtl::Format("CalcItem%d.Caption", {i});
        if (!IsExist(caption)) break;
        const std::string formula = rtl::Format("CalcItem%d.Formula", {i});
        const std::string captionText = GetValues(caption).AsString();
        // A repeated caption is logged and skipped, but the numbering goes on: captions A, A, B
        // stored as 0, 1, 2 give the items A and B.
        if (items->Find(captionText)) {
            prmClasses::LogWriteln("Cannot read \"" + caption + "\": the caption is listed already");
            continue;
        }
        // A caption stored without a formula still makes an item, with an empty formula.
        items->CreateCalcItem(captionText, IsExist(formula) ? GetValues(formula).AsString() : std::string());
    }
    // Called once after all items are in, and also when the list stayed empty, so that the columns
    // follow the new list.
    vGrid.RecreateCalcComumns();
}

void TprmGridDefaults::ReadDefaults() {
    auto* grid = static_cast<TprmCustomGrid*>(Component());
    TprmColumns* columns = grid->Columns();
    // The scope object lives to the end of the method, so all the column changes below fall within
    // one update.
    const prmGrids::TUpdateScope<TprmColumns> update(*columns);
    // Has to run before the columns are counted: it may change the set of columns, and both the
    // loop and the size of claimed rely on count. Calculated columns made here then take their own
    // stored width, position and so on in the loop.
    ReadCalcItems(*grid);
    const Integer count = columns->Count();
    const auto key = [](const TprmCustomColumn* vColumn, const char* vName) {
        return rtl::Format(vName, {vColumn->Name()});
    };
    // (stored position, column) for the columns whose position is taken.
    std::vector<std::pair<Integer, TprmCustomColumn*>> placed;
    // One flag per position, so that a position goes to the first column that asks for it.
    std::vector<bool> claimed(static_cast<size_t>(count), false);
    // Positions are only collected in this loop and applied after it; moving a column here would
    // shift the others under i, and some would be visited twice or missed.
    for (Integer i = 0; i < count; ++i) {
        TprmCustomColumn* column = columns->Column(i);
        if (const std::string name = key(column, "%s.Index"); IsExist(name)) {
            const Integer index = ReadInteger(*this, name);
            // With four columns A, B, C, D storing 2, 2, 0 and 9, A takes 2, B finds it taken, C
            // takes 0 and D is out of range. Only A and C are placed. The range test also keeps
            // the access to claimed within bounds.
            if (index >= 0 && index < count && !claimed[static_cast<size_t>(index)]) {
                claimed[static_cast<size_t>(index)] = true;
                placed.emplace_back(index, column);
            }
        }
        if (const std::string name = key(column, "%s.Visible"); IsExist(name))
            column->SetVisible(GetValues(name).AsBoolean());
        if (const std::string name = key(column, "%s.Width"); IsExist(name)) column->SetWidth(ReadInteger(*this, name));
        if (const std::string name = key(column, "%s.Caption"); IsExist(name))
            column->SetCaption(GetValues(name).AsString());
        if (const std::string name = key(column, "%s.CellColor"); IsExist(name))
            column->SetCellColor(ReadInteger(*this, name));
        if (const std::string name = key(column, "%s.AutoDropDown"); IsExist(name))
            column->SetAutoDropDown(GetValues(name).AsBoolean());
        if (const std::string name = key(column, "%s.FormatText"); IsExist(name))
            column->SetFormatText(GetValues(name).AsString());
    }
    // The positions are unique thanks to claimed, so comparing them alone gives a definite order.
    std::sort(placed.begin(), placed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    // The columns get consecutive positions and not the stored numbers: in the example above C
    // goes to 0 and A to 1, with B and D behind them. Going upwards, each move lands behind the
    // columns already placed and leaves those where they are.
    for (Integer position = 0; position < static_cast<Integer>(placed.size()); ++position)
        placed[static_cast<size_t>(position)].second->SetIndex(position);

    if (IsExist("OddColor")) grid->SetOddColor(ReadInteger(*this, "OddColor"));
    if (IsExist("EvenColor")) grid->SetEvenColor(ReadInteger(*this, "EvenColor"));
    if (IsExist("FullWidth")) grid->SetFullWidth(GetValues("FullWidth").AsBoolean());
    if (IsExist("Rows")) grid->SetRows(ReadInteger(*this, "Rows"));
    if (IsExist("ReturnColumns")) grid->SetReturnColumns(ReadInteger(*this, "ReturnColumns"));
    if (IsExist("MoveVertical")) grid->SetMoveVertical(GetValues("MoveVertical").AsBoolean());
    // The enumeration is stored as its number, so changing the order of TGridLines values would
    // change the meaning of stored layouts.
    if (IsExist("GridLines")) grid->SetGridLines(static_cast<TGridLines>(ReadInteger(*this, "GridLines")));
    // Comes last, when the visibility, widths and order of the columns and the grid's own settings
    // are all in place.
    grid->HitVisibleColumns();
}

// --- check box, spin edit ---------------------------------------------------------------------

bool TprmCheckBoxDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmCustomCheckBox*>(AComponent) != nullptr;
}

// Without a stored item the box keeps its current state; an absent item is not read as
// "unchecked".
void TprmCheckBoxDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Checked");
    if (IsExist(name)) static_cast<TprmCustomCheckBox*>(Component())->SetChecked(GetValues(name).AsBoolean());
}

void TprmCheckBoxDefaults::WriteDefaults() {
    WriteDefault(NameKey(*this, "%s.Checked"), static_cast<TprmCustomCheckBox*>(Component())->Checked());
}

bool TprmSpinEditDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmSpinEdit*>(AComponent) != nullptr;
}

void TprmSpinEditDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Position");
    if (IsExist(name)) static_cast<TprmSpinEdit*>(Component())->SetPosition(ReadInteger(*this, name));
}

void TprmSpinEditDefaults::WriteDefaults() {
    // Widened to Int64 to match ReadInteger, which reads the value back through AsInt64.
    WriteDefault(NameKey(*this, "%s.Position"), Int64(static_cast<TprmSpinEdit*>(Component())->Position()));
}

// --- edits ------------------------------------------------------------------------------------

bool TprmEditDefaults::Support(TControl* AComponent) {
    // Compares the exact class, where a dynamic_cast would accept descendants too. The null test
    // must come first, since typeid of a dereferenced null pointer throws std::bad_typeid.
    return AComponent != nullptr && typeid(*AComponent) == typeid(TprmEdit);
}

// The drop-down opens at the size it had when the form was left.
void TprmEditDefaults::ReadDefaults() {
    // Cast to TprmCustomEdit and not to TprmEdit, because TprmDataEditDefaults runs this method
    // too, with a TprmDataEdit as the component.
    auto* edit = static_cast<TprmCustomEdit*>(Component());
    const std::string name = NameKey(*this, "%s.Text");
    if (IsExist(name)) edit->SetText(GetValues(name).AsString());
    const std::string width = NameKey(*this, "%s.DroopyWidth");
    const std::string height = NameKey(*this, "%s.DroopyHeight");
    // Starts from the current size, so if only one of the two dimensions is stored the other is
    // kept.
    TSize size = edit->DroopySize();
    if (IsExist(width)) size.cx = ReadInteger(*this, width);
    if (IsExist(height)) size.cy = ReadInteger(*this, height);
    edit->SetDroopySize(size);
}

void TprmEditDefaults::WriteDefaults() {
    auto* edit = static_cast<TprmCustomEdit*>(Component());
    WriteDefault(NameKey(*this, "%s.Text"), edit->Text());
    WriteDefault(NameKey(*this, "%s.DroopyWidth"), Int64(edit->DroopyWidth()));
    WriteDefault(NameKey(*this, "%s.DroopyHeight"), Int64(edit->DroopyHeight()));
}

bool TprmDataEditDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmDataEdit*>(AComponent) != nullptr;
}

void TprmDataEditDefaults::ReadDefaults() {
    // The inherited part restores the text and drop-down size first, and the id is set after them,
    // so it is the last value applied.
    TprmEditDefaults::ReadDefaults();
    const std::string name = NameKey(*this, "%s.Data");
    // Read with AsInt64 directly, as ReadInteger would narrow the 64-bit id to Integer.
    if (IsExist(name)) static_cast<TprmDataEdit*>(Component())->SetData(GetValues(name).AsInt64());
}

void TprmDataEditDefaults::WriteDefaults() {
    TprmEditDefaults::WriteDefaults();
    WriteDefault(NameKey(*this, "%s.Data"), static_cast<TprmDataEdit*>(Component())->Data());
}

bool TprmDateEditDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmCustomDateEdit*>(AComponent) != nullptr;
}

// The date travels as the edit's text in both directions, not as a date value, so an empty edit is
// stored and restored as empty text.
void TprmDateEditDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.Date");
    if (IsExist(name)) static_cast<TprmCustomDateEdit*>(Component())->SetText(GetValues(name).AsString());
}

void TprmDateEditDefaults::WriteDefaults() {
    WriteDefault(NameKey(*this, "%s.Date"), static_cast<TprmCustomDateEdit*>(Component())->Text());
}

// --- favourite form ---------------------------------------------------------------------------

bool TprmFavFormDefaults::Support(TControl* AComponent) {
    // Accepts the same forms as TprmFormDefaults; the two supports do not clash over an item,
    // since "_Extension" is a name the other does not use.
    return dynamic_cast<TprmForm*>(AComponent) != nullptr;
}

void TprmFavFormDefaults::ReadDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    // The value lives in the form's parameters, so a form without them neither reads nor writes
    // it.
    if (IsExist("_Extension") && form->Params())
        form->Params()->GetParam("_Extension")->SetAsString(GetValues("_Extension").AsString());
}

void TprmFavFormDefaults::WriteDefaults() {
    auto* form = static_cast<TprmForm*>(Component());
    if (form->Params()) WriteDefault("_Extension", form->Params()->GetParam("_Extension")->GetAsString());
}

// --- combo box --------------------------------------------------------------------------------

bool TprmComboBoxDefaults::Support(TControl* AComponent) {
    return dynamic_cast<TprmComboBox*>(AComponent) != nullptr;
}

void TprmComboBoxDefaults::ReadDefaults() {
    const std::string name = NameKey(*this, "%s.ItemIndex");
    // The position in the list is stored and not the item's text, so the restored choice is right
    // only while the list keeps its order, and the list has to be filled before this runs.
    if (IsExist(name)) static_cast<TprmComboBox*>(Component())->SetItemIndex(ReadInteger(*this, name));
}

void TprmComboBoxDefaults::WriteDefaults() {
    WriteDefault(NameKey(*this, "%s.ItemIndex"), Int64(static_cast<TprmComboBox*>(Component())->ItemIndex()));
}

namespace prmSupports {

// A new defaults support takes effect only once it is added to this list. Both form supports are
// in it, each with its own items for the same form.
void RegisterSupports() {
    prmEngines::RegisterDefaultSupports(
        {TprmDefaultSupportClass::Of<TprmFormDefaults>(), TprmDefaultSupportClass::Of<TprmGridDefaults>(),
         TprmDefaultSupportClass::Of<TprmCheckBoxDefaults>(), TprmDefaultSupportClass::Of<TprmSpinEditDefaults>(),
         TprmDefaultSupportClass::Of<TprmEditDefaults>(), TprmDefaultSupportClass::Of<TprmDataEditDefaults>(),
         TprmDefaultSupportClass::Of<TprmDateEditDefaults>(), TprmDefaultSupportClass::Of<TprmFavFormDefaults>(),
         TprmDefaultSupportClass::Of<TprmComboBoxDefaults>()});
}

} // namespace prmSupports

namespace {
// The comma expression runs the registration while the library's static objects are initialised
// and then yields true; the constant exists only to trigger that call. RegisterDefaultSupports
// therefore has to work at that early stage.
const bool gRegistered = (prmSupports::RegisterSupports(), true);
} // namespace
