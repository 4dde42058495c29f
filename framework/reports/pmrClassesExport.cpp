#include "framework/reports/pmrClasses.h"

#include "base/commons/kvUtils.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>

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

// The text without what XML 1.0 cannot hold: control characters other than
// TAB, LF and CR and the non-characters U+FFFE and U+FFFF are left out; bytes
// that are no UTF-8 (a lone surrogate among them) become U+FFFD.
std::string SheetXmlText(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (size_t at = 0; at < Text.size();) {
        const size_t start = at;
        const char32_t cp = rtl::Utf8Decode(Text, at);
        if (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) continue;
        if (cp == 0xFFFE || cp == 0xFFFF) continue;
        if (cp == 0xFFFD) {
            rtl::Utf8Encode(cp, result);
            continue;
        }
        result.append(Text.substr(start, at - start));
    }
    return kvUtils::HTMLEncode(result);
}

// Number data: a finite value in the plain form a spreadsheet reads, an
// optional sign, digits with the current decimal separator and an exponent;
// no blanks around it, no "nan" or "inf". Written with a decimal point.
bool SheetNumberText(const std::string& Text, std::string& Number) {
    double value = 0;
    if (!rtl::TryStrToFloat(Text, value) || !std::isfinite(value)) return false;
    const std::string& separator = rtl::FormatSettings().DecimalSeparator;
    std::string plain;
    size_t i = 0;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) plain += Text[i++];
    bool digits = false;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') {
        plain += Text[i++];
        digits = true;
    }
    if (!separator.empty() && Text.compare(i, separator.size(), separator) == 0) {
        plain += '.';
        i += separator.size();
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') {
            plain += Text[i++];
            digits = true;
        }
    }
    if (!digits) return false;
    if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
        plain += Text[i++];
        if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) plain += Text[i++];
        if (i == Text.size()) return false;
        while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9')
            plain += Text[i++];
    }
    if (i != Text.size()) return false;
    Number = std::move(plain);
    return true;
}

} // namespace

void TpmrCustomReport::ExportXLSX(TStream& Stream, TkvrExportOptions Options) {
    const bool display = Options.Contains(kvrExportDisplayText);
    TSheetText sheet;
    sheet.Line(0, R"(<?xml version="1.0"?><?mso-application progid="Excel.Sheet"?>)");
    sheet.Line(0, R"(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
                  R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)");
    sheet.Line(2, "<Worksheet ss:Name=\"" + SheetXmlText(ReportCaption()) + "\">");
    sheet.Line(4, "<Table>");
    std::unique_ptr<TkvrRowList> rows = EnumExportRows();
    for (Int64 i = 0; i < rows->Count(); ++i) {
        sheet.Line(6, "<Row>");
        for (TkvrCell* cell = rows->Items(i)->First(); cell != nullptr; cell = cell->Next()) {
            sheet.Line(8, "<Cell>");
            const std::string text = display ? cell->DisplayText() : cell->AsString();
            std::string number;
            if (text.empty() || display || !SheetNumberText(text, number)) {
                sheet.Line(10, R"(<Data ss:Type="String">)");
                sheet.Line(12, SheetXmlText(text) + "</Data>");
            } else {
                sheet.Line(10, R"(<Data ss:Type="Number">)");
                sheet.Line(12, number + "</Data>");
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
