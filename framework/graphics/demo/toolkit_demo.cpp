// A window that paints what the toolkit canvas and the framework's drawing
// routines give, left to right in its upper half and right to left in its
// lower half; below them the framework's controls in both directions: an
// edit with a side label and an arrow that drops down a month list, and a
// list of 100 000 rows under a caption strip with caption buttons. With
// --grab FILE it renders offscreen (the drop-downs open) into a PNG and exits.
//
//   QT_QPA_PLATFORM=offscreen toolkit_demo --grab out.png

#include "framework/graphics/demo/prmDemoControls.h"
#include "framework/graphics/prmControls.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkForms.h"

#include <QImage>
#include <QPainter>

#include <cstring>
#include <iostream>

using namespace prmGraphics;
using tkGraphics::RGB;

namespace {

class TDemoNode : public TprmPaintNode {
public:
    using TprmPaintNode::TprmPaintNode;
    bool Rtl = false;
    bool UseRightToLeft() const override { return Rtl; }
    bool ShowSign() const override { return true; }
    bool ShowCheckBoxes() const override { return true; }
    Integer GetLevel() const override { return 1; }
};

class TDemoControl : public TCustomControl {
public:
    TDemoControl() {
        FNode = rtl::New<TDemoNode>(nullptr, "Node;عقدة;Third", "node", nullptr, -1, true, 0);
        FChild = rtl::New<TDemoNode>(FNode.get(), "Child", "child", nullptr, -1, false, 0);
        FColumns.Add("a", 2);
        FColumns.Add("b", 1);
        FColumns.Add("c", 1);
    }

    void Paint() override {
        TCanvas& c = *Canvas();
        c.Brush().SetColor(clWhite);
        c.FillRect(ClientRect());
        PaintHalf(c, 0, false);
        PaintHalf(c, 200, true);
    }

private:
    void PaintHalf(TCanvas& c, Integer Top, bool Rtl) {
        c.Pen().SetWidth(1);
        // Shapes by the pixel rules.
        c.Brush().SetColor(RGB(0, 128, 255));
        c.FillRect({10, Top + 10, 60, Top + 40});
        c.Pen().SetColor(clRed);
        c.MoveTo(70, Top + 10);
        c.LineTo(120, Top + 40);
        c.Brush().SetColor(clYellow);
        c.Polygon({{130, Top + 40}, {150, Top + 10}, {170, Top + 40}});
        // Glyphs.
        const TSignKind signs[] = {sinLeft, sinRight, sinUp, sinDown,  sinFirst, sinLast, sinEllipsis, sinPin,
                                   sinPlus, sinMinus, sinOK, sinCross, sinStar,  sinDiv,  sinPoint};
        Integer x = 180;
        for (TSignKind sign : signs) {
            DrawSign(c, {x, Top + 10, x + 20, Top + 30}, sign, false, true, clBlack);
            DrawSign(c, {x, Top + 30, x + 20, Top + 50}, sign, false, false, clBlack);
            x += 20;
        }
        TRect box{480, Top + 10, 500, Top + 30};
        DrawCheckBox(c, box, cbChecked, true, false);
        TRect symbol{505, Top + 10, 525, Top + 30};
        DrawSymbolBox(c, symbol, cbChecked, true, sinMinus);
        DrawModern3DArrow(c, TRect{530, Top + 10, 630, Top + 30}, Rtl);
        // Seven segments.
        DrawSegments(c, "12:34", {10, Top + 60, 160, Top + 110}, {RGB(255, 60, 60), RGB(60, 20, 20), clBlack});
        // Label and content, and a tree row.
        TLabelPaintInfo info;
        info.BorderInfo.RTL = Rtl;
        info.BorderInfo.LabelStyle = elsLabel;
        info.BorderInfo.LabelWidth = 80;
        info.BorderInfo.LabelMargin = 4;
        info.BorderInfo.LabelText = Rtl ? "الاسم" : "&Name";
        info.BorderInfo.LabelColor = RGB(226, 232, 240);
        info.BorderInfo.LabelTextColor = clBlack;
        info.BorderInfo.BorderColor = RGB(148, 163, 184);
        info.BorderInfo.Color = clWhite;
        info.BorderInfo.Caption = Rtl ? "محمد أحمد" : "John Smith";
        c.Font().SetColor(clBlack);
        DrawLabel(c, {180, Top + 60, 480, Top + 84}, info);
        FNode->Rtl = FChild->Rtl = Rtl;
        FNode->Paint(0, c, {180, Top + 90, 480, Top + 113}, {odSelected, odFocused}, &FColumns);
        c.ResetClip();
        // Wrapped text with an ellipsis.
        TTextFlags flags{txtWordBreak, txtEndEllipsis};
        if (Rtl) flags += TTextFlags{txtRtlReading, txtRight};
        c.Brush().SetStyle(bsClear);
        c.Font().SetColor(clBlack);
        prmTextUtils::DrawString(c,
                                 Rtl ? "نص عربي طويل يلتف على عدة أسطر داخل المستطيل\rسطر ثان"
                                     : "A long Latin text that wraps over several lines inside the rectangle\rSecond",
                                 {500, Top + 60, 640, Top + 190}, flags);
        c.Brush().SetStyle(bsSolid);
    }

    std::unique_ptr<TDemoNode> FNode;
    std::unique_ptr<TDemoNode> FChild;
    TprmPaintColumns FColumns;
};

// Caption-button pictures: a pin and a cross.
void AddSignImages(TImageList& Images) {
    Images.SetSize(12, 12);
    for (TSignKind sign : {sinPin, sinClose}) {
        QImage image(12, 12, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            TCanvas c(&image);
            DrawSign(c, {0, 0, 12, 12}, sign, false, true, RGB(51, 65, 85));
        }
        Images.Add(image);
    }
}

// One direction's controls: the month edit above the long list.
struct TDemoColumn {
    std::unique_ptr<prmDemo::TDemoEdit> Edit;
    std::unique_ptr<prmDemo::TDemoRowList> List;

    TDemoColumn(TWinControl* Parent, TImageList& Images, Integer X, bool Rtl) {
        const TBiDiMode bidi = Rtl ? bdRightToLeft : bdLeftToRight;
        const std::string side = Rtl ? "Rtl" : "Ltr";
        Edit = rtl::New<prmDemo::TDemoEdit>();
        Edit->SetName("MonthEdit" + side);
        Edit->SetParent(Parent);
        Edit->SetBiDiMode(bidi);
        Edit->SetLabelText(Rtl ? "الشهر" : "Month");
        Edit->SetBounds(X, 410, 310, 26);
        Edit->SetMonth(4);

        List = rtl::New<prmDemo::TDemoRowList>();
        List->SetName("Rows" + side);
        List->SetParent(Parent);
        List->SetBiDiMode(bidi);
        List->SetCaption(Rtl ? "100 000 صف" : "100 000 rows");
        List->SetShowCaption(true);
        for (Integer image = 0; image < 2; ++image)
            TprmCaptionBtn::Create(List.get(), &Images, image, nullptr);
        List->SetScrollBars(TprmCustomScrollControl::ssVertical);
        List->SetBounds(X, 446, 310, 200);
        List->Select(49995);
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* grab = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];
    TApplication& app = tkForms::EnsureApplication();
    app.SetTitle("toolkit_demo");
    app.Font().SetName("Noto Sans");
    app.Font().SetHeight(-13);
    TprmCustomForm form;
    form.SetName("DemoForm");
    form.SetCaption("toolkit_demo");
    form.SetColor(clWhite);
    form.SetBounds(0, 0, 660, 656);
    TDemoControl demo;
    demo.SetName("Demo");
    demo.SetParent(&form);
    demo.SetBounds(0, 0, 660, 400);
    demo.SetColor(clWhite);
    TImageList images;
    AddSignImages(images);
    TDemoColumn ltr(&form, images, 10, false);
    TDemoColumn rtl(&form, images, 340, true);
    if (grab) {
        QImage image = form.Grab();
        {
            // The drop-downs are windows of their own: paint them where they open.
            QPainter painter(&image);
            for (TDemoColumn* column : {&ltr, &rtl}) {
                column->Edit->DropDown();
                prmDemo::TDemoDropDown* list = column->Edit->DropDownList();
                const TRect client = column->Edit->ClientRectInWindow();
                painter.drawImage(column->Edit->Left() + client.Left - 2, column->Edit->Top() + column->Edit->Height(),
                                  list->Grab());
                list->CloseUp(false);
            }
        }
        if (!image.save(grab, "PNG")) {
            std::cerr << "Cannot write \"" << grab << "\"\n";
            return 1;
        }
        return 0;
    }
    form.Show();
    app.Run();
    return 0;
}

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker of sanitized builds sees them as lost when the program exits.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
