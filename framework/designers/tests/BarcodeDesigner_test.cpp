#include "framework/designers/BarcodeDesigner.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/BarcodeDesignerOptions.h"
#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItems.h"
#include "framework/designers/tests/stkTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/tests/prmTestBoxer.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/reports/pmrPreview.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>

// Qt's font database keeps fontconfig patterns for the process's life; the
// leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A generated report of three rows whose design cells are Name, Amount and
// Code (the names again, under a design cell named Code).
std::unique_ptr<TTestReport> LabelReport() {
    auto report = MakeReport({{1, "6291041500213", Currency(1250), 1},
                              {2, "4006381333931", Currency(99999999), 2},
                              {3, "5901234123457", Currency(-5), 3}});
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->AddCell(report->Detail, 0, "Name")->SetName("Code");
    report->Generate();
    return report;
}

// Runs the test from a folder of its own, for the label file of the working folder.
class TWorkingFolder {
public:
    TWorkingFolder() : FOld(std::filesystem::current_path()) { std::filesystem::current_path(FDir.Path()); }
    ~TWorkingFolder() { std::filesystem::current_path(FOld); }
    const kvtest::TempDir& Dir() const { return FDir; }

private:
    kvtest::TempDir FDir;
    std::filesystem::path FOld;
};

} // namespace

TEST(TpmrReportSupplier, EveryReportRowIsOneAcceptedRecord) {
    const TWorkingFolder folder;
    auto report = LabelReport();
    ASSERT_EQ(report->Items()->Count(), 3);
    TpmrReportSupplier supplier(report.get());
    EXPECT_EQ(supplier.Description(), "Test");
    ASSERT_EQ(supplier.Fields().Count(), 3);
    EXPECT_EQ(supplier.Fields().Items(0)->Name(), "Name_0");
    EXPECT_EQ(supplier.Fields().Items(1)->Name(), "Amount_1");
    EXPECT_EQ(supplier.Fields().Items(2)->Name(), "Code_2");
    TSupplierField* code = supplier.Fields().Find("Code_2");

    std::vector<std::string> codes;
    TAcceptedMode mode = TAcceptedMode::acmEof;
    supplier.Prepare(nullptr);
    for (TLoopState state = lpFirst;; state = lpNext) {
        supplier.Loop(nullptr, mode, state);
        if (mode != TAcceptedMode::acmAccept) break;
        EXPECT_FALSE(supplier.Eof(nullptr)) << "still inside the rows during the copies of the last one";
        codes.push_back(code->GetText());
    }
    EXPECT_EQ(mode, TAcceptedMode::acmEof);
    EXPECT_TRUE(supplier.Eof(nullptr));
    EXPECT_EQ(codes, (std::vector<std::string>{"6291041500213", "4006381333931", "5901234123457"}));
}

TEST(TpmrReportSupplier, AReportWithoutRowsEndsAtOnce) {
    auto report = MakeReport({});
    report->AddCell(report->Detail, 0, "Name");
    report->Generate();
    TpmrReportSupplier supplier(report.get());
    TAcceptedMode mode = TAcceptedMode::acmAccept;
    supplier.Loop(nullptr, mode, lpFirst);
    EXPECT_EQ(mode, TAcceptedMode::acmEof);
    EXPECT_EQ(supplier.Fields().Items(0)->GetText(), "") << "an unbound field answers as a base field";
}

TEST(TpmrReportSupplier, TheLabelFileOfTheWorkingFolderIsUsedWhenPresent) {
    const TWorkingFolder folder;
    auto report = LabelReport();
    TpmrReportSupplier supplier(report.get());
    EXPECT_EQ(supplier.CreateReadStream(), nullptr);
    EXPECT_EQ(supplier.CreateWriteStream(), nullptr);
    EXPECT_EQ(TpmrReportSupplier().FileName(), "");
    EXPECT_EQ(std::filesystem::path(supplier.FileName()),
              std::filesystem::canonical(folder.Dir().Path()) / "barcode.barcode");

    auto design = rtl::New<TStickersPainter>();
    design->AddItem("TTextSticker")->SetCaption("from the file");
    design->SaveToFile("barcode.barcode");
    // The path was fixed when the supplier was made: a later change of folder does not move it.
    auto given = std::make_unique<TpmrReportSupplier>(report.get());
    std::filesystem::current_path("/");
    const size_t logged = prmClasses::Log()->PendingLines().size();
    auto painter = rtl::New<TStickersPainter>();
    painter->AddItem("TCheckSticker")->SetCaption("held");
    (void)painter->SetSupplier(std::move(given));
    ASSERT_EQ(painter->Count(), 1);
    EXPECT_EQ(painter->Item(0)->Caption(), "from the file");
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    if (lines.size() > logged) {
        EXPECT_NE(lines.back().find(supplier.FileName()), std::string::npos);
    }
}

TEST(TpmrReportSupplier, LabelsOfReportRowsPrintToPdfAndReadBack) {
    if (!kvtest::HaveTool("zbarimg") || !kvtest::HaveTool("pdftoppm")) GTEST_SKIP() << "zbarimg or pdftoppm is missing";
    const TWorkingFolder folder;
    auto report = LabelReport();
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    auto painter = rtl::New<TStickersPainter>();
    painter->SetWidth(2000);
    painter->SetHeight(1000);
    auto* bars = static_cast<TBarcodeSticker*>(painter->AddItem("TBarcodeSticker"));
    bars->SetBarCodeType(TBaseBarCodeType::bcCodeEAN13);
    bars->SetFieldName("Code_2");
    bars->SetModul(4);
    bars->SetDrawFrame(false);
    bars->SetBounds(100, 40, 500, 300);
    (void)painter->SetSupplier(std::make_unique<TpmrReportSupplier>(report.get()));
    auto pager = painter->CreatePager();
    painter->PrintTo(*pager, false);
    ASSERT_EQ(pager->Count(), 1);

    const std::string pdf = folder.Dir().File("labels.pdf");
    pager->PrintPDF(pdf);
    int status = -1;
    (void)kvtest::RunTool({"pdftoppm", "-r", "300", "-png", pdf, folder.Dir().File("page")}, status);
    ASSERT_EQ(status, 0);
    std::string png;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Dir().Path()))
        if (entry.path().extension() == ".png") png = entry.path().string();
    ASSERT_FALSE(png.empty());
    const std::filesystem::path keep = std::filesystem::temp_directory_path() / "stkDesigner";
    std::filesystem::create_directories(keep);
    std::filesystem::copy_file(png, keep / "report-labels.png", std::filesystem::copy_options::overwrite_existing);
    const std::string read = stktest::Zbar(png);
    for (const char* code : {"6291041500213", "4006381333931", "5901234123457"})
        EXPECT_NE(read.find(code), std::string::npos) << code << " in " << read;
}

// --- the designer window ------------------------------------------------------------------------

namespace {

// A report that keeps barcode settings as its barcode viewer does: they go with it.
class TLabelReport : public TTestReport {
public:
    using TTestReport::TTestReport;
    TStickersInfo Info;
};

std::unique_ptr<TLabelReport> SettingsReport() {
    auto report = rtl::New<TLabelReport>();
    report->Lines = {{1, "6291041500213", Currency(1250), 1}, {2, "4006381333931", Currency(99999999), 2}};
    report->Prepare();
    report->AddCell(report->Detail, 0, "Name");
    report->AddCell(report->Detail, 0, "Amount");
    report->AddCell(report->Detail, 0, "Name")->SetName("Code");
    report->Generate();
    // A new barcode viewer's settings.
    report->Info.RepeatCount = 1;
    report->Info.VSpaces = 197;
    report->Info.HSpaces = 197;
    report->Info.StartFrom = 1;
    report->Info.Zoom = 100;
    return report;
}

// A label design of one text bound to the code, at 360 DPI.
std::string OneTextDesign(Integer Zoom = 100) {
    auto painter = rtl::New<TStickersPainter>();
    painter->SetZoom(Zoom);
    painter->SetPageDPI(BarcodeDesigner::ZoomDPI(Zoom));
    TCustomDesignerItem* item = painter->AddItem("TTextSticker");
    item->SetCaption("رمز الصنف");
    item->SetFieldName("Code_2");
    item->SetBounds(BarcodeDesigner::ZoomDPI(Zoom) / 10, 36, 360, 72);
    return painter->GetAsString();
}

class BarcodeDesigningFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        stkClasses::RegisterDesignerItems<TTextSticker, TBarcodeSticker>();
        Boxer = std::make_shared<prmtest::TRecordingBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    void TearDown() override {
        stkDesigner::ShowDialogHook() = nullptr;
        Application()->ProcessMessages();
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (dynamic_cast<TBarcodeDesigningForm*>(Application()->Forms(i)) != nullptr)
                Application()->FreeForm(Application()->Forms(i));
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    }

    // The window BarcodeDesignReport opens, found through the report's browsers.
    TBarcodeDesigningForm& Open(TLabelReport& Report) {
        EXPECT_TRUE(BarcodeDesigner::BarcodeDesignReport(&Report, Report.Info));
        auto* link = dynamic_cast<TBarcodeDesignerLink*>(Report.Browsers()->Items(Report.Browsers()->Count() - 1));
        EXPECT_NE(link, nullptr);
        return *link->Form();
    }
    // Closes the window with the given answer to the question and lets it go.
    void CloseWith(TBarcodeDesigningForm& Form, Integer Answer) {
        Boxer->Answer = Answer;
        Form.CloseBtn.Click();
        Application()->ProcessMessages();
    }

    const TWorkingFolder Folder;
    std::shared_ptr<prmtest::TRecordingBoxer> Boxer;
};

} // namespace

TEST_F(BarcodeDesigningFormTest, WorksAtTheResolutionOfItsZoom) {
    struct TCase {
        Integer Zoom, DPI;
    };
    const TCase cases[] = {{50, 180}, {200, 720}, {100, 360}, {10, 36}, {0, 360}, {-20, 360}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Zoom);
        EXPECT_EQ(BarcodeDesigner::ZoomDPI(c.Zoom), c.DPI);
        auto report = SettingsReport();
        report->Info.Zoom = c.Zoom;
        TBarcodeDesigningForm& form = Open(*report);
        EXPECT_EQ(form.Caption(), "مصمم الباركود");
        EXPECT_EQ(form.Designer.Painter().PageDPI(), c.DPI);
        EXPECT_EQ(form.Designer.PainterWidth(), tkGraphics::MulDiv(1574, c.DPI, 1000));
        CloseWith(form, mrNo);
    }
}

TEST_F(BarcodeDesigningFormTest, OpensTheDesignOfTheSettingsOverTheReportsCells) {
    auto report = SettingsReport();
    report->Info.ItemsData = OneTextDesign();
    report->Info.RepeatCount = 3;
    TBarcodeDesigningForm& form = Open(*report);
    EXPECT_EQ(form.Info(), &report->Info);
    EXPECT_EQ(form.Report(), report.get());
    TStickersPainter& painter = form.Designer.Painter();
    ASSERT_EQ(painter.Supplier(), form.Supplier());
    ASSERT_EQ(form.Supplier()->Fields().Count(), 3);
    ASSERT_EQ(painter.Count(), 1);
    EXPECT_EQ(painter.Item(0)->Caption(), "رمز الصنف");
    EXPECT_EQ(painter.Item(0)->Field(), form.Supplier()->Fields().Find("Code_2"));
    // A sheet value the design leaves out (at its default) keeps the settings' copy.
    EXPECT_EQ(painter.RepeatCount(), 3);
    EXPECT_TRUE(form.SaveBtn.Enabled());
    CloseWith(form, mrNo);
}

TEST_F(BarcodeDesigningFormTest, ADesignKeepsItsPlaceOnTheStickerAtEveryZoom) {
    // Written at 50 % (180 DPI) and read again: 18 pixels are a twentieth of an inch.
    auto report = SettingsReport();
    report->Info.ItemsData = OneTextDesign(50);
    TBarcodeDesigningForm& form = Open(*report);
    TStickersPainter& painter = form.Designer.Painter();
    EXPECT_EQ(painter.PageDPI(), 180);
    ASSERT_EQ(painter.Count(), 1);
    EXPECT_EQ(painter.Item(0)->ClientRect(), (TRect{18, 36, 378, 108}));
    // Saved at 50 % and read back into settings that say 100 %.
    form.SaveBtn.Click();
    CloseWith(form, mrNo);
    TBarcodeDesigningForm& again = Open(*report);
    EXPECT_EQ(again.Designer.Painter().PageDPI(), 180);
    EXPECT_EQ(again.Designer.Painter().Item(0)->ClientRect(), (TRect{18, 36, 378, 108}));
    CloseWith(again, mrNo);
    // A design of 100 % (its resolution left out) opened by settings of 50 %:
    // the items are read at 360 DPI, not taken for 180.
    report->Info.ItemsData = OneTextDesign(100);
    report->Info.Zoom = 50;
    TBarcodeDesigningForm& third = Open(*report);
    EXPECT_EQ(third.Designer.Painter().PageDPI(), 360);
    EXPECT_EQ(third.Designer.Painter().Item(0)->ClientRect(), (TRect{36, 36, 396, 108}));
    CloseWith(third, mrNo);
}

TEST_F(BarcodeDesigningFormTest, SaveWritesTheDesignIntoItemsDataOnly) {
    auto report = SettingsReport();
    report->Info.PrinterName = "Labels";
    const TStickersInfo before = report->Info;
    TBarcodeDesigningForm& form = Open(*report);
    form.Designer.Painter().SetRepeatCount(9);
    form.Designer.Painter().SetCountField("Amount_1");
    form.Designer.NewItem("TTextSticker")->SetCaption("سعر");
    form.SaveBtn.Click();
    EXPECT_EQ(report->Info.ItemsData, form.Designer.Painter().GetAsString());
    EXPECT_NE(report->Info.ItemsData.find("سعر"), std::string::npos);
    EXPECT_EQ(report->Info.RepeatCount, before.RepeatCount);
    EXPECT_EQ(report->Info.CountField, before.CountField);
    EXPECT_EQ(report->Info.Zoom, before.Zoom);
    EXPECT_EQ(report->Info.PrinterName, "Labels");
    CloseWith(form, mrNo);
}

TEST_F(BarcodeDesigningFormTest, ClosingWithYesSavesAndWithNoDiscards) {
    for (const Integer answer : {Integer(mrYes), Integer(mrNo)}) {
        SCOPED_TRACE(answer);
        auto report = SettingsReport();
        report->Info.ItemsData = OneTextDesign();
        const std::string saved = report->Info.ItemsData;
        TBarcodeDesigningForm& form = Open(*report);
        EXPECT_EQ(report->Browsers()->Count(), 1);
        form.Designer.NewItem("TTextSticker")->SetCaption("جديد");
        Boxer->Shown.clear();
        CloseWith(form, answer);
        ASSERT_EQ(Boxer->Shown.size(), 1u);
        EXPECT_EQ(Boxer->Shown[0].Msg, prmLangs::_("prim->msgSaveConfirm"));
        EXPECT_EQ(Boxer->Shown[0].Kind, msgkConfirmation);
        EXPECT_EQ(Boxer->Shown[0].Choices, (TMsgChoices{mcYes, mcNo}));
        const bool kept = report->Info.ItemsData.find("جديد") != std::string::npos;
        EXPECT_EQ(kept, answer == mrYes);
        if (answer == mrNo) {
            EXPECT_EQ(report->Info.ItemsData, saved);
        }
        // The closed window has left the report and freed its supplier.
        EXPECT_EQ(report->Browsers()->Count(), 0);
        for (int i = 0; i < Application()->FormCount(); ++i)
            EXPECT_EQ(dynamic_cast<TBarcodeDesigningForm*>(Application()->Forms(i)), nullptr);
    }
}

TEST_F(BarcodeDesigningFormTest, OptionsOkTakesTheNewZoom) {
    for (const Integer result : {Integer(mrOk), Integer(mrCancel)}) {
        SCOPED_TRACE(result);
        auto report = SettingsReport();
        report->Info.ItemsData = OneTextDesign();
        TBarcodeDesigningForm& form = Open(*report);
        Integer shown = 0;
        stkDesigner::ShowDialogHook() = [&](TprmForm& Dialog) {
            ++shown;
            auto& options = dynamic_cast<TDesignerOptionsForms&>(Dialog);
            EXPECT_EQ(options.Painter(), &form.Designer.Painter());
            EXPECT_EQ(options.CountFromCellBox.Count(), 4);
            (void)options.ZoomBox.SelectByTag(200);
            options.CountFromCellBox.SetItemIndex(2);
            return result;
        };
        form.OptionsBtn.Click();
        EXPECT_EQ(shown, 1);
        TStickersPainter& painter = form.Designer.Painter();
        const bool ok = result == mrOk;
        EXPECT_EQ(painter.PageDPI(), ok ? 720 : 360);
        EXPECT_EQ(painter.Item(0)->Width(), ok ? 720 : 360);
        EXPECT_EQ(painter.CountField(), ok ? "Amount_1" : "");
        EXPECT_EQ(form.Designer.PainterWidth(), painter.GetWidth());
        CloseWith(form, mrNo);
    }
}

TEST_F(BarcodeDesigningFormTest, AReportFreedWhileOpenIsNeverUsedAgain) {
    auto report = SettingsReport();
    report->Info.ItemsData = OneTextDesign();
    TBarcodeDesigningForm& form = Open(*report);
    TCustomDesignerItem* item = form.Designer.Painter().Item(0);
    ASSERT_NE(item->Field(), nullptr);
    // The report goes, and its settings and design cells with it.
    report.reset();
    EXPECT_EQ(form.Report(), nullptr);
    EXPECT_EQ(form.Info(), nullptr);
    EXPECT_EQ(form.Supplier(), nullptr);
    EXPECT_EQ(form.Designer.Painter().Supplier(), nullptr);
    EXPECT_EQ(item->Field(), nullptr);
    EXPECT_FALSE(form.SaveBtn.Enabled());
    // Every command still works on the design alone.
    form.SaveBtn.Click();
    form.SaveInfo();
    stkDesigner::ShowDialogHook() = [](TprmForm& Dialog) {
        auto& options = dynamic_cast<TDesignerOptionsForms&>(Dialog);
        EXPECT_EQ(options.CountFromCellBox.Count(), 1);
        (void)options.ZoomBox.SelectByTag(50);
        return Integer(mrOk);
    };
    form.OptionsBtn.Click();
    EXPECT_EQ(form.Designer.Painter().PageDPI(), 180);
    form.Show();
    EXPECT_FALSE(form.Widget()->grab().toImage().isNull());
    // Nothing to save into: no question.
    Boxer->Shown.clear();
    CloseWith(form, mrYes);
    EXPECT_TRUE(Boxer->Shown.empty());
}

TEST_F(BarcodeDesigningFormTest, AReportFreedWhileTheOptionsAreOpen) {
    auto report = SettingsReport();
    TBarcodeDesigningForm& form = Open(*report);
    stkDesigner::ShowDialogHook() = [&](TprmForm& Dialog) {
        auto& options = dynamic_cast<TDesignerOptionsForms&>(Dialog);
        options.CountFromCellBox.SetItemIndex(3);
        report.reset();
        return Integer(mrOk);
    };
    form.OptionsBtn.Click();
    EXPECT_EQ(form.Designer.Painter().CountField(), "Code_2");
    EXPECT_EQ(form.Report(), nullptr);
    CloseWith(form, mrYes);
}

TEST_F(BarcodeDesigningFormTest, NoWindowWithoutAReport) {
    TStickersInfo info;
    const int forms = Application()->FormCount();
    EXPECT_FALSE(BarcodeDesigner::BarcodeDesignReport(nullptr, info));
    EXPECT_EQ(Application()->FormCount(), forms);
}

TEST_F(BarcodeDesigningFormTest, PaintsTheWindow) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "BarcodeDesigner";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto report = SettingsReport();
        report->Info.ItemsData = OneTextDesign();
        TBarcodeDesigningForm& form = Open(*report);
        if (!rtl) form.SetBiDiMode(bdLeftToRight);
        TStickersPainter& painter = form.Designer.Painter();
        painter.SetWidth(2000);
        painter.SetHeight(1000);
        auto* title = static_cast<TTextSticker*>(painter.Item(0));
        title->SetFontSize(14);
        auto* price = static_cast<TTextSticker*>(form.Designer.NewItem("TTextSticker"));
        price->SetCaption(rtl ? "السعر: ١٢٫٥٠ ريال" : "Price: 12.50 SAR");
        price->SetBounds(36, 120, 400, 60);
        auto* bars = static_cast<TBarcodeSticker*>(form.Designer.NewItem("TBarcodeSticker"));
        bars->SetBarCodeType(TBaseBarCodeType::bcCodeEAN13);
        bars->SetFieldName("Code_2");
        bars->SetCaption("6291041500213");
        bars->SetBounds(36, 200, 420, 150);
        painter.Fixup();
        form.Designer.SelectItem(price);
        form.Designer.UpdateScrollBars();
        const QImage image = form.Widget()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(
            QString::fromStdString((folder / (rtl ? "designer-window-rtl.png" : "designer-window-ltr.png")).string())));
        // The buttons start on the reading side, Close first.
        EXPECT_EQ(form.CloseBtn.Left() > form.OptionsBtn.Left(), rtl);
        EXPECT_EQ(form.CloseBtn.Caption(), "إغلاق");
        EXPECT_EQ(form.SaveBtn.Caption(), "حفظ");
        EXPECT_EQ(form.OptionsBtn.Caption(), "خيارات");
        EXPECT_GT(form.Designer.Height(), form.ButtonsPanel.Height());
        CloseWith(form, mrNo);
    }
}
