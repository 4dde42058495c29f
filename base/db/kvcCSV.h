#pragma once

// Delimited text as a database: a command in read mode walks the lines of a
// stream as rows whose fields are named after the header line; a command in
// write mode writes one line per execution from its parameters. The whole
// command model works on it (prepare, execute, Next, Fetch, Fields, Params)
// without SQL. The stream belongs to the caller; the connection and the
// transaction only carry settings. The engine name is "CSV".
//
//   auto connection = rtl::New<TkvcCSVConnection>();
//   auto transaction = rtl::New<TkvcCSVTransaction>(connection.get());
//   auto reader = rtl::New<TkvcCSVCommand>(transaction.get(), &stream, csvmRead);
//   while (reader->Fetch())
//       use(kvFields::ReadAsString(reader->Field("name")));
//
// Text is UTF-16 little-endian, or the system ANSI code page with
// ANSIContents. Reading trims each record; a cell in quotes keeps delimiters
// and line breaks, and a doubled quote inside it is one quote. Writing quotes a
// cell that holds the delimiter, a quote character or a line break (or that a
// reader would otherwise trim or strip), so that every value reads back as it
// was written.

#include "base/db/kvcConnections.h"

#include "base/commons/kvStreams.h"

#include "platform/rtl/rtlIniFiles.h"
#include "platform/rtl/rtlStreams.h"

#include <memory>
#include <string>
#include <vector>

enum TkvcCSVHeader : int { hdrNone, hdrSkip, hdrNormal };
enum TkvcEmptyLine : int { elFetch, elSkip, elDone };
enum TkvcCSVMode : int { csvmRead, csvmWrite };

struct TkvcCSVOptions {
    // The line separator for reading and writing.
    std::string EndOfLine = "\n";
    char DelimiterChar = ';';
    // Stored and loaded only.
    char EscapeChar = '\0';
    // Quotes cells; code 0 turns quoting off.
    char QuoteChar = '"';
    // Stored and loaded only.
    Integer SkipColumn = 0;
    // Whether the first line names the columns.
    TkvcCSVHeader HeaderLine = hdrNormal;
    // The system ANSI code page instead of UTF-16LE.
    bool ANSIContents = false;
    // Stored and loaded only (the command's EmptyLine decides).
    bool SkipEmptyLines = false;

    // Stores the options in a section of an INI file: "EndOfLine" (carriage
    // return, line feed, tab, backspace and double quote written as \r \n \t
    // \b \"), "DelimiterChar", "EscapeChar", "QuoteChar" (character codes),
    // "SkipColumn", "HeaderLine", "SkipEmptyLines", "ANSIContents".
    void SaveToIni(const std::string& Section, TCustomIniFile& Ini) const;
    // Reads them back, each with the current value as default; an empty
    // "EndOfLine" keeps the current separator, and a character code outside
    // ASCII keeps the current character.
    void LoadFromIni(const std::string& Section, const TCustomIniFile& Ini);
};

class TkvcCSVConnection : public TkvcConnection {
public:
    ~TkvcCSVConnection() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcCSVConnection"; }

    static std::string ClassEngineName() { return "CSV"; }
    static TkvcCapabilities ClassCapabilities() { return {}; }
    TkvcConnectionClass ClassType() const override { return TkvcConnectionClass::Of<TkvcCSVConnection>(); }

protected:
    // Opening touches nothing.
    void DoConnect() override { FConnected = true; }
    void DoDisconnect() override { FConnected = false; }
    bool GetConnected() const override { return FConnected; }

private:
    bool FConnected = false;
};

class TkvcCSVTransaction : public TkvcTransaction {
public:
    explicit TkvcCSVTransaction(TkvcConnection* Connection) : TkvcTransaction(Connection) {}
    ~TkvcCSVTransaction() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcCSVTransaction"; }

    TkvcCSVConnection* Connection() const;

    TkvcCSVOptions& CSVOptions() { return FCSVOptions; }
    const TkvcCSVOptions& CSVOptions() const { return FCSVOptions; }
    char DelimiterChar() const { return FCSVOptions.DelimiterChar; }
    void SetDelimiterChar(char Value) { FCSVOptions.DelimiterChar = Value; }
    char QuoteChar() const { return FCSVOptions.QuoteChar; }
    void SetQuoteChar(char Value) { FCSVOptions.QuoteChar = Value; }
    const std::string& EndOfLine() const { return FCSVOptions.EndOfLine; }
    void SetEndOfLine(const std::string& Value) { FCSVOptions.EndOfLine = Value; }
    TkvcCSVHeader HeaderLine() const { return FCSVOptions.HeaderLine; }
    void SetHeaderLine(TkvcCSVHeader Value) { FCSVOptions.HeaderLine = Value; }

protected:
    void DoStart() override {}
    void DoStop(TkvcTransactionAction /*Action*/, bool /*Retaining*/) override {}

private:
    TkvcCSVOptions FCSVOptions;
};

class TkvcCSVCommand : public TkvcCommand {
public:
    // Stream is the caller's and must outlive the command's use of it.
    TkvcCSVCommand(TkvcCSVTransaction* Transaction, TStream* Stream, TkvcCSVMode Mode)
        : TkvcCommand(Transaction), FStream(Stream), FMode(Mode) {}
    ~TkvcCSVCommand() override { BeforeDestruction(); }
    std::string ClassName() const override { return "TkvcCSVCommand"; }

    TkvcCSVTransaction* Transaction() const;
    TkvcCSVConnection* Connection() const;

    // Active while the command has its buffered stream open.
    bool GetActive() const override { return FCSVStream != nullptr; }

    TkvcEmptyLine EmptyLine() const { return FEmptyLine; }
    void SetEmptyLine(TkvcEmptyLine Value) { FEmptyLine = Value; }
    bool BeginOfStream() const { return FBeginOfStream; }
    TkvWrapperStream* CSVStream() const { return FCSVStream.get(); }
    TStream* Stream() const { return FStream; }
    TkvcCSVMode Mode() const { return FMode; }

protected:
    void DoParse() override {}
    // Opens the buffered stream, reads (read mode) or writes (write mode,
    // hdrNormal) the header, and makes one parameter per column.
    void DoPrepare() override;
    // Write mode: writes one record from the parameters.
    void DoExecute() override;
    // Read mode: reads one record into a new field list.
    void DoNext() override;
    // Closes the buffered stream; the caller's stream stays open.
    void DoClose() override { FCSVStream.reset(); }
    std::unique_ptr<TkvcFields> CreateFields(TkvcColumns* Columns) override {
        return rtl::New<TkvcVariantFields>(Columns);
    }
    std::unique_ptr<TkvcParams> CreateParams() override { return rtl::New<TkvcVariantParams>(); }

private:
    const TkvcCSVOptions& CSVOptions() const;
    // One line as it is, false at the end of the stream.
    bool ReadRawLine(std::string& Line);
    // One record: trimmed, lines joined while a quote is open, empty ones
    // handled as EmptyLine says.
    bool ReadLine(std::string& Line);
    std::vector<std::string> SplitLine(const std::string& Line) const;
    void WriteLine(const std::string& Line);
    void LoadHeader();
    void LoadRecord();
    void SaveHeader();
    void SaveRecord();

    TkvcEmptyLine FEmptyLine = elFetch;
    bool FBeginOfStream = false;
    bool FFirstRead = false;
    std::unique_ptr<TkvWrapperStream> FCSVStream;
    TStream* FStream;
    TkvcCSVMode FMode;
};
