/*
 * Gives a control its own Qt widget, which passes painting and mouse events back to the control
 * that made it. Clicks are worked out here from press and release, and painting lends the control
 * a canvas that exists only during Paint.
 */
#include "platform/toolkit/tkGraphicControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/rtl/rtlScope.h"

namespace {

class TGraphicWidget : public QWidget {
public:
    explicit TGraphicWidget(TGraphicControl* Owner) : FOwner(Owner) {
        // Qt does not erase the background before paintEvent, so Paint has to cover the whole
        // area.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FOwner->PaintOn(painter);
    }
    void mousePressEvent(QMouseEvent* Event) override {
        FPressed = Event->button() == Qt::LeftButton;
        FOwner->MouseDown(tkControls::ButtonOf(Event->button()),
                          tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()),
                          Integer(Event->position().x()), Integer(Event->position().y()));
    }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        FOwner->MouseUp(tkControls::ButtonOf(Event->button()),
                        tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()), Integer(Event->position().x()),
                        Integer(Event->position().y()));
        // A click needs a left press and a left release inside the widget; releasing another
        // button in between cancels it. Qt delivers the second press of a double click as
        // mouseDoubleClickEvent, so FPressed stays false and its release calls MouseUp but not
        // Click.
        const bool click =
            FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
        FPressed = false;
        if (click) FOwner->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { FOwner->DblClick(); }

private:
    TGraphicControl* FOwner;
    bool FPressed = false;
};

} // namespace

TGraphicControl::TGraphicControl() {
    SetWidget(new TGraphicWidget(this));
}

TGraphicControl::~TGraphicControl() {
    MarkDestroying();
}

void TGraphicControl::SetCaption(const std::string& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    TextChanged();
}

void TGraphicControl::Click() {
    if (OnClick) OnClick();
}

void TGraphicControl::DblClick() {
    if (OnDblClick) OnDblClick();
}

void TGraphicControl::PaintOn(QPainter& Painter) {
    TCanvas canvas(Painter);
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(Color());
    FCanvas = &canvas;
    // The canvas is a local, so the pointer is cleared even when Paint throws.
    const rtl::TScopeExit unset([this]() noexcept { FCanvas = nullptr; });
    Paint();
}
