#include "base/commons/kvFields.h"

#include "testing/kvTempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace kvFields;

namespace {

// A field that keeps a Variant and inherits every default of the base.
class TCell : public TkvCustomField {
public:
    Variant GetValue() const override { return FValue; }
    void SetValue(const Variant& Value) override { FValue = Value; }

private:
    Variant FValue;
};

void ExpectMessage(const std::function<void()>& Action, const std::string& Message) {
    try {
        Action();
        ADD_FAILURE() << "no exception, expected \"" << Message << "\"";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Message);
    }
}

} // namespace

TEST(kvFields, ReadersAnswerDefaultsForNilAndNullFields) {
    struct TCase {
        const char* Name;
        std::function<bool(const TkvCustomField*)> IsDefault;
    };
    const TCase cases[] = {
        {"ReadAsString", [](auto f) { return ReadAsString(f).empty(); }},
        {"ReadAsText", [](auto f) { return ReadAsText(f).empty(); }},
        {"ReadAsTrimString", [](auto f) { return ReadAsTrimString(f).empty(); }},
        {"ReadAsHex", [](auto f) { return ReadAsHex(f).empty(); }},
        {"ReadAsInteger", [](auto f) { return ReadAsInteger(f) == 0; }},
        {"ReadAsInt64", [](auto f) { return ReadAsInt64(f) == 0; }},
        {"ReadAsForeign", [](auto f) { return ReadAsForeign(f) == 0; }},
        {"ReadAsDouble", [](auto f) { return ReadAsDouble(f) == 0; }},
        {"ReadAsBoolean", [](auto f) { return !ReadAsBoolean(f); }},
        {"ReadAsCurrency", [](auto f) { return ReadAsCurrency(f).Raw() == 0; }},
        {"ReadAsDate", [](auto f) { return ReadAsDate(f).Value == 0; }},
        {"ReadAsTime", [](auto f) { return ReadAsTime(f).Value == 0; }},
        {"ReadAsDateTime", [](auto f) { return ReadAsDateTime(f).Value == 0; }},
        {"ReadAsBytes", [](auto f) { return ReadAsBytes(f).empty(); }},
        {"ReadAsGuid", [](auto f) { return ReadAsGuid(f) == GUID_NULL; }},
        {"ReadAsAsUID", [](auto f) { return ReadAsAsUID(f).empty(); }},
        {"ReadAsAnsiString", [](auto f) { return ReadAsAnsiString(f).empty(); }},
        {"ReadAsWideString", [](auto f) { return ReadAsWideString(f).empty(); }},
        {"ReadAsUtf8String", [](auto f) { return ReadAsUtf8String(f).empty(); }},
        {"ReadIsNull", [](auto f) { return ReadIsNull(f); }},
        {"ReadIsEmpty", [](auto f) { return ReadIsEmpty(f); }},
    };
    TkvField null;
    null.Clear();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(c.IsDefault(nullptr));
        EXPECT_TRUE(c.IsDefault(&null));
    }
    EXPECT_FALSE(ReadIsExists(nullptr));
    EXPECT_TRUE(ReadIsExists(&null));
}

TEST(kvFields, WritersRaiseForANilField) {
    struct TCase {
        const char* Name;
        std::function<void()> Write;
    };
    const TCase cases[] = {
        {"WriteAsString", [] { WriteAsString(nullptr, "x"); }},
        {"WriteAsNullString empty", [] { WriteAsNullString(nullptr, ""); }},
        {"WriteAsText", [] { WriteAsText(nullptr, "x"); }},
        {"WriteAsTrimString", [] { WriteAsTrimString(nullptr, " x "); }},
        {"WriteAsHex", [] { WriteAsHex(nullptr, "4100"); }},
        {"WriteAsInteger", [] { WriteAsInteger(nullptr, 1); }},
        {"WriteAsInt64", [] { WriteAsInt64(nullptr, 1); }},
        {"WriteAsForeign 0", [] { WriteAsForeign(nullptr, 0); }},
        {"WriteAsDouble", [] { WriteAsDouble(nullptr, 1.5); }},
        {"WriteAsBoolean", [] { WriteAsBoolean(nullptr, true); }},
        {"WriteAsCurrency", [] { WriteAsCurrency(nullptr, Currency(1)); }},
        {"WriteAsDate", [] { WriteAsDate(nullptr, 1); }},
        {"WriteAsTime", [] { WriteAsTime(nullptr, 0.5); }},
        {"WriteAsDateTime 0", [] { WriteAsDateTime(nullptr, 0); }},
        {"WriteAsBytes empty", [] { WriteAsBytes(nullptr, {}); }},
        {"WriteAsGuid", [] { WriteAsGuid(nullptr, GUID_NULL); }},
        {"WriteAsUID 0", [] { WriteAsUID(nullptr, "0"); }},
        {"WriteAsAnsiString", [] { WriteAsAnsiString(nullptr, "x"); }},
        {"WriteAsWideString", [] { WriteAsWideString(nullptr, u"x"); }},
        {"WriteAsUtf8String", [] { WriteAsUtf8String(nullptr, "x"); }},
        {"WriteIsNull", [] { WriteIsNull(nullptr, true); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectMessage(c.Write, "Field is nil");
    }
}

TEST(kvFields, TypedWritesAreReadBack) {
    const TGUID guid = rtl::StringToGUID("{12345678-9ABC-DEF0-1122-334455667788}");
    struct TCase {
        const char* Name;
        std::function<void(TkvCustomField*)> Write;
        std::optional<std::string> Text; // ReadAsString, when it does not hang on format settings
        TVarType Kind;
        std::function<void(const TkvCustomField*)> Check;
    };
    const TCase cases[] = {
        {"String", [](auto f) { WriteAsString(f, "abc"); }, "abc", varUString, {}},
        {"NullString", [](auto f) { WriteAsNullString(f, "x"); }, "x", varUString, {}},
        {"Text", [](auto f) { WriteAsText(f, "t"); }, "t", varUString, [](auto f) { EXPECT_EQ(ReadAsText(f), "t"); }},
        {"TrimString", [](auto f) { WriteAsTrimString(f, " \t x y \r\n"); }, "x y", varUString, {}},
        {"Hex", [](auto f) { WriteAsHex(f, "41004200"); }, "AB", varUString,
         [](auto f) { EXPECT_EQ(ReadAsHex(f), "41004200"); }},
        {"Integer", [](auto f) { WriteAsInteger(f, -7); }, "-7", varInteger,
         [](auto f) {
             EXPECT_EQ(ReadAsInteger(f), -7);
             EXPECT_EQ(ReadAsInt64(f), -7);
             EXPECT_TRUE(ReadAsBoolean(f));
         }},
        {"Int64", [](auto f) { WriteAsInt64(f, 5000000000); }, "5000000000", varInt64,
         [](auto f) { EXPECT_EQ(ReadAsInt64(f), 5000000000); }},
        {"Foreign", [](auto f) { WriteAsForeign(f, 5000000000); }, "5000000000", varInt64,
         [](auto f) { EXPECT_EQ(ReadAsForeign(f), 5000000000); }},
        {"Double", [](auto f) { WriteAsDouble(f, 2.5); }, std::nullopt, varDouble,
         [](auto f) { EXPECT_EQ(ReadAsDouble(f), 2.5); }},
        {"Boolean true", [](auto f) { WriteAsBoolean(f, true); }, "1", varInteger,
         [](auto f) {
             EXPECT_TRUE(ReadAsBoolean(f));
             EXPECT_EQ(ReadAsInteger(f), 1);
         }},
        {"Boolean false", [](auto f) { WriteAsBoolean(f, false); }, "0", varInteger,
         [](auto f) { EXPECT_FALSE(ReadAsBoolean(f)); }},
        {"Currency", [](auto f) { WriteAsCurrency(f, Currency::FromRaw(123456)); }, std::nullopt, varCurrency,
         [](auto f) { EXPECT_EQ(ReadAsCurrency(f).Raw(), 123456); }},
        {"DateTime", [](auto f) { WriteAsDateTime(f, 45351.75); }, std::nullopt, varDate,
         [](auto f) {
             EXPECT_EQ(ReadAsDateTime(f).Value, 45351.75);
             EXPECT_EQ(ReadAsDate(f).Value, 45351);
             EXPECT_EQ(ReadAsTime(f).Value, 0.75);
         }},
        {"Date", [](auto f) { WriteAsDate(f, 45351.75); }, std::nullopt, varDate,
         [](auto f) { EXPECT_EQ(ReadAsDateTime(f).Value, 45351); }},
        {"Time", [](auto f) { WriteAsTime(f, 45351.75); }, std::nullopt, varDate,
         [](auto f) { EXPECT_EQ(ReadAsDateTime(f).Value, 0.75); }},
        {"Bytes",
         [](auto f) {
             WriteAsBytes(f, {1, 2, 3});
         },
         std::nullopt, varByteArray,
         [](auto f) {
             EXPECT_EQ(ReadAsBytes(f), (TBytes{1, 2, 3}));
         }},
        {"Guid", [guid](auto f) { WriteAsGuid(f, guid); }, std::nullopt, varByteArray,
         [guid](auto f) {
             EXPECT_EQ(ReadAsGuid(f), guid);
             EXPECT_EQ(ReadAsBytes(f).front(), 0x78); // little-endian first field
         }},
        {"UID", [](auto f) { WriteAsUID(f, "abc"); }, "abc", varUString, {}},
        {"AnsiString", [](auto f) { WriteAsAnsiString(f, "\xD4\x80"); }, "\xD8\xB4\xE2\x82\xAC", varUString,
         [](auto f) { EXPECT_EQ(ReadAsAnsiString(f), "\xD4\x80"); }},
        {"WideString", [](auto f) { WriteAsWideString(f, u"\u0634"); }, "\xD8\xB4", varUString,
         [](auto f) { EXPECT_EQ(ReadAsWideString(f), u"\u0634"); }},
        {"Utf8String", [](auto f) { WriteAsUtf8String(f, "\xC3\xBC"); }, "\xC3\xBC", varUString,
         [](auto f) { EXPECT_EQ(ReadAsUtf8String(f), "\xC3\xBC"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TkvField field;
        c.Write(&field);
        EXPECT_FALSE(ReadIsNull(&field));
        EXPECT_EQ(field.GetValue().VarType(), c.Kind);
        if (c.Text) {
            EXPECT_EQ(ReadAsString(&field), *c.Text);
        }
        if (c.Check) c.Check(&field);
    }
}

TEST(kvFields, ZeroesAndEmptyTextsClearAField) {
    struct TCase {
        const char* Name;
        std::function<void(TkvField*)> Write;
        bool Null;
    };
    const TCase cases[] = {
        {"Clear", [](auto f) { f->Clear(); }, true},
        {"Empty", [](auto f) { f->Empty(); }, false},
        {"WriteIsNull false", [](auto f) { WriteIsNull(f, false); }, true},
        {"WriteAsDateTime 0", [](auto f) { WriteAsDateTime(f, 0); }, true},
        {"WriteAsDate 0", [](auto f) { WriteAsDate(f, 0); }, false},
        {"WriteAsUID 0", [](auto f) { WriteAsUID(f, "0"); }, true},
        {"WriteAsUID empty", [](auto f) { WriteAsUID(f, ""); }, true},
        {"WriteAsForeign 0", [](auto f) { WriteAsForeign(f, 0); }, true},
        {"WriteAsNullString empty", [](auto f) { WriteAsNullString(f, ""); }, true},
        {"WriteAsString empty", [](auto f) { WriteAsString(f, ""); }, false},
        {"WriteAsBytes empty", [](auto f) { WriteAsBytes(f, {}); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TkvField field;
        WriteAsString(&field, "x");
        c.Write(&field);
        EXPECT_EQ(ReadIsNull(&field), c.Null);
        EXPECT_NE(ReadAsString(&field), "x");
    }

    TkvField date;
    WriteAsDate(&date, 0);
    EXPECT_EQ(date.GetValue().VarType(), varDate);
}

TEST(kvFields, AFreshFieldIsEmptyNotNull) {
    TkvField field;
    EXPECT_FALSE(ReadIsNull(&field));
    EXPECT_TRUE(field.GetValue().IsEmpty());
    EXPECT_EQ(ReadAsString(&field), "");
    EXPECT_TRUE(ReadIsEmpty(&field));
    EXPECT_TRUE(ReadIsExists(&field));
}

TEST(kvFields, TheBaseTakesEmptyAsNullAndLeavesNullingToDescendants) {
    TCell cell;
    EXPECT_TRUE(ReadIsNull(&cell)); // empty counts as null here
    WriteAsBoolean(&cell, true);
    EXPECT_EQ(cell.GetValue().VarType(), varInteger);
    cell.Clear(); // SetIsNull does nothing in the base
    EXPECT_EQ(ReadAsInteger(&cell), 1);
    cell.SetValue(rtl::Null());
    EXPECT_EQ(cell.GetAsString(), "");
    EXPECT_EQ(cell.Memory().Size, 0u);
    EXPECT_EQ(cell.Memory().Data, nullptr);
}

TEST(kvFields, AValueThatDoesNotConvertRaises) {
    TkvField field;
    WriteAsString(&field, "abc");
    EXPECT_THROW(ReadAsInteger(&field), EVariantError);
    EXPECT_THROW(ReadAsBoolean(&field), EVariantError);
    WriteAsBytes(&field, {1, 2, 3});
    EXPECT_THROW(ReadAsGuid(&field), EArgumentException);
}

TEST(kvFields, AssignCopiesOnlyFromFields) {
    TkvField source;
    WriteAsInteger(&source, 42);
    TCell target;
    target.Assign(&source);
    EXPECT_EQ(ReadAsInteger(&target), 42);

    TkvObject other;
    ExpectMessage([&] { target.Assign(&other); }, "Cannot assign a TkvObject to a TkvCustomField");
    EXPECT_THROW(target.Assign(nullptr), EConvertError);
}

TEST(kvFields, StreamsAreNotImplementedHere) {
    kvtest::TempDir dir;
    const std::string file = dir.File("field.txt");
    TkvField field;
    TkvFields fields;
    ExpectMessage([&] { field.SaveToFile(file); }, "Not implemented yet");
    EXPECT_TRUE(std::filesystem::exists(file)); // created, then closed again
    ExpectMessage([&] { field.LoadFromFile(file); }, "Not implemented yet");
    ExpectMessage([&] { fields.SaveToFile(file); }, "Not implemented yet");
    ExpectMessage([&] { fields.LoadFromFile(file); }, "Not implemented yet");
    EXPECT_THROW(field.LoadFromFile(dir.File("missing")), EFOpenError);
}

TEST(kvFields, FindFieldIgnoresAsciiCaseOnlyAndTheFirstWins) {
    TkvFields fields;
    TkvField* first = fields.Add("name", "1");
    fields.Add("NAME", "2");
    fields.Add("\xC3\xA4x", "3"); // "äx"
    EXPECT_EQ(fields.FindField("Name"), first);
    EXPECT_EQ(fields.IndexOfName("NAME"), 0);
    EXPECT_EQ(fields.FindField("\xC3\x84x"), nullptr); // "Äx": no Unicode folding
    EXPECT_TRUE(fields.IsExists("\xC3\xA4X"));
    EXPECT_EQ(fields.Values("name").AsString(), "1");
    EXPECT_TRUE(fields.Values("missing").IsEmpty());
    EXPECT_EQ(fields.GetIField("name"), static_cast<IField*>(first));
    EXPECT_EQ(fields.GetIField("missing"), nullptr);
    EXPECT_EQ(fields.GetCount(), 3);
    ExpectMessage([&] { fields.FindByName("nope"); }, "Field \"nope\" not found");
}

TEST(kvFields, PutSetValueAndRemoveByName) {
    TkvFields fields;
    fields.Add("a", "1");
    fields.Add("b", "2");
    EXPECT_EQ(fields.Put("A", "9"), fields.Items(0));
    EXPECT_EQ(ReadAsString(fields.FindField("a")), "9");
    TkvField* c = fields.Put("c", "3");
    EXPECT_EQ(c->Name(), "c");
    fields.SetValues("d", 4);
    EXPECT_EQ(ReadAsInteger(fields.FindField("d")), 4);
    fields.SetValues("D", rtl::Null());
    EXPECT_TRUE(ReadIsNull(fields.FindField("d")));
    EXPECT_EQ(fields.Count(), 4);

    EXPECT_TRUE(fields.RemoveByName("A"));
    EXPECT_FALSE(fields.RemoveByName("missing"));
    EXPECT_EQ(fields.Items(0)->Name(), "b");

    fields.Clean();
    EXPECT_EQ(fields.Count(), 3);
    for (TkvField* field : fields)
        EXPECT_TRUE(ReadIsNull(field));
}

TEST(kvFields, ToStringEndsEveryFieldWithACarriageReturn) {
    TkvFields fields;
    EXPECT_EQ(fields.ToString(), "");
    fields.Add("a", "1");
    fields.Add("b", "2");
    EXPECT_EQ(fields.ToString(), "a=1\rb=2\r");
    EXPECT_EQ(fields.Items(0)->FullString(), "a=1");
    EXPECT_EQ(fields.Items(1)->GetNameValue(": "), "b: 2");
}

TEST(kvFields, AddItemSplitsAtTheFirstSeparator) {
    struct TCase {
        const char* Line;
        const char* Separator;
        bool TrimIt;
        const char* Name;
        const char* Value;
    };
    const TCase cases[] = {
        {"Content-Type: text/html", ":", true, "Content-Type", "text/html"},
        {"Content-Type: text/html", ":", false, "Content-Type", " text/html"},
        {"no separator here", ":", true, "", "no separator here"},
        {"a=", "=", true, "a", ""},
        {" k = v=w ", "=", true, "k", "v=w"},
        {"k::v", "::", false, "k", ":v"},                                        // one character is skipped after it
        {"\xD9\x83\xD8\x8C\xD9\x82", "\xD8\x8C", false, "\xD9\x83", "\xD9\x82"}, // Arabic comma, one UTF-16 unit
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TkvFields fields;
        TkvField* field = fields.AddItem(c.Line, c.Separator, c.TrimIt);
        EXPECT_EQ(field->Name(), c.Name);
        EXPECT_EQ(ReadAsString(field), c.Value);
        EXPECT_EQ(fields.Count(), 1);
    }
}

TEST(kvFields, DescendantsMakeTheirOwnFields) {
    class TNamedField : public TkvField {
    public:
        std::string ClassName() const override { return "TNamedField"; }

    protected:
        std::string GetFullString() const override { return GetNameValue(": "); }
    };
    class TNamedFields : public TkvFields {
    public:
        std::unique_ptr<TkvField> CreateField() const override { return rtl::New<TNamedField>(); }
    };
    TNamedFields fields;
    EXPECT_EQ(fields.Add("Host", "example")->FullString(), "Host: example");
    EXPECT_EQ(fields.Put("Accept", "*/*")->ClassName(), "TNamedField");
    EXPECT_EQ(fields.SetValue("Via", "x")->ClassName(), "TNamedField");
}
