// The parts of the generic containers that do not depend on the element type.

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlUnicode.h"

namespace pmpClasses {

void RaiseDuplicateKey() {
    throw EListError("Duplicates not allowed");
}

void ArrSaveText(std::string_view Text, const std::string& FileName) {
    TBytesHelper::SaveToFile(rtl::Utf8ToUtf16LEBytes(Text), FileName);
}

} // namespace pmpClasses

namespace {

std::string GuidKey(std::string_view Guid, Int64 Id) {
    return pmu::ConcatNS(Guid, rtl::IntToStr(Id));
}

} // namespace

std::string TNameValueDictionary::GetGuids(std::string_view Guid, Int64 Id) const {
    return GetData(GuidKey(Guid, Id));
}

void TNameValueDictionary::SetGuids(std::string_view Guid, Int64 Id, const std::string& Value) {
    SetData(GuidKey(Guid, Id), Value);
}

Int64 TBasicTrioDynArrayHelper::Append(TBasicTrioDynArray& Self, const std::string& Key, Int64 Value, Integer Tag) {
    Self.push_back(TBasicTrio{Key, Value, Tag});
    return static_cast<Int64>(Self.size()) - 1;
}

std::vector<std::string> TBasicTrioDynArrayHelper::EnumKeys(const TBasicTrioDynArray& Self) {
    std::vector<std::string> keys;
    keys.reserve(Self.size());
    for (const TBasicTrio& trio : Self)
        keys.push_back(trio.Key);
    return keys;
}

std::vector<Int64> TBasicTrioDynArrayHelper::EnumValues(const TBasicTrioDynArray& Self) {
    std::vector<Int64> values;
    values.reserve(Self.size());
    for (const TBasicTrio& trio : Self)
        values.push_back(trio.Value);
    return values;
}

std::vector<Integer> TBasicTrioDynArrayHelper::EnumTags(const TBasicTrioDynArray& Self) {
    std::vector<Integer> tags;
    tags.reserve(Self.size());
    for (const TBasicTrio& trio : Self)
        tags.push_back(trio.Tag);
    return tags;
}

Int64 TKeyNamePairArrHelper::Append(TKeyNamePairArr& Self, Int64 Key, const std::string& Text) {
    Self.push_back(TKeyNamePair{Key, Text});
    return static_cast<Int64>(Self.size()) - 1;
}

Integer TintArrListHelper::DeleteNegative(TArrList<Integer>& Self) {
    for (Int64 i = Self.Count() - 1; i >= 0; --i)
        if (Self.GetItems(i) < 0) Self.DeleteIndex(i);
    return static_cast<Integer>(Self.Count());
}
