// The clinics' main road on a new firm in the client, in this process, as its
// first administrator walks it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// the main window in the language of the local option (Arabic right to left,
// English left to right). On the first day the firm's currency is typed on
// the currencies card (rate 1; the client takes its base currency at the
// log-in, so the reception's work is the next start's). The revenue and cash
// accounts come from the quick writers the look-ups' "add new" calls; the
// cash receipt kind the firm starts with is given its cash account on its
// settings page. A check-up and
// a treatment (account, income, price) are typed on the treatments card, put
// in a services group, a clinic with its check-up, a doctor and a patient
// typed on their cards. On the medical kinds screen a bill kind, a settling
// kind and a reception kind are added, the settling kind given its receipt
// kind and the reception its receipt, bill and settling kinds and the group
// on their pages. The next start: at the reception the patient is picked in
// the patients' browse and logged in with the check-up paid; the treatment's link bills him
// in the bill card; "تسديد الخدمات" pays the bill in cash; "خروج مريض" logs
// him out. psql then reads the visit, the bills, their voucher lines and the
// payments value by value.
#include "modules/medical/medClasses.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medReception.h"
#include "modules/medical/plugin/medSeeds.h"

#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/stcSimplePayInternal.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/screens/ElmGroupsCard.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/designers/pmrPrintConfirm.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// (The suppression of fontconfig's leaks is the menu walk's, in this program.)

namespace {

struct TMmrCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct TMmrScreen {
    std::string Name;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

class TmedicalsMainRoadTest : public ::testing::TestWithParam<TMmrCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    void Look(TCustomForm& vForm, const std::string& vName) {
        TMmrScreen screen;
        screen.Name = vName;
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "medicals-road-" + vName + "-" + GetParam().Suffix);
        Screens.push_back(screen);
    }

    std::string Value(const std::string& vSQL) {
        std::string out = Psql(vSQL);
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    Integer Id(const std::string& vSQL) { return std::stoi("0" + Value(vSQL)); }

    TvqeKindsForm* OpenKinds(TvqeMainForm& vMain, const std::string& vSeed) {
        TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
        EXPECT_NE(entry, nullptr) << vSeed << " is on the menu";
        if (entry == nullptr) return nullptr;
        entry->Click();
        vqetest::WalkSettle();
        auto* kinds = vqetest::WalkShown<TvqeKindsForm>();
        EXPECT_NE(kinds, nullptr) << vSeed << " opened its kinds screen";
        return kinds;
    }

    // The kind's settings page vPage: each named look-up picks its row, then OK.
    void SetKindSettings(TvqeKindsForm& vKinds, Integer vKind, const std::string& vPage,
                         const std::vector<std::pair<std::string, Int64>>& vPicks) {
        vKinds.KindsList.SetSelectedTag(vKind);
        vqetest::WalkSettle();
        bool seen = false;
        stpwtest::OnModal<TvqeMunPropsForm>("the kind's properties dialog", [&](TvqeMunPropsForm& Dialog) {
            for (size_t i = 0; i < Dialog.Pages().size(); ++i) {
                TCustomMunForm& page = *Dialog.Pages()[i];
                if (page.ClassName() != vPage) continue;
                seen = true;
                Dialog.PageControl()->SetPageIndex(static_cast<Integer>(i));
                vqetest::WalkSettle();
                for (const auto& [name, pick] : vPicks) {
                    auto* edit = dynamic_cast<TprmDataEdit*>(stpwtest::Named(page, name));
                    EXPECT_NE(edit, nullptr) << name;
                    if (edit != nullptr) edit->SetData(pick);
                }
                vqetest::WalkSettle();
                Look(Dialog, "kind-" + vPage);
            }
            Dialog.SetModalResult(mrOk);
        });
        vKinds.PropsBtn.Click();
        vqetest::WalkSettle();
        EXPECT_TRUE(seen) << "the kind's dialog shows " << vPage;
    }

    // A treatment typed on the treatments card and saved: name, account,
    // income, price; its id.
    Integer TypeService(TprmDBForm& vCard, const std::string& vName, Integer vAccount, const std::string& vPrice) {
        stpwtest::NewCard(vCard, vName);
        if (auto* account = dynamic_cast<TprmDataEdit*>(stpwtest::Named(vCard, "SrvAccEdit")))
            account->SetData(vAccount);
        auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(vCard, "DirectionBox"));
        EXPECT_NE(direction, nullptr) << "the card's direction box";
        if (direction != nullptr) direction->SetSelectedTag(1);
        stpwtest::TypeInto(vCard, "PriceEdit", vPrice);
        vqetest::WalkSettle();
        EXPECT_TRUE(stpwtest::SaveCard(vCard)) << vName;
        return static_cast<Integer>(vCard.ID());
    }

    void ClickLink(TCustomForm& vForm, const std::string& vCaption) {
        TToolLink* link = stpwtest::ShownLink(vForm, vCaption);
        ASSERT_NE(link, nullptr) << "the link " << vCaption;
        // An exception must not leave through the toolkit's event loop.
        try {
            link->Click();
        } catch (const std::exception& e) {
            FAIL() << "the link " << vCaption << " raised: " << e.what();
        }
        vqetest::WalkSettle();
    }

    std::vector<TMmrScreen> Screens;
};

TEST_P(TmedicalsMainRoadTest, ANewFirmLogsAPatientInBillsATreatmentSettlesItAndLogsHimOut) {
    const TMmrCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    Integer revenue = 0, cash = 0, receipt = 0, checkup = 0, cleaning = 0, group = 0, clinic = 0, doctor = 0;
    Integer patient = 0, billKind = 0, payKind = 0, entryKind = 0;
    Int64 payReceipt = -1;
    bool browsed = false, loggedIn = false, billed = false, loggedOut = false;
    Int64 riyal = 0;
    std::string required;
    std::vector<std::string> messages;

    // ---- the first day: the currency, the accounts, the cards and the kinds
    const bool set = RunClient([&](TvqeMainForm& main) {
        ASSERT_NE(medClasses::medAgent(), nullptr) << "the medical agent opens after log-in";
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        riyal = stpwtest::TypeCurrency(main, "ريال سعودي", "SAR", "2", "1");
        ASSERT_NE(riyal, 0);
        revenue = vqaClasses::SpeedInsertAccount(*accounts, "ايرادات العيادات", "4101", 0, 0, false);
        cash = vqaClasses::SpeedInsertAccount(*accounts, "صندوق العيادة", "1101", 0, 0, false);
        ASSERT_TRUE(revenue != 0 && cash != 0);

        // ---- the cash receipt kind the firm starts with, given its cash account
        receipt = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'CreditPayments'");
        ASSERT_NE(receipt, 0) << "a new firm has a receipt kind";
        auto* accKinds = OpenKinds(main, "AccKinds");
        ASSERT_NE(accKinds, nullptr);
        SetKindSettings(*accKinds, receipt, "TPaymentsMunPropsForm", {{"AccMoveEdit", cash}});
        accKinds->Close();
        vqetest::WalkSettle();

        // ---- the check-up and the treatment, their group
        TprmDBForm* services = stpwtest::OpenCard(main, "MedServicesCard", "TMedServicesCardForm");
        ASSERT_NE(services, nullptr);
        checkup = TypeService(*services, "كشف عام", revenue, "150");
        cleaning = TypeService(*services, "تنظيف الاسنان", revenue, "200.75");
        Look(*services, "treatment");
        stpwtest::CloseCard(*services);
        ASSERT_TRUE(checkup != 0 && cleaning != 0);

        auto* groups =
            dynamic_cast<TElmGroupsCardForm*>(stpwtest::OpenCard(main, "MdsvGroupsCard", "TElmGroupsCardForm"));
        ASSERT_NE(groups, nullptr);
        stpwtest::NewCard(*groups, "خدمات الاستقبال");
        for (Integer service : {checkup, cleaning}) {
            TprmIDNode* node = groups->ElmTree().FindID(service);
            ASSERT_NE(node, nullptr) << "the groups card lists the treatment " << service;
            node->SetChecked(true);
            groups->ElmTree().NodeChecked(node);
        }
        EXPECT_TRUE(stpwtest::SaveCard(*groups)) << "the services group";
        group = static_cast<Integer>(groups->ID());
        stpwtest::CloseCard(*groups);

        // ---- the clinic with its check-up, a doctor, a patient
        TprmDBForm* clinics = stpwtest::OpenCard(main, "ClinicsCard", "TClinicsCardForm");
        ASSERT_NE(clinics, nullptr);
        stpwtest::NewCard(*clinics, "عيادة الأسنان");
        if (auto* edit = dynamic_cast<TprmDataEdit*>(stpwtest::Named(*clinics, "CheckupEdit"))) edit->SetData(checkup);
        vqetest::WalkSettle();
        EXPECT_TRUE(stpwtest::SaveCard(*clinics)) << "the clinic";
        clinic = static_cast<Integer>(clinics->ID());
        Look(*clinics, "clinic");
        stpwtest::CloseCard(*clinics);

        TprmDBForm* doctors = stpwtest::OpenCard(main, "DoctorsCard", "TDoctorsCardForm");
        ASSERT_NE(doctors, nullptr);
        stpwtest::NewCard(*doctors, "د. سامي الحربي");
        EXPECT_TRUE(stpwtest::SaveCard(*doctors)) << "the doctor";
        doctor = static_cast<Integer>(doctors->ID());
        stpwtest::CloseCard(*doctors);

        TprmDBForm* patients = stpwtest::OpenCard(main, "PatientsCard", "TPatientsCardForm");
        ASSERT_NE(patients, nullptr);
        stpwtest::NewCard(*patients, "محمد العتيبي");
        EXPECT_TRUE(stpwtest::SaveCard(*patients)) << "the patient";
        patient = static_cast<Integer>(patients->ID());
        stpwtest::CloseCard(*patients);
        ASSERT_TRUE(clinic != 0 && doctor != 0 && patient != 0);

        // ---- the medical kinds: the settling kind receives in cash, the reception uses all three
        auto* kinds = OpenKinds(main, medSeeds::KindsSeed);
        ASSERT_NE(kinds, nullptr);
        EXPECT_TRUE(stpwtest::AddKindInDialog(*kinds, "msrvBill", "فاتورة خدمات طبية", "1"));
        EXPECT_TRUE(stpwtest::AddKindInDialog(*kinds, "MsrvPay", "تسديد خدمات", "1"));
        EXPECT_TRUE(stpwtest::AddKindInDialog(*kinds, "PatientEntry", "استقبال العيادات", "1"));
        billKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'msrvBill'");
        payKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'MsrvPay'");
        entryKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'PatientEntry'");
        ASSERT_TRUE(billKind != 0 && payKind != 0 && entryKind != 0);
        SetKindSettings(*kinds, payKind, "TServicesPayMunPropsForm", {{"ReceiptMunimentEdit", receipt}});
        SetKindSettings(*kinds, entryKind, "TPatientEntriesMunPropsForm",
                        {{"ReceiptMunimentEdit", receipt},
                         {"msrvBillsMunimentsEdit", billKind},
                         {"msrvPayBillsMunimentsEdit", payKind},
                         {"medSrvGroupsEdit", group}});
        kinds->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(set) << "the main window never showed its menu";

    // ---- the next start: the reception. A treatment billed there prints at
    // once; the print's confirmation is declined, as a user without a
    // printer at hand declines it.
    int printsAsked = 0;
    pmrPrintConfirm::ShowDialogHook() = [&printsAsked](TPrintPageFrom*) {
        ++printsAsked;
        return Integer(mrCancel);
    };
    const bool ran = RunClient([&](TvqeMainForm& main) {
        ASSERT_NE(vqaClasses::AccAgent(), nullptr);
        EXPECT_EQ(vqaClasses::AccAgent()->BaseCur().ID, riyal) << "the firm's currency is the base";
        // ---- the patient picked in the browse and logged in, the check-up paid
        TTBCustomItem* receptionEntry = stpwtest::KindEntry(main, "PatientEntry");
        ASSERT_NE(receptionEntry, nullptr) << "the reception kind is on the menu";
        receptionEntry->Click();
        vqetest::WalkSettle();
        auto* reception = dynamic_cast<TPatientEntriesForm*>(vqetest::WalkShown<TCustomForm>());
        ASSERT_NE(reception, nullptr);
        Boxer.Boxer->Messages.clear();
        stpwtest::OnModal<TvqBrowseForm>("the patients' browse", [&](TvqBrowseForm& Browser) {
            QElapsedTimer waiting;
            waiting.start();
            while (Browser.Grid()->RowCount() == 0 && waiting.elapsed() < 20000)
                vqetest::WalkSettle();
            for (Integer i = 0; i < Browser.Grid()->RowCount(); ++i)
                if (Browser.NameCol()->ReadRowValue<std::string>(i) == "محمد العتيبي") {
                    browsed = true;
                    Browser.Grid()->SetCurCell(i, Browser.NameCol()->VisibleIndex(), false, false);
                    Browser.Grid()->SetActiveRow(i);
                }
            EXPECT_TRUE(browsed) << "the browse lists the patient";
            stpwtest::OnModal<TPntLoginForm>("the log-in dialog", [&](TPntLoginForm& Login) {
                Login.ClinicsEdit.SetData(clinic);
                Login.DoctorsEdit.SetData(doctor);
                vqetest::WalkSettle();
                Look(Login, "login");
                Login.OKBtn.Click();
            });
            Browser.SetModalResult(browsed ? mrOk : mrCancel);
        });
        ASSERT_NO_FATAL_FAILURE(ClickLink(*reception, "دخول مريض"));
        loggedIn = reception->CurrentPatient() == patient;
        ASSERT_TRUE(loggedIn) << "the patient is on the reception's list";
        Look(*reception, "reception");

        // ---- the treatment billed through its link on the visit
        stpwtest::OnModal<TmedBillsCardForm>("the bill card", [&](TmedBillsCardForm& Bill) {
            billed = Bill.ServicesEdit.Data() == cleaning && Bill.AccEdit.Data() == patient;
            Look(Bill, "bill");
            Bill.OKBtn.Click();
        });
        ASSERT_NO_FATAL_FAILURE(ClickLink(*reception, "تنظيف الاسنان"));

        // ---- the bill settled in cash
        stpwtest::OnModal<TmedPntServicesPayForm>("the settling screen", [&](TmedPntServicesPayForm& Pay) {
            payReceipt = Pay.ReceiptMunimentEdit.Data();
            vqetest::WalkSettle();
            Look(Pay, "pay");
            stpwtest::OnModal<TstcSimplePayInternal>("the cash dialog", [&](TstcSimplePayInternal& Cash) {
                required = Cash.RequireValueLbl.Caption();
                prmCtrlsTest::TypeText(Cash.PayValueEdit, "200.75");
                Look(Cash, "cash");
                Cash.OKBtn.Click();
            });
            Pay.PaymentBtn.Click();
            vqetest::WalkSettle();
            Pay.OKBtn.Click();
        });
        ASSERT_NO_FATAL_FAILURE(ClickLink(*reception, "تسديد الخدمات"));

        // ---- the log-out (nothing owed: no settling screen)
        stpwtest::OnModal<TPntLogoutForm>("the log-out dialog", [&](TPntLogoutForm& Logout) {
            Look(Logout, "logout");
            Logout.OKBtn.Click();
        });
        ASSERT_NO_FATAL_FAILURE(ClickLink(*reception, "خروج مريض"));
        loggedOut = reception->CurrentPatient() != patient;
        messages = Boxer.Boxer->Messages;
        reception->Close();
        vqetest::WalkSettle();
    });
    pmrPrintConfirm::ShowDialogHook() = nullptr;
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(printsAsked, 1) << "the billed treatment's print was offered once";
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_TRUE(browsed && loggedIn && billed && loggedOut);
    EXPECT_EQ(payReceipt, receipt) << "the settling starts on its kind's receipt kind";
    EXPECT_NE(required.find("200.75"), std::string::npos) << required;

    const std::string p = std::to_string(patient);
    // The visit: in, then out, both at the clinic by the doctor.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"PteAction\", \"PteDoctor\" = " + std::to_string(doctor) +
                    ", \"PteClinic\" = " + std::to_string(clinic) + "), ',' order by \"PteID\") from \"PntEntry\" "
                    "where \"PteAccount\" = " + p),
              "1|t|t,-1|t|t");
    // The check-up and the treatment billed to the patient, no tax class, no tax.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"SbilService\" = " + std::to_string(cleaning) +
                    ", \"SbilPrice\", \"SbilQnt\", \"SbilTax\", \"SbilTotal\"), ',' order by \"SbilID\") from "
                    "\"SrvBills\" where \"SbilAccount\" = " + p),
              "f|150.0000|1.0000|0.0000|150.0000,t|200.7500|1.0000|0.0000|200.7500");
    // The bills' voucher lines: the patient debited, the revenue credited, each bill's sum.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"ItmAccount\" = " + p + ", \"ItmAccount\" = " +
                    std::to_string(revenue) + ", \"ItmDebit\"::numeric(19, 4), \"ItmCredit\"::numeric(19, 4)), ',' "
                    "order by \"ItmDebit\" desc, "
                    "\"ItmCredit\" desc) from \"VouItems\" i join \"SrvBills\" b on b.\"SbilJournal\" = "
                    "i.\"ItmJournal\" and b.\"SbilMuniment\" = i.\"ItmMuniment\" where b.\"SbilAccount\" = " + p),
              "t|f|200.7500|0.0000,t|f|150.0000|0.0000,f|t|0.0000|200.7500,f|t|0.0000|150.0000");
    // The payments: the check-up at the log-in, the treatment at the settling, into the cash box.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"PayValue\", \"PayMuniment\" = " + std::to_string(receipt) +
                    "), ',' order by \"PayID\") from \"Payments\" where \"PayAccount\" = " + p),
              "150.0000|t,200.7500|t");
    EXPECT_EQ(Value("select concat_ws('|', sum(\"ItmDebit\")::numeric(19, 4), sum(\"ItmCredit\")::numeric(19, 4)) from "
                    "\"VouItems\" where "
                    "\"ItmAccount\" = " + std::to_string(cash)),
              "350.7500|0.0000");
    EXPECT_EQ(Value("select concat_ws('|', sum(\"ItmDebit\")::numeric(19, 4), sum(\"ItmCredit\")::numeric(19, 4)) from "
                    "\"VouItems\" where "
                    "\"ItmAccount\" = " + p),
              "350.7500|350.7500")
        << "the patient owes nothing";

    for (const TMmrScreen& screen : Screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TmedicalsMainRoadTest,
                         ::testing::Values(TMmrCase{"", true, "rtl"}, TMmrCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TMmrCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
