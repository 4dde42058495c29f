// The relay's profile and its lists.

#include "modules/attendance/vqtdClasses.h"

#include "framework/objects/prmClassesBuffer.h"

#include "platform/rtl/rtlStreams.h"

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
const TPropTable TvqtdData::Table{"TvqtdData",
                                  nullptr,
                                  {rtl::MakeProp("Elements", &TvqtdData::GetElements),
                                   rtl::MakeProp("Fingers", &TvqtdData::GetFingers),
                                   rtl::MakeProp("AttcItems", &TvqtdData::GetAttcItems)},
                                  {}};

namespace {

const TPropTableRegistrar vqtdElementTable(&TvqtdElement::Table);
const TPropTableRegistrar vqtdFingerTable(&TvqtdFinger::Table);
const TPropTableRegistrar vqtdAttcItemTable(&TvqtdAttcItem::Table);
const TPropTableRegistrar vqtdDataTable(&TvqtdData::Table);

template <typename T> T* Append(TVQLItems& vList) {
    auto item = rtl::New<T>();
    T* result = item.get();
    vList.Add(std::move(item));
    return result;
}

} // namespace

TvqtdElement* TvqtdElements::RegisterItem(Integer vID, const std::string& vCode, const std::string& vName,
                                          const std::string& vBarcode) {
    auto* item = Append<TvqtdElement>(*this);
    item->SetID(vID);
    item->SetCode(vCode);
    item->SetName(vName);
    item->SetBarcode(vBarcode);
    return item;
}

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

TvqtdData::TvqtdData()
    : FElements(rtl::New<TvqtdElements>()), FFingers(rtl::New<TvqtdFingers>()), FAttcItems(rtl::New<TvqtdAttcItems>()) {
}

TvqtdData::~TvqtdData() = default;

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

void DecompressData(const Byte* vBytes, Integer vCount, TvqtdData& vData) {
    auto inflated = rtl::New<TprmBuffer>();
    inflated->Decompress(vBytes, vCount);
    TMemoryStream stream;
    if (inflated->Count() > 0) (void)stream.Write(inflated->Memory(), inflated->Count());
    stream.SetPosition(0);
    vData.LoadFromStream(stream);
}

} // namespace vqtdClasses
