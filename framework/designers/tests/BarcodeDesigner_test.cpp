#include "framework/designers/BarcodeDesigner.h"

#include "framework/designers/stkDesigner.h"
#include "framework/designers/stkItems.h"
#include "framework/designers/tests/stkTesting.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/reports/pmrPreview.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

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
