#include "framework/designers/stkItemForms.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/designers/stkDesigner.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/reports/pmrPrinters.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkFontDialog.h"
#include "platform/toolkit/tkOpenDialog.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr TColor SampleColor = 16445660; // 0xFAF0DC

// The number in Edit, or Default when it holds none.
Integer EditInteger(const TprmEdit& Edit, Integer Default) { return rtl::StrToIntDef(rtl::Trim(Edit.Text()), Default); }

// Controls with a construction hook are made through it. The dialogs label
// their edits with labels of their own, so the edits' built-in label is off.
template <typename T> std::unique_ptr<T> Make() {
    std::unique_ptr<T> control;
    if constexpr (requires(T& Control) { Control.AfterConstruction(); })
        control = rtl::New<T>();
    else
        control = std::make_unique<T>();
    if constexpr (requires(T& Control) { Control.SetLabelStyle(elsNone); }) control->SetLabelStyle(elsNone);
    return control;
}

} // namespace

namespace stkItemForms {

void TLayout::Place(TControl& Control, TWinControl* Parent, const char* Name, Integer Left, Integer Top,
                    Integer Width, Integer Height) {
    Control.SetParent(Parent);
    Control.SetName(Name);
    if (Parent != nullptr) Control.SetBiDiMode(Parent->BiDiMode());
    FEntries.push_back({&Control, {Left, Top, Left + Width, Top + Height}});
    Control.SetBounds(Left, Top, Width, Height);
}

void TLayout::Arrange(TWinControl& Owner) {
    const bool rtl = Owner.UseRightToLeftAlignment();
    const Integer width = Owner.ClientWidth();
    for (const TEntry& entry : FEntries) {
        const TRect& r = entry.Bounds;
        // The bounds are written for a right-to-left form.
        const Integer left = rtl ? r.Left : width - r.Right;
        entry.Control->SetBiDiMode(Owner.BiDiMode());
        entry.Control->SetBounds(left, r.Top, r.Width(), r.Height());
    }
}

std::string FormatAngle(double Angle) {
    // Cut to four decimals; the small allowance keeps 12.5 from reading 12.4999.
    const double scaled = Angle * 10000;
    const double cut = std::trunc(scaled + (scaled >= 0 ? 1e-6 : -1e-6)) / 10000;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", cut);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

} // namespace stkItemForms

// --- pages ---------------------------------------------------------------------------------------

TStickerOptionsPage::TStickerOptionsPage(TCustomDesignerItem* AItem) : TItemOptionsForm(AItem) {
    SetBiDiMode(bdRightToLeft);
    Font().SetName("Tahoma");
    SetClientSize(420, 170);
}

void TStickerOptionsPage::BiDiModeChanged() {
    TItemOptionsForm::BiDiModeChanged();
    FLayout.Arrange(*this);
}

TTextItemOptionsForm::TTextItemOptionsForm(TTextSticker* AItem)
    : TStickerOptionsPage(AItem), FVAlignBox(Make<TprmComboBox>()), FHAlignBox(Make<TprmComboBox>()),
      VAlignBox(*FVAlignBox), HAlignBox(*FHAlignBox) {
    SetName("TextItemOptionsForm");
    SetCaption("خيارات نص");
    FLayout.Place(VAlignLabel, this, "VAlignLabel", 310, 10, 100, 22);
    VAlignLabel.SetCaption("محاذاة شاقولية ");
    FLayout.Place(VAlignBox, this, "VAlignBox", 190, 8, 115, 24);
    FLayout.Place(HAlignLabel, this, "HAlignLabel", 310, 40, 100, 22);
    HAlignLabel.SetCaption("محاذاة أفقية ");
    FLayout.Place(HAlignBox, this, "HAlignBox", 190, 38, 115, 24);
    struct TFlagName {
        TTextFlag Flag;
        const char* Name;
    };
    const TFlagName vertical[] = {{txtTop, "txtTop"}, {txtMiddle, "txtMiddle"}, {txtBottom, "txtBottom"}};
    const TFlagName horizontal[] = {{txtLeft, "txtLeft"}, {txtCenter, "txtCenter"}, {txtRight, "txtRight"}};
    for (const TFlagName& flag : vertical)
        VAlignBox.Items()->Add(prmLangs::_(std::string("types->") + flag.Name), flag.Name, flag.Flag);
    for (const TFlagName& flag : horizontal)
        HAlignBox.Items()->Add(prmLangs::_(std::string("types->") + flag.Name), flag.Name, flag.Flag);
    FLayout.Place(NumbersLatinChk, this, "NumbersLatinChk", 190, 70, 220, 22);
    NumbersLatinChk.SetCaption("أرقام لاتينية");
    FLayout.Place(WordBreakChk, this, "WordBreakChk", 190, 94, 220, 22);
    WordBreakChk.SetCaption("التفاف النص");
    FLayout.Place(RtlReadingChk, this, "RtlReadingChk", 190, 118, 220, 22);
    RtlReadingChk.SetCaption("نص عربي");
    FLayout.Place(ClipsChk, this, "ClipsChk", 190, 142, 220, 22);
    ClipsChk.SetCaption("الرسم ضمن الاطار فقط");
    ClipsChk.SetVisible(false);
    FLayout.Place(FontBtn, this, "FontBtn", 10, 8, 90, 26);
    FontBtn.SetCaption("خط ...");
    FLayout.Place(SampleBox, this, "SampleBox", 10, 40, 170, 120);
    SampleBox.SetColor(SampleColor);
    SampleBox.OnPaint = [this](TCanvas& Canvas, const TRect& Rect) { PaintSample(Canvas, Rect); };

    auto repaint = [this] { SampleBox.Invalidate(); };
    VAlignBox.OnClick = repaint;
    HAlignBox.OnClick = repaint;
    NumbersLatinChk.OnClick = repaint;
    WordBreakChk.OnClick = repaint;
    RtlReadingChk.OnClick = repaint;
    FontBtn.OnClick = [this] { ChooseFont(); };
}

TTextItemOptionsForm::~TTextItemOptionsForm() = default;

void TTextItemOptionsForm::LoadItem() {
    const TTextSticker* item = TextItem();
    FontName = item->FontName();
    FontColor = item->FontColor();
    FontStyle = item->FontStyle();
    FontSize = item->FontSize();
    const TTextFlags format = item->Format();
    ClipsChk.SetChecked(format.Contains(txtClips));
    NumbersLatinChk.SetChecked(format.Contains(txtNumericsLatin));
    WordBreakChk.SetChecked(format.Contains(txtWordBreak));
    RtlReadingChk.SetChecked(format.Contains(txtRtlReading));
    VAlignBox.SetSelectedTag(prmTextUtils::VTextFlag(format));
    HAlignBox.SetSelectedTag(prmTextUtils::HTextFlag(format));
    if (FCaption.empty()) FCaption = item->Caption();
    SampleBox.Invalidate();
}

TTextFlags TTextItemOptionsForm::BuildFormat() const {
    TTextFlags format;
    format.Include(VAlignBox.ItemIndex() >= 0 ? TTextFlag(VAlignBox.SelectedTag()) : txtMiddle);
    format.Include(HAlignBox.ItemIndex() >= 0 ? TTextFlag(HAlignBox.SelectedTag()) : txtCenter);
    format.Include(NumbersLatinChk.Checked() ? txtNumericsLatin : txtNumericsLocal);
    if (RtlReadingChk.Checked()) format.Include(txtRtlReading);
    if (WordBreakChk.Checked()) format.Include(txtWordBreak);
    return format;
}

void TTextItemOptionsForm::SaveItem() {
    TTextSticker* item = TextItem();
    item->SetClips(ClipsChk.Checked());
    item->SetFormat(BuildFormat());
    item->SetFontName(FontName);
    item->SetFontColor(FontColor);
    item->SetFontStyle(FontStyle);
    item->SetFontSize(FontSize);
}

void TTextItemOptionsForm::CaptionChanged(const std::string& Text) {
    FCaption = Text;
    SampleBox.Invalidate();
}

std::string TTextItemOptionsForm::SampleText() const {
    return FCaption.empty() ? prmLangs::_("prim->msgSample") : FCaption;
}

void TTextItemOptionsForm::ChooseFont() {
    TFontDialog dialog;
    dialog.Font().SetName(FontName);
    dialog.Font().SetSize(FontSize);
    dialog.Font().SetStyle(FontStyle);
    dialog.Font().SetColor(FontColor);
    if (!dialog.Execute()) return;
    FontName = dialog.Font().Name();
    FontSize = dialog.Font().Size();
    FontStyle = dialog.Font().Style();
    FontColor = dialog.Font().Color();
    SampleBox.Invalidate();
}

void TTextItemOptionsForm::PaintSample(TCanvas& Canvas, const TRect& Rect) const {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(SampleColor);
    Canvas.FillRect(Rect);
    Canvas.Font().SetName(FontName);
    Canvas.Font().SetSize(FontSize);
    Canvas.Font().SetStyle(FontStyle);
    Canvas.Font().SetColor(FontColor);
    TTextFlags format = BuildFormat();
    format.Include(txtClear);
    prmTextUtils::DrawString(Canvas, SampleText(), Rect, format);
}

TBarcodeStickerForm::TBarcodeStickerForm(TBarcodeSticker* AItem)
    : TStickerOptionsPage(AItem), FTypesBox(Make<TprmComboBox>()), FBkColorBox(Make<TprmColorCombobox>()),
      FBarColorBox(Make<TprmColorCombobox>()), FModulEdit(Make<TprmEdit>()), BarcodeTypesComboBox(*FTypesBox),
      BkColorBox(*FBkColorBox), BarColorBox(*FBarColorBox), ModulEdit(*FModulEdit) {
    SetName("BarcodeStickerForm");
    SetCaption("خيارات باركود");
    FLayout.Place(TypesLabel, this, "TypesLabel", 300, 10, 110, 22);
    TypesLabel.SetCaption("نوع الباركود");
    FLayout.Place(BarcodeTypesComboBox, this, "BarcodeTypesComboBox", 130, 8, 165, 24);
    for (size_t i = 0; i < FBaseBarCodeTypeNames.size(); ++i)
        BarcodeTypesComboBox.Items()->Add(FBaseBarCodeTypeNames[i], FBaseBarCodeTypeNames[i], Int64(i));
    FLayout.Place(BkColorLabel, this, "BkColorLabel", 300, 40, 110, 22);
    BkColorLabel.SetCaption("لون الخلفية");
    FLayout.Place(BkColorBox, this, "BkColorBox", 130, 38, 165, 24);
    BkColorBox.CreateRuntimeItems();
    FLayout.Place(BarColorLabel, this, "BarColorLabel", 300, 70, 110, 22);
    BarColorLabel.SetCaption("لون البار");
    FLayout.Place(BarColorBox, this, "BarColorBox", 130, 68, 165, 24);
    BarColorBox.CreateRuntimeItems();
    FLayout.Place(ModulLabel, this, "ModulLabel", 300, 100, 110, 22);
    ModulLabel.SetCaption("الكثافة");
    FLayout.Place(ModulEdit, this, "ModulEdit", 130, 98, 165, 24);
    FLayout.Place(ShowTextChk, this, "ShowTextChk", 130, 130, 280, 22);
    ShowTextChk.SetCaption("إظهار النص");
}

TBarcodeStickerForm::~TBarcodeStickerForm() = default;

void TBarcodeStickerForm::LoadItem() {
    const TBarcodeSticker* item = BarcodeItem();
    BarcodeTypesComboBox.SetItemIndex(Integer(item->BarCodeType()));
    ShowTextChk.SetChecked(item->ShowText());
    BkColorBox.SetSelectedColor(item->BkColor());
    BarColorBox.SetSelectedColor(item->BarColor());
    ModulEdit.SetText(std::to_string(item->Modul()));
}

void TBarcodeStickerForm::SaveItem() {
    TBarcodeSticker* item = BarcodeItem();
    if (BarcodeTypesComboBox.ItemIndex() >= 0)
        item->SetBarCodeType(TBaseBarCodeType(BarcodeTypesComboBox.ItemIndex()));
    item->SetShowText(ShowTextChk.Checked());
    item->SetBkColor(BkColorBox.SelectedColor());
    item->SetBarColor(BarColorBox.SelectedColor());
    item->SetModul(EditInteger(ModulEdit, 3));
}

TImageStickerForm::TImageStickerForm(TImageSticker* AItem) : TStickerOptionsPage(AItem) {
    SetName("ImageStickerForm");
    SetCaption("خيارات صورة");
    FLayout.Place(Image, this, "Image", 10, 8, 260, 150);
    Image.SetCenter(true);
    Image.SetStretch(true);
    FLayout.Place(CenterChk, this, "CenterChk", 280, 10, 130, 22);
    CenterChk.SetCaption("توسيط");
    FLayout.Place(StretchChk, this, "StretchChk", 280, 36, 130, 22);
    StretchChk.SetCaption("تمدد");
    FLayout.Place(LoadBtn, this, "LoadBtn", 320, 130, 90, 26);
    LoadBtn.SetCaption("تحميل");
    LoadBtn.OnClick = [this] { LoadImage(); };
}

void TImageStickerForm::SetImageText(const std::string& Value) {
    if (Value == FImageText) return;
    FImageText = Value;
    if (FImageText.empty()) return;
    if (std::unique_ptr<TPicture> picture = prmUtils::TextToImage(FImageText)) Image.SetPicture(*picture);
}

void TImageStickerForm::LoadImage() {
    TOpenDialog dialog;
    dialog.SetFilter("PNG Image Files|*.png");
    if (!dialog.Execute()) return;
    SetImageText(prmUtils::ImageToText(dialog.FileName()));
}

void TImageStickerForm::LoadItem() {
    const TImageSticker* item = ImageItem();
    CenterChk.SetChecked(item->Center());
    StretchChk.SetChecked(item->Stretch());
    SetImageText(item->ImageData());
}

void TImageStickerForm::SaveItem() {
    TImageSticker* item = ImageItem();
    item->SetCenter(CenterChk.Checked());
    item->SetStretch(StretchChk.Checked());
    item->SetImageData(FImageText);
}

TCheckStickerForm::TCheckStickerForm(TCheckSticker* AItem) : TStickerOptionsPage(AItem) {
    SetName("CheckStickerForm");
    SetCaption("خيارات منطقي");
    FLayout.Place(CheckedChk, this, "CheckedChk", 130, 10, 280, 22);
    CheckedChk.SetCaption("محددة");
    FLayout.Place(ShowTextChk, this, "ShowTextChk", 130, 36, 280, 22);
    ShowTextChk.SetCaption("إظهار النص");
}

void TCheckStickerForm::LoadItem() {
    CheckedChk.SetChecked(CheckItem()->Checked());
    ShowTextChk.SetChecked(CheckItem()->ShowText());
}

void TCheckStickerForm::SaveItem() {
    CheckItem()->SetChecked(CheckedChk.Checked());
    CheckItem()->SetShowText(ShowTextChk.Checked());
}

TExBarcodeItemForm::TExBarcodeItemForm(TExBarcodeSticker* AItem)
    : TStickerOptionsPage(AItem), FTypeBox(Make<TprmComboBox>()), FBarWidthEdit(Make<TprmEdit>()),
      BarcodeTypeBox(*FTypeBox), BarWidthEdit(*FBarWidthEdit) {
    SetName("ExBarcodeItemForm");
    SetCaption("خيارات باركود");
    FLayout.Place(TypeLabel, this, "TypeLabel", 300, 10, 110, 22);
    TypeLabel.SetCaption("نوع الباركود");
    FLayout.Place(BarcodeTypeBox, this, "BarcodeTypeBox", 130, 8, 165, 24);
    for (Integer type = bcUPC_A; type <= bcQRCode; ++type)
        BarcodeTypeBox.Items()->Add(std::string(BarcodeTypeNames[size_t(type)]),
                                    std::string(BarcodeTypeNames[size_t(type)]), type);
    FLayout.Place(BarWidthLabel, this, "BarWidthLabel", 300, 40, 110, 22);
    BarWidthLabel.SetCaption("عرض البار");
    FLayout.Place(BarWidthEdit, this, "BarWidthEdit", 130, 38, 165, 24);
    FLayout.Place(ShowCodeChk, this, "ShowCodeChk", 210, 68, 200, 22);
    ShowCodeChk.SetCaption("إظهار النص");
    FLayout.Place(TallBarsAboveChk, this, "TallBarsAboveChk", 210, 92, 200, 22);
    TallBarsAboveChk.SetCaption("إطالة الأعمدة من الاعلى");
    FLayout.Place(TallBarsBelowChk, this, "TallBarsBelowChk", 210, 116, 200, 22);
    TallBarsBelowChk.SetCaption("إطالة الأعمدة من الاسفل");
    FLayout.Place(CenterChk, this, "CenterChk", 10, 68, 190, 22);
    CenterChk.SetCaption("توسيط");
    FLayout.Place(AddCheckCharChk, this, "AddCheckCharChk", 10, 92, 190, 22);
    AddCheckCharChk.SetCaption("إضافة محرف التحقق");
}

TExBarcodeItemForm::~TExBarcodeItemForm() = default;

void TExBarcodeItemForm::LoadItem() {
    const TExBarcodeSticker* item = BarcodeItem();
    BarcodeTypeBox.SetSelectedTag(item->BarcodeType());
    BarWidthEdit.SetText(std::to_string(item->BarWidth()));
    ShowCodeChk.SetChecked(item->ShowCode());
    TallBarsAboveChk.SetChecked(item->TallBarsAbove());
    TallBarsBelowChk.SetChecked(item->TallBarsBelow());
    CenterChk.SetChecked(item->Center());
    AddCheckCharChk.SetChecked(item->AddCheckChar());
}

void TExBarcodeItemForm::SaveItem() {
    TExBarcodeSticker* item = BarcodeItem();
    if (BarcodeTypeBox.ItemIndex() >= 0) item->SetBarcodeType(TBarCodeType(BarcodeTypeBox.SelectedTag()));
    item->SetBarWidth(EditInteger(BarWidthEdit, item->BarWidth()));
    item->SetShowCode(ShowCodeChk.Checked());
    item->SetTallBarsAbove(TallBarsAboveChk.Checked());
    item->SetTallBarsBelow(TallBarsBelowChk.Checked());
    item->SetCenter(CenterChk.Checked());
    item->SetAddCheckChar(AddCheckCharChk.Checked());
}

TCounterStickerForm::TCounterStickerForm(TCounterSticker* AItem)
    : TStickerOptionsPage(AItem), FStartNumEdit(Make<TprmEdit>()), StartNumEdit(*FStartNumEdit) {
    SetName("CounterStickerForm");
    SetCaption("لصاقة عداد");
    FLayout.Place(StartNumLabel, this, "StartNumLabel", 300, 10, 110, 22);
    StartNumLabel.SetCaption("بدا من");
    FLayout.Place(StartNumEdit, this, "StartNumEdit", 130, 8, 165, 24);
    StartNumEdit.SetText("0");
}

TCounterStickerForm::~TCounterStickerForm() = default;

void TCounterStickerForm::LoadItem() { StartNumEdit.SetText(std::to_string(CounterItem()->Start())); }

void TCounterStickerForm::SaveItem() { CounterItem()->SetStart(EditInteger(StartNumEdit, CounterItem()->Start())); }

// --- the dialog ----------------------------------------------------------------------------------

TCustomStickerForm::TCustomStickerForm(TCustomDesignerItem* AItem)
    : TDesignerItemForm(AItem), FCaptionEdit(Make<TprmEdit>()), FFormatTextEdit(Make<TprmEdit>()),
      FFieldsBox(Make<TprmComboBox>()), FWidthEdit(Make<TprmEdit>()), FHeightEdit(Make<TprmEdit>()),
      FLeftEdit(Make<TprmEdit>()), FTopEdit(Make<TprmEdit>()), FAngleEdit(Make<TprmEdit>()),
      FPageControl(Make<TprmPageControl>()), CaptionEdit(*FCaptionEdit), FormatTextEdit(*FFormatTextEdit),
      FieldsBox(*FFieldsBox), ItemWidthEdit(*FWidthEdit), ItemHeightEdit(*FHeightEdit), ItemLeftEdit(*FLeftEdit),
      ItemTopEdit(*FTopEdit), ItemAngleEdit(*FAngleEdit), OptionsPageControl(*FPageControl) {
    SetName("CustomStickerForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    Font().SetName("Tahoma");
    SetClientSize(440, 420);
    SetPosition(poScreenCenter);

    FLayout.Place(CaptionLabel, this, "CaptionLabel", 340, 12, 90, 22);
    CaptionLabel.SetCaption("النص");
    FLayout.Place(CaptionEdit, this, "CaptionEdit", 10, 10, 325, 24);
    FLayout.Place(FormatTextLabel, this, "FormatTextLabel", 340, 42, 90, 22);
    FormatTextLabel.SetCaption("نص التنسيق");
    FLayout.Place(FormatTextEdit, this, "FormatTextEdit", 10, 40, 325, 24);
    FLayout.Place(FieldsLabel, this, "FieldsLabel", 340, 72, 90, 22);
    FieldsLabel.SetCaption("حقل البيانات");
    FLayout.Place(FieldsBox, this, "FieldsBox", 10, 70, 325, 24);
    FLayout.Place(WidthLabel, this, "WidthLabel", 340, 102, 90, 22);
    WidthLabel.SetCaption("العرض");
    FLayout.Place(ItemWidthEdit, this, "ItemWidthEdit", 235, 100, 100, 24);
    FLayout.Place(HeightLabel, this, "HeightLabel", 120, 102, 90, 22);
    HeightLabel.SetCaption("الارتفاع");
    FLayout.Place(ItemHeightEdit, this, "ItemHeightEdit", 10, 100, 100, 24);
    FLayout.Place(LeftLabel, this, "LeftLabel", 340, 132, 90, 22);
    LeftLabel.SetCaption("يسار");
    FLayout.Place(ItemLeftEdit, this, "ItemLeftEdit", 235, 130, 100, 24);
    FLayout.Place(TopLabel, this, "TopLabel", 120, 132, 90, 22);
    TopLabel.SetCaption("أعلى");
    FLayout.Place(ItemTopEdit, this, "ItemTopEdit", 10, 130, 100, 24);
    FLayout.Place(AngleLabel, this, "AngleLabel", 340, 162, 90, 22);
    AngleLabel.SetCaption("تدوير");
    FLayout.Place(ItemAngleEdit, this, "ItemAngleEdit", 235, 160, 100, 24);
    FLayout.Place(DrawFrameChk, this, "DrawFrameChk", 10, 160, 200, 22);
    DrawFrameChk.SetCaption("رسم إطار");
    FLayout.Place(OptionsPageControl, this, "OptionsPageControl", 10, 192, 420, 180);
    FLayout.Place(OkBtn, this, "OkBtn", 250, 382, 85, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    FLayout.Place(CancelBtn, this, "CancelBtn", 345, 382, 85, 28);
    CancelBtn.SetCaption("إلغاء ");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(mrCancel);
    FLayout.Place(ApplyBtn, this, "ApplyBtn", 10, 382, 85, 28);
    ApplyBtn.SetCaption("تطبيق");
    ApplyBtn.OnClick = [this] { Apply(); };

    FieldsBox.Items()->Add(" ", "", -1);
    if (TDesignerPainter* painter = AItem != nullptr ? AItem->Painter() : nullptr)
        if (TDataSupplier* supplier = painter->Supplier())
            for (Integer i = 0; i < supplier->Fields().Count(); ++i) {
                TSupplierField* field = supplier->Fields().Items(i);
                FieldsBox.Items()->Add(field->Caption(), field->Name(), i, field);
            }
    FieldsBox.SetItemIndex(0);

    CaptionEdit.OnChange = [this] {
        const std::string text = CaptionEdit.Text();
        for (TDesignerItemForm* page : FPages)
            page->CaptionChanged(text);
    };
    if (auto* sticker = dynamic_cast<TCustomSticker*>(AItem))
        sticker->CreateOptionsForm = [this](TCustomSticker*, TDesignerItemForm* Form) {
            Form->SetStickerDesigner(StickerDesigner());
        };
}

TCustomStickerForm::~TCustomStickerForm() {
    if (auto* sticker = dynamic_cast<TCustomSticker*>(Item())) sticker->CreateOptionsForm = nullptr;
}

void TCustomStickerForm::SetStickersDesigner(TStickersDesigner* Value) {
    FStickersDesigner = Value;
    SetStickerDesigner(Value);
}

void TCustomStickerForm::BiDiModeChanged() {
    TDesignerItemForm::BiDiModeChanged();
    FLayout.Arrange(*this);
    for (TDesignerItemForm* page : FPages)
        page->SetBiDiMode(BiDiMode());
}

void TCustomStickerForm::AddPage(std::unique_ptr<TDesignerItemForm> Page) {
    TDesignerItemForm* page = Page.get();
    page->SetBiDiMode(BiDiMode());
    const std::string caption = page->Caption();
    TprmPageItem* item = OptionsPageControl.Items().AddControl(std::move(Page));
    item->SetCaption(caption);
    FPages.push_back(page);
}

void TCustomStickerForm::Open() {
    if (FOpened) return;
    FOpened = true;
    if (auto* sticker = dynamic_cast<TCustomSticker*>(Item())) {
        for (std::unique_ptr<TDesignerItemForm>& page : sticker->CreateOptions())
            AddPage(std::move(page));
        if (!FPages.empty()) OptionsPageControl.SetPageIndex(0);
    }
    CaptionEdit.SetFocus();
    SetCaption(rtl::Format("خصائص %s", {Item()->Description()}));
}

void TCustomStickerForm::DoShow() {
    Open();
    TDesignerItemForm::DoShow();
}

TDesignerPainter* TCustomStickerForm::CurrentPainter() const {
    if (FStickersDesigner != nullptr) return &FStickersDesigner->Painter();
    return Item() != nullptr ? Item()->Painter() : nullptr;
}

Integer TCustomStickerForm::PixelsToScale(Integer Pixels) const {
    const TDesignerPainter* painter = CurrentPainter();
    const Integer dpi = painter != nullptr && painter->PageDPI() > 0 ? painter->PageDPI() : 360;
    const TScaleUnits unit = painter != nullptr ? painter->ScaleUnit() : suLoMetric;
    return pmrPrinters::ConvertUnits(Integer(std::lround(Pixels * 1000.0 / dpi)), suHiEnglish, unit);
}

Integer TCustomStickerForm::ScaleToPixcels(Integer Value) const {
    const TDesignerPainter* painter = CurrentPainter();
    const Integer dpi = painter != nullptr ? painter->PageDPI() : 360;
    const TScaleUnits unit = painter != nullptr ? painter->ScaleUnit() : suLoMetric;
    return Integer(std::lround(pmrPrinters::ConvertUnits(Value, unit, suHiEnglish) * double(dpi) / 1000));
}

void TCustomStickerForm::LoadItem() {
    TCustomDesignerItem* item = Item();
    CaptionEdit.SetText(item->Caption());
    FormatTextEdit.SetText(item->FormatText());
    FieldsBox.SetItemIndex(0);
    const TDesignerPainter* painter = item->Painter();
    if (!item->FieldName().empty() && painter != nullptr && painter->Supplier() != nullptr)
        for (Integer i = 1; i < FieldsBox.Count(); ++i)
            if (FieldsBox.Items()->Items(i)->Name() == item->FieldName()) {
                FieldsBox.SetItemIndex(i);
                break;
            }
    for (TDesignerItemForm* page : FPages)
        page->LoadItem();
    DrawFrameChk.SetChecked(item->DrawFrame());
    ItemLeftEdit.SetText(std::to_string(PixelsToScale(item->Left())));
    ItemTopEdit.SetText(std::to_string(PixelsToScale(item->Top())));
    ItemWidthEdit.SetText(std::to_string(PixelsToScale(item->Width())));
    ItemHeightEdit.SetText(std::to_string(PixelsToScale(item->Height())));
    ItemAngleEdit.SetText(stkItemForms::FormatAngle(item->Angle()));
}

void TCustomStickerForm::SaveItem() {
    TCustomDesignerItem* item = Item();
    item->SetCaption(CaptionEdit.Text());
    item->SetFormatText(FormatTextEdit.Text());
    item->SetDrawFrame(DrawFrameChk.Checked());
    auto length = [this](const TprmEdit& Edit, Integer Current, auto Set) {
        Integer value = 0;
        if (rtl::TryStrToInt(rtl::Trim(Edit.Text()), value)) Set(ScaleToPixcels(value));
        (void)Current;
    };
    length(ItemLeftEdit, item->Left(), [item](Integer v) { item->SetLeft(v); });
    length(ItemTopEdit, item->Top(), [item](Integer v) { item->SetTop(v); });
    length(ItemWidthEdit, item->Width(), [item](Integer v) { item->SetWidth(v); });
    length(ItemHeightEdit, item->Height(), [item](Integer v) { item->SetHeight(v); });
    double angle = 0;
    if (rtl::TryStrToFloat(rtl::Trim(ItemAngleEdit.Text()), angle))
        item->SetAngle(std::stod(stkItemForms::FormatAngle(angle)));
    auto* field = FieldsBox.ItemIndex() > 0 ? dynamic_cast<TSupplierField*>(FieldsBox.SelectedData()) : nullptr;
    if (field == nullptr) {
        item->SetFieldName("");
        item->SetField(nullptr);
        item->OnGetText = nullptr;
    } else {
        item->SetFieldName(field->Name());
        item->SetField(field);
        item->OnGetText = [field] { return field->GetText(); };
    }
    for (TDesignerItemForm* page : FPages)
        page->SaveItem();
}

void TCustomStickerForm::Apply() {
    SaveItem();
    if (FStickersDesigner != nullptr) FStickersDesigner->Invalidate();
}
