// The fetch record, result rows, group references and sections with their loops.

#include "framework/params/kvrClasses.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/kvrNodes.h"

#include "platform/rtl/rtlUnicode.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Frees a row made for a report: rows hang in a list that owns them.
void FreeRow(TkvrRow* Row) {
    // A row that hangs in no list, or in one that is not a TkvrNodes, is left as it is. The
    // section methods call this before the row reaches FRows, so that list is left with no pointer
    // to a freed row.
    if (auto* owner = dynamic_cast<TkvrNodes*>(Row->TkvrNode::Nodes())) owner->Remove(Row);
}

// A whole number member of a row's data; nothing when missing, null or not a
// number (or a number outside the Int64 range).
bool NumberMember(const TDON_Object* Data, std::string_view Name, Int64& Value) {
    if (Data == nullptr) return false;
    // The cast gives null both for a missing member and for one of another kind, so a single test
    // covers both.
    const auto* number = dynamic_cast<const TDON_Number*>(Data->FindItem(Name));
    if (number == nullptr) return false;
    // An exact integer goes past 2^53, where a double no longer holds every id.
    if (number->HasExactInteger()) {
        Value = number->ExactInteger();
        return true;
    }
    // The fraction is cut toward zero: 7.9 gives 7 and -7.9 gives -7. The upper bound is excluded
    // because 2^63 is itself a double and does not fit an Int64, while -2^63 fits. Casting a value
    // outside these bounds would be undefined.
    const double whole = std::trunc(number->Value());
    if (!std::isfinite(whole) || whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) return false;
    Value = static_cast<Int64>(whole);
    return true;
}

} // namespace

// --- the fetch record ---------------------------------------------------------------

void TkvrFetch::Reset() {
    // AcceptMode and FetchMode are left alone, so DoFetch can call this between two records
    // without losing the state of the loop. Data is only let go here, not freed.
    ID = 0;
    Locked = false;
    Data = nullptr;
    FFields.clear();
}

namespace {

// Whether the field's name is Name: the same literal, or the same text,
// read no further than the first byte that differs (a name's length is
// taken only once its bytes match).
// Names mostly differ in their first byte, which is read without a call.
bool IsNamed(const char* FieldName, const char* Name) {
    return FieldName == Name || (FieldName[0] == Name[0] && std::strcmp(FieldName, Name) == 0);
}
bool IsNamed(const char* FieldName, std::string_view Name) {
    // An empty view has no first byte to read and may hold a null pointer, so it is settled before
    // the comparison below.
    if (Name.empty()) return FieldName[0] == '\0';
    // A view need not end in a zero byte, hence the bounded comparison. The length check turns
    // away longer names: a field "IDX" matches "ID" in its first two bytes, but its length is 3,
    // not 2.
    return FieldName[0] == Name[0] && std::strncmp(FieldName, Name.data(), Name.size()) == 0 &&
           std::strlen(FieldName) == Name.size();
}

} // namespace

// A name put twice keeps its first position and takes the later value and kind, so field names
// stay distinct within a record. Only the pointer to the name is kept, so its text must outlive
// the fields.
void TkvrFetch::PutField(const char* Name, Int64 Value, TkvrField::TKind Kind) {
    for (TkvrField& field : FFields)
        if (IsNamed(field.Name, Name)) {
            field.Value = Value;
            field.Kind = Kind;
            return;
        }
    FFields.push_back({Name, Value, Kind});
}

// The pointer leads into FFields: Reset and Clear end its life, and a further PutField may do so
// too. A caller that needs the field for longer must copy it.
const TkvrField* TkvrFetch::FindField(std::string_view Name) const {
    for (const TkvrField& field : FFields)
        if (IsNamed(field.Name, Name)) return &field;
    return nullptr;
}

// This is the state a loop must start from: with acmEof left over it would not fetch at all, and
// without fmFirst the first Step would not begin at 0.
void TkvrFetch::Clear() {
    AcceptMode = acmAccept;
    FetchMode = fmFirst;
    Reset();
}

// The value Index had before the first fetch is ignored, so a handler need not set it. Once
// EndFetch has turned FetchMode to fmNext, each call adds one: 0, 1, 2 and so on.
void TkvrFetch::Step(Integer& Index) const {
    Index = FetchMode == fmFirst ? 0 : Index + 1;
}

void TkvrFetch::Step(Int64& Index) const {
    Index = FetchMode == fmFirst ? 0 : Index + 1;
}

// With Count 3 the calls give 0, 1 and 2 with true, then 3 with false and acmEof. With Count 0 the
// very first call ends the loop. AcceptMode is not touched while records remain.
bool TkvrFetch::Step(Integer& Index, Integer Count) {
    Step(Index);
    if (Index >= Count) AcceptMode = acmEof;
    return Index < Count;
}

bool TkvrFetch::Step(Int64& Index, Int64 Count) {
    Step(Index);
    if (Index >= Count) AcceptMode = acmEof;
    return Index < Count;
}

// --- records of fields -----------------------------------------------------------

namespace {

// A field as the row data member Add would have made of it.
void AddFieldMember(TDON_Object& Data, const TkvrField& Field) {
    const std::string name(Field.Name);
    // The kind decides the type of the member: a flag of 5 becomes true, and fkInteger narrows the
    // stored 64 bits to an Integer.
    switch (Field.Kind) {
    case TkvrField::fkInteger:
        (void)Data.Add(name, static_cast<Integer>(Field.Value));
        break;
    case TkvrField::fkInt64:
        (void)Data.Add(name, Field.Value);
        break;
    case TkvrField::fkFlag:
        (void)Data.Add(name, Field.Value != 0);
        break;
    }
}

// The same, replacing a member of that name.
void SetMember(TDON_Object& Data, const TkvrField& Field) {
    // FillNow uses this where the handler may already have put a member of the same name into the
    // row data; the field's value then wins.
    const std::string name(Field.Name);
    switch (Field.Kind) {
    case TkvrField::fkInteger:
        (void)Data.SetPair(name, static_cast<Integer>(Field.Value));
        break;
    case TkvrField::fkInt64:
        (void)Data.SetPair(name, Field.Value);
        break;
    case TkvrField::fkFlag:
        (void)Data.SetPair(name, Field.Value != 0);
        break;
    }
}

} // namespace

TkvrRecordShape::~TkvrRecordShape() {
    // DataOf releases each object from its unique_ptr into this map, so the shape is what owns
    // them. A null left by a failed Make is harmless to delete.
    for (const auto& [record, data] : FData)
        delete data;
}

TDON_Object* TkvrRecordShape::DataOf(const TkvrRecord* Record,
                                     const std::function<std::unique_ptr<TDON_Object>()>& Make) const {
    // The lock is held while Make runs, so a second thread asking for the same record waits and
    // gets the same object. Make must not come back to DataOf of this shape, since the mutex is
    // not recursive.
    const std::lock_guard<std::mutex> lock(FDataLock);
    // The lookup adds a null entry for a new record. If Make throws, the entry stays null and the
    // next call tries again.
    TDON_Object*& data = FData[Record];
    if (data == nullptr) data = Make().release();
    return data;
}

// The distance as 64 bits that wrap (exact for any two values), zigzag (the
// sign in the lowest bit), then seven bits a byte, the highest bit set in
// each byte but the last.
unsigned char* TkvrRecord::Pack(Int64 Value, Int64 Base, unsigned char* To) {
    // With base 100, the value 103 has distance 3 and becomes 6, and 97 has distance -3 and
    // becomes 5, so small distances of either sign fit one byte. The value 300 has distance 200
    // and becomes 400, written as 0x90 0x03. A full 64 bits can take ten bytes, so To needs that
    // much room for each value.
    const auto distance = static_cast<Int64>(static_cast<uint64_t>(Value) - static_cast<uint64_t>(Base));
    uint64_t bits = (static_cast<uint64_t>(distance) << 1) ^ static_cast<uint64_t>(distance >> 63);
    while (bits >= 0x80) {
        *To++ = static_cast<unsigned char>(bits | 0x80);
        bits >>= 7;
    }
    *To++ = static_cast<unsigned char>(bits);
    // The end of what was written is returned, so that the next value can be packed right behind
    // it.
    return To;
}

// A value without its mark is its base; a marked one lies after the marked
// values before it.
Int64 TkvrRecord::Stored(size_t Position) const {
    const TkvrRecordShape& shape = Shape();
    const unsigned char* marks = Values();
    // There is one mark bit for each value, lowest bit first: the mark of position 10 is bit 2 of
    // byte 1.
    const auto marked = [marks](size_t At) { return ((marks[At / 8] >> (At % 8)) & 1) != 0; };
    // An unmarked value takes up no packed bytes, so the skipping below passes over marked
    // positions only.
    if (!marked(Position)) return shape.Bases[Position];
    const unsigned char* at = marks + TkvrRecord::MarkBytes(shape.Count());
    // Packed values differ in length, so there is no jumping to a position: each marked value
    // before it is walked through. The inner loop ends on a byte whose highest bit is clear,
    // having already stepped past it. Reading a late position therefore costs more than an early
    // one.
    for (size_t skipped = 0; skipped < Position; ++skipped)
        if (marked(skipped))
            while ((*at++ & 0x80) != 0) {
            }
    uint64_t bits = 0;
    // The lowest seven bits come first, as Pack wrote them: 0x90 0x03 gives 16 + (3 << 7) = 400.
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        bits |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
    }
    // This undoes the zigzag: an even number is halved, so 400 gives 200, and an odd one is halved
    // and inverted, so 5 gives -3. The sum is taken unsigned, so it wraps exactly as the
    // subtraction in Pack did.
    const uint64_t distance = (bits >> 1) ^ (~(bits & 1) + 1);
    return static_cast<Int64>(static_cast<uint64_t>(shape.Bases[Position]) + distance);
}

// The field is returned by value, so it does not depend on the life of any list. An unknown name
// gives nullopt, which differs from a field whose value is 0.
std::optional<TkvrField> TkvrRecord::Find(std::string_view Name) const {
    const TkvrRecordShape& shape = Shape();
    for (size_t i = 0; i < shape.Count(); ++i)
        if (IsNamed(shape.Names[i], Name)) return Field(i);
    return std::nullopt;
}

// Made once, whatever the threads asking.
TDON_Object* TkvrRecord::JData() const {
    // The shape owns the object and finds it by this record's address, so the record must stay at
    // its address for as long as its data may be asked for. Callers must not free the result.
    return Shape().DataOf(this, [this] {
        auto data = rtl::New<TDON_Object>(nullptr);
        data->SetCapacity(static_cast<Int64>(Count()));
        for (size_t i = 0; i < Count(); ++i)
            AddFieldMember(*data, Field(i));
        return data;
    });
}

// --- rows -------------------------------------------------------------------------

TkvrReference::TkvrReference(TkvrReferencesRow* ARow) : TkvrLinkNode(ARow, TLeaf{}) {}

TkvrReferencesRow::TkvrReferencesRow(TkvrReferencesRows* ARows) : TkvrRowNode(ARows) {}

TkvrCell* TkvrRow::First() const {
    return kvrLists::NodeCast<TkvrCell>(TkvrNode::First());
}
TkvrCell* TkvrRow::Last() const {
    return kvrLists::NodeCast<TkvrCell>(TkvrNode::Last());
}
TkvrRow* TkvrRow::Next() const {
    return kvrLists::NodeCast<TkvrRow>(TkvrNode::Next());
}
TkvrRow* TkvrRow::Prior() const {
    return kvrLists::NodeCast<TkvrRow>(TkvrNode::Prior());
}

namespace {

// The row data made on asking for rows that keep their record on themselves
// (few rows are asked: a grid's selection, a row's action), by row; the
// number kept lets the many rows never asked go without a look.
struct TMadeRowData {
    // Guards Data, and is held for each change of Count as well, so the two stay in step.
    std::mutex Lock;
    // The map owns the objects. Since they lie on the heap, pointers handed out stay good when the
    // map grows.
    std::unordered_map<const TkvrRow*, std::unique_ptr<TDON_Object>> Data;
    std::atomic<size_t> Count{0};
};

// Never freed: a row that outlives the program's statics still finds it.
TMadeRowData& MadeRowData() {
    static auto* made = new TMadeRowData;
    return *made;
}

} // namespace

TkvrRow::~TkvrRow() {
    // The data is kept by the row's address. Left behind, it would be handed to a later row that
    // happened to be created at the same address.
    ForgetMadeData();
    ReleasePlace();
}

void TkvrRow::ReleasePlace() {
    // The OwnsPlace bit travels inside the address itself. Only a place made with new carries it;
    // NoPlace and the copies from the pool do not, and must not be deleted here.
    if ((FPlace & OwnsPlace) != 0) delete &Place();
    // Falling back to NoPlace leaves Place() something to read, and a second release finds nothing
    // to delete.
    FPlace = reinterpret_cast<uintptr_t>(&NoPlace);
}

// Value must not refer to the place this row owns, because that one is deleted before Value is
// copied. The setters below keep to this by passing a local copy.
void TkvrRow::SetPlace(const TkvrRowPlace& Value) {
    const TkvrRowPlace& place = Place();
    if (place.Section == Value.Section && place.DesignRow == Value.DesignRow &&
        place.ReferencesRow == Value.ReferencesRow)
        return;
    ReleasePlace();
    // An empty place needs no memory: ReleasePlace has already left the row on NoPlace.
    if (Value.Section == nullptr && Value.DesignRow == nullptr && Value.ReferencesRow == nullptr) return;
    // The rows of one design row share a copy, found by the design row alone.
    const void* key = Value.DesignRow != nullptr ? static_cast<const void*>(Value.DesignRow) : Value.Section;
    if (const void* shared = kvrLists::PoolIntern(this, &Value, sizeof Value, key)) {
        FPlace = reinterpret_cast<uintptr_t>(shared);
        return;
    }
    // Reached when PoolIntern gives no shared copy. The row then has a copy of its own, marked so
    // that ReleasePlace deletes it.
    FPlace = reinterpret_cast<uintptr_t>(new TkvrRowPlace(Value)) | OwnsPlace;
}

void TkvrRow::SetReferencesRow(TkvrReferencesRow* Value) {
    // The place may be shared with other rows, so it is not changed where it lies: a copy is
    // altered and SetPlace finds or makes the storage for it. The two setters below work the same
    // way.
    TkvrRowPlace place = Place();
    place.ReferencesRow = Value;
    SetPlace(place);
}

void TkvrRow::SetDesignRow(TkvrDesignRow* Value) {
    TkvrRowPlace place = Place();
    place.DesignRow = Value;
    SetPlace(place);
}

void TkvrRow::SetSection(TkvrSection* Value) {
    TkvrRowPlace place = Place();
    place.Section = Value;
    SetPlace(place);
}

void TkvrRow::ForgetMadeData() {
    // JData makes data in the map for rows in the rsOnRow state alone. This test reads FState, so
    // the call must come before the state is changed, as SetJData does it.
    if (FState != rsOnRow) return;
    TMadeRowData& made = MadeRowData();
    // With nothing made for any row, the lock is not taken at all, which matters when very many
    // rows are destroyed.
    if (made.Count.load(std::memory_order_acquire) == 0) return;
    const std::lock_guard<std::mutex> lock(made.Lock);
    if (made.Data.erase(this) != 0) made.Count.fetch_sub(1, std::memory_order_release);
}

TDON_Object* TkvrRow::JData() const {
    // The state tells who holds the object: the shape of the shared record, the map of made data,
    // or whoever gave the pointer to SetJData. In the first two cases it is made at the first
    // call, so code that needs just the number should use ID() or RowIndex().
    switch (FState) {
    case rsShared:
        return FRecord->JData();
    case rsOnRow:
        return MakeRecordData();
    case rsData:
        break;
    }
    return FJData;
}

void TkvrRow::SetJData(TDON_Object* Value) {
    // This goes first because it depends on the old FState. After the line below, data made for
    // the row would no longer be found and dropped.
    ForgetMadeData();
    FState = rsData;
    FRecordID = 0;
    FJData = Value;
}

void TkvrRow::SetRecord(Int64 AID, Integer AIndex) {
    // SetJData drops the data made for the earlier record, but it also sets the state to rsData
    // and the id to 0. The new values and the state must therefore be set after it.
    SetJData(nullptr);
    FRecordID = AID;
    FRecordIndex = AIndex;
    FState = rsOnRow;
}

void TkvrRow::SetRecord(const TkvrRecord* ARecord) {
    SetJData(nullptr);
    // Only the pointer is kept, and one record may serve several rows, so it must outlive all of
    // them.
    FRecord = ARecord;
    FState = rsShared;
}

// The members a record's row data gets, as FillNow adds them, made once
// whatever the threads asking.
TDON_Object* TkvrRow::MakeRecordData() const {
    TMadeRowData& made = MadeRowData();
    const std::lock_guard<std::mutex> lock(made.Lock);
    // The object stays in the map until the row is destroyed or is given another record, and the
    // pointer returned is good for just as long. The members show the row as it was at the first
    // call: a later change of FLocked does not reach them.
    std::unique_ptr<TDON_Object>& data = made.Data[this];
    if (data == nullptr) {
        data = rtl::New<TDON_Object>(nullptr);
        data->SetCapacity(3);
        data->Add("ID", FRecordID);
        data->Add("Locked", FLocked);
        data->Add("Index", FRecordIndex);
        made.Count.fetch_add(1, std::memory_order_release);
    }
    return data.get();
}

Int64 TkvrRow::ID() const {
    // The two record states answer from the stored number, which avoids building row data merely
    // to read an id. In the remaining state, a missing or unusable member gives 0.
    if (FState == rsOnRow) return FRecordID;
    if (FState == rsShared) return FRecord->ID();
    Int64 value = 0;
    return NumberMember(JData(), "ID", value) ? value : 0;
}

Integer TkvrRow::RowIndex() const {
    if (FState == rsOnRow) return FRecordIndex;
    if (FState == rsShared) return FRecord->Index();
    Int64 value = 0;
    // An index that does not fit 32 bits gives 0 instead of a wrapped number: 3000000000 returns
    // 0.
    if (!NumberMember(JData(), "Index", value) || value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<Integer>(value);
}

TkvrCell* TkvrRow::Add() {
    // Without a default cell class there is nothing to make, and the caller gets null. Otherwise
    // the row adopts the new cell, and the pointer returned is not the caller's to free.
    const TkvrCellClass& cellClass = kvrClasses::DefaultCellClass();
    if (!cellClass) return nullptr;
    return Adopt(cellClass());
}

TkvrCell* TkvrRow::GetCellByIndex(Integer Index) const {
    return kvrLists::NodeCast<TkvrCell>(TkvrLinkNodes::GetByIndex(Index));
}

TkvrCell* TkvrRow::FindCell(std::string_view AName) const {
    // The order of the cells decides, not the kind of name: an early cell whose layout class
    // matches is returned before a later one whose own name or alias matches.
    for (TkvrCell* cell = First(); cell != nullptr; cell = cell->Next()) {
        if (cell->Layout() != nullptr && rtl::SameText(cell->Layout()->ClassName(), AName)) return cell;
        const TkvrDesignCell* designCell = cell->DesignCell();
        if (designCell != nullptr &&
            (rtl::SameText(designCell->Name(), AName) || rtl::SameText(designCell->AliasName(), AName)))
            return cell;
    }
    return nullptr;
}

void TkvrRow::ScaleCells() {
    // ScaleCells and DescaleCells both pass over a locked row, so FLocked must be set before the
    // first and must not change between the two, or one would run without the other.
    if (FLocked) return;
    for (TkvrCell* cell = First(); cell != nullptr; cell = cell->Next())
        cell->Scale();
}

void TkvrRow::DescaleCells() {
    if (FLocked) return;
    for (TkvrCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (cell->DesignCell() != nullptr) cell->DesignCell()->DescaleCell(cell);
}

TkvrRow* TkvrRows::Add() {
    return kvrLists::NewIn<TkvrRow>(this);
}
TkvrRow* TkvrRows::First() const {
    return kvrLists::NodeCast<TkvrRow>(TkvrNode::First());
}
TkvrRow* TkvrRows::Last() const {
    return kvrLists::NodeCast<TkvrRow>(TkvrNode::Last());
}

// --- section lists ------------------------------------------------------------------

TkvrSection* TkvrSections::First() const {
    return kvrLists::NodeCast<TkvrSection>(TkvrNode::First());
}
TkvrSection* TkvrSections::Last() const {
    return kvrLists::NodeCast<TkvrSection>(TkvrNode::Last());
}

TkvrSection* TkvrSections::DoCreateSection(TkvrSectionClassID AClassID) {
    return kvrLists::NewIn<TkvrSection>(this, AClassID);
}

TkvrSection* TkvrSections::RegisterSection(const std::string& AName, const std::string& ACaption,
                                           TkvrSectionClassID AClassID, Integer AID, TOnFetch AOnFetch,
                                           TkvrSectionLoopWay ALoopWay) {
    TkvrSection* section = DoCreateSection(AClassID);
    section->SetName(AName);
    section->SetOnFetch(std::move(AOnFetch));
    section->SetCaption(ACaption);
    section->SetSectionLoopWay(ALoopWay);
    // An AID of 0 stands for "take the class id", so sections of one class registered with 0 share
    // the same ID.
    section->SetID(AID != 0 ? AID : static_cast<Integer>(AClassID));
    // Called last, so that the section sees its name, handler, caption, loop way and ID already in
    // place.
    section->Registered();
    return section;
}

TkvrSection* TkvrSections::Find(std::string_view AName) const {
    // The search goes depth first: a section, then everything nested in it, then its next sibling.
    // Of two sections with the same name, one nested in an earlier section is found before a later
    // one at this level.
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        if (rtl::SameText(section->Name(), AName)) return section;
        if (TkvrSection* found = section->Sections()->Find(AName)) return found;
    }
    return nullptr;
}

TkvrSection* TkvrSections::GetByName(std::string_view AName) const {
    // Unlike Find, this looks at the sections of this list only and does not go into nested ones.
    for (TkvrSection* section = First(); section != nullptr; section = section->Next())
        if (rtl::SameText(section->Name(), AName)) return section;
    return nullptr;
}

TkvrDesignCell* TkvrSections::FindDesignCellName(std::string_view AName) const {
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        if (TkvrDesignCell* cell = section->FindDesignCellName(AName)) return cell;
        if (TkvrDesignCell* cell = section->Sections()->FindDesignCellName(AName)) return cell;
    }
    return nullptr;
}

void TkvrSections::EnumByName(TkvrDesignCellList& List, std::string_view AName) const {
    // Matches are gathered section by section, each followed by its nested sections. List is not
    // emptied first, which is what lets the recursion add to it.
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        section->DesignRows()->EnumByName(List, AName);
        section->Sections()->EnumByName(List, AName);
    }
}

void TkvrSections::EnumLayouts(TkvrLayoutList& List) const {
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        section->DesignRows()->EnumLauouts(List);
        section->Sections()->EnumLayouts(List);
    }
}

Integer TkvrSections::RefRowsCount() const {
    Integer count = 0;
    for (TkvrSection* section = First(); section != nullptr; section = section->Next())
        count += section->ReferencesRows()->Count() + section->Sections()->RefRowsCount();
    return count;
}

void TkvrSections::ClearItems() {
    // Only what a run produced is dropped, at every depth. Sections and design rows stay, so the
    // report can be run again; ClearDesignItems is what removes the columns.
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        section->ForgetRun();
        section->Sections()->ClearItems();
    }
}

void TkvrSections::ClearDesignItems() {
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        section->DesignRows()->Clear();
        section->Sections()->ClearDesignItems();
    }
}

void TkvrSections::DoAppendPageTotals(TkvrSection* Target) {
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        // The flag is asked of each section separately: one that adds no page totals itself still
        // has its nested sections visited. One that does gives two sets of rows, the page totals
        // and then the "to page" totals.
        if (section->AppendPageTotals()) {
            section->DoAppendPageTotals(Target);
            section->DoAppendToPageTotals(Target);
        }
        section->Sections()->DoAppendPageTotals(Target);
    }
}

void TkvrSections::DoAppendReportTotals(TkvrSection* Target) {
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        if (section->AppendReportTotals()) section->DoAppendReportTotals(Target);
        section->Sections()->DoAppendReportTotals(Target);
    }
}

// --- the loops ----------------------------------------------------------------------

TkvrCustomReport* TkvrSections::LoopReport() const {
    if (FReport == nullptr) throw EInvalidOperation("Sections that belong to no report cannot run");
    return FReport;
}

void TkvrSections::Loop() {
    // RunSingle and RunMulti call Loop on the nested sections, so this runs again for each parent
    // record that reaches them. Each pass starts every section with a fresh fetch.
    for (TkvrSection* section = First(); section != nullptr; section = section->Next()) {
        TkvrFetch fetch;
        fetch.Clear();
        // This stands outside the try, so DoEndLoop follows only a DoBeginLoop that returned. From
        // there on, the two are paired even when a fetch or a row throws.
        DoBeginLoop(section);
        try {
            // Though a nested section comes here once for each parent record, its report titles
            // are made once a run, thanks to FHitAppendTitles.
            section->AddReportTitles();
            switch (section->LoopWay()) {
            case slwSingle:
                RunSingle(section, fetch);
                break;
            case slwMulti:
                RunMulti(section, fetch);
                break;
            default: // custom sections run from their parent's handler (CustomLoop)
                break;
            }
        } catch (...) {
            DoEndLoop(section);
            throw;
        }
        DoEndLoop(section);
    }
}

void TkvrSections::RunSingle(TkvrSection* Section, TkvrFetch& Fetch) {
    // There is exactly one fetch. Any answer but acmAccept leaves the section without a group or a
    // row, and its nested sections do not run.
    if (Section->DoFetch(Fetch) != acmAccept) return;
    TkvrReferencesRow* reference = Section->NewReference();
    Section->DoBeginFill(reference);
    try {
        Section->FillNow(Fetch, 0, reference);
    } catch (...) {
        Section->DoEndFill(reference);
        throw;
    }
    // The group is closed before the nested sections run, so their rows fall outside this
    // section's fill.
    Section->DoEndFill(reference);
    Section->Sections()->Loop();
}

void TkvrSections::RunMulti(TkvrSection* Section, TkvrFetch& Fetch) {
    const TkvrCustomReport* report = LoopReport();
    const TkvrSectionClassID classID = Section->ClassID();
    TkvrReferencesRow* reference = nullptr;
    Integer counter = 0;
    while (!report->Canceled() && Fetch.AcceptMode != acmEof) {
        // The answer is kept in a variable for the decisions below, since EndFetch changes
        // AcceptMode for the next round.
        const TkvrAcceptMode answer = Section->DoFetch(Fetch);
        const bool accepted = answer == acmAccept;
        // The first fetch opens a group even when its record is skipped with acmSkip, but not on
        // acmSkipAll or acmEof. Reference then stays null, which EndFetch checks.
        if (Fetch.FetchMode == fmFirst) {
            if (answer != acmSkipAll && answer != acmEof) {
                reference = Section->NewReference();
                Section->DoBeginFill(reference);
                Section->AddDetailTitles();
            }
        } else if (classID != sciDetails && classID != sciFooterReport) {
            // Detail and footer sections gather all their records in the group opened first. Other
            // classes open a new one at each later fetch: with three accepted records, a header
            // section has opened three groups.
            reference = Section->NewReference();
            Section->DoBeginFill(reference);
            if (accepted) Section->AddDetailTitles();
        }

        if (accepted) {
            Section->FillNow(Fetch, counter, reference);
            // A header's group holds one record and is closed at once, before the sections nested
            // under it run.
            if (classID == sciHeaderDetails) Section->DoEndFill(reference);
            Section->Sections()->Loop();
        } else if (answer == acmSkip && classID == sciHeaderDetails) {
            // A header record skipped with acmSkip gets no row of its own, yet its nested sections
            // still run. With acmSkipAll they are left out too.
            Section->Sections()->Loop();
        }

        EndFetch(Section, Fetch, reference, counter);
    }
    // The report totals of the nested sections come after the last header record, so they are
    // added once for this loop and not once for each record.
    if (classID == sciHeaderDetails) Section->Sections()->DoAppendReportTotals(report->ReportTotals());
}

void TkvrSections::CustomLoop() {
    for (TkvrSection* section = First(); section != nullptr; section = section->Next())
        if (section->LoopWay() == slCustom) RunCustom(section);
}

void TkvrSections::RunCustom(TkvrSection* Section) {
    const TkvrCustomReport* report = LoopReport();
    TkvrFetch fetch;
    fetch.Clear();
    TkvrReferencesRow* reference = nullptr;
    Integer counter = 0;
    while (!report->Canceled() && fetch.AcceptMode != acmEof) {
        const TkvrAcceptMode answer = Section->DoFetch(fetch);
        // Here acmEof alone keeps the group from being opened; unlike in RunMulti, acmSkipAll on
        // the first fetch still opens it. All later records share this one group.
        if (fetch.FetchMode == fmFirst && answer != acmEof) {
            reference = Section->NewReference();
            Section->DoBeginFill(reference);
            Section->AddDetailTitles();
        }
        if (answer == acmAccept) {
            Section->FillNow(fetch, counter, reference);
            // Only nested sections set to slCustom run from here; the others are passed over by
            // CustomLoop.
            Section->Sections()->CustomLoop();
        }
        EndFetch(Section, fetch, reference, counter);
    }
}

void TkvrSections::EndFetch(TkvrSection* Section, TkvrFetch& Fetch, TkvrReferencesRow* Reference,
                            Integer& Counter) const {
    // A loop that ended without a group, or a section that has kept no rows, gets neither totals
    // nor a closing call.
    if (Fetch.AcceptMode == acmEof && Section->ProducedRows() && Reference != nullptr) {
        // The totals must be added before ClearSubTotals, because DoAppendDetailTotals reads the
        // subtotals from the design cells.
        if (Section->AppendDetailTotals()) Section->DoAppendDetailTotals(LoopReport()->DetailTotals());
        Section->DoEndFill(Reference);
        Section->ClearSubTotals();
    }
    // Only accepted records are counted, so accept, skip, accept gives the rows index 0 and 1. A
    // skip is turned back into acmAccept because Reset does not touch AcceptMode: a handler that
    // says nothing then accepts its record. acmEof stays, and ends the loop.
    Fetch.FetchMode = fmNext;
    if (Fetch.AcceptMode == acmAccept)
        ++Counter;
    else if (Fetch.AcceptMode == acmSkip || Fetch.AcceptMode == acmSkipAll)
        Fetch.AcceptMode = acmAccept;
}

// --- sections -----------------------------------------------------------------------

TkvrSection::TkvrSection(TkvrSections* ASections, TkvrSectionClassID AClassID)
    : TkvrLinkNode(ASections), FClassID(AClassID) {}

TkvrSection::~TkvrSection() = default;

void TkvrSection::Construct() {
    TkvrLinkNode::Construct();
    // The report is reached through the parent list, so the section must already hang there for
    // the report to supply its own kind of sections. Without a report, plain TkvrSections are
    // made.
    TkvrCustomReport* report = Report();
    FSections = report != nullptr ? report->DoCreateSections() : rtl::New<TkvrSections>();
    FDesignRows = DoCreateDesignRows();
    FReferencesRows = rtl::New<TkvrReferencesRows>();
    FRows = rtl::New<TkvrRowList>();
    FAppendReportTitles = GetAppendTitlesDefault();
}

std::unique_ptr<TkvrDesignRows> TkvrSection::DoCreateDesignRows() {
    return rtl::New<TkvrDesignRows>(this);
}

TkvrSection* TkvrSection::Next() const {
    return kvrLists::NodeCast<TkvrSection>(TkvrNode::Next());
}
TkvrSection* TkvrSection::Prior() const {
    return kvrLists::NodeCast<TkvrSection>(TkvrNode::Prior());
}

TkvrSectionLoopWay TkvrSection::LoopWay() const {
    // A loop way that was set explicitly wins. Under slwAuto, header details and details fetch
    // until the end, and every other class fetches once.
    if (FSectionLoopWay != slwAuto) return FSectionLoopWay;
    return FClassID == sciHeaderDetails || FClassID == sciDetails ? slwMulti : slwSingle;
}

TkvrSections* TkvrSection::ParentSections() const {
    return kvrLists::NodeCast<TkvrSections>(TkvrNode::Nodes());
}

TkvrCustomReport* TkvrSection::Report() const {
    const TkvrSections* parent = ParentSections();
    return parent != nullptr ? parent->Report() : nullptr;
}

// A report that opens a group for every record (a section under the
// details) would make millions of references: only the columns whose group
// sums are read keep them, and they take their memory from the report's
// pool, as its rows do, each holding the binding of its column's cells.
TkvrReferencesRow* TkvrSection::NewReference() {
    // One cell that keeps references is enough for every group to need its own row. If there is
    // none, and groups need not be told apart, the first row is handed out again: a million groups
    // then share one object.
    bool keeps = false;
    for (TkvrDesignRow* designRow = FDesignRows->First(); designRow != nullptr && !keeps;
         designRow = designRow->Next())
        for (TkvrDesignCell* cell = designRow->First(); cell != nullptr && !keeps; cell = cell->Next())
            keeps = cell->KeepsGroupReference();
    // The design cells point at no reference since the first group.
    if (!keeps && !TellsGroupsApart() && FReferencesRows->First() != nullptr)
        return kvrLists::NodeCast<TkvrReferencesRow>(FReferencesRows->First());
    const TkvrCustomReport* report = Report();
    const kvrLists::TNodePoolScope pool(report != nullptr ? report->NodePool() : nullptr);
    auto* row = kvrLists::NewIn<TkvrReferencesRow>(FReferencesRows.get());
    for (TkvrDesignRow* designRow = FDesignRows->First(); designRow != nullptr; designRow = designRow->Next())
        for (TkvrDesignCell* cell = designRow->First(); cell != nullptr; cell = cell->Next()) {
            if (!cell->KeepsGroupReference()) {
                // Clearing it matters because titles and totals bind their cells with the design
                // cell's current reference; an old one would tie them to an earlier group.
                cell->SetReference(nullptr);
                continue;
            }
            auto* reference = kvrLists::NewIn<TkvrReference>(row);
            reference->SetColumn(cell, cell->Layout());
            // The design cell now points at the newest group, so cells bound through it from here
            // on belong to that group.
            cell->SetReference(reference);
        }
    return row;
}

void TkvrSection::ForgetReferences() {
    for (TkvrDesignRow* designRow = FDesignRows->First(); designRow != nullptr; designRow = designRow->Next())
        for (TkvrDesignCell* cell = designRow->First(); cell != nullptr; cell = cell->Next())
            cell->SetReference(nullptr);
}

TkvrDesignCell* TkvrSection::FindDesignCellName(std::string_view AName) const {
    return FDesignRows->FindName(AName);
}

void TkvrSection::ClearSubTotals() {
    FDesignRows->ClearSubTotals();
}

bool TkvrSection::ProducedRows() const {
    return FRows->Count() > 0;
}

// A report cleared to be made again sums its rows anew: the totals, ranges
// and counts of the run before would otherwise be carried into the next (a
// refreshed report showed its totals doubled).
static void ClearRunTotals(TkvrDesignRows* Rows) {
    for (TkvrDesignRow* designRow = Rows->First(); designRow != nullptr; designRow = designRow->Next())
        for (TkvrDesignCell* cell = designRow->First(); cell != nullptr; cell = cell->Next())
            cell->ClearRunFigures();
}

void TkvrSection::ForgetRun() {
    FRows->Clear();
    // The design cells must not point at the references freed here.
    ForgetReferences();
    ClearRunTotals(FDesignRows.get());
    FReferencesRows->Clear();
    // Lets the next run add the titles again.
    FHitAppendTitles = false;
    // The title row belongs to the run being dropped, so the pointer must not be carried into the
    // next one.
    FTitleRow = nullptr;
}

TkvrAcceptMode TkvrSection::DoFetch(TkvrFetch& Fetch) {
    TkvrCustomReport* report = Report();
    if (report == nullptr) throw EInvalidOperation("Section " + FName + " belongs to no report");
    // Clears the id, lock and fields of the record before, so a handler that sets only some of
    // them does not inherit the rest. It also sets Data to null, so the new row data must be
    // fetched after it.
    Fetch.Reset();
    Fetch.Data = report->NewRowData();
    // A handler of the section's own takes the place of the report's Fetch; the two are not both
    // called.
    if (FOnFetch)
        FOnFetch(Fetch);
    else
        report->Fetch(this, Fetch);
    return Fetch.AcceptMode;
}

void TkvrSection::FillNow(TkvrFetch& Fetch, Integer Index, TkvrReferencesRow* Reference) {
    TkvrCustomReport* report = Report();
    if (report == nullptr) throw EInvalidOperation("Section " + FName + " belongs to no report");
    if (Fetch.Data == nullptr) Fetch.Data = report->NewRowData();
    // A record whose handler set no members of its own is kept on its rows,
    // one whose handler set fields only in a record of fields its rows share
    // (see TkvrRow::JData); the row data left empty serves the next fetch.
    const bool onRows = Fetch.Data->Count() == 0;
    // Made once, ahead of the loop, so that the rows of all design rows point at the same record.
    const TkvrRecord* record = onRows && !Fetch.Fields().empty() ? report->NewRecord(Fetch, Index) : nullptr;
    if (!onRows) {
        // Makes room for the handler's members, the fields, and the three members added below: 2
        // members and 4 fields ask for 9.
        Fetch.Data->SetCapacity(Fetch.Data->Count() + static_cast<Int64>(Fetch.Fields().size()) + 3);
        for (const TkvrField& field : Fetch.Fields())
            SetMember(*Fetch.Data, field);
        Fetch.Data->Add("ID", Fetch.ID);
        Fetch.Data->Add("Locked", Fetch.Locked);
        Fetch.Data->Add("Index", Index);
    }

    for (TkvrDesignRow* designRow = FDesignRows->First(); designRow != nullptr; designRow = designRow->Next()) {
        TkvrRow* row = nullptr;
        {
            // The rows of the run and their cells take their memory from the report's pool.
            const kvrLists::TNodePoolScope pool(report->NodePool());
            row = report->CreateNewRow(this, Reference, designRow);
        }
        bool accept = true;
        try {
            // Set before anything can ask for the row data or scale the cells, as MakeRecordData
            // and ScaleCells both read it.
            row->FLocked = Fetch.Locked;
            if (record != nullptr)
                row->SetRecord(record);
            else if (onRows)
                row->SetRecord(Fetch.ID, Index);
            else
                row->SetJData(Fetch.Data);
            // Fetch.Data is empty here when the record is kept on the row or in a shared record;
            // the members are then to be had from the row's JData.
            DoUpdateRowData(row, Fetch.Data);
            for (TkvrDesignCell* cell = designRow->First(); cell != nullptr; cell = cell->Next())
                if (cell->Layout() != nullptr) cell->Layout()->NewCell(cell, row);
            // The report can refuse the row by clearing accept. It is asked once the cells are
            // there, so it can judge by their values.
            report->AcceptNewRow(row, accept);
        } catch (...) {
            FreeRow(row);
            throw;
        }
        if (!accept) {
            // A refusal drops this row only; the remaining design rows still get theirs for the
            // same record.
            FreeRow(row);
            continue;
        }
        // The report handles the row before ScaleCells, so it sees the values as the layouts made
        // them.
        report->HandleNewRow(row);
        row->ScaleCells();
        FRows->Add(row);
    }
}

// --- titles and totals ------------------------------------------------------------------

void TkvrSection::AddReportTitles() {
    if (FHitAppendTitles) return;
    // Set before the report is looked for, so there is one attempt in a run whatever comes of it.
    FHitAppendTitles = true;
    TkvrCustomReport* report = Report();
    if (report == nullptr) return;
    // Page titles go first, so when both kinds are added FTitleRow is a row of the page header.
    if (FAppendPageTitles) AddTitles(report->HeaderPage());
    if (FAppendReportTitles) AddTitles(report->ReportTitles());
}

void TkvrSection::AddDetailTitles() {
    if (!FAppendDetailTitles) return;
    TkvrCustomReport* report = Report();
    if (report == nullptr) return;
    AddTitles(FClassID == sciFooterReport ? report->FooterReport() : report->DetailTitles());
}

void TkvrSection::AddTitles(TkvrSection* Target) {
    if (Target == nullptr) return;
    // The report is not checked here: AddReportTitles and AddDetailTitles return early when there
    // is none, and any new caller must do the same.
    TkvrCustomReport* report = Report();
    for (TkvrDesignRow* designRow = FDesignRows->First(); designRow != nullptr; designRow = designRow->Next()) {
        TkvrRow* row = report->CreateNewRow(Target, nullptr, designRow);
        try {
            row->FLocked = false;
            for (TkvrDesignCell* designCell = designRow->First(); designCell != nullptr;
                 designCell = designCell->Next()) {
                // The cell is adopted before the layout is looked at, so a column without a layout
                // still gets an empty cell and the later cells keep their positions.
                TkvrCell* cell = row->Adopt(rtl::New<TkvrTextReportCell>());
                if (designCell->Layout() == nullptr) continue;
                cell->Bind(nullptr, designCell, designCell->Reference());
                // The column's own text comes first; the layout's serves only when that is empty.
                std::string text = designCell->DisplayText();
                cell->SetAsString(text.empty() ? designCell->Layout()->DisplayText() : text);
            }
        } catch (...) {
            FreeRow(row);
            throw;
        }
        if (FTitleRow == nullptr) FTitleRow = row;
        report->HandleNewRow(row);
        // The row is listed under Target and not under this section, so titles alone do not make
        // ProducedRows true for a section that adds them elsewhere.
        Target->FRows->Add(row);
    }
}

void TkvrSection::AppendTotals(TkvrSection* Target, TkvrSumStringIndex Label, const TValueCellMaker& MakeValueCell) {
    if (Target == nullptr) return;
    TkvrCustomReport* report = Report();
    // The label is written once for the whole call, not once for each design row. It takes the
    // first column that sums nothing: with Name, City and Amount, where only Amount has totals, it
    // goes into Name, and City and Amount get cells from MakeValueCell.
    bool label = true;
    for (TkvrDesignRow* designRow = FDesignRows->First(); designRow != nullptr; designRow = designRow->Next()) {
        TkvrRow* row = report->CreateNewRow(Target, nullptr, designRow);
        try {
            // A locked row is passed over by ScaleCells and DescaleCells, so its totals stay as
            // they were set.
            row->FLocked = true;
            for (TkvrDesignCell* designCell = designRow->First(); designCell != nullptr;
                 designCell = designCell->Next()) {
                std::unique_ptr<TkvrCell> made;
                if (label && !designCell->AppendTotals()) {
                    made = rtl::New<TkvrTextReportCell>();
                    made->SetAsString(report->SumString(Label));
                    label = false;
                } else {
                    made = MakeValueCell(designCell);
                    // Thrown inside the try, so the half-filled row is freed before the caller
                    // sees the exception.
                    if (made == nullptr) throw Exception("Error Creating Cell for " + designCell->Name());
                }
                TkvrCell* cell = row->Adopt(std::move(made));
                cell->Bind(nullptr, designCell, designCell->Reference());
            }
        } catch (...) {
            FreeRow(row);
            throw;
        }
        report->HandleNewRow(row);
        Target->FRows->Add(row);
    }
}

void TkvrSection::DoAppendDetailTotals(TkvrSection* Target) {
    AppendTotals(Target, ssiTotal, [](TkvrDesignCell* designCell) -> std::unique_ptr<TkvrCell> {
        const TkvrCellClass cellClass = designCell->CurrencyCellClass();
        if (!cellClass) return nullptr;
        std::unique_ptr<TkvrCell> cell = cellClass();
        // A column without totals still gets its cell, only without a value; null is returned
        // solely when there is no currency cell class, which AppendTotals treats as an error. The
        // subtotal is read at this moment, so it must not have been cleared yet.
        if (designCell->AppendTotals()) cell->SetAsCurrency(designCell->SubTotalCurrency());
        return cell;
    });
}

void TkvrSection::DoAppendPageTotals(TkvrSection* Target) {
    // The maker ignores its design cell and sets no value. The cell is tied to its column by the
    // Bind in AppendTotals.
    AppendTotals(Target, ssiPageTotal,
                 [](TkvrDesignCell*) -> std::unique_ptr<TkvrCell> { return rtl::New<TkvrPageTotalCell>(); });
}

void TkvrSection::DoAppendToPageTotals(TkvrSection* Target) {
    AppendTotals(Target, ssiToPageTotal,
                 [](TkvrDesignCell*) -> std::unique_ptr<TkvrCell> { return rtl::New<TkvrToPageTotalCell>(); });
}

void TkvrSection::DoAppendReportTotals(TkvrSection* Target) {
    // These rows carry the same label as the detail totals and differ from them in the cell class.
    AppendTotals(Target, ssiTotal,
                 [](TkvrDesignCell*) -> std::unique_ptr<TkvrCell> { return rtl::New<TkvrReportTotalCell>(); });
}
