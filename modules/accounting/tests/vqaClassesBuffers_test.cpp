// The account cache in memory: book sums and account types down the tree,
// the final-account walk, copies into another cache, the current account's
// texts, and the loyalty points' money.
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "modules/accounting/tests/vqaTestFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vqatest::Money;

// Amounts are written as text and turned into money by BufCache. The two trailing fields default
// to 0, so a row that stops after Credit has neither a final account nor a stored type.
struct TBufAccount {
    Integer ID;
    Integer Parent;
    bool IsBook;
    const char* Code;
    const char* Debit;
    const char* Credit;
    Integer AccFinal = 0;
    Integer AccType = 0;
};

// A cache without a transaction holding the accounts given.
std::unique_ptr<TAccBuffers> BufCache(const std::vector<TBufAccount>& vAccounts) {
    auto buffers = rtl::New<TAccBuffers>(prmClasses::MakeParams(), nullptr);
    for (const TBufAccount& account : vAccounts) {
        auto buffer = std::make_unique<TAccBuffer>();
        buffer->ID = account.ID;
        buffer->Parent = account.Parent;
        buffer->IsBook = account.IsBook;
        buffer->Code = account.Code;
        buffer->Name = std::string("حساب ") + account.Code;
        buffer->AccFinal = account.AccFinal;
        buffer->AccType = account.AccType;
        // The credit goes into the balance only. PriorBalance gets just the debit, so a test that
        // reads the prior figure sees debits summed separately from the current ones.
        buffer->Balances.Balance.Init(Money(account.Debit), Money(account.Credit));
        buffer->Balances.PriorBalance.Init(Money(account.Debit), Currency());
        // Every buffer, book or leaf, starts with the same half unit, so after the summing
        // LocalDiff shows how many leaves went into a book: 1.5 means three leaves, 1 means two.
        buffer->Balances.LocalDiff = Money("0.5");
        buffers->Add(std::move(buffer));
    }
    return buffers;
}

// A cache of its own buffer kind, as the report caches are.
class TBufReportBuffer : public TAccBuffer {
public:
    std::string ClassName() const override { return "TBufReportBuffer"; }
};

// Overrides only the factory for new buffers. CloneTo is expected to obtain its copies through it,
// which the test checks by casting a copied buffer to TBufReportBuffer.
class TBufReportBuffers : public TAccBuffers {
public:
    using TAccBuffers::TAccBuffers;

protected:
    std::unique_ptr<TAccBuffer> CreateAccBuffer() const override { return std::make_unique<TBufReportBuffer>(); }
};

} // namespace

TEST(vqaClassesBuffers, BooksGetTheSumsOfTheirChildBooksAndLeavesKeepTheirOwn) {
    // Books 10 and 11 start with balances of their own (999 and 7) that must vanish. Book 11 takes
    // 100 and 30 from leaves 12 and 13, book 14 takes 5 from leaf 15, and book 10 then adds its
    // two child books: debit 100 + 5 = 105, credit 30. Keeping the old figure as well would give
    // 1104 for the debit of 10.
    auto buffers = BufCache({{10, 0, true, "1", "999", "999"},
                             {11, 10, true, "11", "7", "0"},
                             {12, 11, false, "111", "100", "0"},
                             {13, 11, false, "112", "0", "30"},
                             {14, 10, true, "12", "0", "0"},
                             {15, 14, false, "121", "5", "0"},
                             {30, 0, true, "3", "0", "0"},
                             {31, 30, false, "31", "0", "50", 0, 1}});
    buffers->ComputeDepth(false);
    struct TCase {
        Integer ID;
        const char *Debit, *Credit, *Prior, *LocalDiff;
        uint8_t Level;
    } cases[] = {
        {10, "105", "30", "105", "1.5", 0}, {11, "100", "30", "100", "1", 1}, {12, "100", "0", "100", "0.5", 2},
        {13, "0", "30", "0", "0.5", 2},     {14, "5", "0", "5", "0.5", 1},    {15, "5", "0", "5", "0.5", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID);
        const TAccBuffer* buffer = buffers->Find(c.ID);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Balances.Balance.Debit, Money(c.Debit));
        EXPECT_EQ(buffer->Balances.Balance.Credit, Money(c.Credit));
        EXPECT_EQ(buffer->Balances.PriorBalance.Debit, Money(c.Prior));
        EXPECT_EQ(buffer->Balances.LocalDiff, Money(c.LocalDiff));
        EXPECT_EQ(buffer->Level, c.Level);
    }
    EXPECT_EQ(buffers->Find(31)->AccType, 1) << "without the type flag types stay";

    // Leaf 32 brings a credit of 50 up to the top book 30, which makes the top's type 2. That type
    // then replaces the 1 stored on 31 and 32. Account 40 is a top without children and gets 1
    // from its own debit of 20.
    auto typed = BufCache({{30, 0, true, "3", "0", "0"},
                           {31, 30, true, "31", "0", "0", 0, 1},
                           {32, 31, false, "311", "0", "50", 0, 1},
                           {40, 0, false, "4", "20", "0"}});
    typed->ComputeDepth(true);
    EXPECT_EQ(typed->Find(30)->AccType, 2) << "a credit current balance";
    EXPECT_EQ(typed->Find(31)->AccType, 2);
    EXPECT_EQ(typed->Find(32)->AccType, 2) << "the top's type goes to every account below it";
    EXPECT_EQ(typed->Find(40)->AccType, 1);
}

TEST(vqaClassesBuffers, TheFinalWalkSkipsBooksWithAllBelowThemAndTopsAreNeverSecond) {
    // All Parent values are 0, so only the AccFinal links shape this walk: 54 closes into 51 and
    // 51 into 50. Book 52 also points at 50 and has 53 below it, while 57 hangs under the top book
    // 56. Neither branch may cause a call. The final account 999 of 55 does not exist in the
    // cache.
    auto buffers = BufCache({{50, 0, false, "5", "0", "0"},
                             {51, 0, false, "51", "10", "0", 50},
                             {52, 0, true, "52", "7", "0", 50},
                             {53, 0, false, "53", "8", "0", 52},
                             {54, 0, false, "54", "3", "0", 51},
                             {55, 0, false, "55", "4", "0", 999},
                             {56, 0, true, "56", "1", "0"},
                             {57, 0, false, "57", "2", "0", 56}});
    std::vector<std::tuple<Integer, Integer, Currency>> calls;
    // The value is passed by reference and carried upward. For the pair (51, 54) it starts at zero
    // and becomes 3. For (50, 51) it arrives holding that 3, and the own balance of 51 makes it
    // 13, so children must be visited before their final account.
    buffers->ComputeFinals([&](Integer vDebit, Integer vCredit, TBalance& vValue) {
        vValue.Inc(buffers->Find(vCredit)->Balances.Balance);
        calls.emplace_back(vDebit, vCredit, vValue.GetValue());
    });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_tuple(51, 54, Money("3")));
    EXPECT_EQ(calls[1], std::make_tuple(50, 51, Money("13"))) << "the child's sub-tree, then its own balance";
    EXPECT_EQ(buffers->Find(50)->FinalLevel, 0);
    EXPECT_EQ(buffers->Find(51)->FinalLevel, 1);
    EXPECT_EQ(buffers->Find(54)->FinalLevel, 2);
    EXPECT_EQ(buffers->Find(55)->FinalLevel, 0) << "a final account outside the cache: at the top";
    // Account 53 gets a level although its book 52 is left out of the calls, so the levels are set
    // for skipped branches as well.
    EXPECT_EQ(buffers->Find(53)->FinalLevel, 2);
    EXPECT_EQ(buffers->Find(51)->Level, 0) << "the final walk leaves the tree's levels alone";
}

TEST(vqaClassesBuffers, ACopyGoesIntoBuffersOfTheTargetsKindAndANilTargetRaises) {
    auto source = BufCache({{12, 11, false, "111", "100", "0", 50, 1}, {11, 0, true, "11", "0", "0"}});
    TAccBuffer* first = source->Find(12);
    // BufCache does not fill these fields, so they are set by hand to values that differ from the
    // defaults. A field the copy forgets would then show up as 0, false or empty text. MinBalance
    // and FinalLevel are set for the opposite reason: they must not arrive in the copy.
    first->Region = 501;
    first->RgnName = "حلب";
    first->IsContact = true;
    first->IsFinal = true;
    first->AccDealer = 15;
    first->MinBalance = Money("-500");
    first->FinalLevel = 3;
    // The exception is caught by hand rather than with EXPECT_THROW because its message is
    // compared too.
    try {
        source->CloneTo(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const EprmException& error) {
        EXPECT_STREQ(error.what(), "Target Buffers is nil");
    }
    auto target = rtl::New<TBufReportBuffers>(prmClasses::MakeParams(), nullptr);
    target->Add(std::make_unique<TAccBuffer>())->ID = 99;
    source->CloneTo(target.get());
    ASSERT_EQ(target->Count(), 2);
    EXPECT_EQ(target->Find(99), nullptr) << "the target is emptied first";
    // The cast gives null when the copy is a plain TAccBuffer, so the ASSERT after it also
    // protects the reads that follow.
    auto* copy = dynamic_cast<TBufReportBuffer*>(target->Find(12));
    ASSERT_NE(copy, nullptr) << "a buffer of the target's kind";
    EXPECT_EQ(copy->Name, "حساب 111");
    EXPECT_EQ(copy->Parent, 11);
    EXPECT_EQ(copy->Region, 501);
    EXPECT_EQ(copy->RgnName, "حلب");
    EXPECT_TRUE(copy->IsContact);
    EXPECT_TRUE(copy->IsFinal);
    EXPECT_EQ(copy->AccFinal, 50);
    EXPECT_EQ(copy->AccDealer, 15);
    EXPECT_EQ(copy->AccType, 1);
    EXPECT_EQ(copy->Balances.Balance.Debit, Money("100"));
    EXPECT_EQ(copy->MinBalance, Currency()) << "limits are not copied";
    EXPECT_EQ(copy->FinalLevel, 0);

    copy->Clear();
    EXPECT_EQ(copy->ID, 0);
    EXPECT_FALSE(copy->IsFinal);
    EXPECT_EQ(copy->AccFinal, 0);
    EXPECT_TRUE(copy->Balances.Balance.IsEmpty());
}

TEST(vqaClassesBuffers, TheCurrentAccountsFinalRegionAndAddressTexts) {
    auto buffers = BufCache(
        {{12, 0, false, "111", "0", "80", 50}, {50, 0, false, "5", "0", "0"}, {13, 0, false, "2", "0", "0", 77}});
    // The region name sits only on account 12, so a non-empty RgnName has to come from the current
    // element.
    buffers->Find(12)->RgnName = "حلب";
    EXPECT_EQ(buffers->FinalName(), "") << "no current account";
    EXPECT_EQ(buffers->RgnName(), "");
    buffers->SetElement(12);
    EXPECT_EQ(buffers->FinalName(), buffers->Find(50)->CodeName());
    EXPECT_EQ(buffers->RgnName(), "حلب");
    EXPECT_EQ(buffers->Address(), "") << "no address descriptors";
    // No type is stored for account 12, so the 2 is derived from its credit balance of 80. Account
    // 50 below has neither a stored type nor a balance and answers 0.
    EXPECT_EQ(buffers->Current()->GetAccType(), 2);
    buffers->SetElement(50);
    EXPECT_EQ(buffers->FinalName(), "") << "no final account";
    EXPECT_EQ(buffers->Current()->GetAccType(), 0);
    buffers->SetElement(13);
    EXPECT_EQ(buffers->FinalName(), "") << "a final account not cached";
    // Text is read as an id, not as an account code: "12" finds the account whose code is "111".
    // Text that is no number finds nothing and does not raise.
    EXPECT_EQ(buffers->Find(Variant(std::string("12"))), buffers->Find(12));
    EXPECT_EQ(buffers->Find(Variant(std::string("لا"))), nullptr);
    EXPECT_EQ(buffers->Find(Variant(Integer(14))), nullptr);
}

// The balance is credit minus debit, and the money is that balance divided by the points of one
// unit, kept to four decimals. With 50 and 250 at 100 points a unit, 200 points are worth 2. A
// divisor of 0 gives 0 instead of a division error. An exact half goes to the even digit: 0.0005 /
// 2 = 0.00025 becomes 0.0002, and 0.0003 / 2 = 0.00015 becomes 0.0002 too. The negative case
// mirrors the first of these.
TEST(vqaClassesBuffers, PointsAreWorthTheirBalanceOverThePointsOfOneUnit) {
    struct TCase {
        const char *Debit, *Credit, *PointDebit, *Balance, *Curr;
    } cases[] = {
        {"0", "250", "0", "250", "0"},
        {"50", "250", "100", "200", "2"},
        {"150", "0", "100", "-150", "-1.5"},
        {"0", "0.0005", "2", "0.0005", "0.0002"},
        {"0", "0.0003", "2", "0.0003", "0.0002"},
        {"0.0005", "0", "2", "-0.0005", "-0.0002"},
        {"0", "1", "3", "1", "0.3333"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Credit) + " - " + c.Debit + " over " + c.PointDebit);
        TAccPointData data;
        data.MshpName = "العضوية الذهبية";
        data.PntdDebit = Money(c.Debit);
        data.PntdCredit = Money(c.Credit);
        data.MshpPointDebit = Money(c.PointDebit);
        EXPECT_EQ(data.PointBalance(), Money(c.Balance));
        EXPECT_EQ(data.PointCurr(), Money(c.Curr));
        // Clearing the same object must leave no name and no money behind, so that it can be
        // filled again for another row.
        data.Clear();
        EXPECT_EQ(data.MshpName, "");
        EXPECT_EQ(data.PointCurr(), Currency());
    }
}
