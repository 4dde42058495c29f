/*
 * Tests the object helpers, property tables, per-object lock and settings list of pmpClasses
 * against small classes defined here. Each sample class has a static table that names its
 * ancestor's table, its properties and its methods, and a registrar receives the table's address
 * during static initialisation. The tests then pass only an object pointer, and the helpers reach
 * the accessors through the table. Most results are compared as compact JSON text, so the order of
 * properties matters as much as their values.
 */
#include "framework/params/pmpClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class TSampleBase : public TObject {
public:
    std::string ClassName() const override { return "TSampleBase"; }
    Int64 Id() const { return FId; }
    void SetId(Int64 Value) { FId = Value; }
    Integer Twice(Integer Value) const { return Value * 2; }
    static const TPropTable PropTable;

private:
    Int64 FId = 0;
};

class TSample : public TSampleBase, public IJsonObject {
public:
    std::string ClassName() const override { return "TSample"; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    Integer Count() const { return FCount; }
    void SetCount(Integer Value) { FCount = Value; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool Value) { FFlag = Value; }
    // Has no setter in the table and returns a value other than the default, so it shows up in
    // every JSON text of a TSample. FRaise turns it into a getter that fails midway.
    Integer Raising() const {
        if (FRaise) throw EConvertError("getter failed");
        return 1;
    }
    void Reset() { FCount = 0; }
    void Hidden() {}
    // Adds to the object already being written; the expected text has this pair after all table
    // properties.
    void WriteCustomProp(TJSONObject* Json) override {
        if (FCustom) TJSONObjectHelper::AddData(Json, "custom", "yes");
    }
    static const TPropTable PropTable;
    bool FRaise = false;
    bool FCustom = false;

private:
    std::string FName;
    Integer FCount = 0;
    bool FFlag = false;
};

// A component: it publishes a Tag.
class TTagged : public TObject {
public:
    std::string ClassName() const override { return "TTagged"; }
    Integer Tag() const { return 42; }
    static const TPropTable PropTable;
};

// The null second argument ends the ancestor chain here.
const TPropTable TSampleBase::PropTable{"TSampleBase",
                                        nullptr,
                                        {pmpPropTables::MakeProp("Id", &TSampleBase::Id, &TSampleBase::SetId)},
                                        {pmpPropTables::MakeMethod("Twice", mvPublic, &TSampleBase::Twice)}};

// The link to the base table is what makes Id and Twice reachable from a TSample. Visibility comes
// from the mv argument, not from C++ access: Hidden is a public member function, yet it is
// registered as private and lookups refuse it.
const TPropTable TSample::PropTable{"TSample",
                                    &TSampleBase::PropTable,
                                    {pmpPropTables::MakeProp("Name", &TSample::Name, &TSample::SetName),
                                     pmpPropTables::MakeProp("Count", &TSample::Count, &TSample::SetCount),
                                     pmpPropTables::MakeProp("Flag", &TSample::Flag, &TSample::SetFlag),
                                     pmpPropTables::MakeProp("Raising", &TSample::Raising)},
                                    {pmpPropTables::MakeMethod("Reset", mvPublished, &TSample::Reset),
                                     pmpPropTables::MakeMethod("Hidden", mvPrivate, &TSample::Hidden)}};

const TPropTable TTagged::PropTable{"TTagged", nullptr, {pmpPropTables::MakeProp("Tag", &TTagged::Tag)}, {}};

// Keep the registrars below the tables: objects at namespace scope in one source file are
// initialised in order of definition.
TPropTableRegistrar SampleBaseTable(&TSampleBase::PropTable);
TPropTableRegistrar SampleTable(&TSample::PropTable);
TPropTableRegistrar TaggedTable(&TTagged::PropTable);

std::string Json(const TObject* Object) {
    // The object returned by AsJsonObject lives until the end of this full expression, so the raw
    // pointer stays valid while the text is built.
    return pmpClasses::JsonText(TObjectHelper::AsJsonObject(Object).get());
}

TEST(pmpClassesObjects, AsJsonObjectWritesPublishedPropertiesThatAreNotDefault) {
    TSample sample;
    // Id, Name, Count and Flag still hold 0, empty text, 0 and false, so they are left out.
    EXPECT_EQ(Json(&sample), R"({"Raising":1})");
    sample.SetName("x");
    EXPECT_EQ(Json(&sample), R"({"Name":"x","Raising":1})");
    sample.SetId(7);
    sample.SetCount(3);
    sample.SetFlag(true);
    sample.FCustom = true;
    EXPECT_EQ(Json(&sample), R"({"Id":7,"Name":"x","Count":3,"Flag":true,"Raising":1,"custom":"yes"})");
    sample.FRaise = true;
    // The getter's exception reaches the caller; no partial object is returned.
    EXPECT_THROW(TObjectHelper::AsJsonObject(&sample), EConvertError);
    TObject plain;
    EXPECT_EQ(Json(&plain), "{}");
}

TEST(pmpClassesObjects, PropertyTablesListAncestorsFirstAndSetValues) {
    TSample sample;
    const TPropTable* table = pmpPropTables::GetPropTable(&sample);
    ASSERT_EQ(table, &TSample::PropTable);
    std::vector<std::string> names;
    for (const TPropInfo* info : pmpPropTables::GetPropList(table))
        names.push_back(info->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Id", "Name", "Count", "Flag", "Raising"}));
    const TPropInfo* count = pmpPropTables::FindProp(table, "COUNT");
    ASSERT_NE(count, nullptr);
    // SetValue goes through SetCount on the object passed in, so one TPropInfo serves any TSample.
    count->SetValue(&sample, TValue::From(Integer{9}));
    EXPECT_EQ(sample.Count(), 9);
    // A property without a setter has a null SetValue, so test it before calling.
    EXPECT_EQ(pmpPropTables::FindProp(table, "Raising")->SetValue, nullptr);
    TTagged other;
    // TTagged is not related to TSample, and the accessor checks this before it touches the
    // object.
    EXPECT_THROW(count->GetValue(&other), EInvalidCast);
}

TEST(pmpClassesObjects, FindMethodTakesPublicAndPublishedMethodsInAnyCase) {
    TSample sample;
    sample.SetCount(5);
    const TMethodInfo* reset = TObjectHelper::FindMethod(&sample, "rESET");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->Name, "Reset");
    reset->Code(&sample, {});
    EXPECT_EQ(sample.Count(), 0);
    // A method that is registered but private gives the same null as an unknown name.
    EXPECT_EQ(TObjectHelper::FindMethod(&sample, "Hidden"), nullptr);
    EXPECT_EQ(TObjectHelper::FindMethod(&sample, "Missing"), nullptr);
    const TMethodCode twice = TObjectHelper::FindMethodAddress(&sample, "twice");
    ASSERT_TRUE(twice);
    // Found in the ancestor's table; arguments travel as a list of TValue, here 21 * 2 = 42.
    EXPECT_EQ(twice(&sample, {TValue::From(Integer{21})}).AsInteger(), 42);
    EXPECT_THROW(twice(&sample, {}), EArgumentException);
    EXPECT_FALSE(TObjectHelper::FindMethodAddress(&sample, "Hidden"));
}

TEST(pmpClassesObjects, ClassKeysTagsAndAddresses) {
    const TprmSetting setting;
    EXPECT_EQ(TObjectHelper::ClassGuid(&setting), "prmSetting");
    // The leading T of the class name is dropped.
    EXPECT_EQ(TObjectHelper::ClassGuid("TFoo"), "Foo");
    EXPECT_EQ(TObjectHelper::ClassGuid(nullptr), "");
    TTagged tagged;
    EXPECT_EQ(TObjectHelper::Tags(&tagged), 42);
    // Without a Tag property the result is 0, which looks the same as a Tag of 0.
    EXPECT_EQ(TObjectHelper::Tags(&setting), 0);
    EXPECT_EQ(TObjectHelper::AsIntPtr(&tagged), static_cast<Int64>(reinterpret_cast<intptr_t>(&tagged)));
    EXPECT_EQ(TObjectHelper::This(&tagged), &tagged);
    EXPECT_TRUE(TValueHelper::IsDefault(TValue::From(Integer{0})));
    EXPECT_FALSE(TValueHelper::IsDefault(TValue::From(std::string("x"))));
}

TEST(pmpClassesObjects, LockExecuteSerialisesPerObjectAndIsReentrant) {
    TObject shared;
    TObject other;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> runs{0};
    auto work = [&] {
        for (int i = 0; i < 200; ++i)
            TObjectHelper::LockExecute(&shared, [&] {
                // A second thread inside the section at the same time would make this 2, and most
                // would record it.
                const int now = ++inside;
                most = std::max(most.load(), now);
                TObjectHelper::LockExecute(&shared, [&] { ++runs; }); // re-entered by the holder
                TObjectHelper::LockExecute(&other, [] {});            // another object's monitor is free
                --inside;
            });
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(most.load(), 1);
    // Two threads with 200 rounds each.
    EXPECT_EQ(runs.load(), 400);
    EXPECT_THROW(TObjectHelper::LockExecute(&shared, [] { throw EAbort("stop"); }), EAbort);
    // This needs a new thread: the test thread could simply re-enter a lock it still held. With
    // the lock left held, the join would not return.
    std::thread later([&] { TObjectHelper::LockExecute(&shared, [&] { ++runs; }); });
    later.join(); // the lock was left when the procedure raised
    EXPECT_EQ(runs.load(), 401);
}

TEST(pmpClassesObjects, SettingsFindByNameIgnoringCase) {
    TprmSettings settings;
    EXPECT_EQ(settings.GetAsJson(), "");
    EXPECT_EQ(settings.Find("a"), nullptr);
    settings.GetData("Mode").SetAsString("");
    EXPECT_EQ(settings.Count(), 1);
    // A list with only blank settings gives an empty object, while a list with no settings gives
    // empty text.
    EXPECT_EQ(settings.GetAsJson(), "{}");
    // Finds the existing setting and keeps its first spelling, Mode. The number is stored as text,
    // so it is later written in quotes.
    settings.GetData("mode").SetAsInteger(5);
    EXPECT_EQ(settings.Count(), 1);
    EXPECT_EQ(settings.Find("MODE")->Data(), "5");
    settings.GetData("Path").SetAsString("a\"b");
    EXPECT_EQ(settings.AsJson(), R"({"Mode":"5","Path":"a\"b"})");
    EXPECT_EQ(Json(settings.Find("path")), R"({"Name":"Path","Data":"a\"b"})");
}

TEST(pmpClassesObjects, SettingsLoadFromJsonObjects) {
    struct Case {
        const char* Text;
        const char* Json;
    };
    // Names that differ only in case share one setting: the first gives the spelling, the last the
    // value. Numbers keep their text, null becomes the word null, and a nested object is skipped.
    // Text that is not a JSON object gives an empty list.
    const Case cases[] = {
        {R"({"a": 1, "A": 2})", R"({"a":"2"})"},
        {R"({"n": 1.50, "b": true, "z": null, "o": {"x": 1}, "s": "t"})",
         R"({"n":"1.50","b":"true","z":"null","s":"t"})"},
        {"[1, 2]", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TprmSettings settings;
        // Planted to show that loading replaces the old settings, even when the new text cannot be
        // read.
        settings.GetData("old").SetAsString("x");
        settings.SetAsJson(c.Text);
        EXPECT_EQ(settings.GetAsJson(), c.Json);
    }
}

} // namespace
