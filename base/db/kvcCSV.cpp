/*
 * Reads and writes delimited text records for a command, with the options held by its transaction.
 * DoPrepare must run first: it wraps the stream, handles the header line and makes one parameter
 * per column. In read mode DoNext then turns the next record into fields, passing it through
 * ReadRawLine, ReadLine and SplitLine; in write mode DoExecute writes the parameter values as one
 * line. When reading reaches the end the wrapper stream is released, and further reads report the
 * end again until the next DoPrepare.
 */
#include "base/db/kvcCSV.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace {

// The two lists are paired by position, so an entry added to one needs its partner at the same
// place in the other.
const std::vector<char32_t> kEndOfLineChars = {U'\r', U'\n', U'\t', U'\b', U'"'};
const std::vector<std::string> kEndOfLineEscapes = {"r", "n", "t", "b", "\""};

// A record cell without its quotes: a cell quoted with Quote at both ends
// loses them and reads a doubled Quote inside as one; other cells as
// kvUtils::DequoteStr reads them.
std::string DequoteCell(const std::string& Cell, char Quote) {
    // The length test keeps a cell that is one lone quote from counting as both opening and
    // closing. With the double quote as Quote, the cell "a""b" becomes a"b.
    if (Cell.size() >= 2 && Cell.front() == Quote && Cell.back() == Quote)
        return kvcCommons::CollapseDoubledQuotes(std::string_view(Cell).substr(1, Cell.size() - 2), Quote);
    return kvUtils::DequoteStr(Cell, std::string(1, Quote));
}

// The line without its leading and trailing blanks and control characters,
// the delimiter excepted: a tab-delimited record keeps its empty first and
// last cells.
std::string TrimRecord(const std::string& Line, char Delimiter) {
    // The cast matters where char is signed: bytes of UTF-8 characters from 80 hex up would be
    // negative there and would be trimmed as blanks.
    const auto trimmed = [Delimiter](char C) { return static_cast<unsigned char>(C) <= ' ' && C != Delimiter; };
    size_t begin = 0;
    size_t end = Line.size();
    while (begin < end && trimmed(Line[begin]))
        ++begin;
    while (end > begin && trimmed(Line[end - 1]))
        --end;
    return Line.substr(begin, end - begin);
}

} // namespace

// --- TkvcCSVOptions ----------------------------------------------------------------

void TkvcCSVOptions::SaveToIni(const std::string& Section, TCustomIniFile& Ini) const {
    // Line breaks cannot stand in an INI value, so the line end is stored escaped.
    Ini.WriteString(Section, "EndOfLine", kvUtils::EscapeString(EndOfLine, "\\", kEndOfLineChars, kEndOfLineEscapes));
    // The characters are stored as codes, since a tab or a zero character would not survive as INI
    // text. The cast keeps the codes from being negative.
    Ini.WriteInteger(Section, "DelimiterChar", static_cast<unsigned char>(DelimiterChar));
    Ini.WriteInteger(Section, "EscapeChar", static_cast<unsigned char>(EscapeChar));
    Ini.WriteInteger(Section, "QuoteChar", static_cast<unsigned char>(QuoteChar));
    Ini.WriteInteger(Section, "SkipColumn", SkipColumn);
    Ini.WriteInteger(Section, "HeaderLine", HeaderLine);
    Ini.WriteBool(Section, "SkipEmptyLines", SkipEmptyLines);
    Ini.WriteBool(Section, "ANSIContents", ANSIContents);
}

// Current values serve as defaults, so a missing key leaves its option unchanged.
void TkvcCSVOptions::LoadFromIni(const std::string& Section, const TCustomIniFile& Ini) {
    const std::string endOfLine = Ini.ReadString(Section, "EndOfLine", "");
    if (!endOfLine.empty()) EndOfLine = kvUtils::DescapeString(endOfLine, "\\", kEndOfLineChars, kEndOfLineEscapes);
    auto readChar = [&](const char* Name, char& Value) {
        const Integer code = Ini.ReadInteger(Section, Name, static_cast<unsigned char>(Value));
        // A code outside 0 to 127 is ignored and the current character stays.
        if (code >= 0 && code < 128) Value = static_cast<char>(code);
    };
    readChar("DelimiterChar", DelimiterChar);
    readChar("EscapeChar", EscapeChar);
    readChar("QuoteChar", QuoteChar);
    SkipColumn = Ini.ReadInteger(Section, "SkipColumn", SkipColumn);
    const Integer header = Ini.ReadInteger(Section, "HeaderLine", HeaderLine);
    // The range is tested before the cast, so an unknown number in the file keeps the current
    // header mode.
    if (header >= hdrNone && header <= hdrNormal) HeaderLine = static_cast<TkvcCSVHeader>(header);
    SkipEmptyLines = Ini.ReadBool(Section, "SkipEmptyLines", SkipEmptyLines);
    ANSIContents = Ini.ReadBool(Section, "ANSIContents", ANSIContents);
}

// --- TkvcCSVTransaction ------------------------------------------------------------

TkvcCSVConnection* TkvcCSVTransaction::Connection() const {
    return kvcCommons::CheckedCast<TkvcCSVConnection>(TkvcTransaction::Connection(),
                                                      "The connection of a CSV transaction");
}

// --- TkvcCSVCommand ----------------------------------------------------------------

TkvcCSVTransaction* TkvcCSVCommand::Transaction() const {
    return kvcCommons::CheckedCast<TkvcCSVTransaction>(TkvcCommand::Transaction(), "The transaction of a CSV command");
}

TkvcCSVConnection* TkvcCSVCommand::Connection() const {
    const TkvcCSVTransaction* transaction = Transaction();
    return transaction ? transaction->Connection() : nullptr;
}

// Raises an exception without a transaction, where Connection returns null. The reference points
// to the transaction's own options, so it must not outlive them.
const TkvcCSVOptions& TkvcCSVCommand::CSVOptions() const {
    const TkvcCSVTransaction* transaction = Transaction();
    if (transaction == nullptr) throw EkvcException("Transaction not assigned");
    return transaction->CSVOptions();
}

void TkvcCSVCommand::DoPrepare() {
    const TkvcCSVOptions& options = CSVOptions();
    // The flags and the stream are set before the header step, because LoadHeader and SaveHeader
    // already read or write through them.
    FBeginOfStream = true;
    FFirstRead = true;
    FCSVStream = std::make_unique<TkvWrapperStream>(FStream, options.EndOfLine);
    if (options.HeaderLine != hdrNone) {
        if (FMode == csvmRead)
            LoadHeader();
        else if (options.HeaderLine == hdrNormal)
            SaveHeader();
    }
    // The parameters come after the header step because LoadHeader replaces the columns. They
    // follow the column order, which is the order SaveRecord writes them in.
    std::unique_ptr<TkvcParams> params = CreateParams();
    for (const TkvcColumn* column : Columns())
        params->Add(column->Name());
    SetParams(std::move(params));
}

void TkvcCSVCommand::DoExecute() {
    if (FMode == csvmWrite) SaveRecord();
}

void TkvcCSVCommand::DoNext() {
    if (FMode == csvmRead) LoadRecord();
}

bool TkvcCSVCommand::ReadRawLine(std::string& Line) {
    // The stream is null once LoadHeader or LoadRecord has met the end of the text.
    if (!FCSVStream || FCSVStream->State().Contains(cloRead)) return false;
    if (CSVOptions().ANSIContents) {
        std::string bytes;
        if (!FCSVStream->ReadLineRawByte(bytes)) return false;
        // Both branches leave UTF-8 in Line, so splitting and unquoting need not know the encoding
        // of the file.
        Line = rtl::AnsiToUtf8(bytes);
    } else if (!FCSVStream->ReadLine(Line)) {
        return false;
    }
    // A byte order mark that a UTF-16 file may begin with is not text.
    if (FFirstRead && Line.rfind("\xEF\xBB\xBF", 0) == 0) Line.erase(0, 3);
    FFirstRead = false;
    return true;
}

bool TkvcCSVCommand::ReadLine(std::string& Line) {
    const TkvcCSVOptions& options = CSVOptions();
    for (;;) {
        std::string line;
        if (!ReadRawLine(line)) return false;
        // A quoted cell may hold line breaks: while a quote is open the next
        // line belongs to the same record.
        std::string more;
        while (options.QuoteChar != '\0' && std::count(line.begin(), line.end(), options.QuoteChar) % 2 != 0 &&
               ReadRawLine(more))
            line += options.EndOfLine + more;
        // Trimming waits until the lines are joined, so blanks beside a line break inside a quoted
        // cell are kept.
        line = TrimRecord(line, options.DelimiterChar);
        if (line.empty() && FEmptyLine == elSkip) continue;
        // An empty line here ends the reading just as the end of the text does. With other
        // settings than these two it is returned as a record without cells.
        if (line.empty() && FEmptyLine == elDone) return false;
        Line = std::move(line);
        return true;
    }
}

std::vector<std::string> TkvcCSVCommand::SplitLine(const std::string& Line) const {
    if (Line.empty()) return {};
    const TkvcCSVOptions& options = CSVOptions();
    TCharSet quotes;
    // Without a quote character the set stays empty; including the zero character would make it
    // act as a quote.
    if (options.QuoteChar != '\0') quotes.Include(static_cast<unsigned char>(options.QuoteChar));
    TStringList cells;
    kvUtils::StrToStrings(Line, &cells, TCharSet{static_cast<unsigned char>(options.DelimiterChar)},
                          TCharSet{U'\0', U'\n', U'\r'}, quotes);
    return cells.ToStringArray();
}

void TkvcCSVCommand::LoadHeader() {
    // The fields go before the columns, since LoadRecord creates them over this same column list.
    SetFields(nullptr);
    Columns().Clear();
    std::string line;
    if (!ReadLine(line)) {
        // A text without a header line leaves no columns, and the first LoadRecord then reports
        // the end.
        FCSVStream.reset();
        return;
    }
    const std::vector<std::string> cells = SplitLine(line);
    for (size_t i = 0; i < cells.size(); ++i)
        Columns().Add(static_cast<Integer>(i), rtl::Trim(kvUtils::DequoteStr(cells[i])), dtString);
}

void TkvcCSVCommand::LoadRecord() {
    std::string line;
    if (!ReadLine(line)) {
        FCSVStream.reset();
        HitDone();
        return;
    }
    const char quote = CSVOptions().QuoteChar;
    std::unique_ptr<TkvcFields> fields = CreateFields(&Columns());
    const std::vector<std::string> cells = SplitLine(line);
    // The fields follow the cells of this line, so a short record has fewer fields than there are
    // columns.
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string value = quote != '\0' ? DequoteCell(cells[i], quote) : cells[i];
        fields->Add(static_cast<Integer>(i), Variant(value))->SetDataType(dtString);
    }
    SetFields(std::move(fields));
}

void TkvcCSVCommand::WriteLine(const std::string& Line) {
    const TkvcCSVOptions& options = CSVOptions();
    // The line end is written before each line but the first, so the output has none after its
    // last line: a and b give a, EndOfLine, b.
    const std::string piece = FBeginOfStream ? Line : options.EndOfLine + Line;
    // Cleared even after an empty first line, so that the next one still starts on a new line.
    FBeginOfStream = false;
    if (options.ANSIContents)
        FCSVStream->WriteAnsiString(rtl::Utf8ToAnsi(piece));
    else
        kvStreams::WriteString(*FCSVStream, piece);
}

void TkvcCSVCommand::SaveHeader() {
    std::vector<std::string> names;
    for (const TkvcColumn* column : Columns())
        names.push_back(column->Name());
    const TkvcCSVOptions& options = CSVOptions();
    // Uses the same delimiter and quote as SaveRecord, so names and values are split alike when
    // read back.
    WriteLine(kvcCommons::DelimitedLine(names, options.DelimiterChar, options.QuoteChar));
}

void TkvcCSVCommand::SaveRecord() {
    std::vector<std::string> values;
    for (const TkvcParam* param : Params())
        values.push_back(kvFields::ReadAsString(param));
    const TkvcCSVOptions& options = CSVOptions();
    WriteLine(kvcCommons::DelimitedLine(values, options.DelimiterChar, options.QuoteChar));
}
