// The dental chart without a display: moving the selection by keys, clicks
// and the arrow operations, the cells and icon places, the size rule, one
// notice per batch of treatments, which treatment of a class wins; and the
// chart drawn to an image offscreen, with treatment icons made for the test
// (their left half pure red, the right half blue): a coloured treatment
// paints only the red pixels, in its colour; one in clNone the icon itself.

#include "modules/medical/dentures/DenturesChart.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesIcons.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvTempDir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life; the
// chart drawn here is this program's first text-capable painter.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::unique_ptr<TCustomDentures> NewChart() {
    tkForms::EnsureApplication();
    std::unique_ptr<TCustomDentures> chart = rtl::New<TCustomDentures>();
    chart->SetBounds(0, 0, 300, 100);
    return chart;
}

// Each icon named, 16 × 16: the left half pure red, the right half blue;
// loaded into the program's 16-pixel icons once.
void LoadTestIcons(const std::vector<std::string>& vNames) {
    static const kvtest::TempDir folder;
    static bool loaded = false;
    if (loaded) return;
    QImage icon(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            icon.setPixel(x, y, x < 8 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    for (const std::string& name : vNames)
        ASSERT_TRUE(icon.save(QString::fromStdString((folder.Path() / (name + ".ico")).string()), "ICO")) << name;
    prmEngines::AppRes()->LoadIcons(folder.Path().string());
    loaded = true;
}

QImage RenderChart(TCustomDentures& vChart) {
    QImage image(TCustomDentures::DentureWidth, TCustomDentures::DentureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush().SetColor(clWhite);
    vChart.PaintClientArea(canvas);
    canvas.ReleasePainter();
    return image;
}

} // namespace

TEST(TCustomDentures, TheSelectionMovesByItsOperationsKeysAndClicks) {
    std::unique_ptr<TCustomDentures> chart = NewChart();
    std::vector<TToothIndex> told;
    chart->OnToothChanged = [&](TCustomDentures*, TToothIndex vIndex, TTooth& vTooth) {
        EXPECT_EQ(vTooth.ToothIndex(), vIndex);
        told.push_back(vIndex);
    };
    EXPECT_EQ(chart->ToothIndex(), 1);
    struct TCase {
        const char* Name;
        TToothIndex From;
        std::function<void(TCustomDentures&)> Move;
        TToothIndex To;
    };
    const auto key = [](Word vKey) {
        return [vKey](TCustomDentures& vChart) {
            Word k = vKey;
            vChart.KeyDown(k, {});
        };
    };
    const auto click = [](Integer X, Integer Y) {
        return [X, Y](TCustomDentures& vChart) { vChart.MouseDown(mbLeft, {}, X, Y); };
    };
    const TCase cases[] = {
        {"next of 32", 32, [](TCustomDentures& c) { c.NextTooth(); }, 1},
        {"prior of 1", 1, [](TCustomDentures& c) { c.PriorTooth(); }, 32},
        {"up and down of 5", 5, [](TCustomDentures& c) { c.UpDownTooth(); }, 21},
        {"up and down of 21", 21, [](TCustomDentures& c) { c.UpDownTooth(); }, 5},
        {"up and down of 16", 16, [](TCustomDentures& c) { c.UpDownTooth(); }, 32},
        {"left arrow", 10, key(tkKeys::VkLeft), 9},
        {"right arrow", 10, key(tkKeys::VkRight), 11},
        {"down arrow", 10, key(tkKeys::VkDown), 26},
        {"up arrow", 26, key(tkKeys::VkUp), 10},
        {"a click at (50, 210)", 1, click(50, 210), 18},
        {"a click at (44, 200)", 5, click(44, 200), 1},
        {"a click at (45, 0)", 1, click(45, 0), 2},
        {"a click at (719, 401)", 1, click(719, 401), 32},
        {"a click at (0, 201)", 1, click(0, 201), 17},
        {"a click past the chart", 7, click(720, 100), 7},
        {"a right click", 7, [](TCustomDentures& c) { c.MouseDown(mbRight, {}, 50, 210); }, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart->SetToothIndex(c.From);
        told.clear();
        c.Move(*chart);
        EXPECT_EQ(chart->ToothIndex(), c.To);
        EXPECT_EQ(told, c.To == c.From ? std::vector<TToothIndex>{} : std::vector<TToothIndex>{c.To});
    }
    told.clear();
    chart->SetToothIndex(chart->ToothIndex());
    EXPECT_TRUE(told.empty()) << "the current position again tells nothing";
}

TEST(TCustomDentures, TheClientAreaIsTheChartAndEachTreatmentHasItsPlace) {
    std::unique_ptr<TCustomDentures> chart = NewChart();
    chart->SetBounds(12, 34, 100, 900);
    EXPECT_EQ(chart->Left(), 12);
    EXPECT_EQ(chart->Top(), 34);
    EXPECT_EQ(chart->ClientWidth(), 720);
    EXPECT_EQ(chart->ClientHeight(), 402);

    struct TCase {
        TToothIndex Tooth;
        TdntTreatmentClass Class;
        TRect Place;
    };
    const TCase cases[] = {
        {1, dtcCrown, {1, 0, 17, 16}},          {17, dtcOther, {18, 385, 34, 401}},
        {19, dtcGingiva, {108, 300, 124, 316}}, {3, dtcInlay, {91, 85, 107, 101}},
        {16, dtcPeak, {693, 17, 709, 33}},      {32, dtcCrown, {676, 300, 692, 316}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Tooth) + " " + std::to_string(c.Class));
        const TRect place = chart->Teeth().Items(c.Tooth).TreatmentRect(c.Class);
        EXPECT_EQ(place.Left, c.Place.Left);
        EXPECT_EQ(place.Top, c.Place.Top);
        EXPECT_EQ(place.Right, c.Place.Right);
        EXPECT_EQ(place.Bottom, c.Place.Bottom);
    }

    TTooth& seventh = chart->Teeth().Items(7);
    EXPECT_EQ(seventh.ToothID(), 7);
    EXPECT_EQ(seventh.Data().Code, "12");
    seventh.SetIsLactic(true);
    EXPECT_EQ(seventh.ToothID(), 39);
    EXPECT_EQ(seventh.Data().Code, "1-II");
}

TEST(TCustomDentures, ABatchOfTreatmentsEndsWithOneNoticeAndTheLastOfAClassWins) {
    std::unique_ptr<TCustomDentures> chart = NewChart();
    chart->SetToothIndex(3);
    Integer told = 0;
    chart->OnToothChanged = [&](TCustomDentures*, TToothIndex vIndex, TTooth&) {
        EXPECT_EQ(vIndex, 3);
        ++told;
    };
    chart->BeginUpdate();
    chart->BeginUpdate();
    chart->Teeth().ClearTreatments();
    TTooth& tooth = chart->Teeth().Items(3);
    TdntTreatment::Create(tooth, dtcCrown, 501, "تاج", 0x0000FF);
    TdntTreatment::Create(tooth, dtcRoot, 502, "علاج عصب", clNone);
    TdntTreatment::Create(tooth, dtcCrown, 503, "تاج ثان", 0x00C000);
    chart->EndUpdate();
    EXPECT_EQ(told, 0) << "still inside the outer update";
    chart->EndUpdate();
    EXPECT_EQ(told, 1);
    ASSERT_EQ(tooth.Treatments().Count(), 3);
    EXPECT_EQ(&tooth.Treatments().Items(2)->Tooth(), &tooth);

    const TdtrKeyArray classes = tooth.Treatments().BuildKeyArray();
    EXPECT_TRUE(classes[dtcCrown].Active);
    EXPECT_EQ(classes[dtcCrown].Color, 0x00C000) << "the later crown wins";
    EXPECT_TRUE(classes[dtcRoot].Active);
    EXPECT_EQ(classes[dtcRoot].Color, clNone);
    EXPECT_FALSE(classes[dtcBridge].Active);
    EXPECT_EQ(classes[dtcBridge].Color, clNone);
    chart->Teeth().ClearTreatments();
    EXPECT_EQ(tooth.Treatments().Count(), 0);

    TdntTreatmentClassArray captions;
    BuilddntTreatmentClassArray(captions);
    for (const TKeyRec& caption : captions)
        EXPECT_FALSE(caption.Name.empty());
}

// A crown of $00C000 on tooth 3 turns its icon's red half green and leaves
// the rest of its place as it was; a gingiva in clNone on a lower tooth
// draws the icon itself; a class the program has no icon of draws the
// chart's own: coloured, only its red part in the colour; in clNone, the
// icon with its dark lines.
TEST(TCustomDentures, ATreatmentPaintsItsIconsRedPixelsInItsColour) {
    LoadTestIcons({"dtcCrown", "dtcGingiva", "dtcOther"});
    ASSERT_LT(prmEngines::AppRes()->GetIconIndex("dtcRoot"), 0) << "no icon of that class";
    std::unique_ptr<TCustomDentures> chart = NewChart();
    chart->SetToothIndex(20);
    TdntTreatment::Create(chart->Teeth().Items(3), dtcCrown, 1, "تاج", 0x00C000);
    TdntTreatment::Create(chart->Teeth().Items(3), dtcRoot, 2, "عصب", 0x00FFFF);
    TdntTreatment::Create(chart->Teeth().Items(5), dtcRoot, 5, "عصب", clNone);
    TdntTreatment::Create(chart->Teeth().Items(19), dtcGingiva, 3, "لثة", clNone);
    TdntTreatment::Create(chart->Teeth().Items(19), dtcOther, 4, "أخرى", 0xFF0000);
    const QImage image = RenderChart(*chart);

    const auto at = [&](int X, int Y) { return QColor(image.pixel(X, Y)); };
    EXPECT_EQ(at(91, 0), QColor(0, 192, 0)) << "the crown's red half, green";
    EXPECT_EQ(at(98, 15), QColor(0, 192, 0));
    EXPECT_EQ(at(99, 0), QColor(Qt::white)) << "its blue half not drawn";
    EXPECT_EQ(at(106, 15), QColor(Qt::white));
    EXPECT_EQ(at(90, 0), QColor(Qt::white)) << "outside the place";
    const auto count = [&](const TRect& vPlace, const std::function<bool(const QColor&)>& vWhich) {
        Integer found = 0;
        for (Integer y = vPlace.Top; y < vPlace.Bottom; ++y)
            for (Integer x = vPlace.Left; x < vPlace.Right; ++x)
                found += vWhich(at(x, y)) ? 1 : 0;
        return found;
    };
    const TRect root = chart->Teeth().Items(3).TreatmentRect(dtcRoot);
    EXPECT_EQ(count(root, [](const QColor& c) { return c == QColor(255, 255, 0); }), 12)
        << "the chart's own icon: its canal in the treatment's yellow";
    EXPECT_EQ(count(root, [](const QColor& c) { return c != QColor(255, 255, 0) && c != QColor(Qt::white); }), 0)
        << "nothing else of it";
    const TRect plainRoot = chart->Teeth().Items(5).TreatmentRect(dtcRoot);
    EXPECT_EQ(count(plainRoot, [](const QColor& c) { return c == QColor(255, 0, 0); }), 12) << "as it is: red";
    EXPECT_GT(count(plainRoot, [](const QColor& c) { return c == QColor(64, 64, 64); }), 20) << "and its lines";

    const TRect gingiva = chart->Teeth().Items(19).TreatmentRect(dtcGingiva);
    EXPECT_EQ(gingiva.Left, 90 + 18);
    EXPECT_EQ(gingiva.Top, 402 - 102);
    EXPECT_EQ(at(gingiva.Left, gingiva.Top), QColor(255, 0, 0)) << "clNone: the icon as it is";
    EXPECT_EQ(at(gingiva.Left + 12, gingiva.Top + 3), QColor(0, 0, 255));
    const TRect other = chart->Teeth().Items(19).TreatmentRect(dtcOther);
    EXPECT_EQ(at(other.Left + 3, other.Top + 3), QColor(0, 0, 255)) << "$FF0000 is blue";
    EXPECT_EQ(at(other.Left + 12, other.Top + 3), QColor(Qt::white));
}

// The chart with treatments on both jaws, drawn left to right and right to
// left: a map of the mouth, it reads the same in both directions (the
// patient's right on the viewer's left), and is kept as PNG.
TEST(TCustomDentures, TheChartOfBothJawsIsDrawnTheSameInBothDirections) {
    LoadTestIcons({"dtcCrown", "dtcGingiva", "dtcOther"});
    std::unique_ptr<TCustomDentures> chart = NewChart();
    chart->SetToothIndex(20);
    TdntTreatment::Create(chart->Teeth().Items(3), dtcCrown, 1, "تاج", 0x00C000);
    TdntTreatment::Create(chart->Teeth().Items(14), dtcOther, 2, "أخرى", 0x0000FF);
    TdntTreatment::Create(chart->Teeth().Items(19), dtcGingiva, 3, "لثة", clNone);
    TdntTreatment::Create(chart->Teeth().Items(30), dtcCrown, 4, "تاج", 0xC08000);
    const QImage ltr = RenderChart(*chart);
    chart->SetBiDiMode(bdRightToLeft);
    const QImage rtl = RenderChart(*chart);
    const kvtest::TempDir folder;
    vqetest::SavePicture(ltr, folder, "dentures-ltr.png");
    vqetest::SavePicture(rtl, folder, "dentures-rtl.png");
    EXPECT_EQ(ltr, rtl) << "the mouth is not mirrored";
    std::set<QRgb> colours;
    for (int y = 0; y < ltr.height(); ++y)
        for (int x = 0; x < ltr.width(); ++x)
            colours.insert(ltr.pixel(x, y));
    EXPECT_GE(colours.size(), 4u) << "white, the frame of the selection and the treatments";
    const TRect selected = chart->Teeth().Items(20).ClientRect();
    EXPECT_NE(QColor(ltr.pixel(selected.Left, selected.Top + 100)), QColor(Qt::white)) << "the selection's frame";
    EXPECT_EQ(QColor(ltr.pixel(chart->Teeth().Items(30).TreatmentRect(dtcCrown).Left, 300)), QColor(0, 128, 192))
        << "the lower jaw's crown";
}

// Without a picture of the program's, the chart draws its own teeth: each
// of the 32 positions shows a crown and its FDI number, the icons' places
// stay white, and the upper and lower teeth differ (they face each other).
TEST(TCustomDentures, WithoutAPictureOfTheProgramsTheChartDrawsItsOwnTeeth) {
    std::unique_ptr<TCustomDentures> chart = NewChart();
    chart->SetToothIndex(32);
    const QImage image = RenderChart(*chart);
    const kvtest::TempDir folder;
    vqetest::SavePicture(image, folder, "dentures-teeth.png");
    const QColor crown(255, 252, 240);
    for (TToothIndex index = 1; index <= 31; ++index) {
        SCOPED_TRACE(index);
        const TRect cell = chart->Teeth().Items(index).ClientRect();
        const Integer middle = cell.Left + 22;
        const bool upper = index <= 16;
        EXPECT_EQ(QColor(image.pixel(middle, upper ? 178 : 224)), crown) << "the crown";
        Integer number = 0, iconPlaces = 0;
        for (Integer y = 0; y < 14; ++y)
            for (Integer x = cell.Left + 8; x < cell.Right - 8; ++x)
                number += QColor(image.pixel(x, upper ? 103 + y : 286 + y)).lightness() < 160 ? 1 : 0;
        EXPECT_GT(number, 10) << "its number";
        for (Integer y = 0; y < 100; ++y)
            for (Integer x = cell.Left; x < cell.Right; ++x)
                iconPlaces += image.pixel(x, upper ? y : 401 - y) != qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_EQ(iconPlaces, 0) << "the icons' places";
    }
}
