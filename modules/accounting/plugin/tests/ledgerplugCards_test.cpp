// The cards of currencies, branches, regions and memberships, the rate
// history of a currency and the descriptor-groups table, on a logged-in
// session of a firm database of the test PostgreSQL: what a membership
// refuses, what the rate history opens for and imports, what a region is
// offered as its book, what the table keeps on "OK" and on "Close", and the
// currency card pictured in both reading directions.
#include "modules/accounting/plugin/AccDcgTable.h"
#include "modules/accounting/plugin/BranchesCard.h"
#include "modules/accounting/plugin/CurRates.h"
#include "modules/accounting/plugin/CurrenciesCard.h"
#include "modules/accounting/plugin/EditCurHistory.h"
#include "modules/accounting/plugin/MembershipsCard.h"
#include "modules/accounting/plugin/RegionsCard.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesParsers.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesParsers.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Currencies 1 (the base) and 2 dollar at 3.75; the dollar's history of two
// dates, the euro's (3) of one.
class TLedgerCardsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // The rows go in before LogIn, so whatever the session reads at log-in already finds the three
    // currencies and their histories.
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked for here; without the check the inserts would run with no database
        // behind them.
        if (IsSkipped() || HasFatalFailure()) return;
        // The ids are written by hand because the tests name currencies 1, 2 and 3 directly. Such
        // inserts do not move the sequence behind CurID, hence the setval that follows: with it at
        // 3, the next currency saved gets 4 instead of colliding with 1.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\", \"CurBuy\", \"CurSale\") values (1, 'ريال سعودي', 'SAR', 'هللة', 2, 1, 1, 1), "
             "(2, 'دولار أمريكي', 'USD', 'سنت', 2, 3.75, 3.74, 3.76), (3, 'يورو', 'EUR', 'سنت', 2, 4.1, 4.05, 4.15)");
        // New currencies the card saves take the ids after these.
        Exec("select setval(regexp_replace(pg_get_expr(d.adbin, d.adrelid), '^nextval\\(''(.*)''::regclass\\)$', "
             "'\\1')::regclass, 3) from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = "
             "d.adnum where d.adrelid = '\"Currencies\"'::regclass and a.attname = 'CurID'");
        // The dollar's latest dated rate, 3.72, differs on purpose from the 3.75 in its currency
        // row, so a test can tell which of the two a screen shows.
        Exec("insert into \"CurHistory\" (\"CrhCur\", \"CrhDate\", \"CrhEqu\") values (2, '2025-01-01', 3.7), "
             "(2, '2025-06-01', 3.72), (3, '2025-06-01', 4.0)");
        LogIn();
    }
    // Each call builds a fresh object, so an ID that Open adds for one form does not reach the
    // next.
    std::shared_ptr<IMiscParams> SessionParams() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        return params;
    }
    // An id of 0 adds no ID parameter at all, so the form opens without being asked for a record.
    template <class TForm> TForm* Open(Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = SessionParams();
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TForm>(params);
    }
    // The keys the look-up offers for an empty text.
    std::vector<Int64> Offered(TprmLookupEdit& vEdit) {
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL("", 0, 200);
        std::vector<Int64> keys;
        TkvcSQLTransaction& transaction = *Session->GetTransaction();
        prmDBSQLHelper::Reading(transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
            // The result of Execute says whether there is a first row, so a look-up that offers
            // nothing gives an empty list. The key is taken from the first field of the statement.
            for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
                keys.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
        });
        // Sorted, so the comparisons check which keys are offered and not the order the look-up
        // lists them in.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

// A new firm has its local currency, which the first currency the card saves
// replaces as the base at once, for every writer of this session, not only
// after the next log-in.
class TNewFirmCurrencyTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // No currency is inserted here, unlike in the other fixture: the test needs the firm as its
    // creation left it.
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LogIn();
    }
};

TEST_F(TNewFirmCurrencyTest, TheFirstSavedCurrencyIsTheBaseAtOnce) {
    TAccAgent* agent = vqaClasses::AccAgent();
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->BaseCur().ID, 0) << "a new firm starts with its local currency";
    EXPECT_EQ(agent->BaseCur().Equ, 1.0);
    // Kept before the card saves, because BaseCur answers with the new currency afterwards and the
    // old id could no longer be asked for.
    const Integer local = agent->BaseCur().ID;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Session")->SetAsObject(Session);
    auto* card = vqetest::OpenForm<TCurrenciesCardForm>(params);
    card->New();
    prmdbformtest::Drain();
    card->NameEdit.SetText("ريال سعودي");
    card->CurCodeEdit.SetText("SAR");
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    const Integer saved = static_cast<Integer>(card->ID());
    EXPECT_EQ(agent->BaseCur().ID, saved);
    EXPECT_EQ(agent->BaseCur().Name, "ريال سعودي");
    // The table is indexed by currency id, so it must be longer than the id: id 2 needs at least
    // three entries. The check is fatal because the next lines would otherwise read past the end.
    ASSERT_GT(prmUtils::Currencies.size(), static_cast<size_t>(saved));
    EXPECT_EQ(prmUtils::Currencies[saved].Code, "SAR");
    EXPECT_EQ(prmUtils::Currencies[saved].Equ, 1.0);
    // Two outcomes are accepted. If the card's currency took over the local one's id, one row with
    // that id remains; if it got an id of its own, the local row must be gone.
    EXPECT_EQ(Sql("select count(*) from \"Currencies\" where \"CurID\" = " + std::to_string(local)),
              saved == local ? "1" : "0")
        << "the local currency no line used gave way";

    // Deleting goes through the card, so this checks that the agent's copy in memory follows the
    // deletion too, without a new log-in.
    card->Delete();
    prmdbformtest::Drain();
    EXPECT_EQ(agent->BaseCur().ID, 0) << "a deleted base is no base: " << ::testing::PrintToString(Boxer->Messages);
}

TEST_F(TLedgerCardsTest, AMembershipNeedsBothRatesOfPoints) {
    // The only case that saves comes last, so the table must still be empty after each of the
    // three refusals. One zero is enough to refuse: 2/0 and 0/0.5 fail just as 0/0 does.
    const struct {
        const char* Earned;
        const char* Spent;
        bool Saved;
    } cases[] = {{"0", "0", false}, {"2", "0", false}, {"0", "0.5", false}, {"2", "0.5", true}};
    auto* card = Open<TMembershipsCardForm>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Earned) + "/" + c.Spent);
        Boxer->Messages.clear();
        card->New();
        prmdbformtest::Drain();
        ASSERT_EQ(card->DBState(), dbsNew);
        card->NameEdit.SetText("العضوية الذهبية لكبار العملاء في المملكة");
        card->AccCodeEdit.SetText("G1");
        card->PntCreditEdit.SetText(c.Earned);
        card->PntDebitEdit.SetText(c.Spent);
        card->Post();
        prmdbformtest::Drain();
        // A refused post leaves the card in the new state with its typed values, not back in
        // browsing.
        EXPECT_EQ(card->DBState(), c.Saved ? dbsBrowse : dbsNew) << ::testing::PrintToString(Boxer->Messages);
        if (!c.Saved) {
            EXPECT_EQ(Sql("select count(*) from \"Memberships\""), "0");
            // The refused entry is still open, so it is dropped before the next pass calls New.
            EXPECT_TRUE(card->Cancel());
        }
    }
    // The cast to float8 drops trailing zeros, so the text reads 2 and 0.5 whatever number of
    // decimals the columns store.
    EXPECT_EQ(Sql("select \"MshpName\" || '|' || \"MshpPointCredit\"::float8 || '|' || \"MshpPointDebit\"::float8 "
                  "from \"Memberships\""),
              "العضوية الذهبية لكبار العملاء في المملكة|2|0.5");
}

TEST_F(TLedgerCardsTest, TheRateHistoryOpensOnlyForASavedCurrency) {
    bool shown = false;
    // Starts at a value that is neither 0 nor a seeded id, so a dialog that never ran cannot look
    // like one opened for a currency.
    Integer shownCurrency = -1;
    // Were the dialog to open for currency 0, it would wait for an answer
    // that nothing gives: the calls return at once instead.
    EditCurHistory::DoEditCurHistory(0);
    prmdbformtest::Drain();
    auto* card = Open<TCurrenciesCardForm>();
    card->New();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsNew);
    card->CurHistoryClick();
    card->EditCurExchangesClick();
    prmdbformtest::Drain();
    // Saved, the new currency starts at the rate 1: the card shows rates, never takes them.
    card->NameEdit.SetText("درهم إماراتي");
    card->CurCodeEdit.SetText("AED");
    card->CurPartValueEdit.SetText("2");
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    EXPECT_EQ(Sql("select \"CurEqu\" || '|' || \"CurCode\" from \"Currencies\" where \"CurID\" = " +
                  std::to_string(card->ID())),
              "1|AED");
    // Looked for among all open forms after the queued work has run, so a dialog opened late by
    // one of the earlier calls would be found as well.
    for (Integer i = 0; i < Application()->FormCount(); ++i)
        EXPECT_EQ(dynamic_cast<TEditCurHistoryForm*>(Application()->Forms(i)), nullptr) << "nothing opens for currency 0";

    card->SetID(2);
    prmdbformtest::Drain();
    ASSERT_EQ(card->ID(), 2);
    EXPECT_EQ(card->CurEquEdit.Value(), 3.75);
    EXPECT_TRUE(card->CurEquEdit.ReadOnly()) << "the rates dialog keeps the rate";
    // The handler is set before the click because the dialog waits for an answer; it reads what it
    // needs and then closes the dialog itself, which lets the click return.
    vqetest::OnDialog<TEditCurHistoryForm>([&](TEditCurHistoryForm& vDialog) {
        shown = true;
        shownCurrency = vDialog.Currency();
        // Two of the three seeded history rows: the euro's row must not show.
        EXPECT_EQ(vDialog.CurHistory.RowCount(), 2);
        vDialog.CloseBtn.Click();
    });
    card->CurHistoryClick();
    prmdbformtest::Drain();
    EXPECT_TRUE(shown);
    EXPECT_EQ(shownCurrency, 2);
}

TEST_F(TLedgerCardsTest, ARateFileReplacesTheCurrencysHistoryWithItsDatedRates) {
    {
        // The layout is saved under a name and the import finds it by that name. The order of
        // registering sets the order of columns in the file: the date first, then the rate.
        std::unique_ptr<TprmCustomParser> layout =
            prmEngines::ParserClasses()->CreateParser(TCurHistoryParser::sClassing);
        ASSERT_NE(layout, nullptr);
        layout->SetDelimiter(u';');
        for (const char* name : {"CrhDate", "CrhEqu"})
            layout->RegisterItem(name)->SetField(layout->Fields().Find(name));
        layout->SetName("أسعار البنك المركزي");
        layout->Save();
    }
    const kvtest::TempDir dir;
    const std::string file = dir.File("rates.csv");
    // Four lines, two of them usable: the second has no date and the third a rate of 0. The
    // unnamed stream is destroyed at the end of the statement, so the file is written and closed
    // before the import opens it.
    std::ofstream(file) << "2026-01-01;3.751\n;3.9\n2026-02-01;0\n2026-03-01;3.7525\n";
    auto* dialog = TprmForm::CreateAs<TEditCurHistoryForm>();
    dialog->UpdateParams(SessionParams());
    dialog->SetCurrency(2);
    ASSERT_EQ(dialog->CurHistory.RowCount(), 2);
    // The failing imports run first, on the same dialog, while the two seeded rows are there to be
    // lost: a history cleared before the file and the format are checked would show in the count.
    EXPECT_FALSE(dialog->ImportFile("أسعار البنك المركزي", dir.File("missing.csv")));
    EXPECT_FALSE(dialog->ImportFile("", file));
    EXPECT_EQ(Sql("select count(*) from \"CurHistory\" where \"CrhCur\" = 2"), "2") << "nothing for no file or format";
    ASSERT_TRUE(dialog->ImportFile("أسعار البنك المركزي", file));
    // The import replaces and does not merge: 2025-01-01 and 2025-06-01 are gone, and only the two
    // usable lines of the file are left.
    EXPECT_EQ(Sql("select string_agg(to_char(\"CrhDate\", 'YYYY-MM-DD') || '=' || \"CrhEqu\", ' ' order by "
                  "\"CrhDate\") from \"CurHistory\" where \"CrhCur\" = 2"),
              "2026-01-01=3.751 2026-03-01=3.7525")
        << "the rates the file does not repeat are gone, empty dates and zero rates skipped";
    EXPECT_EQ(Sql("select count(*) from \"CurHistory\" where \"CrhCur\" = 3"), "1") << "another currency keeps its own";
    EXPECT_EQ(dialog->CurHistory.RowCount(), 2) << "the table read again";
    // The import must end the transaction it worked in, or later work of this session would run
    // inside it.
    EXPECT_FALSE(Session->Transaction()->Active());
}

TEST_F(TLedgerCardsTest, ARegionIsNeverOfferedAsItsOwnBook) {
    // Three books, with the second under the first and the third on its own. The ids lie close to
    // the top of a signed 32-bit integer, 2147483647, but still fit.
    Exec("insert into \"Regions\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
         "(2147483000, 'المنطقة الوسطى', '1', true, null), (2147483001, 'الرياض وضواحيها', '11', true, 2147483000), "
         "(2147483002, 'المنطقة الشرقية', '2', true, null)");
    auto* card = Open<TRegionsCardForm>(2147483000);
    ASSERT_EQ(card->ID(), 2147483000);
    // The region has no parent stored, and the edit then shows the region itself. That is what it
    // displays, not what it offers, as the next check shows.
    EXPECT_EQ(card->RgnParentEdit.Element, 2147483000);
    EXPECT_EQ(Offered(card->RgnParentEdit), std::vector<Int64>{2147483002}) << "neither itself nor a book under it";
    // The same card moves to another region, so the look-up has to leave out the current record
    // and not the one the card was opened with. Nothing lies under this one, so only its own key
    // is missing.
    card->SetID(2147483002);
    prmdbformtest::Drain();
    EXPECT_EQ(Offered(card->RgnParentEdit), (std::vector<Int64>{2147483000, 2147483001}));

    auto* branches = Open<TBranchesCardForm>();
    branches->New();
    prmdbformtest::Drain();
    branches->NameEdit.SetText("فرع جدة");
    branches->BrnCodeEdit.SetText("7");
    branches->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(branches->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    // A branch saved without choosing a parent shows itself there, as a region does.
    EXPECT_EQ(branches->BrnParentEdit.Element, branches->ID());
}

TEST_F(TLedgerCardsTest, AnAmountTypedInTheRatesScreenConvertsAtOnce) {
    auto* rates = Open<TCurRatesForm>();
    rates->Show();
    prmdbformtest::Drain();
    ASSERT_GT(rates->CurRatesGrid.RowCount(), 0) << "the rates are read when the screen opens";
    rates->CurEdit.SetData(2);
    prmdbformtest::Drain();
    EXPECT_EQ(rates->CurRatesGrid.Cur(), 2);
    // What 100 dollars are worth in riyals, once the typing stops.
    const auto worth = [rates]() -> std::string {
        TvqaCurRatesGrid& grid = rates->CurRatesGrid;
        // Rows are matched by their tag and by the target's name, so the test does not depend on
        // the order of the grid.
        for (Integer row = 0; row < grid.RowCount(); ++row)
            if (grid.Columns()->GetRowsTag(row) == 2 && grid.ToCurCol->GetText(row).find("ريال") != std::string::npos)
                return grid.ValueCol->GetText(row);
        return "<no row>";
    };
    rates->ValueEdit.SetFocus();
    rates->ValueEdit.SetText("100");
    QElapsedTimer waiting;
    waiting.start();
    // The amount reaches the grid some time after the text is set, so messages are processed until
    // it does. After five seconds the loop gives up and the check below fails instead of hanging.
    while (rates->CurRatesGrid.Value() == Currency() && waiting.elapsed() < 5000)
        Application()->ProcessMessages();
    EXPECT_EQ(rates->CurRatesGrid.Value(), Currency(100));
    // 100 × 3.75 = 375, so the conversion uses the currency's main rate; the buying rate would
    // give 374 and the selling rate 376.
    EXPECT_EQ(worth(), "375");
}

TEST_F(TLedgerCardsTest, TheDescriptorGroupsTableStoresOnOKOnly) {
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(40, 'الذمم المدينة', '12', true), (41, 'الصناديق', '13', true)");
    Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\") values (5, 'واصفات العناوين'), (6, 'واصفات الصناديق')");
    // One stored pair, account 40 with group 5, is the state that "Close" must leave as it is.
    Session->WriteRegistryItems("ElmDscGroups", 0, {{"40", "5"}});
    const auto stored = [this] {
        return Sql("select string_agg(\"RegName\" || '=' || \"RegValue\", ' ' order by \"RegName\") from "
                   "\"Registry\" where \"RegGuid\" = 'ElmDscGroups'");
    };
    // Cancel goes first because both passes share the stored pairs: after "OK" has added 41=6, the
    // cancelled pass could no longer expect 40=5 alone.
    for (const Integer result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        std::size_t rows = 0;
        bool enterStays = false;
        vqetest::OnDialog<TAccDcgTableForm>([&](TAccDcgTableForm& vForm) {
            rows = static_cast<std::size_t>(vForm.AccDscGroupsGrid.RowCount());
            enterStays = vForm.OKBtn() != nullptr && !vForm.OKBtn()->Default();
            // Row 0 holds the stored pair, so row 1 is the one after it, where a new pair is
            // typed. The row count was taken before this and is therefore 1.
            vForm.AccDscGroupsGrid.SetActiveRow(1);
            vForm.AccDscGroupsGrid.AccountCol->SetDataInfo(41, "الصناديق");
            vForm.AccDscGroupsGrid.DscGroupCol->SetDataInfo(6, "واصفات الصناديق");
            if (result == mrOk)
                vForm.OKBtn()->Click();
            else
                vForm.CloseBtn()->Click();
        });
        auto* form = TprmForm::CreateModal<TAccDcgTableForm>();
        form->UpdateParams(SessionParams());
        EXPECT_EQ(form->ShowModal(), result);
        EXPECT_EQ(rows, 1u);
        EXPECT_TRUE(enterStays) << "Enter stays in the grid";
        EXPECT_EQ(stored(), result == mrOk ? "40=5 41=6" : "40=5");
        // The form is still there after ShowModal returns, so each pass frees its own before the
        // next one creates another.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

TEST_F(TLedgerCardsTest, TheCurrencyCardIsPicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives until the end of the pass, and the forms are opened after it so that they are
        // built in its language.
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        auto* card = Open<TCurrenciesCardForm>(2);
        card->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(card->UseRightToLeftAlignment(), arabic);
        EXPECT_EQ(card->NameEdit.Text(), "دولار أمريكي");
        vqetest::SavePicture(card->Grab(), pictures, std::string("ledger-currenciescard-") + (arabic ? "rtl" : "ltr") +
                                                         ".png");
        // The casts give the list a single element type. All three cards are opened before the
        // loop starts, and each is shown and pictured in turn.
        for (TCustomForm* other : {static_cast<TCustomForm*>(Open<TBranchesCardForm>()),
                                   static_cast<TCustomForm*>(Open<TRegionsCardForm>()),
                                   static_cast<TCustomForm*>(Open<TMembershipsCardForm>())}) {
            other->Show();
            prmdbformtest::Drain();
            vqetest::SavePicture(other->Grab(), pictures,
                                 "ledger-" + other->Name() + "-" + (arabic ? "rtl" : "ltr") + ".png");
        }
        // Freeing a form takes it out of the list and moves the others down, so the first is freed
        // until none is left; counting an index upwards would skip some. This happens while the
        // pass's language is still set.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
