#pragma once

// Financial statements ("sheets"): a design is a tree of statement items
// rooted in a TSheetItem, stored as object text in "AccSheets" and computed
// from account balances into statement data (columns of lines).
//
// TSheetsEngine (one per process, SheetsEngine()) keeps the registry of item
// kinds and of their editors, makes items by class name (how a stored design
// is read back: an item of a class not registered is skipped with all that
// is nested in it), loads, saves and deletes designs, copies items to the
// clipboard ("Sheet Item") and pastes them back, and builds the two default
// designs. The item kinds and the computation live beside it: TSheetItem::
// Build prepares every item, computes the tree (each item folding its
// children into its value by their operation) and collects the lines into a
// TSheetData; the account kinds read the account buffers of a
// TAccSheetData, the closing-stock entries and the closing of accounts into
// their final accounts (TAccComputeData).
//
// Statements run on the session's transaction of the accounting agent with
// their values bound; database errors propagate. Main thread; a design is
// never computed from two threads at once.

#include "modules/accounting/agent/vqaClassesBuffers.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "framework/engines/prmVQL.h"
#include "framework/objects/prmClassesRecords.h"
#include "framework/params/pmpClassesBalance.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlPropTables.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IMiscParams;
class TCustomSheetItem;
class TSheetData;
class TSheetElements;
class TSheetItem;
class TvqaDetailReport;

// How an item folds into its parent; the ordinals are stored.
enum TSheetOperation : int { oprNone, oprResult, oprAdd, oprMinus, oprMul, oprDiv };
const TTypeInfo* RttiEnumTypeInfo(TSheetOperation);

// The style of a statement line.
enum TSheetValueStyle : int { svtNormal, svtHeader, svtSubValue };
const TTypeInfo* RttiEnumTypeInfo(TSheetValueStyle);

namespace vqaSheetClasses {
using TParamsPtr = std::shared_ptr<IMiscParams>;

// The colour of an item that sets none, and the grey of header lines.
inline constexpr TColor clSheetNone = 536870911;
inline constexpr TColor clSheetHeader = 15132390;
// The clipboard format of statement items.
inline constexpr const char* sSheetClipFormat = "Sheet Item";
// The name of the sundries account (id 0) of the statement buffers.
inline constexpr const char* sSundries = "المذكورين";

// "" for oprNone, "=", "+", "-", "X", "/".
std::string OperationToText(TSheetOperation vOperation);
} // namespace vqaSheetClasses

// The per-period amounts of an item or a line: the balances of the day, the
// month and the year of the statement's date and of its comparison date.
struct TSheetAmounts {
    Currency Day;
    Currency Month;
    Currency Year;
    Currency AltDay;
    Currency AltMonth;
    Currency AltYear;

    // The amount of that name ("Day" ... "AltYear", case ignored); nullptr for another name.
    Currency* Find(std::string_view vName);
    const Currency* Find(std::string_view vName) const;
    void Inc(const TSheetAmounts& vOther);
    void Clear() { *this = TSheetAmounts(); }
    bool operator==(const TSheetAmounts&) const = default;
};

// ============================================================================
// Statement data
// ============================================================================

// One line of a statement.
class TSheetElement {
public:
    // Appends the line to vList (which owns it).
    TSheetElement(TSheetElements& vList, const std::string& vName, const TBalance& vValue, const TBalance& vAltValue,
                  TColor vFontColor, TColor vBackColor, Integer vIndex, Integer vLevel);

    std::string Name;
    TBalance Value;
    TBalance AltValue;
    TColor FontColor = vqaSheetClasses::clSheetNone;
    TColor BackColor = vqaSheetClasses::clSheetNone;
    Integer Index = 0; // the root's child (the column) the line belongs to
    Integer Level = 0; // depth of the item that made it, 0 for the root's children
    TSheetValueStyle Style = svtNormal;
    bool IsBook = false;
    TSheetAmounts Data;

    // The named amount; 0 for a name that is none of them.
    Currency GetData(std::string_view vName) const;
    void SetData(std::string_view vName, Currency vValue);
};

// One column of lines, in display order.
class TSheetElements {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TSheetElement* Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)).get(); }
    TSheetElement* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    friend class TSheetElement;
    std::vector<std::unique_ptr<TSheetElement>> FItems;
};

// The computed statement: one list per child of the root.
class TSheetData : public TObject {
public:
    std::string ClassName() const override { return "TSheetData"; }

    void Prepare(const vqaSheetClasses::TParamsPtr& vParams) { DoPrepare(vParams); }
    Integer Count() const { return static_cast<Integer>(FLists.size()); }
    TSheetElements* Items(Integer vIndex) const { return FLists.at(static_cast<size_t>(vIndex)).get(); }
    TSheetElements* Add();
    void Clear();
    // The length of the longest list (set by Build).
    Integer MaxCount = 0;

protected:
    virtual void DoPrepare(const vqaSheetClasses::TParamsPtr& /*vParams*/) {}

private:
    std::vector<std::unique_ptr<TSheetElements>> FLists;
};

// The account buffers of a statement.
class TSheetAccBuffer : public TAccBuffer {
public:
    std::string ClassName() const override { return "TSheetAccBuffer"; }
};

class TSheetAccBuffers : public TAccBuffers {
public:
    using TAccBuffers::TAccBuffers;
    // A cache whose load copies the accounts of vChart (borrowed, only
    // while the cache is made) instead of reading them.
    TSheetAccBuffers(const std::shared_ptr<IMiscParams>& vParams, TkvcSQLTransaction* vTransaction,
                     const TAccBuffers* vChart)
        : TAccBuffers(vParams, vTransaction), FChart(vChart) {}
    std::string ClassName() const override { return "TSheetAccBuffers"; }

protected:
    void DoLoadBuffers() override;
    std::unique_ptr<TAccBuffer> CreateAccBuffer() const override { return std::make_unique<TSheetAccBuffer>(); }

private:
    const TAccBuffers* FChart = nullptr;
};

// The statement data of the accounting module: the chart with its balances,
// the closing-stock entries of the period and of the comparison period.
class TAccSheetData : public TSheetData {
public:
    std::string ClassName() const override { return "TAccSheetData"; }

    TAccBuffers* AccBuffers() const { return FAccBuffers.get(); }
    // Takes over a cache the caller filled (Prepare makes its own).
    void SetAccBuffers(std::unique_ptr<TAccBuffers> vBuffers) { FAccBuffers = std::move(vBuffers); }
    // A chart Prepare copies in place of reading the accounts again
    // (borrowed: the caller keeps it while Prepare runs); nullptr reads them.
    // Statements computed once per branch or period share one this way.
    void SetChart(const TAccBuffers* vChart) { FChart = vChart; }
    // The accounts of the chart as Prepare reads them for vParams, with the
    // sundries buffer (id 0) and no balances; the caller owns it.
    static std::unique_ptr<TAccBuffers> LoadChart(const vqaSheetClasses::TParamsPtr& vParams);
    // The parts of the balance query a statement reads: every value type's
    // sums (period, prior, after, exchange) and the calendar balances, none
    // of the first and last dates, held, opening or line-currency sums.
    static vqaClasses::TAccBalanceParts BalanceParts() {
        return {.Dates = false, .Holds = false, .Openings = false, .LineCurrency = false};
    }
    // Loads the accounts' balances in place of Prepare's balance statement
    // (from one statement of several periods); empty: Prepare runs it.
    using TFillBalances = std::function<void(TAccBuffers& vBuffers)>;
    void SetFillBalances(TFillBalances vFill) { FFillBalances = std::move(vFill); }
    TDoubleEntries MatCloseEntries;
    TDoubleEntries AltMatCloseEntries;
    bool CloseAccounts = false;
    bool CalcCostAccounts = false;

protected:
    // The chart over the session's transaction with a sundries buffer (id
    // 0), balances without roll-up, "CloseAccounts", "CalcCostAccounts" and,
    // with the latter, the closing-stock entries up to "ToDate" and up to
    // the day before "FromDate".
    void DoPrepare(const vqaSheetClasses::TParamsPtr& vParams) override;

private:
    std::unique_ptr<TAccBuffers> FAccBuffers;
    const TAccBuffers* FChart = nullptr;
    TFillBalances FFillBalances;
};

// The account settings of the account-based kinds.
struct TAccountSheetOptions {
    Integer AccGroup = 0;
    Integer Account = 0;
    Integer AccRegion = 0;
    Integer AccDealer = 0;
    Integer AccFinal = 0; // 0 none, -2 without a final account, -1 with one, else that final account
    Integer AccFaced = 0; // the final account whose closing value is read
    bool AccAccountsFaced = false;
    Integer AccType = 0; // 0 none, 1 debit, 2 credit
    bool InheriteAccType = false;
    bool ShowEmpty = false;
    bool ShowAllBooks = false;
    bool UseNameOnly = false;
    std::string Descriptors;
    Integer ValueType = 0;  // 0 current, 1 debit, 2 credit, 3 prior, 4 period, 5 real currency, 6 average
    Integer ValuePhase = 0; // 0 after closing, 1 before closing, 2 faced value, 3 closing value
    Integer DscAccName = 0;
};

// The working set of one account computation.
class TAccComputeData : public TObject {
public:
    explicit TAccComputeData(const TAccountSheetOptions& vOptions) : Options(vOptions) {}
    std::string ClassName() const override { return "TAccComputeData"; }

    TDoubleEntries AccCloseEntries;
    TAccountSheetOptions Options;
    TBalanceKeyArray AccItems; // by account id, 0 .. the buffers' highest id

    // Fills AccItems from the data's buffers; the total of the accounts kept.
    TBalance Compute(TAccSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams);

    // The accounts in tree order, parents first; siblings by code (vSortID
    // other than 2) or name (2). Each buffer's Level is its depth.
    static std::vector<TAccBuffer*> TreeOrder(TAccBuffers& vBuffers, Integer vSortID);

private:
    bool Passes(const TAccBuffer& vBuffer) const;
    void RollUp(TAccBuffers& vBuffers, bool vPropagate);

    TKeyArray FAccFilter;
    TKeyArray FDscFilter;
    std::vector<std::vector<TAccBuffer*>> FChildren; // per id, in tree order
    std::vector<TAccBuffer*> FTops;
};

// ============================================================================
// Items
// ============================================================================

// Every statement item: an owning, ordered list of its sub-items.
class TCustomSheetItem : public TVQLItems {
public:
    TCustomSheetItem() = default;
    std::string ClassName() const override { return "TCustomSheetItem"; }
    static const TPropTable Table;

    // --- published
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    const std::string& DebitText() const { return FDebitText; }
    void SetDebitText(const std::string& Value) { FDebitText = Value; }
    const std::string& CreditText() const { return FCreditText; }
    void SetCreditText(const std::string& Value) { FCreditText = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value) { FBackColor = Value; }
    TColor HeaderBackColor() const { return FHeaderBackColor; }
    void SetHeaderBackColor(TColor Value) { FHeaderBackColor = Value; }
    TSheetOperation Operation() const { return FOperation; }
    void SetOperation(TSheetOperation Value) { FOperation = Value; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value) { FExpanded = Value; }
    bool ShowColumns() const { return FShowColumns; }
    void SetShowColumns(bool Value) { FShowColumns = Value; }
    Integer ShowLevel() const { return FShowLevel; }
    void SetShowLevel(Integer Value) { FShowLevel = Value; }
    bool ShowBooks() const { return FShowBooks; }
    void SetShowBooks(bool Value) { FShowBooks = Value; }
    bool InvertValue() const { return FInvertValue; }
    void SetInvertValue(bool Value) { FInvertValue = Value; }
    bool HideValue() const { return FHideValue; }
    void SetHideValue(bool Value) { FHideValue = Value; }
    bool ShowTotal() const { return FShowTotal; }
    void SetShowTotal(bool Value) { FShowTotal = Value; }

    // --- not stored
    // The design's AcshID on a root read from the database, else 0.
    Int64 ID() const { return FID; }
    void SetID(Int64 Value) { FID = Value; }
    virtual TBalance GetValue() const { return FValue; }
    virtual void SetValue(const TBalance& Value) { FValue = Value; }
    virtual TBalance AltValue() const { return FAltValue; }
    virtual void SetAltValue(const TBalance& Value) { FAltValue = Value; }
    TSheetAmounts& Data() { return FData; }
    const TSheetAmounts& Data() const { return FData; }
    // The named amount of Data; 0 for another name.
    Currency GetData(std::string_view vName) const;
    // The engine's caption of the item's class.
    std::string Caption() const;

    Integer ItemCount() const { return Count(); }
    TCustomSheetItem* GetItem(Integer vIndex) const {
        return static_cast<TCustomSheetItem*>(TVQLItems::GetItem(vIndex));
    }
    // The item at vIndex replaced by vItem (owned from now on; the old one freed).
    void SetItem(Integer vIndex, std::unique_ptr<TCustomSheetItem> vItem);
    // Appends a child; answers it borrowed.
    template <std::derived_from<TCustomSheetItem> T> T* AddItem(std::unique_ptr<T> vItem) {
        T* raw = vItem.get();
        Add(std::move(vItem));
        return raw;
    }

    // --- computation
    // With ShowColumns unset, ShowColumns is taken from the parameter of that name.
    void Prepare(const vqaSheetClasses::TParamsPtr& vParams);
    void Compute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) { DoCompute(vData, vParams); }
    void InitData() { DoInitData(); }
    void FreeData() { DoFreeData(); }
    void Collect(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams, Integer vIndex,
                 Integer vLevel) {
        DoCollect(vData, vList, vParams, vIndex, vLevel);
    }
    TSheetOperation ItemOperation() const { return DoGetItemOperation(); }
    // DebitText for a positive balance, CreditText for a negative one, when set; else Name.
    std::string GetValueText(const TBalance& vBalance) const;
    // The line's amounts added to Data.
    void IncDMY(const TSheetElement& vLine);
    // A drill-down hook of the statement reports; nothing here.
    virtual void Explode(TvqaDetailReport* /*vReport*/) {}

    // --- engine services
    // The item with its subtree as object text under "Sheet Item".
    void CopyToClipboard();
    // The engine's editor for this item (level 0 for Edit()).
    bool Edit() { return Edit(0); }
    bool Edit(Integer vLevel);
    std::string AsJsonObject();
    std::string AsJsonArray();

protected:
    virtual void DoCollectItems(TSheetData& /*vData*/, TSheetElements* /*vList*/,
                                const vqaSheetClasses::TParamsPtr& /*vParams*/, Integer /*vIndex*/,
                                Integer /*vLevel*/) {}
    virtual void DoCollect(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                           Integer vIndex, Integer vLevel);
    // Computes every child and folds them into Value and AltValue.
    virtual void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams);
    // Empties the per-computation state (the amounts of Data) of the item and its subtree.
    virtual void DoInitData();
    virtual void DoFreeData();
    virtual TSheetOperation DoGetItemOperation() const { return FOperation; }
    // Children are made through the engine: a class not registered gives nothing.
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

    // A line of the item's own in vList; nothing for a nil list.
    TSheetElement* AddLine(TSheetElements* vList, const std::string& vName, const TBalance& vValue,
                           const TBalance& vAltValue, TColor vFontColor, TColor vBackColor, Integer vIndex,
                           Integer vLevel, TSheetValueStyle vStyle);

private:
    std::string FName;
    std::string FNote;
    std::string FDebitText;
    std::string FCreditText;
    TColor FColor = vqaSheetClasses::clSheetNone;
    TColor FBackColor = vqaSheetClasses::clSheetNone;
    TColor FHeaderBackColor = vqaSheetClasses::clSheetHeader;
    TSheetOperation FOperation = oprAdd;
    bool FExpanded = true;
    bool FShowColumns = false;
    Integer FShowLevel = 0;
    bool FShowBooks = true;
    bool FInvertValue = false;
    bool FHideValue = false;
    bool FShowTotal = false;

    Int64 FID = 0;
    TBalance FValue;
    TBalance FAltValue;
    TSheetAmounts FData;
};

// The root of a design.
class TSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TSheetItem"; }
    static const TPropTable Table;

    // Computes the design into vData: "CurEqu" set to the rate of "Cur",
    // every child's data initialised, the tree computed, the lines
    // collected, MaxCount set; every child's data freed even on failure.
    void Build(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams);
    // The number of children with ShowColumns, else 1.
    Integer ColCount() const { return ShowColumns() ? ItemCount() : 1; }

protected:
    void DoCollect(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams, Integer vIndex,
                   Integer vLevel) override;
};

class TGroupSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TGroupSheetItem"; }
    static const TPropTable Table;
};

// A fixed amount.
class TValueSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TValueSheetItem"; }
    static const TPropTable Table;

    Currency ItemValue() const { return FItemValue; }
    void SetItemValue(Currency Value) { FItemValue = Value; }
    TBalance GetValue() const override { return TBalance(FItemValue); }
    TBalance AltValue() const override { return TBalance(); }

protected:
    void DoCompute(TSheetData& /*vData*/, const vqaSheetClasses::TParamsPtr& /*vParams*/) override {}

private:
    Currency FItemValue;
};

// Receives the plain sum of the signed values of its preceding siblings.
class TSubTotalSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TSubTotalSheetItem"; }
    static const TPropTable Table;

protected:
    TSheetOperation DoGetItemOperation() const override { return oprResult; }
};

// The base of the kinds that read account balances.
class TCustomAccountSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "TCustomAccountSheetItem"; }
    static const TPropTable Table;

    TBalance GetValue() const override { return FItemValue; }
    void SetValue(const TBalance& Value) override { FItemValue = Value; }
    TBalance AltValue() const override { return FAltItemValue; }
    void SetAltValue(const TBalance& Value) override { FAltItemValue = Value; }
    const TAccountSheetOptions& Options() const { return FOptions; }
    TAccountSheetOptions& Options() { return FOptions; }

    // The settings as published properties.
    const std::string& Descriptors() const { return FOptions.Descriptors; }
    void SetDescriptors(const std::string& Value) { FOptions.Descriptors = Value; }
    bool UseNameOnly() const { return FOptions.UseNameOnly; }
    void SetUseNameOnly(bool Value) { FOptions.UseNameOnly = Value; }
    bool ShowEmpty() const { return FOptions.ShowEmpty; }
    void SetShowEmpty(bool Value) { FOptions.ShowEmpty = Value; }
    Integer Account() const { return FOptions.Account; }
    void SetAccount(Integer Value) { FOptions.Account = Value; }
    Integer AccRegion() const { return FOptions.AccRegion; }
    void SetAccRegion(Integer Value) { FOptions.AccRegion = Value; }
    Integer AccGroup() const { return FOptions.AccGroup; }
    void SetAccGroup(Integer Value) { FOptions.AccGroup = Value; }
    Integer AccDealer() const { return FOptions.AccDealer; }
    void SetAccDealer(Integer Value) { FOptions.AccDealer = Value; }
    Integer AccFinal() const { return FOptions.AccFinal; }
    void SetAccFinal(Integer Value) { FOptions.AccFinal = Value; }
    Integer DscAccName() const { return FOptions.DscAccName; }
    void SetDscAccName(Integer Value) { FOptions.DscAccName = Value; }
    Integer AccType() const { return FOptions.AccType; }
    void SetAccType(Integer Value) { FOptions.AccType = Value; }
    bool InheriteAccType() const { return FOptions.InheriteAccType; }
    void SetInheriteAccType(bool Value) { FOptions.InheriteAccType = Value; }
    Integer ValueType() const { return FOptions.ValueType; }
    void SetValueType(Integer Value) { FOptions.ValueType = Value; }
    Integer AccFaced() const { return FOptions.AccFaced; }
    void SetAccFaced(Integer Value) { FOptions.AccFaced = Value; }
    bool AccAccountsFaced() const { return FOptions.AccAccountsFaced; }
    void SetAccAccountsFaced(bool Value) { FOptions.AccAccountsFaced = Value; }
    Integer ValuePhase() const { return FOptions.ValuePhase; }
    void SetValuePhase(Integer Value) { FOptions.ValuePhase = Value; }
    bool ShowAllBooks() const { return FOptions.ShowAllBooks; }
    void SetShowAllBooks(bool Value) { FOptions.ShowAllBooks = Value; }

protected:
    void DoInitData() override;
    void DoFreeData() override {}
    // The statement's buffers; EprmException when the data holds none.
    static TAccBuffers& SheetBuffers(TSheetData& vData);
    // The caption of an account's line: the descriptor's value, else the
    // name (vNameOnly) or code and name.
    static std::string AccCaption(TAccBuffers& vBuffers, const TAccBuffer& vBuffer, Integer vDscAccName,
                                  bool vNameOnly);

    TBalance FItemValue;
    TBalance FAltItemValue;
    TAccountSheetOptions FOptions;
};

// The accounts of the chart, filtered, closed and rolled up.
class TAccountSheetItem : public TCustomAccountSheetItem {
public:
    std::string ClassName() const override { return "TAccountSheetItem"; }
    static const TPropTable Table;

    const TAccComputeData* ComputeData() const { return FComputeData.get(); }
    const TAccComputeData* AltComputeData() const { return FAltComputeData.get(); }

protected:
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;
    void DoCollectItems(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                        Integer vIndex, Integer vLevel) override;

private:
    std::unique_ptr<TAccComputeData> FComputeData;
    std::unique_ptr<TAccComputeData> FAltComputeData;
};

// The accounts that close into one final account (through a chain of final accounts).
class TFinalAccountSheetItem : public TCustomAccountSheetItem {
public:
    std::string ClassName() const override { return "TFinalAccountSheetItem"; }
    static const TPropTable Table;

    Integer FinalAccount() const { return FAccFinal; }
    void SetFinalAccount(Integer Value) { FAccFinal = Value; }
    // One balance per account id; Hit marks the accounts counted.
    const TBalanceArr& AccFinals() const { return FAccFinals; }

protected:
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;
    void DoCollectItems(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                        Integer vIndex, Integer vLevel) override;

private:
    Integer FAccFinal = 0;
    TBalanceArr FAccFinals;
    TKeyArray FAccounts;
};

// The balances of the voucher lines of a document group.
class TAccBakanceSheetItem : public TCustomAccountSheetItem {
public:
    std::string ClassName() const override { return "TAccBakanceSheetItem"; }
    static const TPropTable Table;

    const std::string& MunGroup() const { return FMunGroup; }
    void SetMunGroup(const std::string& Value) { FMunGroup = Value; }

    struct TRow {
        Integer Account = 0;
        Currency Debit;
        Currency Credit;
        TSheetAmounts Amounts;
    };
    const std::vector<TRow>& Rows() const { return FData; }

protected:
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;
    void DoCollectItems(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                        Integer vIndex, Integer vLevel) override;
    void DoInitData() override;

private:
    std::string FMunGroup;
    std::vector<TRow> FData;
};

// The ledgers of accounts summed per counter account.
class TLedgerAccountSheetItem : public TCustomAccountSheetItem {
public:
    std::string ClassName() const override { return "TLedgerAccountSheetItem"; }
    static const TPropTable Table;

    Integer CrossAccount() const { return FCrossAccount; }
    void SetCrossAccount(Integer Value) { FCrossAccount = Value; }
    bool UseAccParent() const { return FUseAccParent; }
    void SetUseAccParent(bool Value) { FUseAccParent = Value; }
    const TBalanceArr& AccLedgers() const { return FAccLedgers; }

protected:
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;
    void DoCollectItems(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                        Integer vIndex, Integer vLevel) override;

private:
    Integer FCrossAccount = 0;
    bool FUseAccParent = false;
    TBalanceArr FAccLedgers;
};

// ============================================================================
// The engine
// ============================================================================

using TSheetItemMaker = std::function<std::unique_ptr<TCustomSheetItem>()>;

// One registered item kind.
class TSheetRegItem {
public:
    TSheetRegItem(std::string vClassName, TSheetItemMaker vMaker);
    // The class name without its first letter.
    std::string Name() const { return FClassName.substr(1); }
    const std::string& ItemClassName() const { return FClassName; }
    // Name through the translation function.
    std::string Caption() const;
    std::unique_ptr<TCustomSheetItem> Create() const { return FMaker(); }

private:
    std::string FClassName;
    TSheetItemMaker FMaker;
};

// An editor of one item kind: shows a dialog for the item at a nesting level,
// writes it back on OK and answers whether the user confirmed.
using TSheetEditorShow = std::function<bool(TCustomSheetItem& Item, Integer Level)>;

// Binds an item class to its editor.
struct TSheetDesign {
    std::string ItemClassName;
    TSheetEditorShow Show;
};

class TSheetsEngine {
public:
    // Registers a kind, appended in order.
    void RegisterItem(const std::string& vClassName, TSheetItemMaker vMaker);
    template <std::derived_from<TCustomSheetItem> T> void RegisterItem() {
        RegisterItem(T().ClassName(), [] { return std::unique_ptr<TCustomSheetItem>(rtl::New<T>()); });
    }
    void RegisterDesign(const std::string& vItemClassName, TSheetEditorShow vShow);

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TSheetRegItem& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }
    // The first kind of exactly that class name; nullptr when none.
    const TSheetRegItem* FindSheetClass(std::string_view vClassName) const;
    // A new root for "TSheetItem", else a new item of the registered kind;
    // nullptr for a name not registered.
    std::unique_ptr<TCustomSheetItem> CreateSheet(std::string_view vClassName) const;
    // The caption of the item's exact class; "" when not registered.
    std::string ItemCaption(const TCustomSheetItem& vItem) const;
    // The editor of the item's exact class; true without one.
    bool Edit(TCustomSheetItem& vItem, Integer vLevel) const;

    // The design of that AcshID; an empty root (ID 0) for 0 or no row.
    std::unique_ptr<TSheetItem> LoadSheet(Int64 vID);
    // Inserts (ID 0) or updates the row of the item's ID; nothing for nullptr.
    void PostSheet(TSheetItem* vItem);
    // Nothing for 0.
    void DeleteSheet(Int64 vID);

    // The item on the clipboard under "Sheet Item"; nullptr when there is
    // none or its root is no statement item.
    std::unique_ptr<TCustomSheetItem> PasteFromClipboard() const;
    // The item read from object text; nullptr when the root is no statement item.
    std::unique_ptr<TCustomSheetItem> ReadSheetText(const std::string& vText) const;

    // The default balance sheet and final account.
    static std::unique_ptr<TSheetItem> CreateSheetBudget();
    static std::unique_ptr<TSheetItem> CreateSheetFinal(Integer vFinalAccount);

private:
    std::vector<std::unique_ptr<TSheetRegItem>> FItems;
    std::vector<TSheetDesign> FDesigner;
};

// The engine of the process, made on first use.
TSheetsEngine& SheetsEngine();

namespace vqaSheetClasses {

// The accounting kinds join the engine (once; later calls do nothing), in
// the order group, value, account, final account, account balance, ledger,
// subtotal. Runs when the accounting agent registers its seeds.
void RegisterSheetItems();

// The closing-stock entries: stock cost summed per material class (its
// closing, final and opening accounts) up to "ToDate" in "Branch"; a
// positive sum moves into the closing account (the class's, else
// "MatAccClose") against the final account (the class's, else
// "MatAccFinal"): into vBuffers' period balances when given (the final
// account's only with vCloseAccounts), and as a double entry with vCalcCost.
void FillAccStockBalances(TAccBuffers* vBuffers, bool vCloseAccounts, bool vCalcCost, TDoubleEntries& vEntries,
                          const TParamsPtr& vParams);

} // namespace vqaSheetClasses
