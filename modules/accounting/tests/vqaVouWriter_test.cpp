// The voucher writer: its lines, faces and joins in memory, the balance test
// with its one rounding of the totals, and what it writes to a firm database
// of the test PostgreSQL (header, lines in one statement, descriptor values,
// rewrites in place, deletes, the caller's transaction doomed by a failure,
// the exact base amounts and what the books sum of them), with the client's
// own language store loaded; the array texts its statements bind.
#include "modules/accounting/agent/vqaClassesWriter.h"

#include "modules/accounting/tests/vqaTestFirm.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmMoneyRate.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::CreateAccountingFirm;
using vqatest::Money;
using vqatest::TClientLanguage;
using vqetest::Exec;
using vqetest::Scalar;

// The lines the log holds while no sink is installed; the sink comes back after.
class TWriterLog {
public:
    // The initializer list saves the sink before the body removes it. FBefore is read only after
    // the removal, so lines that were already pending are counted there and Lines can leave them
    // out.
    TWriterLog() : FSink(prmClasses::Log()->Logger()) {
        prmClasses::Log()->SetLogger(nullptr);
        FBefore = prmClasses::Log()->PendingLines().size();
    }
    // Putting the saved sink back in the destructor also covers a test that leaves early through
    // an ASSERT, so later tests do not run without their logger.
    ~TWriterLog() { prmClasses::Log()->SetLogger(FSink); }
    // The pending lines are copied once, so both iterators belong to the same vector. Clamping
    // FBefore to the size gives an empty result, not an iterator past the end, if the log holds
    // fewer lines than at construction.
    std::vector<std::string> Lines() const {
        const std::vector<std::string> pending = prmClasses::Log()->PendingLines();
        return {pending.begin() + static_cast<std::ptrdiff_t>(std::min(FBefore, pending.size())), pending.end()};
    }

private:
    std::shared_ptr<ILogger> FSink;
    size_t FBefore = 0;
};

TDateTime WriterDay(Word vDay) {
    return rtl::EncodeDate(2024, 3, vDay);
}

} // namespace

// ============================================================================
// In memory
// ============================================================================

TEST(vqaVouWriter, ALineTakesItsBaseAmountsFromTheRateUnlessGivenAndSwapsSides) {
    // An IDebit or ICredit of "0" means that no base amount is given. Debit and Credit are the
    // expected unrounded doubles, while Balance is money with four decimals: 0.0001 at 0.4 is a
    // credit of 0.00004 but a balance of 0.
    struct TCase {
        const char* Name;
        const char* CurDebit;
        const char* CurCredit;
        double Equ;
        const char* IDebit;
        const char* ICredit;
        double Debit, Credit;
        const char* Balance;
        bool IsDebit;
    } cases[] = {
        {"debit at a rate", "100", "0", 3.75, "0", "0", 375, 0, "375", true},
        {"explicit base debit", "100", "0", 3.75, "370", "0", 370, 0, "370", true},
        {"credit at a rate", "0", "0.0001", 0.4, "0", "0", 0, 0.00004, "0", false},
        {"credit without rate", "0", "10", 0, "0", "0", 0, 0, "0", false},
        {"debit without rate", "100", "0", 0, "0", "0", 0, 0, "0", true},
        {"explicit credit", "0", "10", 0, "0", "9.5", 0, 9.5, "-9.5", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TItmBand band = TItmBand::Create(7);
        EXPECT_EQ(band.Account, 7);
        EXPECT_EQ(band.Equ, 0.0) << "a new line has no rate";
        band.CurDebit = Money(c.CurDebit);
        band.CurCredit = Money(c.CurCredit);
        band.Equ = c.Equ;
        band.IDebit = Money(c.IDebit);
        band.ICredit = Money(c.ICredit);
        // An explicit base amount wins over the rate: 100 at 3.75 would be 375, but with IDebit
        // 370 the line gives 370. With neither a rate nor a base amount the result is 0 and no
        // error is raised.
        EXPECT_DOUBLE_EQ(band.Debit(), c.Debit);
        EXPECT_DOUBLE_EQ(band.Credit(), c.Credit);
        EXPECT_EQ(band.Balance(), Money(c.Balance));
        EXPECT_EQ(band.IsDebit(), c.IsDebit);
        EXPECT_EQ(band.CurBalance(), band.CurDebit - band.CurCredit);

        // The swap changes the line in place, so the expected values come from this copy. Explicit
        // base amounts must move with the currency amounts: a debit of 100 with base 370 becomes a
        // credit of 100 with base 370, and both debit fields drop to zero.
        const TItmBand before = band;
        band.SwapDebitCredit();
        if (c.IsDebit) {
            EXPECT_EQ(band.CurCredit, before.CurDebit);
            EXPECT_EQ(band.ICredit, before.IDebit);
            EXPECT_EQ(band.CurDebit, Currency());
            EXPECT_EQ(band.IDebit, Currency());
        } else {
            EXPECT_EQ(band.CurDebit, before.CurCredit);
            EXPECT_EQ(band.IDebit, before.ICredit);
            EXPECT_EQ(band.CurCredit, Currency());
            EXPECT_EQ(band.ICredit, Currency());
        }
    }
    TItmBand band;
    band.Note = std::string(300, 'n');
    EXPECT_EQ(band.Note255(), std::string(255, 'n'));
    band.Note.clear();
    // The letter takes two bytes in UTF-8, so the note is 600 bytes long. A cut at 255 bytes would
    // keep 127 letters and half of another, while a cut by characters keeps 255 whole letters.
    for (int i = 0; i < 300; ++i)
        band.Note += "ع";
    EXPECT_EQ(rtl::Utf16Length(band.Note255()), 255u) << "characters, not bytes";
    // Clear empties the account as well as the texts, so a reused line has to be given its account
    // again.
    band.Clear();
    EXPECT_TRUE(band.Note.empty());
    EXPECT_EQ(band.Account, 0);
}

TEST(vqaVouWriter, RegisteringNumbersTheLinesAndGrowsBy255) {
    TVouWriter writer;
    writer.SetItemKind(4);
    EXPECT_EQ(writer.Size(), 0);
    writer.IncFace();
    EXPECT_EQ(writer.Face(), 0) << "no new face without a line";

    TItmBand band = TItmBand::Create(3);
    band.CurDebit = Money("1");
    band.Equ = 1;
    // RegisterBand takes the line by reference and writes its index, number and kind back into the
    // caller's object. The kind is the 4 set on the writer, not something the line brought along.
    writer.RegisterBand(band);
    EXPECT_EQ(band.Index, 0);
    EXPECT_EQ(band.Number, 0);
    EXPECT_EQ(band.Kind, 4);
    EXPECT_EQ(writer.Size(), 255);
    // IncFace asks whether the writer holds a line at all, not whether the current face has one.
    // With a single line registered, two calls in a row therefore move the face from 0 to 2.
    writer.IncFace();
    writer.IncFace();
    EXPECT_EQ(writer.Face(), 2);
    for (Integer i = 1; i < 255; ++i) {
        PItmBand stored = writer.AddItmBand(band);
        EXPECT_EQ(stored->Index, i);
        EXPECT_EQ(stored->Number, i);
        EXPECT_EQ(stored->Face, 2);
    }
    EXPECT_EQ(writer.Size(), 255);
    (void)writer.AddItmBand(band);
    EXPECT_EQ(writer.Count(), 256);
    EXPECT_EQ(writer.Size(), 510) << "the 256th line grows the array by 255";
    // In these tests the writer's totals change through JoinBand and Write. Code that needs the
    // sums of lines that are merely registered cannot read them from Debit and Credit.
    EXPECT_EQ(writer.Debit(), Currency()) << "registering does not move the totals";
    for (Integer i = 0; i < writer.Count(); ++i)
        ASSERT_EQ(writer.Bands[static_cast<size_t>(i)].Number, i);

    // Clear restarts the count and the face at zero but leaves Size alone, so Size tells how much
    // room there is and Count how many lines are in use.
    writer.Clear();
    EXPECT_EQ(writer.Count(), 0);
    EXPECT_EQ(writer.Face(), 0);
    EXPECT_EQ(writer.Size(), 510) << "the capacity stays";
}

TEST(vqaVouWriter, AZeroLineIsLoggedAndSkipped) {
    const TWriterLog log;
    TVouWriter writer;
    const TItmBand none =
        writer.RegisterBand(Currency(), Currency(), 3, WriterDay(1), 1, 1, Currency(), Currency(), "", "x", false);
    // RegisterBand returns by value and so reports a skipped line by an empty one with account 0,
    // while AddItmBand reports it by a null pointer. A caller has to test for the form it uses.
    EXPECT_EQ(none.Account, 0) << "the empty line";
    EXPECT_EQ(writer.AddItmBand(Currency(), 3, WriterDay(1), 1, 1, "", "x", false), nullptr);
    EXPECT_EQ(writer.Count(), 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The text in brackets is the account, the date with the day first, and the note. Both calls
    // go through the same check, so each leaves one line of its own in the log.
    EXPECT_EQ(lines[0], "Zero Value Band: [3 01-03-2024 x]");
    EXPECT_EQ(lines[1], "Zero Value Band: [3 01-03-2024 x]");
}

TEST(vqaVouWriter, TheSignedFormsTakeTheWritersDefaults) {
    TVouWriter writer;
    writer.SetCur(2);
    writer.SetEqu(3.75);
    writer.SetBranch(5);
    writer.SetSubAccount(6);
    writer.SetAccDealer(8);
    writer.SetDoc("D-1");
    // The sign chooses the side: 10 is positive and becomes a debit. A currency of 0, a rate of 0
    // and an empty document text mean "not given", so 2, 3.75 and "D-1" come from the writer.
    const TItmBand debit = writer.RegisterBand(Money("10"), 3, WriterDay(2), 0, 0, "", "a", true);
    EXPECT_EQ(debit.CurDebit, Money("10"));
    EXPECT_EQ(debit.CurCredit, Currency());
    EXPECT_EQ(debit.Cur, 2);
    EXPECT_EQ(debit.Equ, 3.75);
    EXPECT_EQ(debit.Branch, 5);
    EXPECT_EQ(debit.SubAccount, 6);
    EXPECT_EQ(debit.AccDealer, 8);
    EXPECT_EQ(debit.Doc, "D-1");
    EXPECT_TRUE(debit.Auto);
    // A negative amount is stored as a positive credit, so -4 gives a CurCredit of 4. Values that
    // are given win over the writer's: currency 1 over 2, branch 9 over 5 and "own" over "D-1".
    const TItmBand credit = writer.RegisterBand(Money("-4"), 3, 9, 10, 11, WriterDay(2), 1, 1, "own", "b", false);
    EXPECT_EQ(credit.CurCredit, Money("4"));
    EXPECT_EQ(credit.CurDebit, Currency());
    EXPECT_EQ(credit.Cur, 1);
    EXPECT_EQ(credit.Branch, 9);
    EXPECT_EQ(credit.Doc, "own");
    EXPECT_EQ(credit.Index, 1);
    // The debit/credit form takes what it is given and never explicit base amounts.
    const TItmBand plain =
        writer.RegisterBand(Money("1"), Currency(), 4, WriterDay(3), 0, 0, Money("99"), Money("98"), "", "", false);
    EXPECT_EQ(plain.IDebit, Currency());
    EXPECT_EQ(plain.ICredit, Currency());
    // In this form a currency of 0 stays 0, whereas the signed form turned the same 0 into the
    // writer's 2. The two forms are not interchangeable for a caller that relies on defaults.
    EXPECT_EQ(plain.Cur, 0);
    EXPECT_EQ(plain.Branch, 5) << "the short form takes the writer's branch";
}

TEST(vqaVouWriter, JoiningAddsToTheFirstLineOfTheFaceOfTheSameSide) {
    TVouWriter writer;
    writer.SetEqu(2);
    writer.SetNote("Bill 7");
    (void)writer.RegisterBand(Money("50"), 3, WriterDay(1), 0, 0, "", "old face", false);
    // A line already exists, so this call does open face 1. The 50 before it stays in face 0,
    // although its account, date and side are the same as those of the lines that follow.
    writer.IncFace();
    (void)writer.RegisterBand(Money("10"), 3, WriterDay(1), 0, 0, "", "first", false);
    (void)writer.RegisterBand(Money("20"), 3, WriterDay(1), 0, 0, "", "second", false);

    const TItmBand joined = writer.JoinBand(Money("5"), 3, WriterDay(1), "more");
    EXPECT_EQ(joined.CurDebit, Money("10")) << "the line as it was";
    EXPECT_EQ(writer.Count(), 3);
    EXPECT_EQ(writer.Bands[0].CurDebit, Money("50")) << "an earlier face is not joined";
    EXPECT_EQ(writer.Bands[1].CurDebit, Money("15"));
    EXPECT_EQ(writer.Bands[1].Note, "first – more");
    EXPECT_EQ(writer.Bands[2].CurDebit, Money("20"));
    // The total holds the joined amount alone, 5 at the writer's rate of 2. The 50, 10 and 20
    // registered earlier are not in it, because registering leaves the totals as they are.
    EXPECT_EQ(writer.Debit(), Money("10")) << "5 at the line's rate";

    const TItmBand added = writer.JoinBand(Money("-5"), 3, WriterDay(1), "back");
    EXPECT_EQ(writer.Count(), 4) << "a credit does not join a debit line";
    EXPECT_EQ(added.CurCredit, Money("5"));
    EXPECT_EQ(added.Equ, 2.0);
    // A new line made by JoinBand puts the writer's note in front of the given text. A joined line
    // gets the text added to the note it has, which is why "Bill 7" is missing from "first –
    // more".
    EXPECT_EQ(added.Note, "Bill 7 – back");
    EXPECT_EQ(added.Face, 1);
    EXPECT_FALSE(added.Auto);

    EXPECT_EQ(writer.JoinBand(Money("5"), 3, WriterDay(2), "").Index, 4) << "another date is another line";
    // A zero amount neither joins a line nor adds one, even though a matching debit line exists.
    // The empty line comes back and the count stays at 5.
    EXPECT_EQ(writer.JoinBand(Currency(), 3, WriterDay(1), "none").Account, 0);
    EXPECT_EQ(writer.Count(), 5);
}

TEST(vqaVouWriter, TheAccountsLinesAreSummedAsTheVouchersOwn) {
    TVouWriter writer;
    writer.SetAccount(3);
    (void)writer.RegisterBand(Money("100"), 3, WriterDay(1), 1, 3.75, "", "", false);
    (void)writer.RegisterBand(Money("-0.0001"), 3, WriterDay(1), 1, 0.4, "", "", false);
    (void)writer.RegisterBand(Money("-375"), 4, WriterDay(1), 1, 1, "", "", false);
    // Only lines on the writer's own account 3 are summed, so the credit of 375 on account 4 is
    // left out. The debit is 100 at 3.75, which is 375.
    const TBalance balance = writer.AccDebitCredit();
    EXPECT_EQ(balance.Debit, Money("375"));
    EXPECT_EQ(balance.Credit, Currency()) << "0.00004 rounds to 0";
}

TEST(vqaVouWriter, AnInstallmentPlanCountsAndDividesItsValue) {
    // Value is signed and its sign gives the side of the plan. A PayValue of "0" means that
    // PayCount divides what is left after the first payment: 1000 less 100 over 3 payments gives
    // 300 each.
    struct TCase {
        const char* Name;
        const char* Value;
        const char* FirstPay;
        const char* PayValue;
        Integer PayCount;
        Integer Count;
        const char* InstValue;
        bool IsDebit;
    } cases[] = {
        {"credit plan by value", "-1000", "100", "250", 0, 5, "250", false},
        {"exact cover", "1000", "0", "250", 0, 4, "250", true},
        {"by count", "1000", "100", "0", 3, 4, "300", true},
        {"halves to even", "0.0003", "0", "0", 2, 2, "0.0002", true},
        {"nothing to derive from", "1000", "0", "0", 0, 0, "0", true},
        {"all paid first", "100", "100", "30", 0, 1, "30", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqaInstWay way;
        way.Value = Money(c.Value);
        way.FirstPay = Money(c.FirstPay);
        way.PayValue = Money(c.PayValue);
        way.PayCount = c.PayCount;
        // The first payment counts as an installment, and a remainder needs one more. For 1000
        // with 100 down and 250 each, 900 / 250 is 3.6, so 4 payments and the first make 5. With
        // 100 of 100 paid at once only the first is left.
        EXPECT_EQ(way.InstCount(), c.Count);
        // A given PayValue is returned as it is, even when nothing remains to be paid. Otherwise
        // the division is rounded to money: 0.0003 over 2 is 0.00015, which becomes 0.0002.
        EXPECT_EQ(way.InstValue(), Money(c.InstValue));
        EXPECT_EQ(way.IsDebit(), c.IsDebit);
    }
    TvqaInstWay way;
    way.Acc = 4;
    way.AccBroker = 5;
    way.Cur = {3, "USD", "840", 3.75};
    way.Value = Money("7");
    way.Period = cpYear;
    // Clear is a partial reset: the account, the broker account and the currency's code survive,
    // while its id and name are emptied and its rate returns to 1. The other fields go back to a
    // monthly plan with a Count of 1 and a PayCount of 2.
    way.Clear();
    EXPECT_EQ(way.Acc, 4);
    EXPECT_EQ(way.AccBroker, 5);
    EXPECT_EQ(way.Cur.Code, "840");
    EXPECT_EQ(way.Cur.ID, 0);
    EXPECT_EQ(way.Cur.Name, "");
    EXPECT_EQ(way.Cur.Equ, 1.0);
    EXPECT_EQ(way.Value, Currency());
    EXPECT_EQ(way.Count, 1);
    EXPECT_EQ(way.Period, cpMonth);
    EXPECT_EQ(way.PayCount, 2);
}

// ============================================================================
// On a firm database
// ============================================================================

namespace {

// A firm database with three accounts and two currencies (1 the base, 2 at
// 3.75), a transaction of its own on one connection, and the language store
// in English.
class TVouWriterDB : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test makes its own firm and
    // can count whole tables. The ASSERT leaves SetUp when the firm cannot be made, before
    // anything connects to it. The transaction is created here but not started.
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(CreateAccountingFirm(Firm));
        Connection = Firm.Connect();
        Exec(*Connection, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات'), "
                          "(7, 'العملاء')");
        Exec(*Connection, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), "
                          "(2, 'دولار', 3.75)");
        Transaction = Connection->CreateTransaction();
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Connection, vSQL); }
    std::string Count(const char* vTable) { return Sql(std::string("select count(*) from \"") + vTable + "\""); }

    // A writer of a sales voucher of document 9 on 1 March 2024.
    static TVouWriter SalesWriter() {
        // Kind 12 and document 9 are the pair by which DeleteVoucher finds this voucher. Account 3
        // decides which lines go into the voucher's own account totals, so a test that posts on
        // another account has to set it.
        TVouWriter writer;
        writer.SetMuniment(12);
        writer.SetRefID(9);
        writer.SetDate(WriterDay(1));
        writer.SetAccount(3);
        writer.SetCur(1);
        writer.SetEqu(1);
        return writer;
    }

    // The order of these members matters, because C++ destroys them in reverse: the transaction
    // goes before its connection, and the connection before the firm it is connected to.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
    TClientLanguage Language{"English"};
};

} // namespace

TEST_F(TVouWriterDB, ABalancedVoucherIsWrittenWithItsTotalsRoundedOnce) {
    TVouWriter writer = SalesWriter();
    (void)writer.RegisterBand(Money("100"), Currency(), 3, WriterDay(1), 2, 3.75, Currency(), Currency(), "", "debit",
                              false);
    (void)writer.RegisterBand(Currency(), Money("375"), 4, WriterDay(1), 1, 1, Currency(), Currency(), "", "credit",
                              false);
    // An id of 0 asks for a new voucher, and the return value is the id the database gave it.
    // Write also fills the writer's totals and journal, so they can be read only after this call.
    const Int64 id = writer.Write(*Transaction, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(writer.Debit(), Money("375"));
    EXPECT_EQ(writer.Credit(), Money("375"));
    const std::string where = " from \"Vouchers\" where \"VouID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"VouDebit\"::text || ' ' || \"VouCredit\"::text" + where), "375.0000 375.0000");
    // VouAccDebit and VouAccCredit cover account 3 alone. The credit of 375 is on account 4, so
    // the account's credit is 0 although the voucher's credit is 375.
    EXPECT_EQ(Sql("select \"VouAccDebit\"::text || ' ' || \"VouAccCredit\"::text || ' ' || \"VouCount\"" + where),
              "375.0000 0.0000 2");
    EXPECT_EQ(Sql("select \"VouJournal\"" + where), std::to_string(writer.Journal()));
    EXPECT_NE(writer.Journal(), 0) << "the journal the database gave";
    EXPECT_EQ(Sql("select \"ItmDebit\" from \"VouItems\" where \"ItmMaster\" = " + std::to_string(id) +
                  " and \"ItmNumber\" = 0"),
              "375");
    // The lines must carry the same journal as the header. The aggregate needs no order here,
    // because both values are expected to be equal.
    EXPECT_EQ(Sql("select string_agg(\"ItmJournal\"::text, ',') from \"VouItems\" where \"ItmMaster\" = " +
                  std::to_string(id)),
              std::to_string(writer.Journal()) + "," + std::to_string(writer.Journal()));

    // Three debits of 0.00004 against 0.0001: the sum rounds once, to 0.0001.
    TVouWriter small = SalesWriter();
    small.SetRefID(10);
    // Each line is 0.0001 at 0.4, and three of them make 0.00012, which rounds to 0.0001. If each
    // line were rounded first, all three would be 0 and the voucher would fail the balance test.
    for (int i = 0; i < 3; ++i)
        (void)small.RegisterBand(Money("0.0001"), 3, WriterDay(1), 2, 0.4, "", "", false);
    (void)small.RegisterBand(Money("-0.0001"), 4, WriterDay(1), 1, 1, "", "", false);
    const Int64 smallID = small.Write(*Transaction, 0);
    EXPECT_NE(smallID, 0);
    EXPECT_EQ(small.Debit(), Money("0.0001"));
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = " + std::to_string(smallID)), "4");
}

TEST_F(TVouWriterDB, AnUnbalancedVoucherRaisesBeforeAnyStatement) {
    TVouWriter writer = SalesWriter();
    TItmBand band = TItmBand::Create(3);
    band.CurDebit = Money("10");
    band.Equ = 1;
    // The descriptor value gives the refused voucher something to write to DscData too, so the
    // last check can show that this table stays empty as well.
    band.Descriptors.push_back({0, 1, "x"});
    writer.RegisterBand(band);
    (void)writer.RegisterBand(Money("-9.9999"), 4, WriterDay(1), 1, 1, "", "", false);
    try {
        (void)writer.Write(*Transaction, 0);
        // FAIL records the failure and returns from the test; it does not throw here, so the catch
        // below cannot take it for the expected exception.
        FAIL() << "written";
    } catch (const Exception& error) {
        // A difference of one last decimal, 10 against 9.9999, is enough to refuse the voucher.
        // The message ends with the rounded debit and credit, each with four decimals.
        EXPECT_EQ(std::string(error.what()), prmLangs::_("accounts->msgErrorUnbalanced") + " [10.0000] [9.9999]");
        EXPECT_NE(prmLangs::_("accounts->msgErrorUnbalanced"), "accounts->msgErrorUnbalanced")
            << "the store has the text";
    }
    EXPECT_FALSE(Transaction->Active());
    EXPECT_EQ(Count("Vouchers"), "0");
    EXPECT_EQ(Count("VouItems"), "0");
    EXPECT_EQ(Sql("select count(*) from \"DscData\" where \"DscdGuid\" = 'VouItems'"), "0");
}

TEST_F(TVouWriterDB, AFailingLineDoomsTheCallersTransaction) {
    // The caller opens its own level before Write and puts a row into it. That row is what later
    // shows whether the failure inside Write reached the caller's work too.
    Transaction->Start();
    {
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction->CreateCommand("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (20, 'مؤقت')");
        (void)command->Execute(false);
    }
    TVouWriter writer = SalesWriter();
    (void)writer.RegisterBand(Money("5"), 3, WriterDay(1), 1, 1, "", "", false);
    (void)writer.RegisterBand(Money("-5"), 999, WriterDay(1), 1, 1, "", "no such account", false);
    // The two amounts balance, so the voucher passes the writer's own test and is refused by the
    // database because account 999 does not exist.
    EXPECT_ANY_THROW((void)writer.Write(*Transaction, 0));
    EXPECT_TRUE(Transaction->Active()) << "the caller's level stays open";
    // Commit closes the caller's level without raising, yet nothing is kept. A caller that catches
    // an error from Write must not take a quiet Commit as a sign that its other changes were
    // stored.
    Transaction->Commit();
    EXPECT_FALSE(Transaction->Active());
    EXPECT_EQ(Sql("select count(*) from \"Accounts\" where \"ElmID\" = 20"), "0") << "the outer commit rolled back";
    EXPECT_EQ(Count("Vouchers"), "0");
    EXPECT_EQ(Count("VouItems"), "0");
}

// Inside a run of the transaction (an import) every new voucher runs one
// statement, prepared once: a voucher the database refuses does not take it
// along, another transaction's vouchers run their own, and the run's end
// drops what it prepared from the server. A single save prepares nothing.
TEST_F(TVouWriterDB, TheNewVouchersOfARunShareOnePreparedStatement) {
    // Each call builds a fresh writer, so no journal or total passes from one voucher to the next.
    // The account of the credit line decides the outcome: 4 and 7 exist, 999 does not.
    const auto write = [&](TkvcSQLTransaction& vTR, Integer vAccount) {
        TVouWriter writer = SalesWriter();
        (void)writer.RegisterBand(Money("5"), 3, WriterDay(1), 1, 1, "", "", false);
        (void)writer.RegisterBand(Money("-5"), vAccount, WriterDay(1), 1, 1, "", "", false);
        return writer.Write(vTR, 0);
    };
    // PostgreSQL lists in this view only the prepared statements of the session that asks. The
    // query therefore has to run on the connection whose transaction writes the vouchers.
    const auto prepared = [&] {
        return Sql("select count(*) from pg_prepared_statements where statement like 'with v as (insert into "
                   "\"Vouchers\"%'");
    };
    EXPECT_NE(write(*Transaction, 4), 0);
    EXPECT_NE(write(*Transaction, 4), 0);
    EXPECT_EQ(prepared(), "0");
    {
        // The run lasts as long as this object lives. The braces around it end the run before the
        // later check that the server holds no prepared statement any more.
        const TVouKeptStatements run(*Transaction);
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(write(*Transaction, 4), 0);
        EXPECT_EQ(prepared(), "1");
        EXPECT_ANY_THROW(write(*Transaction, 999)) << "no such account";
        EXPECT_NE(write(*Transaction, 4), 0) << "the next voucher after a refused one";
        EXPECT_NE(write(*Transaction, 7), 0);
        // The count is remembered rather than written as a number, since the vouchers after the
        // refused one may have changed it. What matters next is that the other transaction leaves
        // it as it is.
        const std::string inRun = prepared();
        // This transaction shares the connection, so a statement prepared for it would appear in
        // the same view and change the count.
        std::unique_ptr<TkvcSQLTransaction> other = Connection->CreateTransaction();
        EXPECT_NE(write(*other, 4), 0);
        EXPECT_NE(write(*other, 7), 0);
        EXPECT_EQ(prepared(), inRun) << "another transaction's vouchers prepare nothing";
    }
    EXPECT_EQ(prepared(), "0") << "the run's end dropped it";
    EXPECT_NE(write(*Transaction, 4), 0);
    // Ten vouchers remain: two before the run, three and then two more inside it, two of the other
    // transaction and one after the run. The refused voucher leaves no row behind.
    EXPECT_EQ(Count("Vouchers"), "10");
    EXPECT_EQ(Sql("select count(*) || '/' || count(distinct \"ItmMaster\") || '/' || count(distinct \"ItmJournal\") "
                  "from \"VouItems\""),
              "20/10/10");
    // Each voucher has two lines, which gives 20 lines under 10 different vouchers and 10
    // different journals, and a summary row with a count of 2 for each voucher.
    EXPECT_EQ(Sql("select count(*) from \"VouInfo\" where \"VonfCount\" = 2"), "10");
}

TEST_F(TVouWriterDB, WithoutLinesNothingIsWrittenAndTheOldVoucherGoes) {
    // No statement at all: a transaction on a connection that is closed would raise on one.
    {
        std::unique_ptr<TprmPGConnection> closed = Firm.Connect();
        // The transaction is made while the connection is still open and then loses it. Calls that
        // send nothing pass on it, so a call that does not throw has not reached the server.
        std::unique_ptr<TkvcSQLTransaction> dead = closed->CreateTransaction();
        closed->Disconnect();
        TVouWriter empty = SalesWriter();
        EXPECT_EQ(empty.Write(*dead, 0), 0);
        EXPECT_NO_THROW(vqaClasses::DeleteVouchers(*dead, std::vector<Int64>{}));
        EXPECT_NO_THROW(vqaClasses::DeleteVouItems(*dead, 0));
        // A zero in either half of the key makes DeleteVoucher do nothing: a kind without a
        // document is refused just as quietly as a document without a kind.
        EXPECT_NO_THROW(vqaClasses::DeleteVoucher(*dead, 12, 0));
        EXPECT_NO_THROW(vqaClasses::DeleteVoucher(*dead, 0, 9));
        EXPECT_NO_THROW(vqaClasses::DeleteJournal(*dead, 0));
        EXPECT_ANY_THROW(vqaClasses::DeleteVouItems(*dead, 5)) << "a key does send its statement";
    }
    TVouWriter writer = SalesWriter();
    (void)writer.RegisterBand(Money("5"), 3, WriterDay(1), 1, 1, "", "", false);
    (void)writer.RegisterBand(Money("-5"), 4, WriterDay(1), 1, 1, "", "", false);
    const Int64 id = writer.Write(*Transaction, 0);
    ASSERT_NE(id, 0);
    writer.Clear();
    // With an old id and no lines, Write deletes that voucher and returns 0. A caller must
    // therefore take 0 as "there is no voucher now" and drop the id it held.
    EXPECT_EQ(writer.Write(*Transaction, id), 0);
    EXPECT_EQ(Count("Vouchers"), "0");
    EXPECT_EQ(Count("VouItems"), "0") << "its lines go with it";
}

TEST_F(TVouWriterDB, ARewriteKeepsTheVouchersIdentityAndReplacesItsLines) {
    // Ids past 32 bits reach the lines and their descriptor values.
    Exec(*Connection,
         "select setval(coalesce(pg_get_serial_sequence('\"Vouchers\"', 'VouID'), substring(pg_get_expr(d.adbin, "
         "d.adrelid) from 'nextval\\(''(.*)''::regclass\\)')), 2147483652) from pg_attrdef d join pg_attribute a on "
         "a.attrelid = d.adrelid and a.attnum = d.adnum where d.adrelid = '\"Vouchers\"'::regclass and a.attname = "
         "'VouID'");
    TVouWriter writer = SalesWriter();
    writer.SetRefUID("bill-9");
    writer.SetAutoUnholdDate(WriterDay(20));
    // The first line debits account 3 and the second credits account 4 with the same 12.5, so the
    // voucher balances. Both carry the same descriptors, and only the line number can tell their
    // values apart.
    for (int i = 0; i < 2; ++i) {
        TItmBand band = TItmBand::Create(3 + i);
        (i == 0 ? band.CurDebit : band.CurCredit) = Money("12.5");
        band.Equ = 1;
        band.Descriptors = {{0, 1, "أحمر"}, {0, 2, "L"}};
        writer.RegisterBand(band);
    }
    const Int64 id = writer.Write(*Transaction, 0);
    // The sequence was set to 2147483652 as its last used value, so the next id is 2147483653.
    // That is above 2147483647, the largest signed 32-bit number, and a narrowed id would not
    // match here or in the tables below.
    ASSERT_EQ(id, Int64{2147483653});
    const Int64 journal = writer.Journal();
    const std::string ids = std::to_string(id);
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = " + ids), "2");
    // A descriptor value is found by the voucher's id, the line's number and the descriptor. Both
    // lines gave 0 as the first field of their descriptors, yet the rows carry 0 and 1, so the
    // number comes from the stored line.
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || \"DscdValue\", ',' order "
                  "by \"DscdNumber\", \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'VouItems' and "
                  "\"DscdID\" = " +
                  ids),
              "0:1=أحمر,0:2=L,1:1=أحمر,1:2=L");

    // The same document again: other lines, texts at their edges, another kind and reference.
    TVouWriter again = SalesWriter();
    again.SetMuniment(13);
    again.SetRefID(99);
    again.SetRefUID("other");
    again.SetNote("O'Hara \\ x");
    const std::string longNote(300, 'n');
    TItmBand band = TItmBand::Create(7);
    band.CurDebit = Money("3");
    band.Equ = 1;
    band.Note = longNote;
    // The apostrophe and the backslash must come back unchanged. Either of them would break or
    // alter a statement if the text were put between quotes without care.
    band.Doc = "O'Hara \\ x";
    band.Descriptors = {{0, 2, "XL"}, {0, 1, ""}};
    // This writer has neither a journal nor a release date set. What the voucher row still shows
    // of them after the rewrite has to come from the first writing.
    again.RegisterBand(band);
    (void)again.RegisterBand(Money("-3"), 4, WriterDay(1), 1, 1, "", "", true);
    // Passing the id rewrites the voucher in place and returns the same id. The kind, the
    // reference and the release date keep their first values, although this writer holds 13, 99
    // and "other"; the note, the totals and the lines are replaced.
    EXPECT_EQ(again.Write(*Transaction, id), id);
    EXPECT_EQ(again.Journal(), journal) << "a writer without a journal takes the voucher's";
    const std::string where = " from \"Vouchers\" where \"VouID\" = " + ids;
    EXPECT_EQ(
        Sql("select \"VouJournal\" || ' ' || \"VouMuniment\" || ' ' || \"VouRefID\" || ' ' || \"VouRefUID\" || ' '"
            " || \"VouAutoUnholdDate\"::date" +
            where),
        std::to_string(journal) + " 12 9 bill-9 2024-03-20");
    EXPECT_EQ(Sql("select \"VouNote\"" + where), "O'Hara \\ x");
    EXPECT_EQ(Sql("select \"VouDoc\" is null" + where), "t") << "an empty text is null";
    EXPECT_EQ(Sql("select \"VouCount\" || ' ' || \"VouDebit\"" + where), "2 3.0000");
    const std::string lines = " from \"VouItems\" where \"ItmMaster\" = " + ids;
    EXPECT_EQ(Sql("select count(*)" + lines), "2") << "the old lines are replaced once";
    EXPECT_EQ(Sql("select length(\"ItmNote\") || ' ' || \"ItmDoc\" || ' ' || \"ItmIsAuto\"" + lines +
                  " and \"ItmNumber\" = 0"),
              "255 O'Hara \\ x false");
    EXPECT_EQ(Sql("select (\"ItmNote\" is null)::text || ' ' || (\"ItmDoc\" is null)::text || ' ' || \"ItmIsAuto\"" +
                  lines + " and \"ItmNumber\" = 1"),
              "true true true");
    EXPECT_EQ(Sql("select string_agg(\"DscdNumber\" || ':' || \"DscdDescriptor\" || '=' || coalesce(\"DscdValue\", "
                  "'<null>'), ',' order by \"DscdDescriptor\") from \"DscData\" where \"DscdGuid\" = 'VouItems' and "
                  "\"DscdID\" = " +
                  ids),
              "0:1=<null>,0:2=XL")
        << "the old lines' values went with them";

    // An id that matches no voucher raises instead of creating one. The count after it shows that
    // the lines of the existing voucher were not touched by the failed rewrite.
    EXPECT_ANY_THROW((void)again.Write(*Transaction, id + 1000)) << "no voucher to rewrite";
    EXPECT_EQ(Sql("select count(*)" + lines), "2");
}

TEST_F(TVouWriterDB, TheDeletesTakeTheirRowsOnly) {
    std::vector<Int64> ids;
    for (Int64 ref : {9, 10, 11}) {
        TVouWriter writer = SalesWriter();
        writer.SetRefID(ref);
        (void)writer.RegisterBand(Money("5"), 3, WriterDay(1), 1, 1, "", "", false);
        (void)writer.RegisterBand(Money("-5"), 4, WriterDay(1), 1, 1, "", "", false);
        ids.push_back(writer.Write(*Transaction, 0));
    }
    // A document of 0 is not a wildcard for all documents of kind 12, and kind 13 does not match a
    // voucher of kind 12 with the same document number. All three vouchers are still there after
    // both calls.
    vqaClasses::DeleteVoucher(*Transaction, 12, 0);
    vqaClasses::DeleteVoucher(*Transaction, 13, 9);
    EXPECT_EQ(Count("Vouchers"), "3");
    vqaClasses::DeleteVoucher(*Transaction, 12, 9);
    EXPECT_EQ(Count("Vouchers"), "2");
    // This call removes the lines alone and leaves a voucher without any. DeleteVouchers below
    // must be able to take such a voucher too.
    vqaClasses::DeleteVouItems(*Transaction, ids[1]);
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmMaster\" = " + std::to_string(ids[1])), "0");
    EXPECT_EQ(Count("Vouchers"), "2") << "the voucher stays";
    // The id 424242 belongs to no voucher. It is passed over without an error, and the other two
    // are still deleted.
    vqaClasses::DeleteVouchers(*Transaction, std::vector<Int64>{ids[1], ids[2], 424242});
    EXPECT_EQ(Count("Vouchers"), "0");
    EXPECT_EQ(Count("VouItems"), "0");
}

TEST_F(TVouWriterDB, AScreensDeleteNeedsTheKindsDeleteRight) {
    // A log-in checks the database against the projects beside the program.
    if (!std::filesystem::exists(vqetest::ResourceFolder() + "/accounting.psq"))
        GTEST_SKIP() << "the build does not put the accounting schema project beside the program yet";
    // The kind has to be stored before the log-ins, because each session is asked for item 12 of
    // its kinds before a delete is tried.
    Exec(*Connection, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                      "\"MunNumber\", \"MunCategory\") values (12, 'قيد يومية', 'Vouchers', false, 0, '')");
    // The table holds the hashed password, while the log-in passes the plain text. The rules are
    // stored as JSON text and are the one thing, besides the name, in which the two users differ.
    const auto addUser = [&](const std::string& vLogin, const std::string& vRules) {
        Exec(*Connection, "insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
                          "\"UsrRules\") values ('" +
                              vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" +
                              vRules + "')");
    };
    addUser("clerk", "[]");
    addUser("keeper", "[{\"Name\":\"Delete\",\"Security\":2},{\"Name\":\"_Vouchers12.Delete\",\"Security\":2}]");
    // The administrator's parameters supply the way to the firm, and the user's name and password
    // then replace theirs. The check inside is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    const auto logIn = [&](const std::string& vUser, const std::string& vPassword) {
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vUser);
        params->GetParam("Password")->SetAsString(vPassword);
        auto session = rtl::New<TvqeSession>();
        EXPECT_TRUE(session->Connect(params));
        return session;
    };
    TVouWriter writer = SalesWriter();
    (void)writer.RegisterBand(Money("5"), 3, WriterDay(1), 1, 1, "", "", false);
    (void)writer.RegisterBand(Money("-5"), 4, WriterDay(1), 1, 1, "", "", false);
    const Int64 id = writer.Write(*Transaction, 0);

    struct TCase {
        const char* User;
        const char* Password;
        bool Deletes;
    } cases[] = {{"clerk", "pw", false}, {"keeper", "pw", true}};
    // Both cases work on the same voucher, so their order matters. The clerk is refused first and
    // must leave it in place; the keeper then deletes it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.User);
        std::unique_ptr<TvqeSession> session = logIn(c.User, c.Password);
        ASSERT_NE(session->Muniments().GetMunItem(12), nullptr);
        if (c.Deletes) {
            session->Transaction()->Start();
            vqaClasses::DeleteVouchersOf(*session, {id});
            // The count below is read over the fixture's own connection, not the session's. It
            // would still see the voucher if the delete had not been committed first.
            session->Transaction()->Commit();
            EXPECT_EQ(Count("Vouchers"), "0");
        } else {
            try {
                vqaClasses::DeleteVouchersOf(*session, {id});
                FAIL() << "deleted";
            } catch (const Exception& error) {
                // The refusal is recognized by its text from the language store, so that some
                // other exception, such as a database error, does not pass for a missing right.
                EXPECT_EQ(std::string(error.what()), prmLangs::_("accounts->msgNoDeleteRight"));
            }
            EXPECT_EQ(Count("Vouchers"), "1");
        }
    }
}

namespace {

// A column of a stored line as the database shows it.
std::string LineText(TkvcSQLConnection& vConnection, Int64 vVoucher, int vNumber, const char* vColumn) {
    // The cast to text is done by the server, so the stored digits arrive as they are, with no
    // conversion to a double or to money on the way.
    return Scalar(vConnection, std::string("select \"") + vColumn +
                                   "\"::text from \"VouItems\" where \"ItmMaster\" = " + std::to_string(vVoucher) +
                                   " and \"ItmNumber\" = " + std::to_string(vNumber));
}

} // namespace

// A voucher in dollars at 3.75 states, in its lines, its summary, the account
// totals and its journal, the base total the order states (1660.1936), not
// the half rounded up the other way (1660.1937).
TEST_F(TVouWriterDB, ADollarVoucherAtTheOrdersRateStatesTheOrdersBaseTotalEverywhere) {
    const Currency total = Money("442.7183");
    // The product is 1660.193625. The part after the fourth decimal, 0.000025, is less than half
    // of 0.0001, so money keeps 1660.1936.
    ASSERT_EQ(prmMoneyRate::TimesRate(total, 3.75), Money("1660.1936")) << "what the order states";
    // The journal's element is account 7, the account debited below. Its JurElmDebit should
    // therefore follow the first line and not the credit on account 4.
    const std::string journal = Sql("insert into \"Journals\" (\"JurMuniment\", \"JurElement\", \"JurDate\") values "
                                    "(12, 7, '2024-03-01') returning \"JurID\"");
    TVouWriter writer = SalesWriter();
    writer.SetRefID(31);
    writer.SetAccount(7);
    writer.SetJournal(std::stoll(journal));
    (void)writer.RegisterBand(total, 7, WriterDay(1), 2, 3.75, "", "order 31", false);
    (void)writer.RegisterBand(-total, 4, WriterDay(1), 2, 3.75, "", "order 31", false);
    const Int64 id = writer.Write(*Transaction, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(writer.Debit(), Money("1660.1936"));
    // The lines keep the exact product, since four decimals times a rate with two give at most
    // six. Rounding to money happens in the totals, not in the lines.
    EXPECT_EQ(LineText(*Connection, id, 0, "ItmDebit"), "1660.193625");
    EXPECT_EQ(LineText(*Connection, id, 1, "ItmCredit"), "1660.193625");
    EXPECT_EQ(LineText(*Connection, id, 0, "ItmEqu"), "3.75");
    const std::string voucher = " where \"VouID\" = " + std::to_string(id);
    EXPECT_EQ(Sql("select \"VouDebit\" || ' ' || \"VouCredit\" || ' ' || \"VouAccDebit\" from \"Vouchers\"" + voucher),
              "1660.1936 1660.1936 1660.1936");
    // The test itself writes no row to VouInfo or AccTotals and only creates the journal. The
    // amounts found there have to come from writing the voucher, and each must be rounded from the
    // sum as the header is.
    EXPECT_EQ(Sql("select \"VonfDebit\" || ' ' || \"VonfCredit\" || ' ' || \"VonfAccDebit\" from \"VouInfo\" where "
                  "\"VonfMaster\" = " +
                  std::to_string(id)),
              "1660.1936 1660.1936 1660.1936");
    EXPECT_EQ(Sql("select \"ActDebit\" from \"AccTotals\" where \"ActAccount\" = 7"), "1660.1936");
    EXPECT_EQ(Sql("select \"ActCredit\" from \"AccTotals\" where \"ActAccount\" = 4"), "1660.1936");
    EXPECT_EQ(Sql("select \"JurElmDebit\" from \"Journals\" where \"JurID\" = " + journal), "1660.1936");
    EXPECT_EQ(Sql("select count(*) from fnAccBooksFaults()"), "0");
    // The totals rebuilt from the lines say the same.
    Exec(*Connection, "select procFixAccTotals(), procFixVouInfo()");
    EXPECT_EQ(Sql("select \"ActDebit\" from \"AccTotals\" where \"ActAccount\" = 7"), "1660.1936");
    EXPECT_EQ(Sql("select count(*) from fnAccBooksFaults()"), "0");
}

// A cash box's lines sum exactly, a rate typed as 3.7515 is that decimal, and
// a line past 9 x 10^11 keeps its decimals.
TEST_F(TVouWriterDB, SumsAreExactAndLargeLinesKeepTheirDecimals) {
    TVouWriter cash = SalesWriter();
    cash.SetAccount(0);
    for (int i = 0; i < 3; ++i)
        (void)cash.RegisterBand(Money("224.44"), 3, WriterDay(1), 1, 1, "", "receipt", false);
    (void)cash.RegisterBand(Money("-673.32"), 4, WriterDay(1), 1, 1, "", "sales", false);
    ASSERT_NE(cash.Write(*Transaction, 0), 0);
    // The sum is made by the database over the stored lines. As doubles, three times 224.44 would
    // show the tail given in the message; as exact decimals it is 673.32.
    EXPECT_EQ(Sql("select sum(\"ItmDebit\")::text from \"VouItems\" where \"ItmAccount\" = 3"), "673.32")
        << "not 673.3199999999999";
    EXPECT_EQ(Sql("select \"ActDebit\" from \"AccTotals\" where \"ActAccount\" = 3"), "673.3200");

    Exec(*Connection, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (3, 'يورو', 3.7515)");
    TVouWriter euro = SalesWriter();
    euro.SetAccount(0);
    (void)euro.RegisterBand(Money("118"), 7, WriterDay(1), 3, 3.7515, "", "", false);
    (void)euro.RegisterBand(Money("-442.677"), 4, WriterDay(1), 1, 1, "", "", false);
    const Int64 euroID = euro.Write(*Transaction, 0);
    ASSERT_NE(euroID, 0);
    // 118 at 3.7515 is exactly 442.677, which is what the second line credits in the base
    // currency. The voucher balances only if the rate is taken as the decimal that was typed.
    EXPECT_EQ(LineText(*Connection, euroID, 0, "ItmDebit"), "442.677");
    EXPECT_EQ(LineText(*Connection, euroID, 0, "ItmEqu"), "3.7515");

    // The second line is 250000000000.0001 at 3.75, which is 937500000000.000375. Together with
    // 900000000000.1234 that makes 1837500000000.123775, rounded to the credited .1238. Doubles of
    // this size lie about 0.00024 apart and cannot hold the fourth decimal.
    TVouWriter large = SalesWriter();
    large.SetAccount(0);
    (void)large.RegisterBand(Money("900000000000.1234"), 3, WriterDay(1), 1, 1, "", "", false);
    (void)large.RegisterBand(Money("250000000000.0001"), 7, WriterDay(1), 2, 3.75, "", "", false);
    (void)large.RegisterBand(Money("-1837500000000.1238"), 4, WriterDay(1), 1, 1, "", "", false);
    const Int64 largeID = large.Write(*Transaction, 0);
    ASSERT_NE(largeID, 0);
    EXPECT_EQ(LineText(*Connection, largeID, 0, "ItmDebit"), "900000000000.1234");
    EXPECT_EQ(LineText(*Connection, largeID, 1, "ItmDebit"), "937500000000.000375");
    EXPECT_EQ(Sql("select \"VouDebit\" || ' ' || \"VouCredit\" from \"Vouchers\" where \"VouID\" = " +
                  std::to_string(largeID)),
              "1837500000000.1238 1837500000000.1238");
    EXPECT_EQ(Sql("select count(*) from fnAccBooksFaults()"), "0");
}

// An exchange document's base amounts are its values at their rates as typed,
// rounded once to money, halves to even.
TEST_F(TVouWriterDB, AnExchangeStatesItsSidesAtTheirRatesAsTyped) {
    Exec(*Connection, "select procLogin(1, 'صراف')");
    Exec(*Connection, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (3, 'يورو', 3.7515)");
    // The insert names neither CexgDebit nor CexgCredit, so the database works them out. 118 at
    // 3.7515 gives 442.677, and 442.7183 at 3.75 gives 1660.193625, which is rounded to 1660.1936.
    EXPECT_EQ(Sql("insert into \"CurExchanges\" (\"CexgMuniment\", \"CexgDate\", \"CexgBuyCur\", \"CexgBuyEqu\", "
                  "\"CexgBuyValue\", \"CexgSaleCur\", \"CexgSaleEqu\", \"CexgSaleValue\") values (1, '2024-03-01', "
                  "3, 3.7515, 118, 2, 3.75, 442.7183) returning \"CexgDebit\" || ' ' || \"CexgCredit\""),
              "442.6770 1660.1936");
    // Small amounts could look right even in a floating-point column, so the column's type is
    // checked as well as its values.
    EXPECT_EQ(Sql("select data_type from information_schema.columns where table_name = 'CurExchanges' and "
                  "column_name = 'CexgDebit'"),
              "numeric");
}

// A document in dollars at 3.7515: its journal holds on its element account
// the base amount its voucher states, to the last decimal, a large amount
// included (as a double the journal of 90036000000000.0011 read 90036000000000).
TEST_F(TVouWriterDB, ADocumentsJournalStatesItsVouchersBaseAmountToTheLastDecimal) {
    // Each Base is Value at 3.7515, rounded once: 1660.85770245 gives 1660.8577 and 442.67737515
    // gives 442.6774. For the large one 0.0003 adds 0.00112545, kept as .0011. Doubles near 9 x
    // 10^13 are about 0.016 apart and would lose it.
    const struct {
        const char* Value;
        const char* Base;
    } cases[] = {{"442.7183", "1660.8577"}, {"118.0001", "442.6774"}, {"24000000000000.0003", "90036000000000.0011"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        // Each round has a journal of its own, so the amount read back belongs to one voucher and
        // is not a sum over the cases before it.
        const std::string journal = Sql("insert into \"Journals\" (\"JurMuniment\", \"JurElement\", \"JurDate\") "
                                        "values (12, 7, '2024-03-01') returning \"JurID\"");
        TVouWriter writer = SalesWriter();
        writer.SetAccount(7);
        writer.SetJournal(std::stoll(journal));
        (void)writer.RegisterBand(Money(c.Value), 7, WriterDay(1), 2, 3.7515, "", "bill", false);
        (void)writer.RegisterBand(-Money(c.Value), 4, WriterDay(1), 2, 3.7515, "", "bill", false);
        const Int64 id = writer.Write(*Transaction, 0);
        ASSERT_NE(id, 0);
        EXPECT_EQ(Sql("select \"VouAccDebit\" || ' ' || \"VouCredit\" from \"Vouchers\" where \"VouID\" = " +
                      std::to_string(id)),
                  std::string(c.Base) + " " + c.Base);
        // The journal's credit is 0, because its element is account 7 and the credit line is on
        // account 4.
        EXPECT_EQ(Sql("select \"JurElmDebit\" || ' ' || \"JurElmCredit\" from \"Journals\" where \"JurID\" = " +
                      journal),
                  std::string(c.Base) + " 0");
        // The server compares the two stored values directly, so equal text from rounding or
        // formatting cannot hide a difference between the journal and the voucher.
        EXPECT_EQ(Sql("select (\"JurElmDebit\" = \"VouAccDebit\")::text from \"Journals\" join \"Vouchers\" on "
                      "\"VouJournal\" = \"JurID\" where \"JurID\" = " +
                      journal),
                  "true");
    }
    EXPECT_EQ(Sql("select data_type from information_schema.columns where table_name = 'Journals' and "
                  "column_name = 'JurElmDebit'"),
              "numeric");
    EXPECT_EQ(Sql("select count(*) from fnAccBooksFaults()"), "0");
}
