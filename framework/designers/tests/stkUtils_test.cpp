/*
 * Checks the sticker helpers through their visible results: names made unique, letter case
 * changed, frames painted, canvas settings restored and the paper list. The drawing tests paint
 * through a TCanvas onto a small white QImage and then read single pixels, so they pin exact edges
 * and colours.
 */
#include "framework/designers/stkUtils.h"

#include "framework/designers/tests/stkTesting.h"

#include <gtest/gtest.h>

namespace {

// A component that calls itself a text sticker, as the designer's items' owners see them.
class TStickerComponent : public TComponent {
public:
    // The expected default name below is this text without its leading T, followed by a number.
    std::string ClassName() const override { return "TTextSticker"; }
};

// An empty Name leaves the component unnamed, as a new item is before it gets its unique name.
TComponent* Named(TComponent& Owner, const std::string& Name) {
    auto* component = TComponent::Create<TStickerComponent>(&Owner);
    component->SetName(Name);
    return component;
}

} // namespace

TEST(stkUtils, CreateUniqueNameCountsOnFromTheClassName) {
    TComponent owner;
    Named(owner, "TextSticker1");
    TComponent* fresh = Named(owner, "");
    EXPECT_EQ(stkUtils::CreateUniqueName(&owner, fresh, ""), "TextSticker2");
    // The clash appends a number to the requested text instead of raising its last digit:
    // "textsticker1" plus "1".
    EXPECT_EQ(stkUtils::CreateUniqueName(&owner, fresh, "textsticker1"), "textsticker11")
        << "names compare without case";
    EXPECT_EQ(stkUtils::CreateUniqueName(&owner, fresh, "Price"), "Price");
    EXPECT_EQ(stkUtils::CreateUniqueName(nullptr, fresh, "Price"), "");
    fresh->SetName("Price");
    EXPECT_TRUE(stkUtils::IsUniqueName(&owner, fresh, "PRICE")) << "a component does not clash with itself";
    EXPECT_FALSE(stkUtils::IsUniqueName(&owner, nullptr, "PRICE"));
}

TEST(stkUtils, CaseChangesTouchOnlyAsciiLetters) {
    std::string text = "Price السعر Ä";
    stkUtils::ToUpper(text);
    EXPECT_EQ(text, "PRICE السعر Ä");
    stkUtils::ToLower(text);
    EXPECT_EQ(text, "price السعر Ä");
}

TEST(stkUtils, FramesKeepTheirColoursAndEdges) {
    QImage image = stktest::WhiteImage(20, 20);
    TCanvas canvas(&image);
    canvas.Brush().SetColor(clYellow);
    stkUtils::DrawStickerFrame(canvas, {0, 0, 10, 10});
    stkUtils::DrawItemFrame(canvas, ibsLightRaised, {10, 10, 20, 20}, clRed);
    // The painter must let go of the image before its pixels are read.
    canvas.ReleasePainter();
    // The right and bottom bounds are exclusive: 0 to 10 shrunk by one leaves pixels 1 to 8, so
    // both corners carry the frame colour.
    EXPECT_EQ(image.pixel(1, 1), qRgb(203, 213, 225));
    EXPECT_EQ(image.pixel(8, 8), qRgb(203, 213, 225));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "shrunk by one pixel";
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 12), qRgb(235, 234, 225)) << "light left edge";
    EXPECT_EQ(image.pixel(19, 15), qRgb(160, 150, 131)) << "dark right edge";
    EXPECT_EQ(image.pixel(15, 19), qRgb(160, 150, 131)) << "dark bottom edge";
    EXPECT_EQ(canvas.Brush().Color(), clYellow) << "the brush is kept";
}

TEST(stkUtils, CanvasSnapshotsRestorePenBrushAndFont) {
    QImage image = stktest::WhiteImage(4, 4);
    TCanvas canvas(&image);
    canvas.Pen().SetColor(clRed);
    canvas.Pen().SetMode(pmXor);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetName("Noto Naskh Arabic");
    canvas.Font().SetStyle(TFontStyles{fsBold});
    const TCanvasInfo saved = stkUtils::SaveCanvas(canvas);
    // Each saved setting is changed to a different value, so a restore that skips one fails below.
    canvas.Pen().SetColor(clBlue);
    canvas.Pen().SetMode(pmCopy);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Font().SetName("DejaVu Sans");
    canvas.Font().SetStyle({});
    stkUtils::RestoreCanvas(canvas, saved);
    EXPECT_EQ(canvas.Pen().Color(), clRed);
    EXPECT_EQ(canvas.Pen().Mode(), pmXor);
    EXPECT_EQ(canvas.Brush().Style(), bsClear);
    EXPECT_EQ(canvas.Font().Name(), "Noto Naskh Arabic");
    EXPECT_EQ(canvas.Font().Style(), TFontStyles{fsBold});
}

TEST(stkUtils, ThePaperListHoldsTheWindowsPapersInOrder) {
    const auto papers = stkUtils::CreatePaperList();
    // Stops the test here on a wrong count, since the indexing below relies on it.
    ASSERT_EQ(papers.size(), 66u);
    EXPECT_EQ(papers.front()->Caption(), "A4");
    EXPECT_EQ(papers[1]->Caption(), "LETTER");
    EXPECT_EQ(papers[2]->Caption(), "LETTER");
    EXPECT_EQ(papers.back()->Caption(), "A3_EXTRA_TRANSVERSE");
    struct Row {
        const char* Caption;
        Integer Width, Height;
        TScaleUnits Units;
    };
    // Low metric units are tenths of a millimetre, so 2100 is 210 mm; high English units are
    // thousandths of an inch, so 8500 is 8.5 inches.
    const Row rows[] = {{"A4", 2100, 2970, suLoMetric},
                        {"LETTER", 8500, 11000, suHiEnglish},
                        {"ENV_B6", 1760, 1250, suLoMetric},
                        {"A4_EXTRA", 9270, 12690, suHiEnglish},
                        {"QUARTO", 2150, 2750, suLoMetric}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Caption);
        // Captions repeat, as LETTER does, so this checks the first paper of that caption.
        const auto at = std::find_if(papers.begin(), papers.end(), [&](const auto& P) { return P->Caption() == row.Caption; });
        ASSERT_NE(at, papers.end());
        EXPECT_EQ((*at)->Width(), row.Width);
        EXPECT_EQ((*at)->Height(), row.Height);
        EXPECT_EQ((*at)->Units(), row.Units);
    }
}
