// Cells, layouts, layout groups, design cells and design rows of the report model.

#include "framework/params/kvrClasses.h"
#include "framework/params/kvrKeptTable.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/kvrNodes.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

// --- cells ------------------------------------------------------------------------

namespace {

// What the few cells that have any keep apart from the cell (see
// TkvrCell::KeptData): an action, a data value set apart from the cell's
// key, an image index, a key that takes more than 32 bits.
struct TKeptValues {
    TkvrCellAction Action;
    bool HasData = false;
    Integer Data = 0;
    Integer ImageIndex = -1;
    Int64 WideKey = 0;
    // The wide key needs no flag of its own: SetKeyWord stores one only for values outside the
    // inline range, so 0 can stand for none.
    bool Empty() const { return !Action && !HasData && ImageIndex == -1 && WideKey == 0; }
};

using TCellKeptValues = kvrLists::TKeptTable<TkvrCell, TKeptValues>;

TCellKeptValues& CellKeptValues() {
    return TCellKeptValues::Instance();
}

// The data value a request gives with the key Key.
Integer KeyData(Int64 Key) {
    // A key outside the range of Integer gives 0 instead of a cut-off number: the key 7 gives 7,
    // while one more than the largest Integer gives 0.
    return Key >= std::numeric_limits<Integer>::min() && Key <= std::numeric_limits<Integer>::max()
               ? static_cast<Integer>(Key)
               : 0;
}

} // namespace

TkvrCell::TkvrCell(TkvrRow* ARow) : TkvrBaseCell(ARow, TLeaf{}) {}

TkvrCell::~TkvrCell() {
    // The entry is found by the cell itself, so it has to go while the cell still exists. The flag
    // spares cells without an entry the lookup.
    if (HasKeptValues()) CellKeptValues().Remove(this);
    ReleaseBinding();
}

void TkvrCell::ReleaseBinding() {
    // Only a binding that Bind made with new carries OwnsBinding. One shared through the pool, or
    // a word that points to a reference, is just forgotten here.
    if ((BindingWord() & OwnsBinding) != 0) delete Binding();
    SetBindingWord(nullptr, 0);
}

void TkvrCell::Created() {
    TkvrBaseCell::Created();
    // Cleared after the base step, so a created cell counts as not null whatever that step left
    // behind.
    SetIsNull(false);
}

TkvrRow* TkvrCell::Row() const {
    return kvrLists::NodeCast<TkvrRow>(TkvrNode::Nodes());
}
TkvrCell* TkvrCell::Next() const {
    return kvrLists::NodeCast<TkvrCell>(TkvrNode::Next());
}
TkvrCell* TkvrCell::Prior() const {
    return kvrLists::NodeCast<TkvrCell>(TkvrNode::Prior());
}

// Ties the cell to its layout, design cell and reference in one word, trying the cheapest form
// first: a pointer to the reference itself, then a binding shared through the pool, then a binding
// of the cell's own on the heap. The flags stored with the pointer tell ReleaseBinding and the
// readers which form it is.
void TkvrCell::Bind(TkvrLayout* ALayout, TkvrDesignCell* ADesignCell, TkvrReference* AReference) {
    const TBinding binding{ALayout, ADesignCell, AReference};
    // Binding the same three again costs nothing. The last test asks for a binding that really
    // exists, so a request for three nullptrs on an unbound cell goes on to the plain exit below.
    if (Layout() == ALayout && DesignCell() == ADesignCell && Reference() == AReference &&
        (Binding() != nullptr || BoundReference() != nullptr))
        return;
    // The old binding goes before the word is overwritten, as an owned one could not be found
    // afterwards.
    ReleaseBinding();
    if (ALayout == nullptr && ADesignCell == nullptr && AReference == nullptr) return;
    // The reference can stand in for a binding only if it names the same layout and design cell,
    // since the cell then reads both through it.
    if (AReference != nullptr && AReference->CellLayout() == ALayout && AReference->CellDesignCell() == ADesignCell) {
        SetBindingWord(AReference, BoundToReference);
        return;
    }
    // The cells of a column share one binding, found by the design cell (or the layout) alone.
    const void* key = ADesignCell != nullptr ? static_cast<const void*>(ADesignCell) : ALayout;
    // The bytes of the binding are what gets shared, and the pool keeps them, so the word carries
    // no owner flag. On nullptr the cell falls back to a binding of its own.
    if (const void* shared = kvrLists::PoolIntern(this, &binding, sizeof binding, key)) {
        SetBindingWord(shared, 0);
        return;
    }
    SetBindingWord(new TBinding(binding), OwnsBinding);
}

std::string TkvrCell::DisplayText() const {
    // A null cell shows nothing, and its design cell is not asked either.
    if (IsNull()) return {};
    std::string text = DoGetDisplayText();
    // The design cell gets the finished text by reference and may change it in place, so it has
    // the last word.
    if (TkvrDesignCell* designCell = DesignCell()) designCell->UpdateCellDisplayText(this, text);
    return text;
}

// The result is a reference, so a cell without an action answers with one static empty action.
// Otherwise it leads into the kept entry and should not be held across a change to the cell's kept
// values.
const TkvrCellAction& TkvrCell::Action() const {
    static const TkvrCellAction none;
    const TkvrCellAction* action =
        HasKeptValues()
            ? CellKeptValues().Read(this, [](const TKeptValues& v) { return v.Action ? &v.Action : nullptr; })
            : nullptr;
    return action != nullptr ? *action : none;
}

void TkvrCell::SetAction(TkvrCellAction Value) {
    // Clearing an action that was never set must not create an entry.
    if (!Value && !HasKeptValues()) return;
    // The result of Change becomes the cell's flag, which the readers test before they go to the
    // table.
    SetHasKept(CellKeptValues().Change(this, [&](TKeptValues& values) { values.Action = std::move(Value); }));
}

// Splits the key over two words of the cell. A value from -2^45 up to 2^45 - 1 stays inline: its
// low 32 bits go to the leaf bits and the rest to the high key bits of the binding word. So
// 4294967301 (2^32 + 5) is held as 5 and 1. A value of 2^45 goes to the table, with WideKeyFlag
// set and the inline bits at 0.
void TkvrCell::SetKeyWord(Int64 Value) {
    constexpr Int64 inlineLimit = Int64(1) << 45;
    const bool wide = Value < -inlineLimit || Value >= inlineLimit;
    // Also runs when a wide key gives way to a narrow one, so the old value is reset to 0 and does
    // not keep the entry alive.
    if (wide || (BindingWord() & WideKeyFlag) != 0)
        SetHasKept(CellKeptValues().Change(this, [&](TKeptValues& values) { values.WideKey = wide ? Value : 0; }));
    const uint64_t bits = wide ? 0 : static_cast<uint64_t>(Value);
    const uintptr_t high = (uintptr_t(bits >> 32) << KeyHighShift) & KeyHighBits;
    // The binding pointer and its owner and reference flags share this word with the key. Only the
    // key's bits and WideKeyFlag are replaced, so a new key leaves the binding as it is.
    SetLeafPointer(reinterpret_cast<const void*>((BindingWord() & ~(KeyHighBits | WideKeyFlag)) | high |
                                                 (wide ? WideKeyFlag : 0)));
    SetLeafBits(static_cast<uint32_t>(bits));
}

Int64 TkvrCell::WideKey() const {
    // Means something only while WideKeyFlag is set; for an inline key the stored value is 0.
    return CellKeptValues().Read(this, [](const TKeptValues& v) { return v.WideKey; });
}

// Sets a key and drops whatever data was set before, in all three places it can be held. KeptData
// then derives the data from the key again: after the key 7 it gives 7.
void TkvrCell::SetRequestKey(Int64 Key) {
    SetKeyWord(Key);
    SetKeyHoldsData(false);
    SetClassFlag(ZeroDataFlag, false);
    if (HasKeptValues()) SetHasKept(CellKeptValues().Change(this, [](TKeptValues& values) { values.HasData = false; }));
}

size_t TkvrCell::KeptCount() {
    return CellKeptValues().Count();
}

// Reads the data in the order of its exceptions: a value kept apart wins, then the mark for 0,
// then the inline word. That word is either the key, whose own value is the data, or the data
// itself when no key is set.
Integer TkvrCell::KeptData() const {
    if (HasKeptValues()) {
        const auto [kept, data] =
            CellKeptValues().Read(this, [](const TKeptValues& v) { return std::pair(v.HasData, v.Data); });
        if (kept) return data;
    }
    // A value held in the key's word is one that fits as well; a key held
    // apart is too wide to give one.
    if (ClassFlag(ZeroDataFlag) || (BindingWord() & WideKeyFlag) != 0) return 0;
    return KeyData(InlineKey());
}

// Picks the cheapest place for the value. Under the key 7, the value 7 needs nothing, 0 sets
// ZeroDataFlag, and 9 goes to the table. With no key, 9 is written to the key's word and marked by
// KeyHoldsData.
void TkvrCell::SetKeptData(Integer Value) {
    // The word holds an old data value here, not a key. It is emptied first, or that value would
    // be taken for the key below.
    if (KeyHoldsData()) {
        // No key is set.
        SetKeyWord(0);
        SetKeyHoldsData(false);
    }
    // The key's own value and 0 are marked on the cell, a value under no key
    // is held in the key's word; any other is kept apart.
    const bool wideKey = (BindingWord() & WideKeyFlag) != 0;
    // A wide key counts as 0 in this comparison, which matches KeptData: without a value kept
    // apart it gives 0 for such a key.
    const Int64 key = wideKey ? 0 : InlineKey();
    const bool fromKey = Value == KeyData(key);
    // A wide key is ruled out although it is compared as 0: writing the value into the word would
    // overwrite the mark that leads to the key.
    const bool underNoKey = !fromKey && !wideKey && key == 0;
    if (underNoKey) {
        SetKeyWord(Value);
        SetKeyHoldsData(true);
    }
    // Set or cleared on every call, so a mark left by an earlier 0 cannot hide the new value.
    SetClassFlag(ZeroDataFlag, !fromKey && Value == 0);
    const bool apart = !fromKey && !underNoKey && Value != 0;
    // An existing entry is updated even when the value is not kept apart: KeptData looks there
    // first and would still return the old one.
    if (!apart && !HasKeptValues()) return;
    SetHasKept(CellKeptValues().Change(this, [&](TKeptValues& values) {
        values.HasData = apart;
        values.Data = apart ? Value : 0;
    }));
}

// Changes the key while the data reads the same as before. With no key and data 9 held in the
// word, the new key 20 takes over the word and 9 moves to the table.
void TkvrCell::SetDataIDKeepingData(Int64 Value) {
    const Integer data = KeptData();
    // Must be cleared before SetKeptData runs, which would otherwise take the new key for a data
    // value and reset it to 0.
    SetKeyHoldsData(false);
    SetKeyWord(Value);
    SetKeptData(data);
}

Integer TkvrCell::KeptImageIndex() const {
    return HasKeptValues() ? CellKeptValues().Read(this, [](const TKeptValues& v) { return v.ImageIndex; }) : -1;
}

void TkvrCell::SetKeptImageIndex(Integer Value) {
    // -1 stands for no image, so setting it on a cell without an entry changes nothing.
    if (Value == -1 && !HasKeptValues()) return;
    SetHasKept(CellKeptValues().Change(this, [&](TKeptValues& values) { values.ImageIndex = Value; }));
}

// Returns whether there was an action to run; it says nothing about how the action went.
bool TkvrCell::ExecuteAction() {
    const TkvrCellAction& action = Action();
    if (!action) return false;
    // A copy: the action may set another on its own cell.
    TkvrCellAction run = action;
    run(this);
    return true;
}

void TkvrCell::Scale() {
    if (TkvrDesignCell* designCell = DesignCell()) designCell->ScaleCell(this);
}

// Joins the texts of two cells with the other cell's text in front: "B" summed with "A" gives "A –
// B". If the other text already contains this one, as "A – B" contains "B", it is taken over as it
// stands. An empty text adds nothing.
void TkvrCell::DoSumCell(const TkvrCell* Cell) {
    const std::string mine = AsString();
    const std::string other = Cell->AsString();
    if (other.empty()) return;
    if (mine.empty() || other.find(mine) != std::string::npos)
        SetAsString(other);
    else
        SetAsString(other + " \u2013 " + mine);
}

// --- layouts ----------------------------------------------------------------------

TkvrLayout::TkvrLayout(TkvrLayouts* ALayouts) : TkvrBaseCell(ALayouts) {}

TkvrLayout* TkvrLayout::Next() const {
    return kvrLists::NodeCast<TkvrLayout>(TkvrNode::Next());
}
TkvrLayout* TkvrLayout::Prior() const {
    return kvrLists::NodeCast<TkvrLayout>(TkvrNode::Prior());
}
TkvrLayouts* TkvrLayout::Layouts() const {
    return kvrLists::NodeCast<TkvrLayouts>(TkvrNode::Nodes());
}
TkvrCustomReport* TkvrLayout::Report() const {
    const TkvrLayouts* layouts = Layouts();
    return layouts != nullptr ? layouts->Report() : nullptr;
}

// This base class makes no cell, which MakeCell turns into an exception. A layout that is to fill
// cells needs a CreateCell of its own.
std::unique_ptr<TkvrCell> TkvrLayout::CreateCell(TkvrRow* /*Row*/) {
    return nullptr;
}

void TkvrLayout::DoRequest(TkvrCell* Cell) {
    if (FOnRequest) FOnRequest(Cell);
}

std::unique_ptr<TkvrCell> TkvrLayout::MakeCell(TkvrRow* Row) {
    std::unique_ptr<TkvrCell> cell = CreateCell(Row);
    if (cell == nullptr) throw Exception("Error Creating Cell for " + Name());
    return cell;
}

namespace {

// The report of a layout, found as TkvrLayout::Report finds it: through the
// layout's list and that list's groups. A report fills a cell of one of a few
// layouts for every row, and the two checked casts of that walk cost a
// fifth of filling a cell; so the walk last made on the thread is kept, each
// node with its class: a list and groups at the same places, of the same
// classes, are cast the same way.
TkvrCustomReport* ReportOfLayout(const TkvrLayout* Layout) {
    struct TWalk {
        const TkvrNode* Layouts = nullptr;
        const std::type_info* LayoutsType = nullptr;
        const TkvrNode* Groups = nullptr;
        const std::type_info* GroupsType = nullptr;
        const TkvrGroups* GroupsCast = nullptr; // nullptr: the groups are no TkvrGroups
    };
    // Kept per thread, so no lock is needed. The initial-exec model reads the variable at a fixed
    // offset from the thread pointer without a call; a shared library that uses it needs room in
    // the static TLS block when it is loaded at run time.
    __attribute__((tls_model("initial-exec"))) thread_local TWalk last;
    const TkvrNode* layouts = Layout->TkvrNode::Nodes();
    if (layouts == nullptr) return nullptr;
    // The address alone is not enough, as a new node of another class may sit where an old one was
    // freed. If the type_info addresses differ, the worst result is a miss and the full walk
    // below.
    if (layouts == last.Layouts && &typeid(*layouts) == last.LayoutsType) {
        // The parent is read from the list every time, so a list that was moved to other groups is
        // not answered with the old ones. The report itself is not kept either, but asked of the
        // groups.
        const TkvrNode* groups = layouts->TkvrNode::Nodes();
        if (groups == nullptr) return nullptr;
        if (groups == last.Groups && &typeid(*groups) == last.GroupsType)
            return last.GroupsCast != nullptr ? last.GroupsCast->Report() : nullptr;
    }
    const TkvrLayouts* list = Layout->Layouts();
    const TkvrGroups* groups = list != nullptr ? list->Groups() : nullptr;
    // Remembered only when both nodes exist, since typeid of a null node would throw. Groups that
    // fail the cast are remembered too, with GroupsCast as nullptr.
    if (list != nullptr && list->TkvrNode::Nodes() != nullptr) {
        last = {layouts, &typeid(*layouts), list->TkvrNode::Nodes(), &typeid(*list->TkvrNode::Nodes()), groups};
    }
    return groups != nullptr ? groups->Report() : nullptr;
}

} // namespace

// The handler runs first, so DoNewCell gets a cell that is already filled. Without a design cell,
// as when a layout is read as a value, the report is not told.
void TkvrLayout::FillCell(TkvrCell* Cell, TkvrDesignCell* ADesignCell) {
    DoRequest(Cell);
    if (ADesignCell == nullptr) return;
    TkvrCustomReport* report = ReportOfLayout(this);
    // A layout that reaches no report through its groups falls back on the report that holds the
    // design cell.
    if (report == nullptr) report = ADesignCell->Report();
    if (report != nullptr) report->DoNewCell(Cell);
}

// Gives "[Name] message", with the design cell's display text and a carriage return in front if
// there is a design cell.
std::string TkvrLayout::RequestError(const TkvrDesignCell* ADesignCell, const char* Message) const {
    std::string text = "[" + Name() + "] " + Message;
    return ADesignCell != nullptr ? ADesignCell->DisplayText() + "\r" + text : text;
}

namespace {

// Rethrows the error being handled with the message Rename gives. An error of
// the system goes on as the same object, so callers still catch it by its
// class; another standard error becomes an Exception; anything else goes on
// unchanged.
template <class TRename> [[noreturn]] void RethrowRenamed(TRename&& Rename) {
    // Throwing again inside a try sorts the current error by its class. This works only while a
    // catch block is active; without one, the bare throw ends the program.
    try {
        throw;
    } catch (Exception& e) {
        // Caught by reference and passed on with a bare throw, so the object keeps its own class
        // and just its message changes.
        e.SetMessage(Rename(e.Message().c_str()));
        throw;
    } catch (const std::exception& e) {
        throw Exception(Rename(e.what()));
    }
}

} // namespace

// Makes a cell, gives it to the row, binds it and then has it filled. The row owns the result, so
// the caller must not delete it.
TkvrCell* TkvrLayout::NewCell(TkvrDesignCell* ADesignCell, TkvrRow* Row) {
    if (Row == nullptr) throw EArgumentNilException("A cell of layout " + Name() + " needs a row");
    std::unique_ptr<TkvrCell> made;
    {
        // A cell lives in the pool of its row (none for a row of the heap).
        const kvrLists::TNodePoolScope pool(Row->Pool());
        made = MakeCell(Row);
    }
    // The row takes the cell before the request runs, so the handler can already reach the row and
    // its other cells.
    TkvrCell* cell = Row->Adopt(std::move(made));
    // The cell's binding and the value its request sets may keep their bytes in the pool of the row.
    const kvrLists::TPoolBytesScope values(Row->Pool());
    // Bound before it is filled, because the handler and the report may ask the cell for its
    // layout or design cell.
    cell->Bind(this, ADesignCell, ADesignCell != nullptr ? ADesignCell->Reference() : nullptr);
    try {
        FillCell(cell, ADesignCell);
    } catch (...) {
        Row->Remove(cell); // no half-made cell stays in the row
        RethrowRenamed([&](const char* Message) { return RequestError(ADesignCell, Message); });
    }
    return cell;
}

// Makes a cell that belongs to no row and is owned by the caller. If filling it fails, the
// unique_ptr frees it, so there is nothing to remove here.
std::unique_ptr<TkvrCell> TkvrLayout::NewCell(TkvrDesignCell* ADesignCell) {
    std::unique_ptr<TkvrCell> cell = MakeCell(nullptr);
    cell->Bind(this, ADesignCell, ADesignCell != nullptr ? ADesignCell->Reference() : nullptr);
    try {
        FillCell(cell.get(), ADesignCell);
    } catch (...) {
        RethrowRenamed([&](const char* Message) { return RequestError(ADesignCell, Message); });
    }
    return cell;
}

// A layout read as a value asks its handler for a cell of its own; the layout
// is not changed by that, the handler only fills the new cell.
std::unique_ptr<TkvrCell> TkvrLayout::RequestedCell() const {
    return const_cast<TkvrLayout*>(this)->NewCell(nullptr);
}

// Each of these reads makes a new temporary cell and runs the handler again, so reading two values
// costs two requests. A layout whose CreateCell returns nullptr makes them throw.
bool TkvrLayout::GetAsBoolean() const {
    return RequestedCell()->AsBoolean();
}
Currency TkvrLayout::GetAsCurrency() const {
    return RequestedCell()->AsCurrency();
}
TDateTime TkvrLayout::GetAsDateTime() const {
    return RequestedCell()->AsDateTime();
}
double TkvrLayout::GetAsDouble() const {
    return RequestedCell()->AsDouble();
}
Integer TkvrLayout::GetAsInteger() const {
    return RequestedCell()->AsInteger();
}
std::string TkvrLayout::GetAsString() const {
    return RequestedCell()->AsString();
}
Variant TkvrLayout::GetAsVariant() const {
    return RequestedCell()->AsVariant();
}
Integer TkvrLayout::GetAsData() const {
    return RequestedCell()->AsData();
}

std::string TkvrLayout::DisplayText() const {
    return FTitle.empty() ? Name() : FTitle;
}

TkvrDesignCell* TkvrLayout::DoCreateDesignCell(TkvrDesignRow* Row) {
    return kvrLists::NewIn<TkvrDesignCell>(Row);
}

TkvrDesignCell* TkvrLayout::CreateDesignCell(TkvrDesignRow* Row, bool Init) {
    TkvrDesignCell* designCell = DoCreateDesignCell(Row);
    // The layout is set before the name, because SetName looks for a layout by name when there is
    // none and could find a namesake in another group.
    designCell->SetLayout(this);
    designCell->SetName(Name());
    if (Init) InitDesignCell(designCell);
    return designCell;
}

// --- layout groups ----------------------------------------------------------------

TkvrLayouts::TkvrLayouts(TkvrGroups* AGroups) : TkvrLinkNodes(AGroups) {}

TkvrLayout* TkvrLayouts::First() const {
    return kvrLists::NodeCast<TkvrLayout>(TkvrNode::First());
}
TkvrLayout* TkvrLayouts::Last() const {
    return kvrLists::NodeCast<TkvrLayout>(TkvrNode::Last());
}
TkvrLayouts* TkvrLayouts::Next() const {
    return kvrLists::NodeCast<TkvrLayouts>(TkvrNode::Next());
}
TkvrLayouts* TkvrLayouts::Prior() const {
    return kvrLists::NodeCast<TkvrLayouts>(TkvrNode::Prior());
}
TkvrGroups* TkvrLayouts::Groups() const {
    return kvrLists::NodeCast<TkvrGroups>(TkvrNode::Nodes());
}
TkvrCustomReport* TkvrLayouts::Report() const {
    const TkvrGroups* groups = Groups();
    return groups != nullptr ? groups->Report() : nullptr;
}

TkvrLayout* TkvrLayouts::Add() {
    return kvrLists::NewIn<TkvrLayout>(this);
}

// Creates a layout through the given class, which the list then owns, and fills in its fields. The
// name is not checked for duplicates; Find returns the first match in list order.
TkvrLayout* TkvrLayouts::CreateLayout(const TkvrLayoutClass& LayoutClass, const std::string& AName, TOnRequest ARequest,
                                      Integer ANumber, Integer ATag, TkvrSectionClassIDs AIncludeSections,
                                      TkvrSectionClassIDs AExcludeSections) {
    if (!LayoutClass) throw EArgumentNilException("No layout class for " + AName);
    TkvrLayout* layout = Adopt(LayoutClass());
    layout->FName = AName;
    layout->FOnRequest = std::move(ARequest);
    layout->FNumber = ANumber;
    layout->FTag = ATag;
    layout->FIncludeSections = AIncludeSections;
    layout->FExcludeSections = AExcludeSections;
    return layout;
}

TkvrLayout* TkvrLayouts::Find(std::string_view AName) const {
    // Layouts made by Add may have no name yet, and an empty search must not find one of them.
    if (AName.empty()) return nullptr;
    for (TkvrLayout* layout = First(); layout != nullptr; layout = layout->Next())
        if (rtl::SameText(layout->Name(), AName)) return layout;
    return nullptr;
}

TkvrLayouts* TkvrGroups::First() const {
    return kvrLists::NodeCast<TkvrLayouts>(TkvrNode::First());
}
TkvrLayouts* TkvrGroups::Last() const {
    return kvrLists::NodeCast<TkvrLayouts>(TkvrNode::Last());
}

TkvrLayouts* TkvrGroups::Add() {
    return kvrLists::NewIn<TkvrLayouts>(this);
}

TkvrLayouts* TkvrGroups::Find(std::string_view AName) const {
    if (AName.empty()) return nullptr;
    for (TkvrLayouts* group = First(); group != nullptr; group = group->Next())
        if (rtl::SameText(group->Name(), AName)) return group;
    return nullptr;
}

// Uses the first group of that name or adds one. Since Find matches nothing for an empty name,
// each call with an empty GroupName starts a new group.
TkvrLayout* TkvrGroups::CreateLayout(const std::string& GroupName, const TkvrLayoutClass& LayoutClass,
                                     const std::string& AName, TOnRequest ARequest, const std::string& ATitle,
                                     Integer ANumber, Integer ATag, TkvrSectionClassIDs AIncludeSections,
                                     TkvrSectionClassIDs AExcludeSections) {
    TkvrLayouts* group = Find(GroupName);
    if (group == nullptr) {
        group = Add();
        group->SetName(GroupName);
    }
    TkvrLayout* layout =
        group->CreateLayout(LayoutClass, AName, std::move(ARequest), ANumber, ATag, AIncludeSections, AExcludeSections);
    layout->SetTitle(ATitle);
    return layout;
}

// Supplies a handler only where there is none: a layout that has one keeps it, and an unknown name
// is ignored.
void TkvrGroups::CreateRequest(const std::string& AName, TOnRequest ARequest) {
    TkvrLayout* layout = FindLayout(AName);
    if (layout != nullptr && !layout->OnRequest()) layout->SetOnRequest(std::move(ARequest));
}

void TkvrGroups::DoInitLayouts() {
    if (FReport != nullptr) FReport->InitLayouts(this);
}

std::unique_ptr<TkvrLayoutList> TkvrGroups::EnumLayouts() const {
    auto list = rtl::New<TkvrLayoutList>();
    for (TkvrLayouts* group = First(); group != nullptr; group = group->Next())
        for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next())
            list->Add(layout);
    return list;
}

// Goes through the groups in order and accepts a layout's name or its name followed by its number:
// "Sum2" finds the layout "Sum" with Number 2. Both forms are tried on one layout before the next,
// so that layout wins over a later one named "Sum2". A dot in the searched name turns the numbered
// form off.
TkvrLayout* TkvrGroups::FindLayout(std::string_view AName) const {
    if (AName.empty()) return nullptr;
    const bool numbered = AName.find('.') == std::string_view::npos;
    for (TkvrLayouts* group = First(); group != nullptr; group = group->Next())
        for (TkvrLayout* layout = group->First(); layout != nullptr; layout = layout->Next()) {
            const std::string name = layout->Name();
            if (rtl::SameText(name, AName)) return layout;
            if (numbered && rtl::SameText(name + rtl::IntToStr(layout->Number()), AName)) return layout;
        }
    return nullptr;
}

TkvrLayout* TkvrLayoutList::FindLayout(Integer Number, Integer Data) const {
    for (TkvrLayout* layout : *this)
        if (layout->Number() == Number && layout->Data() == Data) return layout;
    return nullptr;
}

TkvrLayout* TkvrLayoutList::FindLayout(Integer Number, const std::string& Guid) const {
    for (TkvrLayout* layout : *this)
        if (layout->Number() == Number && layout->Guid() == Guid) return layout;
    return nullptr;
}

// --- totals -----------------------------------------------------------------------

void TkvrTotal::Add(Currency Amount) {
    // The first Currency amount turns the total into an exact one. If 1.5 was summed as a double
    // before and 2.25 comes now, FMoney starts at 1.5 and ends at 3.75.
    if (!FExact) {
        // The first amount of a money column: what was summed before joins exactly once.
        FMoney = FValue == 0 ? Currency() : Currency(FValue);
        FExact = true;
    }
    // Value reads an exact total from the amount: the double is not kept up.
    FMoney += Amount;
}

// An exact total stays exact when it is set, so after a reset to 0 it goes on summing in Currency.
void TkvrTotal::Set(double Value) {
    FValue = Value;
    if (FExact) FMoney = Currency(Value);
}

// --- design cells -----------------------------------------------------------------

TkvrDesignCell::TkvrDesignCell(TkvrDesignRow* ARow) : TkvrLinkNode(ARow) {}

TkvrDesignCell* TkvrDesignCell::Next() const {
    return kvrLists::NodeCast<TkvrDesignCell>(TkvrNode::Next());
}
TkvrDesignCell* TkvrDesignCell::Prior() const {
    return kvrLists::NodeCast<TkvrDesignCell>(TkvrNode::Prior());
}
TkvrDesignRow* TkvrDesignCell::Row() const {
    return kvrLists::NodeCast<TkvrDesignRow>(TkvrNode::Nodes());
}
TkvrSection* TkvrDesignCell::Section() const {
    const TkvrDesignRow* row = Row();
    return row != nullptr ? row->Section() : nullptr;
}
TkvrCustomReport* TkvrDesignCell::Report() const {
    const TkvrDesignRow* row = Row();
    return row != nullptr ? row->Report() : nullptr;
}

// The name also looks up the layout, but only for a cell that has none; a later name does not
// replace it. The lookup needs the cell to be in a row that reaches a report with groups.
void TkvrDesignCell::SetName(const std::string& Value) {
    if (Value == FName) return;
    FName = Value;
    if (FLayout != nullptr) return;
    if (const TkvrCustomReport* report = Report(); report != nullptr && report->Groups() != nullptr)
        FLayout = report->Groups()->FindLayout(Value);
}

// The four totals take the same amounts but are held apart because they are reset apart:
// ClearSubTotals, for one, touches just the subtotal.
void TkvrDesignCell::AddToTotals(double Value) {
    FSubTotal.Add(Value);
    FTotal.Add(Value);
    FPageTotal.Add(Value);
    FToPageTotal.Add(Value);
}

// Chosen by the type of the argument; it switches all four totals to exact summing.
void TkvrDesignCell::AddToTotals(Currency Amount) {
    FSubTotal.Add(Amount);
    FTotal.Add(Amount);
    FPageTotal.Add(Amount);
    FToPageTotal.Add(Amount);
}

void TkvrDesignCell::ClearRunFigures() {
    // Assigning a new TkvrTotal also drops the exact state, unlike Set(0), which keeps it.
    FPageTotal = FSubTotal = FToPageTotal = FTotal = TkvrTotal();
    FSelectedTotal = FMinValue = FMaxValue = 0;
    FCount = 0;
}

std::string TkvrDesignCell::AliasName() const {
    if (!FAlias.empty()) return FAlias;
    return FLayout != nullptr ? FLayout->Name() : std::string();
}

// DoHasName gets the result by reference and can turn it either way, so a cell may answer to names
// that neither its own name nor its alias shows.
bool TkvrDesignCell::HasName(std::string_view AName) const {
    bool result = rtl::SameText(FName, AName) || rtl::SameText(AliasName(), AName);
    DoHasName(AName, result);
    return result;
}

// A locked design cell neither scales nor counts. Without a layout the cell is still counted. The
// layout is called before FCount changes, so it sees the count without this cell.
void TkvrDesignCell::ScaleCell(TkvrCell* Cell) {
    if (Locked()) return;
    if (FLayout != nullptr) FLayout->ScaleCell(Cell, false);
    ++FCount;
}

// Takes back one ScaleCell. The lock must be the same for both calls, or FCount no longer matches
// the cells that were scaled.
void TkvrDesignCell::DescaleCell(TkvrCell* Cell) {
    if (Locked()) return;
    if (FLayout != nullptr) FLayout->ScaleCell(Cell, true);
    --FCount;
}

TkvrCellClass TkvrDesignCell::CurrencyCellClass() const {
    return kvrClasses::CellClassOf<TkvrCurrencyReportCell>();
}

void TkvrDesignCell::AssignTo(TkvInterfacedPersistent* Dest) const {
    auto* other = dynamic_cast<TkvrDesignCell*>(Dest);
    if (other == nullptr) {
        TkvrLinkNode::AssignTo(Dest);
        return;
    }
    // Only these three settings are copied; the name, the layout and the totals of the target stay
    // as they are.
    other->FWidth = FWidth;
    other->FNumber = FNumber;
    other->FAppendTotals = FAppendTotals;
}

// --- design rows ------------------------------------------------------------------

TkvrDesignRow::TkvrDesignRow(TkvrDesignRows* ARows) : TkvrRowNode(ARows) {}

TkvrDesignCell* TkvrDesignRow::First() const {
    return kvrLists::NodeCast<TkvrDesignCell>(TkvrNode::First());
}
TkvrDesignCell* TkvrDesignRow::Last() const {
    return kvrLists::NodeCast<TkvrDesignCell>(TkvrNode::Last());
}
TkvrDesignRow* TkvrDesignRow::Next() const {
    return kvrLists::NodeCast<TkvrDesignRow>(TkvrNode::Next());
}
TkvrDesignRow* TkvrDesignRow::Prior() const {
    return kvrLists::NodeCast<TkvrDesignRow>(TkvrNode::Prior());
}
TkvrDesignRows* TkvrDesignRow::DesignRows() const {
    return kvrLists::NodeCast<TkvrDesignRows>(TkvrNode::Nodes());
}
TkvrSection* TkvrDesignRow::Section() const {
    const TkvrDesignRows* rows = DesignRows();
    return rows != nullptr ? rows->Section() : nullptr;
}
TkvrCustomReport* TkvrDesignRow::Report() const {
    // A report set on the row itself comes before the one found through its section, so a row
    // outside any section can have one too.
    if (FRowReport != nullptr) return FRowReport;
    const TkvrSection* section = Section();
    return section != nullptr ? section->Report() : nullptr;
}

TkvrDesignCell* TkvrDesignRow::Add() {
    return kvrLists::NewIn<TkvrDesignCell>(this);
}

Integer TkvrDesignRow::SumWidth() const {
    // Counted in 64 bits: a row of many wide cells ends at the largest Integer.
    Int64 sum = 0;
    // The limit is applied after each cell, not once at the end, so the running sum never passes
    // the largest Integer.
    for (const TkvrDesignCell* cell = First(); cell != nullptr; cell = cell->Next())
        sum = std::min<Int64>(sum + cell->Width(), std::numeric_limits<Integer>::max());
    return static_cast<Integer>(sum);
}

TkvrDesignCell* TkvrDesignRow::FindName(std::string_view AName) const {
    for (TkvrDesignCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (cell->HasName(AName)) return cell;
    return nullptr;
}

// Compares the name and the alias directly and does not ask DoHasName, so FindName may find a cell
// that is not listed here. Matches are added to what the list already holds.
void TkvrDesignRow::EnumByName(TkvrDesignCellList& List, std::string_view AName) const {
    for (TkvrDesignCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (rtl::SameText(cell->Name(), AName) || rtl::SameText(cell->AliasName(), AName)) List.Add(cell);
}

void TkvrDesignRow::EnumLayouts(TkvrLayoutList& List) const {
    // A layout used by several cells is listed once. As the check covers the whole list, this also
    // holds across rows when EnumLauouts passes the same list on.
    for (const TkvrDesignCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (cell->Layout() != nullptr && List.IndexOf(cell->Layout()) < 0) List.Add(cell->Layout());
}

void TkvrDesignRow::ClearSubTotals() {
    for (TkvrDesignCell* cell = First(); cell != nullptr; cell = cell->Next())
        cell->SetSubTotal(0);
}

TkvrDesignRow* TkvrDesignRows::First() const {
    return kvrLists::NodeCast<TkvrDesignRow>(TkvrNode::First());
}
TkvrDesignRow* TkvrDesignRows::Last() const {
    return kvrLists::NodeCast<TkvrDesignRow>(TkvrNode::Last());
}
TkvrDesignRow* TkvrDesignRows::Add() {
    return kvrLists::NewIn<TkvrDesignRow>(this);
}
TkvrDesignRow* TkvrDesignRows::GetByIndex(Integer Index) const {
    // A node that is not a TkvrDesignRow gives nullptr, so callers have to check the result.
    return dynamic_cast<TkvrDesignRow*>(TkvrRowNodes::GetByIndex(Index));
}

// The first match in row order wins, and within a row the first cell.
TkvrDesignCell* TkvrDesignRows::FindName(std::string_view AName) const {
    for (const TkvrDesignRow* row = First(); row != nullptr; row = row->Next())
        if (TkvrDesignCell* cell = row->FindName(AName)) return cell;
    return nullptr;
}

void TkvrDesignRows::EnumByName(TkvrDesignCellList& List, std::string_view AName) const {
    for (const TkvrDesignRow* row = First(); row != nullptr; row = row->Next())
        row->EnumByName(List, AName);
}

void TkvrDesignRows::EnumLauouts(TkvrLayoutList& List) const {
    for (const TkvrDesignRow* row = First(); row != nullptr; row = row->Next())
        row->EnumLayouts(List);
}

void TkvrDesignRows::ClearSubTotals() {
    for (TkvrDesignRow* row = First(); row != nullptr; row = row->Next())
        row->ClearSubTotals();
}
