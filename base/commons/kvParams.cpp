/*
 * Converts lists of named values to and from text: delimited strings, line-based streams, header
 * blocks and command-line arguments. Parsing cuts the text into items or lines and adds each as a
 * field; writing walks the fields in list order. The kvParams functions go one level deeper and
 * split the value of a single field into its own items or key=value parts. Apart from
 * LoadFromStream, the readers here do not clear the list first, so what they parse joins the
 * fields already present.
 */
#include "base/commons/kvParams.h"

#include "base/commons/kvStreams.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// Blanks skipped before each item, and the quotes that group an item.
const TCharSet ItemBlanks{U' '};
const TCharSet ItemQuotes{U'"', U'\''};

} // namespace

// --- TkvParams -------------------------------------------------------------------

std::unique_ptr<TkvField> TkvParams::CreateField() const {
    return rtl::New<TkvParam>();
}

// With FAutoRemove set, assigning an empty Variant deletes the field instead of storing it. The
// result is then nullptr, so callers must check it before use.
TkvField* TkvParams::SetValue(const std::string& Name, const Variant& Value) {
    if (FAutoRemove && Value.IsEmpty()) {
        RemoveByName(Name);
        return nullptr;
    }
    return TkvFields::SetValue(Name, Value);
}

std::string TkvParams::AsString() const {
    std::string delimiter;
    rtl::Utf8Encode(FDelimiter, delimiter);
    std::string result;
    for (const TkvField* field : *this) {
        // The delimiter goes in only once some text has been written, so there is none at the
        // start or the end.
        if (!result.empty()) result += delimiter;
        result += field->GetNameValue(FSeparator);
    }
    return result;
}

void TkvParams::SetAsString(std::string_view Value) {
    const TCharSet delimiter{static_cast<char32_t>(FDelimiter & 0xFF)};
    auto addItem = [this](TObject*, int32_t, std::string_view item, bool&) {
        // Only the first '=' divides an item: "a=b=c" gives the name "a" and the value "b=c". An
        // item without one becomes a name with an empty value. Dequoting applies to the value
        // alone.
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            Add(std::string(item), std::string());
        else
            Add(std::string(item.substr(0, equals)), kvUtils::DequoteStr(item.substr(equals + 1)));
    };
    kvUtils::StrToStringsCallback(Value, this, addItem, delimiter, ItemBlanks, ItemQuotes);
}

// Def stands in only for a missing field. A field that exists goes through the conversion even
// when its value is empty; ReadInteger and ReadBool follow the same rule.
std::string TkvParams::ReadString(std::string_view Name, const std::string& Def) const {
    const TkvField* field = FindField(Name);
    return field == nullptr ? Def : kvFields::ReadAsString(field);
}

Integer TkvParams::ReadInteger(std::string_view Name, Integer Def) const {
    const TkvField* field = FindField(Name);
    return field == nullptr ? Def : kvFields::ReadAsInteger(field);
}

bool TkvParams::ReadBool(std::string_view Name, bool Def) const {
    const TkvField* field = FindField(Name);
    return field == nullptr ? Def : kvFields::ReadAsBoolean(field);
}

// Returns the named field, adding one when it is missing, so the result is not null. The raw
// pointer is taken before the move because the list owns the field afterwards; it must not be
// freed by the caller.
TkvField* TkvParams::RequireField(const std::string& vName) {
    if (TkvField* field = FindField(vName)) return field;
    std::unique_ptr<TkvField> created = CreateField();
    created->SetName(vName);
    TkvField* field = created.get();
    Add(std::move(created));
    return field;
}

void TkvParams::LoadFromStream(TStream& Stream) {
    TkvWrapperStream lines(&Stream, "\n");
    // The old fields go before the first read, so an exception while reading leaves the list empty
    // or partly filled, not as it was.
    Clear();
    // The wrapper is connected until a read of the stream gives nothing, so
    // the text after a final LF is read as one more (empty) line.
    while (lines.Connected()) {
        std::string line;
        lines.ReadLineUTF8(line, true);
        AddItem(line, FSeparator, true);
    }
}

void TkvParams::SaveToStream(TStream& Stream) {
    TkvWrapperStream lines(&Stream, "\n");
    for (const TkvField* field : *this)
        lines.WriteUTF8Line(field->FullString());
}

// --- TkvHeaderField, TkvHeader ---------------------------------------------------------

std::string TkvHeaderField::GetFullString() const {
    return GetNameValue(": ");
}

std::unique_ptr<TkvField> TkvHeader::CreateField() const {
    return rtl::New<TkvHeaderField>();
}

std::string TkvHeader::Values(std::string_view Name) const {
    return kvFields::ReadAsString(FindField(Name));
}

void TkvHeader::SetValues(const std::string& Name, const std::string& Value) {
    SetValue(Name, Variant(Value));
}

// Reads one "name:value" line at a time until a blank line or the end of the stream's input. The
// blank line is consumed, so the next read starts at whatever follows the block. A null stream
// leaves the list untouched.
void TkvHeader::ReadHeader(TkvBufferStream* Stream) {
    if (Stream == nullptr) return;
    while (!Stream->State().Contains(cloRead)) {
        std::string line;
        Stream->ReadLineUTF8(line, true);
        if (line.empty()) break; // the blank line that ends the block
        AddItem(line, ":", true);
    }
}

// Writes the field lines only; the blank line at which ReadHeader stops is left to the caller.
void TkvHeader::WriteHeader(TkvBufferStream& Stream) const {
    for (const TkvField* field : *this)
        Stream.WriteUTF8Line(field->FullString());
}

// --- structured values -------------------------------------------------------------------

namespace kvParams {

// The caller owns the list, which is empty, not null, when there is no field. With ',' as
// separator, "gzip, br" gives "gzip" and "br", as the blank before an item is skipped.
std::unique_ptr<TStringList> CreateSubValues(const TkvField* Field, const TCharSet& vSeparators) {
    auto items = std::make_unique<TStringList>();
    if (Field != nullptr)
        kvUtils::StrToStrings(kvFields::ReadAsString(Field), items.get(), vSeparators, ItemBlanks, ItemQuotes);
    return items;
}

bool Have(const TkvField* Field, std::string_view AValue, const TCharSet& vSeparators) {
    if (Field == nullptr) return false;
    // The items of CreateSubValues, looked at as they are split, with the
    // list's own comparison: headers ask this of every request.
    bool found = false;
    auto match = [&found, AValue](TObject*, int32_t, std::string_view Item, bool& Resume) {
        found = TStrings::CompareIgnoringCase(Item, AValue) == 0;
        // Stopping at the first match is needed for the result as well as for speed: found is
        // overwritten for each item, so a later item that differs would turn it back to false.
        Resume = !found;
    };
    kvUtils::StrToStringsCallback(kvFields::ReadAsString(Field), nullptr, match, vSeparators, ItemBlanks, ItemQuotes,
                                  {stsoKeepEmpty});
    return found;
}

// For the value `attachment; filename="a.txt"` and the key "filename" this gives a.txt. A missing
// key gives an empty string, which the caller cannot tell from an empty value. Only double quotes
// group here, unlike in the item lists above.
std::string SubValue(const TkvField* Field, std::string_view Key) {
    std::string value;
    // GetSubValue answers the key itself for a missing key; a header value
    // must not turn into its parameter's name ("filename", "Charset").
    if (!kvUtils::GetSubValue(kvFields::ReadAsString(Field), Key, value, TCharSet{U';'}, TCharSet{U' ', U'\t'},
                              TCharSet{U'"'}, TCharSet{U'='}))
        return {};
    return value;
}

void ParseArgumentsToParams(TkvParams& Params, const std::vector<std::string>& Args,
                            const std::vector<std::string>& CommandLine) {
    auto addArgument = [&Params](TObject*, int32_t, const std::string& Name, const std::string& Value, bool, bool&) {
        Params.Add(Name, Value);
    };
    kvUtils::ParseCommandArguments(CommandLine, addArgument, &Params, Args, TCharSet{U'='});
}

// Uses the command line of the running process; the overload above takes it as an argument, so
// other argument lists can be parsed the same way.
void ParseArgumentsToParams(TkvParams& Params, const std::vector<std::string>& Args) {
    ParseArgumentsToParams(Params, Args, kvUtils::CommandLineParams());
}

} // namespace kvParams
