#include "platform/rtl/rtlVariant.h"

#include "testing/kvScopedFormatSettings.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const TDateTime LeapNoon = 45351.5; // 2024-02-29 12:00

// The text of the error a conversion raises, or the converted value as text.
std::string Outcome(const std::function<std::string()>& convert) {
    try {
        return convert();
    } catch (const EVariantTypeCastError& e) {
        return "cast: " + e.Message();
    } catch (const EVariantOverflowError& e) {
        return "overflow: " + e.Message();
    }
}

} // namespace

TEST(rtlVariant, KindsAndTypeCodes) {
    struct Case {
        Variant value;
        int type;
        bool isStr, isNumeric, isOrdinal, isFloat;
    } cases[] = {
        {Variant(), varEmpty, false, false, false, false},
        {rtl::Null(), varNull, false, false, false, false},
        {true, varBoolean, false, true, true, false},
        {42, varInteger, false, true, true, false},
        {int16_t{-3}, varInteger, false, true, true, false},
        {uint16_t{65535}, varInteger, false, true, true, false},
        {4000000000u, varInt64, false, true, true, false},
        {int64_t{5000000000}, varInt64, false, true, true, false},
        {1.5, varDouble, false, true, false, true},
        {Currency(3), varCurrency, false, true, false, true},
        {LeapNoon, varDate, false, false, false, false},
        {"text", varUString, true, false, false, false},
        {std::string_view("text"), varUString, true, false, false, false},
        {TBytes{1, 2}, varArray | varByte, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::VarTypeAsText(c.value.VarType()));
        EXPECT_EQ(rtl::VarType(c.value), c.type);
        EXPECT_EQ(rtl::VarIsStr(c.value), c.isStr);
        EXPECT_EQ(rtl::VarIsNumeric(c.value), c.isNumeric);
        EXPECT_EQ(rtl::VarIsOrdinal(c.value), c.isOrdinal);
        EXPECT_EQ(rtl::VarIsFloat(c.value), c.isFloat);
    }
    EXPECT_TRUE(rtl::VarIsNull(rtl::Null()));
    EXPECT_FALSE(rtl::VarIsNull(Variant()));
    EXPECT_TRUE(rtl::VarIsEmpty(Variant()));
    EXPECT_TRUE(rtl::VarIsClear(Variant()));
    EXPECT_FALSE(rtl::VarIsClear(rtl::Null()));
    EXPECT_EQ(rtl::VarTypeAsText(varByteArray), "Array Byte");
    EXPECT_THROW(Variant(UINT64_MAX), EVariantOverflowError);
}

TEST(rtlVariant, ToText) {
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {rtl::Null(), ""},
        {Variant(), ""},
        {true, "True"},
        {false, "False"},
        {-42, "-42"},
        {int64_t{5000000000}, "5000000000"},
        {0.1, "0.1"},
        {1e20, "1E20"},
        {rtl::StrToCurr("0.3"), "0.3"},
        {LeapNoon, "02/29/2024 12:00:00"},
        {TDateTime(45351), "02/29/2024"},
        {"abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.AsString(), c.text);
        EXPECT_EQ(rtl::VarToStr(c.value), c.text);
    }
    EXPECT_EQ(rtl::VarToStrDef(rtl::Null(), "none"), "none");
    EXPECT_EQ(rtl::VarToStrDef(Variant(), "none"), "");
    EXPECT_EQ(rtl::VarToStrDef(7, "none"), "7");
    EXPECT_EQ(Outcome([] { return Variant(TBytes{1}).AsString(); }),
              "cast: Could not convert variant of type (Array Byte) into type (UnicodeString)");
}

TEST(rtlVariant, ToNumbers) {
    struct Case {
        Variant value;
        const char* asInteger;
        const char* asInt64;
        const char* asDouble;
        const char* asCurrency;
    } cases[] = {
        {Variant(), "0", "0", "0", "0"},
        {true, "-1", "-1", "-1", "-1"},
        {false, "0", "0", "0", "0"},
        {42, "42", "42", "42", "42"},
        {int64_t{5000000000}, "overflow: Variant overflow", "5000000000", "5000000000", "5000000000"},
        {2.5, "2", "2", "2.5", "2.5"},
        {3.5, "4", "4", "3.5", "3.5"},
        {-2.5, "-2", "-2", "-2.5", "-2.5"},
        {1e300, "overflow: Variant overflow", "overflow: Variant overflow", "1E300", "overflow"},
        {Currency::FromRaw(25000), "2", "2", "2.5", "2.5"},
        {LeapNoon, "45352", "45352", "45351.5", "45351.5"},
        {"42", "42", "42", "42", "42"},
        {" 42", "42", "42", "42", "42"},
        {"$1F", "31", "31", "cast: Could not convert variant of type (UnicodeString) into type (Double)",
         "cast: Could not convert variant of type (UnicodeString) into type (Currency)"},
        {"1.5", "2", "2", "1.5", "1.5"},
        {"0.1", "0", "0", "0.1", "0.1"},
        {"1E3", "1000", "1000", "1000", "1000"},
        {"abc", "cast: Could not convert variant of type (UnicodeString) into type (Integer)",
         "cast: Could not convert variant of type (UnicodeString) into type (Int64)",
         "cast: Could not convert variant of type (UnicodeString) into type (Double)",
         "cast: Could not convert variant of type (UnicodeString) into type (Currency)"},
        {rtl::Null(), "cast: Could not convert variant of type (Null) into type (Integer)",
         "cast: Could not convert variant of type (Null) into type (Int64)",
         "cast: Could not convert variant of type (Null) into type (Double)",
         "cast: Could not convert variant of type (Null) into type (Currency)"},
        {TBytes{1}, "cast: Could not convert variant of type (Array Byte) into type (Integer)",
         "cast: Could not convert variant of type (Array Byte) into type (Int64)",
         "cast: Could not convert variant of type (Array Byte) into type (Double)",
         "cast: Could not convert variant of type (Array Byte) into type (Currency)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.IsNull() ? "Null" : Outcome([&] { return c.value.AsString(); }));
        EXPECT_EQ(Outcome([&] { return rtl::IntToStr(c.value.AsInteger()); }), c.asInteger);
        EXPECT_EQ(Outcome([&] { return rtl::IntToStr(c.value.AsInt64()); }), c.asInt64);
        EXPECT_EQ(Outcome([&] { return rtl::FloatToStr(c.value.AsDouble()); }), c.asDouble);
        try {
            EXPECT_EQ(Outcome([&] { return rtl::CurrToStr(c.value.AsCurrency()); }), c.asCurrency);
        } catch (const EOverflow&) {
            EXPECT_STREQ(c.asCurrency, "overflow");
        }
    }
    // Currency read from text is exact, not by way of a double.
    EXPECT_EQ(Variant("0.1").AsCurrency().Raw(), 1000);
    EXPECT_EQ(Variant("922337203685477.5807").AsCurrency(), Currency::MaxValue());
}

TEST(rtlVariant, ToBooleanDateAndBytes) {
    struct Case {
        Variant value;
        const char* asBoolean;
    } cases[] = {
        {Variant(), "False"},
        {"True", "True"},
        {"false", "False"},
        {"1", "True"},
        {"0", "False"},
        {0, "False"},
        {2, "True"},
        {0.5, "True"},
        {Currency(), "False"},
        {"yes", "cast: Could not convert variant of type (UnicodeString) into type (Boolean)"},
        {rtl::Null(), "cast: Could not convert variant of type (Null) into type (Boolean)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asBoolean);
        EXPECT_EQ(Outcome([&] { return rtl::BoolToStr(c.value.AsBoolean(), true); }), c.asBoolean);
    }
    EXPECT_EQ(Variant("02/29/2024 12:00:00").AsDateTime(), LeapNoon);
    EXPECT_EQ(Variant(45351.5).AsDateTime(), LeapNoon);
    EXPECT_EQ(Variant(45351).AsDateTime(), 45351.0);
    EXPECT_EQ(Outcome([] { return rtl::DateTimeToStr(Variant("2024-02-30").AsDateTime()); }),
              "cast: Could not convert variant of type (UnicodeString) into type (Date)");
    EXPECT_EQ(Variant(TBytes{1, 2, 3}).AsBytes(), (TBytes{1, 2, 3}));
    EXPECT_TRUE(rtl::Null().AsBytes().empty());
    EXPECT_TRUE(Variant().AsBytes().empty());
    EXPECT_EQ(Outcome([] { return std::to_string(Variant("abc").AsBytes().size()); }),
              "cast: Could not convert variant of type (UnicodeString) into type (Array Byte)");
}

TEST(rtlVariant, TextFollowsTheProcessSettingsThenTheInvariantOnes) {
    kvtest::ScopedFormatSettings settings;
    TFormatSettings german = rtl::InvariantFormatSettings();
    german.DecimalSeparator = ",";
    german.DateSeparator = ".";
    german.ShortDateFormat = "dd/mm/yyyy";
    rtl::SetFormatSettings(german);
    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
    EXPECT_EQ(Variant(rtl::StrToCurr("2.25")).AsString(), "2,25");
    EXPECT_EQ(Variant(LeapNoon).AsString(), "29.02.2024 12:00:00");
    EXPECT_EQ(Variant("1,5").AsDouble(), 1.5);
    EXPECT_EQ(Variant("1.5").AsDouble(), 1.5);
    EXPECT_EQ(Variant("1,5").AsCurrency().Raw(), 15000);
    EXPECT_EQ(Variant("29.02.2024").AsDateTime(), 45351.0);
}

TEST(rtlVariant, EqualityAndOrder) {
    struct Case {
        Variant a, b;
        TVariantRelationship relation;
    } cases[] = {
        {rtl::Null(), rtl::Null(), vrEqual},
        {rtl::Null(), 0, vrNotEqual},
        {"", rtl::Null(), vrNotEqual},
        {Variant(), Variant(), vrEqual},
        {Variant(), 0, vrEqual},
        {Variant(), "", vrEqual},
        {Variant(), 1, vrLessThan},
        {1, 1.0, vrEqual},
        {2, 3, vrLessThan},
        {int64_t{5000000000}, 7, vrGreaterThan},
        {"10", 10, vrEqual},
        {"9", 10, vrLessThan},
        {"1.5", 1, vrGreaterThan},
        {"a", "b", vrLessThan},
        {"abc", "abc", vrEqual},
        {"abc", "ABC", vrGreaterThan},
        {true, "True", vrEqual},
        {true, -1, vrEqual},
        {true, false, vrLessThan}, // as -1 and 0
        {rtl::StrToCurr("0.3"), "0.3", vrEqual},
        {rtl::StrToCurr("0.3"), 0.3, vrEqual},
        {rtl::StrToCurr("0.1"), rtl::StrToCurr("0.2"), vrLessThan},
        {LeapNoon, "02/29/2024 12:00:00", vrEqual},
        {LeapNoon, 45351.5, vrEqual},
        {TBytes{1, 2}, TBytes{1, 2}, vrEqual},
        {TBytes{1, 2}, TBytes{1, 3}, vrLessThan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Outcome([&] { return rtl::VarToStr(c.a) + " vs " + rtl::VarToStr(c.b); }));
        EXPECT_EQ(rtl::VarCompareValue(c.a, c.b), c.relation);
        EXPECT_EQ(c.a == c.b, c.relation == vrEqual);
        if (c.relation == vrLessThan) {
            EXPECT_TRUE(c.a < c.b);
            EXPECT_TRUE(c.b > c.a);
        }
    }
    // Null sorts below every other value.
    EXPECT_TRUE(rtl::Null() < Variant(-1000));
    EXPECT_TRUE(rtl::Null() < Variant(""));
    EXPECT_FALSE(rtl::Null() < rtl::Null());
    EXPECT_THROW((void)(Variant("abc") == Variant(1)), EVariantTypeCastError);
    EXPECT_THROW((void)(Variant(TBytes{1}) == Variant(1)), EVariantTypeCastError);
}

TEST(rtlVariant, VarAsType) {
    struct Case {
        Variant value;
        TVarType type;
        int resultType;
        const char* text;
    } cases[] = {
        {"42", varInteger, varInteger, "42"},
        {"42", varInt64, varInt64, "42"},
        {42, varString, varUString, "42"},
        {1.5, varOleStr, varUString, "1.5"},
        {"1.5", varDouble, varDouble, "1.5"},
        {"0.1", varCurrency, varCurrency, "0.1"},
        {"True", varBoolean, varBoolean, "True"},
        {45351.5, varDate, varDate, "02/29/2024 12:00:00"},
        {200, varByte, varInteger, "200"},
        {-5, varSmallint, varInteger, "-5"},
        {4000000000u, varLongWord, varInt64, "4000000000"},
        {0.1, varSingle, varDouble, "0.100000001490116"},
        {5, varNull, varNull, ""},
        {5, varEmpty, varEmpty, ""},
        {TBytes{7}, varByteArray, varByteArray, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::VarTypeAsText(c.type));
        const Variant result = rtl::VarAsType(c.value, c.type);
        EXPECT_EQ(result.VarType(), c.resultType);
        if (result.VarType() != varByteArray) {
            EXPECT_EQ(result.AsString(), c.text);
        }
    }
    EXPECT_THROW((void)rtl::VarAsType(300, varByte), EVariantOverflowError);
    EXPECT_THROW((void)rtl::VarAsType(-1, varWord), EVariantOverflowError);
    EXPECT_EQ(Outcome([] { return rtl::VarAsType(rtl::Null(), varString).AsString(); }),
              "cast: Could not convert variant of type (Null) into type (String)");
    EXPECT_EQ(Outcome([] { return rtl::VarAsType(1, varDispatch).AsString(); }),
              "cast: Could not convert variant of type (Integer) into type (Dispatch)");
}
