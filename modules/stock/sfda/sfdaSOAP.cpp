// The SOAP runtime of the track-and-trace services: values, settings,
// registries, the envelope writer and reader, and the transport.

#include "modules/stock/sfda/sfdaSOAP.h"

#include "base/net/kvHttpClient.h"
#include "base/net/kvOpenSSL.h"
#include "framework/objects/prmClassesWebAPI.h"
#include "framework/protocols/kvXMLNodes.h"
#include "framework/protocols/kvXMLUtils.h"
#include "platform/os/osSettings.h"
#include "platform/rtl/rtlNetEncoding.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

namespace {

constexpr std::string_view SoapEnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

// Text ends with Tail, ASCII letters compared ignoring case.
bool EndsWithText(std::string_view Text, std::string_view Tail) {
    // Needed before the substr: with a Tail longer than Text the unsigned subtraction would wrap
    // round to a huge offset.
    if (Text.size() < Tail.size()) return false;
    const std::string_view end = Text.substr(Text.size() - Tail.size());
    for (size_t i = 0; i < Tail.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(end[i]) != lower(Tail[i])) return false;
    }
    return true;
}

// Digits only, with an optional sign: the lexical form of xs:long and xs:short.
bool ParseInteger(std::string_view Text, Int64& Value) {
    // Surrounding blanks are accepted, blanks inside are not: " 42 " gives 42, while "4 2" stops
    // the conversion early and fails.
    const std::string text = rtl::Trim(Text);
    if (text.empty()) return false;
    const char* first = text.data();
    // std::from_chars accepts a leading minus but no leading plus, so the plus is stepped over
    // here. A lone "+" then leaves nothing to read and fails at the next check.
    if (*first == '+') ++first;
    const char* last = text.data() + text.size();
    if (first == last) return false;
    const auto [end, error] = std::from_chars(first, last, Value);
    // Both halves matter: the error code catches overflow of Int64 and text without digits, the
    // end pointer catches trailing characters such as the "x" in "12x".
    return error == std::errc() && end == last;
}

// --- writing ----------------------------------------------------------------------------------

// Text as XML character data: & < > escaped, CR kept as a reference (a
// parser would turn a bare one into LF), a character XML 1.0 does not allow
// refused.
void AppendEscaped(std::string& Out, std::string_view Text, const TSoapFieldInfo& Field) {
    char32_t code = 0;
    // The whole text is checked before the first character is appended, so a refused value leaves
    // Out as it was. The message gives the character's code with at least four hex digits, for
    // example U+0001.
    if (const size_t at = kvXMLUtils::FindNonXmlChar(Text, code); at != std::string_view::npos)
        throw ESOAPDomConvertError("Cannot write the field \"" + std::string(Field.Name) +
                                   "\": it holds a character that XML does not allow (U+" +
                                   rtl::Format("%.4X", {static_cast<Integer>(code)}) + ")");
    for (const char c : Text) {
        switch (c) {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '\r':
            Out += "&#13;";
            break;
        default:
            Out += c;
        }
    }
}

// Escaped must already be valid XML content, either text passed through AppendEscaped or finished
// child elements; nothing is escaped here. Empty content gives the short form, so an empty string
// and an empty wrapped list both appear as "<Name/>" and are not left out.
void AppendElement(std::string& Out, std::string_view Name, std::string_view Escaped) {
    Out += '<';
    Out += Name;
    if (Escaped.empty()) {
        Out += "/>";
        return;
    }
    Out += '>';
    Out += Escaped;
    Out += "</";
    Out += Name;
    Out += '>';
}

// Declared ahead because records nest: WriteFields calls WriteField, which for a list of records
// calls WriteRecordElement, which calls WriteFields again for each item.
void WriteFields(std::string& Out, const TRemotable& Record);

// The fields are collected in their own buffer first, because AppendElement has to know whether
// the content is empty to choose between the short form and a tag pair.
void WriteRecordElement(std::string& Out, std::string_view Name, const TRemotable& Record) {
    std::string inner;
    WriteFields(inner, Record);
    AppendElement(Out, Name, inner);
}

// Message for a date or decimal whose pointer is null when it has to be written. It names the
// record class as well, since the same field name can occur in several records.
std::string NotSet(const TSoapFieldInfo& Field, const TRemotable& Record) {
    return "Cannot write the field \"" + std::string(Field.Name) + "\" of \"" + Record.ClassName() +
           "\": the value is not set";
}

// Value points to the field's storage, and its real type follows from Field.Kind alone. The casts
// below are unchecked, so they must match the types that TSoapRecordInfo::Value promises for each
// kind. Apart from unbounded lists, a case only builds the content in text, and the last line
// wraps it in the field's element.
void WriteField(std::string& Out, const TSoapFieldInfo& Field, const TRemotable& Record, void* Value) {
    std::string text;
    switch (Field.Kind) {
    case skText:
        AppendEscaped(text, *static_cast<const std::string*>(Value), Field);
        break;
    case skDate: {
        const auto& date = *static_cast<const std::unique_ptr<TXSDate>*>(Value);
        // An optional field can get here too, when its flag is set but no date was assigned. It
        // raises like a required one, because there is no text that could stand for a missing
        // date.
        if (!date) throw ESOAPDomConvertError(NotSet(Field, Record));
        text = date->NativeToXS();
        break;
    }
    case skDecimal: {
        const auto& decimal = *static_cast<const std::unique_ptr<TXSDecimal>*>(Value);
        if (!decimal) throw ESOAPDomConvertError(NotSet(Field, Record));
        // No escaping is needed: TXSDecimal only keeps text made of an optional sign, digits and
        // at most one point.
        text = decimal->DecimalString();
        break;
    }
    case skLong:
        text = std::to_string(*static_cast<const Int64*>(Value));
        break;
    case skShort:
        text = std::to_string(*static_cast<const int16_t*>(Value));
        break;
    case skBoolean:
        text = *static_cast<const bool*>(Value) ? "true" : "false";
        break;
    case skBytes:
        text = rtl::Base64Encode(*static_cast<const TByteSOAPArray*>(Value));
        break;
    // The list becomes one wrapping element with an ItemName element per entry. Each entry is
    // escaped on its own, since text already holds markup and must not be escaped again.
    case skTextList: {
        for (const std::string& item : *static_cast<const std::vector<std::string>*>(Value)) {
            std::string escaped;
            AppendEscaped(escaped, item, Field);
            AppendElement(text, Field.ItemName, escaped);
        }
        break;
    }
    case skRecordList: {
        const auto& list = *static_cast<const TSoapRecordArray*>(Value);
        // Unbounded entries go straight to Out under the field's own element name, and the return
        // skips the wrapper written at the end. Three records give three sibling elements; an
        // empty list writes nothing at all, whereas an empty wrapped list still writes its empty
        // element.
        if (Field.Unbounded) {
            for (Integer i = 0; i < list.Count(); ++i)
                WriteRecordElement(Out, Field.Element, list.Record(i));
            return;
        }
        for (Integer i = 0; i < list.Count(); ++i)
            WriteRecordElement(text, Field.ItemName, list.Record(i));
        break;
    }
    }
    AppendElement(Out, Field.Element, text);
}

// Walks the field table from first to last, so the table's order is the order on the wire. The
// position in the table is also the index that the record's Value and Flag accessors expect;
// reordering the table without them would pair fields with the wrong storage.
void WriteFields(std::string& Out, const TRemotable& Record) {
    const TSoapRecordInfo& info = Record.SoapInfo();
    auto& record = const_cast<TRemotable&>(Record); // the accessors read only here
    for (size_t i = 0; i < info.Fields.size(); ++i) {
        const TSoapFieldInfo& field = info.Fields[i];
        const int index = static_cast<int>(i);
        if (field.Optional) {
            const bool* flag = info.Flag(record, index);
            // Only the flag decides: an optional number left at 0 is still sent once its flag is
            // set, and a filled one is skipped while the flag is false.
            if (flag == nullptr || !*flag) continue;
        }
        WriteField(Out, field, Record, info.Value(record, index));
    }
}

// --- reading ----------------------------------------------------------------------------------

[[noreturn]] void Malformed(const std::string& What) {
    throw ESOAPDomConvertError("Cannot read the answer: " + What);
}

// Tells whether an element is marked nil, with or without a prefix on the attribute name. The
// first such attribute decides, and both spellings of an XML Schema true count, "true" and "1".
bool IsNil(const TkvXMLNode& Node) {
    for (Int64 i = 0; i < Node.Attributes().Count(); ++i) {
        const TkvXMLAttribute* attribute = Node.Attributes().Items(i);
        if (attribute->Name() == "nil" || EndsWithText(attribute->Name(), ":nil"))
            return rtl::Trim(attribute->Value()) == "true" || rtl::Trim(attribute->Value()) == "1";
    }
    return false;
}

// The child elements of Node (no text, CDATA or comments).
template <typename Proc> void ForEachElement(const TkvXMLNode& Node, Proc proc) {
    for (Integer i = 0; i < Node.Count(); ++i) {
        const TkvXMLNode* child = Node.Item(i);
        // Elements share the kind xmlnText with plain character data in this parser's tree; what
        // tells them apart here is that an element has a name.
        if (child->Kind() == xmlnText && !child->Name().empty()) proc(*child);
    }
}

// Declared ahead for the same reason as WriteFields: ReadFields, ReadField and ReadRecord call
// each other as deep as the records nest.
void ReadFields(const TkvXMLNode& Node, TRemotable& Record);

// Info.New makes an object of the concrete record type, and ReadFields then fills it through that
// object's own table. If a field cannot be read, the half-filled record is destroyed with the
// exception.
std::unique_ptr<TRemotable> ReadRecord(const TkvXMLNode& Node, const TSoapRecordInfo& Info) {
    std::unique_ptr<TRemotable> record = Info.New();
    ReadFields(Node, *record);
    return record;
}

// The counterpart of WriteField, with the same unchecked casts by Field.Kind. Scalar kinds replace
// the stored value, so of a repeated element the last one counts; both list kinds append to what
// is there.
void ReadField(const TkvXMLNode& Node, const TSoapFieldInfo& Field, void* Value) {
    const std::string& text = Node.Value();
    const std::string where = "the field \"" + std::string(Field.Name) + "\" holds \"" + text + "\"";
    switch (Field.Kind) {
    case skText:
        *static_cast<std::string*>(Value) = text;
        break;
    case skDate: {
        // The new date replaces the stored one only after its text was read, so a bad text raises
        // and leaves the field's former value in place.
        auto date = std::make_unique<TXSDate>();
        date->XSToNative(text);
        *static_cast<std::unique_ptr<TXSDate>*>(Value) = std::move(date);
        break;
    }
    case skDecimal: {
        auto decimal = std::make_unique<TXSDecimal>();
        decimal->XSToNative(text);
        *static_cast<std::unique_ptr<TXSDecimal>*>(Value) = std::move(decimal);
        break;
    }
    case skLong: {
        Int64 number = 0;
        if (!ParseInteger(text, number)) Malformed(where);
        *static_cast<Int64*>(Value) = number;
        break;
    }
    case skShort: {
        Int64 number = 0;
        // Parsed as Int64 first and then checked against the 16-bit range, so that "40000" is
        // refused and does not turn into -25536 in the cast.
        if (!ParseInteger(text, number) || number < INT16_MIN || number > INT16_MAX) Malformed(where);
        *static_cast<int16_t*>(Value) = static_cast<int16_t>(number);
        break;
    }
    case skBoolean: {
        const std::string word = rtl::Trim(text);
        if (word == "true" || word == "1")
            *static_cast<bool*>(Value) = true;
        else if (word == "false" || word == "0")
            *static_cast<bool*>(Value) = false;
        else
            Malformed(where);
        break;
    }
    case skBytes:
        try {
            *static_cast<TByteSOAPArray*>(Value) = rtl::Base64Decode(text);
        } catch (const Exception&) {
            // The message leaves out the field's content, unlike the other kinds, and replaces the
            // decoder's own exception with the one callers expect for an unreadable answer.
            Malformed("the field \"" + std::string(Field.Name) + "\" is no Base64 text");
        }
        break;
    case skTextList: {
        auto& list = *static_cast<std::vector<std::string>*>(Value);
        ForEachElement(Node, [&](const TkvXMLNode& Item) {
            if (Item.Name() == Field.ItemName) list.push_back(Item.Value());
        });
        break;
    }
    case skRecordList: {
        auto& list = *static_cast<TSoapRecordArray*>(Value);
        const TSoapRecordInfo& itemInfo = Field.ItemInfo();
        if (Field.Unbounded) {
            // An unbounded list has no wrapper, so Node is itself one entry. ReadFields calls this
            // once for each repeated element and the list grows by one record each time.
            list.AppendRecord(ReadRecord(Node, itemInfo));
            break;
        }
        ForEachElement(Node, [&](const TkvXMLNode& Item) {
            // A nil item adds no record, so the list can end up shorter than the number of item
            // elements in the answer.
            if (Item.Name() == Field.ItemName && !IsNil(Item)) list.AppendRecord(ReadRecord(Item, itemInfo));
        });
        break;
    }
    }
}

// Matches children to fields by element name, so the order of the elements in the answer does not
// matter. Nothing is reset beforehand: Record should be fresh, or lists grow on top of old entries
// and absent fields keep old values.
void ReadFields(const TkvXMLNode& Node, TRemotable& Record) {
    const TSoapRecordInfo& info = Record.SoapInfo();
    ForEachElement(Node, [&](const TkvXMLNode& Child) {
        // A nil element is treated as if it were absent: the field keeps its initial value and its
        // flag stays as it was.
        if (IsNil(Child)) return;
        for (size_t i = 0; i < info.Fields.size(); ++i) {
            const TSoapFieldInfo& field = info.Fields[i];
            if (Child.Name() != field.Element) continue;
            const int index = static_cast<int>(i);
            ReadField(Child, field, info.Value(Record, index));
            // Set only after ReadField returned, so a flag never announces a value that failed to
            // convert. Required fields have no flag, hence the null check.
            if (bool* flag = info.Flag(Record, index)) *flag = true;
            return;
        }
        // An element the table does not know is skipped.
    });
}

// Looks at direct children only and returns the first match, or nullptr. The result points into
// the node tree and is valid only as long as the tree is.
const TkvXMLNode* FindChild(const TkvXMLNode& Node, std::string_view Name) {
    for (Integer i = 0; i < Node.Count(); ++i)
        if (Node.Item(i)->Kind() == xmlnText && Node.Item(i)->Name() == Name) return Node.Item(i);
    return nullptr;
}

const TkvXMLNode* FirstElement(const TkvXMLNode& Node) {
    for (Integer i = 0; i < Node.Count(); ++i)
        if (Node.Item(i)->Kind() == xmlnText && !Node.Item(i)->Name().empty()) return Node.Item(i);
    return nullptr;
}

// Turns a Fault element into an exception. The children are all optional: a missing one gives an
// empty string, so a bare Fault still raises, with an empty message.
[[noreturn]] void RaiseFault(const TkvXMLNode& Fault) {
    const TkvXMLNode* code = FindChild(Fault, "faultcode");
    const TkvXMLNode* text = FindChild(Fault, "faultstring");
    const TkvXMLNode* actor = FindChild(Fault, "faultactor");
    const TkvXMLNode* detail = FindChild(Fault, "detail");
    const std::string message = text ? text->Value() : std::string();
    const std::string faultCode = code ? rtl::Trim(code->Value()) : std::string();
    const std::string faultActor = actor ? actor->Value() : std::string();
    if (detail != nullptr)
        if (const TkvXMLNode* error = FindChild(*detail, "ServiceError")) {
            // Thrown as ServiceError, which derives from ERemotableException, so a caller that
            // handles both has to catch ServiceError first. FC is set only when the element is
            // there, which keeps FC_Specified false otherwise.
            ServiceError raised(message, faultCode, faultActor);
            if (const TkvXMLNode* fc = FindChild(*error, "FC")) raised.SetFC(fc->Value());
            throw raised;
        }
    ERemotableException raised(message, faultCode, faultActor);
    if (detail != nullptr) raised.SetFaultDetail(detail->Value());
    throw raised;
}

// --- settings and registries ----------------------------------------------------------------

struct THostSettings {
    std::mutex Lock;
    std::optional<std::string> Service, Namespace;
};

THostSettings& HostSettings() {
    static THostSettings settings;
    return settings;
}

// Reads the settings store afresh on each call and caches nothing, so a changed value takes effect
// with the next request. A missing key gives an empty string, which the callers treat as no host.
std::string StoredHost(const char* Name) {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly("Software\\Velqor\\SFDA")) return {};
    return rtl::Trim(registry.ReadString(Name));
}

// The map is created on first use, so a static initializer in another unit can register before
// this unit's own statics exist. It holds bare pointers and owns nothing: a registered descriptor
// has to live as long as it can be looked up. std::less<> allows a search by string_view without
// building a string.
std::map<std::string, const TSoapServiceInfo*, std::less<>>& Interfaces() {
    static std::map<std::string, const TSoapServiceInfo*, std::less<>> map;
    return map;
}

std::map<std::string, const TSoapRecordInfo*, std::less<>>& XSClasses() {
    static std::map<std::string, const TSoapRecordInfo*, std::less<>> map;
    return map;
}

// One lock for both registries. It is not recursive, so no function that holds it may call another
// that takes it.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

// --- values -------------------------------------------------------------------------------------

void TXSDate::SetAsDate(TDateTime Value) {
    // The day number is the whole part, also before 1899-12-30, where the
    // time of day is the fraction below zero.
    FDate = TDateTime(std::trunc(Value.Value));
}

std::string TXSDate::NativeToXS() const {
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(FDate, year, month, day);
    // The padding gives the fixed width that XSToNative demands: 5 March 2024 becomes
    // "2024-03-05".
    return rtl::Format("%.4d-%.2d-%.2d",
                       {static_cast<Integer>(year), static_cast<Integer>(month), static_cast<Integer>(day)});
}

void TXSDate::XSToNative(std::string_view Text) {
    const std::string text = rtl::Trim(Text);
    std::string_view date = text;
    // A zone after the day: "Z" or "+hh:mm" / "-hh:mm".
    if (date.size() > 10) {
        const std::string_view zone = date.substr(10);
        const bool offset = zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && IsDigit(zone[1]) &&
                            IsDigit(zone[2]) && zone[3] == ':' && IsDigit(zone[4]) && IsDigit(zone[5]);
        if (zone != "Z" && !offset) throw ESOAPDomConvertError("Cannot read \"" + text + "\" as a date");
        date = date.substr(0, 10);
    }
    const bool shaped = date.size() == 10 && date[4] == '-' && date[7] == '-' && IsDigit(date[0]) && IsDigit(date[1]) &&
                        IsDigit(date[2]) && IsDigit(date[3]) && IsDigit(date[5]) && IsDigit(date[6]) &&
                        IsDigit(date[8]) && IsDigit(date[9]);
    TDateTime value = 0;
    // Reads count digits from position at. It relies on shaped having proved that these positions
    // hold digits, which the short-circuit in the condition below guarantees. Four digits give at
    // most 9999, so the cast to Word loses nothing.
    const auto number = [&](size_t at, size_t count) {
        int n = 0;
        for (size_t i = at; i < at + count; ++i)
            n = n * 10 + (date[i] - '0');
        return static_cast<Word>(n);
    };
    // The shape alone is not enough: "2024-02-30" passes it and is refused by TryEncodeDate. FDate
    // is assigned only after both checks, so a failed read keeps the earlier day.
    if (!shaped || !rtl::TryEncodeDate(number(0, 4), number(5, 2), number(8, 2), value))
        throw ESOAPDomConvertError("Cannot read \"" + text + "\" as a date");
    FDate = value;
}

// Checks the form without converting: one optional sign, then digits with at most one point among
// them. "5." and ".5" pass; ".", "-", "1e3" and "1.2.3" do not.
void TXSDecimal::XSToNative(std::string_view Text) {
    const std::string text = rtl::Trim(Text);
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (IsDigit(text[at]))
            ++digits;
        else if (text[at] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0 || at != text.size()) throw ESOAPDomConvertError("Cannot read \"" + text + "\" as a decimal");
    // Stored as it came, sign and trailing zeros included, so "+3.500" is written back as
    // "+3.500". AsCurrency relies on this text being well formed and never empty.
    FText = text;
}

Currency TXSDecimal::AsCurrency() const {
    // Whole part and ten-thousandths, the fifth decimal and beyond rounding
    // half to even.
    bool negative = false;
    size_t at = 0;
    if (FText[at] == '+' || FText[at] == '-') negative = FText[at++] == '-';
    // Counts ten-thousandths, the unit of Currency. The wider type leaves room to add digits and
    // scale up before the range is checked at the end.
    __int128 units = 0;
    // Stays -1 until the point is seen, then counts the decimals taken into units, up to four.
    int decimals = -1;
    bool half = false, beyondHalf = false;
    int roundDigit = -1;
    for (; at < FText.size(); ++at) {
        const char c = FText[at];
        if (c == '.') {
            decimals = 0;
            continue;
        }
        const int digit = c - '0';
        if (decimals < 0 || decimals < 4) {
            units = units * 10 + digit;
            if (decimals >= 0) ++decimals;
            // An early stop for very long numbers, which would otherwise overflow even 128 bits.
            // The bound is loose on purpose of the arithmetic: anything above it is out of range
            // in any case, and the exact check follows after rounding.
            if (units > static_cast<__int128>(INT64_MAX) * 10) throw EConvertError("\"" + FText + "\" is out of range");
        } else if (roundDigit < 0) {
            // Only the fifth decimal is kept as a digit. Of the later ones it matters only whether
            // one is not zero, because that lifts an exact half above the half.
            roundDigit = digit;
            half = digit == 5;
        } else if (digit != 0) {
            beyondHalf = true;
        }
    }
    // Fills up to four decimals: "12.5" has units 125 and one decimal, so three steps give 125000.
    // "3" has no point and takes all four steps to 30000.
    for (int d = std::max(decimals, 0); d < 4; ++d)
        units *= 10;
    // Worked on the magnitude, before the sign: "1.23445" stays at 12344 because that is even,
    // "1.23455" goes from 12345 to 12346, and "1.234451" goes up to 12345 since it lies beyond the
    // half.
    if (roundDigit > 5 || (half && beyondHalf) || (half && (units % 2) != 0)) ++units;
    if (negative) units = -units;
    // Checked after the sign is applied, because the negative side reaches one unit further:
    // -922337203685477.5808 fits, while the same number without the minus does not.
    if (units > INT64_MAX || units < INT64_MIN) throw EConvertError("\"" + FText + "\" is out of range");
    return Currency::FromRaw(static_cast<int64_t>(units));
}

// --- the transport -------------------------------------------------------------------------------

THTTPRIO::THTTPRIO() = default;
// Defined here and not in the header, where TContext is only declared: destroying the unique_ptr
// needs the complete type.
THTTPRIO::~THTTPRIO() = default;

void THTTPRIO::SetVerifyFile(const std::string& FileName) {
    FVerifyFile = FileName;
    // The TLS context was built with the former file. Dropping it makes the next https call in
    // Invoke build one with the new file.
    FContext.reset();
}

std::string THTTPRIO::Endpoint() const {
    // A URL that is set wins over the WSDL location. With neither set the result is empty, which
    // Invoke refuses.
    if (!FURL.empty() || FWSDLLocation.empty()) return FURL;
    std::string endpoint = FWSDLLocation;
    if (EndsWithText(endpoint, "?wsdl")) endpoint.resize(endpoint.size() - 5);
    return endpoint;
}

bool THTTPRIO::Supports(const TSoapServiceInfo& Service) const {
    // Compares addresses, not names: a second descriptor registered under the same name replaces
    // the first, and the first is then no longer supported.
    return sfdaSOAP::FindInterface(Service.Name) == &Service;
}

// One exchange on a connection of its own. The address, the credentials rule and the request text
// are all settled before connecting, so a call that cannot be made sends nothing.
void THTTPRIO::Invoke(const TSoapServiceInfo& Service, const TRemotable& Request, TRemotable& Response) {
    const std::string url = Endpoint();
    const THttpURLParts parts = kvHttpClient::SplitURL(url);
    const bool secure = rtl::SameText(parts.Protocol, "https");
    if (url.empty() || (!secure && !rtl::SameText(parts.Protocol, "http")))
        throw ESOAPHTTPException("Cannot call \"" + std::string(Service.Name) + "\": no http or https address");
    // Basic credentials are only encoded, not encrypted, so they are refused on plain http. The
    // user name decides: without one, no Authorization header is sent, even if a password is set.
    if (!FUserName.empty() && !secure)
        throw ESOAPHTTPException("Cannot send the credentials of \"" + std::string(Service.Name) + "\" to \"" + url +
                                 "\": the address is not https");
    const std::string body = sfdaSOAP::WriteRequest(Service, Request);

    auto client = rtl::New<TkvHttpClient>();
    if (secure && !FVerifyFile.empty()) {
        // Built on the first https call that needs it and kept for later ones. The client gets a
        // plain pointer, which holds because the context belongs to this object and the client
        // ends with the call.
        if (!FContext) {
            FContext = std::make_unique<TContext>(&TTLS_SSLClientMethod::Create, TContextOptions{});
            FContext->SetVerifyFile(FVerifyFile);
            FContext->SetVerifyPeer();
        }
        client->SetContext(FContext.get());
    }
    client->ConnectTimeout = ConnectTimeout;
    client->WriteTimeout = SendTimeout;
    client->ReadTimeout = ReceiveTimeout;
    bool answered = false;
    try {
        if (!client->Connect(url)) throw ESOAPHTTPException("Cannot connect to \"" + parts.Host + "\"");
        TwebRequest& request = *client->Request();
        request.PutHeader("Content-Type", "text/xml; charset=utf-8");
        request.PutHeader("SOAPAction", "\"\"");
        if (!FUserName.empty())
            request.PutHeader("Authorization", prmClasses::BasicAuthentication(FUserName, FPassword));
        answered = client->Post(body);
    } catch (const ESOAPHTTPException&) {
        // Already has its final message; without this handler the next one would catch it and wrap
        // it a second time.
        throw;
    } catch (const Exception& E) {
        throw ESOAPHTTPException("Cannot call \"" + std::string(Service.Name) + "\" at \"" + parts.Host +
                                 "\": " + E.Message());
    }
    if (!answered) throw ESOAPHTTPException("No response from \"" + parts.Host + "\"");
    const Integer status = client->Response()->StatusCode();
    TMemoryStream stream;
    client->ReceiveMemoryStream(stream);
    const std::string answer(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    // A fault comes with status 500; any other answer that is not 200 fails
    // with its status.
    if (status == 200 || (status == 500 && answer.find("Fault") != std::string::npos)) {
        sfdaSOAP::ReadResponse(Service, answer, Response);
        return;
    }
    throw ESOAPHTTPException("\"" + std::string(Service.Name) + "\" answered with status " + std::to_string(status),
                             status);
}

// --- the unit's routines ---------------------------------------------------------------------------

namespace sfdaSOAP {

std::string ServiceHost() {
    THostSettings& settings = HostSettings();
    {
        // The lock covers only the copy of the process setting; the settings store is read after
        // it is released.
        std::lock_guard guard(settings.Lock);
        if (settings.Service) return *settings.Service;
    }
    return StoredHost("ServiceHost");
}

std::string NamespaceHost() {
    THostSettings& settings = HostSettings();
    std::optional<std::string> host;
    {
        std::lock_guard guard(settings.Lock);
        host = settings.Namespace;
    }
    if (!host) host = StoredHost("NamespaceHost");
    // ServiceHost takes the same lock, which is not recursive, so the call has to come after the
    // block above has released it. An empty host falls back whether it was set for the process or
    // came from the store.
    return host->empty() ? ServiceHost() : *host;
}

void SetServiceHost(const std::string& Host) {
    // From here on the stored value is ignored for this process, also when Host is empty; there is
    // no way back to the stored one through this interface.
    std::lock_guard guard(HostSettings().Lock);
    HostSettings().Service = Host;
}

void SetNamespaceHost(const std::string& Host) {
    std::lock_guard guard(HostSettings().Lock);
    HostSettings().Namespace = Host;
}

std::string EndpointPath(std::string_view ServiceName) {
    return "/ws/" + std::string(ServiceName) + "/" + std::string(ServiceName);
}

std::string DefaultEndpoint(std::string_view ServiceName) {
    const std::string host = ServiceHost();
    if (host.empty())
        throw ESOAPHTTPException("Cannot call \"" + std::string(ServiceName) + "\": no service host is set");
    return "https://" + host + EndpointPath(ServiceName);
}

std::string DefaultWSDL(std::string_view ServiceName) {
    // Endpoint strips exactly this ending, so a transport bound in WSDL mode ends up calling the
    // same address as DefaultEndpoint gives.
    return DefaultEndpoint(ServiceName) + "?wsdl";
}

std::string Namespace(std::string_view ServiceName) {
    return "http://" + NamespaceHost() + "/" + std::string(ServiceName);
}

std::string WriteRequest(const TSoapServiceInfo& Service, const TRemotable& Request) {
    std::string namespaceText;
    // The namespace comes from a setting, so it is escaped like a field's text. The field
    // description made up here only supplies the name "namespace" for the error message.
    AppendEscaped(namespaceText, Namespace(Service.Name),
                  TSoapFieldInfo{"namespace", "", skText, false, false, "", nullptr});
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + std::string(SoapEnvelopeNS) + "\"><SOAP-ENV:Body>";
    std::string fields;
    WriteFields(fields, Request);
    const std::string element = "ns1:" + std::string(Service.RequestElement);
    // The namespace is bound to the prefix ns1 and not declared as the default one; a default
    // namespace would also take in the child elements, which have to stay unqualified.
    out += "<" + element + " xmlns:ns1=\"" + namespaceText + "\"";
    if (fields.empty()) {
        out += "/>";
    } else {
        out += ">" + fields + "</" + element + ">";
    }
    out += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return out;
}

void ReadResponse(const TSoapServiceInfo& Service, std::string_view Envelope, TRemotable& Response) {
    TkvXMLNodes nodes;
    // The comparisons below use bare names such as "Envelope" and "Body", whatever prefix the
    // service puts in front of them.
    nodes.SetOptions(TkvXMLNodeOptions{xnoNameSpace});
    try {
        nodes.LoadFromString(Envelope);
    } catch (const EkvXMLException& E) {
        Malformed(E.Message());
    }
    const TkvXMLNode* root = nodes.Root();
    if (root == nullptr || root->Name() != "Envelope") Malformed("no SOAP envelope");
    const TkvXMLNode* body = FindChild(*root, "Body");
    if (body == nullptr) Malformed("no SOAP body");
    const TkvXMLNode* element = FirstElement(*body);
    if (element == nullptr) Malformed("an empty SOAP body");
    // Has to come before the name check, which would otherwise report a fault as an unexpected
    // element and lose its code and message.
    if (element->Name() == "Fault") RaiseFault(*element);
    if (element->Name() != Service.ResponseElement)
        Malformed("\"" + element->Name() + "\" in place of \"" + Service.ResponseElement + "\"");
    // Fills Response field by field, so an error on a later field leaves the earlier ones already
    // stored.
    ReadFields(*element, Response);
}

std::shared_ptr<THTTPRIO> BindTransport(const TSoapServiceInfo& Service, bool UseWSDL, std::string Addr,
                                        std::shared_ptr<THTTPRIO> HTTPRIO) {
    // Resolved before a transport is made or touched, so a missing service host raises here. An
    // address passed in is used as it is, and then the service host is not needed.
    if (Addr.empty()) Addr = UseWSDL ? DefaultWSDL(Service.Name) : DefaultEndpoint(Service.Name);
    std::shared_ptr<THTTPRIO> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<THTTPRIO>();
    // Checked before any setter runs, so a transport passed in by the caller keeps its addresses
    // when the service is refused. On success that same object is changed and returned, not a
    // copy.
    if (!rio->Supports(Service))
        throw Exception("Cannot bind \"" + std::string(Service.Name) + "\": the interface is not registered");
    // One of the two addresses, so that the endpoint is the one just given.
    if (UseWSDL) {
        rio->SetWSDLLocation(Addr);
        rio->SetService(Service.Name);
        rio->SetPort(Service.Name);
        rio->SetURL("");
    } else {
        rio->SetURL(Addr);
        rio->SetWSDLLocation("");
    }
    return rio;
}

void RegisterInterface(const TSoapServiceInfo& Service) {
    std::lock_guard guard(RegistryLock());
    // Registering a name again replaces the earlier entry without an error. Only the address is
    // stored, so Service must not be a temporary.
    Interfaces()[Service.Name] = &Service;
}

void RegisterXSClass(const TSoapRecordInfo& Record) {
    std::lock_guard guard(RegistryLock());
    XSClasses()[Record.ClassName] = &Record;
}

const TSoapServiceInfo* FindInterface(std::string_view Name) {
    std::lock_guard guard(RegistryLock());
    const auto found = Interfaces().find(Name);
    // The pointer stays usable after the lock is released, since the map does not own the
    // descriptor; a later registration changes only the map's entry.
    return found == Interfaces().end() ? nullptr : found->second;
}

const TSoapRecordInfo* FindXSClass(std::string_view ClassName) {
    std::lock_guard guard(RegistryLock());
    const auto found = XSClasses().find(ClassName);
    return found == XSClasses().end() ? nullptr : found->second;
}

} // namespace sfdaSOAP
