// The medical bill card on a firm of the test PostgreSQL: a new bill
// prepared from its service (the class's tax rate, the larger discount rate
// fixed on the card), the amounts following what is typed, the bill written
// as the card shows it and posted, the print of a new bill only, the states
// of a written bill, a bill of a locked journal shown and not changed, and
// the card pictured in both reading directions.

#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"
#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace medtest;

// A report seed of a given name that counts its runs.
class TmbcStandInReport : public TSeedItem {
public:
    // The counter belongs to the caller and is held by pointer, so it has to outlive each run of
    // the report.
    TmbcStandInReport(const std::string& vName, Integer* vRuns) : TSeedItem(vName), FRuns(vRuns) {}
    std::string ClassName() const override { return "TmbcStandInReport"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& /*vParams*/, bool& vResult) override {
        ++*FRuns;
        vResult = true;
    }
    // A new instance shares the same counter. A run is therefore counted whether the listed seed
    // or an instance made from it executes.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TmbcStandInReport>(Name(), FRuns); }

private:
    Integer* FRuns;
};

// The order of the members matters: they are built as declared, so the folders exist before the
// start language is set and before the constructor's body loads from Dir. On the way out the
// languages are finalized first, while Dir is still there.
struct TmbcLanguage {
    explicit TmbcLanguage(const char* vLanguage) : Start(vLanguage) {
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    }
    ~TmbcLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
    vqetest::TStartLanguage Start;
};

class TmedBillsCardTest : public TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns only from that function, so it
        // is tested here before Firm is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // A crown of 150 in class "VAT 15" for the dental clinic; two bill states.
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                  "\"SrvDiscountRate\", \"SrvPrice\", \"SrvClass\") values (101, 'تاج زيركون', 40, 1, 0, 150, 150)");
        // The service is one id, 101, over three tables: the general row, its medical row and the
        // row that gives it tax class 1. The tests expect that class and its 15 % on the card.
        Firm->Run("insert into \"MedServices\" (\"MdsvID\") values (101)");
        Firm->Run("insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (101, 1)");
        // The organ that NewBill passes, so the card should come up with 636 chosen.
        Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (636, 'الرحى المؤقتة')");
        // The two states appear as links on the card of a written bill, and state 2 is the one
        // clicked there.
        Firm->Run("insert into \"MedStates\" (\"MdstID\", \"MdstName\") values (1, 'قيد التنفيذ'), (2, 'منجزة')");
    }
    void TearDown() override {
        // A test that stopped early can leave forms behind. They are freed, and what is pending is
        // drained, before the base TearDown runs. The first form is taken each time because the
        // list shrinks with each one freed.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TmedVisitTest::TearDown();
    }
    void ListStandInReport() {
        TSeedItems& seeds = *Session->Capsules();
        // Runs from the end, so a deletion does not shift the items still to be looked at. Every
        // seed of that name goes, which leaves the counting one as the only report a print can
        // find.
        for (Int64 i = seeds.Count() - 1; i >= 0; --i)
            if (seeds.Items(i)->Name() == "repmedServices") seeds.Delete(i);
        seeds.AddNew(rtl::New<TmbcStandInReport>("repmedServices", &Prints));
    }
    // Runs the card modally, so the test must set its OnDialog handler first; the handler is what
    // closes the dialog. The result is true after OK and false after a cancel.
    static bool NewBill(Integer vService, bool vAutoPrint) {
        return medBillsCard::DoNewmedBill(kEntryBillKind, 0, 0, vService, kFatima, kDentist, kDentalClinic, 636,
                                          vAutoPrint, prmClasses::MakeParams());
    }
    // "pretotal|discount|tax|total|price" of the bill.
    std::string Amounts(Int64 vBill) {
        // The columns come back with four decimals, as in "300.0000". concat_ws leaves out nulls,
        // so an amount that was not written shows up as a missing part and not as an empty one.
        return Sql("select concat_ws('|', \"SbilPreTotal\", \"SbilDiscount\", \"SbilTax\", \"SbilTotal\", "
                   "\"SbilPrice\") from \"SrvBills\" where \"SbilID\" = " +
                   Id(vBill));
    }
    // Takes the highest id as the newest bill, and 0 for an empty table, which the tests check
    // before they use the id.
    Int64 LastBill() {
        const std::string id = Sql("select coalesce(max(\"SbilID\"), 0) from \"SrvBills\"");
        return std::stoll(id);
    }
    // Text without trailing zeros, so a card value reads "40.5" where the same value from the
    // database reads "40.5000".
    static std::string Text(const TprmNumberEdit& vEdit) { return rtl::CurrToStr(vEdit.AsCurrency()); }

    Integer Prints = 0;
};

} // namespace

// Quantity 2, price 150, discount rate 10 and the class's 15 %: 300, 30,
// 40.5, 310.5, written so and posted on the patient; a discount of 25 typed
// on 200 sets the rate 12.5; a total of 100 typed over 3 gives the price
// 33.3333 and is written as 100.
TEST_F(TmedBillsCardTest, TheAmountsFollowWhatIsTypedAndTheBillIsWrittenAsTheCardShowsIt) {
    (void)LogIn();
    // Filled inside the dialog handlers and compared after the call returns, as the form is only
    // at hand within the handler.
    std::vector<std::string> prepared, first, discount, typed;
    bool discountsFree = false;
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        // Read before anything is typed: quantity 1, the service's price 150, the 15 % of its
        // class, the organ passed in and class 1.
        prepared = {Text(vForm.QntEdit), Text(vForm.PriceEdit), Text(vForm.TaxRateEdit),
                    std::to_string(vForm.OrgansEdit.Data()), std::to_string(vForm.MatClassesEdit.Data())};
        discountsFree = vForm.DiscountRateEdit.Enabled() && vForm.DiscountEdit.Enabled();
        // The sum becomes 2 * 150 = 300. The rate of 10 then takes off 30, the tax is 15 % of the
        // remaining 270 = 40.5, and the total is 270 + 40.5 = 310.5.
        vForm.QntEdit.SetText("2");
        vForm.DiscountRateEdit.SetText("10");
        first = {Text(vForm.PreTotalEdit), Text(vForm.DiscountEdit), Text(vForm.TaxEdit), Text(vForm.TotalEdit)};
        vForm.SetModalResult(mrOk);
    });
    ASSERT_TRUE(NewBill(101, false));
    EXPECT_EQ(prepared, (std::vector<std::string>{"1", "150", "15", "636", "1"}));
    EXPECT_TRUE(discountsFree) << "neither the patient nor the service has a rate";
    EXPECT_EQ(first, (std::vector<std::string>{"300", "30", "40.5", "310.5"}));
    const Int64 bill = LastBill();
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Amounts(bill), "300.0000|30.0000|40.5000|310.5000|150.0000");
    EXPECT_EQ(Sql("select concat_ws('|', \"MdblPatient\", \"MdblOrgan\", \"MdblMtsClass\") from \"MedBills\" where "
                  "\"MdblID\" = " + Id(bill)),
              "31|636|1");
    // Debit less credit over all voucher lines of the bill on account 31, the same number as the
    // patient. The cast fixes four decimals, so the text can be compared exactly.
    EXPECT_EQ(Sql("select (sum(\"ItmDebit\") - sum(\"ItmCredit\"))::numeric(19, 4) from \"VouItems\" i join "
                  "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " + Id(bill) +
                  " and i.\"ItmAccount\" = 31"),
              "310.5000")
        << "the patient carries the bill's total";

    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        vForm.QntEdit.SetText("2");
        vForm.PriceEdit.SetText("100");
        // The sum is 2 * 100 = 200 here, so a discount of 25 is 25 / 200 = 12.5 %.
        vForm.DiscountEdit.SetText("25");
        discount = {Text(vForm.DiscountRateEdit), Text(vForm.DiscountEdit)};
        // Takes the discount off again, so that the later tax is 15 % of the whole 100 and the
        // bill is written with a discount of 0.
        vForm.DiscountRateEdit.SetText("0");
        vForm.QntEdit.SetText("3");
        // Typed last, since a later change of quantity or price would work the sum out again. 100
        // / 3 is kept as 33.3333, and 3 * 33.3333 would give only 99.9999.
        vForm.PreTotalEdit.SetText("100");
        typed = {Text(vForm.PriceEdit), Text(vForm.PreTotalEdit), Text(vForm.TaxEdit), Text(vForm.TotalEdit)};
        vForm.SetModalResult(mrOk);
    });
    ASSERT_TRUE(NewBill(101, false));
    EXPECT_EQ(discount, (std::vector<std::string>{"12.5", "25"}));
    EXPECT_EQ(typed, (std::vector<std::string>{"33.3333", "100", "15", "115"}));
    EXPECT_EQ(Amounts(LastBill()), "100.0000|0.0000|15.0000|115.0000|33.3333") << "the typed total, not 99.9999";
}

// The patient's class taxes at 12.5 %, the service's at 15 %: the card, the
// bill and the patient's debit all take the service's class, as the writer does.
TEST_F(TmedBillsCardTest, TheCardShowsTheTotalTheWriterPostsWhenThePatientsClassDiffers) {
    // These rows go in before LogIn, so anything the session reads at its start already includes
    // the second tax and class.
    Firm->Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
              "\"MtxAccount\") values (22, 1, 'VAT2', 'ضريبة مخفضة', 12.5, 41)");
    Firm->Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (2, 'VAT 12.5')");
    Firm->Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (2, 22, 0)");
    // From here the patient has class 2 while the service stays in class 1, so the two choices
    // lead to different amounts.
    Firm->Run("update \"Patients\" set \"PntMtsClass\" = 2 where \"PntID\" = 31");
    (void)LogIn();
    std::vector<std::string> shown;
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        shown = {std::to_string(vForm.MatClassesEdit.Data()), Text(vForm.TaxRateEdit), Text(vForm.TaxEdit),
                 Text(vForm.TotalEdit)};
        vForm.SetModalResult(mrOk);
    });
    ASSERT_TRUE(NewBill(101, false));
    // 15 % of 150 is 22.5, which makes 172.5. The patient's class would have given 18.75 and
    // 168.75, so a wrong choice of class cannot pass unnoticed.
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "15", "22.5", "172.5"}));
    const Int64 bill = LastBill();
    ASSERT_NE(bill, 0);
    EXPECT_EQ(Amounts(bill), "150.0000|0.0000|22.5000|172.5000|150.0000");
    EXPECT_EQ(Sql("select \"MdblMtsClass\" from \"MedBills\" where \"MdblID\" = " + Id(bill)), "1");
    // The posting is checked apart from the bill's row, because the card and the voucher each work
    // with a tax class and could disagree.
    EXPECT_EQ(Sql("select (sum(\"ItmDebit\") - sum(\"ItmCredit\"))::numeric(19, 4) from \"VouItems\" i join "
                  "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " + Id(bill) +
                  " and i.\"ItmAccount\" = 31"),
              "172.5000")
        << "the patient is debited the card's total";
}

// The larger rate of the patient's and the service's is proposed and fixed;
// a new bill prints once with auto-print, without it only when its kind
// prints by itself; an edited bill never; bill 0 shows nothing; a state
// link adds one row and names the state; a locked journal's bill has no
// accept button and fixed amounts.
TEST_F(TmedBillsCardTest, RatesPrintsStatesAndALockedJournal) {
    (void)LogIn();
    // Needs the open session, whose seeds it changes, so it follows LogIn.
    ListStandInReport();
    // The two rates differ so that the expected 10 can only be the larger one: the patient's alone
    // would give 5 and a sum of both 15.
    Firm->Run("update \"Patients\" set \"PntDiscountRate\" = 5 where \"PntID\" = 31");
    Firm->Run("update \"Services\" set \"SrvDiscountRate\" = 10 where \"ElmID\" = 101");
    std::string rate;
    bool fixed = false;
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        rate = Text(vForm.DiscountRateEdit);
        // Both the rate and the amount must be closed, as a discount typed as an amount would
        // otherwise get round the fixed rate.
        fixed = !vForm.DiscountRateEdit.Enabled() && !vForm.DiscountEdit.Enabled();
        vForm.SetModalResult(mrOk);
    });
    ASSERT_TRUE(NewBill(101, true));
    EXPECT_EQ(rate, "10");
    EXPECT_TRUE(fixed);
    EXPECT_EQ(Prints, 1) << "auto-print: printed once";
    const Int64 bill = LastBill();

    // Saved with OK as before, so the counter staying at 1 comes from the missing auto-print and
    // not from a cancelled card.
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) { vForm.SetModalResult(mrOk); });
    ASSERT_TRUE(NewBill(101, false));
    EXPECT_EQ(Prints, 1) << "the kind does not print by itself";

    // No handler is set for this call because no dialog should open; the form count after it
    // confirms that.
    EXPECT_FALSE(medBillsCard::DoEditmedBill(0, kEntryBillKind, 0, prmClasses::MakeParams()));
    EXPECT_EQ(Application()->FormCount(), 0) << "nothing shown for bill 0";

    std::string state;
    std::vector<std::string> links;
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        EXPECT_EQ(vForm.ID(), bill);
        EXPECT_FALSE(vForm.Locked());
        vForm.SrvStateClick(2);
        // Read straight after the click and before OK, so the label must change while the card is
        // still open.
        state = vForm.srvStateLbl.Caption();
        // Links() also holds controls that are not links, which the cast filters out. The captions
        // go through the language lookup, so they are compared as the user reads them.
        for (TControl* control : vForm.Links())
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) links.push_back(prmLangs::_(link->Caption()));
        // Twice 150 at the fixed rate of 10 gives 300, 30, 40.5 and 310.5, which the written bill
        // is compared with below.
        vForm.QntEdit.SetText("2");
        vForm.SetModalResult(mrOk);
    });
    ASSERT_TRUE(medBillsCard::DoEditmedBill(bill, kEntryBillKind, 0, prmClasses::MakeParams()));
    EXPECT_EQ(Prints, 1) << "an edited bill is never printed";
    // string_agg joins every state row of the bill, so a plain "2" shows both the right state and
    // that the click added just one row.
    EXPECT_EQ(Sql("select string_agg(\"MbstState\"::text, ',') from \"MdblStates\" where \"MbstBill\" = " + Id(bill)),
              "2");
    EXPECT_EQ(state, "منجزة") << "the state's name as it is, no mark shown";
    EXPECT_EQ(links, (std::vector<std::string>{"المرفقات", "قيد التنفيذ", "منجزة"})) << "the attachments and both states";
    EXPECT_EQ(Amounts(bill), "300.0000|30.0000|40.5000|310.5000|150.0000") << "rewritten for two";

    // The journal is found through the bill and locked directly in the database, before the card
    // is opened again.
    Firm->Run("update \"Journals\" set \"JurIsLocked\" = true where \"JurID\" = (select \"SbilJournal\" from "
              "\"SrvBills\" where \"SbilID\" = " + Id(bill) + ")");
    bool locked = false, amountsFixed = false;
    vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
        locked = vForm.Locked();
        amountsFixed = !vForm.QntEdit.Enabled() && !vForm.PriceEdit.Enabled() && !vForm.PreTotalEdit.Enabled() &&
                       !vForm.DiscountEdit.Enabled();
        // Closed with cancel, so the call is expected to return false.
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(medBillsCard::DoEditmedBill(bill, kEntryBillKind, 0, prmClasses::MakeParams()));
    EXPECT_TRUE(locked);
    EXPECT_TRUE(amountsFixed);
}

TEST_F(TmedBillsCardTest, TheCardIsPicturedInBothReadingDirections) {
    (void)LogIn();
    // Made once outside the loop, so both pictures land in one folder; their -rtl and -ltr endings
    // keep them apart.
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives for one turn of the loop: its destructor finalizes the languages before the next
        // turn loads its own.
        const TmbcLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        vqetest::OnDialog<TmedBillsCardForm>([&](TmedBillsCardForm& vForm) {
            vForm.QntEdit.SetText("2");
            EXPECT_EQ(vForm.UseRightToLeftAlignment(), arabic);
            kvtest::ExpectLaidOut(*vForm.Widget(), arabic);
            kvtest::ExpectShownCaption(*vForm.Widget());
            // Collects the shown texts that are still message ids, meaning no translation was
            // found for them. Comparing the whole list with an empty one makes a failure print the
            // texts concerned.
            std::vector<std::string> keys;
            for (const std::string& text : vqmtest::ShownTexts(vForm))
                if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
            EXPECT_EQ(keys, std::vector<std::string>{});
            vqetest::SavePicture(vForm.Widget()->grab().toImage(), pictures,
                                 std::string("medicals-billcard") + (arabic ? "-rtl.png" : "-ltr.png"));
            // Cancelled so that no bill is written, and the second language starts from the same
            // data as the first.
            vForm.SetModalResult(mrCancel);
        });
        EXPECT_FALSE(NewBill(101, false));
        // Done inside the loop, while this turn's language store still exists.
        prmdbformtest::Drain();
    }
}
