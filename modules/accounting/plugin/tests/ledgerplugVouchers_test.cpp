// The four voucher screens opened by class on a logged-in session of a firm
// database of the test PostgreSQL: the general voucher's save of header and
// lines as one transaction, the cash, exchange-difference and branch
// vouchers' counter lines, the defaults a new voucher takes from its kind,
// and each screen pictured with three lines, right to left and left to right.
#include "modules/accounting/plugin/BranchVouchers.h"
#include "modules/accounting/plugin/CashVouchers.h"
#include "modules/accounting/plugin/CurDiffVouchers.h"
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/vqaSeeds.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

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

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

Currency LgpMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Messages shown, in order.
struct TLgpBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return mrYes;
    }
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown.push_back(Msg);
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string All() const {
        std::string text;
        for (const std::string& message : Shown)
            text += message + "\n";
        return text;
    }
    std::vector<std::string> Shown;
};

// The client's language store in a language of the test's choice.
struct TLgpLanguage {
    explicit TLgpLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TLgpLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

// Currencies 1 dinar (the base) and 2 dollar at 3.75. Branches 31 (the
// centre, current account 401) and 32 (Basra, current account 402); 33 has
// no current account. Accounts 100 cash, 200 sales, 300 the bank, 500
// exchange differences. Kinds: 12 general, 13 cash (cash account 100,
// branch 31), 14 exchange difference (account 500), 15 branch (central
// branch 31, intermediate account 300), 16 branch without a central branch.
class TLgpVouchersTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TGuiAccAgent>("TAccAgent");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(100, 'الصندوق', '1101', false), (200, 'المبيعات', '4101', false), (300, 'البنك', '1102', false), "
             "(401, 'جاري المركز', '2301', false), (402, 'جاري البصرة', '2302', false), "
             "(500, 'فروقات الصرف', '5101', false)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\", \"BrnAccCurrent\") values (31, 'المركز', 401), "
             "(32, 'فرع البصرة', 402), (33, 'فرع بلا حساب', null)");
        {
            auto general = rtl::New<TVoucherMuniment>();
            AddKind(12, "قيد يومية", "Vouchers", *general);
            auto cash = rtl::New<TCashVoucherMuniment>();
            cash->SetAccBalance(100);
            cash->SetBranch(31);
            AddKind(13, "سند نقدي", "CashVouchers", *cash);
            auto diff = rtl::New<TCurDiffVoucherMuniment>();
            diff->SetAccBalance(500);
            AddKind(14, "فروقات الصرف", "CurDiffVouchers", *diff);
            auto branch = rtl::New<TBranchVoucherMuniment>();
            branch->SetBranch(31);
            branch->SetAccBroker(300);
            AddKind(15, "سند فروع", "BranchVoucher", *branch);
            branch->SetBranch(0);
            AddKind(16, "سند فروع بلا فرع", "BranchVoucher", *branch);
        }
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        ASSERT_TRUE(Session->Connect(vqetest::AdministratorParams(Firm)));
        ASSERT_NE(vqaClasses::AccAgent(), nullptr) << "the plug-in's agent opened with the session";
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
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
    // A kind with its settings stored as the session reads them.
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, TCustomMunimentItem& vKind) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vKind.VQLString()).str() + ")");
    }
    std::string Sql(const std::string& vSQL) { return vqetest::Scalar(*Admin, vSQL); }

    template <class TForm> TForm* Open(Integer vKind, Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TForm>(params);
    }
    template <class TForm> void New(TForm& vForm) {
        vForm.New();
        prmdbformtest::Drain();
        ASSERT_EQ(vForm.DBState(), dbsNew) << Boxer->All();
        vForm.Header.DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 1));
    }
    template <class TForm> void Post(TForm& vForm) {
        vForm.Post();
        prmdbformtest::Drain();
    }
    // A typed line: account, currency (1 or 2) and a currency debit or (negative) credit.
    static void Line(TvqaVouItemsGrid& vGrid, Integer vRow, Integer vAccount, const char* vName, Integer vCur,
                     const char* vAmount) {
        vGrid.SetActiveRow(vRow);
        vGrid.AccountCol->SetDataInfo(vAccount, vName);
        vGrid.CurrCol->SetDataInfo(vCur, vCur == 2 ? "دولار" : "دينار");
        vGrid.EquCol->SetAsDouble(vCur == 2 ? 3.75 : 1.0);
        const Currency amount = LgpMoney(vAmount);
        if (amount >= Currency())
            vGrid.CurDebitCol->SetAsCurrency(amount);
        else
            vGrid.CurCreditCol->SetAsCurrency(Currency() - amount);
    }
    std::string Lines(Int64 vID) {
        return Sql("select coalesce(string_agg(\"ItmNumber\" || ':' || \"ItmFace\" || ':' || \"ItmAccount\" || ':' || "
                   "coalesce(\"ItmBranch\"::text, '-') || ':' || \"ItmDebit\" || '/' || \"ItmCredit\" || ':' || "
                   "\"ItmCur\" || ':' || case when \"ItmIsAuto\" then 'auto' else 'user' end || ':' || "
                   "coalesce(\"ItmNote\", ''), ' ' order by \"ItmNumber\"), '') from \"VouItems\" where "
                   "\"ItmMaster\" = " +
                   std::to_string(vID));
    }
    std::string Count(const char* vTable) { return Sql(std::string("select count(*) from \"") + vTable + "\""); }

    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
    TvqeSession* Session = nullptr;
    std::shared_ptr<TLgpBoxer> Boxer = std::make_shared<TLgpBoxer>();
};

TEST_F(TLgpVouchersTest, AGeneralVoucherIsSavedWithItsTotalsAndLinesInOneTransaction) {
    auto* form = Open<TGeneralVouchersForm>(12);
    New(*form);
    Line(form->VouItemsGrid, 0, 200, "المبيعات", 2, "100");
    Line(form->VouItemsGrid, 1, 100, "الصندوق", 1, "-375");
    EXPECT_EQ(form->VouItemsGrid.DebitCol->ReadRowValue<Currency>(0), LgpMoney("375"));
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    const std::string id = std::to_string(form->ID());
    EXPECT_EQ(Count("Vouchers"), "1");
    EXPECT_EQ(Sql("select \"VouCount\" || ' ' || \"VouDebit\" || ' ' || \"VouCredit\" from \"Vouchers\" where "
                  "\"VouID\" = " +
                  id),
              "2 375.0000 375.0000");
    EXPECT_EQ(Lines(form->ID()), "0:0:200:-:375/0:2:user: 1:0:100:-:0/375:1:user:");
    EXPECT_FALSE(form->IsHiddenItems()) << "the stored count equals the grid's rows";

    // Unbalanced by 0.0001: refused with the date, nothing written, still editing.
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    form->VouItemsGrid.SetActiveRow(1);
    form->VouItemsGrid.CurCreditCol->SetAsCurrency(LgpMoney("374.9999"));
    Post(*form);
    EXPECT_EQ(form->DBState(), dbsEdit);
    EXPECT_NE(Boxer->All().find("2026-03-01"), std::string::npos) << Boxer->All();
    EXPECT_EQ(Sql("select \"VouCredit\" from \"Vouchers\" where \"VouID\" = " + id), "375.0000");
    ASSERT_TRUE(form->Cancel());
    prmdbformtest::Drain();

    // A line whose account went before the save: header and lines roll back together.
    auto* other = Open<TGeneralVouchersForm>(12);
    New(*other);
    Line(other->VouItemsGrid, 0, 300, "البنك", 1, "50");
    Line(other->VouItemsGrid, 1, 100, "الصندوق", 1, "-50");
    Exec("delete from \"Accounts\" where \"ElmID\" = 300");
    std::string failure;
    try {
        Post(*other);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    EXPECT_NE(failure.find("fkitmaccount"), std::string::npos) << "the database's refusal reaches the caller";
    EXPECT_EQ(other->DBState(), dbsNew);
    EXPECT_EQ(Count("Vouchers"), "1");
    EXPECT_EQ(Sql("select count(*) from \"VouItems\" where \"ItmAccount\" = 100"), "1");
}

TEST_F(TLgpVouchersTest, ACashLineIsWrittenWithItsCounterLineAndReadBackAlone) {
    auto* form = Open<TCashVouchersForm>(13);
    New(*form);
    EXPECT_EQ(form->AccEdit.GetData(), 100) << "the kind's cash account";
    EXPECT_TRUE(form->AccEdit.ReadOnly());
    EXPECT_EQ(form->BranchEdit.GetData(), 31) << "the kind's branch";
    Line(form->VouItemsGrid, 0, 200, "المبيعات", 1, "-100");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    const Int64 id = form->ID();
    EXPECT_EQ(Lines(id), "0:0:100:31:100/0:1:auto: 1:0:200:31:0/100:1:user:");
    EXPECT_EQ(form->VouItemsGrid.RowCount(), 1) << "the counter line is not shown";
    EXPECT_FALSE(form->IsHiddenItems()) << "the stored count is the user's lines";

    form->Edit();
    prmdbformtest::Drain();
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(Lines(id), "0:0:100:31:100/0:1:auto: 1:0:200:31:0/100:1:user:")
        << "saved again, the counter line is not duplicated";

    const struct {
        Integer Number;
        Integer Row;
    } rows[] = {{0, 0}, {1, 0}, {5, 2}};
    Line(form->VouItemsGrid, 1, 300, "البنك", 1, "10");
    Line(form->VouItemsGrid, 2, 300, "البنك", 1, "20");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Number);
        form->VouItemsGrid.GoToNumber(r.Number);
        EXPECT_EQ(form->VouItemsGrid.CurRow(), r.Row);
    }
}

TEST_F(TLgpVouchersTest, AnExchangeDifferenceLineCarriesABaseAmountAgainstTheBaseCurrency) {
    Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouAccount\") values "
         "(5000000001, 14, '2026-03-01', 500)");
    auto* form = Open<TCurDiffVouchersForm>(14, 5000000001);
    ASSERT_EQ(form->ID(), 5000000001);
    form->Edit();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsEdit);
    TvqaCurDiffItemsGrid& grid = form->VouItemsGrid;
    grid.SetActiveRow(0);
    grid.AccountCol->SetDataInfo(300, "البنك");
    grid.CurrCol->SetDataInfo(2, "دولار");
    grid.EquCol->SetAsDouble(3.75);
    grid.DebitCol->SetAsCurrency(LgpMoney("12.5"));
    EXPECT_EQ(grid.CurDebitCol->AsCurrency(), Currency()) << "no currency amount";
    EXPECT_DOUBLE_EQ(grid.EquCol->AsDouble(), 3.75) << "the rate stays";
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(Lines(5000000001), "0:0:300:-:12.5/0:2:user: 1:0:500:-:0/12.5:1:auto:");
    EXPECT_EQ(Sql("select \"ItmCurCredit\" || ' ' || \"ItmEqu\" from \"VouItems\" where \"ItmNumber\" = 1"),
              "12.5000 1");

    // Cancelling the parameters of a new one leaves the form browsing.
    vqetest::OnDialog<TvqaSelectCurDiffParamsForm>([](TvqaSelectCurDiffParamsForm& Dialog) { Dialog.Close(); });
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse);
}

TEST_F(TLgpVouchersTest, ALineInAForeignBranchIsBookedThroughBothBranchesCurrentAccounts) {
    auto* form = Open<TBranchVouchersForm>(15);
    New(*form);
    EXPECT_EQ(form->BranchEdit.GetData(), 31);
    EXPECT_EQ(form->AccEdit.GetData(), 300) << "the kind's intermediate account";
    TvqaBranchItemsGrid& grid = form->VouItemsGrid;
    Line(grid, 0, 200, "المبيعات", 1, "-40");
    Line(grid, 1, 100, "الصندوق", 1, "25");
    grid.SetActiveRow(1);
    grid.BranchCol->SetDataInfo(32, "فرع البصرة");
    grid.NoteCol->SetAsString("تحويل");
    Post(*form);
    ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->All();
    EXPECT_EQ(Lines(form->ID()), "0:0:300:31:40/0:1:auto: 1:0:200:31:0/40:1:user: "
                                 "2:1:100:32:25/0:1:user:تحويل 3:1:401:32:0/25:1:auto:تحويل [ الصندوق ] "
                                 "4:2:402:31:25/0:1:auto:تحويل [ الصندوق ] 5:2:300:31:0/25:1:auto:تحويل [ الصندوق ]");
    const struct {
        Integer Number;
        Integer Row;
    } rows[] = {{0, 0}, {5, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Number);
        grid.GoToNumber(r.Number);
        EXPECT_EQ(grid.CurRow(), r.Row);
    }
}

TEST_F(TLgpVouchersTest, AForeignBranchLineIsRefusedBeforeAnythingIsWrittenWithoutItsAccounts) {
    auto* kindless = Open<TBranchVouchersForm>(16);
    New(*kindless);
    Line(kindless->VouItemsGrid, 0, 100, "الصندوق", 1, "25");
    Line(kindless->VouItemsGrid, 1, 200, "المبيعات", 1, "-25");
    Post(*kindless);
    EXPECT_EQ(kindless->DBState(), dbsNew);
    EXPECT_NE(Boxer->All().find("لم يتم تحديد الفرع بالخصائص"), std::string::npos) << Boxer->All();
    EXPECT_EQ(Count("Vouchers"), "0");
    ASSERT_TRUE(kindless->Cancel());

    Boxer->Shown.clear();
    auto* form = Open<TBranchVouchersForm>(15);
    New(*form);
    Line(form->VouItemsGrid, 0, 100, "الصندوق", 1, "25");
    form->VouItemsGrid.BranchCol->SetDataInfo(33, "فرع بلا حساب");
    Post(*form);
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_NE(Boxer->All().find(std::string(vqaGridsCash::MsgNoCurrentAccount)), std::string::npos) << Boxer->All();
    EXPECT_NE(Boxer->All().find("فرع بلا حساب"), std::string::npos) << "the branch is named";
    EXPECT_EQ(Count("Vouchers"), "0");
    EXPECT_EQ(Count("VouItems"), "0");
}

TEST_F(TLgpVouchersTest, TheSeventhCurrencyWithLinesGoesToRowFourAndAZeroOneKeepsItsPlace) {
    TAccCurBalanceArr balances(9);
    for (Integer cur = 1; cur <= 8; ++cur) {
        balances[cur].Hit = 1;
        balances[cur].CurName = "عملة " + std::to_string(cur);
        balances[cur].CurBalance.Debit = cur == 3 ? Currency() : LgpMoney("10");
    }
    TprmLabelControl control;
    vqaVoucherScreens::TVoucherFacts facts;
    control.Fill([&](TLabelItems& Items) { vqaVoucherScreens::FillBalancePanel(Items, facts, balances); });
    std::vector<std::pair<Integer, std::string>> currencies;
    // After the six items of the first column and the two balances.
    Integer index = 0;
    for (TLabelItem* item : control.Items())
        if (index++ >= 8) currencies.emplace_back(item->Row(), item->LabelText());
    const std::vector<std::pair<Integer, std::string>> expected = {{2, "عملة 1"}, {2, "عملة 2"}, {2, ""},
                                                                   {3, "عملة 4"}, {3, "عملة 5"}, {3, "عملة 6"},
                                                                   {4, "عملة 7"}, {4, "عملة 8"}};
    EXPECT_EQ(currencies, expected);
}

// Each screen with three lines, in Arabic right to left and in English left
// to right, to $KV_PNG_DIR when it is set.
TEST_F(TLgpVouchersTest, TheFourScreensArePicturedWithThreeLinesInBothReadingDirections) {
    const char* folder = std::getenv("KV_PNG_DIR");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const TLgpLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        const auto picture = [&](TvqaVouchersForm& vForm, TvqaVouItemsGrid& vGrid, const char* vName) {
            Line(vGrid, 0, 200, "المبيعات", 2, "100");
            Line(vGrid, 1, 100, "الصندوق", 1, "-300");
            Line(vGrid, 2, 300, "البنك", 1, "-75");
            vForm.Show();
            prmdbformtest::Drain();
            const QImage image = vForm.Grab();
            EXPECT_FALSE(image.isNull());
            if (folder != nullptr && *folder != '\0')
                (void)image.save(QString::fromStdString(std::string(folder) + "/ledger-" + vName + "-" +
                                                        (arabic ? "rtl" : "ltr") + ".png"));
            vForm.Hide();
        };
        auto* general = Open<TGeneralVouchersForm>(12);
        New(*general);
        picture(*general, general->VouItemsGrid, "general");
        auto* cash = Open<TCashVouchersForm>(13);
        New(*cash);
        picture(*cash, cash->VouItemsGrid, "cash");
        auto* branch = Open<TBranchVouchersForm>(15);
        New(*branch);
        picture(*branch, branch->VouItemsGrid, "branch");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouAccount\") values (" +
             std::string(arabic ? "5000000011" : "5000000012") + ", 14, '2026-03-01', 500)");
        auto* diff = Open<TCurDiffVouchersForm>(14, arabic ? 5000000011 : 5000000012);
        diff->Edit();
        prmdbformtest::Drain();
        picture(*diff, diff->VouItemsGrid, "curdiff");
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
