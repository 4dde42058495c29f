/*
 * Checks the texts that bindings show for money, numbers and dates, both through the vqfxFormat
 * overloads and through the registered method of that name. CallFormat looks the method up in the
 * registry and calls its body with variants, as a binding would. The remaining tests cover the
 * registry's rule for duplicates and the lifetime rule of MakeEvent.
 */
#include "programs/bindings/vqjUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Variant CallFormat(const std::vector<Variant>& vArgs) {
    const vqjUtils::TBindingMethodDescription* method = vqjUtils::FindMethod("vqfxFormat");
    // A missing method gives an empty variant, so the type check in the test fails instead of a
    // null pointer being followed.
    if (method == nullptr) return Variant();
    return method->Invokable(vArgs);
}

TEST(vqjUtils, MoneyIsShownWithSeparatorsTwoDecimalsParenthesesAndZeroEmpty) {
    struct TCase {
        Currency Value;
        const char* Shown;
    } const cases[] = {
        {Currency::FromRaw(12345000), "1,234.5"},
        {Currency::FromRaw(-12345000), "(1,234.5)"},
        {Currency(0), ""},
        {Currency(1000000), "1,000,000"},
        {Currency::FromRaw(12345), "1.23"},
        {Currency::FromRaw(-50), "(0.01)"},
        {Currency::MaxValue(), "922,337,203,685,477.58"},
        {Currency::MinValue(), "(922,337,203,685,477.58)"},
    };
    for (const TCase& c : cases) EXPECT_EQ(vqjUtils::vqfxFormat(c.Value), c.Shown) << rtl::CurrToStr(c.Value);
}

TEST(vqjUtils, ADoubleIsRoundedToFourDecimalsHalfToEvenFirst) {
    EXPECT_EQ(vqjUtils::vqfxFormat(1234.5), "1,234.5");
    EXPECT_EQ(vqjUtils::vqfxFormat(-1234.5), "(1,234.5)");
    // 0.00496 comes to 0.005 at four decimals, which then shows as 0.01; a
    // value rounded straight to two decimals would show 0.
    EXPECT_EQ(vqjUtils::vqfxFormat(0.00496), "0.01");
    EXPECT_EQ(vqjUtils::vqfxFormat(0.0), "");
}

TEST(vqjUtils, DatesAreShownWithAndWithoutTheTime) {
    const TDateTime moment = rtl::EncodeDate(2024, 1, 31).Value + rtl::EncodeTime(23, 59, 58, 0).Value;
    EXPECT_EQ(vqjUtils::vqfxFormat(moment, true), "2024-01-31 23:59:58");
    EXPECT_EQ(vqjUtils::vqfxFormat(moment, false), "2024-01-31");
}

TEST(vqjUtils, TheBindingMethodChoosesItsFormatByTheSecondArgumentInAnyCase) {
    const double moment = rtl::EncodeDate(2024, 1, 31).Value + rtl::EncodeTime(8, 30, 0, 0).Value;
    struct TCase {
        std::vector<Variant> Args;
        const char* Shown;
    } const cases[] = {
        {{Variant(Currency::FromRaw(12345000))}, "1,234.5"},
        {{Variant("-1234.5")}, "(1,234.5)"},
        {{Variant(moment), Variant("d")}, "2024-01-31"},
        {{Variant(moment), Variant("dt")}, "2024-01-31 08:30:00"},
        {{Variant(moment), Variant("DT")}, "2024-01-31 08:30:00"},
        {{Variant(1234.5), Variant("dtt")}, "1,234.5"},
        {{Variant(0), Variant("money"), Variant("extra")}, ""},
    };
    for (const TCase& c : cases) {
        const Variant shown = CallFormat(c.Args);
        EXPECT_EQ(shown.VarType(), varUString) << c.Shown;
        EXPECT_EQ(shown.AsString(), c.Shown);
    }
}

TEST(vqjUtils, TheMethodIsRegisteredOnceAsTheLibraryLoads) {
    int found = 0;
    // Walks the whole registry because FindMethod stops at the first match and could not reveal a
    // duplicate.
    for (const vqjUtils::TBindingMethodDescription& method : vqjUtils::BindingMethods())
        if (method.Identifier == "vqfxFormat") {
            ++found;
            EXPECT_EQ(method.Name, "vqfxFormat");
            EXPECT_EQ(method.UnitName, "");
            EXPECT_TRUE(method.DefaultEnabled);
            EXPECT_EQ(method.Description, "");
            EXPECT_EQ(method.FrameworkClass, "");
        }
    EXPECT_EQ(found, 1);
    // The second registration has another name and no body; had it replaced the first, a later
    // call would throw.
    vqjUtils::RegisterMethod({"vqfxFormat", "other", "", false, "", "", nullptr});
    EXPECT_EQ(vqjUtils::FindMethod("vqfxFormat")->Name, "vqfxFormat");
}

TEST(vqjUtils, TheEventCallsTheProcedureTheCallerKeeps) {
    TObject sender;
    TObject* seen = nullptr;
    int calls = 0;
    vqjUtils::TProc proc = [&](TObject* Sender) {
        seen = Sender;
        ++calls;
    };
    const vqjUtils::TNotifyEvent event = vqjUtils::MakeEvent(proc);
    event(&sender);
    // The event refers to the caller's procedure: a new body is what fires next.
    proc = [&](TObject*) { calls += 10; };
    event(nullptr);
    EXPECT_EQ(seen, &sender);
    // 1 from the first body plus 10 from the second; the second leaves seen untouched.
    EXPECT_EQ(calls, 11);
}

} // namespace
