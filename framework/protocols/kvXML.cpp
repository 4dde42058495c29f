/*
 * Escaping and unescaping both run through one left-to-right matcher over an ordered entity table:
 * the matcher reports index and position, and the renderer copies the text between matches and
 * puts in the entry's other form. Reading of references extends this with a walk of its own from
 * "&" to "&". A filer empties and refills its table at every start, before its derived hooks run,
 * so entries must be declared from those hooks or later. Attribute text goes through one
 * tokenizer, and its two callers differ only in how they store a piece without "=". Failures of
 * look-ups, state changes and stack access are raised as exceptions, while text that matches
 * nothing passes through unchanged.
 */
#include "framework/protocols/kvXML.h"

#include "framework/protocols/kvXMLUtils.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstring>

// --- EkvXMLException ---------------------------------------------------------

EkvXMLException::EkvXMLException(const std::string& Msg, Integer ALine, Integer AColumn)
    : Exception(Msg + "\rLine Number " + std::to_string(ALine) + ", Column " + std::to_string(AColumn)), FLine(ALine),
      FColumn(AColumn) {}

// --- entities ------------------------------------------------------------------

Integer TkvXMLEntity::DiffLen() const {
    // Both lengths are cast before the subtraction, since a value longer than its name gives a
    // negative result. "&amp;" for "&" gives 5 - 1 = 4.
    return static_cast<Integer>(rtl::Utf16Length(FName)) - static_cast<Integer>(rtl::Utf16Length(FValue));
}

TkvXMLEntities::TkvXMLEntities() {
    AddPredefined();
}

TkvXMLEntity* TkvXMLEntities::Items(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)].get();
}

void TkvXMLEntities::SetItems(Integer Index, std::unique_ptr<TkvXMLEntity> Item) {
    // Called only for its bounds check, which raises before anything is replaced. The entry that
    // stood at Index is freed, so pointers to it end here; Item must not be null, because every
    // search dereferences the entries.
    Items(Index);
    FItems[static_cast<size_t>(Index)] = std::move(Item);
}

TkvXMLEntity* TkvXMLEntities::Add() {
    // The blank entry takes part in no match until it gets a name or value. The returned pointer
    // stays good while the table grows, since the vector moves the owning pointers and not the
    // entities.
    FItems.push_back(std::make_unique<TkvXMLEntity>());
    return FItems.back().get();
}

TkvXMLEntity* TkvXMLEntities::Add(const std::string& Name, const std::string& Value) {
    FItems.push_back(std::make_unique<TkvXMLEntity>(Name, Value));
    return FItems.back().get();
}

void TkvXMLEntities::AddPredefined() {
    Add("&amp;", "&");
    Add("&lt;", "<");
    Add("&gt;", ">");
    Add("&quot;", "\"");
}

// A linear search over the full written form: "&lt;" is found, "lt" is not.
TkvXMLEntity* TkvXMLEntities::Find(std::string_view Name) const {
    for (const auto& item : FItems)
        if (item->Name() == Name) return item.get();
    return nullptr;
}

std::string TkvXMLEntities::Decode(std::string_view Name) const {
    if (const TkvXMLEntity* entity = Find(Name)) return entity->Value();
    throw EkvXMLException("Entity " + std::string(Name) + " not found");
}

std::string TkvXMLEntities::Encode(std::string_view Value) const {
    // The whole Value must equal an entry's value, so this serves one character or form at a time;
    // running text goes through RenderText.
    for (const auto& item : FItems)
        if (item->Value() == Value) return item->Name();
    throw EkvXMLException("Entity " + std::string(Value) + " not found");
}

namespace {

// The bytes that may begin a match in one direction, so that the walk tries
// the table only there. Built on the stack: rendering allocates nothing
// until a match is found.
struct TFirstBytes {
    bool Has[256] = {};
    // Holds the byte seen last, so it has a meaning only while Distinct is 1.
    unsigned char Only = 0; // the one first byte when all forms share it
    int Distinct = 0;

    // The next position at or after Pos where a match may begin.
    size_t Next(std::string_view Text, size_t Pos) const {
        // Decoding with the predefined table comes here, as all four names begin with "&".
        // Encoding has four different first bytes and takes the table walk below.
        if (Distinct == 1) {
            const void* found = std::memchr(Text.data() + Pos, Only, Text.size() - Pos);
            return found ? static_cast<size_t>(static_cast<const char*>(found) - Text.data()) : Text.size();
        }
        // The cast keeps bytes above 127, as in UTF-8 sequences, from becoming negative indexes
        // where char is signed.
        while (Pos < Text.size() && !Has[static_cast<unsigned char>(Text[Pos])])
            ++Pos;
        return Pos;
    }
};

const std::string& SearchedForm(const TkvXMLEntity& Entity, TEntityRenderWay Way) {
    return Way == erwEncode ? Entity.Value() : Entity.Name();
}

TFirstBytes FirstBytes(const std::vector<std::unique_ptr<TkvXMLEntity>>& Items, TEntityRenderWay Way) {
    TFirstBytes first;
    for (const auto& item : Items) {
        const std::string& form = SearchedForm(*item, Way);
        // An empty form has no first byte to read, and matching it would never move the position
        // forward.
        if (form.empty()) continue;
        const auto byte = static_cast<unsigned char>(form.front());
        if (!first.Has[byte]) {
            first.Has[byte] = true;
            first.Only = byte;
            ++first.Distinct;
        }
    }
    return first;
}

// Calls Found(index, pos) for each match, left to right.
template <typename F>
void ForEachMatch(std::string_view Text, const std::vector<std::unique_ptr<TkvXMLEntity>>& Items, TEntityRenderWay Way,
                  F&& Found) {
    const TFirstBytes first = FirstBytes(Items, Way);
    if (first.Distinct == 0) return;
    for (size_t pos = first.Next(Text, 0); pos < Text.size(); pos = first.Next(Text, pos)) {
        bool matched = false;
        // Table order decides, not length: with "&a" placed before "&ab", the text "&ab" matches
        // "&a".
        for (size_t i = 0; i < Items.size(); ++i) {
            const std::string& form = SearchedForm(*Items[i], Way);
            // compare cuts the length to what is left of the text, so a form running past the end
            // simply does not match.
            if (form.empty() || Text.compare(pos, form.size(), form) != 0) continue;
            Found(i, pos);
            // Going past the whole form keeps matches apart and leaves replaced text unscanned:
            // "&amp;lt;" decodes to "&lt;" and not to "<".
            pos += form.size();
            matched = true;
            break;
        }
        if (!matched) ++pos;
    }
}

} // namespace

// Positions refer to the source text, not to the rendered one. Encoding "a<b&" with the predefined
// table gives index 1 at 1 and index 0 at 3.
TkveReplaceArr TkvXMLEntities::CreateReplaceArr(std::string_view Value, TEntityRenderWay vWay) const {
    TkveReplaceArr matches;
    ForEachMatch(Value, FItems, vWay, [&matches](size_t index, size_t pos) {
        matches.push_back(TkveReplaceRec{static_cast<Integer>(index), pos});
    });
    return matches;
}

bool TkvXMLEntities::RenderTo(std::string_view vText, TEntityRenderWay vWay, std::string& Rendered) const {
    bool matched = false;
    size_t done = 0;
    ForEachMatch(vText, FItems, vWay, [&](size_t index, size_t pos) {
        // Clearing waits for the first match, which keeps Rendered untouched when there is none.
        // vText must not be a view of Rendered, or this would wipe the text being read.
        if (!matched) {
            Rendered.clear();
            // An eighth is added as room for growth when encoding: 80 bytes reserve 90. More
            // growth only costs another allocation.
            Rendered.reserve(vText.size() + vText.size() / 8);
        }
        matched = true;
        const TkvXMLEntity& entity = *FItems[index];
        Rendered.append(vText.substr(done, pos - done));
        Rendered.append(vWay == erwEncode ? entity.Name() : entity.Value());
        // done is the source offset up to which text has been handled. In "a<b" the match at 1
        // appends "a" and "&lt;", sets done to 2, and the tail "b" follows after the walk.
        done = pos + SearchedForm(entity, vWay).size();
    });
    if (matched) Rendered.append(vText.substr(done));
    return matched;
}

namespace {

// A character reference at Pos ("&#65;", "&#x41;") of a character XML
// allows: its code point, and End past the ";". 0 when there is none.
char32_t CharacterReference(std::string_view Text, size_t Pos, size_t& End) {
    // The caller has already matched "&#", so Pos + 2 is at most the text's length.
    size_t pos = Pos + 2;
    const bool hex = pos < Text.size() && Text[pos] == 'x';
    if (hex) ++pos;
    const size_t digits = pos;
    uint32_t code = 0;
    // Eight digits at most keep code within 32 bits, even for eight hex digits, so a long number
    // cannot wrap round to an allowed character. Leading zeros count too: "&#000000065;" has nine
    // digits and is refused at the ninth.
    for (; pos < Text.size() && pos - digits < 8; ++pos) {
        const char c = Text[pos];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) break;
        // For "&#x41;" the steps are 4, then 4 * 16 + 1 = 65, the letter A.
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    // Refuses a reference with no digits, one cut off by the end of the text, and one whose digits
    // are not followed directly by ";". An uppercase "X" ends here as well, since only "x"
    // switches to hex.
    if (pos == digits || pos >= Text.size() || Text[pos] != ';') return 0;
    if (!kvXMLUtils::IsXmlChar(code)) return 0;
    End = pos + 1;
    return code;
}

} // namespace

bool TkvXMLEntities::DecodeReferencesTo(std::string_view Text, std::string& Decoded) const {
    // The walk below stops only at "&" and would miss such a name, so the whole text goes to the
    // general matcher; "&apos;" and character references then stay as written unless the table
    // holds them.
    for (const auto& item : FItems)
        if (!item->Name().empty() && item->Name().front() != '&') return RenderTo(Text, erwDecode, Decoded);
    static constexpr std::string_view Apostrophe = "&apos;";
    bool changed = false;
    size_t done = 0;
    const auto replace = [&](size_t Pos, size_t End, std::string_view With) {
        if (!changed) {
            Decoded.clear();
            Decoded.reserve(Text.size());
            changed = true;
        }
        Decoded.append(Text.substr(done, Pos - done));
        Decoded.append(With);
        done = End;
    };
    // After a replacement the search resumes at done, past the reference; otherwise one byte
    // further on. So "&amp;#65;" becomes "&#65;" and is not decoded again.
    for (size_t pos = Text.find('&'); pos != std::string_view::npos; pos = Text.find('&', std::max(pos + 1, done))) {
        const TkvXMLEntity* entity = nullptr;
        // The table is asked first, so an entry that matches at this "&" wins over the built-in
        // forms.
        for (const auto& item : FItems)
            if (!item->Name().empty() && Text.compare(pos, item->Name().size(), item->Name()) == 0) {
                entity = item.get();
                break;
            }
        if (entity != nullptr) {
            replace(pos, pos + entity->Name().size(), entity->Value());
        } else if (Text.compare(pos, Apostrophe.size(), Apostrophe) == 0) {
            replace(pos, pos + Apostrophe.size(), "'");
        } else if (Text.compare(pos, 2, "&#") == 0) {
            size_t end = 0;
            // Zero means no usable reference: nothing is replaced, and the text is copied later
            // with its surroundings.
            if (const char32_t code = CharacterReference(Text, pos, end)) {
                std::string character;
                rtl::Utf8Encode(code, character);
                replace(pos, end, character);
            }
        }
    }
    if (changed) Decoded.append(Text.substr(done));
    return changed;
}

std::string TkvXMLEntities::DecodeReferences(std::string_view Text) const {
    std::string decoded;
    // A false result leaves decoded empty, so the source itself has to be returned.
    if (!DecodeReferencesTo(Text, decoded)) return std::string(Text);
    return decoded;
}

std::string TkvXMLEntities::RenderText(std::string_view vText, TEntityRenderWay vWay) const {
    std::string rendered;
    if (!RenderTo(vText, vWay, rendered)) return std::string(vText);
    return rendered;
}

// --- TkvXMLFiler -----------------------------------------------------------------

TkvXMLFiler::TkvXMLFiler() : FHeader(std::make_unique<TStringList>()), FEntities(std::make_unique<TkvXMLEntities>()) {}

TkvXMLFiler::TkvXMLFiler(TkvWrapperStream* Stream, bool Owned) : TkvXMLFiler() {
    if (Stream == nullptr) throw EkvXMLException("Stream is nil");
    FStream = Stream;
    // Without Owned the caller keeps the stream and must let it outlive its use here.
    if (Owned) FOwnedStream.reset(Stream);
}

TkvXMLFiler::TkvXMLFiler(std::unique_ptr<TkvWrapperStream> Stream) : TkvXMLFiler() {
    if (!Stream) throw EkvXMLException("Stream is nil");
    FStream = Stream.get();
    FOwnedStream = std::move(Stream);
}

TkvXMLFiler::TkvXMLFiler(const std::string& FileName)
    : TkvXMLFiler(std::make_unique<TkvWrapperStream>(std::make_unique<TFileStream>(FileName, fmOpenRead))) {}

// An owned stream is freed here, but Stop is not called: a derived DoStop could no longer be
// reached from this destructor, so code that relies on it must stop the filer first.
TkvXMLFiler::~TkvXMLFiler() = default;

void TkvXMLFiler::Start() {
    if (FActive) throw EkvXMLException("File already opened");
    // Set before the hooks, so they see an active filer, and a nested Start raises.
    FActive = true;
    // Drops the constructor's entries and those added before the start; without it, each restart
    // would append the predefined ones again.
    FEntities->Clear();
    DeclareEntities();
    DoStart();
}

void TkvXMLFiler::Stop() {
    if (!FActive) throw EkvXMLException("File already closed");
    // Runs while the filer still counts as active; the state changes only once it has returned.
    DoStop();
    FActive = false;
}

void TkvXMLFiler::SetActive(bool Value) {
    // Setting the present state again does nothing, whereas a second Start or Stop raises.
    if (Value == FActive) return;
    if (Value)
        Start();
    else
        Stop();
}

// --- attributes ------------------------------------------------------------------

namespace {

// The list keeps its name index from the start; the capacity is kept small,
// since every element of a tree has a list of its own.
constexpr Integer AttributeIndexSize = 4;

// Quote for DequoteStr that only its second rule serves: a leading double
// quote or apostrophe goes with the same character at the end.
const std::string AnyQuote(1, '\0');

} // namespace

TkvXMLAttributes::TkvXMLAttributes() : Inherited(AttributeIndexSize, true) {}

TkvXMLAttributes::TkvXMLAttributes(std::string_view vAttributes) : TkvXMLAttributes() {
    Append(vAttributes);
}

TkvXMLAttribute* TkvXMLAttributes::Add(const std::string& vNameSpace, const std::string& vName,
                                       const std::string& vValue) {
    auto attribute = std::make_unique<TkvXMLAttribute>();
    attribute->SetNameSpace(vNameSpace);
    attribute->SetName(vName);
    attribute->SetValue(vValue);
    // Taken before the move, which leaves attribute empty; the list owns the object from then on.
    TkvXMLAttribute* added = attribute.get();
    Inherited::Add(std::move(attribute));
    return added;
}

TkvXMLAttribute* TkvXMLAttributes::Add(std::string_view S) {
    const size_t equals = S.find('=');
    if (equals == std::string_view::npos) return Add("", std::string(S), "");
    // Splits at the first "=", so a="1=2" gives the name a and the value 1=2. Blanks before "="
    // stay in the name, unlike in Append.
    return Add("", std::string(S.substr(0, equals)), kvUtils::DequoteStr(S.substr(equals + 1), AnyQuote));
}

namespace {

bool IsAttributeWhite(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\0';
}

bool IsQuote(char C) {
    return C == '"' || C == '\'';
}

size_t SkipAttributeWhite(std::string_view Text, size_t Pos) {
    while (Pos < Text.size() && IsAttributeWhite(Text[Pos]))
        ++Pos;
    return Pos;
}

// The value at Pos: up to the same quote when it begins with one (the rest of
// the text when that quote never comes), else up to white space. Pos moves
// past it.
std::string_view ReadAttributeValue(std::string_view Text, size_t& Pos) {
    if (Pos < Text.size() && IsQuote(Text[Pos])) {
        // Only the same character closes the value, so "it's" in double quotes keeps its
        // apostrophe.
        const size_t close = Text.find(Text[Pos], Pos + 1);
        const size_t end = close == std::string_view::npos ? Text.size() : close;
        // A lone quote at the very end gives an empty value: the start then equals the text's
        // length, which substr still accepts.
        const std::string_view value = Text.substr(Pos + 1, end - Pos - 1);
        Pos = close == std::string_view::npos ? Text.size() : close + 1;
        return value;
    }
    const size_t start = Pos;
    // "=" does not end an unquoted value: a=b=c gives b=c. At the end of the text the value is
    // empty.
    while (Pos < Text.size() && !IsAttributeWhite(Text[Pos]))
        ++Pos;
    return Text.substr(start, Pos - start);
}

// Calls Found(Name, Value, HasEquals) for each attribute of a start tag's
// text. A piece without "=" comes with its text as Name and, dequoted, as Value.
template <typename F> void ForEachAttribute(std::string_view Text, F&& Found) {
    size_t pos = SkipAttributeWhite(Text, 0);
    // Each round consumes at least one character, be it a quote, a name or a bare "=", so the loop
    // ends on any input.
    while (pos < Text.size()) {
        const size_t start = pos;
        if (IsQuote(Text[pos])) {
            const std::string_view value = ReadAttributeValue(Text, pos);
            // The name keeps its quotes and the value does not. The value is read on a line of its
            // own first, because that moves pos, which the name's length needs.
            Found(Text.substr(start, pos - start), value, false);
        } else {
            while (pos < Text.size() && !IsAttributeWhite(Text[pos]) && Text[pos] != '=')
                ++pos;
            const std::string_view name = Text.substr(start, pos - start);
            // Looks ahead without moving pos, so in "a b=1" the piece a is reported alone and b
            // starts the next round.
            const size_t equals = SkipAttributeWhite(Text, pos);
            if (equals < Text.size() && Text[equals] == '=') {
                pos = SkipAttributeWhite(Text, equals + 1);
                Found(name, ReadAttributeValue(Text, pos), true);
            } else {
                Found(name, name, false);
            }
        }
        pos = SkipAttributeWhite(Text, pos);
    }
}

} // namespace

void TkvXMLAttributes::Append(std::string_view vAttributes) {
    ForEachAttribute(vAttributes, [this](std::string_view Name, std::string_view Value, bool HasEquals) {
        // Value is ignored without "=", so the piece "x" in quotes becomes a name with its quotes.
        Add("", std::string(Name), HasEquals ? std::string(Value) : std::string());
    });
}

void TkvXMLAttributes::AssignFrom(std::string_view vAttributes) {
    // The old attributes go before the text is read, so vAttributes must not be a view of a name
    // or value in this list.
    Clear();
    Append(vAttributes);
}

void TkvXMLAttributes::SetText(std::string_view Value) {
    Clear();
    ForEachAttribute(Value, [this](std::string_view Name, std::string_view Text, bool HasEquals) {
        // The same quoted piece "x" becomes an empty name with the value x here.
        Add("", HasEquals ? std::string(Name) : std::string(), std::string(Text));
    });
}

std::string TkvXMLAttributes::Values(std::string_view Name) const {
    // A missing attribute and one with an empty value both give an empty string; Find tells them
    // apart.
    return TkvXMLAttribute::ValueOf(Find(Name));
}

void TkvXMLAttributes::SetValues(const std::string& Name, const std::string& Value) {
    // With several attributes of one name, only the one Find answers with changes; the others keep
    // their values.
    if (TkvXMLAttribute* attribute = Find(Name))
        attribute->SetValue(Value);
    else
        Add(Name, Value);
}

// --- TkvXMLStack -------------------------------------------------------------------

void TkvXMLStack::CheckNotEmpty() const {
    if (FItems.empty()) throw EkvXMLException("Stack is empty");
}

void TkvXMLStack::Push(std::unique_ptr<TObject> Instance) {
    FItems.push_back(std::move(Instance));
}

std::unique_ptr<TObject> TkvXMLStack::Pop() {
    CheckNotEmpty();
    // The object is moved out first, so pop_back removes an empty slot and frees nothing.
    std::unique_ptr<TObject> top = std::move(FItems.back());
    FItems.pop_back();
    return top;
}

void TkvXMLStack::Delete() {
    CheckNotEmpty();
    FItems.pop_back();
}

TObject* TkvXMLStack::Peek() const {
    CheckNotEmpty();
    // The stack stays the owner: the pointer ends when the object is deleted, or is popped or
    // replaced and then dropped.
    return FItems.back().get();
}

std::unique_ptr<TObject> TkvXMLStack::SetCurrent(std::unique_ptr<TObject> Instance) {
    CheckNotEmpty();
    // The swap puts the old top into the parameter, which is then handed back. On an empty stack
    // the check raises first, and the new object is freed with the parameter.
    std::swap(FItems.back(), Instance);
    return Instance;
}
