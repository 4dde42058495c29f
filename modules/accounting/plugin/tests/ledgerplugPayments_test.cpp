// The payment side of the accounting plug-in on a logged-in session of a
// firm database of the test PostgreSQL: the kinds' property pages inside
// the kind properties dialog, and the settlement of dues screen saving its
// lines and voucher, each pictured right to left and left to right.
#include "modules/accounting/plugin/AccPays.h"
#include "modules/accounting/plugin/vqaMunProps.h"
#include "modules/accounting/plugin/vqaSeeds.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMuniments.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TLppBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown += Msg + "\n";
        return mrYes;
    }
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown += Msg + "\n";
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string Shown;
};

struct TLppLanguage {
    explicit TLppLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TLppLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

// Currencies 1 dinar (the base) and 2 dollar at 3.75. Book 40 "الذمم" with
// 41 owed 250 dollars and 42 owing 100 dollars; 60 the cash. Kinds: 70
// settlement of book 40 in dollars against 60, 80 a receipt without any
// account, 13 a cash voucher kind.
class TLppPaymentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TGuiAccAgent>("TAccAgent");
        vqaMunProps::Register();
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(40, 'الذمم', '12', true, null), (41, 'شركة النور للتجارة العامة والمقاولات', '1201', false, 40), "
             "(42, 'مؤسسة الرافدين', '1202', false, 40), (60, 'الصندوق', '1101', false, null)");
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouDate\") values (5000000001, "
                                        "'2026-02-01') returning \"VouJournal\"");
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmAccount\", \"ItmJournal\", \"ItmDate\", "
             "\"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") values "
             "(5000000001, 0, 41, " +
             journal +
             ", '2026-02-01', 2, 3.75, 0, 250, 0, 937.5), "
             "(5000000001, 1, 60, " +
             journal +
             ", '2026-02-01', 1, 1, 937.5, 0, 937.5, 0), "
             "(5000000001, 2, 42, " +
             journal +
             ", '2026-02-01', 2, 3.75, 100, 0, 375, 0), "
             "(5000000001, 3, 60, " +
             journal + ", '2026-02-01', 1, 1, 0, 375, 0, 375)");
        auto settle = rtl::New<TAccPayMuniment>();
        settle->SetAccParent(40);
        settle->SetDefCur(2);
        settle->SetAccBalance(60);
        AddKind(70, "تسديد الذمم", "AccPay", *settle);
        auto receipt = rtl::New<TDebitPaymentMuniment>();
        AddKind(80, "سند قبض", "DebitPayments", *receipt);
        auto cash = rtl::New<TCashVoucherMuniment>();
        cash->SetAccBalance(60);
        AddKind(13, "سند نقدي", "CashVouchers", *cash);
        ASSERT_NO_FATAL_FAILURE(LogIn());
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    void LogIn() {
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        sessions->Clear();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        ASSERT_NE(vqaClasses::AccAgent(), nullptr);
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        prmEngines::Validator()->Clear();
        prmEngines::Core()->Sessions()->Clear();
        Application()->SetBiDiMode(bdRightToLeft);
    }
    void Exec(const std::string& vSQL) { vqetest::Exec(*Admin, vSQL); }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, TCustomMunimentItem& vKind) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vKind.VQLString()).str() + ")");
    }
    TCustomMunimentItem* Kind(Integer vID) { return Session->Muniments().GetMunItem(vID); }
    template <class TForm> TForm* Open(Integer vKind, Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TForm>(params);
    }
    std::string Items(Int64 vID) {
        return Sql("select coalesce(string_agg(\"AptmAccount\" || ':' || \"AptmCurDebit\" || '/' || \"AptmCurCredit\" "
                   "|| ':' || \"AptmDebit\" || '/' || \"AptmCredit\", ' ' order by \"AptmAccount\"), '') from "
                   "\"AccpItems\" where \"AptmMaster\" = " +
                   std::to_string(vID));
    }
    std::string VoucherLines(Int64 vID) {
        return Sql("select coalesce(string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' "
                   "order by \"ItmNumber\"), '') from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                   "i.\"ItmMaster\" where v.\"VouMuniment\" = 70 and v.\"VouRefID\" = " +
                   std::to_string(vID));
    }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    std::shared_ptr<TLppBoxer> Boxer = std::make_shared<TLppBoxer>();
};

TEST_F(TLppPaymentsTest, AKindWithoutAccountsShowsEmptyLookupsAndWritesZeroBack) {
    auto* kind = dynamic_cast<TPaymentMuniment*>(Kind(80));
    ASSERT_NE(kind, nullptr);
    kind->SetAccMove(60);
    TPaymentsMunPropsForm page;
    kind->SetAccMove(0);
    page.SetMunimentItem(kind);
    for (const TprmDataEdit* edit : std::initializer_list<const TprmDataEdit*>{
             &page.AccMoveEdit, &page.AccBenefitEdit, &page.AccBrokerEdit, &page.AccIncomeEdit, &page.AccCommissionEdit,
             &page.BranchEdit, &page.CurExchangeMunEdit})
        EXPECT_EQ(edit->Data(), 0) << edit->Name();
    kind->SetAccMove(60);
    page.WriteData();
    EXPECT_EQ(kind->AccMove(), 0);
    EXPECT_EQ(kind->AccBenefit(), 0);
}

TEST_F(TLppPaymentsTest, RatesRoundTripWithFourDecimals) {
    auto* kind = dynamic_cast<TPaymentMuniment*>(Kind(80));
    ASSERT_NE(kind, nullptr);
    struct TCase {
        double Rate;
        double Back;
    };
    for (const TCase& c : {TCase{2.5, 2.5}, TCase{2.123456, 2.1235}, TCase{0, 0}}) {
        SCOPED_TRACE(c.Rate);
        kind->SetCutRate(c.Rate);
        kind->SetCommissionRate(c.Rate);
        TPaymentsMunPropsForm page;
        page.SetMunimentItem(kind);
        page.WriteData();
        EXPECT_DOUBLE_EQ(kind->CutRate(), c.Back);
        EXPECT_DOUBLE_EQ(kind->CommissionRate(), c.Back);
    }
}

TEST_F(TLppPaymentsTest, TheTerminalsPageOpenedAndClosedKeepsTheDrawerSettings) {
    auto* kind = dynamic_cast<TPaymentMuniment*>(Kind(80));
    ASSERT_NE(kind, nullptr);
    kind->SetEditCashDrawer(true);
    kind->SetCashDrawer("درج غير موجود");
    TPayTerminalsMunPropsForm page;
    page.SetMunimentItem(kind);
    EXPECT_TRUE(page.EditCashdrawerChk.Checked());
    page.WriteData();
    EXPECT_TRUE(kind->EditCashDrawer());
    EXPECT_EQ(kind->CashDrawer(), "درج غير موجود") << "a drawer this computer lacks stays the kind's";
}

TEST_F(TLppPaymentsTest, TheDialogOfACashVoucherKindShowsBothVoucherPagesAndThePrintPage) {
    const TLppLanguage store("Arabic");
    TCustomMunimentItem* cash = Kind(13);
    ASSERT_NE(cash, nullptr);
    auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(cash);
    std::string shown;
    for (TCustomMunForm* page : dialog->Pages())
        shown += page->ClassName() + " ";
    ASSERT_EQ(dialog->PageControl()->Items().Count(), 3) << shown;
    EXPECT_EQ(dialog->PageControl()->Items().Items(0)->Caption(), "السند");
    EXPECT_EQ(dialog->PageControl()->Items().Items(1)->Caption(), "سند نقدي");
    EXPECT_NE(dynamic_cast<TvqePrintMunPropsForm*>(dialog->Pages().back()), nullptr) << "the print page last";
    auto* cashPage = dynamic_cast<TCashVouchersMunPropsForm*>(dialog->Pages()[1]);
    ASSERT_NE(cashPage, nullptr);
    EXPECT_EQ(cashPage->AccBalanceEdit.Data(), 60);

    TCustomMunimentItem* receipt = Kind(80);
    auto payment = TvqAutoForm::CreateNew<TvqeMunPropsForm>(receipt);
    std::vector<std::string> pages;
    for (TCustomMunForm* page : payment->Pages())
        pages.push_back(page->ClassName());
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TPaymentsMunPropsForm"), pages.end());
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TPayTerminalsMunPropsForm"), pages.end());
    EXPECT_NE(std::find(pages.begin(), pages.end(), "TPayAgendaMunPropsForm"), pages.end());
}

TEST_F(TLppPaymentsTest, ASettlementListsTheBooksAccountsAndSavesAndSavesAgainUnchanged) {
    auto* form = Open<TAccPaysForm>(70);
    form->New();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsNew) << Boxer->Shown;
    EXPECT_EQ(form->AccEdit.Data(), 60);
    EXPECT_EQ(form->CurEdit.Data(), 2);
    ASSERT_EQ(form->AccPaysGrid.RowCount(), 2);
    EXPECT_TRUE(form->AccPaysGrid.AccCol->ReadOnly());
    form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 1));
    form->AccPaysGrid.SetChecked(true);
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    const Int64 id = form->ID();
    EXPECT_EQ(Items(id), "41:0.0000/250.0000:0.0000/937.5000 42:100.0000/0.0000:375.0000/0.0000");
    const std::string lines = VoucherLines(id);
    EXPECT_NE(lines, "");

    form->Edit();
    prmdbformtest::Drain();
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
    EXPECT_EQ(Items(id), "41:0.0000/250.0000:0.0000/937.5000 42:100.0000/0.0000:375.0000/0.0000");
    EXPECT_EQ(VoucherLines(id), lines) << "saved again unchanged: the same lines and voucher";
}

TEST_F(TLppPaymentsTest, TheSettlementAndAPaymentKindsPagesArePicturedInBothReadingDirections) {
    const char* folder = std::getenv("KV_PNG_DIR");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const TLppLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        const auto save = [&](const QImage& vImage, const std::string& vName) {
            EXPECT_FALSE(vImage.isNull());
            if (folder != nullptr && *folder != '\0')
                (void)vImage.save(QString::fromStdString(std::string(folder) + "/ledger-" + vName + "-" +
                                                         (arabic ? "rtl" : "ltr") + ".png"));
        };
        auto* form = Open<TAccPaysForm>(70);
        form->New();
        prmdbformtest::Drain();
        form->AccPaysGrid.SetActiveRow(0);
        form->AccPaysGrid.CheckedCol->SetAsBoolean(true);
        form->Show();
        prmdbformtest::Drain();
        save(form->Grab(), "accpays");
        form->Hide();
        auto dialog = TvqAutoForm::CreateNew<TvqeMunPropsForm>(Kind(80));
        if (!arabic) { // laid out right to left; a left-to-right screen mirrors it
            dialog->SetBiDiMode(bdLeftToRight);
            tkFrames::FlipChildControls(*dialog, true);
        }
        dialog->Show();
        for (size_t i = 0; i < dialog->Pages().size(); ++i) {
            dialog->PageControl()->SetPageIndex(static_cast<Integer>(i));
            prmdbformtest::Drain();
            save(dialog->Widget()->grab().toImage(), "payment-kind-page" + std::to_string(i));
        }
        dialog->Hide();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
