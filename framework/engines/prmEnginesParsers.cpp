/*
 * Cuts text into lines and each line into the values of an ordered list of items, by fixed width
 * or at a delimiter, and lets descendants act on the result. A run over a file maps it, detects
 * its encoding and asks DoBeginChops whether to go on; then each line is decoded, cut by
 * ChopPieces and passed to HandleChops, and EndRun closes the run. The items are shared state:
 * their values belong to the current line and the next one replaces them, so a handler must take
 * what it needs before it returns. A registry creates parsers by their class number.
 */
#include "framework/engines/prmEngines.h"

#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtils.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlUnicode.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t CodePageUTF16LE = 1200;
constexpr uint32_t CodePageUTF16BE = 1201;
constexpr uint32_t CodePageUTF8 = 65001;

// Cuts one piece of a line of code units (see TprmParserItem::Chop).
template <typename Char>
Integer ChopPiece(std::basic_string_view<Char> vStr, Integer Index, Integer Width, char16_t vDelimiter,
                  std::basic_string_view<Char>& Piece) {
    // Index is 1-based. Below 1 it counts as 1, and past the end it gives an empty rest, so substr
    // cannot throw.
    const size_t start = std::min(static_cast<size_t>(std::max(Index, 1) - 1), vStr.size());
    const std::basic_string_view<Char> rest = vStr.substr(start);
    // A width wins over any delimiter, and a delimiter after the piece is not consumed. Width 3 at
    // index 5 of "abcdef" gives "ef" and returns 2; a negative width gives an empty piece and
    // returns 0.
    if (Width != 0) {
        Piece = rest.substr(0, static_cast<size_t>(std::max(Width, 0)));
        return static_cast<Integer>(Piece.size());
    }
    size_t at = std::basic_string_view<Char>::npos;
    if constexpr (sizeof(Char) == 1) {
        if (vDelimiter < 0x80) at = rest.find(static_cast<Char>(vDelimiter)); // no such byte in a longer character
    } else {
        at = rest.find(vDelimiter);
    }
    Piece = rest.substr(0, at);
    // The delimiter counts as consumed but is not part of the piece. In "ab;cd" cut at ';', index
    // 1 gives "ab" and returns 3, so the next cut starts at 4, gives "cd" and returns 2.
    return static_cast<Integer>(Piece.size() + (at != rest.npos ? 1 : 0));
}

bool IsAscii(std::string_view vStr) {
    return std::all_of(vStr.begin(), vStr.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsBreakOrNul(uint32_t Unit) {
    return Unit == 0 || Unit == 10 || Unit == 13;
}

// Whole code units of a buffer: bytes, or 16-bit units of either order.
struct TUnits {
    const uint8_t* Data;
    Int64 Count;
    Integer Size; // bytes per unit
    bool BigEndian;

    uint32_t At(Int64 Index) const {
        if (Size == 1) return Data[Index];
        const uint8_t* unit = Data + Index * 2;
        // The unit is put together from single bytes, so neither the alignment of Data nor the
        // byte order of the machine matters.
        return BigEndian ? (uint32_t{unit[0]} << 8 | unit[1]) : (uint32_t{unit[1]} << 8 | unit[0]);
    }
};

// The first unit at or after Start that is CR or LF; Count when none.
Int64 LineEnd(const TUnits& Units, Int64 Start) {
    Int64 end = Start;
    while (end < Units.Count && Units.At(end) != 13 && Units.At(end) != 10)
        ++end;
    return end;
}

// The same over bytes, with the library's fast search.
Int64 LineEnd(const char* Data, Int64 Start, Int64 Count) {
    const char* from = Data + Start;
    const char* limit = Data + Count;
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(limit - from)));
    if (lf == nullptr) lf = limit;
    // The search for CR stops at the LF already found, so the nearer of the two ends the line: for
    // "ab\r\ncd" from 0 the result is 2, the CR.
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(lf - from)));
    return (cr != nullptr ? cr : lf) - Data;
}

// The line's text into Line; well-formed UTF-8 is taken as it is.
void DecodeLine(std::string_view Bytes, uint32_t CodePage, std::string& Line) {
    if (CodePage == CodePageUTF8 && rtl::IsValidUtf8(Bytes))
        Line.assign(Bytes);
    else
        Line = rtl::CodePageToUtf8(Bytes, CodePage);
}

// The percent of the gauge, rounded half up; Int64 so that files past 2 GiB count right.
Integer PercentOf(Int64 Position, Int64 Count) {
    // Adding half the divisor before dividing does the rounding: 2 of 3 gives (400 + 3) / 6 = 67,
    // and 1 of 200 gives (200 + 200) / 400 = 1. An empty input gives 0 instead of dividing by
    // zero.
    return Count <= 0 ? 0 : static_cast<Integer>((Position * 200 + Count) / (Count * 2));
}

// A file mapped read-only for one run; released in every case.
class TMappedFile {
public:
    explicit TMappedFile(const std::string& vFile) {
        FHandle = ::open(vFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (FHandle < 0) return;
        struct stat info {};
        // Directories, pipes and devices count as not opened. The handle stays in FHandle, so the
        // destructor closes it on this path too.
        if (::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode)) return;
        FSize = static_cast<size_t>(info.st_size);
        FOpened = true;
        // mmap refuses a length of 0, so an empty file counts as opened with Data() left null.
        // Check Size() before reading.
        if (FSize == 0) return;
        void* data = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, FHandle, 0);
        if (data == MAP_FAILED) {
            FOpened = false;
            return;
        }
        FData = static_cast<const char*>(data);
        ::madvise(data, FSize, MADV_SEQUENTIAL);
    }
    ~TMappedFile() {
        if (FData != nullptr) ::munmap(const_cast<char*>(FData), FSize);
        if (FHandle >= 0) ::close(FHandle);
    }
    // A copy would unmap the same pages and close the same handle a second time.
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    bool Opened() const { return FOpened; }
    const char* Data() const { return FData; }
    size_t Size() const { return FSize; }

private:
    int FHandle = -1;
    const char* FData = nullptr;
    size_t FSize = 0;
    bool FOpened = false;
};

// The code page and the number of mark bytes at the start of the data.
std::pair<uint32_t, size_t> DetectCodePage(const uint8_t* vData, size_t vSize) {
    if (vSize >= 2 && vData[0] == 0xFE && vData[1] == 0xFF) return {CodePageUTF16BE, 2};
    if (vSize >= 2 && vData[0] == 0xFF && vData[1] == 0xFE) return {CodePageUTF16LE, 2};
    if (vSize >= 3 && vData[0] == 0xEF && vData[1] == 0xBB && vData[2] == 0xBF) return {CodePageUTF8, 3};
    const size_t head = std::min<size_t>(vSize, 256);
    const auto zeros = std::count(vData, vData + head, uint8_t{0});
    // Without a mark, two zero bytes in the first 256 mean UTF-16LE, where each ASCII character
    // has a zero high byte: "ab" is 61 00 62 00. Otherwise the data is taken as UTF-8.
    return {zeros >= 2 ? CodePageUTF16LE : CodePageUTF8, 0};
}

// Currency raw value divided by 10^Digits, to the nearest ten-thousandth, ties to even.
Currency DivideByPowerOfTen(Currency Value, Integer Digits) {
    if (Digits <= 0) return Value;
    // 10^18 is the largest power of ten an int64_t holds; with more digits the result is zero.
    if (Digits > 18) return Currency();
    int64_t divisor = 1;
    for (Integer i = 0; i < Digits; ++i)
        divisor *= 10;
    const int64_t raw = Value.Raw();
    int64_t quotient = raw / divisor;
    const int64_t remainder = raw % divisor;
    // Compare twice the remainder with the divisor without overflowing.
    const uint64_t half = static_cast<uint64_t>(divisor) / 2;
    const uint64_t rest =
        remainder < 0 ? static_cast<uint64_t>(-(remainder + 1)) + 1 : static_cast<uint64_t>(remainder);
    const bool odd = divisor % 2 != 0;
    // Division truncates towards zero, so rounding moves the quotient away from zero, by the sign
    // of raw. With one digit, raw 12345 gives 1234 and a tie, and stays at the even 1234; raw
    // 12355 gives 1235 and a tie, and becomes 1236.
    if (rest > half || (rest == half && !odd && (quotient % 2 != 0))) quotient += raw < 0 ? -1 : 1;
    return Currency::FromRaw(quotient);
}

} // namespace

// --- fields ---------------------------------------------------------------------------------

TprmParserField* TprmParserFields::Find(const std::string& vName) const {
    for (TprmParserField* field : *this)
        if (rtl::SameText(field->Name(), vName)) return field;
    return nullptr;
}

// --- TprmParserItem -------------------------------------------------------------------------

const TPropTable TprmParserItem::Table{
    "TprmParserItem",
    nullptr,
    {rtl::MakeProp("DecimalCount", &TprmParserItem::DecimalCount, &TprmParserItem::SetDecimalCount),
     rtl::MakeProp("Delimiter", &TprmParserItem::Delimiter, &TprmParserItem::SetDelimiter)
         .WithType(rtl::WideCharTypeInfo()),
     rtl::MakeProp("Name", &TprmParserItem::Name, &TprmParserItem::SetName),
     rtl::MakeProp("Width", &TprmParserItem::Width, &TprmParserItem::SetWidth)},
    {}};

std::string TprmParserItem::AsString() const {
    // The cast matters: where char is signed, the bytes of non-ASCII UTF-8 letters are negative
    // and would be trimmed as blanks. Tabs and other control characters are trimmed like spaces.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(FValue.begin(), FValue.end(), isBlank);
    const auto last = std::find_if_not(FValue.rbegin(), FValue.rend(), isBlank).base();
    // For text that is all blank, first is the end and last the beginning, so the test also keeps
    // a reversed range from the string constructor.
    return first < last ? std::string(first, last) : std::string();
}

bool TprmParserItem::AsBoolean() const {
    return prmStrings::StrToBoolEx(AsString(), false);
}

Currency TprmParserItem::AsCurrency() const {
    // DecimalCount is the number of implied decimals: "12345" with 2 reads as 123.45. Zero is
    // passed as the fallback for text that is not a number.
    return DivideByPowerOfTen(prmStrings::StrToCurrEx(AsString(), Currency()), FDecimalCount);
}

Integer TprmParserItem::AsInteger() const {
    // The implied decimals are applied first and the fraction is then cut off, not rounded: "1999"
    // with 2 decimals is 19.99 and gives 19.
    return static_cast<Integer>(AsCurrency().Trunc());
}

// Index and the result count UTF-16 units here and bytes in the overload below, so a position must
// not be carried from one to the other. The item's own delimiter, when not 0, replaces the
// parser's.
Integer TprmParserItem::Chop(std::u16string_view vStr, Integer Index, char16_t vDelimiter) {
    std::u16string_view piece;
    const Integer consumed = ChopPiece(vStr, Index, FWidth, FDelimiter != 0 ? FDelimiter : vDelimiter, piece);
    FValue = rtl::Utf16ToUtf8(piece);
    return consumed;
}

Integer TprmParserItem::Chop(std::string_view vStr, Integer Index, char16_t vDelimiter) {
    std::string_view piece;
    const Integer consumed = ChopPiece(vStr, Index, FWidth, FDelimiter != 0 ? FDelimiter : vDelimiter, piece);
    FValue.assign(piece);
    return consumed;
}

// --- TprmCustomParser -----------------------------------------------------------------------

const TPropTable TprmCustomParser::Table{
    "TprmCustomParser",
    nullptr,
    {rtl::MakeProp("Delimiter", &TprmCustomParser::Delimiter, &TprmCustomParser::SetDelimiter)
         .WithType(rtl::WideCharTypeInfo()),
     rtl::MakeProp("SkipLines", &TprmCustomParser::SkipLines, &TprmCustomParser::SetSkipLines)},
    {}};

TprmCustomParser::TprmCustomParser()
    : TVQLItems(true), FFields(std::make_unique<TprmParserFields>()), FParams(prmClasses::MakeParams()),
      FSkips(std::make_unique<TStringList>()) {}

TprmCustomParser::~TprmCustomParser() = default;

// The fields are registered here and not in the constructor, because a virtual call made there
// would not reach a descendant's override. An override of Created must call this one, or the
// parser has no fields.
void TprmCustomParser::Created() {
    TVQLItems::Created();
    InitFields();
}

void TprmCustomParser::InitFields() {
    RegisterField("Empty", prmLangs::_("غير محدد"), -1, -1);
    DoInitFields();
}

TprmParserField* TprmCustomParser::DoRegisterField(const std::string& vName, const std::string& vCaption, Integer vID,
                                                   Integer vTag) {
    // The field's constructor takes caption, id, name, tag, another order than this method's
    // parameters. Caption and name are both strings, so swapping them would still compile.
    auto field = std::make_unique<TprmParserField>(vCaption, vID, vName, vTag);
    TprmParserField* raw = field.get();
    FFields->Add(std::move(field));
    return raw;
}

// The order of registration is the order in which pieces are cut from a line. Names are not
// checked for duplicates: a second item of the same name still takes its piece, but Find returns
// the first.
TprmParserItem* TprmCustomParser::RegisterItem(const std::string& vName) {
    auto item = rtl::New<TprmParserItem>();
    item->SetName(vName);
    TprmParserItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

TprmParserItem* TprmCustomParser::Find(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

// An item that does not exist reads as false, and the other readers below give 0 or empty text in
// the same way, so a caller who must tell a missing item from an empty one uses Find.
bool TprmCustomParser::AsBoolean(const std::string& vName) const {
    const TprmParserItem* item = Find(vName);
    return item != nullptr && item->AsBoolean();
}

Currency TprmCustomParser::AsCurrency(const std::string& vName) const {
    const TprmParserItem* item = Find(vName);
    return item ? item->AsCurrency() : Currency();
}

Integer TprmCustomParser::AsInteger(const std::string& vName) const {
    const TprmParserItem* item = Find(vName);
    return item ? item->AsInteger() : 0;
}

std::string TprmCustomParser::AsString(const std::string& vName) const {
    const TprmParserItem* item = Find(vName);
    return item ? item->AsString() : std::string();
}

void TprmCustomParser::Load(const std::string& vName) {
    if (vName.empty()) return;
    // DoLoad comes first because the loop links the items that are present after it. An item whose
    // name matches no field gets nullptr as its field.
    DoLoad(vName);
    for (Integer i = 0; i < Count(); ++i)
        Items(i)->SetField(FFields->Find(Items(i)->Name()));
}

std::unique_ptr<TVQLItem> TprmCustomParser::DoCreateItem(const std::string&, const std::string&) {
    // Both names are ignored: whatever class name is asked for, the item is a TprmParserItem.
    return rtl::New<TprmParserItem>();
}

void TprmCustomParser::Chop(const std::string& vStr) {
    // The way of cutting is worked out anew on each call, so items may change between single
    // calls; a run works it out once.
    ChopPieces(vStr, CutsAsBytes());
    HandleChops(vStr);
}

void TprmCustomParser::ChopPieces(const std::string& vStr, bool vCutsAsBytes) {
    // Old values are cleared first because a short line ends the cutting early. With three items
    // cut at ';', "a;b" leaves the third empty instead of holding the previous line's value.
    for (Integer i = 0; i < Count(); ++i)
        Items(i)->SetValue({});
    // Byte positions stand for code units in an ASCII line, and in any UTF-8
    // line when every piece is cut at an ASCII delimiter (such a byte never
    // occurs inside a longer character); widths count UTF-16 units.
    const bool ascii = vCutsAsBytes || IsAscii(vStr);
    // Widths need the conversion when the line is not ASCII: width 2 on "éab" must give "éa",
    // while two bytes would hold only "é".
    const std::u16string units = ascii ? std::u16string() : rtl::Utf8ToUtf16(vStr);
    const Integer length = static_cast<Integer>(ascii ? vStr.size() : units.size());
    Integer position = 1;
    for (Integer i = 0; i < Count() && position <= length; ++i) {
        TprmParserItem* item = Items(i);
        if (ascii)
            position += item->Chop(std::string_view(vStr), position, static_cast<char16_t>(FDelimiter));
        else
            position += item->Chop(std::u16string_view(units), position, static_cast<char16_t>(FDelimiter));
    }
}

// Tells from the items alone, whatever the line, whether bytes may be cut directly. One item with
// a width, or with a delimiter outside ASCII, is enough for false; ChopPieces then still cuts pure
// ASCII lines as bytes.
bool TprmCustomParser::CutsAsBytes() const {
    for (Integer i = 0; i < Count(); ++i) {
        const TprmParserItem* item = Items(i);
        const uint16_t delimiter = item->Delimiter() != 0 ? item->Delimiter() : FDelimiter;
        if (item->Width() != 0 || delimiter >= 0x80) return false;
    }
    return true;
}

// False means only that the file could not be opened or mapped. True does not promise that lines
// were handled: an empty file returns before DoBeginChops, and a refusal by DoBeginChops is not
// reported.
bool TprmCustomParser::Process(const std::string& vFile) {
    const TMappedFile file(vFile);
    if (!file.Opened()) return false;
    if (file.Size() == 0) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.Data());
    const auto [codePage, mark] = DetectCodePage(bytes, file.Size());
    // The mark is skipped so that it does not become part of the first item's value. The mapping
    // lives until this method returns, so the buffer stays valid for the whole run.
    Process(file.Data() + mark, static_cast<Int64>(file.Size() - mark), codePage);
    return true;
}

void TprmCustomParser::Process(const char* vStr, Int64 vLen, uint32_t CodePage) {
    // A refusal ends here without EndRun, so DoEndChops is called only for a run that DoBeginChops
    // accepted.
    if (!DoBeginChops()) return;
    prmClasses::Gauge()->SetPosition(0);
    try {
        RunLines(vStr, vLen, CodePage);
    } catch (...) {
        EndRun(false);
        throw;
    }
    // This stands outside the try block so that an exception from EndRun itself does not lead to a
    // second EndRun.
    EndRun(true);
}

void TprmCustomParser::RunLines(const char* vStr, Int64 vLen, uint32_t CodePage) {
    const bool utf16 = CodePage == CodePageUTF16LE || CodePage == CodePageUTF16BE;
    // Count is in units, so an odd last byte of UTF-16 data is left out.
    const TUnits units{reinterpret_cast<const uint8_t*>(vStr), utf16 ? vLen / 2 : vLen, utf16 ? 2 : 1,
                       CodePage == CodePageUTF16BE};
    std::string line; // one buffer for every line
    // Worked out once for the run, so handlers must not change widths or delimiters before it
    // ends; a width set midway could be counted in bytes.
    const bool cutsAsBytes = CutsAsBytes();
    Int64 start = 0;
    Int64 lineIndex = 0;
    Integer shown = 0;
    while (start < units.Count) {
        // UTF-16 has to be searched by units: the byte 0A also occurs inside other characters,
        // such as U+010A.
        const Int64 end = utf16 ? LineEnd(units, start) : LineEnd(vStr, start, vLen);
        if (lineIndex >= FSkipLines) {
            const std::string_view bytes(vStr + start * units.Size, static_cast<size_t>((end - start) * units.Size));
            DecodeLine(bytes, CodePage, line);
            ChopPieces(line, cutsAsBytes);
            HandleChops(line);
        }
        start = end;
        // A run of breaks and NULs is passed over as one, so CR LF is a single break and blank
        // lines between others are neither handled nor counted in SkipLines. Data that begins with
        // a break still yields one empty line first. Since the line ended at a break or at the end
        // of the data, the outer loop always advances.
        while (start < units.Count && IsBreakOrNul(units.At(start)))
            ++start;
        ++lineIndex;
        const Integer percent = PercentOf(start * units.Size, vLen);
        // The gauge is touched only when the whole percent changes, not on every line.
        if (percent != shown) prmClasses::Gauge()->SetPosition(shown = percent);
    }
}

void TprmCustomParser::EndRun(bool vCompleted) {
    prmClasses::Gauge()->SetPosition(0);
    // DoEndChops runs before the skips are looked at, so entries it adds still reach the report.
    // After a failed run the report is also shown, before the exception goes on.
    DoEndChops(vCompleted);
    if (FSkips->Count() == 0) return;
    const std::string report = FSkips->Text();
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, report);
    (void)prmEngines::MsgError(report + "{$t-}");
}

// --- the registry ---------------------------------------------------------------------------

std::unique_ptr<TprmCustomParser> TprmParserClasses::CreateParser(Integer vClass) const {
    // The first entry with this number wins, and an unknown number gives nullptr, which the caller
    // must check. The caller owns the new parser.
    for (const TprmParserClass& item : FItems)
        if (item.Classing == vClass) return item.Create();
    return nullptr;
}

namespace {
// Statics of one source are initialised in order of definition, so both tables above are built
// before they are registered here.
TPropTableRegistrar parserItemTable(&TprmParserItem::Table);
TPropTableRegistrar parserTable(&TprmCustomParser::Table);
} // namespace

namespace prmEngines {

TprmParserClasses* ParserClasses() {
    return RegistryObject<TprmParserClasses>(TEngineRegistry::ParserClasses);
}

// Adds the classes in the order given, without looking for a number that is already registered.
void RegisterParsers(const std::vector<TprmParserClass>& vClasses) {
    for (const TprmParserClass& item : vClasses)
        ParserClasses()->Add(item);
}

} // namespace prmEngines
