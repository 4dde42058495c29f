/*
 * Switches visibility, enabled state, read-only state and colour for groups of controls, mirrors
 * anchors for right-to-left layouts, and sizes and paints the tooltips. The group functions are
 * independent of each other and keep no state. Mirroring and the post-order walk share one helper
 * that lists a control's children. The tooltip keeps its text in the caption: Rows splits it into
 * lines, the size calculations count and measure those rows, and Paint splits the caption again
 * and draws from top to bottom. The translucent tooltip adds opacity and an edge on top of that.
 */
#include "framework/controls/prmCtrls.h"

#include "framework/objects/prmTextUtils.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// ---------------------------------------------------------------- control groups

namespace prmCtrls {

void ShowControls(const std::vector<TControl*>& vControls, bool vVisible) {
    for (TControl* control : vControls)
        if (control) control->SetVisible(vVisible);
}

namespace {

// An edit without a line widget is left alone, so a read-only request made at that moment is not
// remembered here.
void SetEditReadOnly(TEdit* vEdit, bool vReadOnly) {
    if (QLineEdit* line = vEdit->LineEdit()) line->setReadOnly(vReadOnly);
}

} // namespace

// A null edit, or one without a line widget, counts as editable.
bool IsReadOnly(const TEdit* vEdit) {
    const QLineEdit* line = vEdit ? vEdit->LineEdit() : nullptr;
    return line && line->isReadOnly();
}

void EnableControls(const std::vector<TControl*>& vControls, bool vEnabled, TColor vColor) {
    for (TControl* control : vControls) {
        if (!control) continue;
        control->SetEnabled(vEnabled);
        // The read-only state is overwritten both ways: enabling an edit also clears a read-only
        // state set earlier through ReadOnlyControls.
        if (auto* edit = dynamic_cast<TEdit*>(control)) SetEditReadOnly(edit, !vEnabled);
        if (vColor != clNone) control->SetColor(vColor);
    }
}

void EnableControls(const std::vector<TControl*>& vControls, bool vEnabled, const std::vector<TColor>& vColors) {
    for (TControl* control : vControls) {
        if (!control) continue;
        control->SetEnabled(vEnabled);
        // A list of any other size, an empty one included, leaves the colours alone and only the
        // enabled state changes.
        if (vColors.size() == 2) control->SetColor(vColors[vEnabled ? 1 : 0]);
    }
}

void ReadOnlyControls(const std::vector<TEdit*>& vEdits, bool vReadOnly, TColor vColor) {
    for (TEdit* edit : vEdits) {
        if (!edit) continue;
        SetEditReadOnly(edit, vReadOnly);
        if (vColor != clNone) edit->SetColor(vColor);
    }
}

void ReadOnlyControls(const std::vector<TEdit*>& vEdits, bool vReadOnly, const std::vector<TColor>& vColors) {
    for (TEdit* edit : vEdits) {
        if (!edit) continue;
        SetEditReadOnly(edit, vReadOnly);
        if (vColors.size() == 2) edit->SetColor(vColors[vReadOnly ? 1 : 0]);
    }
}

// Unlike the group functions, this passes the colour on even when it is clNone.
void UpdateState(TControl* vControl, bool vEnabled, TColor vColor) {
    if (!vControl) return;
    vControl->SetEnabled(vEnabled);
    vControl->SetColor(vColor);
}

// ---------------------------------------------------------------- mirroring

namespace {

// A control follows its parent's direction while it has no mode of its own:
// the toolkit keeps no ParentBiDiMode flag, so a control whose mode equals
// its parent's (or that has no parent) counts as following it.
bool FollowsParentBiDiMode(const TControl* vControl) {
    return !vControl->Parent() || vControl->Parent()->BiDiMode() == vControl->BiDiMode();
}

// Does nothing for a control that cannot hold others, which is what ends the recursions built on
// it. The copied pointers are used until the loop ends, so vCall must not free a child still to
// come.
void ForEachChild(TControl* vControl, const std::function<void(TControl*)>& vCall) {
    auto* win = dynamic_cast<TWinControl*>(vControl);
    if (!win) return;
    // A copy: the call may move controls.
    std::vector<TControl*> children;
    for (int i = 0; i < win->ControlCount(); ++i)
        children.push_back(win->Controls(i));
    for (TControl* child : children)
        vCall(child);
}

} // namespace

void FlipAnchors(TControl* vControl) {
    if (!vControl) return;
    // Only this control's own flip depends on the test; the recursion below runs either way, so
    // children of an aligned control are still mirrored.
    if (vControl->Align() == alNone && FollowsParentBiDiMode(vControl)) {
        TAnchors anchors = vControl->Anchors();
        const bool left = anchors.Contains(akLeft), right = anchors.Contains(akRight);
        // Anchors {left, top} become {right, top}. With both sides or neither anchored the set is
        // already symmetric and stays. A second call undoes the first, so call it once per change
        // of direction.
        if (left && !right) {
            anchors.Exclude(akLeft);
            anchors.Include(akRight);
        } else if (right && !left) {
            anchors.Exclude(akRight);
            anchors.Include(akLeft);
        }
        vControl->SetAnchors(anchors);
    }
    ForEachChild(vControl, [](TControl* child) { FlipAnchors(child); });
}

void FlipControls(TControl* vControl) {
    // vControl itself keeps its anchors. A form skipped here keeps those of its contents too,
    // because the descent happens inside FlipAnchors.
    ForEachChild(vControl, [](TControl* child) {
        if (!dynamic_cast<TprmForm*>(child)) FlipAnchors(child);
    });
}

bool IsLayeredSupported() {
    return true;
}
bool IsDropShadowSupported() {
    return true;
}

void WalkControlsPostOrder(TControl* vRoot, const std::function<void(TControl*)>& vVisit) {
    if (!vRoot) return;
    ForEachChild(vRoot, [&](TControl* child) { WalkControlsPostOrder(child, vVisit); });
    vVisit(vRoot);
}

} // namespace prmCtrls

// ---------------------------------------------------------------- TCustomToolTip

TCustomToolTip::TCustomToolTip() {
    SetColor(0x808000); // clTeal
    Font().SetStyle(Font().Style().Include(fsBold));
    Font().SetColor(clWhite);
}

void TCustomToolTip::SetBorderColor(TColor Value) {
    FBorderColor = Value;
    Invalidate();
}

void TCustomToolTip::SetTitleColor(TColor Value) {
    FTitleColor = Value;
    Invalidate();
}

std::vector<TCustomToolTip::TRow> TCustomToolTip::Rows(const std::string& vText) {
    TStringList lines;
    lines.SetText(vText);
    std::vector<TRow> rows;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        TRow row;
        row.Text = line;
        // The first '=' splits the line, so "a=b=c" is named "a". The value is looked up by name,
        // not cut from this line: with "x=1" and "x=2" both rows show 1.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            row.IsData = true;
            row.Name = line.substr(0, eq);
            row.Value = lines.Values(row.Name);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Integer TCustomToolTip::CellHeight() {
    return MeasureCanvas().TextHeight("A") + 7;
}

// Uses the same row step as Paint, so change both together. With a cell height of 20, three rows
// need 3 * 21 + 4 = 67.
Integer TCustomToolTip::CalcHintHeight(const std::string& vText) {
    return Integer(Rows(vText).size()) * (CellHeight() + CellSpacing()) + 4;
}

Integer TCustomToolTip::CalcHintWidth(const std::string& vText) {
    const std::vector<TRow> rows = Rows(vText);
    if (rows.empty()) return 250;
    // Longest means the most bytes, not pixels; only that row is measured. The first one wins a
    // tie.
    const TRow* longest = &rows.front();
    for (const TRow& row : rows)
        if (row.Text.size() > longest->Text.size()) longest = &row;
    return MeasureCanvas().TextWidth(longest->Text) + 86;
}

TRect TCustomToolTip::CalcHintBoundsRect(TPoint vPoint) {
    const Integer w = CalcHintWidth(), h = CalcHintHeight();
    TRect r{vPoint.X, vPoint.Y, vPoint.X + w, vPoint.Y + h};
    const auto shift = [&r](Integer dx, Integer dy) {
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
    };
    // Right to left, the point marks the top right corner: X 500 with width 200 gives 300 to 500.
    if (UseRightToLeftAlignment()) shift(-w, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const Integer right = area.x() + area.width(), bottom = area.y() + area.height();
        // The left check comes after the right one, so a tooltip wider than the screen keeps its
        // left edge visible. On a screen from 0 to 1920, bounds 1800 to 2050 move by -130 to 1670
        // to 1920.
        if (r.Right > right) shift(right - r.Right, 0);
        if (r.Left < area.x()) shift(area.x() - r.Left, 0);
        if (r.Bottom > bottom) shift(0, bottom - r.Bottom);
    }
    return r;
}

TRect TCustomToolTip::CalcHintRect(Integer /*MaxWidth*/, const std::string& /*Hint*/, void* /*Data*/) {
    return CalcHintBoundsRect({0, 0});
}

void TCustomToolTip::ShowHint(TPoint vPoint, const std::string& vText) {
    // The caption must be set first, because the bounds are measured from it and Paint reads it.
    SetCaption(vText);
    const TRect bounds = CalcHintBoundsRect(vPoint);
    QWidget* w = Widget();
    w->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    w->show();
    w->raise();
    // Paints at once instead of waiting for the event loop.
    w->repaint();
}

void TCustomToolTip::ActivateHint(const TRect& Rect, const std::string& Hint) {
    THintWindow::ActivateHint(Rect, Hint);
    FActivated = true;
}

void TCustomToolTip::ReleaseHandle() {
    FActivated = false;
    THintWindow::ReleaseHandle();
}

void TCustomToolTip::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    const TRect client = ClientRect();
    const bool rtl = UseRightToLeftAlignment();
    const Integer cell = CellHeight();
    constexpr Integer nameWidth = 80;
    const TTextFlags textFlags{txtSingleLine, txtMiddle, txtClips};
    const auto paintCell = [&](const TRect& R, TColor Fill, const std::string& Text, TTextFlags Align) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Fill);
        canvas.Pen().SetColor(FBorderColor);
        canvas.Rectangle(R);
        TRect inner{R.Left + 4, R.Top, R.Right - 4, R.Bottom};
        // A clear brush keeps the text from painting its own background over the cell.
        canvas.Brush().SetStyle(bsClear);
        TTextFlags flags = textFlags;
        for (TTextFlag f : {txtLeft, txtRight, txtCenter, txtRtlReading})
            if (Align.Contains(f)) flags.Include(f);
        prmTextUtils::DrawString(canvas, Text, inner, flags);
        // Takes the finished cell out of the clip region, so the fill at the end of Paint cannot
        // cover it.
        canvas.ExcludeClipRect(R);
    };
    Integer top = client.Top;
    for (const TRow& row : Rows(Caption())) {
        const Integer bottom = top + cell;
        if (row.IsData) {
            TRect name, value;
            // For a client area from 0 to 300, the name takes 0 to 80 and the value 82 to 300;
            // right to left, they take 220 to 300 and 0 to 218.
            if (rtl) {
                name = {client.Right - nameWidth, top, client.Right, bottom};
                value = {client.Left, top, client.Right - nameWidth - 2, bottom};
            } else {
                name = {client.Left, top, client.Left + nameWidth, bottom};
                value = {client.Left + nameWidth + 2, top, client.Right, bottom};
            }
            paintCell(name, Color(), row.Name, rtl ? TTextFlags{txtRight, txtRtlReading} : TTextFlags{txtLeft});
            paintCell(value, Color(), row.Value, rtl ? TTextFlags{txtCenter, txtRtlReading} : TTextFlags{txtCenter});
        } else {
            const TRect title{client.Left, top, client.Right, bottom};
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(FTitleColor);
            canvas.Pen().SetColor(FBorderColor);
            canvas.Rectangle(title);
            canvas.Brush().SetStyle(bsClear);
            TTextFlags flags = textFlags;
            flags.Include(txtRight);
            if (rtl) flags.Include(txtRtlReading);
            prmTextUtils::DrawString(canvas, row.Text, TRect{title.Left + 80, top, title.Right - 80, bottom}, flags);
            canvas.ExcludeClipRect(title);
        }
        top = bottom + CellSpacing();
    }
    // By now the cells are clipped out, so this colours only the gaps between them and the space
    // left below.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(client);
}

// ---------------------------------------------------------------- TCustomRCMToolTip

TCustomRCMToolTip::TCustomRCMToolTip() {
    Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetAlphaBlend(false);
    SetAlphaBlendValue(255);
}

void TCustomRCMToolTip::SetAlphaBlend(bool Value) {
    FAlphaBlend = Value;
    // Applies the stored value again, since the opacity depends on both the flag and the value.
    if (prmCtrls::IsLayeredSupported()) SetAlphaBlendValue(FAlphaBlendValue);
}

void TCustomRCMToolTip::SetAlphaBlendValue(Byte Value) {
    FAlphaBlendValue = Value;
    // With blending off the window is opaque, but the value is kept for when it is turned on; 128
    // then gives an opacity of about 0.5.
    if (prmCtrls::IsLayeredSupported()) Widget()->setWindowOpacity(FAlphaBlend ? Value / 255.0 : 1.0);
}

void TCustomRCMToolTip::ShowHint(TPoint vPoint, const std::string& vText) {
    TCustomToolTip::ShowHint(vPoint, vText);
}

void TCustomRCMToolTip::ActivateHint(const TRect& Rect, const std::string& Hint) {
    SetAlphaBlendValue(FAlphaBlendValue);
    TCustomToolTip::ActivateHint(Rect, Hint);
}

void TCustomRCMToolTip::Paint() {
    TCustomToolTip::Paint();
    // The etched edge around the window.
    TCanvas& canvas = *Canvas();
    // The base Paint leaves its cells excluded from clipping; without this reset the edge would be
    // missing wherever a cell touches the border.
    canvas.SetClipRegion(std::nullopt);
    prmGraphics::DrawFlatEdge(canvas, TRect{0, 0, Width(), Height()}, clBtnShadow, false);
}
