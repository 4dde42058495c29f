// The web orders' screen on the synchroniser's firm (modules/store/tests/
// stfSyncFirm.h): orders written as the web shop writes them, the screen
// made as its seed makes it, its list, filters, summary and links read back,
// and its commands run as their links run them.
#include "modules/store/plugin/webSyncOrders.h"
#include "modules/store/stfWebPays.h"
#include "modules/store/tests/stfSyncFirm.h"

#include "core/screens/tests/vqePictureChecks.h"

#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name and drops any leak whose stack passes through a
    // module matching the pattern; other leaks are still reported.
    return "leak:libfontconfig.so\n";
}

namespace {

// 2^32 is 4294967296, so an id cut to 32 bits would come back as 2705032705 and fail the
// comparisons with Id().
constexpr Int64 kOrder = 7000000001; // past 32 bits, as the shop's ids grow

// Answers every question with Answer and keeps what it was asked.
class TAnsweringBoxer : public IMsgBoxer {
public:
    // The question is stored before the answer is given, so a test can check both the wording and
    // that nothing was asked.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return Answer;
    }
    // Text prompts are cancelled with the caller's string left as it was, and they are not added
    // to Messages.
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    // Status calls leave no trace in Messages, so the exact comparisons of that list see questions
    // alone.
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    Integer Answer = mrYes;
    std::vector<std::string> Messages;
};

// Fixture that replaces message boxes by Boxer and loads the Arabic texts, since the tests find
// links and summary lines by their Arabic captions. The screens it opens belong to the application
// and are freed in TearDown.
class TwebSyncOrdersFormTest : public stftest::TstfSyncFirmTest {
protected:
    void SetUp() override {
        stftest::TstfSyncFirmTest::SetUp();
        // A fatal failure or a skip in the base SetUp merely returns from that function, so it has
        // to be asked for here before anything is built on the firm.
        if (IsSkipped() || HasFatalFailure()) return;
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Language = std::make_unique<prmlangtest::TShippedLanguage>("Arabic");
    }
    void TearDown() override {
        // Screens go first, while the boxer and the language they use are still in place. Each
        // FreeForm shortens the list, so index 0 is freed until none is left.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // The boxer is set on a process-wide object; taking it out keeps later tests from asking
        // this fixture's.
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // Does nothing when the pointer is already empty, as after a skipped SetUp or in the
        // picture test, which drops the language itself.
        Language.reset();
        stftest::TstfSyncFirmTest::TearDown();
    }

    // A paid order of one 57.50 line, as the web shop writes it.
    void ShopOrder(Int64 vID, Integer vState, const std::string& vPayGuid = stfClasses::GuidOnDoorWepPayment) {
        // vState as the tests use it: 1 is a new order, 2 an accepted one, -1 a rejected one. The
        // order starts without a journal, and its single line is added under the same id.
        Order(vID, stftest::siteRiyadh, stftest::buyerNoor, vState, "66.125", "1", "1", "null", vPayGuid);
        Line(vID, 0, stftest::kBarcode, "1", "57.50");
    }
    // The screen as its seed shows it, its start-up run by the loop's idle step.
    TwebSyncOrdersForm& Open() {
        auto* form = TprmForm::CreateAs<TwebSyncOrdersForm>();
        form->Show();
        Settle();
        // The reference stays valid until the form is freed, at the latest in TearDown.
        return *form;
    }
    static void Settle() {
        // Work done at idle can post messages that need another round. The count is fixed, so the
        // loop ends even while the screen's summary timer stays enabled.
        for (int i = 0; i < 5; ++i) {
            Application()->ProcessMessages();
            tkAppEvents::Idle();
        }
    }
    // The listed orders' ids, top down.
    static std::string Listed(TwebSyncOrdersForm& vForm) {
        std::string ids;
        // The ids come from the row tags, not from displayed text; an empty list gives "", and
        // three rows give three ids parted by single spaces.
        for (Integer row = 0; row < vForm.WebOrdersGrid.RowCount(); ++row)
            ids += (ids.empty() ? "" : " ") + std::to_string(vForm.WebOrdersGrid.Columns()->GetRowsTag(row));
        return ids;
    }
    // The side links' and labels' captions, in order.
    static std::vector<std::string> Links(TwebSyncOrdersForm& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
            if (auto* label = dynamic_cast<TTBXLabel*>(control)) captions.push_back("[" + label->Caption() + "]");
        }
        return captions;
    }
    // The first link with exactly this caption, or nullptr, which the tests read as "the command
    // is not offered".
    static TToolLink* Link(TwebSyncOrdersForm& vForm, const std::string& vCaption) {
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == vCaption)
                return link;
        return nullptr;
    }
    static bool HasLabel(TwebSyncOrdersForm& vForm, const std::string& vCaption) {
        for (TControl* control : vForm.Links())
            if (auto* label = dynamic_cast<TTBXLabel*>(control); label != nullptr && label->Caption() == vCaption)
                return true;
        return false;
    }
    // "title=count" per line of the summary.
    static std::vector<std::string> Summary(TprmLabelControl& vControl) {
        std::vector<std::string> lines;
        for (Integer i = 0; i < vControl.Items().Count(); ++i)
            lines.push_back(vControl.Items().Items(i)->LabelText() + "=" + vControl.Items().Items(i)->Caption());
        return lines;
    }
    std::string Id(Int64 vOffset) const { return std::to_string(kOrder + vOffset); }

    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    // A pointer rather than a plain member, so that a test can drop the Arabic texts early and
    // load another language.
    std::unique_ptr<prmlangtest::TShippedLanguage> Language;
};

TEST_F(TwebSyncOrdersFormTest, TheListHoldsTheOpenOrdersNewestFirstAndTheFiltersAddOrNarrowIt) {
    ShopOrder(kOrder, 1);
    ShopOrder(kOrder + 1, 2);
    ShopOrder(kOrder + 2, -1);
    ShopOrder(kOrder + 3, 2);
    ShopOrder(kOrder + 4, 1, stfClasses::GuidBankTransferPayment);
    // Order +3 is billed before the screen opens, so it has a journal and is missing from the
    // first list. In Journals() "=js" marks a billed order and "=-" one without a bill.
    TwebSyncer().Execute(kOrder + 3);
    ASSERT_EQ(Journals(), Id(0) + "=- " + Id(1) + "=- " + Id(2) + "=- " + Id(3) + "=js " + Id(4) + "=-");

    TwebSyncOrdersForm& form = Open();
    EXPECT_EQ(Listed(form), Id(4) + " " + Id(1) + " " + Id(0)) << "states 1 and 2 without a bill";
    EXPECT_EQ(form.WebOrder().ID, kOrder + 4) << "the newest listed order is shown";
    form.IsRejectChk.SetChecked(true);
    EXPECT_EQ(Listed(form), Id(4) + " " + Id(2) + " " + Id(1) + " " + Id(0)) << "with the rejected one";
    // The filters add up: the rejected box is still ticked, so all five orders are now listed, +4
    // down to +0.
    form.SyncedChk.SetChecked(true);
    EXPECT_EQ(Listed(form), Id(4) + " " + Id(3) + " " + Id(2) + " " + Id(1) + " " + Id(0)) << "with the billed one";
    const std::string journal = Sql("select \"WordJournal\" from \"WebOrders\" where \"WordID\" = " + Id(3));
    // Row 1 is order +3, because the list at this point reads +4, +3, +2, +1, +0.
    EXPECT_EQ(std::to_string(form.WebOrdersGrid.Columns()->GetRowsNumber(1)), journal)
        << "a billed row carries its journal";

    ASSERT_TRUE(form.WebPayBox.SelectByName(stfClasses::GuidBankTransferPayment));
    EXPECT_EQ(Listed(form), Id(4)) << "one payment method's orders";
    ASSERT_TRUE(form.WebPayBox.SelectByName(""));
    EXPECT_EQ(Listed(form), Id(4) + " " + Id(3) + " " + Id(2) + " " + Id(1) + " " + Id(0))
        << "the empty entry removes the filter";
    // One entry for each payment method plus the empty one that removes the filter.
    EXPECT_EQ(form.WebPayBox.Count(), stfClasses::WebPayManager().Count() + 1);

    // Every method is counted, 0 included: the door method's two open orders
    // (the billed and the rejected ones do not wait), the transfer's one.
    const TstfWebPayManager& pays = stfClasses::WebPayManager();
    // Built in the manager's own order, because the comparison is line by line. Both check boxes
    // are still ticked here, yet the expected counts leave out the rejected order +2 and the
    // billed +3.
    std::vector<std::string> expected;
    for (Integer i = 0; i < pays.Count(); ++i) {
        const std::string& guid = pays.Items(i).Guid;
        const int count = guid == stfClasses::GuidOnDoorWepPayment ? 2
                          : guid == stfClasses::GuidBankTransferPayment ? 1
                                                                          : 0;
        expected.push_back(pays.Items(i).Title() + "=" + std::to_string(count));
    }
    EXPECT_EQ(Summary(form.InfoControl), expected);
    EXPECT_TRUE(form.SummaryTimer.Enabled());
    EXPECT_EQ(form.SummaryTimer.Interval(), webSyncOrders::SummaryInterval);

    ASSERT_EQ(form.WordItemsGrid.RowCount() > 0, true);
    EXPECT_EQ(form.WordItemsGrid.BarcodeCol->Grid()->RowCount() >= 1, true);
}

TEST_F(TwebSyncOrdersFormTest, ANewOrderOffersAcceptAndRejectAnAcceptedOneAcceptOnlyAndABilledOneNeither) {
    ShopOrder(kOrder, 2);
    ShopOrder(kOrder + 1, 1);
    TwebSyncOrdersForm& form = Open();
    ASSERT_EQ(form.WebOrder().ID, kOrder + 1);
    TToolLink* accept = Link(form, "قبول الطلب");
    // An assertion that stops the test, since the pointer is used on the next line; the captions
    // found are printed to show what was offered instead.
    ASSERT_NE(accept, nullptr) << ::testing::PrintToString(Links(form));
    EXPECT_EQ(accept->FontColor(), webSyncOrders::AcceptColor);
    TToolLink* reject = Link(form, "رفض الطلب");
    ASSERT_NE(reject, nullptr) << "a new order (state 1) may be rejected";
    EXPECT_EQ(reject->FontColor(), webSyncOrders::RejectColor);
    // An order without a bill reads as journal 0 here, although its column in the table is null.
    EXPECT_EQ(Summary(form.WordInfoControl),
              (std::vector<std::string>{"الرقم=" + Id(1), "الرمز=W-" + Id(1), "القيد=0"}))
        << "msgID, msgCode and msgJournal of the order";

    form.WebOrdersGrid.SetCurRow(1);
    Settle();
    ASSERT_EQ(form.WebOrder().ID, kOrder);
    EXPECT_NE(Link(form, "قبول الطلب"), nullptr);
    EXPECT_EQ(Link(form, "رفض الطلب"), nullptr) << "an accepted order (state 2) is not rejected";

    // Rejecting asks first; no leaves the order as it was.
    form.WebOrdersGrid.SetCurRow(0);
    Boxer->Answer = mrNo;
    form.RejectWebOrderClick();
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{"هل تريد رفض الطلب؟"});
    EXPECT_EQ(Sql("select \"WordState\" from \"WebOrders\" where \"WordID\" = " + Id(1)), "1");
    Boxer->Answer = mrYes;
    form.RejectWebOrderClick();
    // "-1|t" means state -1 with the journal still null: rejecting changes the state and bills
    // nothing.
    EXPECT_EQ(Sql("select concat_ws('|', \"WordState\", \"WordJournal\" is null) from \"WebOrders\" where "
                  "\"WordID\" = " +
                  Id(1)),
              "-1|t");
    EXPECT_EQ(Listed(form), Id(0)) << "the rejected order leaves the list";

    // Accepting bills the shown order, which then offers neither command.
    Boxer->Messages.clear();
    // With +1 gone from the list, the order shown is +0, already in state 2; accepting it creates
    // its bill.
    form.AcceptWebOrderClick();
    EXPECT_EQ(Boxer->Messages, std::vector<std::string>{"هل تريد قبول الطلب؟"});
    EXPECT_EQ(Journals(), Id(0) + "=js " + Id(1) + "=-");
    EXPECT_EQ(Listed(form), "");
    // A billed order has left the default list, so the box must be ticked before it can be shown
    // and its links checked.
    form.SyncedChk.SetChecked(true);
    ASSERT_EQ(form.WebOrder().ID, kOrder);
    EXPECT_EQ(Link(form, "قبول الطلب"), nullptr);
    EXPECT_EQ(Link(form, "رفض الطلب"), nullptr);
    EXPECT_EQ(Summary(form.WordInfoControl).back(),
              "القيد=" + Sql("select \"WordJournal\" from \"WebOrders\" where \"WordID\" = " + Id(0)));
}

TEST_F(TwebSyncOrdersFormTest, SyncAcceptedBillsEveryAcceptedOrderAndTheLogViewerShowsOneEntry) {
    ShopOrder(kOrder, 2);
    ShopOrder(kOrder + 1, 2);
    ShopOrder(kOrder + 2, 1);
    TwebSyncOrdersForm& form = Open();
    // The order shown is +2, a new one, yet +0 and +1 get billed: the command goes by state, not
    // by the selected row.
    form.SyncAcceptedClick();
    EXPECT_EQ(Journals(), Id(0) + "=js " + Id(1) + "=js " + Id(2) + "=-") << "a new order waits to be accepted";
    EXPECT_EQ(Listed(form), Id(2));

    // The log row holds no user, only its session's id; the viewer reaches the name and email
    // through this session row.
    Run("insert into \"WebSessions\" (\"WsesID\", \"WsesUser\", \"WsesSite\") values (8000000001, 20, 3)");
    Run("insert into \"WordLogs\" (\"WorlgID\", \"WorlgOrder\", \"WorlgWebSession\", \"WorlgClass\", "
        "\"WorlgData\", \"WorlgRefID\", \"WorlgGUID\", \"WorlgNote\", \"WorlgCreateDate\") values (9000000001, " +
        Id(2) + ", 8000000001, 1, 0, 6000000001, 'CART', 'دفع عند الاستلام – الرياض', '2025-03-01 14:05:09')");
    auto* viewer = TprmForm::CreateAs<TwebViewWordLogForm>();
    // Names and values are paired by position. The id is passed as Int64 because 9000000001 does
    // not fit in 32 bits.
    viewer->UpdateParams(prmClasses::MakeParams({"ID", "Number"}, {TValue::From(Int64(9000000001)), TValue::From(0)}));
    EXPECT_EQ(viewer->UserEdit.Text(), "نور");
    EXPECT_EQ(viewer->EmailEdit.Text(), "noor@example.com");
    // The literal is split after each dash because a hex escape takes every hex digit that
    // follows: "\x93" joined to "03" would be read as one value too large for a char.
    EXPECT_EQ(viewer->DateEdit.Text(), "2025\xE2\x80\x93" "03\xE2\x80\x93" "01 14:05:09") << "en dashes";
    EXPECT_EQ(viewer->GuidEdit.Text(), "CART");
    EXPECT_EQ(viewer->RefIDEdit.Text(), "6000000001");
    EXPECT_EQ(viewer->NoteEdit.Text(), "دفع عند الاستلام – الرياض");
    auto* none = TprmForm::CreateAs<TwebViewWordLogForm>();
    none->UpdateParams(prmClasses::MakeParams({"ID", "Number"}, {TValue::From(Int64(42)), TValue::From(0)}));
    EXPECT_EQ(none->UserEdit.Text(), "") << "no such entry: the edits stay empty";
    EXPECT_FALSE(webSyncOrders::DoViewWordLog(0));

    // The log entry was written after the screen opened, so the links have to be read again before
    // its link can appear.
    form.RefreshClick();
    EXPECT_TRUE(Link(form, "[نور] CART") != nullptr || Link(form, "[نور] CART{$t-}") != nullptr) << "the log entry's link, untranslated: "
                                                      << ::testing::PrintToString(Links(form));
}

// A user granted the screen's seed but none of its rights is offered none
// of its commands, and a command run anyway neither asks nor writes; the
// seed's "AcceptOrder" alone offers accept. The screen is opened by its
// seed, as the menu opens it, and its rights are the seed's.
TEST_F(TwebSyncOrdersFormTest, AcceptRejectAndSyncNeedTheirRightsOnTheScreensSeed) {
    ShopOrder(kOrder, 1);
    const std::string seed = webSyncOrders::SeedName;
    // Both users hold the seed itself, which lets them open the screen; accepter also holds the
    // seed's name followed by ".AcceptOrder".
    AddUser("clerk", R"([{"Name":")" + seed + R"(","Security":2}])");
    AddUser("accepter", R"([{"Name":")" + seed + R"(","Security":2},{"Name":")" + seed +
                            R"(.AcceptOrder","Security":2}])");
    // The plug-in's agent adds the seed when the plug-in is loaded (a walk of
    // this program loads it); else the test adds it and takes it back.
    struct TSeedTakenBack {
        // Set before RegisterSeed runs below, so it tells whether the seed was missing at the
        // start. The destructor acts on it however the test ends, including an early return from a
        // failed ASSERT.
        bool Added;
        ~TSeedTakenBack() {
            if (Added) (void)prmEngines::SeedList()->Extract(prmEngines::SeedList()->Find(webSyncOrders::SeedName));
        }
    } const takenBack{prmEngines::SeedList()->Find(seed) == nullptr};
    webSyncOrders::RegisterSeed(prmEngines::SeedList());
    const auto openBySeed = [&]() -> TwebSyncOrdersForm* {
        TSeedItem* granted = Session->Capsules() != nullptr ? Session->Capsules()->Find(seed) : nullptr;
        // EXPECT and then a plain return, because ASSERT macros can't be used in a function that
        // returns a value; the callers assert on the null pointer.
        EXPECT_NE(granted, nullptr) << "the user holds the seed";
        if (granted == nullptr || !granted->Execute()) return nullptr;
        Settle();
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TwebSyncOrdersForm*>(Application()->Forms(i))) return form;
        return nullptr;
    };
    LogInAlone("clerk");
    {
        TwebSyncOrdersForm* form = openBySeed();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->WebOrder().ID, kOrder);
        EXPECT_EQ(Link(*form, "قبول الطلب"), nullptr);
        EXPECT_EQ(Link(*form, "رفض الطلب"), nullptr);
        EXPECT_EQ(Link(*form, "تزامن الطلبات المقبوله"), nullptr);
        // The handlers are called directly, past the missing links, so the rights must be checked
        // inside them too.
        form->AcceptWebOrderClick();
        form->RejectWebOrderClick();
        form->SyncAcceptedClick();
        // Boxer answers yes by default, so a question that got through would have been followed by
        // the write; no question, no bill and an unchanged state together show that each command
        // stopped at once.
        EXPECT_EQ(Boxer->Messages, std::vector<std::string>{});
        EXPECT_EQ(Journals(), Id(0) + "=-");
        EXPECT_EQ(Sql("select \"WordState\" from \"WebOrders\" where \"WordID\" = " + Id(0)), "1");
    }
    // Clears the clerk's screen, so that openBySeed can't find it in place of the one opened for
    // accepter.
    while (Application()->FormCount() > 0)
        Application()->FreeForm(Application()->Forms(0));
    LogInAlone("accepter");
    TwebSyncOrdersForm* form = openBySeed();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(Link(*form, "قبول الطلب"), nullptr);
    EXPECT_EQ(Link(*form, "رفض الطلب"), nullptr);
    // The order is still in state 1 here: accepting a new order bills it in the same step.
    form->AcceptWebOrderClick();
    EXPECT_EQ(Journals(), Id(0) + "=js");
}

TEST_F(TwebSyncOrdersFormTest, ThePictureInArabicAndEnglishReadsInTheLanguagesDirection) {
    ShopOrder(kOrder, 1);
    Run("update \"WordItems\" set \"WortmElement\" = 3, \"WortmNote\" = 'هدية – مغلفة' where \"WortmMaster\" = " +
        Id(0));
    // The Arabic texts loaded in SetUp are dropped first, so that each case below loads its own
    // language with no other one held.
    Language.reset();
    kvtest::TempDir dir;
    const struct {
        const char* Language;
        TBiDiMode Direction;
        const char* Caption;
        const char* File;
    } cases[] = {{"Arabic", bdRightToLeft, "الطلبيات", "webSyncOrders-ar.png"},
                 {"English", bdLeftToRight, "Orders", "webSyncOrders-en.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        prmlangtest::TShippedLanguage language(c.Language);
        // Set before the form is created, so that it is built in the direction the picture is
        // checked for.
        Application()->SetBiDiMode(c.Direction);
        auto* form = TprmForm::CreateAs<TwebSyncOrdersForm>();
        form->Show();
        Settle();
        vqetest::SaveShownPicture(*form, dir, c.File, c.Direction, c.Caption);
        EXPECT_EQ(form->WordItemsGrid.RowCount() >= 1, true);
        // Freed inside the loop, before the language declared in this round is destroyed.
        Application()->FreeForm(form);
    }
    // The English case leaves the application left to right; later tests in this process get right
    // to left back.
    Application()->SetBiDiMode(bdRightToLeft);
}

} // namespace
