// The reason line of the points' bills viewers shows the whole reason a
// staged bill was set aside for, in the client's face and in each language of
// the build's store: the label holds the stored text and what it draws, on
// one line or wrapped onto two, is as wide as that text, its first word
// included (right to left a line placed by too short a width lost it).

#include "modules/datasync/plugin/ViewTrvBills.h"
#include "modules/datasync/plugin/ViewVqposBills.h"

#include "modules/datasync/records/dasClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/agent/stcClasses.h"

#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TsarDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TsarDasAgent"; }
};

// The application's face as the client's start-up sets it, for one test.
class TClientFace {
public:
    TClientFace() : FName(Application()->Font().Name()) { Application()->Font().SetName(vqeMain::sDefaultFontName); }
    ~TClientFace() { Application()->Font().SetName(FName); }
    TClientFace(const TClientFace&) = delete;
    TClientFace& operator=(const TClientFace&) = delete;

private:
    std::string FName;
};

// One line of red text as drawn: its rows and the columns its ink spans.
struct TDrawnLine {
    int Top = 0, Bottom = 0, Left = 0, Right = 0;
    int Width() const { return Right - Left + 1; }
};

bool sarRed(QRgb vPixel) {
    return qRed(vPixel) - qGreen(vPixel) > 40 && qRed(vPixel) - qBlue(vPixel) > 40;
}

// The lines of red ink in vArea of vImage, top down.
std::vector<TDrawnLine> sarDrawnLines(const QImage& vImage, const TRect& vArea) {
    std::vector<TDrawnLine> lines;
    bool inLine = false;
    for (int y = vArea.Top; y < vArea.Bottom; ++y) {
        int left = vArea.Right, right = -1;
        for (int x = vArea.Left; x < vArea.Right; ++x)
            if (sarRed(vImage.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({y, y, left, right});
        TDrawnLine& line = lines.back();
        line.Bottom = y;
        line.Left = std::min(line.Left, left);
        line.Right = std::max(line.Right, right);
        inLine = true;
    }
    return lines;
}

class TsyncplugSetAsideReasonTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        RegisterAgents<TsarDasAgent>("TsarDasAgent");
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TstcAgent>("TstcAgent");
        TScreensDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(dasClasses::dasAgent(), nullptr);
        // An own point's bill and an outside point's entry, each set aside.
        Exec("insert into \"VqposSessions\" (\"CpssID\", \"CpssCreateDate\") values (1, '2031-03-01 09:00')");
        Exec("insert into \"VqposBills\" (\"CpblID\", \"CpblPos\", \"CpblRefID\", \"CpblPoint\", \"CpblMuniment\", "
             "\"CpblDate\", \"CpblNumber\", \"CpblTotal\", \"CpblCash\", \"CpblPaid\", \"CpblSession\") values "
             "(2147460002, 3, 2, 3, 2, '2031-03-01 08:30:05', 18, -115, -115, -115, 1)");
        Exec("insert into \"TrvBills\" (\"ShbID\", \"ShbPos\", \"ShbRefID\", \"ShbKind\", \"ShbNumber\", \"ShbTotal\") "
             "values (4294967297, 2, 101, 2, 101, -115)");
        Exec("insert into \"DasSetAsides\" (\"DsaKind\", \"DsaPos\", \"DsaStaged\", \"DsaReason\") values ('vqpos', 3, "
             "2147460002, ''), ('trv', 2, 4294967297, '')");
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    void SetReason(const std::string& vReason) {
        std::string quoted;
        for (const char c : vReason)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        Exec("update \"DasSetAsides\" set \"DsaReason\" = '" + quoted + "'");
    }
    vqetest::TRegisteredTakenBack TakenBack;
};

// The reason line of vViewer, whose bar is vBar, shows all of vReason on
// vLines lines: its label holds the text, and the red ink of its lines spans
// as much as the text drawn whole, less the blank each break takes.
void ExpectWholeReason(TCustomForm& vViewer, TdasSetAsideBar& vBar, const std::string& vReason, size_t vLines,
                       const std::string& vPicture) {
    TprmLabel& label = vBar.ReasonLabel;
    EXPECT_EQ(label.Caption(), vReason) << "the label's text";
    EXPECT_TRUE(label.Visible());
    const QImage image = vViewer.Grab();
    const std::string path = stpwtest::Picture(vViewer, vPicture);
    const bool rtl = label.UseRightToLeftAlignment();
    // The reason's part of the line, beside its label ("موقوف عن الترحيل").
    const Integer textLeft = rtl ? label.Left() : label.Left() + label.LabelWidth();
    const Integer textRight = rtl ? label.Left() + label.Width() - label.LabelWidth() : label.Left() + label.Width();
    const std::vector<TDrawnLine> lines =
        sarDrawnLines(image, {textLeft, label.Top(), textRight, label.Top() + label.Height()});
    ASSERT_EQ(lines.size(), vLines) << path;
    const Integer whole = prmControls::GetTextExtent(vReason, label.Font()).cx;
    const Integer blank = prmControls::GetTextExtent(" ", label.Font()).cx;
    Integer drawn = 0;
    for (const TDrawnLine& line : lines) {
        drawn += line.Width();
        EXPECT_GT(line.Left, textLeft) << "inside its box: " << path;
        EXPECT_LT(line.Right, textRight - 1) << "inside its box: " << path;
    }
    const Integer breaks = Integer(vLines) - 1;
    EXPECT_NEAR(drawn, whole - breaks * blank, 3 + 2 * breaks)
        << "the drawn lines as wide as the reason: nothing of it cut away (" << path << ")";
}

// The viewer of class TViewer opened on the staged row vID, in the
// language's direction, shows all of vReason on vLines lines.
template <class TViewer>
void ExpectViewerShowsWholeReason(Int64 vID, bool vRightToLeft, const std::string& vReason, size_t vLines,
                                  const std::string& vPicture) {
    SCOPED_TRACE(vPicture);
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("ID")->SetAsInt64(vID);
    auto* viewer = vqetest::OpenForm<TViewer>(params);
    viewer->Show();
    prmdbformtest::Drain();
    EXPECT_EQ(viewer->ID(), vID);
    EXPECT_EQ(viewer->UseRightToLeftAlignment(), vRightToLeft);
    ExpectWholeReason(*viewer, viewer->SetAsideBar, vReason, vLines, vPicture);
    Application()->FreeForm(viewer);
}

} // namespace

TEST_F(TsyncplugSetAsideReasonTest, TheBillsViewersShowTheWholeReasonInBothLanguages) {
    const TClientFace face;
    const std::string point = " [نقطة العليا [127.0.0.6]: ";
    const std::string materials = " — أرز بسمتي هندي طويل الحبة فاخر معبأ في أكياس، زيت زيتون بكر ممتاز عبوة لتر، "
                                  "قهوة عربية محمصة مع الهيل، شاي أخضر ياسمين، سكر أبيض ناعم كيس عشرة كيلو، حليب";
    const struct {
        const char* Language;
        bool RightToLeft;
        std::string Reason;
        size_t Lines;
    } cases[] = {
        {"Arabic", true, "لا يوجد نوع فاتورة لنوع الحركة في النقطة" + point + "مرتجع بيع]", 1},
        {"Arabic", true, "لا يوجد نوع فاتورة لنوع الحركة في النقطة" + point + "مرتجع بيع]" + materials, 2},
        {"English", false, "The point has no bill kind for the entry kind" + point + "Sale return]", 1},
        {"English", false,
         "The point has no bill kind for the entry kind" + point +
             "Sale return] — Basmati rice, long grain, premium, in bags; extra virgin olive oil, one litre; "
             "Arabic coffee roasted with cardamom; green jasmine tea; fine white sugar, ten kilo bag",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + ": " + c.Reason);
        SetReason(c.Reason);
        const kvtest::TempDir folder;
        const vqetest::TStartLanguage language(c.Language);
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(folder));
        const std::string picture =
            std::string("-") + (c.RightToLeft ? "rtl" : "ltr") + "-" + std::to_string(c.Lines);
        ExpectViewerShowsWholeReason<TViewVqposBillsForm>(2147460002, c.RightToLeft, c.Reason, c.Lines,
                                                          "syncplug-ownpos-reason" + picture);
        ExpectViewerShowsWholeReason<TViewTrvBillsForm>(4294967297, c.RightToLeft, c.Reason, c.Lines,
                                                        "syncplug-tarvel-reason" + picture);
        prmLangs::FinalizeLanguages();
    }
}
