/*
 * Paints the dental chart and moves its selection. The teeth lie in two rows of 16 cells, and each
 * holds a list of treatments that is reduced to one flag and colour per class before icons are
 * drawn. Keys, mouse and the step methods all select through SetToothIndex, which repaints the two
 * cells concerned and reports the change. Painting and hit testing use the same cell sizes, so a
 * click finds the cell that was drawn there.
 */
#include "modules/medical/dentures/DenturesChart.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesIcons.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QImage>
#include <QPainter>

#include <filesystem>

// The names must follow the order of the enum, because DntClassName uses the value as an index;
// they are also the keys for looking up icons. The static keeps the returned pointer valid.
const TTypeInfo* RttiEnumTypeInfo(TdntTreatmentClass) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo(
        "TdntTreatmentClass", {"dtcCrown", "dtcBridge", "dtcOdontectomy", "dtcProsthetic", "dtcRoot", "dtcInlay",
                               "dtcGingiva", "dtcPeak", "dtcOrthodontic", "dtcPegs", "dtcCardi", "dtcOther"});
    return &info;
}

namespace {

// The classes' captions translate under "medicals" before any caption array is built.
const bool sDntClassesRegistered = [] {
    prmLangs::RegisterLangEnum<TdntTreatmentClass>("medicals");
    return true;
}();

const std::string& DntClassName(TdntTreatmentClass vClass) {
    return rtl::TypeInfo<TdntTreatmentClass>()->EnumNames.at(static_cast<size_t>(vClass));
}

// The icon as a stencil: its pure-red pixels in vColor, every other pixel transparent.
QImage DntStencil(const QImage& vIcon, TColor vColor) {
    // The conversion gives a copy with one 32-bit word per pixel, which the cast of the scan line
    // below relies on; the caller's icon is not changed.
    QImage stencil = vIcon.convertToFormat(QImage::Format_ARGB32);
    const QRgb paint = tkGraphics::ToQColor(vColor).rgb() | 0xFF000000u;
    for (int y = 0; y < stencil.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(stencil.scanLine(y));
        // Only opaque pixels of exactly FF0000 are kept. A slightly different red, such as FE0000
        // on a smoothed edge, becomes transparent.
        for (int x = 0; x < stencil.width(); ++x)
            line[x] = (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFFu) == 0xFF0000u) ? paint : 0u;
    }
    return stencil;
}

} // namespace

void BuilddntTreatmentClassArray(TdntTreatmentClassArray& vArray) {
    (void)sDntClassesRegistered;
    for (Integer i = 0; i < dntTreatmentClassCount; ++i) {
        // A fresh record clears whatever the caller's array held before the caption is set.
        vArray[static_cast<size_t>(i)] = TKeyRec();
        vArray[static_cast<size_t>(i)].Name = prmLangs::_(static_cast<TdntTreatmentClass>(i));
    }
}

// ---- treatments --------------------------------------------------------------------------------

TdntTreatment* TdntTreatment::Create(TTooth& vTooth, TdntTreatmentClass vClass, Int64 vID, std::string vName,
                                     TColor vColor) {
    // The tooth's list owns the new treatment; the caller gets a borrowed pointer.
    return vTooth.Treatments().Add(
        std::unique_ptr<TdntTreatment>(new TdntTreatment(vTooth, vClass, vID, std::move(vName), vColor)));
}

// The pointer stays valid while the list grows, since only the unique_ptr is moved and not the
// treatment.
TdntTreatment* TTreatments::Add(std::unique_ptr<TdntTreatment> vTreatment) {
    FItems.push_back(std::move(vTreatment));
    return FItems.back().get();
}

// Several treatments of one class become one entry, and the last one added sets its colour: a red
// crown followed by a blue one shows as blue.
TdtrKeyArray TTreatments::BuildKeyArray() const {
    TdtrKeyArray classes{};
    for (const std::unique_ptr<TdntTreatment>& treatment : FItems) {
        TdntTreatmentInfo& info = classes.at(static_cast<size_t>(treatment->TrtClass()));
        info.Active = true;
        info.Color = treatment->Color();
    }
    return classes;
}

// ---- teeth --------------------------------------------------------------------------------------

TToothData TTooth::Data() const {
    return FTeeth.TeethArray()[ToothID()];
}

// Position 20 gives column 19 % 16 = 3 and row 19 / 16 = 1, the fourth cell of the lower row.
TRect TTooth::ClientRect() const {
    const Integer column = (FToothIndex - 1) % 16;
    const Integer row = (FToothIndex - 1) / 16;
    const Integer left = TCustomDentures::CellWidth * column;
    const Integer top = TCustomDentures::CellHeight * row;
    return TRect{left, top, left + TCustomDentures::CellWidth, top + TCustomDentures::CellHeight};
}

// The twelve classes stand in two columns of six, 16-pixel icons at a step of 17. Class 7 goes to
// column 1, place 1. Six steps make 102, so a lower tooth's icons end at the bottom of its cell
// while an upper tooth's start at the top.
TRect TTooth::TreatmentRect(TdntTreatmentClass vClass) const {
    const TRect cell = ClientRect();
    const Integer place = static_cast<Integer>(vClass) % 6;
    const Integer column = static_cast<Integer>(vClass) / 6;
    const Integer left = cell.Left + (column == 0 ? 1 : 18);
    const Integer top = (IsUpper() ? cell.Top : cell.Bottom - 102) + 17 * place;
    return TRect{left, top, left + 16, top + 16};
}

void TTooth::Paint(TCanvas& vCanvas) const {
    const TdtrKeyArray classes = FTreatments.BuildKeyArray();
    for (Integer i = 0; i < dntTreatmentClassCount; ++i)
        if (classes[static_cast<size_t>(i)].Active)
            PaintTreatment(vCanvas, static_cast<TdntTreatmentClass>(i), classes[static_cast<size_t>(i)].Color);
}

void TTooth::PaintTreatment(TCanvas& vCanvas, TdntTreatmentClass vClass, TColor vColor) const {
    TprmAppResources* resources = prmEngines::AppRes();
    const Integer icon = resources->GetIconIndex(DntClassName(vClass));
    // An unknown name or an index past the list falls back to the built-in icon of the class.
    const bool own = icon >= 0 && icon < resources->Icons16()->Count();
    const TRect place = TreatmentRect(vClass);
    // clNone means the icon keeps its own colours; any other colour goes through the stencil,
    // which leaves only the red parts.
    if (vColor == clNone) {
        if (own)
            resources->Icons16()->Draw(vCanvas, place.Left, place.Top, icon, true);
        else
            vCanvas.Draw(place.Left, place.Top, Dentures::TreatmentIcon(vClass));
        return;
    }
    vCanvas.Draw(place.Left, place.Top,
                 DntStencil(own ? resources->Icons16()->GetImage(icon) : Dentures::TreatmentIcon(vClass), vColor));
}

TTeeth::TTeeth() {
    // The teeth created next read their data through this object, so it must outlive them.
    BuildTeethArray(FTeethArray);
    for (TToothIndex index = 1; index <= Count; ++index)
        FTeeth.push_back(std::make_unique<TTooth>(*this, index));
}

void TTeeth::ClearTreatments() {
    for (const std::unique_ptr<TTooth>& tooth : FTeeth)
        tooth->Treatments().Clear();
}

// ---- the chart ----------------------------------------------------------------------------------

TCustomDentures::TCustomDentures() {
    SetColor(clWindow);
    SetTabStop(true);
}

// The old cell is invalidated before the index changes and the new one after it, because Tooth()
// follows the index. The same or an out-of-range value does nothing and reports nothing.
void TCustomDentures::SetToothIndex(TToothIndex vValue) {
    if (vValue == FToothIndex || vValue < 1 || vValue > TTeeth::Count) return;
    InvalidateTooth(Tooth());
    FToothIndex = vValue;
    InvalidateTooth(Tooth());
    ToothChanged();
}

void TCustomDentures::NextTooth() {
    SetToothIndex(FToothIndex == TTeeth::Count ? 1 : FToothIndex + 1);
}

void TCustomDentures::PriorTooth() {
    SetToothIndex(FToothIndex == 1 ? TTeeth::Count : FToothIndex - 1);
}

// Keeps the column and changes the jaw: 5 goes to 21 and 21 back to 5.
void TCustomDentures::UpDownTooth() {
    SetToothIndex(FToothIndex <= 16 ? FToothIndex + 16 : FToothIndex - 16);
}

// The reverse of TTooth::ClientRect; 0 means the point is outside the chart. The fourth cell of
// the second row gives 1 * 16 + 3 + 1 = 20.
TToothIndex TCustomDentures::XYToTooth(Integer X, Integer Y) const {
    if (X < 0 || Y < 0 || X >= DentureWidth || Y >= DentureHeight) return 0;
    return (Y / CellHeight) * 16 + X / CellWidth + 1;
}

// The requested size is ignored: the control stays as large as the picture plus its frame.
void TCustomDentures::SetBounds(Integer ALeft, Integer ATop, Integer /*AWidth*/, Integer /*AHeight*/) {
    const TRect frame = NCInsets();
    TprmCustomControl::SetBounds(ALeft, ATop, DentureWidth + frame.Left + frame.Right,
                                 DentureHeight + frame.Top + frame.Bottom);
}

void TCustomDentures::InvalidateTooth(const TTooth& vTooth) {
    InvalidateClientRect(vTooth.ClientRect());
}

void TCustomDentures::ToothChanged() {
    // The class's own hook runs before the event handler, which may be unset.
    DoToothChanged(FToothIndex, Tooth());
    if (OnToothChanged) OnToothChanged(this, FToothIndex, Tooth());
}

void TCustomDentures::SetUpdateState(bool Updating) {
    TprmCustomControl::SetUpdateState(Updating);
    // The end of an update reports the tooth even if it did not change, so handlers must accept
    // the same index again.
    if (!Updating) ToothChanged();
}

void TCustomDentures::PaintBackground(TCanvas& vCanvas) const {
    const std::string file = prmEngines::Core()->AppPath() + "images/teeth.png";
    // With the error code, a failed file check doesn't throw; a file that is absent or can't be
    // read as an image leads to the built-in picture.
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        const QImage picture(QString::fromStdString(file));
        if (!picture.isNull()) {
            vCanvas.Draw(0, 0, picture);
            return;
        }
    }
    vCanvas.Draw(0, 0, Dentures::TeethPicture());
}

void TCustomDentures::Paint() {
    TprmCustomControl::Paint();
    TCanvas& canvas = *Canvas();
    if (ComponentState().Contains(csDesigning)) {
        canvas.FillRect(ClientRect());
        return;
    }
    PaintBackground(canvas);
    for (TToothIndex index = 1; index <= TTeeth::Count; ++index) {
        const TTooth& tooth = FTeeth.Items(index);
        tooth.Paint(canvas);
        if (index != FToothIndex) continue;
        // Without the clear brush the selection frame would fill the cell and cover its icons.
        // Solid is set again for the drawing that follows.
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(tooth.ClientRect());
        canvas.Brush().SetStyle(bsSolid);
    }
}

void TCustomDentures::KeyDown(Word& Key, TShiftState Shift) {
    // The base class gets the key first and by reference, so the switch sees any change it makes.
    TprmCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case tkKeys::VkLeft:
        PriorTooth();
        break;
    case tkKeys::VkRight:
        NextTooth();
        break;
    case tkKeys::VkUp:
    case tkKeys::VkDown:
        UpDownTooth();
        break;
    default:
        break;
    }
}

void TCustomDentures::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // A click outside the cells gives 0 and keeps the selection.
    if (const TToothIndex index = XYToTooth(X, Y); index != 0) SetToothIndex(index);
}
