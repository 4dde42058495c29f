#pragma once

// Parsers: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A parser imports a text file line by line: each line is cut into named
// pieces by a layout the user edits (fixed widths or delimiters), and a
// parser kind turns the pieces of each line into records. The layout is the
// parser's item list and is kept in the object text with the delimiter and
// the number of leading lines to skip. Kinds register through
// prmEngines::RegisterParsers and are made by their number; a kind declares
// its own property table with TprmCustomParser::Table as parent, so that its
// text keeps the delimiter and the lines to skip. Main thread only (the gauge
// and the message box are the user's).

#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmVQL.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TprmCustomParser;

// A field a kind can fill from a piece.
class TprmParserField : public TObject {
public:
    TprmParserField(std::string vCaption, Integer vID, std::string vName, Integer vTag)
        : FCaption(std::move(vCaption)), FID(vID), FName(std::move(vName)), FTag(vTag) {}
    std::string ClassName() const override { return "TprmParserField"; }

    const std::string& Caption() const { return FCaption; }
    Integer ID() const { return FID; }
    const std::string& Name() const { return FName; }
    Integer Tag() const { return FTag; }

private:
    std::string FCaption;
    Integer FID;
    std::string FName;
    Integer FTag;
};

class TprmParserFields : public TkvObjectList<TprmParserField> {
public:
    TprmParserFields() : TkvObjectList<TprmParserField>(true) {}
    std::string ClassName() const override { return "TprmParserFields"; }
    // The first field of that name, case ignored; nullptr when none.
    TprmParserField* Find(const std::string& vName) const;
};

// One piece of a line. Positions and widths count UTF-16 code units.
class TprmParserItem : public TVQLItem {
public:
    std::string ClassName() const override { return "TprmParserItem"; }
    static const TPropTable Table;

    Integer DecimalCount() const { return FDecimalCount; }
    void SetDecimalCount(Integer Value) { FDecimalCount = Value; }
    // 0: the parser's delimiter.
    uint16_t Delimiter() const { return FDelimiter; }
    void SetDelimiter(uint16_t Value) { FDelimiter = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    // 0: a delimited piece.
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    TprmParserField* Field() const { return FField; }
    void SetField(TprmParserField* Value) { FField = Value; }
    // The piece cut from the current line.
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }

    // The value without leading and trailing blanks and control characters.
    std::string AsString() const;
    bool AsBoolean() const;
    // The number divided by 10 to the power DecimalCount, to four decimals.
    Currency AsCurrency() const;
    // AsCurrency toward zero.
    Integer AsInteger() const;

    // Cuts this piece from vStr at the 1-based position Index; answers the
    // number of code units consumed (a delimiter that ends the piece included).
    Integer Chop(std::u16string_view vStr, Integer Index, char16_t vDelimiter);
    // The same over a line of ASCII text (one byte, one code unit).
    Integer Chop(std::string_view vStr, Integer Index, char16_t vDelimiter);

private:
    Integer FDecimalCount = 0;
    uint16_t FDelimiter = 0;
    TprmParserField* FField = nullptr;
    std::string FName;
    std::string FValue;
    Integer FWidth = 0;
};

class TprmCustomParser : public TVQLItems {
public:
    TprmCustomParser();
    ~TprmCustomParser() override;
    std::string ClassName() const override { return "TprmCustomParser"; }
    static const TPropTable Table;
    void Created() override;

    TprmParserItem* Items(Integer Index) const { return static_cast<TprmParserItem*>(GetItem(Index)); }
    uint16_t Delimiter() const { return FDelimiter; }
    void SetDelimiter(uint16_t Value) { FDelimiter = Value; }
    Integer SkipLines() const { return FSkipLines; }
    void SetSkipLines(Integer Value) { FSkipLines = Value; }
    TprmParserFields& Fields() const { return *FFields; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }
    // The lines the kind could not use, as logged.
    const TStringList& Skips() const { return *FSkips; }

    // The kind's number (0 here).
    Integer Classing() const { return DoGetClassing(); }

    TprmParserField* RegisterField(const std::string& vName, const std::string& vCaption, Integer vID, Integer vTag) {
        return DoRegisterField(vName, vCaption, vID, vTag);
    }
    TprmParserItem* RegisterItem(const std::string& vName);
    // The first piece of that name, case ignored; nullptr when none.
    TprmParserItem* Find(const std::string& vName) const;
    bool AsBoolean(const std::string& vName) const;
    Currency AsCurrency(const std::string& vName) const;
    Integer AsInteger(const std::string& vName) const;
    std::string AsString(const std::string& vName) const;

    // Nothing for an empty name; else DoLoad, then each piece's Field.
    void Load(const std::string& vName);
    void Save() { DoSave(); }
    void Delete() { DoDelete(); }

    // Cuts one line (UTF-8) into the pieces, then HandleChops.
    void Chop(const std::string& vStr);
    void LogSkipLine(const std::string& vText) { FSkips->Add(vText); }

    // Runs the layout over a file read through a read-only mapping. The code
    // page comes from a byte-order mark, else from the first 256 bytes. False
    // when the file cannot be opened or mapped; an empty file is true and runs
    // nothing.
    [[nodiscard]] bool Process(const std::string& vFile);
    // Runs the layout over a buffer of text in that code page (1200 UTF-16LE,
    // 1201 UTF-16BE, 65001 UTF-8, others by iconv). Lines end at CR or LF;
    // runs of breaks (and NULs) make no empty lines; UTF-16 is split by code
    // units. Nothing runs when DoBeginChops refuses. DoEndChops is told
    // whether every line was handled, also when a kind raises; the skipped
    // lines then go to the clipboard and one error box.
    void Process(const char* vStr, Int64 vLen, uint32_t CodePage);

protected:
    // False: nothing is processed.
    virtual bool DoBeginChops() { return false; }
    virtual void DoDelete() {}
    virtual Integer DoGetClassing() const { return 0; }
    virtual void DoInitFields() {}
    virtual void DoLoad(const std::string& /*vName*/) {}
    virtual void DoSave() {}
    virtual void DoEndChops(bool /*vCompleted*/) {}
    virtual void HandleChops(const std::string& /*vStr*/) {}
    virtual TprmParserField* DoRegisterField(const std::string& vName, const std::string& vCaption, Integer vID,
                                             Integer vTag);

    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    void InitFields();
    void ChopPieces(const std::string& vStr, bool vCutsAsBytes);
    // Whether every piece is delimited by an ASCII character.
    bool CutsAsBytes() const;
    void RunLines(const char* vStr, Int64 vLen, uint32_t CodePage);
    void EndRun(bool vCompleted);

    uint16_t FDelimiter = 0;
    std::unique_ptr<TprmParserFields> FFields;
    std::string FName;
    std::shared_ptr<IMiscParams> FParams;
    Integer FSkipLines = 0;
    std::unique_ptr<TStringList> FSkips;
};

// A registered parser kind: its number and how to make one.
struct TprmParserClass {
    Integer Classing = 0;
    std::function<std::unique_ptr<TprmCustomParser>()> Create;

    template <std::derived_from<TprmCustomParser> T> static TprmParserClass Of() {
        return {rtl::New<T>()->Classing(), [] { return std::unique_ptr<TprmCustomParser>(rtl::New<T>()); }};
    }
};

class TprmParserClasses : public TObject {
public:
    std::string ClassName() const override { return "TprmParserClasses"; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TprmParserClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Add(TprmParserClass vClass) { FItems.push_back(std::move(vClass)); }
    // A new parser of the first class of that number; nullptr when none.
    std::unique_ptr<TprmCustomParser> CreateParser(Integer vClass) const;

private:
    std::vector<TprmParserClass> FItems;
};

namespace prmEngines {
TprmParserClasses* ParserClasses();
// Appends each class, in order, to ParserClasses.
void RegisterParsers(const std::vector<TprmParserClass>& vClasses);
} // namespace prmEngines
