// The GS1 reader: the AI table, the two decoders and the expiry date.

#include "modules/stock/sfda/sfdaClasses.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// A function-local static is constructed at the first call, so code running during static
// initialisation can reach the table too. Until BuiltGs1Table fills it, its rows hold ID -1 and an
// empty code.
Tgs1Array& Gs1Table() {
    static Tgs1Array table;
    return table;
}

const Tgs1Array& BuiltGs1Table() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The rows must stand in the order of Tgs1Slot: the decoders store a value by row or slot
        // number, and GTIN(), Batch(), Expiry() and Serial() read it back by the enum.
        Gs1Table() = Tgs1Array{{
            {-1, std::string(1, gs1GroupSeparator), "GS", 0},
            {1, "01", "GTIN", 14},
            {10, "10", "BN", -1},
            {11, "11", "PD", 6},
            {15, "15", "BD", 6},
            {17, "17", "XD", 6},
            {21, "21", "SN", -1},
        }};
    });
    return Gs1Table();
}

// The value of a variable-length element starting at vPos: up to the next
// group separator (vNext past it) or the end.
std::string Gs1Variable(std::string_view vText, std::size_t vPos, std::size_t& vNext) {
    // A search from the very end of the text finds nothing, and the substr below then gives an
    // empty value. For "ABC", a separator and "21X", read from 0, the separator is at 3, the value
    // is "ABC" and vNext becomes 4.
    const std::size_t separator = vText.find(gs1GroupSeparator, vPos);
    if (separator == std::string_view::npos) {
        vNext = vText.size();
        return std::string(vText.substr(vPos));
    }
    vNext = separator + 1;
    return std::string(vText.substr(vPos, separator - vPos));
}

} // namespace

// --- the AI table ------------------------------------------------------------------------------

Integer Tgs1ArrayHelper::Match(const Tgs1Array& Self, std::string_view vText, std::size_t vPos) {
    // substr throws when its start lies beyond the end, so such a position is turned away first.
    if (vPos >= vText.size()) return -1;
    const std::string_view rest = vText.substr(vPos);
    for (std::size_t slot = 0; slot < Self.size(); ++slot) {
        const std::string& code = Self[slot].Code;
        // An empty code would match at every position, hence the check. No code in the table
        // begins another one, so the order of the rows does not affect which one matches.
        if (!code.empty() && rest.substr(0, code.size()) == code) return static_cast<Integer>(slot);
    }
    return -1;
}

// -1 is both the separator's ID and the mark for "no entry", so asking for -1 gives the blank
// entry and not the separator's row.
Tgs1Element Tgs1ArrayHelper::GetElements(const Tgs1Array& Self, Integer vID) {
    for (const Tgs1Element& element : Self)
        if (element.ID == vID && vID != -1) return element;
    return Tgs1Element{-1, {}, {}, 0};
}

// --- TGS1Data -----------------------------------------------------------------------------------

const Tgs1Array& TGS1Data::gsArray() {
    return BuiltGs1Table();
}

TGS1Data TGS1Data::Create(std::string_view vText) {
    TGS1Data data;
    data.Decode(vText);
    return data;
}

void TGS1Data::Clear() {
    for (std::string& value : Values)
        value.clear();
}

void TGS1Data::Decode(std::string_view vText) {
    Clear();
    const Tgs1Array& table = gsArray();
    std::size_t cursor = 0;
    // Each pass moves the cursor by at least the matched code, which is never empty, so the loop
    // ends. With "01", 14 digits, "17" and 6 digits, the cursor goes 0, 2, 16, 18, 24.
    while (cursor < vText.size()) {
        const Integer slot = Tgs1ArrayHelper::Match(table, vText, cursor);
        // Without a known AI there is no length to skip by, so the start of the next element
        // cannot be found.
        if (slot < 0) return;
        const Tgs1Element& element = table[static_cast<std::size_t>(slot)];
        cursor += element.Code.size();
        const std::size_t remaining = vText.size() - cursor;
        std::string value;
        // The separator's row has length 0 and takes the fixed branch: it consumes its one
        // character and stores an empty text, which is how stray separators between elements are
        // passed over.
        if (element.Length < 0) {
            // The cursor is passed by value as the start and by reference as the result, so using
            // it for both is sound.
            value = Gs1Variable(vText, cursor, cursor);
        } else {
            // A fixed-length value cut short by the end keeps what is there.
            const std::size_t length = std::min(static_cast<std::size_t>(element.Length), remaining);
            value = std::string(vText.substr(cursor, length));
            cursor += length;
        }
        // An AI that occurs twice keeps its last value.
        Values[static_cast<std::size_t>(slot)] = std::move(value);
    }
}

void TGS1Data::Decode2(std::string_view vText) {
    const TStringElements& elements = sfdaClasses::StringElements();
    // Positions in this decoder are 1-based, as TStringElement::Match expects, so 2 is the
    // character after a leading separator.
    Integer index = !vText.empty() && vText.front() == gs1GroupSeparator ? 2 : 1;
    // The loop stops when one character is left, since an identifier takes two.
    while (index < static_cast<Integer>(vText.size())) {
        const TStringElement* found = nullptr;
        for (Int64 i = 0; i < elements.Count() && found == nullptr; ++i)
            if (elements.Items(i)->Match(vText, index)) found = elements.Items(i);
        if (found == nullptr) return;
        // Process moves index past at least the identifier, which is what brings the loop to its
        // end.
        found->Process(*this, vText, index);
    }
}

std::string TGS1Data::GetData(std::string_view vCode) const {
    if (vCode.empty()) return {};
    const Tgs1Array& table = gsArray();
    for (std::size_t slot = 0; slot < table.size(); ++slot)
        if (table[slot].Code == vCode) return Values[slot];
    return {};
}

std::string TGS1Data::GetGSData(Integer vID) const {
    if (vID == -1) return {};
    const Tgs1Array& table = gsArray();
    for (std::size_t slot = 0; slot < table.size(); ++slot)
        if (table[slot].ID == vID) return Values[slot];
    return {};
}

Tgs1Element TGS1Data::GetElements(Integer vID) {
    return Tgs1ArrayHelper::GetElements(gsArray(), vID);
}

TDateTime TGS1Data::XDate() const {
    // A missing or invalid expiry comes back as the current moment, which a caller cannot tell
    // from a real date. sfdaClasses::ExpiryDate reports that case as false.
    return sfdaClasses::YYMMDDToDate(GetGSData(17));
}

// --- the element list --------------------------------------------------------------------------

bool TStringElement::Match(std::string_view /*vText*/, Integer /*vIndex*/) const {
    return false;
}

void TStringElement::Process(TGS1Data& /*vTarget*/, std::string_view /*vText*/, Integer& /*vIndex*/) const {}

bool TGS1StringElement::Match(std::string_view vText, Integer vIndex) const {
    // Position 0 would wrap around in the unsigned subtraction below.
    if (vIndex < 1 || static_cast<std::size_t>(vIndex) > vText.size()) return false;
    return vText.substr(static_cast<std::size_t>(vIndex) - 1, FIdentifier.size()) == FIdentifier;
}

void TGS1StringElement::Process(TGS1Data& vTarget, std::string_view vText, Integer& vIndex) const {
    std::size_t pos = static_cast<std::size_t>(vIndex) - 1 + FIdentifier.size();
    // After a successful Match this holds already; for a call without one it keeps vText.size() -
    // pos from wrapping.
    if (pos > vText.size()) pos = vText.size();
    std::string value;
    if (FLength < 0) {
        value = Gs1Variable(vText, pos, pos);
    } else {
        const std::size_t length = std::min(static_cast<std::size_t>(FLength), vText.size() - pos);
        value = std::string(vText.substr(pos, length));
        pos += length;
    }
    vTarget.Values[static_cast<std::size_t>(FSlot)] = std::move(value);
    // Back to a 1-based position: a GTIN read at vIndex 1 has its value at offsets 2 to 15, pos
    // ends at 16 and vIndex becomes 17.
    vIndex = static_cast<Integer>(pos) + 1;
}

Integer TStringElements::Add(std::unique_ptr<TStringElement> vElement) {
    // The index is set before the move, while vElement still owns the object; Count() is then the
    // position it will get.
    vElement->SetIndex(static_cast<Integer>(Count()));
    return TprmObjectList<TStringElement>::Add(std::move(vElement));
}

namespace sfdaClasses {

const TStringElements& StringElements() {
    static std::once_flag once;
    static std::unique_ptr<TStringElements> list;
    // The list is published only once complete; if building it throws, call_once lets the next
    // caller try again.
    std::call_once(once, [] {
        auto made = std::make_unique<TStringElements>();
        (void)made->Add(std::make_unique<TGTINElement>());
        (void)made->Add(std::make_unique<TXDElement>());
        (void)made->Add(std::make_unique<TBNElement>());
        (void)made->Add(std::make_unique<TSNElement>());
        list = std::move(made);
    });
    return *list;
}

TDateTime YYMMDDToDate(std::string_view vText) {
    if (vText.size() != 6) return rtl::Now();
    // The digits are checked first because the arithmetic in two() means nothing for other
    // characters.
    for (const char c : vText)
        if (c < '0' || c > '9') return rtl::Now();
    const auto two = [&](std::size_t at) { return (vText[at] - '0') * 10 + (vText[at + 1] - '0'); };
    // The hundred years that start fifty years before this one.
    const int start = static_cast<int>(rtl::YearOf(rtl::Now())) - 50;
    // In 2025 start is 1975 and the century base 1900: "80" gives 1980 and stays, while "27" gives
    // 1927, lies before start and becomes 2027.
    int year = start / 100 * 100 + two(0);
    if (year < start) year += 100;
    TDateTime date = 0;
    // This rejects what six digits can still get wrong, such as month 13, day 00 or 30 February.
    if (!rtl::TryEncodeDate(static_cast<Word>(year), static_cast<Word>(two(2)), static_cast<Word>(two(4)), date))
        return rtl::Now();
    return date;
}

} // namespace sfdaClasses
