/*
 * Shows a short text in a tooltip-style Qt window that does not take the focus when shown.
 * CalcHintRect gives a size at the origin; a caller places it on the screen and passes it to
 * ActivateHint, which stores the text and shows the widget, and Paint then draws the stored text.
 * Measuring and painting both copy the control's font first, so the size fits what is drawn.
 */
#include "platform/toolkit/tkHintWindow.h"

#include <QImage>
#include <QWidget>

THintWindow::THintWindow() {
    QWidget* w = Widget();
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    SetColor(clInfoBk);
    SetTabStop(false);
}

THintWindow::~THintWindow() = default;

void THintWindow::SetCaption(const std::string& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    TextChanged();
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& Hint) {
    SetCaption(Hint);
    QWidget* w = Widget();
    w->setGeometry(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    w->show();
    w->raise();
    w->update();
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const std::string& Hint, void* /*Data*/) {
    TCanvas& canvas = MeasureCanvas();
    // The extra 8 and 4 pixels are twice the (4, 2) offset Paint draws at: a text 50 by 13 gives
    // 58 by 17. A MaxWidth of 0 or less sets no limit.
    Integer width = canvas.TextWidth(Hint) + 8;
    if (MaxWidth > 0 && width > MaxWidth) width = MaxWidth;
    return {0, 0, width, canvas.TextHeight(Hint) + 4};
}

void THintWindow::ReleaseHandle() {
    Widget()->hide();
}

bool THintWindow::Showing() const {
    return Widget()->isVisible();
}

TCanvas& THintWindow::MeasureCanvas() {
    if (!FScratchCanvas) {
        FScratchImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
        FScratchCanvas = std::make_unique<TCanvas>(FScratchImage.get());
    }
    // Copied at every call, since the scratch canvas is kept and the control's font may have
    // changed.
    FScratchCanvas->Font().Assign(Font());
    return *FScratchCanvas;
}

void THintWindow::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
    canvas.TextOut(4, 2, FCaption);
}
