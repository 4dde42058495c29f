#include "platform/rtl/rtlPropTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

enum TSide : int { sdLeft, sdRight, sdTop };
const TTypeInfo* RttiEnumTypeInfo(TSide) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TSide", {"sdLeft", "sdRight", "sdTop"});
    return &info;
}
using TSides = TSet<TSide, 3>;
const TTypeInfo* SidesType() {
    static const TTypeInfo info = rtl::MakeSetTypeInfo("TSides", {"sdLeft", "sdRight", "sdTop"});
    return &info;
}

const TIdentMap Colours{{0x0000FF, "clRed"}, {0x00FF00, "clLime"}};

// One property of every kind the writers handle, with and without defaults.
class TSample : public TObject {
public:
    std::string ClassName() const override { return "TSample"; }
    static const TPropTable Table;

    Integer Number = 0;
    bool Flag = false;
    double Ratio = 0;
    Currency Money;
    std::string Text;
    TSide Side = sdLeft;
    TSides Sides;
    Int64 Big = 0;
    Variant Value;
    TObject* Child = nullptr;
    bool Keep = true;

    Integer GetNumber() const { return Number; }
    void SetNumber(Integer V) { Number = V; }
    bool GetFlag() const { return Flag; }
    void SetFlag(bool V) { Flag = V; }
    double GetRatio() const { return Ratio; }
    void SetRatio(double V) { Ratio = V; }
    Currency GetMoney() const { return Money; }
    void SetMoney(Currency V) { Money = V; }
    std::string GetText() const { return Text; }
    void SetText(const std::string& V) { Text = V; }
    TSide GetSide() const { return Side; }
    void SetSide(TSide V) { Side = V; }
    TSides GetSides() const { return Sides; }
    void SetSides(TSides V) { Sides = V; }
    Int64 GetBig() const { return Big; }
    void SetBig(Int64 V) { Big = V; }
    Variant GetValue() const { return Value; }
    void SetValue(Variant V) { Value = V; }
    TObject* GetChild() const { return Child; }
    bool IsKept() const { return Keep; }
};

const TPropTable TSample::Table{
    "TSample",
    nullptr,
    {rtl::MakeProp("NumberDefault0", &TSample::GetNumber, &TSample::SetNumber).WithDefault(0),
     rtl::MakeProp("NumberNoDefault", &TSample::GetNumber, &TSample::SetNumber),
     rtl::MakeProp("Flag", &TSample::GetFlag, &TSample::SetFlag).WithDefault(0),
     rtl::MakeProp("FlagNoDefault", &TSample::GetFlag, &TSample::SetFlag),
     rtl::MakeProp("Ratio", &TSample::GetRatio, &TSample::SetRatio),
     rtl::MakeProp("Money", &TSample::GetMoney, &TSample::SetMoney),
     rtl::MakeProp("Text", &TSample::GetText, &TSample::SetText),
     rtl::MakeProp("ReadOnlyText", &TSample::GetText),
     rtl::MakeProp("Side", &TSample::GetSide, &TSample::SetSide).WithDefault(sdLeft),
     rtl::MakeSetProp("Sides", SidesType(), &TSample::GetSides, &TSample::SetSides).WithDefault(0),
     rtl::MakeProp("Big", &TSample::GetBig, &TSample::SetBig),
     rtl::MakeProp("Value", &TSample::GetValue, &TSample::SetValue),
     rtl::MakeProp("ReadOnlyChild", &TSample::GetChild),
     rtl::MakeProp("Colour", &TSample::GetNumber, &TSample::SetNumber).WithConstants(&Colours),
     rtl::MakeProp("Kept", &TSample::GetNumber, &TSample::SetNumber).WithStored(&TSample::IsKept),
     rtl::MakeProp("Never", &TSample::GetNumber, &TSample::SetNumber).WithStored(false)},
    {}};

const TPropInfo& Prop(std::string_view Name) {
    const TPropInfo* info = rtl::FindProp(&TSample::Table, Name);
    if (info == nullptr) throw Exception("no property " + std::string(Name));
    return *info;
}

TEST(rtlPropTables, DefaultRuleOverTheKinds) {
    TObject other;
    struct Case {
        const char* Prop;
        std::function<void(TSample&)> Set; // nullptr: the fresh object
        bool IsDefault;
    };
    const Case cases[] = {
        {"NumberDefault0", nullptr, true},
        {"NumberDefault0", [](TSample& s) { s.Number = 3; }, false},
        {"NumberNoDefault", nullptr, false},
        {"Flag", nullptr, true},
        {"Flag", [](TSample& s) { s.Flag = true; }, false},
        {"FlagNoDefault", nullptr, false},
        {"Ratio", nullptr, true},
        {"Ratio", [](TSample& s) { s.Ratio = 0.5; }, false},
        {"Money", nullptr, true},
        {"Money", [](TSample& s) { s.Money = Currency(1); }, false},
        {"Text", nullptr, true},
        {"Text", [](TSample& s) { s.Text = "x"; }, false},
        {"ReadOnlyText", [](TSample& s) { s.Text = "x"; }, true},
        {"Side", nullptr, true},
        {"Side", [](TSample& s) { s.Side = sdTop; }, false},
        {"Sides", nullptr, true},
        {"Sides", [](TSample& s) { s.Sides.Include(sdRight); }, false},
        {"Big", nullptr, true},
        {"Big", [](TSample& s) { s.Big = 1; }, false},
        {"Value", nullptr, true},
        {"Value", [](TSample& s) { Prop("Value").SetValue(&s, TValue::From(Variant::Null())); }, false},
        {"Value", [](TSample& s) { Prop("Value").SetValue(&s, TValue::From(Variant(5))); }, false},
        {"ReadOnlyChild", nullptr, true},
        {"ReadOnlyChild", [&other](TSample& s) { s.Child = &other; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Prop) + (c.Set ? " changed" : " fresh"));
        TSample sample;
        if (c.Set) c.Set(sample);
        EXPECT_EQ(rtl::IsDefaultValue(&sample, Prop(c.Prop)), c.IsDefault);
    }
}

TEST(rtlPropTables, DeclaredDefaultsAndNoDefault) {
    EXPECT_EQ(rtl::NoDefault, static_cast<int32_t>(0x80000000u));
    EXPECT_FALSE(Prop("NumberNoDefault").HasDefault());
    EXPECT_TRUE(Prop("NumberDefault0").HasDefault());
    EXPECT_EQ(Prop("NumberDefault0").Default, 0);
    EXPECT_TRUE(Prop("Money").IsCurrency());
    EXPECT_FALSE(Prop("Ratio").IsCurrency());
}

TEST(rtlPropTables, StoredTestsConstantAndPerObject) {
    TSample sample;
    EXPECT_TRUE(Prop("Kept").IsStored(&sample));
    sample.Keep = false;
    EXPECT_FALSE(Prop("Kept").IsStored(&sample));
    EXPECT_FALSE(Prop("Never").IsStored(&sample));
    EXPECT_TRUE(Prop("Text").IsStored(&sample));
}

TEST(rtlPropTables, EnumerationAndSetNames) {
    EXPECT_EQ(Prop("Side").ElementNames(), (std::vector<std::string>{"sdLeft", "sdRight", "sdTop"}));
    EXPECT_EQ(Prop("Sides").Kind(), tkSet);
    EXPECT_EQ(Prop("Sides").ElementNames().size(), 3u);
    EXPECT_TRUE(Prop("Text").ElementNames().empty());

    TSample sample;
    sample.Sides.Include(sdLeft).Include(sdTop);
    EXPECT_EQ(Prop("Sides").GetValue(&sample).AsOrdinal(), 0b101);
    Prop("Sides").SetValue(&sample, TValue::FromOrdinal(SidesType(), 0b010));
    EXPECT_TRUE(sample.Sides.Contains(sdRight));
    EXPECT_FALSE(sample.Sides.Contains(sdLeft));
}

TEST(rtlPropTables, ConstantTablesBothWays) {
    std::string ident;
    int32_t value = 0;
    EXPECT_TRUE(rtl::IntToIdent(Prop("Colour").Constants, 0x00FF00, ident));
    EXPECT_EQ(ident, "clLime");
    EXPECT_FALSE(rtl::IntToIdent(Prop("Colour").Constants, 7, ident));
    EXPECT_TRUE(rtl::IdentToInt(Prop("Colour").Constants, "CLRED", value));
    EXPECT_EQ(value, 0x0000FF);
    EXPECT_FALSE(rtl::IdentToInt(Prop("Colour").Constants, "clBlue", value));
    EXPECT_FALSE(rtl::IdentToInt(Prop("Text").Constants, "clRed", value));
}

TEST(rtlPropTables, LookupIgnoresCase) {
    EXPECT_EQ(rtl::FindProp(&TSample::Table, "numberdefault0"), &Prop("NumberDefault0"));
    EXPECT_EQ(rtl::FindProp(&TSample::Table, "nothing"), nullptr);
}

// Two classes whose names differ only in letter case keep a table each; a
// name of another case finds the first one registered.
TEST(rtlPropTables, ClassNamesDifferingInCase) {
    static const TPropTable upper{"TCaseSampleItem", nullptr, {}, {}};
    static const TPropTable mixed{"TcaseSampleItem", nullptr, {}, {}};
    static const TPropTable again{"TCaseSampleItem", nullptr, {}, {}};
    rtl::RegisterPropTable(&upper);
    rtl::RegisterPropTable(&mixed);
    rtl::RegisterPropTable(&again);
    EXPECT_EQ(rtl::FindPropTable("TCaseSampleItem"), &upper);
    EXPECT_EQ(rtl::FindPropTable("TcaseSampleItem"), &mixed);
    EXPECT_EQ(rtl::FindPropTable("tcasesampleitem"), &upper);
    EXPECT_EQ(rtl::FindPropTable("TNoSuchSampleItem"), nullptr);
}

} // namespace
