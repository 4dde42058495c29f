// The accounting operations on a firm database of the test PostgreSQL with
// the accounting schema: operations and their items loaded in order, the
// lines one operation registers in a writer for an amount, the voucher of an
// operation payment, and the privileges the operations declare.
#include "modules/accounting/kinds/vqaClassesOperations.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/engines/prmEnginesPrivileges.h"

#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqatest::Money;

// Invariant settings keep the decimal point the same on every locale, so literals such as 0.05 can
// be compared as text.
std::string AcopMoneyText(Currency vValue) {
    return rtl::CurrToStr(vValue, rtl::InvariantFormatSettings());
}

// One line of a writer as "account cur@rate curDebit/curCredit base debit/credit note face".
std::string AcopWriterLine(const TItmBand& vBand) {
    // %g drops trailing zeros, giving "1" and "3.75" for the rates used here. The text ends with d
    // and the number of descriptors on the line, which shows the side they were put on.
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", vBand.Equ);
    return std::to_string(vBand.Account) + " " + std::to_string(vBand.Cur) + "@" + rate + " " +
           AcopMoneyText(vBand.CurDebit) + "/" + AcopMoneyText(vBand.CurCredit) + " " + AcopMoneyText(vBand.IDebit) + "/" +
           AcopMoneyText(vBand.ICredit) + " " + vBand.Note + " f" + std::to_string(vBand.Face) + " d" +
           std::to_string(vBand.Descriptors.size());
}

std::vector<std::string> AcopWriterLines(const TVouWriter& vWriter) {
    std::vector<std::string> lines;
    for (Integer i = 0; i < vWriter.Count(); ++i)
        lines.push_back(AcopWriterLine(vWriter.Bands[static_cast<size_t>(i)]));
    return lines;
}

// Accounts 21 (item account), 22 (beneficiary), 23 (payment account), 24;
// currencies 1 base and 2 at 3.75; operations (in index order):
//   5 "رسوم" index 1: a fixed 50 on 21, then 0.5 percent on 24
//   1 "عمولة" index 2: rate 15 on 21 to 22
//   2 "عمولة معكوسة" index 3: the same, direction 2, descriptors on both sides
//   3 "دين" index 4: a debt whose item names no account or beneficiary
//   4 "محلي" index 4: the whole amount, the account side local
//   9 "مجموعة": a group of the tree
class TvqaOperationsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        // The currencies already in the database are removed first, so that ids 1 and 2 can be
        // inserted with the names and rates the tests count on.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (21, 'إيرادات العمولة'), (22, 'المستفيد'), "
             "(23, 'الصندوق'), (24, 'أخرى')");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(40, 'دفعة عملية', 0, 'AcopPayments')");
        // The rows go in by id while AcopIndex runs differently, so a load in insertion order
        // would be noticed. Operations 3 and 4 share index 4 to exercise the tie.
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIndex\", \"AcopDirection\", \"AcopIsBook\", "
             "\"AcopIsDebt\", \"AcopIsDescriptorBothSides\", \"AcopDefAcc\") values "
             "(1, 'عمولة', 2, 0, false, false, false, 21), (2, 'عمولة معكوسة', 3, 2, false, false, true, null), "
             "(3, 'دين', 4, 0, false, true, false, null), (4, 'محلي', 4, 0, false, false, false, null), "
             "(5, 'رسوم', 1, 0, false, false, false, null), (9, 'مجموعة', 0, 0, true, false, false, null)");
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\", \"AcptmAccUseLocal\", \"AcptmAcbUseLocal\") values "
             "(1, 0, 21, 22, 15, 0, false, false, false), (2, 0, 21, 22, 15, 0, true, false, false), "
             "(3, 0, null, null, 0, 0, false, false, false), (4, 0, 21, 22, 0, 0, false, true, false), "
             "(5, 1, 24, 22, 0.5, 0, false, false, false), (5, 0, 21, 22, 0, 50, false, false, false)");
    }
};

TEST_F(TvqaOperationsTest, OperationsLoadByIndexThenIDWithTheirItemsInOrder) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TAccOperations operations;
    operations.Reload(*agent);
    std::string order;
    for (Int64 i = 0; i < operations.Count(); ++i)
        order += std::to_string(operations.Items(i)->ID()) + " ";
    // The indexes behind this order are 0, 1, 2, 3, 4, 4; the last two are told apart by id.
    EXPECT_EQ(order, "9 5 1 2 3 4 ") << "by index, then by id";
    ASSERT_NE(operations.Find(5), nullptr);
    ASSERT_EQ(operations.Find(5)->Count(), 2);
    EXPECT_EQ(operations.Find(5)->Items(0)->Value(), Money("50")) << "items by line number";
    EXPECT_EQ(operations.Find(5)->Items(1)->Account(), 24);
    // An unknown id gives a null pointer, so callers have to check the result before using it.
    EXPECT_EQ(operations.Find(77), nullptr);
    EXPECT_TRUE(operations.Find(2)->HasPrinted());
    EXPECT_FALSE(operations.Find(1)->HasPrinted());
    EXPECT_FALSE(operations.Find(9)->HasPrinted()) << "no items";
    EXPECT_EQ(operations.Find(2)->Direction(), 2);
    EXPECT_EQ(operations.Find(1)->DefAcc(), 21);

    // Reloading with an id replaces the whole list by that one operation: operation 1, found a
    // moment ago, is now absent, while the items of operation 2 are still loaded.
    operations.Reload(*agent, 2);
    ASSERT_EQ(operations.Count(), 1);
    EXPECT_EQ(operations.Items(0)->ID(), 2);
    EXPECT_EQ(operations.Find(1), nullptr);
    EXPECT_EQ(operations.Find(2)->Count(), 1);

    TCustomPrivileges privileges;
    // The call takes no operations object. It lists all five operations that are not groups, in
    // index order, even though the local list was just narrowed to operation 2.
    TAccOperations::EnumPrivileges(*agent, nullptr, &privileges);
    std::string names;
    for (Int64 i = 0; i < privileges.Count(); ++i)
        names += privileges.Items(i)->Name() + "|" + privileges.Items(i)->ClassName() + " ";
    EXPECT_EQ(names, "رسوم|TUserPrivilege عمولة|TUserPrivilege عمولة معكوسة|TUserPrivilege دين|TUserPrivilege "
                     "محلي|TUserPrivilege ")
        << "no privilege for a group";
}

TEST_F(TvqaOperationsTest, AnAmountBecomesOneFacePerItemTheDebitFirst) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TAccOperations operations;
    operations.Reload(*agent);
    // A single descriptor is enough to see the side it lands on: the line of beneficiary 22 gets
    // it, and for operation 2, flagged for both sides, the line of 21 as well.
    const std::vector<TDescriptorInfo> descriptors{{0, 5, "مرجع"}};
    // Traced amounts: 15 percent of 200 is 30, debited to 21 and credited to 22. Direction 2 swaps
    // the sides, and so does a negative amount, which is then posted as a positive 30. In
    // operation 5 the fixed 50 ignores both the size and the sign of the amount, while 0.5 percent
    // gives 0.05 on 10 and a swapped 5 on -1000. At zero a rate posts nothing, but the fixed value
    // still posts.
    struct TCase {
        Integer Operation;
        const char* Amount;
        const char* Note;
        std::vector<std::string> Lines;
    } const cases[] = {
        {1, "200", "", {"21 1@1 30/0 30/0 [عمولة] f0 d0", "22 1@1 0/30 0/30 [عمولة] f0 d1"}},
        {2, "200", "ملاحظة", {"22 1@1 30/0 30/0 ملاحظة f0 d1", "21 1@1 0/30 0/30 ملاحظة f0 d1"}},
        {1, "-200", "", {"22 1@1 30/0 30/0 [عمولة] f0 d1", "21 1@1 0/30 0/30 [عمولة] f0 d0"}},
        {5, "10", "", {"21 1@1 50/0 50/0 [رسوم] f0 d0", "22 1@1 0/50 0/50 [رسوم] f0 d1",
                       "24 1@1 0.05/0 0.05/0 [رسوم] f1 d0", "22 1@1 0/0.05 0/0.05 [رسوم] f1 d1"}},
        {5, "-1000", "", {"21 1@1 50/0 50/0 [رسوم] f0 d0", "22 1@1 0/50 0/50 [رسوم] f0 d1",
                          "22 1@1 5/0 5/0 [رسوم] f1 d1", "24 1@1 0/5 0/5 [رسوم] f1 d0"}},
        {1, "0", "", {}},
        {5, "0", "", {"21 1@1 50/0 50/0 [رسوم] f0 d0", "22 1@1 0/50 0/50 [رسوم] f0 d1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Operation) + " of " + c.Amount);
        // Each case needs a fresh writer, because lines and face numbers add up within one.
        TVouWriter writer;
        writer.SetCur(1);
        writer.SetEqu(1);
        // Account 23 is passed but appears in no expected line, since these items name their own
        // accounts. An empty note is replaced by the operation's name in brackets.
        operations.Find(c.Operation)->WriteBands(writer, 23, 0, 0, 0, 1, 1, Money(c.Amount), "", c.Note, descriptors);
        EXPECT_EQ(AcopWriterLines(writer), c.Lines);
        // A face is a pair of one debit and one credit line, so four lines mean two faces, and an
        // item that comes to zero uses up no face number.
        EXPECT_EQ(writer.Face(), static_cast<Integer>(c.Lines.size() / 2)) << "one face per item that posts";
    }
}

TEST_F(TvqaOperationsTest, MissingAccountsAreRefused) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TAccOperations operations;
    operations.Reload(*agent);
    // Refusals and successes both come back as text, either the exception's message or "written"
    // with the line count, so one comparison covers both. An exception of another type is not
    // caught here and fails the test.
    const auto message = [&](Integer vOperation, Integer vAccount, Integer vBenefit) {
        TVouWriter writer;
        try {
            operations.Find(vOperation)->WriteBands(writer, vAccount, vBenefit, 0, 0, 1, 1, Money("10"), "", "", {});
        } catch (const EprmException& error) {
            return std::string(error.what());
        }
        return std::string("written ") + std::to_string(writer.Count());
    };
    // The item of operation 3 names no accounts, so both must come from the caller. The account is
    // checked first: with both missing, its message is the one raised.
    EXPECT_EQ(message(3, 0, 0), "Account not found");
    EXPECT_EQ(message(3, 23, 0), "Benefit Account not found") << "a debt takes no beneficiary from the account";
    EXPECT_EQ(message(3, 23, 24), "written 2");
    // Zeros are accepted here because the item of operation 4 supplies 21 and 22.
    EXPECT_EQ(message(4, 0, 0), "written 2") << "the item's own accounts";
}

TEST_F(TvqaOperationsTest, ALocalSideBalancesInAForeignWriter) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TAccOperations operations;
    operations.Reload(*agent);
    TVouWriter writer;
    // Unlike the writers in the other tests, this one is stored, so it also gets a kind and a
    // date.
    writer.SetMuniment(40);
    writer.SetDate(rtl::EncodeDate(2024, 5, 1));
    writer.SetCur(2);
    writer.SetEqu(3.75);
    // The amount is given in currency 1 at rate 1 while the writer stands at currency 2 and 3.75,
    // so the two disagree on purpose.
    operations.Find(4)->WriteBands(writer, 23, 0, 0, 0, 1, 1, Money("100"), "", "", {});
    // The line on 21 carries the writer's currency and rate but keeps a base amount of 100.
    // Converted at 3.75 it would be 375 against the 100 on 22, and the voucher would not balance.
    EXPECT_EQ(AcopWriterLines(writer),
              (std::vector<std::string>{"21 2@3.75 100/0 100/0 [محلي] f0 d0", "22 1@1 0/100 0/100 [محلي] f0 d0"}));
    const Int64 id = writer.Write(*Session->Transaction(), 0);
    ASSERT_NE(id, 0);
    // The stored rows are read back to show that writing does not recompute the base amount from
    // the rate. The casts fix the text at two decimals.
    EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmDebit\"::numeric(19,2) || '/' || "
                  "\"ItmCredit\"::numeric(19,2), ' ' order by \"ItmNumber\") from \"VouItems\""),
              "21:100.00/0.00 22:0.00/100.00")
        << "the local side keeps its base amount, not 100 at 3.75";
}

TEST_F(TvqaOperationsTest, APaymentsVoucherIsWrittenOverAndDeletedAtZero) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TAccOperations operations;
    operations.Reload(*agent, 1);
    const TAccOperationItem* operation = operations.Find(1);
    ASSERT_NE(operation, nullptr);
    // The id is larger than 32 bits can hold, so it has to stay an Int64 all the way to the
    // voucher's reference.
    const Int64 payment = 5000000011LL;
    const TDateTime day = rtl::EncodeDate(2024, 5, 2);
    // Currency 0 and rate 0 are passed here, and the 15 percent of 200 is stored as 30 in base
    // money.
    const Int64 first = operation->WritePayVoucher(*agent, 0, payment, 40, 23, 0, 0, 0, day, 0, 0, Money("200"),
                                                   "ح-1", "");
    ASSERT_NE(first, 0);
    // The voucher is found again by kind 40 and the payment's id together; that pair is what links
    // it to the payment.
    EXPECT_EQ(vqaClasses::VouExistsID(*agent, 40, payment), first);
    EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmDebit\"::numeric(19,2) || '/' || "
                  "\"ItmCredit\"::numeric(19,2), ' ' order by \"ItmNumber\") from \"VouItems\""),
              "21:30.00/0.00 22:0.00/30.00");
    // Now 15 percent of 100 is 15 in currency 2, and 15 * 3.75 = 56.25 in base money.
    const Int64 again = operation->WritePayVoucher(*agent, 0, payment, 40, 23, 0, 0, 0, day, 2, 3.75, Money("100"),
                                                   "ح-1", "تعديل");
    EXPECT_EQ(again, first) << "the payment's voucher is rewritten";
    // The query has no filter, so seeing just two lines proves that the earlier 30s were replaced
    // and not added to. Both figures are debits, which is why the line on 22 shows zeros.
    EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmCurDebit\"::numeric(19,2) || '/' || "
                  "\"ItmDebit\"::numeric(19,4) || ':' || \"ItmNote\", ' ' order by \"ItmNumber\") from \"VouItems\""),
              "21:15.00/56.2500:تعديل 22:0.00/0.0000:تعديل");
    // With a zero amount the rate yields no lines, so the voucher written before is removed and 0
    // is returned in place of an id.
    EXPECT_EQ(operation->WritePayVoucher(*agent, 0, payment, 40, 23, 0, 0, 0, day, 0, 0, Money("0"), "", ""), 0);
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

} // namespace
