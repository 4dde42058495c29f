// A payment notice in the client as a new user meets it, in this process:
// the firm database made as the client's first start makes it, its
// currencies, two accounts and a receipt kind in dollars kept before the
// log-in, the client's whole start-up with the plug-ins beside the program,
// the log-in dialog and the main window in the language of the local option.
// The receipt kind's entry on the main window's menu opens the payment
// notice, where a payment of 100 dollars at 3.75 is saved and its link
// "سجل العمليات" lists its one saved state; chosen with Shift
// held, it gives the administrator the kind's properties instead.
// psql reads the payment and its voucher back. The pictures go to
// $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/Payments.h"
#include "modules/accounting/plugin/vqaMunProps.h"
#include "modules/accounting/plugin/vqaPayAudis.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"

#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TLpwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpPaymentsWalkTest : public lgwtest::TLedgerWalkTest<TLpwCase> {
protected:
    // What the kind's properties dialog showed while it was open.
    struct TShownProps {
        bool Shown = false;
        std::string Caption;
        std::vector<std::string> Pages, Tabs;
        Int64 AccMove = 0, AccBenefit = 0;
    };

    // Chooses vEntry with Shift held and reads the properties dialog it opens,
    // pictures each page and cancels it. The dialog is the seed's own modal
    // window, which the application's list of forms does not hold: it is
    // found as the active modal window, from a timer that the modal loop runs.
    // A modal window of another class, or none within the wait, is cancelled
    // so that the walk goes on.
    TShownProps ChooseWithShift(TTBCustomItem& vEntry) {
        TShownProps shown;
        const vqetest::THeldKey shift(0x10);
        QElapsedTimer waiting;
        waiting.start();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TCustomForm* modal = TCustomForm::FormOfWidget(QApplication::activeModalWidget());
            auto* dialog = dynamic_cast<TvqeMunPropsForm*>(modal);
            if (dialog == nullptr) {
                if (modal != nullptr) {
                    ADD_FAILURE() << "Shift opened " << modal->ClassName();
                    modal->SetModalResult(mrCancel);
                }
                if (waiting.elapsed() > 20000) answer.stop();
                return;
            }
            answer.stop();
            shown.Shown = true;
            shown.Caption = dialog->Caption();
            for (TCustomMunForm* page : dialog->Pages())
                shown.Pages.push_back(page->ClassName());
            TprmPageControl* pages = dialog->PageControl();
            for (Integer i = 0; i < pages->Items().Count(); ++i) {
                shown.Tabs.push_back(pages->Items().Items(i)->Caption());
                pages->SetPageIndex(i);
                vqetest::WalkSettle();
                Keep(dialog->Grab(), "payment-kind-page" + std::to_string(i));
            }
            if (const auto* accounts =
                    dialog->Pages().empty() ? nullptr : dynamic_cast<TPaymentsMunPropsForm*>(dialog->Pages()[0])) {
                shown.AccMove = accounts->AccMoveEdit.Data();
                shown.AccBenefit = accounts->AccBenefitEdit.Data();
            }
            dialog->SetModalResult(mrCancel);
        });
        answer.start(20);
        vEntry.Click();
        // The click posts the seed's run; the dialog's modal loop runs inside this settling.
        while (answer.isActive())
            vqetest::WalkSettle();
        vqetest::WalkSettle();
        return shown;
    }
};

TEST_P(TlgpPaymentsWalkTest, AReceiptOfAHundredDollarsIsSavedFromTheMenu) {
    const TLpwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'دينار عراقي', 'IQD', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(41, 'شركة دجلة للتجارة العامة والمقاولات والاستيراد المحدودة', '1201', false), "
                          "(60, 'الصندوق الرئيسي', '1101', false)");
    std::string optionsText;
    {
        auto kind = rtl::New<TDebitPaymentMuniment>();
        kind->SetAccMove(60);
        kind->SetAccBenefit(41);
        kind->SetDefCur(2);
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                              "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (80, 'سند قبض', "
                              "'DebitPayments', false, 0, '', " +
                                  prmSQL::SQLStr(kind->VQLString()).str() + ")");
        optionsText = kind->VQLString();
    }
    Int64 payment = 0;
    std::string entryCaption;
    bool formRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;
    TShownProps props;
    bool noticeWithShift = true;
    std::vector<std::string> auditActions;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), [](const TSeedItem& seed) {
            const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&seed);
            // The test's own kind, not the receipt kind a new firm starts with.
            return kind != nullptr && kind->MunData.Guid == "DebitPayments" && kind->Tag() == 80;
        });
        ASSERT_NE(entry, nullptr) << "the receipt kind's entry on the main window's menu";
        entryCaption = entry->Caption();
        Keep(main.Grab(), "payments-main");
        entry->Click();
        TPaymentsForm* form = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((form = vqetest::WalkShown<TPaymentsForm>()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        ASSERT_NE(form, nullptr) << "the entry opened the payment notice";
        formRightToLeft = form->UseRightToLeftAlignment();
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        EXPECT_EQ(form->CurEdit.Data(), 2);
        EXPECT_EQ(form->AccBenefitEdit.Data(), 41);
        form->ValueEdit.SetText("100");
        form->DocEdit.SetText("إيصال 1");
        form->Post();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shownTexts);
        payment = form->ID();
        Keep(form->Grab(), "payment");
        // The notice's link "سجل العمليات" lists the payment's saved states.
        if (TToolLink* log = lgwtest::ShownLink(*form, "سجل العمليات")) {
            TThread::Queue([&auditActions] {
                auto* dialog = vqetest::ShownDialog<TvqaPayAudisForm>();
                if (dialog == nullptr) return;
                for (Integer row = 0; row < dialog->Grid().RowCount(); ++row)
                    auditActions.push_back(dialog->Grid().AdtActionCol->ReadRowValue<std::string>(row) + "|" +
                                           dialog->Grid().NoteCol->ReadRowValue<std::string>(row));
                dialog->SetModalResult(mrOk);
            });
            log->Click();
            vqetest::WalkSettle();
        }
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();

        props = ChooseWithShift(*entry);
        noticeWithShift = vqetest::WalkShown<TPaymentsForm>() != nullptr;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_FALSE(entryCaption.empty());
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(auditActions, std::vector<std::string>{"I|"}) << "the payment's audit log, opened from its link";
    ASSERT_NE(payment, 0);
    const std::string id = std::to_string(payment);
    EXPECT_EQ(Psql("select \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayCur\", \"PayValue\", \"PayDebit\", "
                   "\"PayCredit\", \"PayDoc\", \"PayDate\" = current_date from \"Payments\" where \"PayID\" = " +
                   id),
              "80|41|60|2|100.0000|375.0000|0.0000|إيصال 1|t\n");
    EXPECT_EQ(
        Psql("select string_agg(\"ItmAccount\" || ':' || \"ItmCurDebit\" || '/' || \"ItmCurCredit\" || ':' || "
             "\"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by \"ItmNumber\") from \"VouItems\" i join "
             "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 80 and v.\"VouRefID\" = " +
             id),
        "41:100.0000/0.0000:375/0 60:0.0000/100.0000:0/375\n");

    ASSERT_TRUE(props.Shown) << "Shift on the entry opened the kind's properties";
    EXPECT_FALSE(noticeWithShift) << "Shift never opens the notice";
    EXPECT_NE(props.Caption.find("سند قبض"), std::string::npos) << props.Caption;
    const std::vector<std::string> pages{"TPaymentsMunPropsForm", "TPayTerminalsMunPropsForm", "TPayAgendaMunPropsForm",
                                         "TvqePrintMunPropsForm"};
    // This test program links the plug-in's units as well as loading the
    // plug-in, so after other tests the pages may be registered by both
    // copies: each page class is looked for in the order of its first tab.
    std::vector<std::string> firstTabs;
    for (const std::string& page : props.Pages)
        if (std::find(firstTabs.begin(), firstTabs.end(), page) == firstTabs.end()) firstTabs.push_back(page);
    EXPECT_EQ(firstTabs, pages);
    EXPECT_EQ(props.Pages.back(), pages.back()) << "the printing page last";
    ASSERT_EQ(props.Tabs.size(), props.Pages.size());
    for (const std::string& tab : props.Tabs)
        EXPECT_FALSE(tab.empty()) << ::testing::PrintToString(props.Tabs);
    EXPECT_EQ(props.AccMove, 60) << "the accounts page reads the kind";
    EXPECT_EQ(props.AccBenefit, 41);
    EXPECT_EQ(Psql("select \"MunOptions\" = " + prmSQL::SQLStr(optionsText).str() +
                   " from \"Muniments\" where \"MunID\" = 80"),
              "t\n")
        << "cancelled, the kind stays as it was";
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpPaymentsWalkTest,
                         ::testing::Values(TLpwCase{"", true, "rtl"}, TLpwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLpwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
