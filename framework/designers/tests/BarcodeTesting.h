#pragma once

// Helpers of the barcode label tests: reports whose rows carry EAN-13 codes,
// a label design that prints them, and reading the labels back from a PDF
// with pdftoppm and zbarimg.

#include "framework/designers/BarcodeViewers.h"
#include "framework/designers/stkItems.h"
#include "framework/designers/tests/stkTesting.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bctest {

// The EAN-13 code of a twelve-digit body, its check digit appended.
inline std::string Ean13(const std::string& Body) {
    Integer sum = 0;
    for (size_t i = 0; i < Body.size(); ++i)
        sum += (Body[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return Body + char('0' + (10 - sum % 10) % 10);
}

// Count codes from 629104150001x on.
inline std::vector<TTestLine> CodeLines(Integer Count) {
    std::vector<TTestLine> lines;
    for (Integer i = 0; i < Count; ++i) {
        std::string body = std::to_string(629104150000LL + i);
        lines.push_back({9007199254740993LL + i, Ean13(body), Currency(1250), i + 1});
    }
    return lines;
}

// A report of the lines whose one design cell, Code_0, shows the codes.
inline std::unique_ptr<TTestReport> CodeReport(Integer Count, std::shared_ptr<IMiscParams> Params = nullptr) {
    auto report = MakeReport(CodeLines(Count), false, std::move(Params));
    report->AddCell(report->Detail, 0, "Name")->SetName("Code");
    report->Caption = "ملصقات الباركود";
    return report;
}

// A label 3500 x 3000 thousandths of an inch holding the EAN-13 bars of
// Code_0: two labels a row and three rows on an A4 sheet, six a page.
inline std::string LabelDesign() {
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();
    auto painter = rtl::New<TStickersPainter>();
    painter->SetWidth(3500);
    painter->SetHeight(3000);
    auto* bars = static_cast<TBarcodeSticker*>(painter->AddItem("TBarcodeSticker"));
    bars->SetBarCodeType(TBaseBarCodeType::bcCodeEAN13);
    bars->SetFieldName("Code_0");
    bars->SetModul(4);
    bars->SetDrawFrame(false);
    bars->SetBounds(100, 100, 700, 400);
    return painter->GetAsString();
}

// The report's barcode viewer.
inline TpmrBarcodeViewer* BarcodeViewer(const TpmrCustomReport& Report) {
    return dynamic_cast<TpmrBarcodeViewer*>(Report.FindViewer("pmrBarcodeViewer"));
}

// What zbarimg reads on every page of the PDF file (rendered at 300 dpi).
inline std::string ReadPdfLabels(const std::string& Pdf, const kvtest::TempDir& Dir) {
    int status = -1;
    const std::string prefix = Dir.File("page");
    (void)kvtest::RunTool({"pdftoppm", "-r", "300", "-png", Pdf, prefix}, status);
    std::string read;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        if (entry.path().extension() == ".png") read += stktest::Zbar(entry.path().string()) + " ";
    return read;
}

} // namespace bctest
