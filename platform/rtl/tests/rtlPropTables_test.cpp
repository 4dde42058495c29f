#include "platform/rtl/rtlPropTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A class whose name property is read on objects of many classes: the owner
// check learns each class once and must never take one class for another.
class TNamed : public TObject {
public:
    explicit TNamed(std::string Name) : FName(std::move(Name)) {}
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    std::string Copy() const { return FName; }

private:
    std::string FName;
};

const TPropInfo& NameProp() {
    static const TPropInfo prop = rtl::MakeProp("Name", &TNamed::Name, &TNamed::SetName);
    return prop;
}

template <int N> class TNamedKind : public TNamed {
public:
    using TNamed::TNamed;
    int Extra[N + 1] = {};
};

// Polymorphic bases ahead of the named part: its TObject does not sit at the
// start of the object.
class TAheadBase {
public:
    virtual ~TAheadBase() = default;
    int Mark = 41;
};
class TNamedBehind : public TAheadBase, public TNamed {
public:
    using TNamed::TNamed;
};
// Another TObject at the start, the named part behind it: reached from the
// first TObject, the named part is found across.
class TFirstObject : public TObject {
public:
    int Mark = 43;
};
class TTwoObjects : public TFirstObject, public TNamed {
public:
    using TNamed::TNamed;
};

// Twelve classes, more than the owner check keeps at once, so that classes
// share its places and take turns.
std::vector<std::unique_ptr<TNamed>> ManyNamedKinds() {
    std::vector<std::unique_ptr<TNamed>> objects;
    objects.push_back(std::make_unique<TNamed>("plain"));
    objects.push_back(std::make_unique<TNamedKind<0>>("kind 0"));
    objects.push_back(std::make_unique<TNamedKind<1>>("kind 1"));
    objects.push_back(std::make_unique<TNamedKind<2>>("kind 2"));
    objects.push_back(std::make_unique<TNamedKind<3>>("kind 3"));
    objects.push_back(std::make_unique<TNamedKind<4>>("kind 4"));
    objects.push_back(std::make_unique<TNamedKind<5>>("kind 5"));
    objects.push_back(std::make_unique<TNamedKind<6>>("kind 6"));
    objects.push_back(std::make_unique<TNamedKind<7>>("kind 7"));
    objects.push_back(std::make_unique<TNamedKind<8>>("\xD8\xA7\xD8\xB3\xD9\x85 8"));
    objects.push_back(std::make_unique<TNamedBehind>("behind"));
    objects.push_back(std::make_unique<TNamedKind<9>>("kind 9"));
    return objects;
}

TEST(rtlPropTables, OwnerChecksKnowEachClassAndRefuseOthers) {
    const std::vector<std::unique_ptr<TNamed>> objects = ManyNamedKinds();
    for (int round = 0; round < 3; ++round)
        for (const auto& object : objects) {
            const TObject* instance = object.get();
            SCOPED_TRACE(object->Name());
            EXPECT_EQ(NameProp().GetValue(instance).AsString(), object->Name());
            // The getter's own string, not a copy.
            EXPECT_EQ(NameProp().GetStringRef(instance), &object->Name());
            NameProp().SetValue(const_cast<TObject*>(instance), TValue::From(object->Name() + "!"));
            EXPECT_EQ(object->Copy().back(), '!');
            NameProp().SetValue(const_cast<TObject*>(instance), TValue::From(object->Copy().substr(0, object->Copy().size() - 1)));
        }
    TTwoObjects two("two");
    const TObject* first = static_cast<const TFirstObject*>(&two);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(NameProp().GetValue(first).AsString(), "two");
        EXPECT_EQ(NameProp().GetValue(static_cast<const TNamed*>(&two)).AsString(), "two");
    }
    TFirstObject other;
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(NameProp().GetValue(&other), EInvalidCast);
        EXPECT_THROW(NameProp().GetValue(nullptr), EInvalidCast);
        EXPECT_EQ(rtl::TryInstanceAs<TNamed>(&other), nullptr);
    }
    EXPECT_EQ(other.Mark, 43);
}

TEST(rtlPropTables, StringReferencesOnlyForReferenceGetters) {
    const TPropInfo byValue = rtl::MakeProp("Copy", &TNamed::Copy);
    EXPECT_FALSE(byValue.GetStringRef);
    EXPECT_FALSE(Prop("Text").GetStringRef); // a getter returning a copy
    EXPECT_TRUE(NameProp().GetStringRef);
    TNamed named("x");
    EXPECT_EQ(byValue.GetValue(&named).AsString(), "x");
    const TValue text = TValue::From(std::string("held"));
    ASSERT_NE(text.StringPtr(), nullptr);
    EXPECT_EQ(*text.StringPtr(), "held");
    EXPECT_EQ(TValue::From(Integer{5}).StringPtr(), nullptr);
    EXPECT_EQ(TValue().StringPtr(), nullptr);
}

// Threads reading the same properties on objects of many classes at once.
TEST(rtlPropTables, OwnerChecksFromManyThreads) {
    const std::vector<std::unique_ptr<TNamed>> objects = ManyNamedKinds();
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&objects, &wrong, t] {
            for (int round = 0; round < 2000; ++round) {
                const TNamed& object = *objects[(t * 5 + static_cast<size_t>(round)) % objects.size()];
                if (*NameProp().GetStringRef(&object) != object.Name()) ++wrong[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
