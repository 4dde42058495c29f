// The relay's profile and its lists.

#include "modules/attendance/vqtdClasses.h"

#include "framework/objects/prmClassesBuffer.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlStreams.h"

#include <cstring>
#include <set>
#include <string>
#include <string_view>

// Ties the profile's classes to the framework's object text and moves whole profiles in and out of
// compressed bytes. The property tables link each stored name to its getter and setter, and the
// registrars hand those tables to the framework. CompressData saves a profile to text in memory
// and compresses it, while both readers inflate under a size limit and then load the text.
// DecodeSyncData goes further: it writes the loaded profile again, compares the two texts, and
// then checks the lists item by item.
const TPropTable TvqtdElement::Table{"TvqtdElement",
                                     nullptr,
                                     {rtl::MakeProp("ID", &TvqtdElement::ID, &TvqtdElement::SetID),
                                      rtl::MakeProp("Code", &TvqtdElement::Code, &TvqtdElement::SetCode),
                                      rtl::MakeProp("Name", &TvqtdElement::Name, &TvqtdElement::SetName),
                                      rtl::MakeProp("Barcode", &TvqtdElement::Barcode, &TvqtdElement::SetBarcode)},
                                     {}};
const TPropTable TvqtdFinger::Table{"TvqtdFinger",
                                    nullptr,
                                    {rtl::MakeProp("Element", &TvqtdFinger::Element, &TvqtdFinger::SetElement),
                                     rtl::MakeProp("Finger", &TvqtdFinger::Finger, &TvqtdFinger::SetFinger),
                                     rtl::MakeProp("FMD", &TvqtdFinger::FMD, &TvqtdFinger::SetFMD)},
                                    {}};
const TPropTable TvqtdAttcItem::Table{"TvqtdAttcItem",
                                      nullptr,
                                      {rtl::MakeProp("ID", &TvqtdAttcItem::ID, &TvqtdAttcItem::SetID),
                                       rtl::MakeProp("Date", &TvqtdAttcItem::Date, &TvqtdAttcItem::SetDate),
                                       rtl::MakeProp("Element", &TvqtdAttcItem::Element, &TvqtdAttcItem::SetElement),
                                       rtl::MakeProp("Finger", &TvqtdAttcItem::Finger, &TvqtdAttcItem::SetFinger),
                                       rtl::MakeProp("Barcode", &TvqtdAttcItem::Barcode, &TvqtdAttcItem::SetBarcode)},
                                      {}};
// The lists have getters and no setters, so loading fills the lists the profile already owns and
// cannot swap in others.
const TPropTable TvqtdData::Table{"TvqtdData",
                                  nullptr,
                                  {rtl::MakeProp("Elements", &TvqtdData::GetElements),
                                   rtl::MakeProp("Fingers", &TvqtdData::GetFingers),
                                   rtl::MakeProp("AttcItems", &TvqtdData::GetAttcItems)},
                                  {}};

namespace {

// Static objects in one source file are constructed in the order of their definitions, so the
// tables above are complete before the registrars receive their addresses.
const TPropTableRegistrar vqtdElementTable(&TvqtdElement::Table);
const TPropTableRegistrar vqtdFingerTable(&TvqtdFinger::Table);
const TPropTableRegistrar vqtdAttcItemTable(&TvqtdAttcItem::Table);
const TPropTableRegistrar vqtdDataTable(&TvqtdData::Table);

// Takes the raw pointer before the move, because the unique_ptr is null afterwards. The list owns
// the item; the returned pointer is only for filling it in and must not be deleted.
template <typename T> T* Append(TVQLItems& vList) {
    auto item = rtl::New<T>();
    T* result = item.get();
    vList.Add(std::move(item));
    return result;
}

} // namespace

// Appends without looking for an equal id, so registering 7 twice gives two items. DecodeSyncData
// refuses such a profile.
TvqtdElement* TvqtdElements::RegisterItem(Integer vID, const std::string& vCode, const std::string& vName,
                                          const std::string& vBarcode) {
    auto* item = Append<TvqtdElement>(*this);
    item->SetID(vID);
    item->SetCode(vCode);
    item->SetName(vName);
    item->SetBarcode(vBarcode);
    return item;
}

// Both names are ignored. Items() casts statically to TvqtdElement, which is sound only while the
// list makes nothing else.
std::unique_ptr<TVQLItem> TvqtdElements::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TvqtdElement>();
}

TvqtdFinger* TvqtdFingers::RegisterItem(Integer vElement, Integer vFinger, const std::string& vFMD) {
    auto* item = Append<TvqtdFinger>(*this);
    item->SetElement(vElement);
    item->SetFinger(vFinger);
    item->SetFMD(vFMD);
    return item;
}

std::unique_ptr<TVQLItem> TvqtdFingers::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TvqtdFinger>();
}

// The date comes fourth here but second in the property table. The first three arguments are all
// Integers, so a swapped pair would still compile.
TvqtdAttcItem* TvqtdAttcItems::RegisterItem(Integer vID, Integer vElement, Integer vFinger, TDateTime vDate,
                                            const std::string& vBarcode) {
    auto* item = Append<TvqtdAttcItem>(*this);
    item->SetID(vID);
    item->SetElement(vElement);
    item->SetFinger(vFinger);
    item->SetDate(vDate);
    item->SetBarcode(vBarcode);
    return item;
}

std::unique_ptr<TVQLItem> TvqtdAttcItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TvqtdAttcItem>();
}

// The lists exist from construction on, which lets Elements(), Fingers() and AttcItems()
// dereference without a null check.
TvqtdData::TvqtdData()
    : FElements(rtl::New<TvqtdElements>()), FFingers(rtl::New<TvqtdFingers>()), FAttcItems(rtl::New<TvqtdAttcItems>()) {
}

TvqtdData::~TvqtdData() = default;

// The list objects themselves stay, so references to them remain valid; pointers to their items do
// not.
void TvqtdData::Clear() {
    FElements->Clear();
    FFingers->Clear();
    FAttcItems->Clear();
}

namespace vqtdClasses {

void CompressData(TvqtdData& vData, TprmBuffer& vBuffer) {
    TMemoryStream stream;
    vData.SaveToStream(stream);
    vBuffer.Compress(static_cast<const Byte*>(stream.Memory()), static_cast<Integer>(stream.Size()));
}

namespace {

// The inflated bytes, refused as soon as they grow past vMaxBytes.
void Inflate(const Byte* vBytes, Integer vCount, Int64 vMaxBytes, TMemoryStream& stream) {
    // Empty input leaves the stream empty and raises nothing here. DecodeSyncData still refuses
    // it, since an empty text has no opening brace.
    if (vCount <= 0) return;
    TprmPointerStream source(vBytes, vCount);
    Int64 total = 0;
    pmpUtils::InflateData(
        pmpUtils::AnyHeaderBits, [&](Byte* Buffer, Integer Room) { return source.Read(Buffer, Room); },
        [&](const Byte* Data, Integer Count) {
            total += Count;
            // Checked before the write, so the stream never holds more than the limit. With a
            // limit of 100, pieces of 60 and 40 pass, and one more byte raises.
            if (total > vMaxBytes)
                throw EvqtdPayloadError("The profile inflates past " + std::to_string(vMaxBytes) + " bytes");
            stream.WriteBuffer(Data, Count);
        },
        Integer{1} << 16);
    // The writes leave the position at the end; loading has to start at the first byte.
    stream.SetPosition(0);
}

void Require(bool vHolds, const std::string& vFault) {
    if (!vHolds) throw EvqtdPayloadError("The Sync profile is refused: " + vFault);
}

} // namespace

// Accepts whatever the loader accepts, punches included, with none of the checks DecodeSyncData
// makes on the content.
void DecompressData(const Byte* vBytes, Integer vCount, TvqtdData& vData, Int64 vMaxBytes) {
    TMemoryStream stream;
    Inflate(vBytes, vCount, vMaxBytes, stream);
    vData.LoadFromStream(stream);
}

void DecodeSyncData(const Byte* vBytes, Integer vCount, TvqtdData& vData, Int64 vMaxBytes) {
    TMemoryStream stream;
    Inflate(vBytes, vCount, vMaxBytes, stream);
    const std::string text(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    try {
        vData.LoadFromStream(stream);
    } catch (const std::exception& error) {
        // Turns a loader's error into EvqtdPayloadError. With false it always throws, so a
        // half-read profile never reaches the checks below.
        Require(false, std::string("its text does not read: ") + error.what());
    }
    // The object text reader takes a cut text, a bad number or an unknown
    // name as defaults; writing the profile again shows any such loss. The
    // sender may write it as a descendant of the profile (the salaries'
    // clocks do), so the texts are compared from the profile's opening brace.
    TMemoryStream again;
    vData.SaveToStream(again);
    const std::string written(static_cast<const char*>(again.Memory()), static_cast<size_t>(again.Size()));
    // Returns a view into its argument, so it must be given strings that outlive the comparison,
    // as text and written do. "X {a}" and "Y {a}" both give "{a}" and match.
    const auto body = [](const std::string& vText) {
        const size_t brace = vText.find('{');
        return brace == std::string::npos ? std::string_view() : std::string_view(vText).substr(brace);
    };
    // The test for empty is needed because two texts without a brace would otherwise compare
    // equal.
    Require(!body(text).empty() && body(text) == body(written), "its text is not a whole profile");
    Require(vData.AttcItems().Count() == 0, "it holds punches");
    std::set<Integer> ids;
    for (Integer i = 0; i < vData.Elements().Count(); ++i) {
        const TvqtdElement* element = vData.Elements().Items(i);
        // Names the position counted from one, as there is no usable id to report: a first
        // employee with id 0 gives "employee 1 has no id".
        Require(element->ID() > 0, "employee " + std::to_string(i + 1) + " has no id");
        // insert() reports false in second for an id already in the set. With ids 7, 9, 7 the
        // third item is refused.
        Require(ids.insert(element->ID()).second, "employee " + std::to_string(element->ID()) + " is listed twice");
    }
    // The employee is not looked up in ids, so a template may name one the profile does not list.
    for (Integer i = 0; i < vData.Fingers().Count(); ++i) {
        const TvqtdFinger* finger = vData.Fingers().Items(i);
        const std::string which = "template " + std::to_string(i + 1);
        Require(finger->Element() > 0, which + " has no employee");
        // Zero is a valid finger number, unlike an employee id.
        Require(finger->Finger() >= 0, which + " has no finger");
        Require(!finger->FMD().empty(), which + " is empty");
    }
}

} // namespace vqtdClasses
