#pragma once

// The shipped designs' tests of the accounting, stock and orders reports: a
// design is a table of sections and their cells (layout, Arabic and English
// captions, width), made here as the designer stores it with fixed guids so
// that the stored text is the same at every run; the made designs are
// compared with the files shipped in resource/designs (KV_UPDATE_GOLDEN=1
// writes them), and a report run with no stored design as the menu runs it is
// printed to PDF, whose text pdftotext reads.

#include "modules/accounting/reports/vqaReports.h"

#include "core/model/vqeReports.h"

#include "framework/graphics/prmBarcodes.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vqatest {

struct TdsgCell {
    const char* Layout;
    const char* Arabic;
    const char* English;
    Integer Width;
    bool Absolute = false;     // an amount a sale stores negative, shown without its sign
    TBarCodeType Bar = bcNone; // drawn as that bar code, fitted to its cell
};

// The sections in the order they print, each with its cells.
using TdsgRows = std::vector<std::pair<std::string, std::vector<TdsgCell>>>;

using TdsgMake = std::function<std::unique_ptr<TpmrDesignReport>(const std::shared_ptr<IMiscParams>&)>;

struct TdsgReport {
    const char* Name;
    const char* Arabic;
    const char* English;
    TdsgMake Make;
    TdsgRows Rows;
};

template <class TReport> std::unique_ptr<TpmrDesignReport> DsgMake(const std::shared_ptr<IMiscParams>& vParams) {
    return rtl::New<TReport>(vParams);
}

// The design of vReport: the rows' cells with the direction's captions and
// the guids vGuid + the report's number vSeed + the cell's. A header or
// footer section ("AccountsHeader", "HeaderDetail", "FooterDetail") titles
// each cell beside it; every other one prints the titles above its rows.
inline void DsgBuildDesign(TpmrDesignReport& vReport, const TdsgRows& vRows, bool vRightToLeft, const char* vNote,
                           const std::string& vGuid, Integer vSeed) {
    vReport.SetBidiMode(vRightToLeft ? prbRightToLeft : prbLeftToRight);
    vReport.SetLangName(vRightToLeft ? "Arabic" : "English");
    vReport.SetNote(vNote);
    kvtest::TReportRunner runner(vReport);
    Integer serial = 0;
    for (const auto& [section, cells] : vRows) {
        std::vector<std::string> names;
        for (const TdsgCell& cell : cells)
            names.push_back(cell.Layout);
        runner.Show(section, names);
        auto* pmrSection = static_cast<TpmrSection*>(vReport.Sections()->Find(section));
        ASSERT_NE(pmrSection, nullptr) << section;
        TkvrDesignCell* made = pmrSection->DesignRows()->Last()->First();
        const bool header = section == "AccountsHeader" || section == "HeaderDetail" || section == "FooterDetail";
        for (const TdsgCell& cell : cells) {
            ASSERT_NE(made, nullptr) << section << " " << cell.Layout;
            auto* design = static_cast<TpmrDesignCell*>(made);
            design->SetWidth(cell.Width);
            if (cell.Absolute) design->SetIsAbsolute(true);
            if (cell.Bar != bcNone) {
                design->SetBarType(cell.Bar);
                design->SetHeight(70);
                design->SetAutoFit(true);
            }
            const std::string number = std::to_string(vSeed * 100 + ++serial);
            design->SetGuid(vGuid + std::string(12 - number.size(), '0') + number + "}");
            design->SetTitle(vRightToLeft ? cell.Arabic : cell.English);
            design->SetAddTitle(header);
            made = made->Next();
        }
        if (!header) pmrSection->SetAppendDetailTitles(true);
    }
}

// Makes every design of vReports in both directions (the n-th report's guids
// numbered from vFirstSeed + n) and compares them, as the firm's designs
// export them, with the files of vFolder (from the test's source folder).
inline void DsgExpectShippedDesigns(TkvcSQLTransaction& vTransaction, const std::vector<TdsgReport>& vReports,
                                    const std::string& vGuid, const std::string& vFolder, Integer vFirstSeed = 1) {
    Integer seed = vFirstSeed - 1;
    for (const TdsgReport& report : vReports) {
        ++seed;
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(report.Name) + (rtl ? ".rtl" : ".ltr"));
            std::unique_ptr<TpmrDesignReport> made =
                report.Make(prmClasses::MakeParams({"_Extension"}, {TValue::From(std::string(rtl ? "rtl" : "ltr"))}));
            DsgBuildDesign(*made, report.Rows, rtl, rtl ? report.Arabic : report.English, vGuid, seed);
            made->Profiler()->SaveReport();
        }
    }
    const kvtest::TempDir dir;
    ASSERT_EQ(vqeReports::ExportReports(vTransaction, dir.Path().string()), static_cast<int>(2 * vReports.size()));
    for (const TdsgReport& report : vReports)
        for (const char* direction : {"ltr", "rtl"}) {
            const std::string name = std::string(report.Name) + "." + direction;
            std::ifstream file(dir.Path() / name, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            kvtest::ExpectGoldenFile(bytes, vFolder + "/" + name);
        }
}

// A report run with no stored design as the menu runs it, to PDF in each
// direction: its text holds vWords and the direction's caption.
struct TdsgPrint {
    const char* Report;
    TdsgMake Make;
    std::vector<std::string> Words;
    const char* Arabic;
    const char* English;
    // The report's own parameters beside the viewer's.
    std::vector<std::string> Keys = {};
    std::vector<TValue> Values = {};
};

// The PDF's text in reading order (NFKC), "" when it could not be read.
inline std::string DsgPrintText(const TdsgPrint& vPrint, const char* vDirection, const std::filesystem::path& vFolder) {
    const std::string file = (vFolder / (std::string(vPrint.Report) + "-" + vDirection + ".pdf")).string();
    std::vector<std::string> keys = {"Viewer", "PDFExportFileName", "_Extension", TvqaDesignProfiler::UseShippedParam};
    std::vector<TValue> values = {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file),
                                  TValue::From(std::string(vDirection)), TValue::From(true)};
    keys.insert(keys.end(), vPrint.Keys.begin(), vPrint.Keys.end());
    values.insert(values.end(), vPrint.Values.begin(), vPrint.Values.end());
    std::unique_ptr<TpmrDesignReport> made = vPrint.Make(prmClasses::MakeParams(keys, values));
    made->Prepare();
    EXPECT_TRUE(made->Show());
    EXPECT_TRUE(std::filesystem::exists(file));
    int status = 0;
    const std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
    EXPECT_EQ(status, 0);
    return QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
}

// Prints every report of vPrints in both directions ($KV_SCREENS_PNG_DIR keeps
// the PDFs) and expects its words in the text.
inline void DsgExpectPrints(const std::vector<TdsgPrint>& vPrints) {
    const kvtest::TempDir dir;
    const char* kept = std::getenv("KV_SCREENS_PNG_DIR");
    const std::filesystem::path folder = kept != nullptr && *kept != '\0' ? kept : dir.Path();
    for (const TdsgPrint& print : vPrints)
        for (const char* direction : {"ltr", "rtl"}) {
            SCOPED_TRACE(std::string(print.Report) + "." + direction);
            const std::string text = DsgPrintText(print, direction, folder);
            std::vector<std::string> words = print.Words;
            words.emplace_back(std::string(direction) == "rtl" ? print.Arabic : print.English);
            bool failed = false;
            for (const std::string& word : words)
                if (text.find(word) == std::string::npos) {
                    ADD_FAILURE() << word;
                    failed = true;
                }
            if (failed) ADD_FAILURE() << text;
        }
}

} // namespace vqatest
