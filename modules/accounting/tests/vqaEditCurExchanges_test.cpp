// The currency exchange editor and the currency rates dialog on a firm
// database of the test PostgreSQL: what opens and what does not, the
// proposed currencies and rates of a new exchange, the two sides kept equal,
// the exchange and its balanced voucher written on OK, values of 0 refused,
// the rates dialog writing history only for changed currencies, and both
// dialogs pictured in either reading direction.
#include "modules/accounting/dialogs/EditCurExhange.h"
#include "modules/accounting/dialogs/vqaEditCurExchanges.h"
#include "modules/accounting/agent/vqaUtils.h"

#include "modules/accounting/tests/vqaAddNewTesting.h"
#include "modules/accounting/tests/vqaExchangesTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "framework/engines/prmLangs.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>

namespace {

using vqatest::cCxKind;

class vqaEditCurExchangesTest : public vqatest::TExchangesTest {
protected:
    // The preset parameters of a new exchange of the kind.
    static TManagedParams NewExchange(Integer vDirection, Integer vBuyCur, Integer vSaleCur) {
        return TManagedParams({"CexgMuniment", "CexgDirection", "CexgBuyCur", "CexgSaleCur", "SeedName"},
                              std::vector<std::string>{std::to_string(cCxKind), std::to_string(vDirection),
                                                       std::to_string(vBuyCur), std::to_string(vSaleCur),
                                                       "CurExchange"});
    }
    // Cancels the shown exchange dialog once it has refused its OK: the
    // refusal reported and the dialog back from its close (no result
    // pending), looked at every millisecond. A step after a set time could
    // cancel the dialog before its OK was checked, when the check takes
    // longer under load. (A queued call that queues itself again would keep
    // the loop from ever returning to the dialog's close.)
    void CancelOnceRefused(bool& vStayed) {
        QTimer::singleShot(1, QCoreApplication::instance(), [this, &vStayed] {
            TEditCurExhangeForm* form = vqetest::ShownDialog<TEditCurExhangeForm>();
            if (form != nullptr && (Refusals.empty() || form->ModalResult() != mrNone)) {
                CancelOnceRefused(vStayed);
                return;
            }
            ASSERT_NE(form, nullptr) << "the dialog closed on its OK";
            vStayed = true;
            form->CancelBtn.Click();
        });
    }
};

TEST_F(vqaEditCurExchangesTest, NothingOpensWithoutAnExchangeOrAKind) {
    EXPECT_FALSE(EditCurExhange::DoEditCurExchange("{00000000-0000-0000-0000-000000000000}", "CurExchange"));
    EXPECT_FALSE(EditCurExhange::DoEditCurExchange("", "CurExchange"));
    TManagedParams noKind = NewExchange(1, 2, 1);
    noKind.Force("CexgMuniment").SetAsInteger(0);
    EXPECT_FALSE(EditCurExhange::DoEditCurExchange(noKind));
    EXPECT_EQ(Application()->FormCount(), 0) << "no dialog";
}

TEST_F(vqaEditCurExchangesTest, ANewExchangeTakesThePresetCurrenciesAndTheirPrices) {
    const struct {
        Integer Direction, Buy, Sale;
        double BuyEqu, SaleEqu;
    } cases[] = {
        {1, 2, 1, 3.74, 1},  // the dollar's buy price, the riyal's rate (no sale price)
        {-1, 1, 2, 1, 3.76}, // the dollar's sale price
        {1, 3, 0, 4.1, 0},   // the euro has no price: its rate; no sold currency: rate 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Buy) + "/" + std::to_string(c.Sale));
        vqetest::OnDialog<TEditCurExhangeForm>([&](TEditCurExhangeForm& Form) {
            EXPECT_EQ(Form.BuyCurEdit.Data(), c.Buy);
            EXPECT_EQ(Form.SaleCurEdit.Data(), c.Sale);
            EXPECT_DOUBLE_EQ(Form.BuyEquEdit.AsDouble(), c.BuyEqu);
            EXPECT_DOUBLE_EQ(Form.SaleEquEdit.AsDouble(), c.SaleEqu);
            if (c.Sale == 0) EXPECT_EQ(Form.SaleCurEdit.Text(), "") << "no currency shown";
            EXPECT_EQ(Form.AccEdit.Data(), 60) << "the kind's account";
            EXPECT_EQ(Form.LocalValueLbl.LabelColor(), vqaUtils::vqaDirectionColor(c.Direction));
            Form.CancelBtn.Click();
        });
        TManagedParams params = NewExchange(c.Direction, c.Buy, c.Sale);
        EXPECT_FALSE(EditCurExhange::DoEditCurExchange(params));
        prmdbformtest::Drain();
    }
    EXPECT_EQ(Exchanges(), "");
}

TEST_F(vqaEditCurExchangesTest, TheSidesFollowEachOtherAndTheOtherCurrency) {
    vqetest::OnDialog<TEditCurExhangeForm>([&](TEditCurExhangeForm& Form) {
        // No sold currency: its rate 0 makes the sold value 0.
        Form.BuyValueEdit.SetText("100");
        EXPECT_EQ(Form.SaleValueEdit.AsCurrency(), Currency());
        // The bought currency itself, or one that does not exist, changes nothing.
        Form.ChangeCur(3);
        EXPECT_EQ(Form.SaleCurEdit.Data(), 0);
        Form.ChangeCur(99);
        EXPECT_EQ(Form.SaleCurEdit.Data(), 0);
        // The riyal: its rate (no sale price), the sold value at once.
        Form.BuyEquEdit.SetText("3.75");
        Form.ChangeCur(1);
        EXPECT_EQ(Form.SaleCurEdit.Data(), 1);
        EXPECT_DOUBLE_EQ(Form.SaleEquEdit.AsDouble(), 1);
        EXPECT_EQ(Form.SaleValueEdit.AsCurrency(), vqatest::Money("375"));
        // Either side moves the other.
        Form.SaleValueEdit.SetText("750");
        EXPECT_EQ(Form.BuyValueEdit.AsCurrency(), vqatest::Money("200"));
        EXPECT_NE(Form.LocalValueLbl.Text().find("200"), std::string::npos) << Form.LocalValueLbl.Text();
        EXPECT_NE(Form.LocalValueLbl.Text().find("يورو"), std::string::npos) << "the bought currency";
        Form.CancelBtn.Click();
    });
    TManagedParams params = NewExchange(1, 3, 0);
    EXPECT_FALSE(EditCurExhange::DoEditCurExchange(params));
}

TEST_F(vqaEditCurExchangesTest, OKWritesTheExchangeAndItsBalancedVoucher) {
    vqetest::OnDialog<TEditCurExhangeForm>([&](TEditCurExhangeForm& Form) {
        Form.BuyEquEdit.SetText("3.75");
        Form.BuyValueEdit.SetText("100");
        EXPECT_EQ(Form.SaleValueEdit.AsCurrency(), vqatest::Money("375"));
        Form.DocEdit.SetText("إيصال 7");
        Form.OKBtn.Click();
    });
    TManagedParams params = NewExchange(1, 2, 1);
    ASSERT_TRUE(EditCurExhange::DoEditCurExchange(params)) << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Exchanges(), "1:2/3.75/100.0000:1/1/375.0000");
    const std::string uid = Sql("select \"CexgUID\" from \"CurExchanges\"");
    EXPECT_EQ(VoucherLines(uid), "60:100.0000/0.0000:375.0000/0.0000 60:0.0000/375.0000:0.0000/375.0000");

    // Opened again by its UID it shows what was stored; OK rewrites the same voucher.
    vqetest::OnDialog<TEditCurExhangeForm>([&](TEditCurExhangeForm& Form) {
        EXPECT_EQ(Form.UID(), uid);
        EXPECT_EQ(Form.BuyValueEdit.AsCurrency(), vqatest::Money("100"));
        EXPECT_EQ(Form.DocEdit.Text(), "إيصال 7");
        Form.BuyValueEdit.SetText("200");
        Form.OKBtn.Click();
    });
    ASSERT_TRUE(EditCurExhange::DoEditCurExchange(uid, "CurExchange")) << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Exchanges(), "1:2/3.75/200.0000:1/1/750.0000");
    EXPECT_EQ(VoucherLines(uid), "60:200.0000/0.0000:750.0000/0.0000 60:0.0000/750.0000:0.0000/750.0000");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "1");
}

TEST_F(vqaEditCurExchangesTest, ValuesAndRatesOfZeroNeverReachTheWriter) {
    const struct {
        const char* BuyValue;
        const char* BuyEqu;
    } cases[] = {{"0", "3.75"}, {"100", "0"}, {"-100", "3.75"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.BuyValue) + " at " + c.BuyEqu);
        Refusals.clear();
        bool stayed = false;
        vqetest::OnDialog<TEditCurExhangeForm>([&](TEditCurExhangeForm& Form) {
            Form.BuyEquEdit.SetText(c.BuyEqu);
            Form.BuyValueEdit.SetText(c.BuyValue);
            CancelOnceRefused(stayed);
            Form.OKBtn.Click();
        });
        TManagedParams params = NewExchange(1, 2, 1);
        EXPECT_FALSE(EditCurExhange::DoEditCurExchange(params));
        prmdbformtest::Drain();
        EXPECT_TRUE(stayed) << "the dialog stayed open";
        const std::string refusal = prmLangs::_(std::string(EditCurExhange::MsgNotPositive));
        EXPECT_TRUE(std::any_of(Refusals.begin(), Refusals.end(), [&](const std::string& vText) {
            return vText.find(refusal) != std::string::npos;
        })) << ::testing::PrintToString(Refusals);
    }
    EXPECT_EQ(Exchanges(), "");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

TEST_F(vqaEditCurExchangesTest, TheRatesDialogWritesHistoryOnlyForChangedCurrencies) {
    const std::string before = Sql("select count(*) from \"CurHistory\"");
    vqetest::OnDialog<TvqaEditCurExchangesForm>([&](TvqaEditCurExchangesForm& Form) {
        ASSERT_EQ(Form.CurGrid.RowCount(), 3);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqaEditCurExchanges::DoEditCurExchanges());
    EXPECT_EQ(Sql("select count(*) from \"CurHistory\""), before) << "nothing changed, nothing written";

    vqetest::OnDialog<TvqaEditCurExchangesForm>([&](TvqaEditCurExchangesForm& Form) {
        Form.CurGrid.SetActiveRow(1);
        EXPECT_EQ(Form.CurGrid.CurCol->AsData(), 2);
        Form.CurGrid.EquCol->SetAsDouble(3.8);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqaEditCurExchanges::DoEditCurExchanges());
    EXPECT_EQ(Sql("select string_agg(\"CrhCur\" || ':' || \"CrhEqu\" || '/' || \"CrhBuy\" || '/' || \"CrhSale\", ' ') "
                  "from \"CurHistory\""),
              "2:3.8/3.74/3.76");

    vqetest::OnDialog<TvqaEditCurExchangesForm>([&](TvqaEditCurExchangesForm& Form) {
        Form.CurGrid.SetActiveRow(0);
        Form.CurGrid.EquCol->SetAsDouble(2);
        Form.Close();
    });
    EXPECT_FALSE(vqaEditCurExchanges::DoEditCurExchanges());
    EXPECT_EQ(Sql("select count(*) from \"CurHistory\""), "1") << "closed, nothing saved";
}

TEST_F(vqaEditCurExchangesTest, BothDialogsArePicturedInBothReadingDirections) {
    kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const vqatest::TDialogLanguage store(language);
        const bool rtl = std::string(language) == "Arabic";
        const std::string suffix = rtl ? "rtl" : "ltr";
        vqetest::OnDialog<TEditCurExhangeForm>([&](TEditCurExhangeForm& Form) {
            EXPECT_EQ(Form.BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
            Form.BuyEquEdit.SetText("3.75");
            Form.BuyValueEdit.SetText("100");
            prmdbformtest::Drain();
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures,
                                 "ledger-editcurexchange-" + suffix + ".png");
            vqetest::ExpectShownCaption(Form);
            Form.CancelBtn.Click();
        });
        TManagedParams params = NewExchange(1, 2, 1);
        EXPECT_FALSE(EditCurExhange::DoEditCurExchange(params));
        prmdbformtest::Drain();
        vqetest::OnDialog<TvqaEditCurExchangesForm>([&](TvqaEditCurExchangesForm& Form) {
            EXPECT_EQ(Form.BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
            prmdbformtest::Drain();
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures, "ledger-curexchanges-" + suffix + ".png");
            vqetest::ExpectShownCaption(Form);
            Form.Close();
        });
        EXPECT_FALSE(vqaEditCurExchanges::DoEditCurExchanges());
        prmdbformtest::Drain();
    }
}

} // namespace
