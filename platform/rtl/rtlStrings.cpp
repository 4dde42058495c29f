/*
 * Holds lists of strings with attached objects and converts them to and from line text, delimited
 * text, name-value pairs and encoded files. TStrings builds most operations on a few basic ones
 * such as Get, Insert and Delete, while TStringList keeps its items in a vector and replaces many
 * of them with direct versions. Loading decodes bytes and splits them with SetText; saving joins
 * the items with Text and encodes the result. Changes to a TStringList are framed by Changing and
 * Changed, which stay silent while an update is open. A sorted list must remain in the order given
 * by CompareStrings, because Find searches it by halving.
 */
#include "platform/rtl/rtlStrings.h"

#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace {

// Reduces a 64-bit difference to -1, 0 or 1, since casting a large difference straight to int
// could lose its sign.
int Sign(int64_t value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// --- comparisons -------------------------------------------------------------

int CompareExact(std::string_view s1, std::string_view s2) {
    // Byte order of UTF-8 is code point order.
    const int c = std::memcmp(s1.data(), s2.data(), std::min(s1.size(), s2.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    // When the common part is equal, the shorter string comes first: "ab" against "abc" gives
    // Sign(2 - 3), which is -1.
    return Sign(static_cast<int64_t>(s1.size()) - static_cast<int64_t>(s2.size()));
}

// --- text encodings ----------------------------------------------------------

std::string AsString(const TBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

const uint8_t* BytesOf(std::string_view bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

// None of the marks contains a zero byte, so callers may measure them as ordinary C strings.
// Encodings without a mark yield an empty one.
const char* Preamble(TEncoding encoding) {
    switch (encoding) {
    case TEncoding::UTF8:
        return "\xEF\xBB\xBF";
    case TEncoding::UTF16LE:
        return "\xFF\xFE";
    case TEncoding::UTF16BE:
        return "\xFE\xFF";
    default:
        return "";
    }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr shortens itself to the available text, so input shorter than the prefix compares
    // unequal and nothing past its end is read.
    return text.substr(0, prefix.size()) == prefix;
}

// The encoding of bytes read from a file, and the length of its mark.
TEncoding DetectEncoding(std::string_view bytes, size_t& markLength) {
    // No mark is the beginning of another, so the order of the candidates does not affect the
    // result. Input without a known mark, including empty input, is reported as Default.
    for (const TEncoding candidate : {TEncoding::UTF8, TEncoding::UTF16LE, TEncoding::UTF16BE}) {
        if (StartsWith(bytes, Preamble(candidate))) {
            markLength = std::strlen(Preamble(candidate));
            return candidate;
        }
    }
    markLength = 0;
    return TEncoding::Default;
}

std::string Decode(std::string_view bytes, TEncoding encoding) {
    switch (encoding) {
    case TEncoding::UTF16LE:
        return rtl::Utf16LEBytesToUtf8(BytesOf(bytes), bytes.size());
    case TEncoding::UTF16BE:
        return rtl::Utf16BEBytesToUtf8(BytesOf(bytes), bytes.size());
    case TEncoding::ANSI:
        return rtl::AnsiToUtf8(bytes);
    default:
        // Kept as they are, so that a file that is not quite UTF-8 is saved
        // back unchanged.
        return std::string(bytes);
    }
}

// Mirrors Decode: an encoding treated specially there needs its counterpart here, or loading and
// saving would no longer match.
std::string Encode(std::string_view text, TEncoding encoding) {
    switch (encoding) {
    case TEncoding::UTF16LE:
        return AsString(rtl::Utf8ToUtf16LEBytes(text));
    case TEncoding::UTF16BE:
        return AsString(rtl::Utf8ToUtf16BEBytes(text));
    case TEncoding::ANSI:
        return rtl::Utf8ToAnsi(text);
    default:
        return std::string(text);
    }
}

// --- delimited text ----------------------------------------------------------

bool IsBlank(char c) {
    // The cast keeps bytes of 0x80 and above, which make up non-ASCII UTF-8 characters, from being
    // negative where char is signed and so counting as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Doubles quote characters inside the text so that ExtractQuoted can restore it: a"b becomes
// "a""b".
std::string QuotedStr(std::string_view s, char quote) {
    std::string result(1, quote);
    for (const char c : s) {
        result += c;
        if (c == quote) result += quote;
    }
    result += quote;
    return result;
}

// Reads a quoted item starting at text[pos] (the opening quote): a doubled
// quote stands for one; an item without its closing quote runs to the end.
std::string ExtractQuoted(std::string_view text, size_t& pos, char quote) {
    std::string result;
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c != quote) {
            result += c;
        } else if (pos < text.size() && text[pos] == quote) {
            result += quote;
            ++pos;
        } else {
            break;
        }
    }
    return result;
}

} // namespace

// --- TStrings ----------------------------------------------------------------

void TStrings::IndexError(int32_t index) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::CompareIgnoringCase(std::string_view s1, std::string_view s2) {
    size_t p1 = 0;
    size_t p2 = 0;
    while (p1 < s1.size() && p2 < s2.size()) {
        // Code point order after lower-casing; invalid bytes stay apart.
        const char32_t c1 = rtl::SimpleLowerCase(rtl::Utf8DecodeOrByte(s1, p1));
        const char32_t c2 = rtl::SimpleLowerCase(rtl::Utf8DecodeOrByte(s2, p2));
        if (c1 != c2) return c1 < c2 ? -1 : 1;
    }
    // Compares what is left over rather than the total sizes, because upper-case and lower-case
    // forms of a character can differ in byte length. "Ab" against "abc" leaves 0 and 1 bytes and
    // gives -1.
    return Sign(static_cast<int64_t>(s1.size() - p1) - static_cast<int64_t>(s2.size() - p2));
}

int TStrings::CompareStrings(std::string_view s1, std::string_view s2) const {
    return CompareIgnoringCase(s1, s2);
}

// Replaces a line by deleting and inserting it, so the object is fetched before Delete drops it.
// TStringList has its own Put that changes the text in place, since its Delete would free an owned
// object.
void TStrings::Put(int32_t index, const std::string& s) {
    TObject* object = GetObject(index);
    TStringsUpdate update(*this);
    Delete(index);
    InsertObject(index, s, object);
}

TObject* TStrings::GetObject(int32_t /*index*/) const {
    // This level stores no objects: reading gives null and PutObject ignores its argument. A list
    // that keeps objects must supply both methods.
    return nullptr;
}

void TStrings::PutObject(int32_t /*index*/, TObject* /*object*/) {}

int32_t TStrings::Add(const std::string& s) {
    const int32_t index = Count();
    Insert(index, s);
    return index;
}

int32_t TStrings::AddObject(const std::string& s, TObject* object) {
    const int32_t index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int32_t index, const std::string& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::Exchange(int32_t index1, int32_t index2) {
    TStringsUpdate update(*this);
    // The first text and object are saved because the first Put overwrites them before the second
    // slot is filled.
    const std::string s1 = Get(index1);
    TObject* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, object1);
}

void TStrings::Move(int32_t curIndex, int32_t newIndex) {
    if (curIndex == newIndex) return;
    TStringsUpdate update(*this);
    const std::string s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    // newIndex refers to the list after the deletion: moving 0 to 2 in a, b, c leaves b, c and
    // then gives b, c, a.
    InsertObject(newIndex, s, object);
}

void TStrings::AddStrings(const TStrings& strings) {
    TStringsUpdate update(*this);
    // The count is taken once, so adding a list to itself doubles it instead of running on over
    // the lines just added.
    const int32_t count = strings.Count();
    for (int32_t i = 0; i < count; ++i)
        AddObject(strings.Get(i), strings.GetObject(i));
}

void TStrings::AddStrings(const std::vector<std::string>& strings) {
    TStringsUpdate update(*this);
    for (const std::string& s : strings)
        Add(s);
}

void TStrings::Assign(const TStrings& source) {
    // Assigning a list to itself must stop here, since Clear would empty the source before it is
    // copied.
    if (&source == this) return;
    TStringsUpdate update(*this);
    Clear();
    FNameValueSeparator = source.FNameValueSeparator;
    FDelimiter = source.FDelimiter;
    FQuoteChar = source.FQuoteChar;
    FStrictDelimiter = source.FStrictDelimiter;
    FLineBreak = source.FLineBreak;
    FTrailingLineBreak = source.FTrailingLineBreak;
    FWriteBOM = source.FWriteBOM;
    AddStrings(source);
}

// Searches from the front, so among equal lines the lowest index is returned; -1 means not found.
int32_t TStrings::IndexOf(const std::string& s) const {
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

int32_t TStrings::IndexOfName(const std::string& name) const {
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
        const std::string s = Get(i);
        const size_t separator = s.find(FNameValueSeparator);
        // The first separator ends the name: with '=' as separator, "a=b=c" has the name "a" and
        // the value "b=c". A line without a separator has no name here and cannot match.
        if (separator != std::string::npos && CompareStrings(std::string_view(s).substr(0, separator), name) == 0)
            return i;
    }
    return -1;
}

int32_t TStrings::IndexOfObject(const TObject* object) const {
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

// Compares the texts byte for byte, regardless of case settings; objects and the other settings
// play no part.
bool TStrings::Equals(const TStrings& strings) const {
    const int32_t count = Count();
    if (count != strings.Count()) return false;
    for (int32_t i = 0; i < count; ++i)
        if (Get(i) != strings.Get(i)) return false;
    return true;
}

std::vector<std::string> TStrings::ToStringArray() const {
    return std::vector<std::string>(begin(), end());
}

std::string TStrings::Names(int32_t index) const {
    const std::string s = Get(index);
    const size_t separator = s.find(FNameValueSeparator);
    return separator == std::string::npos ? std::string() : s.substr(0, separator);
}

std::string TStrings::ValueFromIndex(int32_t index) const {
    const std::string s = Get(index);
    const size_t separator = s.find(FNameValueSeparator);
    return separator == std::string::npos ? std::string() : s.substr(separator + 1);
}

// An empty result can mean that the name is missing or that its value is empty; IndexOfName tells
// the two apart.
std::string TStrings::Values(const std::string& name) const {
    const int32_t index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

// An empty value removes the line if it exists. Other values replace the first matching line or
// are added as a new one. Replacement goes through ReplaceLine because TStringList refuses Put
// while sorted.
void TStrings::SetValue(const std::string& name, const std::string& value) {
    const int32_t index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    const std::string line = name + FNameValueSeparator + value;
    if (index < 0)
        Add(line);
    else
        ReplaceLine(index, line);
}

void TStrings::SetValueFromIndex(int32_t index, const std::string& value) {
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    if (index < 0) {
        // A negative index adds a line with an empty name.
        Add(FNameValueSeparator + value);
        return;
    }
    // A line without a separator is all name: it keeps it and gains the value.
    const std::string line = Get(index);
    const std::string name = line.substr(0, line.find(FNameValueSeparator));
    ReplaceLine(index, name + FNameValueSeparator + value);
}

std::string TStrings::DelimitedText() const {
    return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(std::string_view text) {
    SplitDelimited(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStrings::CommaText() const {
    return JoinDelimited(',', '"', false);
}

void TStrings::SetCommaText(std::string_view text) {
    SplitDelimited(text, ',', '"', false);
}

std::string TStrings::JoinDelimited(char delimiter, char quote, bool strict) const {
    const int32_t count = Count();
    // A single empty item is written as a pair of quotes, since plain empty text would be read
    // back as a list without items. Two empty items need no such case: they give one delimiter,
    // which splits into two again.
    if (count == 1 && Get(0).empty()) return std::string(2, quote);
    // An item is quoted when splitting would otherwise cut or trim it. With a comma, the items a
    // and b c become a,"b c" in non-strict mode and a,b c in strict mode.
    auto needsQuotes = [&](const std::string& s) {
        return std::any_of(s.begin(), s.end(), [&](char c) {
            return c == quote || c == delimiter || c == '\0' || (!strict && IsBlank(c));
        });
    };
    std::string result;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) result += delimiter;
        const std::string s = Get(i);
        result += needsQuotes(s) ? QuotedStr(s, quote) : s;
    }
    return result;
}

// Items are separated by the delimiter and, unless strict, by blanks and
// control characters, which are also dropped around items; an item that
// starts with the quote char runs to its closing quote.
void TStrings::SplitDelimited(std::string_view text, char delimiter, char quote, bool strict) {
    TStringsUpdate update(*this);
    // The list is emptied before text is read, so text must not be a view of this list's own
    // strings.
    Clear();
    const size_t n = text.size();
    size_t pos = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (pos < n && IsBlank(text[pos]))
                ++pos;
    };
    skipBlanks();
    // In non-strict mode the text a, "b c", gives a, then b c, then an empty item for the final
    // comma. Blanks alone also separate, so a b gives two items there but a single one in strict
    // mode.
    while (pos < n) {
        if (text[pos] == quote) {
            Add(ExtractQuoted(text, pos, quote));
        } else {
            const size_t start = pos;
            while (pos < n && text[pos] != delimiter && (strict || !IsBlank(text[pos])))
                ++pos;
            Add(std::string(text.substr(start, pos - start)));
        }
        skipBlanks();
        if (pos < n && text[pos] == delimiter) {
            // A delimiter at the very end stands for one more, empty item.
            if (pos + 1 == n) Add(std::string());
            ++pos;
            skipBlanks();
        }
    }
}

std::string TStrings::Text() const {
    const int32_t count = Count();
    std::string result;
    for (int32_t i = 0; i < count; ++i) {
        result += Get(i);
        // The last line gets its break only if FTrailingLineBreak is set: a and b give "a\nb\n"
        // with it and "a\nb" without, when the break is "\n".
        if (FTrailingLineBreak || i + 1 < count) result += FLineBreak;
    }
    return result;
}

void TStrings::SetText(std::string_view text) {
    TStringsUpdate update(*this);
    Clear();
    // If the list uses one of the three usual breaks, all three are recognised, even mixed in one
    // text. Another FLineBreak is matched exactly, and an empty one makes the whole text a single
    // item.
    const bool anyBreak = FLineBreak == "\n" || FLineBreak == "\r\n" || FLineBreak == "\r";
    if (!anyBreak && FLineBreak.empty()) {
        if (!text.empty()) Add(std::string(text));
        return;
    }
    size_t pos = 0;
    // For "a\r\nb\n" the first line ends at 1 and the next starts at 3, as the pair counts as one
    // break. The second ends at 4, and pos becomes 5, the end of the text. A final break therefore
    // adds no empty line, while two breaks in a row do.
    while (pos < text.size()) {
        size_t end;
        size_t next;
        if (anyBreak) {
            end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            next = end;
            if (next < text.size())
                next += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        } else {
            end = text.find(FLineBreak, pos);
            if (end == std::string_view::npos) end = text.size();
            next = end < text.size() ? end + FLineBreak.size() : end;
        }
        Add(std::string(text.substr(pos, end - pos)));
        pos = next;
    }
}

void TStrings::LoadFromStream(TStream& stream, std::optional<TEncoding> encoding) {
    // Reads from the current position to the end, not from the start of the stream. A position
    // past the end gives a negative difference, which the next line turns into an empty read.
    const int64_t size = stream.Size() - stream.Position();
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    size_t markLength = 0;
    if (encoding) {
        const std::string_view mark = Preamble(*encoding);
        // With a given encoding, only the mark of that encoding is skipped; the mark of another
        // one stays in the data to be decoded.
        if (!mark.empty() && StartsWith(bytes, mark)) markLength = mark.size();
    } else {
        encoding = DetectEncoding(bytes, markLength);
    }
    // Reading and decoding are finished before the list is touched, so an exception from either
    // leaves the old lines in place.
    const std::string text = Decode(std::string_view(bytes).substr(markLength), *encoding);
    TStringsUpdate update(*this);
    // Remembered so that a later save without an explicit encoding writes the same one back.
    FEncoding = *encoding;
    SetText(text);
}

void TStrings::LoadFromFile(const std::string& fileName, std::optional<TEncoding> encoding) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, encoding);
}

// An explicit encoding applies to this save alone, as FEncoding is not changed. The mark is
// written when FWriteBOM is set and the encoding has one.
void TStrings::SaveToStream(TStream& stream, std::optional<TEncoding> encoding) const {
    const TEncoding used = encoding.value_or(FEncoding);
    std::string bytes = FWriteBOM ? Preamble(used) : "";
    bytes += Encode(Text(), used);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStrings::SaveToFile(const std::string& fileName, std::optional<TEncoding> encoding) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file, encoding);
}

void TStrings::BeginUpdate() {
    // SetUpdateState is called before the count rises, and in EndUpdate after it is back at 0, so
    // that the notifications sent from it are not suppressed. Nested updates reach it just at the
    // outermost begin and end.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // negative.
    if (FUpdateCount <= 0) return;
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

// --- TStringList -------------------------------------------------------------

namespace {

[[noreturn]] void SortedListError() {
    throw EStringListError("Operation not allowed on sorted list");
}

[[noreturn]] void DuplicateError() {
    throw EStringListError("String list does not allow duplicates");
}

} // namespace

TStringList::TStringList(TDuplicates duplicates, bool sorted, bool caseSensitive)
    : FSorted(sorted), FDuplicates(duplicates), FCaseSensitive(caseSensitive) {}

// The handlers are dropped first, so destruction sends no notifications. The items leave FList
// before their objects are freed, so a destructor that looks at the list finds it empty.
TStringList::~TStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    std::vector<TStringItem> items;
    items.swap(FList);
    for (TStringItem& item : items)
        ReleaseObject(item.FObject);
}

void TStringList::CheckIndex(int32_t index) const {
    if (index < 0 || index >= GetCount()) IndexError(index);
}

void TStringList::ReleaseObject(TObject* object) {
    // An owning list holds its objects as if by unique_ptr: dropping one frees it.
    if (FOwnsObjects) std::unique_ptr<TObject> owned(object);
}

std::string TStringList::Get(int32_t index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].FString;
}

// A sorted list refuses this because new text could belong elsewhere; ReplaceLine handles that
// case. The checks come before Changing, so a refused call sends no notification.
void TStringList::Put(int32_t index, const std::string& s) {
    if (FSorted) SortedListError();
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].FString = s;
    Changed();
}

TObject* TStringList::GetObject(int32_t index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].FObject;
}

void TStringList::PutObject(int32_t index, TObject* object) {
    CheckIndex(index);
    Changing();
    TObject* old = std::exchange(FList[static_cast<size_t>(index)].FObject, object);
    // Storing the pointer that is already there must not free it, or an owning list would keep a
    // dangling pointer.
    if (old != object) ReleaseObject(old);
    Changed();
}

int32_t TStringList::Add(const std::string& s) {
    return AddObject(s, nullptr);
}

// Find supplies the insertion place even when it finds nothing: adding b to a, c gives index 1. If
// duplicates are accepted, the new item goes in front of its equals. With dupIgnore the existing
// index is returned and the passed object is not stored.
int32_t TStringList::AddSorted(const std::string& s, TObject* object) {
    int32_t index = 0;
    if (Find(s, index)) {
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError) DuplicateError();
    }
    InsertItem(index, s, object);
    return index;
}

int32_t TStringList::AddObject(const std::string& s, TObject* object) {
    if (FSorted) return AddSorted(s, object);
    const int32_t index = GetCount();
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int32_t index, const std::string& s) {
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int32_t index, const std::string& s, TObject* object) {
    if (FSorted) SortedListError();
    // An index equal to the count is valid here and appends.
    if (index < 0 || index > GetCount()) IndexError(index);
    InsertItem(index, s, object);
}

// Checks neither index nor order, so callers must have settled both. The temporary item copies s
// before the vector shifts or reallocates its elements.
void TStringList::InsertItem(int32_t index, const std::string& s, TObject* object) {
    Changing();
    FList.insert(FList.begin() + index, TStringItem{s, object});
    Changed();
}

void TStringList::Delete(int32_t index) {
    CheckIndex(index);
    Changing();
    TObject* object = FList[static_cast<size_t>(index)].FObject;
    FList.erase(FList.begin() + index);
    // Freed after the item has left the vector, so the object's destructor cannot find itself in
    // the list.
    ReleaseObject(object);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list sends no notifications.
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> items;
    items.swap(FList);
    for (TStringItem& item : items)
        ReleaseObject(item.FObject);
    Changed();
}

void TStringList::Exchange(int32_t index1, int32_t index2) {
    // Exchanging would break the order that Find relies on.
    if (FSorted) SortedListError();
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
    Changed();
}

void TStringList::Move(int32_t curIndex, int32_t newIndex) {
    if (curIndex == newIndex) return;
    if (FSorted) SortedListError();
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    // The item moves with its object: nothing is freed on the way.
    TStringItem item = std::move(FList[static_cast<size_t>(curIndex)]);
    FList.erase(FList.begin() + curIndex);
    // After the erase the list is one shorter, so the largest valid newIndex is exactly its end,
    // and the insert appends.
    FList.insert(FList.begin() + newIndex, std::move(item));
    Changed();
}

int32_t TStringList::IndexOf(const std::string& s) const {
    // Unsorted lists are searched line by line; sorted ones by halving, which also yields the
    // first of several equal lines.
    if (!FSorted) return TStrings::IndexOf(s);
    int32_t index = 0;
    return Find(s, index) ? index : -1;
}

void TStringList::Assign(const TStrings& source) {
    if (&source == this) return;
    TStringsUpdate update(*this);
    if (const auto* list = dynamic_cast<const TStringList*>(&source)) {
        // The old items go before the settings change, so they are never treated as sorted under
        // rules they were not ordered by. The settings must be in place before TStrings::Assign
        // adds the lines, as they decide where lines go and what happens to duplicates. Another
        // kind of source leaves them unchanged.
        Clear();
        FSorted = list->FSorted;
        FDuplicates = list->FDuplicates;
        FCaseSensitive = list->FCaseSensitive;
    }
    TStrings::Assign(source);
}

// Returns the first place whose text is not less than s, and sets index even when the result is
// false. In a, c, c a search for c gives 1 and true, b gives 1 and false, d gives 3 and false. The
// answer is meaningful only if the list is ordered by CompareStrings.
bool TStringList::Find(const std::string& s, int32_t& index) const {
    const auto first =
        std::lower_bound(FList.begin(), FList.end(), s, [this](const TStringItem& item, const std::string& key) {
            return CompareStrings(item.FString, key) < 0;
        });
    index = static_cast<int32_t>(first - FList.begin());
    return first != FList.end() && CompareStrings(first->FString, s) == 0;
}

// Uses the same comparison as Find, which is what lets SetSorted rely on the result.
void TStringList::Sort() {
    CustomSort([](TStringList& list, int32_t index1, int32_t index2) {
        return list.CompareStrings(list.FList[static_cast<size_t>(index1)].FString,
                                   list.FList[static_cast<size_t>(index2)].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    // A sorted list is left alone, since a different comparison could destroy the order that Find
    // needs.
    if (FSorted || FList.size() < 2) return;
    Changing();
    // Sort positions while the list stays as it is, so that compare sees
    // stable indexes; then put the items in that order.
    std::vector<int32_t> order(FList.size());
    std::iota(order.begin(), order.end(), 0);
    // A negative result puts a before b, and equal items keep their relative order. For c, a, b
    // the positions become 1, 2, 0, and the items are then moved out as a, b, c.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return compare(*this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FList.size());
    for (const int32_t i : order)
        sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
    FList.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == FSorted) return;
    // Sorting must come before the flag is set, because CustomSort returns at once on a list
    // marked as sorted. Turning the flag off leaves the items where they are.
    if (sorted) Sort();
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == FCaseSensitive) return;
    FCaseSensitive = caseSensitive;
    if (FSorted) {
        // The old order may be wrong under the new comparison. The flag is cleared first because
        // otherwise SetSorted(true) would see no change and skip the sort.
        FSorted = false;
        SetSorted(true);
    }
}

int TStringList::CompareStrings(std::string_view s1, std::string_view s2) const {
    return FCaseSensitive ? CompareExact(s1, s2) : CompareIgnoringCase(s1, s2);
}

// Reports a whole update as one change: Changing at its start and Changed at its end.
void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::ReplaceLine(int32_t index, const std::string& s) {
    if (!FSorted) {
        Put(index, s);
        return;
    }
    CheckIndex(index);
    // A sorted list moves the new line to its place, keeping its object.
    int32_t place = 0;
    // An equal line is accepted if it is the one being replaced, so changing a line to text that
    // compares equal raises no duplicate error.
    if (Find(s, place) && place != index && FDuplicates == dupError) DuplicateError();
    TStringsUpdate update(*this);
    TStringItem item{s, FList[static_cast<size_t>(index)].FObject};
    FList.erase(FList.begin() + index);
    // The place is looked up again because the erase shifts later items. Replacing a=1 by d=1 in
    // a=1, b=1, c=1 first gives 3, but 2 once the old line is gone.
    Find(s, place);
    FList.insert(FList.begin() + place, std::move(item));
}

// Notifications are held back while an update is open; SetUpdateState sends them for the update as
// a whole.
void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}
