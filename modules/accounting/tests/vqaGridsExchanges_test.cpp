// The cross-rates grid and the currency exchange list on a firm database of
// the test PostgreSQL: which pairs the rates grid lists and the value of an
// amount in each; the list's pages of 120 newest first with the more-rows
// row, its filter and colours; the delete asked first and taking the
// exchange's voucher with it; a new exchange of one currency on both sides
// refused without a word; a user without the desk's rights refused new,
// edit (the double click too) and delete.
#include "modules/accounting/grids/vqaGridsExchanges.h"

#include "modules/accounting/dialogs/EditCurExhange.h"

#include "modules/accounting/kinds/vqaClassesCurExchanges.h"

#include "modules/accounting/tests/vqaExchangesTesting.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vqatest::cCxKind;

class vqaGridsExchangesTest : public vqatest::TExchangesTest {
protected:
    template <class TGrid> std::unique_ptr<TGrid> MakeGrid() { return rtl::New<TGrid>(); }
    // "from>to" of every row, in order.
    static std::vector<std::string> Pairs(TvqaCurRatesGrid& vGrid) {
        std::vector<std::string> pairs;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            vGrid.SetActiveRow(row);
            pairs.push_back(std::to_string(vGrid.FromCurCol->AsData()) + ">" +
                            std::to_string(vGrid.ToCurCol->AsData()));
        }
        return pairs;
    }
    static TManagedParams Filter(const std::string& vText) {
        return TManagedParams({"CexgMuniment", "Text"}, std::vector<std::string>{std::to_string(cCxKind), vText});
    }
    // An exchange of 100 dollars at 3.75 for riyals written with its voucher; its UID.
    std::string WriteExchange() {
        TCurExchangesRec rec;
        rec.Muniment = cCxKind;
        rec.Direction = 1;
        rec.Date = TDateTime(46113);
        rec.Account = 60;
        rec.BuyCur = 2;
        rec.BuyEqu = 3.75;
        rec.BuyValue = vqatest::Money("100");
        rec.SaleCur = 1;
        rec.SaleEqu = 1;
        rec.SaleValue = vqatest::Money("375");
        return TCurExchangesRecHelper::Write(rec, *Session->Transaction());
    }
};

TEST_F(vqaGridsExchangesTest, TheRatesGridListsThePairsOfTheChosenCurrency) {
    // A currency of id 0 stands for "any" on the to-side.
    Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (0, 'عام', 1)");
    auto grid = MakeGrid<TvqaCurRatesGrid>();
    grid->SetCur(0);
    EXPECT_EQ(grid->RowCount(), 12) << "every pair of different currencies";
    for (const std::string& pair : Pairs(*grid))
        EXPECT_NE(pair.substr(0, pair.find('>')), pair.substr(pair.find('>') + 1)) << pair;
    grid->SetCur(2);
    EXPECT_EQ(Pairs(*grid), (std::vector<std::string>{"1>0", "2>0", "2>1", "2>3", "3>0"}))
        << "the dollar's rows and those into currency 0";
    grid->SetValue(vqatest::Money("100"));
    const std::vector<std::string> pairs = Pairs(*grid);
    const auto row = static_cast<Integer>(std::find(pairs.begin(), pairs.end(), "2>1") - pairs.begin());
    grid->SetActiveRow(row);
    EXPECT_DOUBLE_EQ(grid->ConvCol->AsDouble(), 3.75);
    EXPECT_DOUBLE_EQ(grid->ValueCol->AsDouble(), 375) << "100 at a factor of 3.75";
}

TEST_F(vqaGridsExchangesTest, TheListShowsPagesOf120NewestFirstWithAMoreRowsRow) {
    const struct {
        Integer Count, Rows;
        bool Marker;
    } cases[] = {{250, 121, true}, {120, 121, true}, {119, 119, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        Exec("delete from \"CurExchanges\"");
        AddExchanges(c.Count);
        auto grid = MakeGrid<TvqaCurExchangesGrid>();
        grid->SetMuniment(cCxKind);
        grid->Load(Filter(""));
        ASSERT_EQ(grid->RowCount(), c.Rows);
        const TprmRow* last = grid->Columns()->GetRows(grid->RowCount() - 1);
        EXPECT_EQ(last->Tag() == prmLoadMoreTag, c.Marker);
        if (c.Marker) {
            EXPECT_EQ(last->Color(), vqaGridsExchanges::MoreRowsColor);
            EXPECT_EQ(grid->RowUID(grid->RowCount() - 1), "") << "the marker is no exchange";
        }
        grid->SetActiveRow(0);
        EXPECT_EQ(grid->NoteCol->AsString(), "دفعة " + std::to_string(c.Count)) << "the newest first";
        EXPECT_EQ(grid->BuyValueCol->AsCurrency(), vqatest::Money(std::to_string(c.Count).c_str()));
        EXPECT_EQ(grid->Columns()->GetRows(0)->Color(), TColor(12776898)) << "a buy is light green";
        EXPECT_FALSE(grid->RowUID(0).empty());
    }
    // The next page follows the first in place of its marker.
    auto grid = MakeGrid<TvqaCurExchangesGrid>();
    Exec("delete from \"CurExchanges\"");
    AddExchanges(250);
    grid->SetMuniment(cCxKind);
    grid->Load(Filter(""));
    EXPECT_EQ(grid->LoadNext(), 120);
    EXPECT_EQ(grid->RowCount(), 241);
    EXPECT_EQ(grid->LoadNext(), 10);
    EXPECT_EQ(grid->RowCount(), 250);
    grid->SetActiveRow(249);
    EXPECT_EQ(grid->NoteCol->AsString(), "دفعة 1");
    // The filter keeps the rows whose note, document or account name holds the text.
    grid->Load(Filter("دفعة 25"));
    EXPECT_EQ(grid->RowCount(), 2) << "250 and 25";
}

TEST_F(vqaGridsExchangesTest, DeletingAsksFirstAndTakesTheVoucherWithTheExchange) {
    const std::string uid = WriteExchange();
    ASSERT_NE(VoucherLines(uid), "");
    auto grid = MakeGrid<TvqaCurExchangesGrid>();
    grid->SetMuniment(cCxKind);
    grid->SetSeedName("CurExchange");
    grid->Load(Filter(""));
    ASSERT_EQ(grid->RowCount(), 1);
    grid->SetCurRow(0);
    Boxer->Answer = false;
    EXPECT_FALSE(grid->DeleteCurrent());
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], prmLangs::_(std::string(vqaGridsExchanges::MsgDeleteSelected)));
    EXPECT_EQ(grid->RowCount(), 1) << "no leaves the list";
    EXPECT_EQ(Sql("select count(*) from \"CurExchanges\""), "1");
    Boxer->Answer = true;
    EXPECT_TRUE(grid->DeleteCurrent());
    EXPECT_EQ(grid->RowCount(), 0);
    EXPECT_EQ(Sql("select count(*) from \"CurExchanges\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouRefUID\" = " + prmSQL::SQLStr(uid).str()), "0")
        << "the voucher went with it";
}

TEST_F(vqaGridsExchangesTest, ANewExchangeOfOneCurrencyOrWithoutAKindOpensNothing) {
    auto grid = MakeGrid<TvqaCurExchangesGrid>();
    grid->SetMuniment(cCxKind);
    EXPECT_FALSE(grid->NewCurExchange(1, 2, 2));
    EXPECT_FALSE(grid->NewCurExchange()) << "0 on both sides";
    grid->SetMuniment(0);
    EXPECT_FALSE(grid->NewCurExchange(1, 2, 1));
    EXPECT_FALSE(grid->EditCurrent()) << "no current exchange";
    EXPECT_FALSE(grid->DeleteCurrent());
    EXPECT_EQ(Application()->FormCount(), 0) << "no dialog";
    EXPECT_TRUE(Boxer->Messages.empty()) << "no message";
}

TEST_F(vqaGridsExchangesTest, TheListAsksTheDesksRightsOfTheLoggedInUser) {
    // The teller may add exchanges at the desk, neither change nor delete
    // them; the keeper may change and delete; the clerk holds "Update" and
    // "Delete" in general but not for the desk.
    const auto addUser = [&](const std::string& vLogin, const std::string& vRules) {
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('أمين صندوق الصرافة " +
             vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw-" + vLogin) + "', '" +
             vRules + "')");
    };
    addUser("teller", R"([{"Name":"CurExchange.Insert","Security":2}])");
    addUser("keeper", R"([{"Name":"CurExchange.Update","Security":2},{"Name":"CurExchange.Delete","Security":2}])");
    addUser("clerk", R"([{"Name":"Update","Security":2},{"Name":"Delete","Security":2}])");
    const std::string uid = WriteExchange();
    const struct {
        const char* Login;
        bool Insert, Update, Delete;
    } cases[] = {{"teller", true, false, false}, {"clerk", false, false, false}, {"keeper", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login);
        ASSERT_TRUE(Session->Disconnect());
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(c.Login);
        params->GetParam("Password")->SetAsString(std::string("pw-") + c.Login);
        ASSERT_TRUE(Session->Connect(params));
        ASSERT_FALSE(Session->GetLoginUser()->IsAdmin);
        Boxer->Messages.clear();
        Boxer->Answer = false;
        auto grid = MakeGrid<TvqaCurExchangesGrid>();
        grid->SetMuniment(cCxKind);
        grid->SetSeedName("CurExchange");
        grid->Load(Filter(""));
        ASSERT_EQ(grid->RowCount(), 1);
        grid->SetCurRow(0);

        // A new exchange opens the editor only with "Insert" (closed unsaved here).
        bool opened = false;
        std::string shownUID;
        // Closes an editor that opens, unsaved, and tells which exchange it showed;
        // when none opens it runs at the next drain and finds nothing.
        const auto closeEditor = [&] {
            opened = false;
            shownUID.clear();
            TThread::Queue([&] {
                if (auto* editor = vqetest::ShownDialog<TEditCurExhangeForm>()) {
                    opened = true;
                    shownUID = editor->UID();
                    editor->SetModalResult(mrCancel);
                }
            });
        };
        closeEditor();
        EXPECT_FALSE(grid->NewCurExchange(1, 2, 1));
        prmdbformtest::Drain();
        EXPECT_EQ(opened, c.Insert);

        // The edit, by command and by double click, opens it only with "Update".
        for (int click = 0; click < 2; ++click) {
            closeEditor();
            if (click == 0)
                EXPECT_FALSE(grid->EditCurrent());
            else
                grid->DblClick();
            prmdbformtest::Drain();
            EXPECT_EQ(opened, c.Update) << (click == 0 ? "the command" : "the double click");
            if (c.Update) EXPECT_EQ(shownUID, uid);
        }

        // The delete asks only with "Delete"; refused, nothing goes.
        EXPECT_FALSE(grid->DeleteCurrent());
        EXPECT_EQ(Boxer->Messages.size(), c.Delete ? 1u : 0u);
        EXPECT_EQ(Sql("select count(*) from \"CurExchanges\""), "1");
        EXPECT_NE(VoucherLines(uid), "");
        EXPECT_EQ(Application()->FormCount(), 0) << "every editor was closed";
    }
    // The keeper, answering yes, deletes the exchange and its voucher.
    Boxer->Answer = true;
    auto grid = MakeGrid<TvqaCurExchangesGrid>();
    grid->SetMuniment(cCxKind);
    grid->SetSeedName("CurExchange");
    grid->Load(Filter(""));
    grid->SetCurRow(0);
    EXPECT_TRUE(grid->DeleteCurrent());
    EXPECT_EQ(Sql("select count(*) from \"CurExchanges\""), "0");
    EXPECT_EQ(VoucherLines(uid), "");
}

} // namespace
