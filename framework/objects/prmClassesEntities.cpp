// Entities, the CSV reader, balance arrays and data keys.

#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstring>

// --- entities -----------------------------------------------------------------------------------

TprmEntity::TprmEntity(const std::string& AName, const std::string& AValue, TEntityRenderWays AWay)
    : FValue(AValue), FWay(AWay), FVLen(static_cast<Integer>(rtl::Utf16Length(AValue))),
      FNLen(static_cast<Integer>(rtl::Utf16Length(AName))) {
    // FVLen and FNLen, set above, count UTF-16 code units, while RenderText measures the same
    // strings in UTF-8 bytes. The two must not be mixed: "ä" counts 1 here and 2 there.
    SetName(AName);
}

TprmEntity* TprmEntities::Add(const std::string& Name, const std::string& Value, TEntityRenderWays Ways) {
    auto entity = rtl::New<TprmEntity>(Name, Value, Ways);
    // The pointer is taken before the move, because entity no longer holds the object afterwards.
    // The list keeps the object; the caller gets the pointer only to work with it.
    TprmEntity* added = entity.get();
    TprmObjectList<TprmEntity>::Add(std::move(entity));
    return added;
}

TprmEntity* TprmEntities::Add(const std::string& Name, Integer Value) {
    return Add(Name, rtl::IntToStr(Value));
}

// Linear search with exact comparison. Nothing in Add rejects a duplicate name, so the entity
// nearest the front wins and later ones stay hidden.
TprmEntity* TprmEntities::Find(std::string_view Name) const {
    for (TprmEntity* entity : *this)
        if (entity->Name() == Name) return entity;
    return nullptr;
}

// Removes the first match only; a later entity of the same name is then what Find returns. An
// unknown name is ignored, whereas Decode raises for it.
void TprmEntities::DeleteName(std::string_view Name) {
    if (TprmEntity* entity = Find(Name)) Delete(entity);
}

std::string TprmEntities::Decode(std::string_view Name) const {
    if (const TprmEntity* entity = Find(Name)) return entity->Value();
    throw EprmException("Entity " + std::string(Name) + " not found");
}

// The reverse of Decode, by value: when several entities share a value, the name of the first one
// is returned.
std::string TprmEntities::Encode(std::string_view Value) const {
    for (const TprmEntity* entity : *this)
        if (entity->Value() == Value) return entity->Name();
    throw EprmException("Entity " + std::string(Value) + " not found");
}

// The scan works on the UTF-8 bytes: a match of UTF-8 texts starts on a
// character boundary and covers whole characters, so it finds what a scan of
// UTF-16 code units finds, without converting the text.
TReplaceArr TprmEntities::CreateReplaceArr(std::string_view Text, TEntityRenderWay Way) const {
    std::vector<std::string_view> forms;
    forms.reserve(static_cast<size_t>(Count()));
    // Holds the first byte of each non-empty form, so that most text positions can be passed over
    // without comparing the forms one by one.
    TByteSet filter;
    for (const TprmEntity* entity : *this) {
        const std::string& form = Way == erwEncode ? entity->Value() : entity->Name();
        // Empty forms are stored too, so that an index into forms is also the entity's index in
        // the list. RenderText relies on this when it calls Items(match.Index).
        forms.push_back(form);
        if (!form.empty()) filter.Include(static_cast<Byte>(form.front()));
    }

    TReplaceArr matches;
    size_t pos = 0;
    while (pos < Text.size()) {
        bool matched = false;
        if (filter.Has(static_cast<Byte>(Text[pos]))) {
            const std::string_view rest = Text.substr(pos);
            // List order decides, not length: with "&a" listed before "&ab", the text "&ab"
            // matches "&a". Where one form begins with another, the longer one has to be added
            // first.
            for (size_t i = 0; i < forms.size(); ++i) {
                const std::string_view form = forms[i];
                if (form.empty() || !rest.starts_with(form)) continue;
                // Makes room for 1000 more records at a time; the surplus is given back after the
                // scan.
                if (matches.size() == matches.capacity()) matches.reserve(matches.size() + 1000);
                matches.push_back(TReplaceRec{static_cast<Integer>(i), static_cast<Integer>(pos)});
                // Continuing behind the match keeps the records ascending and free of overlaps,
                // which RenderText needs to copy the gaps between them.
                pos += form.size();
                matched = true;
                break;
            }
        }
        if (!matched) ++pos;
    }
    matches.shrink_to_fit();
    return matches;
}

// Replaces all matches in one pass, and inserted text is not searched again. With name "&lt;" and
// value "<", encoding "a<b" finds one match at 1; the length becomes 3 + (4 - 1) = 6 and the
// result is "a&lt;b".
std::string TprmEntities::RenderText(std::string_view Text, TEntityRenderWay Way) const {
    const TReplaceArr matches = CreateReplaceArr(Text, Way);
    if (matches.empty()) return std::string(Text);

    // Sized once, filled by block copies.
    Int64 length = static_cast<Int64>(Text.size());
    for (const TReplaceRec& match : matches) {
        // The difference is signed because a replacement may be shorter than what it replaces;
        // decoding uses the same difference with the opposite sign.
        const TprmEntity* entity = Items(match.Index);
        const Int64 diff = static_cast<Int64>(entity->Name().size()) - static_cast<Int64>(entity->Value().size());
        length += Way == erwEncode ? diff : -diff;
    }
    std::string result;
    result.reserve(static_cast<size_t>(length));
    size_t done = 0;
    for (const TReplaceRec& match : matches) {
        const TprmEntity* entity = Items(match.Index);
        const std::string& searched = Way == erwEncode ? entity->Value() : entity->Name();
        const std::string& replacement = Way == erwEncode ? entity->Name() : entity->Value();
        // Copies the unchanged text between the previous match and this one; done is the first
        // byte of Text not yet dealt with.
        result.append(Text.substr(done, static_cast<size_t>(match.Pos) - done));
        result.append(replacement);
        done = static_cast<size_t>(match.Pos) + searched.size();
    }
    result.append(Text.substr(done));
    return result;
}

// --- TprmCSVBuffer -------------------------------------------------------------------------

namespace {

constexpr char16_t Quote = u'"';
constexpr char16_t ByteOrderMark = 0xFEFF;

bool IsLineEnd(char16_t Unit) {
    return Unit == u'\r' || Unit == u'\n';
}

} // namespace

// Index counts 16-bit units, not bytes, and the low byte comes first. There is no range check, so
// callers keep Index below CharCount().
char16_t TprmCSVBuffer::Unit(Integer Index) const {
    const Byte* data = Memory() + static_cast<size_t>(Index) * 2;
    return static_cast<char16_t>(data[0] | (data[1] << 8));
}

void TprmCSVBuffer::SetSeperator(char16_t Value) {
    // A quote or line end as separator would clash with the marks by which Next and CellBounds
    // recognise cells and rows.
    if (Value >= 0x100 || Value == Quote || IsLineEnd(Value)) throw EprmException("Invalid CSV separator");
    FSeperator = Value;
}

// Start is the opening quote; the result is the index of its closing quote before End, or -1. For
// "a""b" at 0 to 5, the pair at 2 and 3 is skipped and 5 is returned.
Integer TprmCSVBuffer::QuotedEnd(Integer Start, Integer End) const {
    for (Integer i = Start + 1; i < End; ++i) {
        if (Unit(i) != Quote) continue;
        if (i + 1 < End && Unit(i + 1) == Quote) {
            ++i; // a doubled quote inside the cell
            continue;
        }
        return i;
    }
    return -1;
}

void TprmCSVBuffer::First() {
    // A negative FRow tells Next to begin at the start of the buffer, where it also passes over a
    // byte order mark.
    FRow = -1;
    FIndex = -1;
    FRowLen = 0;
    FCellCount = 0;
    Next();
}

void TprmCSVBuffer::Next() {
    const Integer end = CharCount();
    Integer pos = 0;
    if (FRow < 0) {
        if (end > 0 && Unit(0) == ByteOrderMark) pos = 1;
    } else {
        pos = FRow + FRowLen;
    }
    // Skips the line end that closed the previous row, and with it any blank lines, so these never
    // become rows. At the end of the data FRow stays there and Eof turns true.
    while (pos < end && IsLineEnd(Unit(pos)))
        ++pos;
    FRow = pos;
    FRowLen = 0;
    FCellCount = 0;
    if (pos >= end) return;

    // The row runs to the first line end outside a quoted cell.
    Integer cells = 1;
    Integer i = pos;
    bool cellStart = true;
    while (i < end) {
        const char16_t unit = Unit(i);
        if (IsLineEnd(unit)) break;
        // A quote opens a quoted cell only as the cell's first character; elsewhere, or without a
        // closing quote, it is ordinary text. Jumping to the closing quote hides separators and
        // line breaks inside the cell. CellBounds applies the same rule, so change both together
        // or FCellCount will no longer fit the bounds.
        if (cellStart && unit == Quote) {
            const Integer closing = QuotedEnd(i, end);
            if (closing > 0) i = closing;
        }
        cellStart = false;
        if (unit == FSeperator) {
            ++cells;
            cellStart = true;
        }
        ++i;
    }
    FRowLen = i - pos;
    FCellCount = cells;
    ++FIndex;
}

bool TprmCSVBuffer::Eof() const {
    return FRow < 0 || FRow >= CharCount();
}

// Gives half-open ranges without the separators. A row "a,,b" at position 0 with a comma as
// separator gives (0,1), (2,2) and (3,4).
std::vector<std::pair<Integer, Integer>> TprmCSVBuffer::CellBounds() const {
    std::vector<std::pair<Integer, Integer>> bounds;
    if (Eof()) return bounds;
    const Integer end = FRow + FRowLen;
    Integer start = FRow;
    Integer i = FRow;
    while (i < end) {
        const char16_t unit = Unit(i);
        if (i == start && unit == Quote) {
            const Integer closing = QuotedEnd(i, end);
            if (closing > 0) {
                // Text between the closing quote and the next separator still belongs to this
                // cell.
                i = closing + 1;
                continue;
            }
        }
        if (unit == FSeperator) {
            bounds.emplace_back(start, i);
            start = i + 1;
        }
        ++i;
    }
    // The last cell has no separator behind it; a row ending in a separator therefore gets an
    // empty last cell.
    bounds.emplace_back(start, end);
    return bounds;
}

std::string TprmCSVBuffer::CellText(Integer Start, Integer End) const {
    std::u16string text;
    // Quotes are removed only when the closing quote is the cell's last character; a cell such as
    // "a"x keeps its quotes. The length test comes first so that an empty cell reads no unit.
    const bool quoted = End - Start >= 2 && Unit(Start) == Quote && QuotedEnd(Start, End) == End - 1;
    if (quoted) {
        for (Integer i = Start + 1; i < End - 1; ++i) {
            text += Unit(i);
            if (Unit(i) == Quote) ++i; // "" stands for one quote
        }
    } else {
        for (Integer i = Start; i < End; ++i)
            text += Unit(i);
    }
    return rtl::Utf16ToUtf8(text);
}

// Scans the whole row again on each call; to read many cells of one row, CurrentCells needs a
// single scan. An index out of range gives an empty text.
std::string TprmCSVBuffer::GetCells(Integer Index) const {
    if (Index < 0 || Index >= FCellCount) return {};
    const auto bounds = CellBounds();
    if (Index >= static_cast<Integer>(bounds.size())) return {};
    return CellText(bounds[static_cast<size_t>(Index)].first, bounds[static_cast<size_t>(Index)].second);
}

std::vector<std::string> TprmCSVBuffer::CurrentCells() const {
    std::vector<std::string> cells;
    for (const auto& [start, end] : CellBounds())
        cells.push_back(CellText(start, end));
    cells.resize(static_cast<size_t>(FCellCount));
    return cells;
}

std::string TprmCSVBuffer::GetCurrentRow() const {
    if (Eof()) return {};
    std::u16string text;
    for (Integer i = FRow; i < FRow + FRowLen; ++i)
        text += Unit(i);
    return rtl::Utf16ToUtf8(text);
}

// --- balance arrays ------------------------------------------------------------------------

Integer TBalanceArrHelper::Add(TBalanceArr& Self, const TBalance& Balance) {
    Self.push_back(Balance);
    // Returns the new number of entries, not the index of the added one, unlike
    // TprmDataKeyList::Add.
    return static_cast<Integer>(Self.size());
}

Integer TBalanceArrHelper::Add(TBalanceArr& Self, Currency Debit, Currency Credit) {
    return Add(Self, TBalance(Debit, Credit));
}

// One negative entry is enough, so a mixed array is both credit and debit, and an array without
// entries is neither.
bool TBalanceArrHelper::IsCredit(const TBalanceArr& Self) {
    return std::any_of(Self.begin(), Self.end(), [](const TBalance& B) { return B.GetValue() < Currency(); });
}

bool TBalanceArrHelper::IsDebit(const TBalanceArr& Self) {
    return std::any_of(Self.begin(), Self.end(), [](const TBalance& B) { return B.GetValue() > Currency(); });
}

// Tests each entry, not the sum: values 5 and -5 give false although Total is zero. An array
// without entries gives true.
bool TBalanceArrHelper::IsZero(const TBalanceArr& Self) {
    return std::all_of(Self.begin(), Self.end(), [](const TBalance& B) { return B.GetValue() == Currency(); });
}

// Looks at the amounts, not the number of entries: an array with entries is still empty while no
// debit or credit is above zero.
bool TBalanceArrHelper::IsEmpty(const TBalanceArr& Self) {
    return std::none_of(Self.begin(), Self.end(),
                        [](const TBalance& B) { return B.Debit > Currency() || B.Credit > Currency(); });
}

Currency TBalanceArrHelper::Total(const TBalanceArr& Self) {
    Currency total;
    for (const TBalance& balance : Self)
        total += balance.GetValue();
    return total;
}

Currency TBalanceArrHelper::TotalDebit(const TBalanceArr& Self) {
    Currency total;
    for (const TBalance& balance : Self)
        total += balance.Debit;
    return total;
}

Currency TBalanceArrHelper::TotalCredit(const TBalanceArr& Self) {
    Currency total;
    for (const TBalance& balance : Self)
        total += balance.Credit;
    return total;
}

// --- data keys -----------------------------------------------------------------------------

void TDataKeyArrayRec::Clear() {
    *this = TDataKeyArrayRec();
}

// Data 7 with name "Cash" gives "7 – Cash" here and "Cash [7]" in NameDataText.
std::string TDataKeyArrayRec::DataNameText() const {
    return rtl::Format("%d \u2013 %s", {Data, Name});
}

std::string TDataKeyArrayRec::NameDataText() const {
    return rtl::Format("%s [%d]", {Name, Data});
}

Integer TprmDataKeyList::Add(const std::string& Name, Integer Data, Integer Tag, Currency Value, Integer Hit) {
    if (FCount == FSize) {
        // FSize is the allotted size and grows 0, 100, 300, 500, 700, 900, 1100, 2200 and so on,
        // doubling from 1000 upwards. Only the first FCount records of FList are entries.
        FSize = FSize == 0 ? 100 : FSize < 1000 ? FSize + 200 : FSize * 2;
        FList.resize(static_cast<size_t>(FSize));
    }
    TDataKeyArrayRec& entry = FList[static_cast<size_t>(FCount)];
    entry.Name = Name;
    entry.Data = Data;
    entry.Tag = Tag;
    entry.Value = Value;
    entry.Hit = Hit;
    // Returns the index of the new entry, usable with GetItems.
    return FCount++;
}

TDataKeyArrayRec TprmDataKeyList::GetItems(Integer Index) const {
    // An index out of range gives a default record instead of raising.
    return Index >= 0 && Index < FCount ? FList[static_cast<size_t>(Index)] : TDataKeyArrayRec();
}

bool TprmDataKeyList::FindData(Integer Data) const {
    // The search stops at FCount, because the spare records behind it could otherwise match.
    return std::any_of(FList.begin(), FList.begin() + FCount,
                       [Data](const TDataKeyArrayRec& Entry) { return Entry.Data == Data; });
}

bool TprmDataKeyList::FindTag(Int64 Tag) const {
    return std::any_of(FList.begin(), FList.begin() + FCount,
                       [Tag](const TDataKeyArrayRec& Entry) { return Entry.Tag == Tag; });
}

TNullCurrency TNullCurrency::FromVariant(const Variant& Value) {
    // Null is handled before the conversion and gives a default TNullCurrency, so AsCurrency is
    // called only for other values.
    if (Value.IsNull()) return TNullCurrency();
    return TNullCurrency(Value.AsCurrency());
}
