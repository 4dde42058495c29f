// The services screens in the client as a new user meets them, in this
// process: the firm database its first start makes, the reference data of a
// services firm (a currency, the customer's, the revenue's, the tax's and the
// cash's accounts, a service sold at 25 with its tax) and a service-bill kind
// and a service-payment kind kept before the log-in, the client's whole
// start-up with every plug-in beside the program, the log-in dialog and the
// main window in the language of the local option. The bill kind's entry on
// the main window's menu opens the service bill screen, where a bill is
// entered and saved by the screen's save command; the payment kind's entry
// opens the service payments screen, which lists the bill as unpaid. psql,
// run on the firm database, reads the bill and its voucher back. Both
// screens are pictured in Arabic (right to left) and in English (left to
// right). Each language's case starts the client again in the same process.
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/services/ServicesPay.h"
#include "modules/services/srvBills.h"
#include "modules/services/srvClasses.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/sql/prmSQL.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <string>
#include <vector>

namespace {

struct TSwsCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TstockplugServicesWalkTest : public ::testing::TestWithParam<TSwsCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, TCustomMunimentItem& vKind) {
        vqetest::Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                              "\"MunNumber\", \"MunCategory\", \"MunOptions\") values (" +
                                  std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
                                  prmSQL::SQLStr(vKind.VQLString()).str() + ")");
    }
};

// The visible screen of class TForm, waited for a while; nullptr when none shows.
template <class TForm> TForm* SwsShown() {
    QElapsedTimer waiting;
    waiting.start();
    do {
        for (int i = Application()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TForm*>(Application()->Forms(i)); form != nullptr && form->Visible())
                return form;
        vqetest::WalkSettle();
    } while (waiting.elapsed() < 20000);
    return nullptr;
}

TEST_P(TstockplugServicesWalkTest, ABillSavedOnTheBillKindsScreenIsListedOnThePaymentKindsScreen) {
    const TSwsCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    vqetest::Exec(*Admin, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", "
                          "\"CurEqu\") values (1, 'ريال سعودي', 'SAR', 2, 1)");
    vqetest::Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
                          "(610, 'شركة الأفق للتجارة والمقاولات العامة المحدودة', '1201', false), "
                          "(611, 'إيرادات الصيانة', '4102', false), "
                          "(612, 'ضريبة القيمة المضافة المستحقة', '2201', false), "
                          "(613, 'الصندوق الرئيسي', '1101', false)");
    vqetest::Exec(*Admin, "insert into \"Services\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"SrvAccount\", "
                          "\"SrvDirection\", \"SrvAccTax\", \"SrvTaxRate\", \"SrvPrice\") values "
                          "(31, 'صيانة المكيفات المركزية', 'S-01', 611, 1, 612, 15, 25)");
    {
        auto receipts = rtl::New<TDebitPaymentMuniment>();
        receipts->SetAccMove(613);
        AddKind(80, "سند قبض", "DebitPayments", *receipts);
        auto bills = rtl::New<TSrvBillMuniment>();
        bills->SetPayments("[80]");
        AddKind(81, "فاتورة صيانة", "srvBill", *bills);
        auto pays = rtl::New<TSrvPayMuniment>();
        pays->SetReceiptMuniment(80);
        AddKind(82, "تسديد فواتير الصيانة", "SrvPay", *pays);
    }

    Int64 bill = 0;
    bool billRightToLeft = !c.RightToLeft;
    bool payRightToLeft = !c.RightToLeft;
    std::vector<std::string> billTexts;
    std::vector<std::string> payTexts;
    std::vector<std::string> listed;
    std::string billPicture;
    std::string payPicture;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* billEntry = stpwtest::KindEntry(main, "srvBill");
        ASSERT_NE(billEntry, nullptr) << "the service-bill kind's entry on the main window's menu";
        billEntry->Click();
        auto* form = SwsShown<TsrvBillsForm>();
        ASSERT_NE(form, nullptr) << "the entry opened the service bill screen";
        billRightToLeft = form->UseRightToLeftAlignment();
        form->New();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsNew);
        form->AccEdit.SetData(610);
        form->ServicesEdit.SetData(31);
        form->QntEdit.SetText("4");
        form->PriceEdit.SetText("25");
        form->NoteEdit.SetText("صيانة دورية – مبنى الإدارة");
        vqetest::WalkSettle();
        billPicture = stpwtest::Picture(*form, std::string("stockplug-srvbill-") + c.Suffix);
        // The screen's save command, as its save button gives it.
        form->PostDBMessage(TprmDBForm::CM_DBPOST);
        vqetest::WalkSettle();
        billTexts = Boxer.Boxer->Messages;
        EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(billTexts);
        bill = form->DBState() == dbsBrowse ? form->ID() : 0;
        if (form->DBState() != dbsBrowse) (void)form->Cancel();
        form->Close();
        vqetest::WalkSettle();

        ASSERT_NE(bill, 0);
        // What the bill's journal owes on its account, as the ledger's
        // balance keeping records it (no part of these screens).
        vqetest::Exec(*Admin, "update \"Journals\" set \"JurElmDebit\" = 115, \"JurElmCredit\" = 0 where \"JurID\" = "
                              "(select \"SbilJournal\" from \"SrvBills\" where \"SbilID\" = " +
                                  std::to_string(bill) + ")");
        TTBCustomItem* payEntry = stpwtest::KindEntry(main, "SrvPay");
        ASSERT_NE(payEntry, nullptr) << "the service-payment kind's entry on the main window's menu";
        payEntry->Click();
        auto* pay = SwsShown<TServicesPayForm>();
        ASSERT_NE(pay, nullptr) << "the entry opened the service payments screen";
        payRightToLeft = pay->UseRightToLeftAlignment();
        vqetest::WalkSettle();
        for (Integer row = 0; row < pay->srvPayBillsGrid.RowCount(); ++row) {
            pay->srvPayBillsGrid.SetActiveRow(row);
            listed.push_back(std::to_string(pay->srvPayBillsGrid.RowRecordID(row)) + ":" +
                             std::to_string(pay->srvPayBillsGrid.PayMunimentCol->AsData64()) + ":" +
                             rtl::CurrToStr(pay->srvPayBillsGrid.RemainCol->AsCurrency()));
        }
        payPicture = stpwtest::Picture(*pay, std::string("stockplug-srvpay-") + c.Suffix);
        payTexts = Boxer.Boxer->Messages;
        pay->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(billRightToLeft, c.RightToLeft);
    EXPECT_EQ(payRightToLeft, c.RightToLeft);
    EXPECT_EQ(billTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(payTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_FALSE(QImage(QString::fromStdString(billPicture)).isNull()) << billPicture;
    EXPECT_FALSE(QImage(QString::fromStdString(payPicture)).isNull()) << payPicture;
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    EXPECT_EQ(Psql("select concat_ws('|', \"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilQnt\", "
                   "\"SbilPrice\", \"SbilPreTotal\", \"SbilTax\", \"SbilTotal\", \"SbilNote\") from \"SrvBills\" "
                   "where \"SbilID\" = " +
                   id),
              "81|610|31|4.0000|25.0000|100.0000|15.0000|115.0000|صيانة دورية – مبنى الإدارة\n");
    EXPECT_EQ(Psql("select i.\"ItmAccount\", i.\"ItmDebit\", i.\"ItmCredit\" from \"VouItems\" i join \"Vouchers\" v "
                   "on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = 81 and v.\"VouRefID\" = " +
                   id + " order by i.\"ItmAccount\", i.\"ItmDebit\""),
              "610|15|0\n610|100|0\n611|0|100\n612|0|15\n");
    EXPECT_EQ(listed, std::vector<std::string>{id + ":80:115"}) << "the bill, received by the kind's receipt kind";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugServicesWalkTest,
                         ::testing::Values(TSwsCase{"", true, "rtl"}, TSwsCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwsCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
