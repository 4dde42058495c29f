// The cross-module calls and small helpers: voucher existence and deletion
// and the payment bundle on a firm database of the test PostgreSQL; the
// direction names (from the client's language store) and colours, the
// currency prices, the balance set of an account, the double entries and the
// common table of the voucher reference-data providers.
#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/accounting/agent/vqaUtils.h"
#include "modules/accounting/records/vqacross.h"

#include "modules/accounting/tests/vqaTestFirm.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::CreateAccountingFirm;
using vqatest::Money;
using vqatest::TClientLanguage;
using vqetest::Exec;
using vqetest::Scalar;

// The providers of the process-wide list while it lives; the list is put back after.
struct TCrossProviders {
    // The member initializer copies the shared list before the body empties it, so the destructor
    // has the whole old list to assign back even when an expectation in between has failed.
    TCrossProviders() : Saved(vqaClasses::VouRefDatas()) { vqaClasses::VouRefDatas().clear(); }
    ~TCrossProviders() { vqaClasses::VouRefDatas() = Saved; }
    TVouRefDataArr Saved;
};

} // namespace

// One table of independent cases, each a closure run by the loop at the end. The English client
// language and the SQL engine set first apply to every case, so the expected names and the quoted
// SQL below depend on them.
TEST(vqacross, TheSmallHelpersAnswerAsTheirTablesSay) {
    const TClientLanguage language("English");
    // Has to precede the provider case, which compares SQL text with double-quoted names, union
    // all and a common table as PostgreSQL writes them.
    prmSQL::SetDefault_SQL_Engine(prmSQL::pgSQLEngine(true));
    struct TCase {
        const char* Name;
        std::function<void()> Check;
    } cases[] = {
        {"direction 0 is a buy", [] { EXPECT_EQ(vqaUtils::vqaDirectionName(0), "Buy"); }},
        {"direction 1 is a buy", [] { EXPECT_EQ(vqaUtils::vqaDirectionName(1), "Buy"); }},
        {"direction -1 is a sale", [] { EXPECT_EQ(vqaUtils::vqaDirectionName(-1), "Sale"); }},
        {"sale colour", [] { EXPECT_EQ(vqaUtils::vqaDirectionColor(-1), tkGraphics::RGB(255, 201, 179)); }},
        {"buy colour", [] { EXPECT_EQ(vqaUtils::vqaDirectionColor(7), tkGraphics::RGB(194, 245, 194)); }},
        {"a zero balance is coloured as a negative one",
         [] { EXPECT_EQ(vqaUtils::BalanceColor(Currency()), tkGraphics::RGB(128, 0, 64)); }},
        {"a positive balance", [] { EXPECT_EQ(vqaUtils::BalanceColor(Money("0.0001")), tkGraphics::RGB(0, 128, 64)); }},
        {"a buy price of 0 is the rate",
         [] {
             // Only the rate is set at first, so Buy is still zero and BuyPrice falls back to
             // 3.75. Once Buy holds 3.7 that value wins, and SalePrice likewise gives its own 3.8.
             TCurrenciesRec currency;
             currency.Equ = 3.75;
             EXPECT_EQ(vqaUtils::BuyPrice(currency), 3.75);
             currency.Buy = 3.7;
             currency.Sale = 3.8;
             EXPECT_EQ(vqaUtils::BuyPrice(currency), 3.7);
             EXPECT_EQ(vqaUtils::SalePrice(currency), 3.8);
         }},
        {"GetBalance(2) puts the credit on the debit side",
         [] {
             // The current balance is 30 debit and 50 credit, the prior one 7 debit. Kind 4 is the
             // current net, 30 - 50 = -20; kind 0 adds the prior, 7 - 20 = -13. CurrentDebit sums
             // both debits, 30 + 7 = 37, and CurrentCredit both credits, 50 + 0 = 50.
             TAccBalances balances;
             balances.Balance.Init(Money("30"), Money("50"));
             balances.PriorBalance.Init(Money("7"), Currency());
             // GetValue is debit minus credit, so a credit left on its own side would read -50.
             // Moved to the debit side it reads +50, which the next line confirms on the field
             // itself.
             EXPECT_EQ(balances.GetBalance(2).GetValue(), Money("50"));
             EXPECT_EQ(balances.GetBalance(2).Debit, Money("50"));
             EXPECT_EQ(balances.GetBalance(1).GetValue(), Money("30"));
             EXPECT_EQ(balances.GetBalance(3).GetValue(), Money("7"));
             EXPECT_EQ(balances.GetBalance(4).GetValue(), Money("-20"));
             EXPECT_EQ(balances.GetBalance(0).GetValue(), Money("-13"));
             EXPECT_EQ(balances.CurrentDebit(), Money("37"));
             EXPECT_EQ(balances.CurrentCredit(), Money("50"));
         }},
        {"Inc then Clear, Dec of itself",
         [] {
             // Added twice below, the credit of 2 becomes 4 and the difference of 4 becomes 8: Inc
             // adds field by field and does not net the two sides.
             TAccBalances one;
             one.Balance.Init(Money("1"), Money("2"));
             one.RealCurrBalance.Init(Money("3"), Currency());
             one.LocalDiff = Money("4");
             one.MinDate = 45000;
             TAccBalances sum;
             sum.Inc(one);
             sum.Inc(one);
             EXPECT_EQ(sum.Balance.Credit, Money("4"));
             EXPECT_EQ(sum.LocalDiff, Money("8"));
             sum.Clear();
             EXPECT_TRUE(sum.IsEmpty());
             EXPECT_TRUE(sum.RealCurrBalance.IsEmpty());
             EXPECT_EQ(sum.LocalDiff, Currency());
             // A copy minus its source must come to zero in the balance, the currency balance and
             // the difference, while the date copied with it stays at 45000.
             TAccBalances self = one;
             self.Dec(one);
             EXPECT_TRUE(self.Balance.IsEmpty());
             EXPECT_TRUE(self.RealCurrBalance.IsEmpty());
             EXPECT_EQ(self.LocalDiff, Currency());
             EXPECT_EQ(self.MinDate, 45000.0) << "Clear and Dec keep the dates";
             // Unlike Dec, Sub works on the net: 1 debit and 2 credit are a net credit of 1, and
             // taking that from an empty set leaves 1 on the debit side.
             TAccBalances net;
             net.Sub(one);
             EXPECT_EQ(net.Balance.Debit, Money("1")) << "a net credit taken away is a debit";
         }},
        {"Apply of one entry",
         [] {
             TDoubleEntries entries;
             // The entry debits account 3 and credits account 7 with 100. The note passed last is
             // not stored, as the next line checks.
             TDoubleEntriesHelper::AddEntry(entries, 3, 7, TBalance(Money("100"), Currency()), "ignored");
             EXPECT_EQ(entries[0].Note, "");
             // Eight items give the indexes 0 to 7, just enough for the higher of the two
             // accounts.
             TBalanceKeyArray items(8);
             TDoubleEntriesHelper::Apply(entries, items);
             EXPECT_EQ(items[3].Value.Debit, Money("100"));
             EXPECT_EQ(items[7].Value.Credit, Money("100"));
             EXPECT_EQ(items[3].Hits, 1);
             EXPECT_EQ(items[7].Hits, 1);
             // Five items hold account 3 but not account 7. Apply must check both keys before it
             // writes either, otherwise item 3 would be left with half an entry when the exception
             // leaves the call.
             TBalanceKeyArray small(5);
             EXPECT_THROW(TDoubleEntriesHelper::Apply(entries, small), Exception);
             EXPECT_EQ(small[3].Hits, 0) << "nothing applied";
             // Account 3 is marked as the faced one, so the entry is shown from its side: the 100
             // lands on the opposite account, 7, and as the debit that account 3 received. Item 3
             // itself gets no hit.
             THitArray faced(8);
             faced[3].HitIt();
             TBalanceKeyArray facedItems(8);
             TDoubleEntriesHelper::ApplyFaced(entries, facedItems, faced);
             EXPECT_EQ(facedItems[7].Value.Debit, Money("100"));
             EXPECT_EQ(facedItems[3].Hits, 0);
         }},
        {"two providers make one common table",
         [] {
             // Must come before the first gather: with the list emptied, RegisterVouRefData has
             // nothing to add and the SQL before and after can be compared for equality. The two
             // providers created further down are dropped from the process-wide list when this
             // object goes.
             const TCrossProviders providers;
             TSQLGather plain("Vouchers");
             plain.RegisterField("VouID");
             const std::string before = plain.MakeSelectSQL().str();
             vqaUtils::RegisterVouRefData(plain);
             EXPECT_EQ(plain.MakeSelectSQL().str(), before) << "no provider, no change";
             (void)TVouRefData::Create("Bills", "BilID", "BilMuniment", "BilNote");
             (void)TVouRefData::Create("Orders", "OrdID", "OrdMuniment", "OrdText");
             // A fresh gather with the same single field, built once the two Create calls have put
             // their providers into the list.
             TSQLGather gather("Vouchers");
             gather.RegisterField("VouID");
             vqaUtils::RegisterVouRefData(gather);
             const std::string sql = gather.MakeSelectSQL().str();
             // The common table renames the providers' own columns: BilID and OrdID both become
             // RefID, and BilNote and OrdText both become RefText.
             EXPECT_NE(sql.find("\"RefCTE\" (\"RefID\", \"RefMuniment\", \"RefText\") as ("), std::string::npos) << sql;
             EXPECT_NE(sql.find("\runion all\r"), std::string::npos) << sql;
             // The union follows the order in which the providers were created.
             EXPECT_LT(sql.find("\"Bills\""), sql.find("\"Orders\"")) << sql;
             // Both halves of the key are needed in the join. A bill and an order may have the
             // same number, and RefID alone would then match a voucher to both rows.
             EXPECT_NE(sql.find("left join \"RefCTE\" on \"VouID\" = \"RefID\" and \"VouMuniment\" = \"RefMuniment\""),
                       std::string::npos)
                 << sql;
             EXPECT_NE(sql.find("\"RefText\""), std::string::npos);
             std::vector<std::string> tables;
             vqaClasses::VouRefDataLoop([&](const TVouRefData& vData) { tables.push_back(vData.TableName); });
             EXPECT_EQ(tables, (std::vector<std::string>{"Bills", "Orders"}));
         }},
    };
    // The trace adds the case name to a failure reported from inside its closure, where the line
    // alone would not tell which case ran.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Check();
    }
}

// Goes through the life of one voucher: lookups with an empty key, writing, finding it by document
// and by id, deleting it, and the check that its lines went too.
TEST(vqacross, VouchersAreFoundAndDeletedByTheirKeys) {
    KV_REQUIRE_PG();
    vqetest::TFirmDatabase firm;
    ASSERT_TRUE(CreateAccountingFirm(firm));
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    // Accounts 3 and 4 are the ones the two bands of the voucher are booked on, so they are
    // inserted before Write.
    Exec(*connection, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق'), (4, 'المبيعات')");
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    {
        // No key, no statement: the transaction's connection is closed.
        std::unique_ptr<TprmPGConnection> closed = firm.Connect();
        // The transaction is made while its connection is still open. After Disconnect a statement
        // sent through it could not be answered, so the plain zeros below show that none was sent.
        std::unique_ptr<TkvcSQLTransaction> dead = closed->CreateTransaction();
        closed->Disconnect();
        // One missing half of the document key is enough for the answer 0: first the muniment is
        // zero, then the reference id. VouDelete gives its answer as text, hence "0" in quotes.
        EXPECT_EQ(vqa::VouExistsID(*dead, 0, 9), 0);
        EXPECT_EQ(vqa::VouExistsID(*dead, 12, 0), 0);
        EXPECT_EQ(vqa::VouExistsID(*dead, Int64{0}), 0);
        EXPECT_EQ(vqa::VouDelete(*dead, 0), "0");
    }
    TVouWriter writer;
    writer.SetMuniment(12);
    // 2 to the 40th is 1099511627776, beyond 32 bits. Its lower 32 bits are all zero, so a step
    // that narrowed the id would turn it into the empty key 0 and the lookup below would fail.
    writer.SetRefID(Int64{1} << 40);
    writer.SetDate(rtl::EncodeDate(2024, 3, 1));
    (void)writer.RegisterBand(Money("5"), 3, writer.Date(), 0, 1, "", "", false);
    (void)writer.RegisterBand(Money("-5"), 4, writer.Date(), 0, 1, "", "", false);
    // The bands of 5 and -5 cancel out, so the voucher is balanced when it is written. The
    // returned id is the key for the rest of the test.
    const Int64 id = writer.Write(*transaction, 0);
    EXPECT_EQ(vqa::VouExistsID(*transaction, 12, Int64{1} << 40), id);
    // The same reference id under another muniment is a different document and finds nothing.
    EXPECT_EQ(vqa::VouExistsID(*transaction, 13, Int64{1} << 40), 0);
    EXPECT_EQ(vqa::VouExistsID(*transaction, id), id);
    EXPECT_EQ(vqa::VouExistsID(*transaction, id + 1), 0);
    // This voucher is the only one in the new database, so id + 1 names none, and deleting it
    // gives "0". A real deletion gives the deleted id as text.
    EXPECT_EQ(vqa::VouDelete(*transaction, id + 1), "0");
    EXPECT_EQ(vqa::VouDelete(*transaction, id), std::to_string(id));
    EXPECT_EQ(vqa::VouExistsID(*transaction, id), 0);
    // The count runs on the same connection as the transaction and so sees its uncommitted work.
    // Zero means the two lines of the voucher were removed together with it.
    EXPECT_EQ(Scalar(*connection, "select count(*) from \"VouItems\""), "0");
}

// Writes one payment row and one rate row, then reads the stored columns back as text so that
// nothing is rounded or converted on the way to the comparison.
TEST(vqacross, APaymentBundleAndARateAreInserted) {
    KV_REQUIRE_PG();
    vqetest::TFirmDatabase firm;
    ASSERT_TRUE(CreateAccountingFirm(firm));
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    Exec(*connection, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (3, 'الصندوق')");
    Exec(*connection, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (2, 'دولار', 3.75)");
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    // Branch and Dealer are left unset on purpose: the insert has to store them as null, not as an
    // id of 0, which is checked below.
    TMunPaysRec pays;
    pays.Muniment = 12;
    pays.Date = rtl::EncodeDateTime(2024, 3, 1, 10, 30, 0, 0);
    pays.Account = 3;
    // Eighteen significant digits. A double holds about 15 to 17, so the amount survives only when
    // it travels as an exact decimal from the record to the column.
    pays.Debit = Money("99999999999999.9999");
    // The text has both a quote and a backslash, the two characters that badly quoted SQL text
    // would break on or change. It must come back unaltered.
    pays.Doc = "O'Hara \\ x";
    pays.Items = "[{\"ID\":1}]";
    const Int64 id = TMunPaysRecHelper::Insert(pays, *transaction);
    ASSERT_NE(id, 0);
    const std::string where = " from \"MunPays\" where \"MnpyID\" = " + std::to_string(id);
    EXPECT_EQ(Scalar(*connection, "select \"MnpyDebit\"" + where), "99999999999999.9999");
    EXPECT_EQ(Scalar(*connection, "select \"MnpyDoc\"" + where), "O'Hara \\ x");
    EXPECT_EQ(Scalar(*connection, "select \"MnpyBranch\" is null and \"MnpyDealer\" is null" + where), "t");
    // The minutes are compared too, so a column or a conversion that kept only the day would fail
    // here.
    EXPECT_EQ(Scalar(*connection, "select to_char(\"MnpyDate\", 'YYYY-MM-DD HH24:MI')" + where), "2024-03-01 10:30");

    TCurHistoryRec history;
    history.Cur = 2;
    // Seven decimals, more than the four that the money amounts have: a rate must not be rounded
    // like money.
    history.Equ = 3.7512345;
    history.Buy = 3.7;
    history.Sale = 3.8;
    vqaUtils::WriteCurHistory(history, *transaction);
    // The four columns are joined into one text because Scalar reads a single value. The numbers
    // must appear without trailing zeros or lost digits.
    EXPECT_EQ(Scalar(*connection, "select \"CrhCur\" || ' ' || \"CrhEqu\" || ' ' || \"CrhBuy\" || ' ' || \"CrhSale\" "
                                  "from \"CurHistory\""),
              "2 3.7512345 3.7 3.8");
}

// Checks the names against the language store in both languages, with direction 0 counted as a buy
// in Arabic as in English.
TEST(vqacross, TheDirectionNamesReadInTheClientsLanguage) {
    struct TCase {
        const char* Language;
        Integer Direction;
        const char* Name;
    } cases[] = {
        {"Arabic", -1, "بيع"},
        {"Arabic", 0, "شراء"},
        {"English", -1, "Sale"},
        {"English", 1, "Buy"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + std::to_string(c.Direction));
        // Declared inside the loop, so the language of one case ends before the next one sets its
        // own.
        const TClientLanguage language(c.Language);
        EXPECT_EQ(vqaUtils::vqaDirectionName(c.Direction), c.Name);
    }
    const TClientLanguage arabic("Arabic");
    EXPECT_EQ(prmLangs::_("accounts->msgErrorUnbalanced"), "القيد غير متوازن");
}
