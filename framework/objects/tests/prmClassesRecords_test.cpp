/*
 * Covers the small records and helpers of prmClasses, from debit and credit splitting through hit
 * counters, points, bits and ranges to settings kept in a JSON file. The record tests work on
 * local values only. The settings tests touch the disk: they point XDG_DATA_HOME at a temporary
 * folder first, because TJsonSettings derives its file name from that variable, and then save,
 * reload or damage the file.
 */
#include "framework/objects/prmClasses.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedEnvironment.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <typeindex>

namespace {

// Goes through text so that amounts such as 0.01 are exact and do not pass through a double.
Currency Amount(std::string_view Text) {
    return rtl::StrToCurr(Text);
}

} // namespace

TEST(SmallRecords, DebitAndCreditHelpers) {
    Currency debit, credit;
    // The sign picks the side and the amount is added there as a positive number: -50 raises
    // credit by 50, zero changes neither side, and 7.5 raises debit.
    prmClasses::IncDebitCredit(debit, credit, Amount("-50"));
    EXPECT_EQ(Amount("50"), credit);
    prmClasses::IncDebitCredit(debit, credit, Currency());
    EXPECT_EQ(Currency(), debit);
    prmClasses::IncDebitCredit(debit, credit, Amount("7.5"));
    EXPECT_EQ(Amount("7.5"), debit);

    // The side that does not apply reads as zero, so neither helper returns a negative amount
    // here.
    EXPECT_EQ(Currency(), prmClasses::AsDebit(Amount("-0.01")));
    EXPECT_EQ(Amount("0.01"), prmClasses::AsCredit(Amount("-0.01")));
    EXPECT_EQ(Amount("2"), prmClasses::AsDebit(Amount("2")));
    EXPECT_EQ(Currency(), prmClasses::AsCredit(Amount("2")));
    EXPECT_DOUBLE_EQ(0, prmClasses::AsDebit(-0.01));
    EXPECT_DOUBLE_EQ(0.01, prmClasses::AsCredit(-0.01));

    TDoubleBalance balance;
    balance.SetValue(-3);
    EXPECT_DOUBLE_EQ(-3, balance.GetValue());
    EXPECT_DOUBLE_EQ(3, balance.AbsValue());
    EXPECT_DOUBLE_EQ(3, balance.Credit);
    // Setting zero must also wipe the credit of 3 left by the previous value.
    balance.SetValue(0);
    EXPECT_DOUBLE_EQ(0, balance.Credit);
}

TEST(SmallRecords, JoinDateTimeTakesTheDayOfOneAndTheTimeOfTheOther) {
    // Both inputs carry a half that must be dropped, 23:59 here and the 1999 day below, so a plain
    // sum of the two would fail.
    const TDateTime date = rtl::EncodeDateTime(2024, 3, 5, 23, 59, 0, 0);
    const TDateTime time = rtl::EncodeDateTime(1999, 1, 1, 10, 20, 30, 0);
    EXPECT_DOUBLE_EQ(rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0).Value, prmClasses::JoinDateTime(date, time).Value);
}

TEST(SmallRecords, KeyedBalancesAndHits) {
    TBalanceKeyArrayRec key;
    EXPECT_EQ(btNone, key.GetBalanceType());
    // With no type set, the larger side decides: 5 against 2 is debit, 1 against 2 is credit, and
    // the empty record above is btNone.
    key.Value = TBalance(Currency(5), Currency(2));
    EXPECT_EQ(btDebit, key.GetBalanceType());
    key.Value = TBalance(Currency(1), Currency(2));
    EXPECT_EQ(btCredit, key.GetBalanceType());
    key.BalanceType = btDebit;
    EXPECT_EQ(btDebit, key.GetBalanceType()) << "a set type wins";
    key.Hit();
    EXPECT_TRUE(key.HasHit());
    key.Clear();
    EXPECT_FALSE(key.HasHit());
    EXPECT_EQ(btDebit, key.BalanceType) << "Clear keeps the type";

    THitRec hit;
    for (int i = 0; i < 1000; ++i)
        hit.HitIt();
    EXPECT_EQ(127, hit.Hits) << "a signed byte stops at 127 instead of wrapping";
    EXPECT_TRUE(hit.HasHit());

    TDataResult result{"x", 1, 2, 3, 4, nullptr};
    result.Clear();
    EXPECT_EQ("", result.Name);
    EXPECT_EQ(0, result.Link);
}

TEST(SmallRecords, DataArrays) {
    TDataKeyArray keys(3);
    // Only elements with a non-zero Hit exist for the helper, and -1 counts too. The sum is
    // therefore 2 + 0.5 = 2.5, leaving out the 100 that was never hit.
    keys[0].Value = Amount("2");
    keys[0].Hit = 1;
    keys[1].Value = Amount("100");
    keys[2].Value = Amount("0.5");
    keys[2].Hit = -1;
    EXPECT_EQ(3, TDataArrayHelper::Length(keys));
    EXPECT_TRUE(TDataArrayHelper::IsExists(keys, 0));
    EXPECT_FALSE(TDataArrayHelper::IsExists(keys, 1));
    EXPECT_FALSE(TDataArrayHelper::IsExists(keys, 3)) << "past the end";
    EXPECT_EQ(Amount("2.5"), TDataArrayHelper::SumValue(keys));
}

TEST(TExtendedPoint, ReadsLocationTexts) {
    struct Case {
        const char* Text;
        double X;
        double Y;
    };
    // Brackets are optional, a missing or unreadable part reads as 0 without spoiling the other,
    // and anything after the second number is ignored: "(x, 3)" gives 0 and 3.
    const Case cases[] = {
        {"(24.7, 46.6)", 24.7, 46.6}, {"()", 0, 0},     {"", 0, 0},          {"5", 5, 0},
        {"(-1.5,2)", -1.5, 2},        {"(x, 3)", 0, 3}, {"(1, 2, 3)", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const TExtendedPoint point = TExtendedPoint::Create(std::string_view(c.Text));
        EXPECT_DOUBLE_EQ(c.X, point.X);
        EXPECT_DOUBLE_EQ(c.Y, point.Y);
    }
}

TEST(SmallRecords, BitsAndRanges) {
    TprmBits bits;
    EXPECT_EQ(0, bits.Length());
    // Length is the highest set index, not the number of set bits: 7 alone already gives 7. Index
    // 255 can be stored and read but does not count.
    bits.SetData(7, true);
    bits.SetData(255, true);
    EXPECT_EQ(7, bits.Length()) << "only indexes 1 to 254 count";
    EXPECT_TRUE(bits.GetData(255));
    bits.Fill();
    EXPECT_EQ(254, bits.Length());
    EXPECT_EQ(255, bits.Size());

    std::vector<Integer> values;
    // Both bounds are excluded, so 1 to 5 visits 2, 3 and 4, and the neighbours 3 and 4 below
    // leave nothing to visit.
    for (Integer value : TprmRange::Create(1, 5))
        values.push_back(value);
    EXPECT_EQ((std::vector<Integer>{2, 3, 4}), values);
    Integer count = 0;
    for (Integer value : TprmRange::Create(3, 4)) {
        static_cast<void>(value);
        ++count;
    }
    EXPECT_EQ(0, count);
}

TEST(TprmStrore, AccumulatesLines) {
    // The argument goes between name and value. Lines are joined with a bare "\r", and none
    // follows the last one.
    TprmStrore store = TprmStrore::Create("=");
    store.Append("a", TValue::From(1));
    store.Append("b", TValue::From(std::string("2")));
    store.Append("c", TValue::From(true));
    EXPECT_EQ("a=1\rb=2\rc=true", store.FData);
}

TEST(TprmClassList, ListsClassReferences) {
    using TRef = std::type_index;
    TprmClassList<TRef> list;
    const TRef a = typeid(int), b = typeid(double);
    list.Add(a);
    list.Add(b);
    // The second "a" makes the search direction matter: from the front it is at 0, from the end at
    // 2. Removing from the end leaves a, b.
    list.Add(a);
    EXPECT_EQ(0, list.IndexOf(a));
    EXPECT_EQ(2, list.IndexOfItem(a, TDirection::FromEnd));
    EXPECT_EQ(2, list.RemoveItem(a, TDirection::FromEnd));
    EXPECT_EQ(b, list.Last());
    list.Insert(0, b);
    EXPECT_EQ(b, list.First());
    EXPECT_THROW(list.Items(9), EArgumentOutOfRangeException);
}

TEST(TJsonSettings, StartsEmptyAndSavesRealJson) {
    kvtest::TempDir dir;
    // Must be set before the settings are made, or the file would not land in the temporary
    // folder.
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());

    TJsonSettings settings("vqtest");
    EXPECT_EQ((dir.Path() / "vqtest.json").string(), settings.FileName());
    ASSERT_NE(nullptr, settings.Data());
    EXPECT_EQ(0, settings.Data()->Count()) << "no file yet";

    TJSONObjectHelper::AddData(settings.Data(), "Name", std::string_view("\u0645\u0631\u062D\u0628\u0627"));
    TJSONObjectHelper::AddData(settings.Data(), "Width", Integer{640});
    settings.Save();

    // Load is not called here, so the constructor itself must read the saved file.
    TJsonSettings again("vqtest");
    EXPECT_EQ(640, TJSONValueHelper::GetAsInteger(again.Data(), "Width"));
    EXPECT_EQ("\u0645\u0631\u062D\u0628\u0627", TJSONValueHelper::GetAsString(again.Data(), "Name"));

    // A second JSON parser confirms that the file is valid for other programs; where python3 is
    // not available this part is skipped.
    if (kvtest::HaveTool("python3")) {
        int status = -1;
        const std::string name = kvtest::RunTool(
            {"python3", "-c", "import json,sys;print(json.load(open(sys.argv[1],encoding='utf-8'))['Width'])",
             settings.FileName()},
            "", status);
        EXPECT_EQ(0, status);
        EXPECT_EQ("640\n", name);
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before Load.
    // Load must also drop the Name and Width held so far, and end with an empty object rather than
    // null.
    std::ofstream(settings.FileName()) << "[1,2]";
    again.Load();
    EXPECT_EQ(0, again.Data()->Count()) << "JSON that is no object";
    std::ofstream(settings.FileName()) << "{broken";
    again.Load();
    EXPECT_EQ(0, again.Data()->Count());
}

TEST(TJsonSettings, SaveMakesTheFolder) {
    kvtest::TempDir dir;
    // Neither level exists yet, so Save has to create both.
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", (dir.Path() / "new" / "folder").string());
    TJsonSettings settings("made");
    settings.Save();
    EXPECT_TRUE(std::filesystem::exists(settings.FileName()));
}

TEST(TJsonSettings, FailedSavesGiveTheSystemsReasonAndLeaveNoTemporaryFile) {
    kvtest::TempDir dir;
    kvtest::ScopedEnvironment data("XDG_DATA_HOME", dir.Path().string());
    TJsonSettings settings("taken");
    // A folder stands where the file goes.
    std::filesystem::create_directories(std::filesystem::path(settings.FileName()) / "inside");
    EXPECT_EQ(kvtest::MessageOf<EInOutError>([&] { settings.Save(); }),
              "Cannot save \"" + settings.FileName() + "\": Is a directory");
    // The one entry left is the folder that blocks the name; a leftover temporary file would make
    // it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);

    // The folder of the file cannot be made under a plain file.
    std::ofstream(dir.File("plain")) << "x";
    kvtest::ScopedEnvironment under("XDG_DATA_HOME", dir.File("plain/sub"));
    TJsonSettings nowhere("x");
    // Finding the text at position 0 means the message starts with it; the path and the system's
    // reason after it are not compared.
    EXPECT_EQ(kvtest::MessageOf<EInOutError>([&] { nowhere.Save(); }).rfind("Cannot create folder \"", 0), 0u);
}
