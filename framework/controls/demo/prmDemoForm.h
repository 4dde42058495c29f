#pragma once

// The demo's form, shared by gridworks_demo and the tests that check its
// pixels: a framework form with a side strip holding a label and a text
// label, a label with a side label, a switch that is on, a raised panel, and
// a tooltip of a data row and a title row painted below the form. Arabic
// captions in both directions.

#include "framework/controls/prmCtrls.h"

#include <QImage>
#include <QPainter>

namespace prmDemoForm {

// The strip's width in points.
inline constexpr Integer StripPoints = 90;

class TDemoForm : public TprmForm {
public:
    explicit TDemoForm(bool vRtl) {
        if (vRtl) SetBiDiMode(bdRightToLeft);
        SetCaption("نموذج العرض");
        SetColor(clWhite);
        SetClientSize(420, 190);
        Title.SetParent(this);
        Title.SetBounds(10, 10, 400, 26);
        Title.SetLabelStyle(elsLabel);
        Title.SetLabelText("العميل");
        Title.SetCaption("شركة الأفق للتجارة");
        Switch.SetParent(this);
        Switch.SetBounds(10, 50, 260, 25);
        Switch.SetCaption("مفعل");
        Switch.SetIsON(true);
        Panel = rtl::New<TprmPanel>();
        Panel->SetParent(this);
        Panel->SetBounds(10, 90, 260, 80);
        Panel->SetColor(0xF0E0D0);
        Panel->SetBevelOuter(bvRaised);
        Panel->SetBorderWidth(2);
        Note.SetParent(Panel.get());
        Note.SetAlign(alClient);
        Note.SetColor(0xF0E0D0);
        Note.Lines().SetText("سطر أول\nسطر ثان");
        // The toolkit's controls keep their own direction: set it on each.
        if (vRtl)
            for (TControl* control : std::initializer_list<TControl*>{&Title, &Switch, Panel.get(), &Note, &StripLabel})
                control->SetBiDiMode(bdRightToLeft);
    }
    std::string ClassName() const override { return "TDemoForm"; }

    TprmLabel Title;
    TISwitch Switch;
    std::unique_ptr<TprmPanel> Panel;
    TprmTextLabel Note;
    TprmLabel StripLabel;

protected:
    Integer DoGetSidesControlsWidth() override { return StripPoints; }
    void DoCreateSidesControls(TprmPanel* vPanel) override {
        vPanel->SetColor(0xE8D8C8);
        StripLabel.SetParent(vPanel);
        StripLabel.SetBounds(4, 10, vPanel->Width() - 8, 24);
        StripLabel.SetCaption("الحسابات");
    }
};

// The form (made, loaded and laid out) and its tooltip rendered into one
// image: the form at the top, the tooltip below it.
inline QImage Render(bool vRtl) {
    auto form = std::make_unique<TDemoForm>(vRtl);
    form->Loaded();
    form->Realign();
    const QImage shot = form->Grab();
    TCustomToolTip tip;
    if (vRtl) tip.SetBiDiMode(bdRightToLeft);
    tip.SetCaption("الرصيد=1,250.00\nحساب العميل");
    const TRect bounds = tip.CalcHintRect(0, "", nullptr);
    tip.Widget()->resize(bounds.Width(), bounds.Height());
    const QImage tipShot = tip.Grab();
    QImage out(std::max(shot.width(), tipShot.width()), shot.height() + 10 + tipShot.height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, shot);
    painter.drawImage(vRtl ? out.width() - tipShot.width() : 0, shot.height() + 10, tipShot);
    painter.end();
    return out;
}

} // namespace prmDemoForm
