// An installment in the client as a new user meets it, in this process: the
// firm database made as the client's first start makes it, a client account,
// an intermediate account and an installment kind through the latter kept
// before the log-in, the client's whole start-up with the plug-ins beside the
// program, the log-in dialog and the main window in the language of the local
// option. The kind's entry on the main window's menu opens the installments
// screen, where 1000 is split into three monthly installments by the plan
// dialog and saved. psql reads the document, its voucher, its installments
// and theirs back. The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/Installments.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "modules/accounting/dialogs/SelectInstWay.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/users/vqClasses.h"

#include "framework/sql/prmSQL.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

namespace {

// One run of the walk: Language goes to the start-up, RightToLeft is what the screen's alignment
// is later compared with, and Suffix ends the run's test name.
struct TLiwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// Adds nothing to the base; TEST_P pastes the suite's name into identifiers, so it needs a plain
// class name and not a template with arguments.
class TlgpInstallmentsWalkTest : public lgwtest::TLedgerWalkTest<TLiwCase> {};

TEST_P(TlgpInstallmentsWalkTest, APlanOfAThousandInThreeIsSavedFromTheMenu) {
    const TLiwCase& c = GetParam();
    // This and the agents below stay alive to the end of the test, so both cover the whole of
    // RunClient.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'دينار عراقي', 'IQD', 2, 1)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(41, 'شركة دجلة للتجارة العامة والمقاولات والاستيراد المحدودة', '1201', false), "
                          "(60, 'أقساط مؤجلة', '1301', false)");
    {
        // The kind object serves only to produce the options text: VQLString goes through SQLStr,
        // which makes it an SQL literal for MunOptions. Account 60 and currency 1 must be the ids
        // inserted above, as the screen is expected to offer them on a new document.
        auto kind = rtl::New<TInstallmentMuniment>();
        kind->SetAccBroker(60);
        kind->SetDefCur(1);
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                              "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (75, 'تقسيط السيارات', "
                              "'Installments', false, 0, '', " +
                                  prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    Int64 document = 0;
    std::string entryCaption;
    // Starts as the opposite of the expected value, so a walk that stops before the screen opens
    // fails the comparison below instead of passing by chance.
    bool formRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;
    Integer rows = 0;
    std::vector<std::string> titles;

    // A failed ASSERT in here leaves only this lambda; the checks after RunClient still run, on
    // whatever the captured variables hold by then.
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // The entry is found by the Guid stored with the kind, not by its caption; seeds of
        // another type give a null cast and are passed over.
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), [](const TSeedItem& seed) {
            const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&seed);
            return kind != nullptr && kind->MunData.Guid == "Installments";
        });
        ASSERT_NE(entry, nullptr) << "the installment kind's entry on the main window's menu";
        entryCaption = entry->Caption();
        entry->Click();
        TInstallmentsForm* form = WaitShown<TInstallmentsForm>();
        ASSERT_NE(form, nullptr) << "the entry opened the installments screen";
        formRightToLeft = form->UseRightToLeftAlignment();
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        // Nothing has been typed yet, so 60 and 1 can only have come from the kind's options.
        EXPECT_EQ(form->AccBrokerEdit.Data(), 60) << "the kind's intermediate account";
        EXPECT_EQ(form->CurEdit.Data(), 1) << "the kind's currency";
        form->AccEdit.SetData(41);
        form->ValueEdit.SetText("1000");
        form->NoteEdit.SetText("سيارة صالون");
        // The answer is set up before PlanClick, because the dialog opens during that call.
        vqetest::OnDialog<TSelectInstWayForm>([](TSelectInstWayForm& Dialog) {
            Dialog.PayCountEdit.SetAsInteger(3);
            Dialog.OKBtn.Click();
        });
        form->PlanClick();
        vqetest::WalkSettle();
        rows = form->InstItemsGrid.RowCount();
        for (Integer i = 0; i < form->InstItemsGrid.VisibleCount(); ++i)
            titles.push_back(form->InstItemsGrid.GetVisibleColumns().Column(i)->Title());
        form->Post();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        // An EXPECT, so that after a failed post the screen is still pictured, cancelled and
        // closed.
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shownTexts);
        document = form->ID();
        Keep(form->Grab(), "installments");
        // A document that was not posted is still being edited; it is dropped before the screen is
        // closed.
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_FALSE(entryCaption.empty());
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(rows, 3);
    // Intm begins the field names of InstItems, so finding it in a title means the column shows
    // its raw field name.
    for (const std::string& title : titles)
        EXPECT_EQ(title.find("Intm"), std::string::npos) << "a column titled with its field: " << title;
    ASSERT_NE(document, 0);
    const std::string id = std::to_string(document);
    EXPECT_EQ(Psql("select \"InstMuniment\", \"InstAccount\", \"InstAccBroker\", \"InstValue\", \"InstNote\", "
                   "\"InstDate\" = current_date from \"Installments\" where \"InstID\" = " +
                   id),
              "75|41|60|1000.0000|سيارة صالون|t\n");
    // The voucher is reached through the journal it shares with the document. Its lines, in order,
    // debit the intermediate account 60 and credit the client 41 with the same 1000.
    EXPECT_EQ(Psql("select string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by "
                   "\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" join "
                   "\"Installments\" d on d.\"InstJournal\" = v.\"VouJournal\" where d.\"InstID\" = " +
                   id),
              "60:1000/0 41:0/1000\n");
    // 1000 / 3 is 333.3333 at four decimals; three of those make 999.9999, so the last installment
    // takes the missing 0.0001. Numbers start at 0, which puts the first installment on today.
    // Each date is counted from today and not from the one before: from 31 January the second
    // falls on the last day of February and the third on 31 March.
    EXPECT_EQ(Psql("select string_agg(\"IntmCurDebit\" || '@' || (\"IntmDate\" = (current_date + (\"IntmNumber\" || "
                   "' month')::interval)::date), ' ' order by \"IntmNumber\") from \"InstItems\" where "
                   "\"IntmMaster\" = " +
                   id),
              "333.3333@true 333.3333@true 333.3334@true\n");
    // Each installment has a journal of its own, and its voucher is found by it. The cast is
    // needed because string_agg takes no boolean.
    EXPECT_EQ(Psql("select string_agg(v.\"VouIsHold\"::text, ' ' order by i.\"IntmNumber\") from \"InstItems\" i join "
                   "\"Vouchers\" v on v.\"VouJournal\" = i.\"IntmJournal\" where i.\"IntmMaster\" = " +
                   id),
              "false true true\n")
        << "today's installment is not held, the later ones are";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpInstallmentsWalkTest,
                         ::testing::Values(TLiwCase{"", true, "rtl"}, TLiwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLiwCase>& vInfo) {
                             // Test names must be unique and made of letters, digits or
                             // underscores, so the empty Language could not serve here.
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
