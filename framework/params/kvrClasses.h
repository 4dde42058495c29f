#pragma once

// The tabular report model on which every report (and the grids) is built.
//
// A report (TkvrCustomReport) owns a tree of sections. Each section has design
// rows of design cells, the columns a user placed, each showing a layout (a
// field the report offers, declared in named groups), and a fetch handler that
// hands the section its records one by one. Generating the report walks the
// sections in order, asks each for its records and makes, for every accepted
// record, one result row per design row with one cell per design cell; the
// layout makes the cell and its request handler fills the value. On the way
// the loop adds title rows, group totals, page totals and report totals, and
// the design cells keep running totals of their columns. The result is the
// report's list of rows (Items), which report engines page, print and export.
//
// Life of a report:
//
//   auto report = rtl::New<TMyReport>();   // factories and Created() run here
//   report->Prepare();                     // sections, layouts, design loaded
//   report->Generate();                    // rows made; Items(), Rows(i)
//   report->ExportCSV(stream, {kvrTAB});
//
// A fetch handler answers through its TkvrFetch:
//
//   void TMyReport::FetchLines(TkvrFetch& Fetch) {
//       if (!Fetch.Step(FIndex, Integer(FLines.size()))) return; // acmEof at the end
//       Fetch.ID = FLines[FIndex].ID;
//   }
//
// Ownership: the report owns its rows (Items), the JSON row data, the sections,
// the layout groups, the row index and the profiler; a section owns its child
// sections, design rows and group reference rows, and only points into Items
// with its Rows list. Nodes follow the rules of kvrLists.
//
// Column totals: number columns keep their totals as Double (Total, SubTotal,
// PageTotal, ToPageTotal); money columns (currency layouts) also keep them as
// exact Currency sums, which the totals rows and total cells read, so money
// never passes through a double there.
//
// Sources: kvrClasses.cpp (report, index, profiler, exports),
// kvrClassesSections.cpp (sections, fetch, loop, result rows),
// kvrClassesLayouts.cpp (cells, layouts, groups, design cells and rows).

#include "framework/params/kvrLists.h"

#include "base/commons/kvClasses.h"
#include "base/commons/kvDON.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlVariant.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TkvrCustomReport;
class TkvrSections;
class TkvrSection;
class TkvrRow;
class TkvrRows;
class TkvrReference;
class TkvrReferencesRow;
class TkvrReferencesRows;
class TkvrCell;
class TkvrLayout;
class TkvrLayouts;
class TkvrGroups;
class TkvrDesignCell;
class TkvrDesignRow;
class TkvrDesignRows;
class TkvrProfiler;
class TkvrRowsIndex;

// --- kinds --------------------------------------------------------------------------

enum TkvrSectionClassID : int {
    sciReport,
    sciHeaderReport,
    sciHeaderPage,
    sciHeaderTitles,
    sciHeaderDetails,
    sciDetailTitles,
    sciDetails,
    sciFooterDetails,
    sciFooterPage,
    sciFooterReport
};
using TkvrSectionClassIDs = TSet<TkvrSectionClassID, 16>;

enum TkvrSectionLoopWay : int { slCustom, slwAuto, slwSingle, slwMulti };
enum TkvrFetchMode : int { fmFirst, fmNext };
enum TkvrAcceptMode : int { acmAccept, acmSkip, acmSkipAll, acmRepeat, acmEof };
enum TkvrSumStringIndex : int { ssiTotal, ssiPageTotal, ssiToPageTotal };
enum TkvrExportOption : int { kvrExportDisplayText, kvrTAB, kvrBOM };
using TkvrExportOptions = TSet<TkvrExportOption, 8>;

// --- the fetch record ---------------------------------------------------------------

// A whole number or a flag of a record, under a name that lives as long as
// the program (a literal): what a row data member would hold, kept without
// one (TkvrFetch::SetField).
struct TkvrField {
    enum TKind : uint8_t { fkInteger, fkInt64, fkFlag };
    const char* Name = nullptr;
    Int64 Value = 0; // a flag's is 0 or 1
    TKind Kind = fkInt64;

    bool IsFlag() const { return Kind == fkFlag; }
};

// What a fetch handler is asked and answers, once per record.
//
// A record's own members go either into its row data (Data), as JSON, or,
// for whole numbers and flags, into its fields (SetField, SetFlag), which
// its rows keep as they are and turn into the same row data members only
// when someone asks for the row data (TkvrRow::JData): a report of many
// lines whose members nobody reads makes none. A record with members in
// Data as well gets its fields written into Data after them.
struct TkvrFetch {
    TkvrFetchMode FetchMode = fmFirst;     // fmFirst on the first call of a section run
    TkvrAcceptMode AcceptMode = acmAccept; // the handler's answer
    Int64 ID = 0;                          // the record's key; the row data's "ID"
    bool Locked = false;                   // the record's rows take no part in totals
    TDON_Object* Data = nullptr;           // row data of the record, empty at first (the report owns it)

    bool Accepted() const { return AcceptMode == acmAccept; }
    bool IsFirst() const { return FetchMode == fmFirst; }
    // ID 0, not locked, no data, no fields; the modes stay.
    void Reset();

    // Sets the record's field of that name (a literal), replacing one set
    // before; it becomes the row data's member of that name, a number kept
    // exact (Integer or Int64, as Add would have made it) or a Boolean.
    template <size_t N> void SetField(const char (&Name)[N], Int64 Value) {
        PutField(Name, Value, TkvrField::fkInt64);
    }
    template <size_t N> void SetField(const char (&Name)[N], Integer Value) {
        PutField(Name, Value, TkvrField::fkInteger);
    }
    template <size_t N> void SetFlag(const char (&Name)[N], bool Value) {
        PutField(Name, Value ? 1 : 0, TkvrField::fkFlag);
    }
    // The fields set since the last Reset, in the order first set.
    const std::vector<TkvrField>& Fields() const { return FFields; }
    // The field of that name; nullptr when none was set.
    const TkvrField* FindField(std::string_view Name) const;
    // Accept, first fetch, then Reset.
    void Clear();
    // Index := 0 on the first fetch, else Index + 1.
    void Step(Integer& Index) const;
    void Step(Int64& Index) const;
    // Step, then answers acmEof once Index has reached Count; whether Index is
    // below Count.
    bool Step(Integer& Index, Integer Count);
    bool Step(Int64& Index, Int64 Count);

private:
    void PutField(const char* Name, Int64 Value, TkvrField::TKind Kind);
    std::vector<TkvrField> FFields;
};

// The names and kinds of the fields of a record, in the order set, then
// "ID" (Int64), "Locked" (flag) and "Index" (Integer): the same for the many
// records of one fetch handler, which a report keeps once for all of them.
class TkvrRecord;

struct TkvrRecordShape {
    std::vector<const char*> Names;
    std::vector<TkvrField::TKind> Kinds;
    // The values of the shape's first record, "ID", "Locked" and "Index"
    // first: a record keeps how far each of its values lies from these, which
    // for the ids, journals and colours of a run's records takes few bytes.
    std::vector<Int64> Bases;

    TkvrRecordShape() = default;
    TkvrRecordShape(const TkvrRecordShape&) = delete;
    TkvrRecordShape& operator=(const TkvrRecordShape&) = delete;
    ~TkvrRecordShape();

    size_t Count() const { return Names.size(); }
    // Whether the fields of Fetch, with "ID", "Locked" and "Index" after them, have this shape.
    bool Fits(const std::vector<TkvrField>& Fields) const;
    // The row data of Record, made by Make when first asked and kept (the
    // shape owns it): few records are asked for theirs.
    TDON_Object* DataOf(const TkvrRecord* Record, const std::function<std::unique_ptr<TDON_Object>()>& Make) const;

    // The free bytes at the end of the block the report places the shape's
    // records in (TkvrRecord::BlockSize).
    unsigned char* FreeBytes = nullptr;
    size_t FreeCount = 0;

private:
    mutable std::mutex FDataLock;
    mutable std::unordered_map<const TkvrRecord*, TDON_Object*> FData;
};

// The fields of one record whose handler set fields and no row data members,
// shared by the record's rows (the report keeps it for the run): the fields
// in the order set, then "ID" (Int64), "Locked" (flag) and "Index" (Integer),
// as FillNow would have added them to the row data. A record keeps its
// values alone, its names and kinds in its shape: "ID", "Locked" and
// "Index" first, then the fields: a mark for each value that differs from
// the shape's first record's, then those values as their distance from it,
// each in as few bytes as it takes (Pack: seven bits a byte, small numbers
// of either sign in one or two), so that a record of the same flags, kinds
// and colours as the first takes a few bytes (the report places it,
// NewRecord). The report places the records of one shape in blocks of
// their own, aligned to their size, which start with the shape (Shape), so
// that a bill line's record takes some 9 bytes where 8 a field took 104.
class TkvrRecord {
public:
    TkvrRecord(const TkvrRecord&) = delete;
    TkvrRecord& operator=(const TkvrRecord&) = delete;

    // The bytes of a block of records, at an address that is a multiple of
    // them: its first record lies past the shape's address, and a record
    // starts in the first BlockSize bytes of its block.
    static constexpr size_t BlockSize = size_t(64) << 10;
    static constexpr size_t BlockHead = sizeof(const TkvrRecordShape*);
    // The record whose values start at Values (in a block of records).
    static const TkvrRecord* At(const unsigned char* Values) { return reinterpret_cast<const TkvrRecord*>(Values); }
    // The names and kinds of the fields, from the head of the record's block.
    const TkvrRecordShape& Shape() const {
        const TkvrRecordShape* shape;
        std::memcpy(&shape, reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(this) & ~(BlockSize - 1)),
                    sizeof shape);
        return *shape;
    }

    // Every field, "ID", "Locked" and "Index" last.
    size_t Count() const { return Shape().Count(); }
    TkvrField Field(size_t Index) const {
        const TkvrRecordShape& shape = Shape();
        return {shape.Names[Index], Value(Index), shape.Kinds[Index]};
    }
    // The field of that name (as set, case kept); none when missing.
    std::optional<TkvrField> Find(std::string_view Name) const;
    Int64 ID() const { return Stored(0); }
    Integer Index() const { return static_cast<Integer>(Stored(2)); }
    // The row data of the fields, made once when first asked (the record owns it).
    TDON_Object* JData() const;

    // The most bytes Pack writes for one value.
    static constexpr size_t MostPackedBytes = 10;
    // The bytes of the marks of a record of Count values: one bit each.
    static constexpr size_t MarkBytes(size_t Count) { return (Count + 7) / 8; }
    // Writes Value at To, as its distance from Base, in as few bytes as it
    // takes; the bytes after it.
    static unsigned char* Pack(Int64 Value, Int64 Base, unsigned char* To);

private:
    // The value of the field at Index as Field counts (the fields, then the three).
    Int64 Value(size_t Index) const {
        const size_t own = Count() - 3;
        return Stored(Index < own ? Index + 3 : Index - own);
    }
    // The value stored at Position ("ID", "Locked", "Index", then the fields).
    Int64 Stored(size_t Position) const;
    const unsigned char* Values() const { return reinterpret_cast<const unsigned char*>(this); }
};

// --- events and class references ----------------------------------------------------

using TOnFetch = std::function<void(TkvrFetch& Fetch)>;
using TOnRequest = std::function<void(TkvrCell* Cell)>;
using TkvrCellAction = std::function<void(TkvrCell* Cell)>;

// A class reference makes a new object of its class, built and hanging
// nowhere (Created() has run); lists take it over with Adopt.
using TkvrCellClass = std::function<std::unique_ptr<TkvrCell>()>;
using TkvrLayoutClass = std::function<std::unique_ptr<TkvrLayout>()>;
using TkvrDesignCellClass = std::function<std::unique_ptr<TkvrDesignCell>()>;
using TkvrCustomReportClass = std::function<std::unique_ptr<TkvrCustomReport>()>;
using TkvrProfilerClass = std::function<std::unique_ptr<TkvrProfiler>(TkvrCustomReport* Report)>;

// --- plain lists --------------------------------------------------------------------

// The JSON row data made for the fetches of a run (owned).
class TRowsData : public TkvObjectList<TDON_Object> {
public:
    TRowsData() : TkvObjectList<TDON_Object>(true) {}
    std::string ClassName() const override { return "TRowsData"; }
};

// Rows borrowed from a report.
class TkvrRowList : public TkvObjectList<TkvrRow> {
public:
    TkvrRowList() : TkvObjectList<TkvrRow>(false) {}
    std::string ClassName() const override { return "TkvrRowList"; }
};

// Design cells borrowed from a report.
class TkvrDesignCellList : public TkvObjectList<TkvrDesignCell> {
public:
    TkvrDesignCellList() : TkvObjectList<TkvrDesignCell>(false) {}
    std::string ClassName() const override { return "TkvrDesignCellList"; }
};

// Layouts borrowed from a report's groups.
class TkvrLayoutList : public TkvObjectList<TkvrLayout> {
public:
    TkvrLayoutList() : TkvObjectList<TkvrLayout>(false) {}
    std::string ClassName() const override { return "TkvrLayoutList"; }

    // The first layout with that Number and Data (that Number and exactly that
    // Guid); nullptr when none.
    TkvrLayout* FindLayout(Integer Number, Integer Data) const;
    TkvrLayout* FindLayout(Integer Number, const std::string& Guid) const;
};

// --- cells --------------------------------------------------------------------------

// Neutral values: False, 0, empty text; setters do nothing except SetAsData,
// which sets the integer.
class TkvrBaseCell : public TkvrValueNode {
public:
    using TkvrValueNode::TkvrValueNode;
    std::string ClassName() const override { return "TkvrBaseCell"; }

    bool GetAsBoolean() const override { return false; }
    Currency GetAsCurrency() const override { return Currency(); }
    TDateTime GetAsDateTime() const override { return TDateTime(AsCurrency().ToDouble()); }
    double GetAsDouble() const override { return AsCurrency().ToDouble(); }
    Integer GetAsInteger() const override { return 0; }
    std::string GetAsString() const override { return {}; }
    Variant GetAsVariant() const override { return Variant(std::string()); }
    Integer GetAsData() const override { return AsInteger(); }
    void SetAsBoolean(bool) override {}
    void SetAsCurrency(Currency) override {}
    void SetAsDateTime(TDateTime) override {}
    void SetAsDouble(double) override {}
    void SetAsInteger(Integer) override {}
    void SetAsString(const std::string&) override {}
    void SetAsVariant(const Variant&) override {}
    void SetAsData(Integer Value) override { SetAsInteger(Value); }

    // The text shown; AsString here.
    virtual std::string DisplayText() const { return AsString(); }
    virtual Integer GetImageIndex() const { return -1; }
};

// What a cell was made for: its layout, design cell and group reference,
// for the cells that do not point at their reference alone (see
// TkvrCell::Bind).
struct TkvrCellBinding {
    TkvrLayout* Layout;
    TkvrDesignCell* DesignCell;
    TkvrReference* Reference;
};

// A cell of a result row, made by a layout for a design cell.
class TkvrCell : public TkvrBaseCell {
public:
    explicit TkvrCell(TkvrRow* ARow = nullptr);
    ~TkvrCell() override;
    std::string ClassName() const override { return "TkvrCell"; }

    // The group reference, design cell and layout the cell was made for.
    inline TkvrReference* Reference() const;
    inline TkvrDesignCell* DesignCell() const;
    inline TkvrLayout* Layout() const;
    // When set, the cell shows an empty text whatever its value.
    bool IsNull() const { return ClassFlag(NullFlag); }
    void SetIsNull(bool Value) { SetClassFlag(NullFlag, Value); }
    // An empty action when none was set.
    const TkvrCellAction& Action() const;
    void SetAction(TkvrCellAction Value);
    // The record key a request gave the cell, in full 64 bits (AsData holds
    // 32); AsData when no request set one.
    Int64 DataID() const {
        const Int64 key = KeyWord();
        return key != 0 ? key : AsData();
    }
    void SetDataID(Int64 Value) { DoSetDataID(Value); }
    // Sets the key a bound request gives the cell as DataID, before its data
    // value (the key when it fits in 32 bits, else 0) is set: a cell that
    // keeps a data value reads that value from the key (see KeptData) and
    // keeps none apart.
    void SetRequestKey(Int64 Key);
    // How many cells keep values apart from them (see KeptData), in the
    // whole process.
    static size_t KeptCount();

    TkvrRow* Row() const;
    TkvrCell* Next() const;
    TkvrCell* Prior() const;

    // Empty while IsNull; else DoGetDisplayText, then the design cell's
    // display hook.
    std::string DisplayText() const override;
    // Whether the value is empty (here: AsString is empty).
    virtual bool GetIsNull() const { return AsString().empty(); }
    Integer Compare(const TkvrCell* Cell) const { return DoCompare(Cell); }
    // Adds the other cell's value into this one.
    void SumCell(const TkvrCell* Cell) { DoSumCell(Cell); }
    // Runs Action with the cell; whether there was one.
    bool ExecuteAction();
    // Adds the cell into its design cell's totals.
    void Scale();

protected:
    void Created() override;
    virtual std::string DoGetDisplayText() const { return TkvrBaseCell::DisplayText(); }
    virtual Integer DoCompare(const TkvrCell* /*Cell*/) const { return 0; }
    // Texts: with A this cell's text and B the other's, A becomes B when A is
    // empty or part of B, else "B – A"; an empty B changes nothing.
    virtual void DoSumCell(const TkvrCell* Cell);
    virtual void DoSetDataID(Int64 Value) { SetKeyWord(Value); }

    // The 32-bit data value (AsData) of the cell classes that keep one, and
    // the image index (-1: none) of those that show one, kept in no field of
    // the cell: the data value a request gives with its key (DataID when it
    // fits in 32 bits, else 0) is read from the key, 0 under another key is
    // a flag of the cell, a value under no key lies in the key's word, where
    // DataID reads it as it reads AsData under no key (a flag of the cell
    // tells it from a key, so that a data value set again replaces it and a
    // key set later keeps it), and any other value, like any image index,
    // lies in a table of the few cells that have one, so that the many money,
    // text and data cells of a report's rows stay a word smaller. A class
    // that keeps its data value here sets its DataID through
    // SetDataIDKeepingData, which leaves the data value as it was.
    Integer KeptData() const;
    void SetKeptData(Integer Value);
    void SetDataIDKeepingData(Int64 Value);
    Integer KeptImageIndex() const;
    void SetKeptImageIndex(Integer Value);

private:
    friend class TkvrLayout;
    friend class TkvrSection;
    void Bind(TkvrLayout* ALayout, TkvrDesignCell* ADesignCell, TkvrReference* AReference);

    // What the cell was made for. The cells of one column in one group are
    // made for the same three: the cell points at the group's reference for
    // the column, which knows the other two; a cell made for no reference, or
    // for other two, in a report's pool shares the three with the others
    // there (kvrLists::PoolIntern), and a cell of the heap owns its own.
    using TBinding = TkvrCellBinding;
    void ReleaseBinding();
    // A cell is a leaf: what it was made for (nullptr: nothing) is its leaf
    // pointer, and its DataID (0: none set), or the data value held in the
    // key's word, lies in its leaf bits and the 14 free top bits of the leaf
    // pointer where it fits in 46 bits, else apart in the table of KeptData
    // (WideKeyFlag), so that a cell takes 40 bytes.
    // The leaf pointer is the address of the binding or the reference (a
    // multiple of 8) with these flags in its low bits and its top bits.
    static constexpr uintptr_t BoundToReference = 1; // the pointer is the reference
    static constexpr uintptr_t OwnsBinding = 2;      // the cell frees its binding
    static constexpr uintptr_t BindingFlags = 3;
    static constexpr uintptr_t HasKept = 4; // the table of KeptData holds values of the cell
    // In the top bit, which no address of the program's memory has: the
    // key's word holds the data value, no key being set (see KeptData).
    static constexpr uintptr_t KeyHoldsDataFlag = uintptr_t(1) << 63;
    // The key's word is kept in the table of KeptData: it takes more than 46 bits.
    static constexpr uintptr_t WideKeyFlag = uintptr_t(1) << 62;
    // The top 14 bits of a key's 46 (below the two flags above).
    static constexpr int KeyHighShift = 48;
    static constexpr uintptr_t KeyHighBits = ((uintptr_t(1) << 14) - 1) << KeyHighShift;
    static constexpr uintptr_t KeptFlags = HasKept | KeyHoldsDataFlag | WideKeyFlag | KeyHighBits;
    static constexpr uintptr_t PointerFlags = BindingFlags | KeptFlags;
    uintptr_t BindingWord() const { return reinterpret_cast<uintptr_t>(LeafPointer()); }
    // Sets the pointer and its binding flags; the flags of the kept values stay.
    void SetBindingWord(const void* Pointer, uintptr_t Flags) {
        SetLeafPointer(
            reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(Pointer) | Flags | (BindingWord() & KeptFlags)));
    }
    void SetBindingFlag(uintptr_t Flag, bool Value) {
        const uintptr_t word = Value ? BindingWord() | Flag : BindingWord() & ~Flag;
        SetLeafPointer(reinterpret_cast<const void*>(word));
    }
    void SetHasKept(bool Value) { SetBindingFlag(HasKept, Value); }
    bool HasKeptValues() const { return (BindingWord() & HasKept) != 0; }
    bool KeyHoldsData() const { return (BindingWord() & KeyHoldsDataFlag) != 0; }
    void SetKeyHoldsData(bool Value) { SetBindingFlag(KeyHoldsDataFlag, Value); }
    // The key's word: the key (DataID) set, or the data value held there
    // under no key (KeyHoldsData); 0 for none.
    Int64 KeyWord() const { return (BindingWord() & WideKeyFlag) != 0 ? WideKey() : InlineKey(); }
    void SetKeyWord(Int64 Value);
    // The key's word held in the cell (0 for one held apart).
    Int64 InlineKey() const {
        const uint64_t bits = (uint64_t(BindingWord() & KeyHighBits) >> (KeyHighShift - 32)) | LeafBits();
        return static_cast<Int64>(bits << (64 - 46)) >> (64 - 46);
    }
    Int64 WideKey() const;
    const void* BoundPointer() const { return reinterpret_cast<const void*>(BindingWord() & ~PointerFlags); }
    const TBinding* Binding() const {
        return (BindingWord() & BoundToReference) != 0 ? nullptr : static_cast<const TBinding*>(BoundPointer());
    }
    const TkvrReference* BoundReference() const {
        return (BindingWord() & BoundToReference) != 0 ? static_cast<const TkvrReference*>(BoundPointer()) : nullptr;
    }

    // The cell's two flags lie in the node's words (TkvrNode::ClassFlag), so
    // that the values of the cell classes follow the node's at once. The
    // cell's action is held apart, in the table of KeptData, so that the
    // many result cells without one stay small.
    static constexpr int NullFlag = 0;
    static constexpr int ZeroDataFlag = 1; // a kept data value is 0 whatever the key (see KeptData)
};

// --- layouts ------------------------------------------------------------------------

// A field a report offers. Its class decides the cell type; its request
// handler fills a new cell's value.
class TkvrLayout : public TkvrBaseCell {
public:
    explicit TkvrLayout(TkvrLayouts* ALayouts = nullptr);
    std::string ClassName() const override { return "TkvrLayout"; }

    const TOnRequest& OnRequest() const { return FOnRequest; }
    void SetOnRequest(TOnRequest Value) { FOnRequest = std::move(Value); }
    const TOnRequest& OnDataRequest() const { return FOnDataRequest; }
    void SetOnDataRequest(TOnRequest Value) { FOnDataRequest = std::move(Value); }
    TkvrSectionClassIDs ExcludeSections() const { return GetExcludeSections(); }
    void SetExcludeSections(TkvrSectionClassIDs Value) { FExcludeSections = Value; }
    TkvrSectionClassIDs IncludeSections() const { return GetIncludeSections(); }
    void SetIncludeSections(TkvrSectionClassIDs Value) { FIncludeSections = Value; }
    std::string Name() const { return GetName(); }
    void SetName(const std::string& Value) { FName = Value; }
    Integer Number() const { return GetNumber(); }
    void SetNumber(Integer Value) { FNumber = Value; }
    Integer Tag() const { return FTag; }
    const std::string& Chain() const { return FChain; }
    void SetChain(const std::string& Value) { FChain = Value; }
    Integer Data() const { return FData; }
    void SetData(Integer Value) { FData = Value; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    const std::string& Format() const { return FFormat; }
    void SetFormat(const std::string& Value) { FFormat = Value; }
    const std::string& Guid() const { return FGuid; }
    void SetGuid(const std::string& Value) { FGuid = Value; }

    TkvrLayout* Next() const;
    TkvrLayout* Prior() const;
    TkvrLayouts* Layouts() const;
    TkvrCustomReport* Report() const;

    // Makes a cell of the layout's type in Row (which holds it), bound to the
    // layout, the design cell and its current reference, and asks for its
    // value. No cell raises "Error Creating Cell for <name>". When the request
    // or the report's DoNewCell raises, the cell is freed and an error raised
    // with the message "<design cell's DisplayText>\r[<name>] <message>"
    // ("[<name>] <message>" without a design cell).
    TkvrCell* NewCell(TkvrDesignCell* ADesignCell, TkvrRow* Row);
    // The same for a cell in no row, held by the caller.
    std::unique_ptr<TkvrCell> NewCell(TkvrDesignCell* ADesignCell);
    void Request(TkvrCell* Cell) { DoRequest(Cell); }

    // The values of a cell made and requested without row or design cell.
    bool GetAsBoolean() const override;
    Currency GetAsCurrency() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsDouble() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;
    Variant GetAsVariant() const override;
    Integer GetAsData() const override;
    // Title, else Name.
    std::string DisplayText() const override;

    // A design cell in Row showing this layout, named after it; InitDesignCell
    // runs when Init is set.
    TkvrDesignCell* CreateDesignCell(TkvrDesignRow* Row, bool Init);
    // Tells the layout that two of its cells were swapped.
    void CellsExchanged(TkvrCell* Cell1, TkvrCell* Cell2) { DoCellsExchanged(Cell1, Cell2); }
    // Adds a cell into its design cell's totals (Reverse: takes it out);
    // nothing here, the number layouts sum.
    virtual void ScaleCell(TkvrCell* /*Cell*/, bool /*Reverse*/) {}

protected:
    // Calls OnRequest with the cell when there is one.
    virtual void DoRequest(TkvrCell* Cell);
    // A new cell of the layout's type for Row (not yet in it); none here.
    virtual std::unique_ptr<TkvrCell> CreateCell(TkvrRow* Row);
    virtual void InitDesignCell(TkvrDesignCell* /*DesignCell*/) {}
    virtual TkvrDesignCell* DoCreateDesignCell(TkvrDesignRow* Row);
    virtual void DoCellsExchanged(TkvrCell* /*Cell1*/, TkvrCell* /*Cell2*/) {}
    virtual TkvrSectionClassIDs GetExcludeSections() const { return FExcludeSections; }
    virtual TkvrSectionClassIDs GetIncludeSections() const { return FIncludeSections; }
    virtual std::string GetName() const { return FName; }
    virtual Integer GetNumber() const { return FNumber; }

private:
    friend class TkvrLayouts;
    std::unique_ptr<TkvrCell> MakeCell(TkvrRow* Row);
    void FillCell(TkvrCell* Cell, TkvrDesignCell* ADesignCell);
    std::string RequestError(const TkvrDesignCell* ADesignCell, const char* Message) const;
    std::unique_ptr<TkvrCell> RequestedCell() const;

    TOnRequest FOnRequest;
    TkvrSectionClassIDs FExcludeSections;
    TkvrSectionClassIDs FIncludeSections;
    std::string FName;
    Integer FNumber = 0;
    Integer FTag = 0;
    std::string FChain;
    TOnRequest FOnDataRequest;
    Integer FData = 0;
    std::string FTitle;
    std::string FFormat;
    std::string FGuid;
};

// A named group of layouts.
class TkvrLayouts : public TkvrLinkNodes {
public:
    explicit TkvrLayouts(TkvrGroups* AGroups = nullptr);
    std::string ClassName() const override { return "TkvrLayouts"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

    TkvrLayout* First() const;
    TkvrLayout* Last() const;
    TkvrLayouts* Next() const;
    TkvrLayouts* Prior() const;
    TkvrGroups* Groups() const;
    TkvrCustomReport* Report() const;

    // A new plain layout in the group.
    TkvrLayout* Add();
    // A layout of LayoutClass in the group with those fields.
    TkvrLayout* CreateLayout(const TkvrLayoutClass& LayoutClass, const std::string& AName, TOnRequest ARequest,
                             Integer ANumber, Integer ATag, TkvrSectionClassIDs AIncludeSections,
                             TkvrSectionClassIDs AExcludeSections);
    // The first layout of that name (ASCII case ignored); nullptr for an empty name.
    TkvrLayout* Find(std::string_view AName) const;

private:
    std::string FName;
};

// The layout groups of a report: its catalogue of fields.
class TkvrGroups : public TkvrLinkNodes {
public:
    TkvrGroups() = default;
    std::string ClassName() const override { return "TkvrGroups"; }

    TkvrCustomReport* Report() const { return FReport; }
    void SetReport(TkvrCustomReport* Value) { FReport = Value; }
    TkvrLayouts* First() const;
    TkvrLayouts* Last() const;

    // A new group.
    TkvrLayouts* Add();
    // The first group of that name (ASCII case ignored); nullptr for an empty name.
    TkvrLayouts* Find(std::string_view AName) const;
    // A layout of LayoutClass in the group named GroupName (made when missing)
    // with those fields and Title. Reports declare their fields so.
    TkvrLayout* CreateLayout(const std::string& GroupName, const TkvrLayoutClass& LayoutClass, const std::string& AName,
                             TOnRequest ARequest, const std::string& ATitle, Integer ANumber = 0, Integer ATag = 0,
                             TkvrSectionClassIDs AIncludeSections = {}, TkvrSectionClassIDs AExcludeSections = {});
    // Gives the layout found by FindLayout this request handler when it has none yet.
    void CreateRequest(const std::string& AName, TOnRequest ARequest);
    // DoInitLayouts: the report's InitLayouts with these groups.
    void InitLayouts() { DoInitLayouts(); }
    // A new list of all layouts, group by group.
    std::unique_ptr<TkvrLayoutList> EnumLayouts() const;
    // Over all layouts in group order, the first whose Name equals AName, or,
    // when AName has no ".", whose Name followed by its Number does (Price2
    // finds Price number 2); ASCII case ignored; nullptr for an empty name.
    TkvrLayout* FindLayout(std::string_view AName) const;

protected:
    virtual void DoInitLayouts();

private:
    TkvrCustomReport* FReport = nullptr;
};

// --- design cells and rows ------------------------------------------------------------

// One running total of a column: the sum as a Double, and for money columns
// also the exact sum of the amounts.
class TkvrTotal {
public:
    double Value() const { return FExact ? FMoney.ToDouble() : FValue; }
    // The exact sum of a money column; for other columns the Double to the
    // nearest ten-thousandth.
    Currency AsCurrency() const { return FExact ? FMoney : Currency(FValue); }
    bool Exact() const { return FExact; }

    void Add(double Value) { FValue += Value; }
    void Add(Currency Amount);
    void Set(double Value);

private:
    double FValue = 0;
    Currency FMoney;
    bool FExact = false;
};

// A layout placed in a design row: the column's width, alias and totals.
class TkvrDesignCell : public TkvrLinkNode {
public:
    explicit TkvrDesignCell(TkvrDesignRow* ARow = nullptr);
    std::string ClassName() const override { return "TkvrDesignCell"; }

    // The largest width stored: shares of a row stay far below 32 bits.
    static constexpr Integer MaxWidth = 1000000;
    // 0 while Hidden. A negative width stores 1000, one past MaxWidth stores MaxWidth.
    Integer Width() const { return FHidden ? 0 : FWidth; }
    void SetWidth(Integer Value) { FWidth = Value < 0 ? 1000 : std::min(Value, MaxWidth); }
    TkvrLayout* Layout() const { return FLayout; }
    void SetLayout(TkvrLayout* Value) { FLayout = Value; }
    const std::string& Name() const { return FName; }
    // A new name is stored and, while the cell has no layout and belongs to a
    // report, binds the layout the report's groups find under it.
    void SetName(const std::string& Value);
    bool AppendTotals() const { return FAppendTotals; }
    void SetAppendTotals(bool Value) { FAppendTotals = Value; }
    Integer Number() const { return FNumber; }
    void SetNumber(Integer Value) { FNumber = Value; }
    bool Hidden() const { return FHidden; }
    void SetHidden(bool Value) { FHidden = Value; }
    const std::string& Alias() const { return FAlias; }
    void SetAlias(const std::string& Value) { FAlias = Value; }
    TkvrReference* Reference() const { return FReference; }
    void SetReference(TkvrReference* Value) { FReference = Value; }

    // Running totals and the range of the values scaled in.
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value) { FMinValue = Value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value) { FMaxValue = Value; }
    double SelectedTotal() const { return FSelectedTotal; }
    void SetSelectedTotal(double Value) { FSelectedTotal = Value; }
    double PageTotal() const { return FPageTotal.Value(); }
    void SetPageTotal(double Value) { FPageTotal.Set(Value); }
    double SubTotal() const { return FSubTotal.Value(); }
    void SetSubTotal(double Value) { FSubTotal.Set(Value); }
    double ToPageTotal() const { return FToPageTotal.Value(); }
    void SetToPageTotal(double Value) { FToPageTotal.Set(Value); }
    double Total() const { return FTotal.Value(); }
    void SetTotal(double Value) { FTotal.Set(Value); }
    // The totals as Currency: exact for money columns.
    Currency PageTotalCurrency() const { return FPageTotal.AsCurrency(); }
    Currency SubTotalCurrency() const { return FSubTotal.AsCurrency(); }
    Currency ToPageTotalCurrency() const { return FToPageTotal.AsCurrency(); }
    Currency TotalCurrency() const { return FTotal.AsCurrency(); }
    // Adds a value (an exact amount) to the sub, report, page and carried totals.
    void AddToTotals(double Value);
    void AddToTotals(Currency Amount);
    // Back to a new column's figures: no totals, no range, no cells counted
    // (a report cleared to be made again).
    void ClearRunFigures();
    Integer LockCount() const { return FLockCount; }
    Integer Count() const { return FCount; }

    TkvrDesignCell* Next() const;
    TkvrDesignCell* Prior() const;
    TkvrDesignRow* Row() const;
    TkvrSection* Section() const;
    TkvrCustomReport* Report() const;

    // Alias, else the layout's name (empty without layout).
    std::string AliasName() const;
    // Name or AliasName equals AName (ASCII case ignored); DoHasName may change it.
    bool HasName(std::string_view AName) const;
    void Lock() { ++FLockCount; }
    void UnLock() { --FLockCount; }
    bool Locked() const { return FLockCount != 0; }
    // Unless locked: the layout adds (takes out) the cell, and Count rises (falls).
    virtual void ScaleCell(TkvrCell* Cell);
    virtual void DescaleCell(TkvrCell* Cell);
    // The caption of the column; empty here.
    virtual std::string DisplayText() const { return {}; }
    // The class of the value cells of detail totals rows.
    virtual TkvrCellClass CurrencyCellClass() const;
    // Whether each group of the section keeps a reference of this column
    // (TkvrSection::NewReference), whose sum its cells may read
    // (Reference()->Total()); here always. A column without one sums into
    // no group, and its cells point at their layout and design cell alone.
    virtual bool KeepsGroupReference() const { return true; }
    void UpdateCellDisplayText(const TkvrCell* Cell, std::string& Text) { DoUpdateCellDisplayText(Cell, Text); }

protected:
    // Where report engines format a cell's text; nothing here.
    virtual void DoUpdateCellDisplayText(const TkvrCell* /*Cell*/, std::string& /*Text*/) {}
    virtual void DoHasName(std::string_view /*AName*/, bool& /*Result*/) const {}
    // Copies Width, Number and AppendTotals into another design cell.
    void AssignTo(TkvInterfacedPersistent* Dest) const override;

private:
    Integer FWidth = 1000;
    TkvrLayout* FLayout = nullptr;
    std::string FName;
    bool FAppendTotals = false;
    Integer FNumber = 0;
    double FMinValue = 0;
    double FSelectedTotal = 0;
    TkvrTotal FPageTotal;
    TkvrTotal FSubTotal;
    TkvrTotal FToPageTotal;
    TkvrTotal FTotal;
    double FMaxValue = 0;
    Integer FLockCount = 0;
    Integer FCount = 0;
    TkvrReference* FReference = nullptr;
    bool FHidden = false;
    std::string FAlias;
};

class TkvrDesignRow : public TkvrRowNode {
public:
    explicit TkvrDesignRow(TkvrDesignRows* ARows = nullptr);
    std::string ClassName() const override { return "TkvrDesignRow"; }

    TkvrCustomReport* RowReport() const { return FRowReport; }
    void SetRowReport(TkvrCustomReport* Value) { FRowReport = Value; }
    TkvrDesignCell* First() const;
    TkvrDesignCell* Last() const;
    TkvrDesignRow* Next() const;
    TkvrDesignRow* Prior() const;
    TkvrDesignRows* DesignRows() const;
    TkvrSection* Section() const;
    // RowReport when set, else the section's report.
    TkvrCustomReport* Report() const;

    TkvrDesignCell* Add();
    // The sum of the widths (hidden cells count 0).
    Integer SumWidth() const;
    // The first cell whose HasName holds.
    TkvrDesignCell* FindName(std::string_view AName) const;
    // Appends every cell whose Name or AliasName equals AName (ASCII case ignored).
    void EnumByName(TkvrDesignCellList& List, std::string_view AName) const;
    // Appends each cell's layout not yet in the list.
    void EnumLayouts(TkvrLayoutList& List) const;
    void ClearSubTotals();

private:
    TkvrCustomReport* FRowReport = nullptr;
};

class TkvrDesignRows : public TkvrRowNodes {
public:
    explicit TkvrDesignRows(TkvrSection* ASection = nullptr) : FSection(ASection) {}
    std::string ClassName() const override { return "TkvrDesignRows"; }

    TkvrSection* Section() const { return FSection; }
    TkvrDesignRow* First() const;
    TkvrDesignRow* Last() const;
    TkvrDesignRow* Add();
    TkvrDesignRow* GetByIndex(Integer Index) const;
    TkvrDesignCell* FindName(std::string_view AName) const;
    void EnumByName(TkvrDesignCellList& List, std::string_view AName) const;
    void EnumLauouts(TkvrLayoutList& List) const;
    void ClearSubTotals();

private:
    TkvrSection* FSection;
};

// --- result rows and group references ---------------------------------------------------

// The sum of one column within one group; kept by subclasses.
class TkvrReference : public TkvrLinkNode {
public:
    explicit TkvrReference(TkvrReferencesRow* ARow = nullptr);
    std::string ClassName() const override { return "TkvrReference"; }

    // The column's sum within the group (the leaf's word: a report that
    // opens a group for every record makes millions of references).
    Currency Total() const { return LeafWord<Currency>(); }
    void SetTotal(Currency Value) { SetLeafWord(Value); }

    // The design cell of the column and its layout when the group opened
    // (NewReference); nullptr before. The cells of the column made for the
    // reference point at it for the three.
    TkvrDesignCell* CellDesignCell() const {
        return const_cast<TkvrDesignCell*>(static_cast<const TkvrDesignCell*>(LeafPointer()));
    }
    TkvrLayout* CellLayout() const { return FLayout; }

private:
    friend class TkvrSection;
    // A reference is a leaf: its design cell is its leaf pointer.
    void SetColumn(TkvrDesignCell* ADesignCell, TkvrLayout* ALayout) {
        SetLeafPointer(ADesignCell);
        FLayout = ALayout;
    }
    TkvrLayout* FLayout = nullptr;
};

inline TkvrReference* TkvrCell::Reference() const {
    if (const TkvrReference* reference = BoundReference()) return const_cast<TkvrReference*>(reference);
    return Binding() != nullptr ? Binding()->Reference : nullptr;
}
inline TkvrDesignCell* TkvrCell::DesignCell() const {
    if (const TkvrReference* reference = BoundReference()) return reference->CellDesignCell();
    return Binding() != nullptr ? Binding()->DesignCell : nullptr;
}
inline TkvrLayout* TkvrCell::Layout() const {
    if (const TkvrReference* reference = BoundReference()) return reference->CellLayout();
    return Binding() != nullptr ? Binding()->Layout : nullptr;
}

// The references of one group, one per design cell of the section.
class TkvrReferencesRow : public TkvrRowNode {
public:
    explicit TkvrReferencesRow(TkvrReferencesRows* ARows = nullptr);
    std::string ClassName() const override { return "TkvrReferencesRow"; }
};

class TkvrReferencesRows : public TkvrRowNodes {
public:
    std::string ClassName() const override { return "TkvrReferencesRows"; }
};

// Where a result row was made: its section, design row and group
// references row (see TkvrRow::SetPlace).
struct TkvrRowPlace {
    TkvrSection* Section = nullptr;
    TkvrDesignRow* DesignRow = nullptr;
    TkvrReferencesRow* ReferencesRow = nullptr;
};

// A result row; its children are its cells.
class TkvrRow : public TkvrRowNode {
public:
    explicit TkvrRow(TkvrRowNodes* ARows = nullptr) : TkvrRowNode(ARows) {}
    ~TkvrRow() override;
    std::string ClassName() const override { return "TkvrRow"; }

    TkvrReferencesRow* ReferencesRow() const { return Place().ReferencesRow; }
    void SetReferencesRow(TkvrReferencesRow* Value);
    TkvrDesignRow* DesignRow() const { return Place().DesignRow; }
    void SetDesignRow(TkvrDesignRow* Value);
    TkvrSection* Section() const { return Place().Section; }
    void SetSection(TkvrSection* Value);
    // The three at once. The rows of a report's run made for one design row
    // share one copy of them in the report's pool (kvrLists::PoolIntern),
    // so that the many rows keep one word for the three; a row of the heap
    // owns a copy of its own.
    void SetPlace(const TkvrRowPlace& Value);
    // The row's cells take no part in totals.
    bool Locked() const { return FLocked; }
    // The record's row data: the members its fetch handler set, then "ID",
    // "Locked" and "Index" (shared by the rows of one record; the report owns
    // it). A record whose handler set no members keeps the three on its rows,
    // each of which makes them into row data of its own when first asked; one
    // whose handler set fields only (TkvrFetch::SetField) keeps them in a
    // record its rows share, which makes their row data when first asked.
    TDON_Object* JData() const;
    void SetJData(TDON_Object* Value);
    // The record of fields the row's fetch set, which answers what its row
    // data would without making it; nullptr when the row has row data or
    // its record set nothing of its own (ask JData then).
    const TkvrRecord* Record() const { return FState == rsShared ? FRecord : nullptr; }

    TkvrCell* First() const;
    TkvrCell* Last() const;
    TkvrRow* Next() const;
    TkvrRow* Prior() const;
    // The number members "ID" and "Index" of the row data; 0 when missing,
    // null or not a number.
    Int64 ID() const;
    Integer RowIndex() const;

    // A cell of kvrClasses::DefaultCellClass() in the row; nullptr without one.
    TkvrCell* Add();
    // The cell at that position; nullptr outside the row.
    TkvrCell* GetCellByIndex(Integer Index) const;
    TkvrCell* GetByIndex(Integer Index) const { return GetCellByIndex(Index); }
    // The first cell whose layout's class name, design cell's Name or alias
    // name equals AName (ASCII case ignored).
    TkvrCell* FindCell(std::string_view AName) const;
    // Unless locked: every cell into (out of) its design cell's totals.
    void ScaleCells();
    void DescaleCells();

private:
    friend class TkvrSection;
    // The record's ID and Index kept on the row, its row data made when asked.
    void SetRecord(Int64 AID, Integer AIndex);
    // The record of fields shared by the record's rows.
    void SetRecord(const TkvrRecord* ARecord);
    TDON_Object* MakeRecordData() const;
    // The row data MakeRecordData made for the row freed.
    void ForgetMadeData();

    // Where the row's record lies: in the row data FJData points at (or
    // none), on the row (FRecordID, FRecordIndex; its row data, made when
    // asked, kept apart for the few rows asked: MakeRecordData) or in a
    // shared record of fields (FRecord).
    enum TRecordState : uint8_t { rsData, rsOnRow, rsShared };

    // The row's place (see SetPlace): the address of its copy, with OwnsPlace
    // in the low bit for one the row frees; NoPlace for none.
    static constexpr uintptr_t OwnsPlace = 1;
    static constexpr TkvrRowPlace NoPlace{};
    const TkvrRowPlace& Place() const { return *reinterpret_cast<const TkvrRowPlace*>(FPlace & ~OwnsPlace); }
    void ReleasePlace();
    uintptr_t FPlace = reinterpret_cast<uintptr_t>(&NoPlace);
    union {
        TDON_Object* FJData = nullptr;
        Int64 FRecordID;
        const TkvrRecord* FRecord;
    };
    Integer FRecordIndex = 0;
    bool FLocked = false;
    TRecordState FState = rsData;
};

// The result rows of a report, in the order they were made.
class TkvrRows : public TkvrRowNodes {
public:
    std::string ClassName() const override { return "TkvrRows"; }

    // A new row at the end.
    TkvrRow* Add();
    TkvrRow* First() const;
    TkvrRow* Last() const;
};

// --- sections -----------------------------------------------------------------------------

class TkvrSections : public TkvrLinkNodes {
public:
    explicit TkvrSections(TkvrCustomReport* AReport = nullptr) : FReport(AReport) {}
    std::string ClassName() const override { return "TkvrSections"; }

    TkvrCustomReport* Report() const { return FReport; }
    TkvrSection* First() const;
    TkvrSection* Last() const;

    // A section of that class in this list with those fields (ID 0 takes the
    // class's ordinal); then its Registered().
    TkvrSection* RegisterSection(const std::string& AName, const std::string& ACaption, TkvrSectionClassID AClassID,
                                 Integer AID = 0, TOnFetch AOnFetch = nullptr, TkvrSectionLoopWay ALoopWay = slwAuto);
    // Depth first, pre-order: the first section of that name (ASCII case ignored).
    TkvrSection* Find(std::string_view AName) const;
    // The same at this level only.
    TkvrSection* GetByName(std::string_view AName) const;
    // Depth first: the first design cell whose HasName holds.
    TkvrDesignCell* FindDesignCellName(std::string_view AName) const;
    // Depth first: appends every design cell whose Name or alias equals AName.
    void EnumByName(TkvrDesignCellList& List, std::string_view AName) const;
    // Depth first: appends every layout a design cell shows, each once.
    void EnumLayouts(TkvrLayoutList& List) const;
    // The reference rows of all sections, recursively.
    Integer RefRowsCount() const;
    // Recursively: forgets the rows of the run, frees the reference rows and
    // resets the once-only titles.
    void ClearItems();
    // Recursively frees the design rows.
    void ClearDesignItems();

    // Runs the sections in order, each by its loop way.
    void Loop();
    // Runs the custom-loop sections of this list (a parent's fetch handler
    // calls it on its child sections).
    void CustomLoop();
    // Depth first: page and running-total rows of every section that asks for them.
    void DoAppendPageTotals(TkvrSection* Target);
    // Depth first: report totals rows of every section that asks for them.
    void DoAppendReportTotals(TkvrSection* Target);

protected:
    virtual TkvrSection* DoCreateSection(TkvrSectionClassID AClassID);
    virtual void DoBeginLoop(TkvrSection* /*Section*/) {}
    virtual void DoEndLoop(TkvrSection* /*Section*/) {}

private:
    TkvrCustomReport* LoopReport() const;
    void RunSingle(TkvrSection* Section, TkvrFetch& Fetch);
    void RunMulti(TkvrSection* Section, TkvrFetch& Fetch);
    void RunCustom(TkvrSection* Section);
    // The steps that end each fetch of RunMulti and RunCustom: at the end of
    // the data, the section's detail totals and the end of its fill; then the
    // move to the next record.
    void EndFetch(TkvrSection* Section, TkvrFetch& Fetch, TkvrReferencesRow* Reference, Integer& Counter) const;

    TkvrCustomReport* FReport;
};

class TkvrSection : public TkvrLinkNode {
public:
    TkvrSection(TkvrSections* ASections, TkvrSectionClassID AClassID);
    ~TkvrSection() override;
    std::string ClassName() const override { return "TkvrSection"; }

    TkvrSections* Sections() const { return FSections.get(); }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    std::string Caption() const { return GetCaption(); }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    TkvrDesignRows* DesignRows() const { return FDesignRows.get(); }
    TkvrSectionClassID ClassID() const { return FClassID; }
    const TOnFetch& OnFetch() const { return FOnFetch; }
    void SetOnFetch(TOnFetch Value) { FOnFetch = std::move(Value); }
    TkvrReferencesRows* ReferencesRows() const { return FReferencesRows.get(); }

    bool AppendDetailTotals() const { return FAppendDetailTotals; }
    void SetAppendDetailTotals(bool Value) { FAppendDetailTotals = Value; }
    bool AppendReportTotals() const { return FAppendReportTotals; }
    void SetAppendReportTotals(bool Value) { FAppendReportTotals = Value; }
    bool AppendDetailTitles() const { return FAppendDetailTitles; }
    void SetAppendDetailTitles(bool Value) { FAppendDetailTitles = Value; }
    bool AppendPageTitles() const { return FAppendPageTitles; }
    void SetAppendPageTitles(bool Value) { FAppendPageTitles = Value; }
    bool AppendReportTitles() const { return FAppendReportTitles; }
    void SetAppendReportTitles(bool Value) { FAppendReportTitles = Value; }
    // Saved with the design only when it differs from GetAppendTitlesDefault.
    bool AppendReportTitlesStored() const { return FAppendReportTitles != GetAppendTitlesDefault(); }
    bool AppendPageTotals() const { return FAppendPageTotals; }
    void SetAppendPageTotals(bool Value) { FAppendPageTotals = Value; }
    TkvrSectionLoopWay SectionLoopWay() const { return FSectionLoopWay; }
    void SetSectionLoopWay(TkvrSectionLoopWay Value) { FSectionLoopWay = Value; }
    // SectionLoopWay, where slwAuto means slwMulti for header-details and
    // details sections and slwSingle for the others.
    TkvrSectionLoopWay LoopWay() const;

    // Run state: titles added in this run, the rows made here, the first title row.
    bool HitAppendTitles() const { return FHitAppendTitles; }
    TkvrRowList* Rows() const { return FRows.get(); }
    TkvrRow* TitleRow() const { return FTitleRow; }

    TkvrSection* Next() const;
    TkvrSection* Prior() const;
    TkvrCustomReport* Report() const;
    TkvrSections* ParentSections() const;

    // Opens a group: a new references row with a new reference for every
    // design cell that keeps one (KeepsGroupReference), which becomes the
    // cell's current reference (none for the others). A section whose groups
    // keep no reference and are not told apart (TellsGroupsApart) lets them
    // share its first references row.
    TkvrReferencesRow* NewReference();
    TkvrDesignCell* FindDesignCellName(std::string_view AName) const;
    void ClearSubTotals();
    // Page and report title rows, once per run.
    void AddReportTitles();
    // Detail title rows, when asked for.
    void AddDetailTitles();
    // Asks the handler (or the report) for the next record; its answer.
    TkvrAcceptMode DoFetch(TkvrFetch& Fetch);
    // Makes the rows of one record.
    virtual void FillNow(TkvrFetch& Fetch, Integer Index, TkvrReferencesRow* Reference);

    // Totals rows of this section, appended to Target.
    void DoAppendDetailTotals(TkvrSection* Target);
    void DoAppendPageTotals(TkvrSection* Target);
    void DoAppendToPageTotals(TkvrSection* Target);
    void DoAppendReportTotals(TkvrSection* Target);

protected:
    void Construct() override;
    virtual std::unique_ptr<TkvrDesignRows> DoCreateDesignRows();
    virtual void DoUpdateRowData(TkvrRow* /*Row*/, TDON_Object* /*Data*/) {}
    virtual std::string GetCaption() const { return FCaption; }
    // Bracket a group, for subclasses.
    virtual void DoBeginFill(TkvrReferencesRow* /*Reference*/) {}
    virtual void DoEndFill(TkvrReferencesRow* /*Reference*/) {}
    virtual void Registered() {}
    virtual bool GetAppendTitlesDefault() const { return false; }
    // Whether the rows of one group must be told from those of another by
    // their references row (TkvrRow::ReferencesRow) when the group keeps no
    // reference; here always.
    virtual bool TellsGroupsApart() const { return true; }

private:
    friend class TkvrSections;
    friend class TkvrCustomReport;
    using TValueCellMaker = std::function<std::unique_ptr<TkvrCell>(TkvrDesignCell* DesignCell)>;
    void AddTitles(TkvrSection* Target);
    void AppendTotals(TkvrSection* Target, TkvrSumStringIndex Label, const TValueCellMaker& MakeValueCell);
    void ForgetRun();
    // Every design cell's current reference cleared.
    void ForgetReferences();
    bool ProducedRows() const;

    std::unique_ptr<TkvrSections> FSections;
    std::string FName;
    std::string FCaption;
    Integer FID = 0;
    std::unique_ptr<TkvrDesignRows> FDesignRows;
    TkvrSectionClassID FClassID;
    TOnFetch FOnFetch;
    std::unique_ptr<TkvrReferencesRows> FReferencesRows;
    bool FAppendDetailTotals = false;
    bool FAppendReportTotals = false;
    bool FAppendDetailTitles = false;
    bool FAppendPageTitles = false;
    bool FAppendReportTitles = false;
    TkvrSectionLoopWay FSectionLoopWay = slwAuto;
    bool FAppendPageTotals = false;
    bool FHitAppendTitles = false;
    std::unique_ptr<TkvrRowList> FRows;
    TkvrRow* FTitleRow = nullptr;
};

// --- index, profiler, designer -----------------------------------------------------------

// A view over a report, computed by Build.
class TkvrIndex : public TObject {
public:
    explicit TkvrIndex(TkvrCustomReport* AReport) : FReport(AReport) {}
    std::string ClassName() const override { return "TkvrIndex"; }

    TkvrCustomReport* Report() const { return FReport; }
    // Compute, when there is a report.
    void Build();

protected:
    virtual void Compute(TkvrCustomReport* /*AReport*/) {}

private:
    TkvrCustomReport* FReport;
};

// The report's rows in an array, as they were at the last Build.
class TkvrRowsIndex : public TkvrIndex {
public:
    using TkvrIndex::TkvrIndex;
    std::string ClassName() const override { return "TkvrRowsIndex"; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // nullptr outside the array.
    TkvrRow* Items(Integer Index) const;
    // Takes the rows of the report's Items in their order, as a caller that
    // has just put them in that order knows them, in place of a Build.
    void Assign(std::vector<TkvrRow*> Items) { FItems = std::move(Items); }

protected:
    void Compute(TkvrCustomReport* AReport) override;

private:
    std::vector<TkvrRow*> FItems;
};

// Stores and loads report designs; nothing here, report subclasses do.
class TkvrProfiler : public TObject {
public:
    explicit TkvrProfiler(TkvrCustomReport* AReport) : FReport(AReport) {}
    std::string ClassName() const override { return "TkvrProfiler"; }

    TkvrCustomReport* Report() const { return FReport; }
    virtual void SaveReport() {}
    virtual void LoadReport() {}
    virtual void NewReport(const std::string& /*NewName*/) {}
    virtual void DeleteReport(const std::string& /*AName*/) {}
    virtual void CopyReport(const std::string& /*AName*/, const std::string& /*NewName*/) {}
    // Clears the list, then DoEnumReports.
    void EnumReports(TStrings& List);
    std::unique_ptr<TStringList> EnumReports();

protected:
    virtual void DoEnumReports(TStrings& /*List*/) {}

private:
    TkvrCustomReport* FReport;
};

// The report designer of the system implements it.
class IkvrReportDesigner {
public:
    virtual ~IkvrReportDesigner() = default;
    // Takes the report over.
    virtual void DesignReport(std::unique_ptr<TkvrCustomReport> Report) = 0;
    virtual void UpdateView(TkvrDesignCell* DesignCell) = 0;
    virtual void ProcessDrop(TkvrLayout* Layout) = 0;
};

// --- the report ------------------------------------------------------------------------

class TkvrCustomReport : public TkvInterfacedPersistent {
public:
    TkvrCustomReport() = default;
    ~TkvrCustomReport() override;
    std::string ClassName() const override { return "TkvrCustomReport"; }

    // Makes the parts through the virtual factories, then runs Created().
    void AfterConstruction() override;

    bool Canceled() const { return FCanceled; }
    TRowsData* RowsData() const { return FRowsData.get(); }
    // The memory of the result rows of a run and their cells (Clear starts a new one).
    kvrLists::TNodePool* NodePool() const { return FNodePool.Pool(); }
    TkvrRows* Items() const { return FItems.get(); }
    TkvrSections* Sections() const { return FSections.get(); }
    TkvrGroups* Groups() const { return FGroups.get(); }
    TkvrRowsIndex* RowsIndex() const { return FRowsIndex.get(); }
    TkvrProfiler* Profiler() const { return FProfiler.get(); }
    const std::shared_ptr<IkvrReportDesigner>& Designer() const { return FDesigner; }
    void SetDesigner(std::shared_ptr<IkvrReportDesigner> Value) { FDesigner = std::move(Value); }

    // The standard sections (set by Prepare).
    TkvrSection* HeaderReport() const { return FHeaderReport; }
    TkvrSection* DetailTotals() const { return FDetailTotals; }
    TkvrSection* ReportTotals() const { return FReportTotals; }
    TkvrSection* DetailTitles() const { return FDetailTitles; }
    TkvrSection* ReportTitles() const { return FReportTitles; }
    TkvrSection* HeaderPage() const { return FHeaderPage; }
    TkvrSection* FooterPage() const { return FFooterPage; }
    TkvrSection* FooterReport() const { return FFooterReport; }

    bool DesigningMode() const { return FDesigningMode; }
    // The layouts the design cells show.
    TkvrLayoutList* DesignLayouts() const { return FDesignLayouts.get(); }
    bool Working() const { return FWorking; }
    bool Finished() const { return !FWorking; }

    std::string ReportName() const { return DoGetReportName(); }
    std::string ReportCaption() const { return DoGetReportCaption(); }
    // The row at Index as of the last Finish; nullptr outside.
    TkvrRow* Rows(Integer Index) const;
    // The cell at that row and column; nullptr when missing.
    TkvrCell* Cells(Integer RowIndex, Integer ColIndex) const;

    // Declares sections and layouts, then Load.
    void Prepare();
    // Clears the last result and loads the design through the profiler.
    void Load();
    // Runs the sections and makes the rows (see the source for the steps).
    void Generate();
    // Stops the section loops before their next fetch.
    void Cancel() { FCanceled = true; }
    TkvrSection* FindSection(std::string_view AName) const;
    // A new row for Section in the group of Reference (at the end of Items),
    // made for DesignRow.
    TkvrRow* CreateNewRow(TkvrSection* Section, TkvrReferencesRow* Reference, TkvrDesignRow* DesignRow = nullptr);
    // A new list of the rows to export (all of Items here).
    std::unique_ptr<TkvrRowList> EnumExportRows();

    // Delimited text in UTF-16LE: cells split by ";" (TAB with kvrTAB), rows by
    // CR LF, a text quoted when it holds the separator, a quote or a line break.
    virtual void ExportCSV(TStream& Stream, TkvrExportOptions Options);
    void ExportCSV(const std::string& FileName, TkvrExportOptions Options);
    // A UTF-8 HTML table of the rows' display texts, escaped.
    void ExportHTML(TStream& Stream);
    void ExportHTML(const std::string& FileName);

    // Sets DesigningMode and answers DoCreateReportDesgin.
    std::shared_ptr<IkvrReportDesigner> CreateReportDesgin();
    // Hands the report to a designer; without one the report is freed.
    static void Desgin(std::unique_ptr<TkvrCustomReport> Report);

    // Gives the layout of that name this request handler, replacing any other.
    virtual void RegisterRequest(const std::string& AName, TOnRequest ARequest);
    // Frees the rows, the row data and the sections' run state.
    virtual void Clear();
    // The label of a totals row.
    virtual std::string SumString(TkvrSumStringIndex Index) const;
    // Called for every filled row with Accept True; False drops the row.
    virtual void AcceptNewRow(TkvrRow* /*Row*/, bool& /*Accept*/) {}
    // Called for every kept row; the answer is not used here.
    virtual bool HandleNewRow(TkvrRow* /*Row*/) { return false; }

protected:
    virtual void DoInitSections(TkvrSections* /*ASections*/) {}
    virtual void InitLayouts(TkvrGroups* /*AGroups*/) {}
    virtual void InitRequests() {}
    virtual void Start() {}
    // Builds the row index.
    virtual void Finish();
    virtual void DoPrepare() {}
    virtual TkvrProfilerClass DoGetProfilerClass() const;
    virtual TkvrRow* DoCreateNewRow(TkvrSection* Section);
    virtual std::unique_ptr<TkvrProfiler> DoCreateProfiler();
    virtual std::unique_ptr<TkvrSections> DoCreateSections();
    virtual std::unique_ptr<TkvrGroups> DoCreateGroups();
    virtual std::unique_ptr<TkvrRows> DoCreateItems();
    virtual void DoNewCell(TkvrCell* /*Cell*/) {}
    virtual void DoReportLoaded() {}
    // The class name without its first letter.
    virtual std::string DoGetReportName() const;
    virtual std::string DoGetReportCaption() const { return ReportName(); }
    // The profiler's LoadReport, then DoReportLoaded.
    virtual void DoLoad();
    virtual void DoBeforeStart() {}
    virtual void DoAfterStart() {}
    virtual void DoBeforeLoop() {}
    virtual void DoAfterLoop() {}
    virtual void DoLoopError() {}
    virtual std::shared_ptr<IkvrReportDesigner> DoCreateReportDesgin() { return nullptr; }
    virtual void DoEnumExportRows(TkvrRowList& List);
    virtual void DoUpdateDesignLayouts() {}
    // Asked for a record of a section that has no fetch handler; nothing here.
    virtual void Fetch(TkvrSection* /*Section*/, TkvrFetch& /*AFetch*/) {}

private:
    friend class TkvrSection;
    friend class TkvrSections;
    friend class TkvrLayout;
    friend class TkvrGroups;

    void InitSections();
    void UpdateDesignLayouts();
    void RunLoop();
    TDON_Object* NewRowData();
    // A record of the fetch's fields, ID, Locked and that Index, kept for the run.
    const TkvrRecord* NewRecord(const TkvrFetch& Fetch, Integer Index);
    void NewRecordBlock(TkvrRecordShape& Shape, size_t Most);

    kvrLists::TNodePoolOwner FNodePool;
    bool FCanceled = false;
    std::unique_ptr<TRowsData> FRowsData;
    // The records of fields of the run, their shapes, and their values in
    // blocks that never move (records point into them).
    std::deque<TkvrRecordShape> FRecordShapes;
    TkvrRecordShape* FLastShape = nullptr;
    struct TFreeBlock {
        void operator()(unsigned char* Block) const { std::free(Block); }
    };
    std::vector<std::unique_ptr<unsigned char[], TFreeBlock>> FValueBlocks;
    std::unique_ptr<TkvrRows> FItems;
    std::unique_ptr<TkvrSections> FSections;
    std::unique_ptr<TkvrGroups> FGroups;
    std::unique_ptr<TkvrRowsIndex> FRowsIndex;
    std::unique_ptr<TkvrProfiler> FProfiler;
    std::shared_ptr<IkvrReportDesigner> FDesigner;
    TkvrSection* FHeaderReport = nullptr;
    TkvrSection* FDetailTotals = nullptr;
    TkvrSection* FReportTotals = nullptr;
    TkvrSection* FDetailTitles = nullptr;
    TkvrSection* FReportTitles = nullptr;
    TkvrSection* FHeaderPage = nullptr;
    TkvrSection* FFooterPage = nullptr;
    TkvrSection* FFooterReport = nullptr;
    bool FDesigningMode = false;
    std::unique_ptr<TkvrLayoutList> FDesignLayouts;
    bool FWorking = false;
};

// --- unit routines -------------------------------------------------------------------------

namespace kvrClasses {

// The class of the cells TkvrRow::Add makes; kvrNodes sets it to the text cell.
TkvrCellClass& DefaultCellClass();

// Makes a report of that class, prepares it and hands it to a designer; without
// a designer, or when a step raises, the report is freed (and the error passed on).
void DesignReport(const TkvrCustomReportClass& ReportClass);

// The class references of T.
template <std::derived_from<TkvrCell> T> TkvrCellClass CellClassOf() {
    return []() -> std::unique_ptr<TkvrCell> { return rtl::New<T>(); };
}
template <std::derived_from<TkvrLayout> T> TkvrLayoutClass LayoutClassOf() {
    return []() -> std::unique_ptr<TkvrLayout> { return rtl::New<T>(); };
}
template <std::derived_from<TkvrDesignCell> T> TkvrDesignCellClass DesignCellClassOf() {
    return []() -> std::unique_ptr<TkvrDesignCell> { return rtl::New<T>(); };
}
template <std::derived_from<TkvrCustomReport> T> TkvrCustomReportClass ReportClassOf() {
    return []() -> std::unique_ptr<TkvrCustomReport> { return rtl::New<T>(); };
}
template <std::derived_from<TkvrProfiler> T> TkvrProfilerClass ProfilerClassOf() {
    return [](TkvrCustomReport* Report) -> std::unique_ptr<TkvrProfiler> { return rtl::New<T>(Report); };
}

} // namespace kvrClasses
