/*
 * Checks the CSV engine by running commands over one in-memory stream and comparing rows, bytes or
 * settings with expected literals. Each test builds a TCSV, changes settings on its transaction,
 * then asks for a reader or writer that works on the shared stream. Writers fill named params and
 * call Execute once per row; readers are walked with Fetch or with Execute and Next. The stream
 * position is shared too, so it must go back to 0 before written text is read or a second reader
 * starts.
 */
#include "base/db/kvcCSV.h"

#include "base/commons/kvFields.h"
#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlIniFiles.h"
#include "platform/rtl/rtlUnicode.h"

#include "testing/kvSourceFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A CSV connection and transaction over a memory stream.
struct TCSV {
    TCSV() : Connection(rtl::New<TkvcCSVConnection>()), Transaction(rtl::New<TkvcCSVTransaction>(Connection.get())) {}

    // The stream holds Text as UTF-16LE (or as it is with Raw).
    void SetText(const std::string& Text, bool Raw = false) {
        const TBytes bytes = Raw ? TBytes(Text.begin(), Text.end()) : rtl::Utf8ToUtf16LEBytes(Text);
        Stream.Clear();
        // With empty text nothing is written and the stream keeps size 0, which is the case the
        // empty-stream test needs.
        if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        // Writing leaves the position at the end, so without this rewind a reader would start
        // after the text.
        Stream.SetPosition(0);
    }
    std::string Bytes() {
        // Takes the whole buffer whatever the current position is, so a test can look at the
        // output without rewinding first.
        return std::string(static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
    }
    std::string Text() {
        return rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(Stream.Memory()),
                                       static_cast<size_t>(Stream.Size()));
    }
    // The command gets plain pointers to this object's transaction and stream, so it must be
    // destroyed before the TCSV. Tests get this by declaring the command after it.
    std::unique_ptr<TkvcCSVCommand> Reader() { return rtl::New<TkvcCSVCommand>(Transaction.get(), &Stream, csvmRead); }
    std::unique_ptr<TkvcCSVCommand> Writer() { return rtl::New<TkvcCSVCommand>(Transaction.get(), &Stream, csvmWrite); }

    // Every row as its values (and field names for the first row).
    std::vector<std::vector<std::string>> Rows(TkvcCSVCommand& Reader) {
        // Gathers values only; tests that care about names ask Columns() or the fields themselves.
        std::vector<std::vector<std::string>> rows;
        // No Execute is needed first: Fetch on a fresh reader delivers the first row, and false
        // ends the loop.
        while (Reader.Fetch()) {
            std::vector<std::string> row;
            for (const TkvcField* field : *Reader.Fields())
                row.push_back(kvFields::ReadAsString(field));
            rows.push_back(row);
        }
        return rows;
    }

    // The order of these members matters: Transaction is constructed from Connection.get(), so
    // Connection must be initialized first, and reverse destruction then drops the transaction
    // before its connection.
    std::unique_ptr<TkvcCSVConnection> Connection;
    std::unique_ptr<TkvcCSVTransaction> Transaction;
    TMemoryStream Stream;
};

using TRows = std::vector<std::vector<std::string>>;

} // namespace

TEST(kvcCSV, ReadsRowsNamedByTheHeader) {
    TCSV csv;
    csv.SetText("a;b\n1;2");
    auto reader = csv.Reader();
    // Execute already stands on the first record, so the fields can be read at once. With a single
    // record, the Next below finds nothing and leaves the reader done and inactive.
    reader->Execute();
    ASSERT_EQ(reader->Columns().Count(), 2);
    EXPECT_EQ(reader->Columns().Items(1)->Name(), "b");
    EXPECT_EQ(reader->Columns().Items(1)->DataType(), dtString);
    // The header says "a", so finding "A" shows that field lookup ignores case.
    ASSERT_NE(reader->Field("A"), nullptr);
    EXPECT_EQ(reader->Field("a")->GetValue().VarType(), varUString);
    EXPECT_EQ(kvFields::ReadAsString(reader->Field("a")), "1");
    EXPECT_EQ(kvFields::ReadAsString(reader->Field("b")), "2");
    EXPECT_TRUE(reader->Active());
    EXPECT_FALSE(reader->Next());
    EXPECT_TRUE(reader->Done());
    EXPECT_FALSE(reader->Active());
}

TEST(kvcCSV, CellsOfARecord) {
    struct TCase {
        const char* Line;
        std::vector<std::string> Values;
        std::vector<std::string> Names;
    };
    // Blanks are trimmed at the two ends of the line but not around inner cells: "  1; 2 ;3  "
    // gives "1", " 2 ", "3". Cells beyond the header are kept as fields with an empty name, so
    // five cells under three names end with two unnamed ones.
    const TCase cases[] = {
        {"1;;3", {"1", "", "3"}, {"a", "b", "c"}},
        {"\"x;y\";2;3", {"x;y", "2", "3"}, {"a", "b", "c"}},
        {"\"say \"\"hi\"\"\";2;3", {"say \"hi\"", "2", "3"}, {"a", "b", "c"}},
        {"'q';2;3", {"q", "2", "3"}, {"a", "b", "c"}},
        {"1;2;3;4;5", {"1", "2", "3", "4", "5"}, {"a", "b", "c", "", ""}},
        {"  1; 2 ;3  ", {"1", " 2 ", "3"}, {"a", "b", "c"}},
        {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85;\xF0\x9F\x98\x80;3",
         {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xF0\x9F\x98\x80", "3"},
         {"a", "b", "c"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TCSV csv;
        // The quotes around b in the header must be removed like those of a value, since the
        // expected name is plain b.
        csv.SetText(std::string("a;\"b\";c\n") + c.Line);
        auto reader = csv.Reader();
        ASSERT_TRUE(reader->Fetch());
        std::vector<std::string> values;
        std::vector<std::string> names;
        for (const TkvcField* field : *reader->Fields()) {
            values.push_back(kvFields::ReadAsString(field));
            names.push_back(field->GetName());
        }
        EXPECT_EQ(values, c.Values);
        EXPECT_EQ(names, c.Names);
        EXPECT_FALSE(reader->Fetch());
    }
}

TEST(kvcCSV, EmptyLinesAreRowsSkippedOrTheEnd) {
    struct TCase {
        TkvcEmptyLine Mode;
        TRows Rows;
    };
    // The line of two blanks counts as empty. elFetch returns it as a row with no fields at all,
    // not one empty field; elSkip goes on to "2"; elDone stops there and never reaches "2". The
    // line end after "2" adds no further row in any mode.
    const TCase cases[] = {
        {elFetch, {{"1"}, {}, {"2"}}},
        {elSkip, {{"1"}, {"2"}}},
        {elDone, {{"1"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        TCSV csv;
        csv.SetText("a\n1\n  \n2\n");
        auto reader = csv.Reader();
        reader->SetEmptyLine(c.Mode);
        EXPECT_EQ(csv.Rows(*reader), c.Rows);
    }
}

TEST(kvcCSV, HeaderSettingsOfTheReader) {
    TCSV csv;
    csv.SetText("x;y\n1;2");
    csv.Transaction->SetHeaderLine(hdrSkip);
    EXPECT_EQ(csv.Rows(*csv.Reader()), (TRows{{"1", "2"}}));

    // The previous reader has consumed the stream, so the text is set again, which also rewinds
    // it.
    csv.SetText("x;y\n1;2");
    csv.Transaction->SetHeaderLine(hdrNone);
    auto reader = csv.Reader();
    EXPECT_EQ(csv.Rows(*reader), (TRows{{"x", "y"}, {"1", "2"}}));
    // With no header line nothing names the columns, so the list stays empty although each row has
    // two fields.
    EXPECT_EQ(reader->Columns().Count(), 0);
}

TEST(kvcCSV, AnEmptyStreamHasNoColumnsAndNoRows) {
    TCSV csv;
    csv.SetText("");
    auto reader = csv.Reader();
    EXPECT_FALSE(reader->Fetch());
    EXPECT_EQ(reader->Columns().Count(), 0);
    // After the failed Fetch the command no longer gives out the stream, even though the caller's
    // stream still exists.
    EXPECT_EQ(reader->CSVStream(), nullptr);
}

TEST(kvcCSV, AByteOrderMarkIsNotPartOfTheFirstName) {
    TCSV csv;
    csv.SetText("\xEF\xBB\xBF"
                "id;name\r\n7;x\r\n");
    csv.Transaction->SetEndOfLine("\r\n");
    auto reader = csv.Reader();
    ASSERT_TRUE(reader->Fetch());
    // A mark left on the front of the first name would make the lookup of "id" miss.
    EXPECT_EQ(kvFields::ReadAsString(reader->Field("id")), "7");
}

TEST(kvcCSV, WritesOneLinePerExecuteWithoutATrailingSeparator) {
    TCSV csv;
    auto writer = csv.Writer();
    writer->Columns().Add("a", dtString);
    writer->Columns().Add("b", dtString);
    for (const auto& [a, b] : {std::pair{"1", "2"}, std::pair{"3", "4"}}) {
        kvFields::WriteAsString(writer->Param("a"), a);
        kvFields::WriteAsString(writer->Param("b"), b);
        writer->Execute();
    }
    writer->Close();
    // The line end stands between lines and not after the last one. The header appears once,
    // however many rows are executed.
    EXPECT_EQ(csv.Text(), "a;b\n1;2\n3;4");
    // The length 4 is given because the literal holds zero bytes, which would otherwise cut the
    // string after "a". It also shows that output starts directly with the first name, without a
    // byte order mark.
    EXPECT_EQ(csv.Bytes().substr(0, 4), std::string("a\0;\0", 4));

    TCSV plain;
    plain.Transaction->SetHeaderLine(hdrNone);
    plain.Transaction->SetDelimiterChar(',');
    auto second = plain.Writer();
    second->Columns().Add("a", dtString);
    second->Columns().Add("b", dtString);
    // Param a is still unset at the first Execute and gives an empty cell, ",5". Params keep their
    // values between calls, so b is 5 again in the second line without being set anew.
    kvFields::WriteAsInteger(second->Param("b"), 5);
    second->Execute();
    kvFields::WriteAsString(second->Param("a"), "x");
    second->Execute();
    EXPECT_EQ(plain.Text(), ",5\nx,5");
}

TEST(kvcCSV, WrittenValuesReadBackAsTheyWere) {
    const std::vector<std::string> values = {
        "x;y", "say \"hi\"", "two\nlines", "'apostrophes'", " padded ", "", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"};
    TCSV csv;
    auto writer = csv.Writer();
    writer->Columns().Add("n;ame", dtString);
    writer->Columns().Add("value", dtString);
    for (size_t i = 0; i < values.size(); ++i) {
        // The running number keeps each line from being blank, so the empty value in row 5 is
        // still a row under any empty-line mode.
        kvFields::WriteAsInteger(writer->Param("n;ame"), static_cast<Integer>(i));
        kvFields::WriteAsString(writer->Param("value"), values[i]);
        writer->Execute();
    }
    writer->Close();
    csv.Stream.SetPosition(0);
    auto reader = csv.Reader();
    std::vector<std::string> read;
    while (reader->Fetch()) {
        // A separator or line break that escaped its quoting would split a record and change this
        // count.
        EXPECT_EQ(reader->Fields()->Count(), 2);
        read.push_back(kvFields::ReadAsString(reader->Field("value")));
    }
    EXPECT_EQ(read, values);
    // The column name contains the default delimiter, so the header needs the same quoting as the
    // values; unquoted, it would read as two names.
    EXPECT_EQ(reader->Columns().Items(0)->Name(), "n;ame");
}

namespace {

// A fixture file of this folder as text; a missing one raises with its path.
std::string Fixture(const std::string& Name) {
    TStringList lines;
    lines.LoadFromFile(kvtest::SourcePath("tests/fixtures/" + Name), TEncoding::UTF8);
    std::string text;
    // Lines are joined with "\n", the engine's default line end, whatever ends them on disk, and
    // no line end follows the last.
    for (Integer i = 0; i < lines.Count(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}

} // namespace

TEST(kvcCSV, TabDelimitedRecordsKeepTheirEmptyFirstAndLastCells) {
    TCSV csv;
    csv.Transaction->SetDelimiterChar('\t');
    csv.SetText(Fixture("csv-tab-empty-edges.tsv"));
    auto reader = csv.Reader();
    // A tab is both a blank and the delimiter here. Trimming the ends of an unquoted line for {"",
    // "x", ""} as a blank would remove the tabs and lose both empty cells.
    EXPECT_EQ(csv.Rows(*reader), (TRows{{"", "x", ""}, {"1", "", ""}, {"", "", "3"}}));
    ASSERT_EQ(reader->Columns().Count(), 3);
    EXPECT_EQ(reader->Columns().Items(2)->Name(), "c");
}

TEST(kvcCSV, AOneColumnEmptyValueIsARowOfItsOwn) {
    TCSV csv;
    csv.Transaction->SetDelimiterChar('\t');
    csv.SetText(Fixture("csv-one-column-empty-values.tsv"));
    // The result must be the same in all modes: an empty value is data, not an empty line.
    // Otherwise elSkip would drop two rows and elDone would stop after "x".
    for (const TkvcEmptyLine mode : {elFetch, elSkip, elDone}) {
        SCOPED_TRACE(mode);
        csv.Stream.SetPosition(0);
        auto reader = csv.Reader();
        reader->SetEmptyLine(mode);
        EXPECT_EQ(csv.Rows(*reader), (TRows{{"x"}, {""}, {"y"}, {""}}));
    }
}

TEST(kvcCSV, TabDelimitedEmptyCellsSurviveARoundTrip) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Columns;
        TRows Rows;
    };
    // The hard rows are those that could look like blank lines: three empty cells between tabs,
    // and a lone empty value, also as the very last row. Blanks and tabs inside values must
    // survive next to a tab delimiter.
    const TCase cases[] = {
        {"empty first and last cells", {"a", "b", "c"}, {{"", "x", ""}, {"", "", ""}, {"1", "2", "3"}, {"", "", "z"}}},
        {"one column ending with an empty value", {"a"}, {{"x"}, {""}, {"y"}, {""}}},
        {"values with blanks and tabs", {"a", "b"}, {{" x", "y "}, {"\t", "in\tside"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCSV csv;
        csv.Transaction->SetDelimiterChar('\t');
        auto writer = csv.Writer();
        for (const std::string& column : c.Columns)
            writer->Columns().Add(column, dtString);
        for (const std::vector<std::string>& row : c.Rows) {
            // Each row has as many values as there are columns, so every param is set anew and
            // nothing carries over from the row before.
            for (size_t i = 0; i < row.size(); ++i)
                kvFields::WriteAsString(writer->Param(c.Columns[i]), row[i]);
            writer->Execute();
        }
        writer->Close();
        csv.Stream.SetPosition(0);
        EXPECT_EQ(csv.Rows(*csv.Reader()), c.Rows);
    }
}

TEST(kvcCSV, AnsiContentsUseTheSystemCodePage) {
    TCSV csv;
    // CSVOptions() gives access to the transaction's own options, so this one setting governs both
    // the writer and the later reader.
    csv.Transaction->CSVOptions().ANSIContents = true;
    auto writer = csv.Writer();
    writer->Columns().Add("name", dtString);
    kvFields::WriteAsString(writer->Param("name"), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE2\x82\xAC \xE4\xB8\xAD");
    writer->Execute();
    writer->Close();
    // Windows-1256: seen, lam, alef, meem, the euro sign; no Chinese.
    EXPECT_EQ(csv.Bytes(), "name\n\xD3\xE1\xC7\xE3 \x80 ?");

    csv.Stream.SetPosition(0);
    auto reader = csv.Reader();
    ASSERT_TRUE(reader->Fetch());
    // The replacement is final: the character the code page lacks was stored as "?" and reads back
    // as "?", while the others return unchanged.
    EXPECT_EQ(kvFields::ReadAsString(reader->Field("name")), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE2\x82\xAC ?");
}

TEST(kvcCSV, OptionsSurviveAnIniFile) {
    TMemIniFile ini;
    TkvcCSVOptions defaults;
    defaults.SaveToIni("Import", ini);
    // The line end is stored as a visible escape, a backslash and an n, because an ini value has
    // to fit on one line.
    EXPECT_EQ(ini.ReadString("Import", "EndOfLine", ""), "\\n");
    // Characters are stored as their numeric codes, so ';' is written as 59. The fallback 0
    // differs from the expected value, which proves that the key was written.
    EXPECT_EQ(ini.ReadInteger("Import", "DelimiterChar", 0), ';');
    EXPECT_EQ(ini.ReadInteger("Import", "QuoteChar", 0), '"');
    EXPECT_EQ(ini.ReadInteger("Import", "HeaderLine", 0), 2);
    TStringList names;
    ini.ReadSection("Import", names);
    // The comparison includes the order of the keys, so adding or moving an option in SaveToIni
    // changes this list.
    EXPECT_EQ(names.CommaText(),
              "EndOfLine,DelimiterChar,EscapeChar,QuoteChar,SkipColumn,HeaderLine,SkipEmptyLines,ANSIContents");

    TkvcCSVOptions loaded;
    // These fields are first set away from their defaults, so that the checks below can pass only
    // if loading really overwrites them.
    loaded.EndOfLine = "\r\n";
    loaded.DelimiterChar = ',';
    loaded.HeaderLine = hdrNone;
    loaded.ANSIContents = true;
    loaded.LoadFromIni("Import", ini);
    EXPECT_EQ(loaded.EndOfLine, "\n");
    EXPECT_EQ(loaded.DelimiterChar, ';');
    EXPECT_EQ(loaded.QuoteChar, '"');
    EXPECT_EQ(loaded.EscapeChar, '\0');
    EXPECT_EQ(loaded.HeaderLine, hdrNormal);
    EXPECT_FALSE(loaded.ANSIContents);

    TkvcCSVOptions windows;
    windows.EndOfLine = "\r\n";
    // The code 0 must load as a real value meaning '\0', and not be taken for a missing key, which
    // would leave the default '"'.
    windows.QuoteChar = '\0';
    windows.SkipEmptyLines = true;
    windows.SaveToIni("Export", ini);
    EXPECT_EQ(ini.ReadString("Export", "EndOfLine", ""), "\\r\\n");
    TkvcCSVOptions back;
    back.LoadFromIni("Export", ini);
    EXPECT_EQ(back.EndOfLine, "\r\n");
    EXPECT_EQ(back.QuoteChar, '\0');
    EXPECT_TRUE(back.SkipEmptyLines);

    TkvcCSVOptions kept;
    // A value unlike the default shows that loading from an absent section leaves the options as
    // they were instead of resetting them.
    kept.EndOfLine = "|";
    kept.LoadFromIni("Missing", ini);
    EXPECT_EQ(kept.EndOfLine, "|");
}

TEST(kvcCSV, TheEngineCarriesSettingsOnly) {
    TCSV csv;
    EXPECT_EQ(csv.Connection->EngineName(), "CSV");
    EXPECT_TRUE(csv.Connection->Capabilities().Empty());
    EXPECT_TRUE(csv.Transaction->Behaviors().Empty());
    // Connecting needs no settings here, and Start and Commit only have to pass without raising.
    csv.Connection->Connect();
    EXPECT_TRUE(csv.Connection->Connected());
    csv.Transaction->Start();
    csv.Transaction->Commit();
    EXPECT_EQ(csv.Transaction->DelimiterChar(), ';');
    EXPECT_EQ(csv.Transaction->QuoteChar(), '"');
    EXPECT_EQ(csv.Transaction->EndOfLine(), "\n");
    EXPECT_EQ(csv.Transaction->HeaderLine(), hdrNormal);

    // The caller's stream outlives the command and stays usable.
    csv.SetText("a\n1");
    {
        auto reader = csv.Reader();
        reader->Execute();
    }
    csv.Stream.SetPosition(0);
    // Three characters, "a", the line end and "1", at two bytes each make 6, so the reader left
    // the contents untouched.
    EXPECT_EQ(csv.Stream.Size(), 6);
}
