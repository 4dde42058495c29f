/*
 * Checks the options dialog of the sticker designer: which pages each kind of sticker gets, and
 * how values travel from the item to the controls and back. Most tests build a designer, add an
 * item by class name, open the dialog over it, change controls, call SaveItem and then read the
 * item. The tests of single pages drive a page directly over a bare sticker instead. Where a user
 * would have to answer a font, file or modal dialog, a hook answers in their place, and the test
 * puts the hook back afterwards.
 */
#include "framework/designers/stkItemForms.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/designers/stkDesigner.h"
#include "framework/designers/tests/stkTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsImages.h"

#include "platform/toolkit/tkFontDialog.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>

namespace {

// A supplier of two fields, the second with an Arabic caption.
class TTwoFieldsSupplier : public TDataSupplier {
public:
    TTwoFieldsSupplier() {
        // Each tuple deduces to three const char pointers, so the braced list has one element type
        // and can be looped over. The order matters to the tests: after the blank entry, Code is
        // entry 1 of the field box and Name is entry 2.
        for (const auto& [name, caption, text] : {std::tuple{"Code", "Code", "6281000000113"},
                                                  std::tuple{"Name", "اسم الصنف", "حليب طازج"}}) {
            TSupplierField* field = AddField<TSupplierField>();
            field->SetName(name);
            field->SetCaption(caption);
            field->SetText(text);
        }
    }
    std::string ClassName() const override { return "TTwoFieldsSupplier"; }
};

std::unique_ptr<TStickersDesigner> Designer() {
    auto designer = rtl::New<TStickersDesigner>();
    designer->SetBounds(0, 0, 500, 400);
    return designer;
}

// The static_cast is unchecked, so ClassName must name T itself or a class derived from it. A
// mismatch would compile and then misread the item.
template <typename T> T* Add(TStickersDesigner& Designer, const char* ClassName) {
    return static_cast<T*>(Designer.Items().AddItem(ClassName));
}

// The dialog as showing leaves it: pages made, item loaded.
std::unique_ptr<TCustomStickerForm> Opened(TStickersDesigner& Designer, TCustomDesignerItem* Item) {
    auto form = std::make_unique<TCustomStickerForm>(Item);
    // The designer goes in before Open because Open makes the pages and they must carry it. It
    // also leads to the painter, whose unit and supplier LoadItem needs for the lengths and the
    // field list.
    form->SetStickersDesigner(&Designer);
    form->Open();
    form->LoadItem();
    return form;
}

// The folder has a fixed name and is not removed here, so the pictures stay for viewing and a
// later run writes over them.
std::filesystem::path PicturesFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stkItemForms";
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<std::string> PageNames(const TCustomStickerForm& Form) {
    std::vector<std::string> names;
    for (TDesignerItemForm* page : Form.Pages())
        names.push_back(page->ClassName());
    return names;
}

} // namespace

// A kind that shows text gets the shared text page first and its own page second. A plain text has
// only the shared page, and an image only its own. Other tests index Pages() by these positions,
// so a change of order breaks them too.
TEST(TCustomStickerForm, EachKindGetsItsPagesInOrder) {
    auto designer = Designer();
    struct TCase {
        const char* Item;
        std::vector<std::string> Pages;
        const char* Caption;
    };
    const TCase cases[] = {
        {"TTextSticker", {"TTextItemOptionsForm"}, "خصائص لصاقة نص"},
        {"TImageSticker", {"TImageStickerForm"}, "خصائص لصاقة صورة"},
        {"TCheckSticker", {"TTextItemOptionsForm", "TCheckStickerForm"}, "خصائص لصاقة تحديد"},
        {"TCounterSticker", {"TTextItemOptionsForm", "TCounterStickerForm"}, "خصائص لصاقة عداد"},
        {"TExBarcodeSticker", {"TTextItemOptionsForm", "TExBarcodeItemForm"}, "خصائص لصاقة باركود"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item);
        TCustomDesignerItem* item = designer->Items().AddItem(c.Item);
        std::vector<std::string> announced;
        auto form = std::make_unique<TCustomStickerForm>(item);
        form->SetStickersDesigner(designer.get());
        form->Open();
        EXPECT_EQ(PageNames(*form), c.Pages);
        EXPECT_EQ(form->Caption(), c.Caption);
        // The page control must open on the first page and hold one tab for each form in Pages(),
        // whatever the kind.
        EXPECT_EQ(form->OptionsPageControl.PageIndex(), 0);
        EXPECT_EQ(form->OptionsPageControl.PageList().size(), c.Pages.size());
        for (TDesignerItemForm* page : form->Pages())
            EXPECT_EQ(page->StickerDesigner(), designer.get());
    }
    // The own-encoder barcode (not registered by the library) gets its page too.
    TBarcodeSticker barcode;
    std::vector<std::string> announced;
    // The callback is told of each page as CreateOptions makes it, so the order of the calls is
    // the order of the pages.
    barcode.CreateOptionsForm = [&](TCustomSticker*, TDesignerItemForm* Form) {
        announced.push_back(Form->ClassName());
    };
    auto pages = barcode.CreateOptions();
    EXPECT_EQ(announced, (std::vector<std::string>{"TTextItemOptionsForm", "TBarcodeStickerForm"}));
    EXPECT_EQ(pages.size(), 2u);
}

// The numbers fit 360 item units to the inch. In tenths of a millimetre 360 shows as 254 and 180
// as 127, while 36 is 25.4 and shows as 25, and 72 is 50.8 and shows as 51.
TEST(TCustomStickerForm, LengthsShowInThePaintersUnitAndSaveBack) {
    auto designer = Designer();
    designer->Painter().SetScaleUnit(suLoMetric);
    auto* item = Add<TTextSticker>(*designer, "TTextSticker");
    item->SetBounds(36, 72, 360, 180);
    auto form = Opened(*designer, item);
    EXPECT_EQ(form->ItemWidthEdit.Text(), "254");
    EXPECT_EQ(form->ItemHeightEdit.Text(), "127");
    EXPECT_EQ(form->ItemLeftEdit.Text(), "25");
    EXPECT_EQ(form->ItemTopEdit.Text(), "51");
    // Fifty tenths of a millimetre are 50 * 360 / 254 = 70.87 units, which rounds to 71. Width and
    // height are saved from their untouched texts and must come back without drift.
    form->ItemLeftEdit.SetText("50");
    form->SaveItem();
    EXPECT_EQ(item->Width(), 360);
    EXPECT_EQ(item->Height(), 180);
    EXPECT_EQ(item->Left(), 71);
    // Thousandths of an inch.
    designer->Painter().SetScaleUnit(suHiEnglish);
    // The edits hold plain text, so the item is loaded again to show its lengths in the new unit.
    // 360 units are one inch, hence 1000.
    form->LoadItem();
    EXPECT_EQ(form->ItemWidthEdit.Text(), "1000");
    // A length that is no number keeps the item's.
    form->ItemWidthEdit.SetText("wide");
    // Saving must neither throw nor write zero for text that does not parse; the width stays at
    // 360.
    form->SaveItem();
    EXPECT_EQ(item->Width(), 360);
}

// The extra decimals are cut off, not rounded: 12.123456 shows as 12.1234 where rounding would
// give 12.1235, and -33.33339 is cut towards zero to -33.3333. Whole numbers show without a
// decimal point.
TEST(TCustomStickerForm, TheAngleKeepsFourDecimals) {
    struct TCase {
        double Angle;
        const char* Shown;
        double Saved;
    };
    const TCase cases[] = {{12.5, "12.5", 12.5}, {12.123456, "12.1234", 12.1234}, {-33.33339, "-33.3333", -33.3333},
                           {0, "0", 0}, {90, "90", 90}};
    auto designer = Designer();
    auto* item = Add<TTextSticker>(*designer, "TTextSticker");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        item->SetAngle(c.Angle);
        auto form = Opened(*designer, item);
        EXPECT_EQ(form->ItemAngleEdit.Text(), c.Shown);
        // The item gets another angle behind the dialog's back, so the check after saving passes
        // only if SaveItem really writes the edit's value.
        item->SetAngle(1);
        form->SaveItem();
        EXPECT_DOUBLE_EQ(item->Angle(), c.Saved);
        // Typed with more decimals, the edit still saves four.
        form->ItemAngleEdit.SetText(std::to_string(c.Angle));
        // std::to_string writes six decimals, so the edit holds "12.123456" here and the cut to
        // 12.1234 has to happen while saving.
        form->SaveItem();
        EXPECT_DOUBLE_EQ(item->Angle(), c.Saved);
    }
}

TEST(TCustomStickerForm, TheFieldEntryBindsAndTheBlankOneUnbinds) {
    auto designer = Designer();
    auto* item = Add<TTextSticker>(*designer, "TTextSticker");
    // The fixed caption is what the item must fall back to once it is unbound at the end.
    item->SetCaption("ثابت");
    // Without a supplier only the blank entry is offered.
    EXPECT_EQ(Opened(*designer, item)->FieldsBox.Count(), 1);
    (void)designer->Painter().SetSupplier(std::make_unique<TTwoFieldsSupplier>());
    item->SetFieldName("Name");
    auto form = Opened(*designer, item);
    // One blank entry and the supplier's two fields. The box lists the fields' captions, while the
    // item stores their names.
    ASSERT_EQ(form->FieldsBox.Count(), 3);
    EXPECT_EQ(form->FieldsBox.Items()->Items(0)->Text(), " ");
    EXPECT_EQ(form->FieldsBox.Items()->Items(2)->Text(), "اسم الصنف");
    EXPECT_EQ(form->FieldsBox.ItemIndex(), 2);
    // Entry 1 is Code. After saving, the item's text comes from that field and no longer from its
    // own caption.
    form->FieldsBox.SetItemIndex(1);
    form->SaveItem();
    EXPECT_EQ(item->FieldName(), "Code");
    EXPECT_EQ(item->Text(), "6281000000113");
    // Unbinding has to clear the name, the field pointer and the OnGetText handler together. A
    // handler left behind could go on supplying the text in place of the caption.
    form->FieldsBox.SetItemIndex(0);
    form->SaveItem();
    EXPECT_EQ(item->FieldName(), "");
    EXPECT_EQ(item->Field(), nullptr);
    EXPECT_FALSE(item->OnGetText);
    EXPECT_EQ(item->Text(), "ثابت");
    // A stored name the supplier lacks leaves the blank entry.
    item->SetFieldName("Missing");
    EXPECT_EQ(Opened(*designer, item)->FieldsBox.ItemIndex(), 0);
}

TEST(TCustomStickerForm, TheTextPageBuildsTheFormatAndTheSample) {
    auto designer = Designer();
    auto* item = Add<TTextSticker>(*designer, "TTextSticker");
    // Each flag sits away from the values chosen later, or is checked on its own, so a control
    // that ignores the item would show up.
    item->SetFormat({txtRight, txtBottom, txtWordBreak, txtClips});
    auto form = Opened(*designer, item);
    auto* page = dynamic_cast<TTextItemOptionsForm*>(form->Pages().at(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HAlignBox.SelectedTag(), txtRight);
    EXPECT_EQ(page->VAlignBox.SelectedTag(), txtBottom);
    EXPECT_TRUE(page->WordBreakChk.Checked());
    EXPECT_TRUE(page->ClipsChk.Checked());
    // The clipping box is hidden but still loaded. That is how the item's setting survives a save
    // although the user cannot see or change it.
    EXPECT_FALSE(page->ClipsChk.Visible());
    EXPECT_FALSE(page->RtlReadingChk.Checked());
    // An empty caption shows the translated sample; typing tells the page.
    EXPECT_EQ(page->SampleText(), prmLangs::_("prim->msgSample"));
    form->CaptionEdit.SetText("حليب");
    EXPECT_EQ(page->SampleText(), "حليب");

    page->HAlignBox.SetSelectedTag(txtLeft);
    page->VAlignBox.SetSelectedTag(txtTop);
    page->RtlReadingChk.SetChecked(true);
    page->NumbersLatinChk.SetChecked(true);
    page->WordBreakChk.SetChecked(false);
    const auto chooser = tkFontDialog::SetFontChooser([](TFont& Font) {
        EXPECT_EQ(Font.Name(), "Tahoma");
        Font.SetName("DejaVu Sans");
        Font.SetSize(14);
        Font.SetStyle({fsBold});
        Font.SetColor(0x0000FF);
        return true;
    });
    page->FontBtn.Click();
    tkFontDialog::SetFontChooser(chooser);
    form->SaveItem();
    // The saved format is rebuilt from the controls: right, bottom and word break are gone, and
    // the two new flags are in. txtClips is not among the flags compared, since clipping is read
    // through Clips().
    EXPECT_TRUE(item->Format() == (TTextFlags{txtTop, txtLeft, txtNumericsLatin, txtRtlReading}));
    EXPECT_TRUE(item->Clips());
    EXPECT_EQ(item->FontName(), "DejaVu Sans");
    EXPECT_EQ(item->FontSize(), 14);
    EXPECT_TRUE(item->FontStyle() == TFontStyles{fsBold});
    EXPECT_EQ(item->FontColor(), 0x0000FF);
    EXPECT_EQ(item->Caption(), "حليب");
}

TEST(TCustomStickerForm, TheBarcodePageReadsItsDensity) {
    TBarcodeSticker item;
    TBarcodeStickerForm page(&item);
    // The list follows the enumeration, so an entry's index is the type's ordinal. Loading and
    // saving both depend on that match.
    EXPECT_EQ(page.BarcodeTypesComboBox.Count(), 23);
    EXPECT_EQ(page.BarcodeTypesComboBox.Items()->Items(14)->Text(), FBaseBarCodeTypeNames[14]);
    item.SetModul(5);
    item.SetBarCodeType(TBaseBarCodeType::bcCodeEAN13);
    page.LoadItem();
    EXPECT_EQ(page.ModulEdit.Text(), "5");
    EXPECT_EQ(page.BarcodeTypesComboBox.ItemIndex(), Integer(TBaseBarCodeType::bcCodeEAN13));
    struct TCase {
        const char* Text;
        Integer Modul;
    };
    // Unreadable or empty text saves 3, not the previous value: "abc" follows 7 and still gives 3.
    // This differs from the dialog's width, which keeps the item's. Blanks around a number are
    // ignored, so " 2 " gives 2.
    for (const TCase& c : {TCase{"7", 7}, TCase{"abc", 3}, TCase{"", 3}, TCase{" 2 ", 2}}) {
        SCOPED_TRACE(c.Text);
        page.ModulEdit.SetText(c.Text);
        page.BarcodeTypesComboBox.SetItemIndex(Integer(TBaseBarCodeType::bcCode128B));
        page.ShowTextChk.SetChecked(true);
        page.BarColorBox.SetSelectedColor(clNavy);
        page.SaveItem();
        EXPECT_EQ(item.Modul(), c.Modul);
        EXPECT_EQ(item.BarCodeType(), TBaseBarCodeType::bcCode128B);
        EXPECT_TRUE(item.ShowText());
        EXPECT_EQ(item.BarColor(), clNavy);
    }
}

TEST(TCustomStickerForm, TheOtherPagesCopyTheirControls) {
    TExBarcodeSticker barcode;
    TExBarcodeItemForm barcodePage(&barcode);
    ASSERT_EQ(barcodePage.BarcodeTypeBox.Count(), 14);
    EXPECT_EQ(barcodePage.BarcodeTypeBox.Items()->Items(13)->Text(), BarcodeTypeNames[bcQRCode]);
    barcode.SetBarcodeType(bcEAN_13);
    barcodePage.LoadItem();
    // This box is matched by tag and not by index, so the tag must hold the type's value.
    EXPECT_EQ(barcodePage.BarcodeTypeBox.SelectedTag(), bcEAN_13);
    EXPECT_TRUE(barcodePage.TallBarsBelowChk.Checked());
    barcodePage.BarcodeTypeBox.SetSelectedTag(bcQRCode);
    barcodePage.BarWidthEdit.SetText("31");
    barcodePage.AddCheckCharChk.SetChecked(true);
    barcodePage.CenterChk.SetChecked(false);
    barcodePage.SaveItem();
    EXPECT_EQ(barcode.BarcodeType(), bcQRCode);
    EXPECT_EQ(barcode.BarWidth(), 31);
    EXPECT_TRUE(barcode.AddCheckChar());
    EXPECT_FALSE(barcode.Center());

    TCheckSticker check;
    TCheckStickerForm checkPage(&check);
    // LoadItem is not called on this page; saving depends only on what the controls hold.
    checkPage.CheckedChk.SetChecked(true);
    checkPage.ShowTextChk.SetChecked(true);
    checkPage.SaveItem();
    EXPECT_TRUE(check.Checked());
    EXPECT_TRUE(check.ShowText());

    TCounterSticker counter;
    TCounterStickerForm counterPage(&counter);
    // The edit already reads "0" before any load, so a save without LoadItem would still find a
    // number.
    EXPECT_EQ(counterPage.StartNumEdit.Text(), "0");
    counter.SetStart(5);
    counterPage.LoadItem();
    EXPECT_EQ(counterPage.StartNumEdit.Text(), "5");
    counterPage.StartNumEdit.SetText("120");
    counterPage.SaveItem();
    EXPECT_EQ(counter.Start(), 120);
}

TEST(TCustomStickerForm, TheImagePageLoadsAPngFile) {
    kvtest::TempDir dir;
    const std::string file = (dir.Path() / "logo.png").string();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    TImageSticker item;
    TImageStickerForm page(&item);
    std::string filter;
    const auto chooser = tkOpenDialog::SetOpenChooser([&](const TOpenDialog& Dialog, std::string& FileName) {
        filter = Dialog.Filter();
        FileName = file;
        return true;
    });
    page.LoadBtn.Click();
    tkOpenDialog::SetOpenChooser(chooser);
    EXPECT_EQ(filter, "PNG Image Files|*.png");
    EXPECT_FALSE(page.ImageText().empty());
    EXPECT_FALSE(page.Image.Picture().Empty());
    page.CenterChk.SetChecked(true);
    page.SaveItem();
    // The page keeps the picture as text and saving copies that text. A second page over the same
    // item must load the identical text, which completes the round trip.
    EXPECT_EQ(item.ImageData(), page.ImageText());
    EXPECT_TRUE(item.Center());
    EXPECT_FALSE(item.Stretch());
    TImageStickerForm again(&item);
    again.LoadItem();
    EXPECT_EQ(again.ImageText(), item.ImageData());
}

TEST(TStickersDesigner, EditItemSavesTheDialogOnOk) {
    auto designer = Designer();
    auto* item = Add<TCounterSticker>(*designer, "TCounterSticker");
    item->SetBounds(0, 0, 360, 72);
    Integer shown = 0;
    // The hook takes the place of showing the dialog, so it has to do the opening and loading
    // itself. It accepts the first dialog and cancels the second, although both times it types the
    // same values.
    stkDesigner::ShowDialogHook() = [&shown](TprmForm& Dialog) {
        ++shown;
        auto& form = dynamic_cast<TCustomStickerForm&>(Dialog);
        form.Open();
        form.LoadItem();
        form.CaptionEdit.SetText("رقم");
        form.ItemWidthEdit.SetText("127");
        dynamic_cast<TCounterStickerForm*>(form.Pages().at(1))->StartNumEdit.SetText("7");
        return Integer(shown == 1 ? mrOk : mrCancel);
    };
    designer->SelectItem(item);
    designer->EditPainter();
    EXPECT_EQ(item->Caption(), "رقم");
    // No unit is set in this test, and 127 becoming 180 fits tenths of a millimetre: 127 * 360 /
    // 254 = 180.
    EXPECT_EQ(item->Width(), 180);
    EXPECT_EQ(item->Start(), 7);
    // Cancel saves nothing.
    item->SetCaption("x");
    // A double click reaches the same dialog for the item still selected. The hook types the
    // caption again, so "x" survives only if Cancel skips the save.
    designer->DblClick();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(item->Caption(), "x");
    // The lambda refers to the local counter, so the hook is cleared before that variable goes out
    // of scope.
    stkDesigner::ShowDialogHook() = nullptr;
}

TEST(TCustomStickerForm, PaintsTheDialogWithItsPages) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto designer = Designer();
        (void)designer->Painter().SetSupplier(std::make_unique<TTwoFieldsSupplier>());
        auto* item = Add<TExBarcodeSticker>(*designer, "TExBarcodeSticker");
        item->SetBounds(36, 36, 720, 240);
        item->SetCaption("6281000000113");
        item->SetFieldName("Code");
        item->SetAngle(12.5);
        auto form = std::make_unique<TCustomStickerForm>(item);
        form->SetStickersDesigner(designer.get());
        // Right to left is the dialog's default, so only the other direction is set, and it is set
        // before Show so that the layout follows it.
        if (!rtl) form->SetBiDiMode(bdLeftToRight);
        // Show both makes the pages and loads the item; the checks below read loaded values
        // although LoadItem is not called here.
        form->Show();
        for (const Integer index : {0, 1}) {
            form->OptionsPageControl.SetPageIndex(index);
            // Qt's grab renders the widget into a picture, so each page has to be made current
            // before its turn.
            const QImage image = form->Widget()->grab().toImage();
            ASSERT_FALSE(image.isNull());
            const std::string name = std::string("item-dialog-") + (rtl ? "rtl" : "ltr") + "-page" +
                                     std::to_string(index + 1) + ".png";
            EXPECT_TRUE(image.save(QString::fromStdString((PicturesFolder() / name).string())));
        }
        EXPECT_EQ(form->Caption(), "خصائص لصاقة باركود");
        EXPECT_EQ(form->ItemAngleEdit.Text(), "12.5");
        EXPECT_EQ(form->FieldsBox.SelectedName(), "Code");
        // The labels sit on the reading side's start.
        const bool labelRight = form->CaptionLabel.Left() > form->CaptionEdit.Left();
        EXPECT_EQ(labelRight, rtl);
        form->Close();
    }
}
