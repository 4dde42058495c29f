// The sheet options dialog of the barcode designer: the painter's values in
// the unit it shows, a change of unit, what OK writes back, the copies field
// and how the dialog looks.

#include "framework/designers/BarcodeDesignerOptions.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/tests/stkTesting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>

namespace {

// A supplier of a code and a copies field, the second captioned in Arabic.
class TCopiesSupplier : public TDataSupplier {
public:
    TCopiesSupplier() {
        for (const auto& [name, caption] : {std::pair{"Code_0", "Code"}, std::pair{"Qty_1", "عدد النسخ"}}) {
            TSupplierField* field = AddField<TSupplierField>();
            field->SetName(name);
            field->SetCaption(caption);
        }
    }
    std::string ClassName() const override { return "TCopiesSupplier"; }
};

// A painter of a 1000 x 500 thousandths sticker with gaps of 100 and 50, in tenths of a millimetre.
std::unique_ptr<TStickersPainter> Painter() {
    auto painter = rtl::New<TStickersPainter>();
    painter->SetWidth(1000);
    painter->SetHeight(500);
    painter->SetHSpaces(100);
    painter->SetVSpaces(50);
    painter->SetScaleUnit(suLoMetric);
    painter->SetZoom(100);
    (void)painter->SetSupplier(std::make_unique<TCopiesSupplier>());
    return painter;
}

std::unique_ptr<TDesignerOptionsForms> Dialog(TStickersPainter& Painter) {
    auto form = std::make_unique<TDesignerOptionsForms>();
    form->SetPainter(&Painter);
    return form;
}

struct TLengths {
    std::string Width, Height, HSpace, VSpace;
    bool operator==(const TLengths&) const = default;
};

TLengths Lengths(const TDesignerOptionsForms& Form) {
    return {Form.PainterWidthEdit.Text(), Form.PainterHeightEdit.Text(), Form.HSpaceEdit.Text(),
            Form.VSpaceEdit.Text()};
}

void PrintTo(const TLengths& L, std::ostream* Out) {
    *Out << L.Width << " x " << L.Height << ", gaps " << L.HSpace << " / " << L.VSpace;
}

} // namespace

TEST(TDesignerOptionsForms, ShowsThePainterInItsUnit) {
    auto painter = Painter();
    painter->SetRepeatCount(3);
    painter->SetStartFrom(5);
    painter->SetDrawFrame(true);
    painter->SetZoom(50);
    auto form = Dialog(*painter);
    EXPECT_EQ(form->Caption(), "خيارات");
    EXPECT_EQ(form->CurrentUnit(), suLoMetric);
    EXPECT_EQ(form->UnitsBox.SelectedTag(), suLoMetric);
    EXPECT_EQ(Lengths(*form), (TLengths{"254", "127", "25", "13"}));
    EXPECT_EQ(form->NumEdit.Text(), "3");
    EXPECT_EQ(form->FromStickerEdit.Text(), "5");
    EXPECT_TRUE(form->DrawFraneChk.Checked());
    EXPECT_EQ(form->ZoomBox.SelectedText(), "50%");
    // A blank entry, then the supplier's fields by caption; the blank one is chosen.
    ASSERT_EQ(form->CountFromCellBox.Count(), 3);
    EXPECT_EQ(form->CountFromCellBox.ItemIndex(), 0);
    EXPECT_EQ(form->CountFromCellBox.Items()->Items(2)->Text(), "عدد النسخ");
    EXPECT_EQ(form->CountFromCellBox.Items()->Items(2)->Name(), "Qty_1");
    // The zooms and the units, tagged as the painter stores them.
    std::vector<Int64> zooms;
    for (Integer i = 0; i < form->ZoomBox.Count(); ++i)
        zooms.push_back(form->ZoomBox.Items()->Items(i)->Tag());
    EXPECT_EQ(zooms, (std::vector<Int64>{10, 25, 50, 75, 100, 200}));
    EXPECT_EQ(form->UnitsBox.Items()->Items(0)->Tag(), suHiEnglish);
    EXPECT_EQ(form->UnitsBox.Items()->Items(1)->Tag(), suLoMetric);
}

TEST(TDesignerOptionsForms, AUnitSwitchConvertsTheLengthsAndBack) {
    auto painter = Painter();
    auto form = Dialog(*painter);
    struct TStep {
        Integer UnitIndex;
        TScaleUnits Unit;
        TLengths Shown;
    };
    // The gaps show 25 and 13 tenths of a millimetre, which are 98 and 51 thousandths.
    const TStep steps[] = {{0, suHiEnglish, {"1000", "500", "98", "51"}},
                           {1, suLoMetric, {"254", "127", "25", "13"}},
                           {0, suHiEnglish, {"1000", "500", "98", "51"}}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.UnitIndex);
        form->UnitsBox.SetItemIndex(step.UnitIndex);
        EXPECT_EQ(form->CurrentUnit(), step.Unit);
        EXPECT_EQ(Lengths(*form), step.Shown);
    }
    // Setting the unit already shown converts nothing.
    form->PainterWidthEdit.SetText("1001");
    form->SetCurrentUnit(suHiEnglish);
    EXPECT_EQ(form->PainterWidthEdit.Text(), "1001");
    // An edit without a number stays as typed through a switch.
    form->HSpaceEdit.SetText("");
    form->SetCurrentUnit(suLoMetric);
    EXPECT_EQ(form->HSpaceEdit.Text(), "");
    EXPECT_EQ(form->UnitsBox.SelectedTag(), suLoMetric);
    // The painter hears of none of it before OK.
    EXPECT_EQ(painter->Width(), 1000);
    EXPECT_EQ(painter->ScaleUnit(), suLoMetric);
}

TEST(TDesignerOptionsForms, OkWritesThousandthsOfAnInchBack) {
    struct TCase {
        const char* Name;
        Integer UnitIndex; // -1 keeps the painter's
        TLengths Typed;
        Integer Width, Height, HSpaces, VSpaces;
        TScaleUnits Unit;
    };
    const TCase cases[] = {
        {"tenths of a millimetre", -1, {"508", "254", "50", "25"}, 2000, 1000, 197, 98, suLoMetric},
        {"thousandths of an inch", 0, {"2000", "1000", "197", "98"}, 2000, 1000, 197, 98, suHiEnglish},
        // An edit without a number keeps the painter's value.
        {"no number", -1, {"abc", "", "50", "25"}, 1000, 500, 197, 98, suLoMetric},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto painter = Painter();
        auto form = Dialog(*painter);
        if (c.UnitIndex >= 0) form->UnitsBox.SetItemIndex(c.UnitIndex);
        form->PainterWidthEdit.SetText(c.Typed.Width);
        form->PainterHeightEdit.SetText(c.Typed.Height);
        form->HSpaceEdit.SetText(c.Typed.HSpace);
        form->VSpaceEdit.SetText(c.Typed.VSpace);
        form->NumEdit.SetText("4");
        form->FromStickerEdit.SetText("7");
        form->DrawFraneChk.SetChecked(true);
        (void)form->ZoomBox.SelectByTag(200);
        form->EditsToPainter();
        EXPECT_EQ(painter->Width(), c.Width);
        EXPECT_EQ(painter->Height(), c.Height);
        EXPECT_EQ(painter->HSpaces(), c.HSpaces);
        EXPECT_EQ(painter->VSpaces(), c.VSpaces);
        EXPECT_EQ(painter->ScaleUnit(), c.Unit);
        EXPECT_EQ(painter->RepeatCount(), 4);
        EXPECT_EQ(painter->StartFrom(), 7);
        EXPECT_TRUE(painter->DrawFrame());
        EXPECT_EQ(painter->Zoom(), 200);
    }
}

TEST(TDesignerOptionsForms, OnlyOkReachesThePainter) {
    for (const Integer result : {Integer(mrOk), Integer(mrCancel)}) {
        SCOPED_TRACE(result);
        auto painter = Painter();
        Integer shown = 0;
        stkDesigner::ShowDialogHook() = [&](TprmForm& Dialog) {
            ++shown;
            auto& form = dynamic_cast<TDesignerOptionsForms&>(Dialog);
            EXPECT_EQ(form.Painter(), painter.get());
            form.UnitsBox.SetItemIndex(0);
            form.PainterWidthEdit.SetText("3000");
            form.ZoomBox.SetItemIndex(-1);
            return result;
        };
        const bool ok = BarcodeDesignerOptions::EditPainterOptions(*painter);
        stkDesigner::ShowDialogHook() = nullptr;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(ok, result == mrOk);
        EXPECT_EQ(painter->Width(), ok ? 3000 : 1000);
        EXPECT_EQ(painter->ScaleUnit(), ok ? suHiEnglish : suLoMetric);
        // No zoom chosen writes 100.
        EXPECT_EQ(painter->Zoom(), 100);
    }
}

TEST(TDesignerOptionsForms, TheBlankCopiesFieldClearsCountField) {
    auto painter = Painter();
    painter->SetCountField("Qty_1");
    painter->SetRepeatCount(2);
    auto form = Dialog(*painter);
    EXPECT_EQ(form->CountFromCellBox.SelectedName(), "Qty_1");
    form->EditsToPainter();
    EXPECT_EQ(painter->CountField(), "Qty_1");

    form->CountFromCellBox.SetItemIndex(0);
    form->EditsToPainter();
    EXPECT_EQ(painter->CountField(), "");
    EXPECT_EQ(painter->RepeatCount(), 2);
    // A field the supplier does not have leaves the blank entry chosen.
    painter->SetCountField("Gone_9");
    auto other = Dialog(*painter);
    EXPECT_EQ(other->CountFromCellBox.ItemIndex(), 0);
}

TEST(TDesignerOptionsForms, TheCopiesFieldIsKeptByNameWhenTheSupplierGoes) {
    auto painter = Painter();
    auto form = Dialog(*painter);
    form->CountFromCellBox.SetItemIndex(2);
    // The fields the entries were filled from are freed with their supplier.
    (void)painter->SetSupplier(nullptr);
    form->EditsToPainter();
    EXPECT_EQ(painter->CountField(), "Qty_1");
}

TEST(TDesignerOptionsForms, PaintsTheDialog) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "BarcodeDesigner";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto painter = Painter();
        painter->SetCountField("Qty_1");
        auto form = Dialog(*painter);
        if (!rtl) form->SetBiDiMode(bdLeftToRight);
        form->Show();
        const QImage image = form->Widget()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(
            QString::fromStdString((folder / (rtl ? "options-rtl.png" : "options-ltr.png")).string())));
        // The labels sit on the reading side's start.
        EXPECT_EQ(form->PainterWidthLabel.Left() > form->PainterWidthEdit.Left(), rtl);
        EXPECT_EQ(form->OkBtn.Left() > form->CloseBtn.Left(), !rtl);
        form->Close();
    }
}
