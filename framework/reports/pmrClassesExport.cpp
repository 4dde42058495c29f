#include "framework/reports/pmrClasses.h"

#include "base/commons/kvUtils.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlFormat.h"

// The XML spreadsheet of Excel 2003: one worksheet, a table row per exported
// row and a cell per report cell; UTF-8, CR LF, two blanks a level.

namespace {

class TSheetText {
public:
    void Line(Integer Indent, std::string_view Text) {
        FText.append(static_cast<size_t>(Indent), ' ');
        FText.append(Text);
        FText.append("\r\n");
    }
    const std::string& Text() const { return FText; }

private:
    std::string FText;
};

bool IsNumberText(const std::string& Text) {
    double value = 0;
    return rtl::TryStrToFloat(Text, value);
}

} // namespace

void TpmrCustomReport::ExportXLSX(TStream& Stream, TkvrExportOptions Options) {
    const bool display = Options.Contains(kvrExportDisplayText);
    TSheetText sheet;
    sheet.Line(0, R"(<?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>)");
    sheet.Line(0, R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
                  R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)");
    sheet.Line(2, "<Worksheet ss:Name=\"" + kvUtils::HTMLEncode(ReportCaption()) + "\">");
    sheet.Line(4, "<Table>");
    std::unique_ptr<TkvrRowList> rows = EnumExportRows();
    for (Int64 i = 0; i < rows->Count(); ++i) {
        sheet.Line(6, "<Row>");
        for (TkvrCell* cell = rows->Items(i)->First(); cell != nullptr; cell = cell->Next()) {
            sheet.Line(8, "<Cell>");
            const std::string text = display ? cell->DisplayText() : cell->AsString();
            if (text.empty() || display || !IsNumberText(text)) {
                sheet.Line(10, R"(<Data ss:Type="String">)");
                sheet.Line(12, kvUtils::HTMLEncode(text) + "</Data>");
            } else {
                sheet.Line(10, R"(<Data ss:Type="Number">)");
                sheet.Line(12, text + "</Data>");
            }
            sheet.Line(8, "</Cell>");
        }
        sheet.Line(6, "</Row>");
    }
    sheet.Line(4, "</Table>");
    sheet.Line(2, "</Worksheet>");
    sheet.Line(0, "</Workbook>");
    Stream.WriteBuffer(sheet.Text().data(), static_cast<int64_t>(sheet.Text().size()));
}

void TpmrCustomReport::ExportXLSX(const std::string& FileName, TkvrExportOptions Options) {
    auto stream = prmClasses::CreateFileWriteStream(FileName);
    ExportXLSX(*stream, Options);
}
