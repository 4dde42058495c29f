#pragma once

// Entities, CSV buffer and key arrays: part of the unit prmClasses; include "framework/objects/prmClasses.h".

#include "framework/objects/prmClassesRoot.h"
#include "framework/objects/prmClassesBuffer.h"
#include "framework/objects/prmClassesLists.h"

// ============================================================================
// Entities, CSV buffer and key arrays
// ============================================================================

enum TEntityRenderWay : int { erwEncode, erwDecode };
using TEntityRenderWays = TSet<TEntityRenderWay, 2>;

// An entity: its escaped form (Name, such as "&and&") and the plain text it
// stands for (Value, such as "&").
class TprmEntity : public TprmNameObject {
public:
    TprmEntity(const std::string& AName, const std::string& AValue, TEntityRenderWays AWay);
    std::string ClassName() const override { return "TprmEntity"; }

    const std::string& Value() const { return FValue; }
    TEntityRenderWays Way() const { return FWay; }
    // Lengths in UTF-16 code units.
    Integer VLen() const { return FVLen; }
    Integer NLen() const { return FNLen; }
    Integer DiffLen() const { return FNLen - FVLen; }

private:
    std::string FValue;
    TEntityRenderWays FWay;
    Integer FVLen;
    Integer FNLen;
};

// One match of a rendering: the entity and the byte offset of the match in
// the UTF-8 source text.
struct TReplaceRec {
    Integer Index = 0;
    Integer Pos = 0;
};
using TReplaceArr = std::vector<TReplaceRec>;

// A table of entities that escapes (erwEncode: values become names) and
// unescapes (erwDecode: names become values) text in one pass. The first
// entity in list order whose searched form matches wins; matching is exact
// and case-sensitive. Every entity takes part in both ways; one with an
// empty searched form never matches.
class TprmEntities : public TprmObjectList<TprmEntity> {
public:
    TprmEntities() : TprmObjectList<TprmEntity>(true) {}
    std::string ClassName() const override { return "TprmEntities"; }

    using TprmObjectList<TprmEntity>::Add;
    TprmEntity* Add(const std::string& Name, const std::string& Value,
                    TEntityRenderWays Ways = TEntityRenderWays{erwEncode, erwDecode});
    TprmEntity* Add(const std::string& Name, Integer Value);
    // By exact name, nullptr when none.
    TprmEntity* Find(std::string_view Name) const;
    TprmEntity* GetEntity(std::string_view Name) const { return Find(Name); }
    void DeleteName(std::string_view Name);
    // The value of the named entity; raises EprmException
    // "Entity <name> not found".
    std::string Decode(std::string_view Name) const;
    // The name of the first entity of that value; raises EprmException
    // "Entity <value> not found".
    std::string Encode(std::string_view Value) const;
    TReplaceArr CreateReplaceArr(std::string_view Text, TEntityRenderWay Way) const;
    std::string RenderText(std::string_view Text, TEntityRenderWay Way) const;
};

// A reader of separated rows held as UTF-16 text (load a file, then
// ConvertUtf8ToString for UTF-8 files). A leading byte-order mark is skipped;
// CR LF, LF and CR end a row and empty rows are skipped. A cell that begins
// with a double quote and has its closing quote runs to that quote: the
// separators and line breaks inside belong to it, the quotes are removed and
// a doubled quote stands for one. Quotes elsewhere are plain characters.
class TprmCSVBuffer : public TprmBuffer {
public:
    std::string ClassName() const override { return "TprmCSVBuffer"; }

    // To the first row.
    void First();
    // To the next row.
    void Next();
    // No current row.
    bool Eof() const;
    // The row number, from 0 (-1 before the first).
    Integer Index() const { return FIndex; }
    Integer CellCount() const { return FCellCount; }
    // The cell's text; empty at the end or past the row's last cell.
    std::string GetCells(Integer Index) const;
    std::vector<std::string> CurrentCells() const;
    // The current row as it stands in the data, without its line end.
    std::string GetCurrentRow() const;
    // The code unit just after the current row.
    Integer GetEOR() const { return FRow + FRowLen; }
    // A character below U+0100 (";" at first); other characters raise
    // EprmException.
    void SetSeperator(char16_t Value);
    char16_t Seperator() const { return FSeperator; }

private:
    char16_t Unit(Integer Index) const;
    // The end of the quoted cell starting at Start (the closing quote's
    // index), -1 when the quote is not closed before End.
    Integer QuotedEnd(Integer Start, Integer End) const;
    // The start and end (exclusive) of each cell of the current row.
    std::vector<std::pair<Integer, Integer>> CellBounds() const;
    std::string CellText(Integer Start, Integer End) const;

    Integer FCellCount = 0;
    Integer FIndex = -1;
    Integer FRowLen = 0;
    Integer FRow = -1; // code unit of the current row, -1 before the first
    char16_t FSeperator = u';';
};

using TBalanceArr = std::vector<TBalance>;

struct TBalanceArrHelper {
    // Answers the new length.
    static Integer Add(TBalanceArr& Self, const TBalance& Balance);
    static Integer Add(TBalanceArr& Self, Currency Debit, Currency Credit);
    // Some entry's value (Debit - Credit) is negative / positive.
    static bool IsCredit(const TBalanceArr& Self);
    static bool IsDebit(const TBalanceArr& Self);
    // Every value is 0 (also for no entries).
    static bool IsZero(const TBalanceArr& Self);
    // No entry has a positive Debit or Credit.
    static bool IsEmpty(const TBalanceArr& Self);
    static Currency Total(const TBalanceArr& Self);
    static Currency TotalDebit(const TBalanceArr& Self);
    static Currency TotalCredit(const TBalanceArr& Self);
};

struct TDataKeyArrayRec {
    std::string Name;
    Integer Data = 0;
    Int64 Tag = 0;
    Currency Value;
    Integer Hit = 0; // HitIt stops at the largest Integer

    void Clear();
    void HitIt() { prmClasses::SaturatingHit(Hit); }
    void IncValue(Currency Amount) { Value += Amount; }
    // "7 – Cash".
    std::string DataNameText() const;
    // "Cash [7]".
    std::string NameDataText() const;
};
using TDataKeyArray = std::vector<TDataKeyArrayRec>;

// A growable list of data keys. Capacity: 100, then 200 more while below
// 1000, doubled from 1000 on (100, 300 ... 900, 1100, 2200 ...).
class TprmDataKeyList : public TObject {
public:
    std::string ClassName() const override { return "TprmDataKeyList"; }

    // Answers the new entry's index.
    Integer Add(const std::string& Name, Integer Data, Integer Tag, Currency Value, Integer Hit);
    void Clear() { FCount = 0; }
    // A copy, or a cleared record outside 0 .. Count - 1.
    TDataKeyArrayRec GetItems(Integer Index) const;
    bool FindData(Integer Data) const;
    bool FindTag(Int64 Tag) const;
    Integer Count() const { return FCount; }
    Integer Size() const { return FSize; }

private:
    TDataKeyArray FList; // its length is the capacity
    Integer FCount = 0;
    Integer FSize = 0;
};

// An amount that may be null.
struct TNullCurrency {
    bool IsNull = true;
    Currency Data;

    TNullCurrency() = default;
    TNullCurrency(Currency Value) : IsNull(false), Data(Value) {}
    // Null for a null variant, else the variant's amount.
    static TNullCurrency FromVariant(const Variant& Value);
    operator Currency() const { return Data; }
};
