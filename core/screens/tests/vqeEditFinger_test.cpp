// Enrolling a finger on a firm database of the test PostgreSQL. The reader
// is hardware: a simulated reader registered in the device list delivers its
// information text, picture and template through the device layer, as a
// reader would.
#include "core/screens/vqeEditFinger.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "core/users/vqClasses.h"

#include "framework/objects/prmUtilsImages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

namespace {

using prmdbformtest::Drain;

// A reader on which a test puts a finger: it tells what it does, hands over
// the picture and checks the template, as the device library would.
class TSimulatedFingerReader : public TCustomFingerPrintDevice {
public:
    std::string ClassName() const override { return "TSimulatedFingerReader"; }
    ~TSimulatedFingerReader() override { Disconnect(); }
    void PutFinger(const TPicture* vPicture, const std::string& vTemplate, Integer vQuality) {
        ShowInfo("Finger placed, quality %d", {vQuality});
        if (vPicture != nullptr) ImageReceived(const_cast<TPicture*>(vPicture), vQuality);
        if (vTemplate.empty()) return;
        bool accept = false;
        Check(vTemplate, vQuality, accept);
    }

protected:
    bool DoGetIsActive() override { return FActive; }
    void DoConnect(bool& vResult) override { vResult = FActive = true; }
    void DoDisconnect() override { FActive = false; }

private:
    bool FActive = false;
};

// A fingerprint-like picture: rings around the middle in one colour.
TPicture FingerPicture(QColor vColor, int vWidth = 120, int vHeight = 160) {
    QImage image(vWidth, vHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(vColor, 3));
    for (int r = 6; r < vWidth / 2; r += 8)
        painter.drawEllipse(QPoint(vWidth / 2, vHeight / 2), r, r * vHeight / vWidth);
    painter.end();
    TPicture picture;
    picture.Assign(image);
    return picture;
}

constexpr Integer sElement = 2147483647;

class TvqeEditFingerTest : public vqetest::TScreensDialogTest {
protected:
    void SetUp() override {
        vqetest::TScreensDialogTest::SetUp();
        if (IsSkipped()) return;
        Run("insert into \"Elements\" (\"ElmID\", \"ElmCode\", \"ElmName\") values (" + std::to_string(sElement) +
            ", 'E-77', 'عبدالرحمن بن سليمان الحربي')");
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
        if (devices->Find("SimulatedFingerReader") == nullptr)
            devices->Add(TFingerPrintDeviceClass::Of<TSimulatedFingerReader>());
        devices->SetDeviceName("SimulatedFingerReader");
        // The active window of the screen gets the reader's events; offscreen
        // the test names it.
        devices->ActiveForm = [] { return vqetest::ShownDialog<TvqeEditFingerForm>(); };
        Reader = dynamic_cast<TSimulatedFingerReader*>(devices->Device());
        ASSERT_NE(Reader, nullptr);
    }
    void TearDown() override {
        TFingerPrintDevices* devices = vqClasses::FingerPrintDevices();
        devices->ActiveForm = nullptr;
        devices->SetDeviceName("");
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        vqetest::TScreensDialogTest::TearDown();
    }
    void AddRow(Integer vFinger, const std::string& vFMD, const TPicture* vPicture = nullptr) {
        Session->InsertElmFinger(sElement, vFinger, vPicture ? prmUtils::ImageToText(vPicture, "png") : "", vFMD);
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    // element:finger:template of every row, in that order.
    std::string Rows() {
        return Sql(
            "select coalesce(string_agg(\"EmfElement\" || ':' || \"EmfFinger\" || ':' || \"EmfFMD\", ',' order by "
            "\"EmfElement\", \"EmfFinger\", \"EmfFMD\"), '') from \"ElmFingers\"");
    }
    void Run(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }

    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
    TSimulatedFingerReader* Reader = nullptr;
};

TEST_F(TvqeEditFingerTest, AnElementOrFingerOfZeroOpensNothing) {
    const struct { Integer Element, Finger; } cases[] = {{0, 1}, {sElement, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Element) + "/" + std::to_string(c.Finger));
        EXPECT_FALSE(vqeEditFinger::DoEditFinger(c.Element, c.Finger));
    }
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(TvqeEditFingerTest, EnrolmentThroughTheReaderReplacesTheFingersRows) {
    const TPicture old = FingerPicture(Qt::darkGray);
    AddRow(3, "FMD-old-a", &old);
    AddRow(3, "FMD-old-b", &old);
    AddRow(4, "FMD-four");
    const TPicture placed = FingerPicture(Qt::darkBlue, 140, 180);
    vqetest::OnDialog<TvqeEditFingerForm>([&](TvqeEditFingerForm& Form) {
        EXPECT_EQ(Form.Caption(), "البصمه");
        EXPECT_EQ(Form.Element, sElement);
        EXPECT_EQ(Form.Finger, 3);
        EXPECT_FALSE(Form.FingerImage.Picture().Empty()) << "the stored fingerprint shows first";
        Reader->PutFinger(&placed, "FMD-new-٣", 87);
        EXPECT_EQ(Form.StatusBar.Text(0), "87");
        EXPECT_EQ(Form.StatusBar.Text(1), "Finger placed, quality 87");
        EXPECT_EQ(Form.FMD(), "FMD-new-٣");
        EXPECT_EQ(Form.Image().Width(), 140) << "the reader's picture is kept as it came";
        EXPECT_FALSE(Form.FingerImage.Picture().Empty());
        EXPECT_NE(Form.FingerImage.Picture().Image(), placed.Image()) << "only a blurred copy is shown";
        Form.OKBtn.Click();
    });
    EXPECT_TRUE(vqeEditFinger::DoEditFinger(sElement, 3));
    EXPECT_EQ(Rows(), std::to_string(sElement) + ":3:FMD-new-٣," + std::to_string(sElement) + ":4:FMD-four");
    std::unique_ptr<TPicture> stored =
        prmUtils::TextToImage(Sql("select \"EmfImage\" from \"ElmFingers\" where \"EmfFinger\" = 3"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Image().convertToFormat(QImage::Format_ARGB32), placed.Image());
}

TEST_F(TvqeEditFingerTest, WithoutATemplateOrOnCancelNothingIsStored) {
    AddRow(5, "FMD-five");
    const TPicture placed = FingerPicture(Qt::black);
    struct TCase {
        const char* Why;
        bool Template;
        bool Ok;
    };
    const TCase cases[] = {{"a reader that never checked a template", false, true},
                           {"cancelled after a template came", true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        vqetest::OnDialog<TvqeEditFingerForm>([&](TvqeEditFingerForm& Form) {
            Reader->PutFinger(&placed, c.Template ? "FMD-unused" : "", 40);
            EXPECT_EQ(Form.FMD().empty(), !c.Template);
            (c.Ok ? Form.OKBtn : Form.CancelBtn).Click();
        });
        EXPECT_FALSE(vqeEditFinger::DoEditFinger(sElement, 5));
        EXPECT_EQ(Rows(), std::to_string(sElement) + ":5:FMD-five");
    }
}

TEST_F(TvqeEditFingerTest, ClearingDeletesEveryRowOfThatElementAndFinger) {
    AddRow(2, "FMD-a");
    AddRow(2, "FMD-b");
    AddRow(6, "FMD-six");
    Run("insert into \"ElmFingers\" (\"EmfElement\", \"EmfFinger\", \"EmfFMD\") values (12, 2, 'FMD-other')");
    Boxer->Answer = false;
    vqetest::OnDialog<TvqeEditFingerForm>([&](TvqeEditFingerForm& Form) {
        Form.ClearBtn.Click();
        Drain();
        EXPECT_TRUE(Form.Visible()) << "declined: the dialog stays";
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(vqeEditFinger::DoEditFinger(sElement, 2));
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], prmLangs::_("messages->msgConfirmDelete"));
    EXPECT_EQ(Sql("select count(*) from \"ElmFingers\""), "4");

    Boxer->Answer = true;
    vqetest::OnDialog<TvqeEditFingerForm>([](TvqeEditFingerForm& Form) { Form.ClearBtn.Click(); });
    EXPECT_TRUE(vqeEditFinger::DoEditFinger(sElement, 2));
    EXPECT_EQ(Rows(), "12:2:FMD-other," + std::to_string(sElement) + ":6:FMD-six");
}

TEST_F(TvqeEditFingerTest, TheDialogShowsLeftToRightAndRightToLeft) {
    const TPicture placed = FingerPicture(Qt::darkBlue);
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        const bool rtl = mode == bdRightToLeft;
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        Application()->SetBiDiMode(mode);
        vqetest::OnDialog<TvqeEditFingerForm>([&](TvqeEditFingerForm& Form) {
            Reader->PutFinger(&placed, "FMD-shown", 93);
            EXPECT_EQ(Form.OKBtn.Left() > Form.ClientWidth() / 2, rtl);
            vqetest::SavePicture(Form.Widget()->grab().toImage(), Dir,
                                 rtl ? "edit-finger-rtl.png" : "edit-finger-ltr.png");
            Form.CancelBtn.Click();
        });
        EXPECT_FALSE(vqeEditFinger::DoEditFinger(sElement, 1));
    }
}

} // namespace
