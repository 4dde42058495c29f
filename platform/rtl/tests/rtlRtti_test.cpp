#include "platform/rtl/rtlRtti.h"

#include <gtest/gtest.h>

namespace {

enum TShade : int { shLight, shDark };
const TTypeInfo* RttiEnumTypeInfo(TShade) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TShade", {"shLight", "shDark"});
    return &info;
}

TEST(rtlRtti, ValuesKeepTheirTypeAndReadBack) {
    EXPECT_TRUE(TValue().IsEmpty());
    EXPECT_EQ(TValue::From(Integer{5}).Kind(), tkInteger);
    EXPECT_EQ(TValue::From(Int64{5}).Kind(), tkInt64);
    EXPECT_EQ(TValue::From(true).Kind(), tkEnumeration);
    EXPECT_EQ(TValue::From(shDark).TypeInfo()->Name, "TShade");
    EXPECT_EQ(TValue::From(Currency(2)).TypeInfo()->FloatType, ftCurr);
    EXPECT_EQ(TValue::From(std::string("x")).Kind(), tkUString);

    EXPECT_EQ(TValue::From(shDark).AsType<TShade>(), shDark);
    EXPECT_EQ(TValue::From(rtl::StrToCurr("922337203685477.5807")).AsCurrency(), Currency::MaxValue());
    EXPECT_EQ(TValue::From(TDateTime(45000.5)).AsType<TDateTime>().Value, 45000.5);
    EXPECT_EQ(TValue::From(std::vector<Integer>{1, 2}).AsType<std::vector<Integer>>(), (std::vector<Integer>{1, 2}));
    EXPECT_EQ(TValue::From(Integer{3}).AsVariant().AsInteger(), 3);
}

TEST(rtlRtti, ReadsOfAnotherKindRaise) {
    EXPECT_THROW((void)TValue::From(std::string("1")).AsInteger(), EInvalidCast);
    EXPECT_THROW((void)TValue::From(Integer{1}).AsString(), EInvalidCast);
    EXPECT_THROW((void)TValue::From(1.5).AsOrdinal(), EInvalidCast);
    EXPECT_THROW((void)TValue::From(std::vector<Integer>{}).GetArrayElement(0), ERangeError);
}

TEST(rtlRtti, EnumerationNamesBothWays) {
    const TTypeInfo* shade = rtl::TypeInfo<TShade>();
    EXPECT_EQ(rtl::GetEnumName(shade, 1), "shDark");
    EXPECT_EQ(rtl::GetEnumName(shade, 7), "7");
    EXPECT_EQ(rtl::GetEnumValue(shade, "SHLIGHT"), 0);
    EXPECT_EQ(rtl::GetEnumValue(shade, "none"), -1);
    EXPECT_EQ(TValue::From(false).ToString(), "False");
}

class TRttiSample : public TObject {
public:
    std::string ClassName() const override { return "TRttiSample"; }
    Integer Count = 3;
};

TEST(rtlRtti, ClassDescriptionsAreFoundByClassName) {
    static const TRttiType type = [] {
        TRttiType result;
        result.Name = "TRttiSample";
        result.Kind = tkClass;
        result.InstanceSize = sizeof(TRttiSample);
        result.Fields.push_back(rtl::MakeField("Count", &TRttiSample::Count));
        return result;
    }();
    rtl::RegisterRttiType(&type);
    TRttiSample sample;
    const TRttiType* found = rtl::GetRttiType(&sample);
    ASSERT_EQ(found, &type);
    EXPECT_EQ(rtl::FindRttiType("trttisample"), &type);
    const TObject* object = &sample;
    EXPECT_EQ(found->Fields[0].GetValue(object).AsInteger(), 3);
    EXPECT_EQ(rtl::FindRttiType("TUnknown"), nullptr);
}

} // namespace
