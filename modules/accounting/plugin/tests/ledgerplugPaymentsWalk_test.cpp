// A payment notice in the client as a new user meets it, in this process:
// the firm database made as the client's first start makes it, its
// currencies, two accounts and a receipt kind in dollars kept before the
// log-in, the client's whole start-up with the plug-ins beside the program,
// the log-in dialog and the main window in the language of the local option.
// The receipt kind's entry on the main window's menu opens the payment
// notice, where a payment of 100 dollars at 3.75 is saved.
// psql reads the payment and its voucher back. The pictures go to
// $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/Payments.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"

#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkKeys.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* cLpwAdministrator = "admin";

struct TLpwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TlgpPaymentsWalkTest : public ::testing::TestWithParam<TLpwCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk(cLpwAdministrator);
    }
    void TearDown() override { EndWalk(); }

    void Keep(const QImage& vPicture, const std::string& vName) {
        vqetest::SavePicture(vPicture.convertToFormat(QImage::Format_RGB32), Pictures,
                             "ledger-client-" + vName + "-" + GetParam().Suffix + ".png");
    }
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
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
    {
        auto kind = rtl::New<TDebitPaymentMuniment>();
        kind->SetAccMove(60);
        kind->SetAccBenefit(41);
        kind->SetDefCur(2);
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                              "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (80, 'سند قبض', "
                              "'DebitPayments', false, 0, '', " +
                                  prmSQL::SQLStr(kind->VQLString()).str() + ")");
    }
    Int64 payment = 0;
    std::string entryCaption;
    bool formRightToLeft = !c.RightToLeft;
    std::vector<std::string> shownTexts;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), [](const TSeedItem& seed) {
            const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&seed);
            return kind != nullptr && kind->MunData.Guid == "DebitPayments";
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
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();

    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_FALSE(entryCaption.empty());
    EXPECT_EQ(formRightToLeft, c.RightToLeft);
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    ASSERT_NE(payment, 0);
    const std::string id = std::to_string(payment);
    EXPECT_EQ(Psql("select \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayCur\", \"PayValue\", \"PayDebit\", "
                   "\"PayCredit\", \"PayDoc\", \"PayDate\" = current_date from \"Payments\" where \"PayID\" = " +
                   id),
              "80|41|60|2|100.0000|375.0000|0.0000|إيصال 1|t\n");
    EXPECT_EQ(Psql("select string_agg(\"ItmAccount\" || ':' || \"ItmCurDebit\" || '/' || \"ItmCurCredit\" || ':' || "
                   "\"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by \"ItmNumber\") from \"VouItems\" i join "
                   "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 80 and v.\"VouRefID\" = " +
                   id),
              "41:100.0000/0.0000:375/0 60:0.0000/100.0000:0/375\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpPaymentsWalkTest,
                         ::testing::Values(TLpwCase{"", true, "rtl"}, TLpwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TLpwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
