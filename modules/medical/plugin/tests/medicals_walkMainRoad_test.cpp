// The clinics' main road on a new firm in the client, in this process, as its
// first administrator walks it: the firm database the client's first start
// makes, the client's whole start-up with every plug-in beside the program,
// the main window in the language of the local option (Arabic right to left,
// English left to right). On the first day the firm's currency is typed on
// the currencies card (Arabic), or the firm keeps the local currency it was
// made with, renamed on the card once the patient's check-up is billed and
// paid (English); the reception's work is the next start's. The revenue and cash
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
// him out. psql then reads the visit, the bills, the payments and every
// voucher line with its account, currency and amounts in both.
//
// The doctor's road on a firm typed the same way, with two medicines, a
// prescription kind and the administrator made the clinic's doctor on the
// users' options screen: the next start logs the patient in at the
// reception, and the doctor's desk ("طبي › فواتير › المرضى") lists him
// waiting; his file, opened from the desk, bills a treatment from its menu,
// opens a course, writes a prescription of the two medicines and an
// examination through their dialogs and prints the treatment. psql then
// reads the doctor's link, the course, the prescription's lines, the
// examination and the bills.
#include "modules/medical/medClasses.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medCards.h"
#include "modules/medical/plugin/medDrDesk.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medPntFile.h"
#include "modules/medical/plugin/medReception.h"
#include "modules/medical/plugin/medSeeds.h"
#include "modules/medical/plugin/medTreatmentDialogs.h"

#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"
#include "modules/stock/forms/stcSimplePayInternal.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/model/tests/vqeRecordRows.h"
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
    stpwtest::TOwnCurrency Currency;
};

struct TMmrScreen {
    std::string Name;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

// What the first day types on a new firm: the ids the cards and the kinds gave.
struct TMmrFirm {
    Int64 Riyal = 0;
    Integer Revenue = 0, Cash = 0, Receipt = 0, Checkup = 0, Cleaning = 0, Group = 0, Clinic = 0, Doctor = 0;
    Integer Patient = 0, BillKind = 0, PayKind = 0, EntryKind = 0, PrscKind = 0;
    std::vector<Integer> Medicines;
};

class TmedicalsWalk : public ::testing::Test, protected stpwtest::TStockplugWalk {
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
        screen.Picture = stpwtest::Picture(vForm, "medicals-road-" + vName + "-" + Suffix);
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

    // The name of kind vKind.
    std::string KindName(Integer vKind) {
        return Value("select \"MunName\" from \"Muniments\" where \"MunID\" = " + std::to_string(vKind));
    }

    // The kind's settings page vPage: each named look-up takes its row's name
    // typed and chosen with Return, then OK. The check boxes vTicks ticked
    // with the space bar.
    void SetKindSettings(TvqeKindsForm& vKinds, Integer vKind, const std::string& vPage,
                         const std::vector<std::pair<std::string, std::string>>& vPicks,
                         const std::vector<std::string>& vTicks = {}) {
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
                    if (edit == nullptr) continue;
                    stpwtest::ChooseIn(*edit, pick);
                    EXPECT_NE(edit->GetData(), 0) << name << " took \"" << pick << "\"";
                }
                for (const std::string& name : vTicks) {
                    auto* tick = dynamic_cast<TprmCheckBox*>(stpwtest::Named(page, name));
                    EXPECT_NE(tick, nullptr) << name;
                    if (tick == nullptr) continue;
                    stpwtest::TypeKeys(*tick, " ");
                    EXPECT_TRUE(tick->Checked()) << name;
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

    // A treatment typed on the treatments card and saved: name, account
    // (chosen by its name), income, price; its id.
    Integer TypeService(TprmDBForm& vCard, const std::string& vName, const std::string& vAccount,
                        const std::string& vPrice) {
        stpwtest::NewCard(vCard, vName);
        stpwtest::ChooseIn(vCard, "SrvAccEdit", vAccount);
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

    // vText typed into the look-up cell and chosen with Return; a text that
    // names no single row opens the look-up's browser, which the walk then
    // cancels, failing, rather than wait on it.
    static void PickCell(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, const std::string& vText) {
        TThread::Queue([vText] {
            if (auto* browser = vqetest::ShownDialog<TvqBrowseForm>()) {
                ADD_FAILURE() << "\"" << vText << "\" names no single row: the look-up's browser opened";
                browser->SetModalResult(mrCancel);
            }
        });
        stpwtest::TypeCell(vGrid, vRow, vColumn, vText);
    }

    // The first day of a new firm, as its administrator types it: the
    // currency, the revenue and cash accounts, the receipt kind's cash
    // account, a check-up and a treatment with their group, a clinic, a
    // doctor and a patient on their cards, the bill, settling and reception
    // kinds with their pages. For the doctor's road also two medicines, a
    // prescription kind the reception names, and the administrator made the
    // clinic's doctor on the users' options screen.
    void TypeFirstDay(TvqeMainForm& vMain, TMmrFirm& vFirm, bool vDoctors,
                      stpwtest::TOwnCurrency vCurrency = stpwtest::TOwnCurrency::TypedFirst);
    // The patient picked in the patients' browse and logged in at the
    // clinic with the doctor; the reception shown, nullptr when it failed.
    TPatientEntriesForm* LogInAtReception(TvqeMainForm& vMain, const TMmrFirm& vFirm, const std::string& vPatient);
    // Every screen looked at: in the language's direction, no key, a picture.
    void CheckScreens(bool vRightToLeft) {
        for (const TMmrScreen& screen : Screens) {
            SCOPED_TRACE(screen.Name);
            EXPECT_EQ(screen.RightToLeft, vRightToLeft);
            EXPECT_EQ(screen.Keys, std::vector<std::string>{});
            EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
        }
    }

    std::string Suffix;
    std::vector<TMmrScreen> Screens;
};

void TmedicalsWalk::TypeFirstDay(TvqeMainForm& main, TMmrFirm& f, bool vDoctors, stpwtest::TOwnCurrency vCurrency) {
    ASSERT_NE(medClasses::medAgent(), nullptr) << "the medical agent opens after log-in";
    TAccAgent* accounts = vqaClasses::AccAgent();
    ASSERT_NE(accounts, nullptr);
    f.Riyal = vCurrency == stpwtest::TOwnCurrency::TypedFirst ? stpwtest::TypeOwnCurrency(main, "ريال سعودي", "SAR")
                                                              : accounts->BaseCur().ID;
    ASSERT_NE(f.Riyal, 0);
    f.Revenue = vqaClasses::SpeedInsertAccount(*accounts, "ايرادات العيادات", "4101", 0, 0, false);
    f.Cash = vqaClasses::SpeedInsertAccount(*accounts, "صندوق العيادة", "1101", 0, 0, false);
    ASSERT_TRUE(f.Revenue != 0 && f.Cash != 0);

    // ---- the cash receipt kind the firm starts with, given its cash account
    f.Receipt = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'CreditPayments'");
    ASSERT_NE(f.Receipt, 0) << "a new firm has a receipt kind";
    auto* accKinds = OpenKinds(main, "AccKinds");
    ASSERT_NE(accKinds, nullptr);
    SetKindSettings(*accKinds, f.Receipt, "TPaymentsMunPropsForm", {{"AccMoveEdit", "صندوق العيادة"}});
    accKinds->Close();
    vqetest::WalkSettle();

    // ---- the check-up and the treatment, their group
    TprmDBForm* services = stpwtest::OpenCard(main, "MedServicesCard", "TMedServicesCardForm");
    ASSERT_NE(services, nullptr);
    f.Checkup = TypeService(*services, "كشف عام", "ايرادات العيادات", "150");
    f.Cleaning = TypeService(*services, "تنظيف الاسنان", "ايرادات العيادات", "200.75");
    Look(*services, "treatment");
    stpwtest::CloseCard(*services);
    ASSERT_TRUE(f.Checkup != 0 && f.Cleaning != 0);

    auto* groups = dynamic_cast<TElmGroupsCardForm*>(stpwtest::OpenCard(main, "MdsvGroupsCard", "TElmGroupsCardForm"));
    ASSERT_NE(groups, nullptr);
    stpwtest::NewCard(*groups, "خدمات الاستقبال");
    for (Integer service : {f.Checkup, f.Cleaning}) {
        TprmIDNode* node = groups->ElmTree().FindID(service);
        ASSERT_NE(node, nullptr) << "the groups card lists the treatment " << service;
        node->SetChecked(true);
        groups->ElmTree().NodeChecked(node);
    }
    EXPECT_TRUE(stpwtest::SaveCard(*groups)) << "the services group";
    f.Group = static_cast<Integer>(groups->ID());
    stpwtest::CloseCard(*groups);

    // ---- the clinic with its check-up, a doctor, a patient
    TprmDBForm* clinics = stpwtest::OpenCard(main, "ClinicsCard", "TClinicsCardForm");
    ASSERT_NE(clinics, nullptr);
    stpwtest::NewCard(*clinics, "عيادة الأسنان");
    stpwtest::ChooseIn(*clinics, "CheckupEdit", "كشف عام");
    vqetest::WalkSettle();
    EXPECT_TRUE(stpwtest::SaveCard(*clinics)) << "the clinic";
    f.Clinic = static_cast<Integer>(clinics->ID());
    Look(*clinics, "clinic");
    stpwtest::CloseCard(*clinics);

    TprmDBForm* doctors = stpwtest::OpenCard(main, "DoctorsCard", "TDoctorsCardForm");
    ASSERT_NE(doctors, nullptr);
    stpwtest::NewCard(*doctors, "د. سامي الحربي");
    EXPECT_TRUE(stpwtest::SaveCard(*doctors)) << "the doctor";
    f.Doctor = static_cast<Integer>(doctors->ID());
    stpwtest::CloseCard(*doctors);

    TprmDBForm* patients = stpwtest::OpenCard(main, "PatientsCard", "TPatientsCardForm");
    ASSERT_NE(patients, nullptr);
    stpwtest::NewCard(*patients, "محمد العتيبي");
    EXPECT_TRUE(stpwtest::SaveCard(*patients)) << "the patient";
    f.Patient = static_cast<Integer>(patients->ID());
    stpwtest::CloseCard(*patients);
    ASSERT_TRUE(f.Clinic != 0 && f.Doctor != 0 && f.Patient != 0);

    // ---- the medicines, each with its usage, counted in pills (a unit typed on the units card)
    if (vDoctors) {
        TprmDBForm* units = stpwtest::OpenCard(main, "UnitsCard", "TUnitsCardForm");
        ASSERT_NE(units, nullptr);
        stpwtest::NewCard(*units, "حبة");
        EXPECT_TRUE(stpwtest::SaveCard(*units)) << "the unit";
        stpwtest::CloseCard(*units);
        auto* medicines =
            dynamic_cast<TMedicinesCardForm*>(stpwtest::OpenCard(main, "MedicinesCard", "TMedicinesCardForm"));
        ASSERT_NE(medicines, nullptr);
        for (const auto& [name, usage] :
             {std::pair<const char*, const char*>{"أموكسيسيلين 500", "كبسولة كل ثماني ساعات"},
              {"باراسيتامول 500", "قرص عند الحاجة"}}) {
            stpwtest::NewCard(*medicines, name);
            stpwtest::TypeInto(*medicines, "UsingEdit", usage);
            PickCell(medicines->UnitsGrid, 0, *medicines->UnitsGrid.UnityCol, "حبة");
            stpwtest::TypeCell(medicines->UnitsGrid, 0, *medicines->UnitsGrid.ExchangeCol, "1");
            const bool saved = stpwtest::SaveCard(*medicines);
            EXPECT_TRUE(saved) << name;
            if (saved) f.Medicines.push_back(static_cast<Integer>(medicines->ID()));
        }
        Look(*medicines, "medicine");
        stpwtest::CloseCard(*medicines);
    }

    // ---- the medical kinds the first log-in made: the settling kind receives
    // in cash, the reception uses all three
    auto* kinds = OpenKinds(main, medSeeds::KindsSeed);
    ASSERT_NE(kinds, nullptr);
    if (vDoctors) {
        EXPECT_TRUE(stpwtest::AddKindInDialog(*kinds, "medPrescription", "وصفة طبية", "1"));
    }
    f.BillKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'msrvBill'");
    f.PayKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'MsrvPay'");
    f.EntryKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'PatientEntry'");
    f.PrscKind = Id("select min(\"MunID\") from \"Muniments\" where \"MunGuid\" = 'medPrescription'");
    ASSERT_TRUE(f.BillKind != 0 && f.PayKind != 0 && f.EntryKind != 0 && (f.PrscKind != 0 || !vDoctors));
    SetKindSettings(*kinds, f.PayKind, "TServicesPayMunPropsForm", {{"ReceiptMunimentEdit", KindName(f.Receipt)}});
    // The doctor's bills are locked before they print, and print once locked.
    if (vDoctors)
        SetKindSettings(*kinds, f.BillKind, "TvqePrintMunPropsForm", {},
                        {"SupportLockChk", "DenyPrintWithoutLockChk", "PrintAfterLockChk"});
    std::vector<std::pair<std::string, std::string>> reception = {{"ReceiptMunimentEdit", KindName(f.Receipt)},
                                                                  {"msrvBillsMunimentsEdit", KindName(f.BillKind)},
                                                                  {"msrvPayBillsMunimentsEdit", KindName(f.PayKind)},
                                                                  {"medSrvGroupsEdit", "خدمات الاستقبال"}};
    if (vDoctors) reception.emplace_back("PrscMunimentsEdit", KindName(f.PrscKind));
    SetKindSettings(*kinds, f.EntryKind, "TPatientEntriesMunPropsForm", reception);
    kinds->Close();
    vqetest::WalkSettle();

    // ---- the administrator is the clinic's doctor: his row of the users' options typed
    if (vDoctors) {
        auto* options =
            dynamic_cast<TmedUserOptionsForm*>(vqetest::OpenScreen(main, "medUserOptions", "TmedUserOptionsForm"));
        ASSERT_NE(options, nullptr);
        TmedUserOptionsGrid& grid = options->UserOptionsGrid;
        Integer admin = -1;
        for (Integer row = 0; row < grid.RowCount(); ++row)
            if (grid.UserCol->ReadRowValue<std::string>(row).find(stpwtest::cAdministrator) != std::string::npos ||
                grid.RowCount() == 1)
                admin = row;
        ASSERT_GE(admin, 0) << "the users' options list the administrator";
        PickCell(grid, admin, *grid.DoctorCol, "د. سامي الحربي");
        PickCell(grid, admin, *grid.ClinicCol, "عيادة الأسنان");
        Look(*options, "user-options");
        options->Close();
        vqetest::WalkSettle();
    }
}

TPatientEntriesForm* TmedicalsWalk::LogInAtReception(TvqeMainForm& main, const TMmrFirm& f,
                                                     const std::string& vPatient) {
    TTBCustomItem* receptionEntry = stpwtest::KindEntry(main, "PatientEntry");
    EXPECT_NE(receptionEntry, nullptr) << "the reception kind is on the menu";
    if (receptionEntry == nullptr) return nullptr;
    receptionEntry->Click();
    vqetest::WalkSettle();
    auto* reception = dynamic_cast<TPatientEntriesForm*>(vqetest::WalkShown<TCustomForm>());
    EXPECT_NE(reception, nullptr);
    if (reception == nullptr) return nullptr;
    bool browsed = false;
    stpwtest::OnModal<TvqBrowseForm>("the patients' browse", [&](TvqBrowseForm& Browser) {
        QElapsedTimer waiting;
        waiting.start();
        while (Browser.Grid()->RowCount() == 0 && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        for (Integer i = 0; i < Browser.Grid()->RowCount(); ++i)
            if (Browser.NameCol()->ReadRowValue<std::string>(i) == vPatient) {
                browsed = true;
                Browser.Grid()->SetCurCell(i, Browser.NameCol()->VisibleIndex(), false, false);
                Browser.Grid()->SetActiveRow(i);
            }
        EXPECT_TRUE(browsed) << "the browse lists the patient";
        stpwtest::OnModal<TPntLoginForm>("the log-in dialog", [&](TPntLoginForm& Login) {
            stpwtest::ChooseIn(Login.ClinicsEdit, "عيادة الأسنان");
            stpwtest::ChooseIn(Login.DoctorsEdit, "د. سامي الحربي");
            EXPECT_EQ(Login.ClinicsEdit.Data(), f.Clinic);
            EXPECT_EQ(Login.DoctorsEdit.Data(), f.Doctor);
            vqetest::WalkSettle();
            Look(Login, "login");
            Login.OKBtn.Click();
        });
        Browser.SetModalResult(browsed ? mrOk : mrCancel);
    });
    ClickLink(*reception, "دخول مريض");
    EXPECT_TRUE(browsed);
    EXPECT_EQ(reception->CurrentPatient(), f.Patient) << "the patient is on the reception's list";
    return reception;
}

class TmedicalsMainRoadTest : public TmedicalsWalk, public ::testing::WithParamInterface<TMmrCase> {};

TEST_P(TmedicalsMainRoadTest, ANewFirmLogsAPatientInBillsATreatmentSettlesItAndLogsHimOut) {
    const TMmrCase& c = GetParam();
    Suffix = c.Suffix;
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TMmrFirm f;
    Int64 payReceipt = -1;
    bool loggedIn = false, billed = false, loggedOut = false;
    std::string required;
    std::vector<std::string> messages;
    bool renamed = false;

    // ---- the first day: the currency, the accounts, the cards and the kinds
    const bool set = RunClient([&](TvqeMainForm& main) { TypeFirstDay(main, f, false, c.Currency); });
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
        EXPECT_EQ(vqaClasses::AccAgent()->BaseCur().ID, f.Riyal) << "the firm's currency is the base";
        // ---- the patient picked in the browse and logged in, the check-up paid
        Boxer.Boxer->Messages.clear();
        TPatientEntriesForm* reception = LogInAtReception(main, f, "محمد العتيبي");
        ASSERT_NE(reception, nullptr);
        loggedIn = reception->CurrentPatient() == f.Patient;
        ASSERT_TRUE(loggedIn) << "the patient is on the reception's list";
        Look(*reception, "reception");
        // The local currency renamed once the check-up is billed and paid, with no new log-in before the treatment.
        if (c.Currency == stpwtest::TOwnCurrency::Seeded) {
            renamed = stpwtest::RenameLocalCurrency(main, f.Riyal, "ريال سعودي", "SAR");
            reception->SetFocus();
            vqetest::WalkSettle();
        }

        // ---- the treatment billed through its link on the visit
        stpwtest::OnModal<TmedBillsCardForm>("the bill card", [&](TmedBillsCardForm& Bill) {
            billed = Bill.ServicesEdit.Data() == f.Cleaning && Bill.AccEdit.Data() == f.Patient;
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
        loggedOut = reception->CurrentPatient() != f.Patient;
        messages = Boxer.Boxer->Messages;
        reception->Close();
        vqetest::WalkSettle();
    });
    pmrPrintConfirm::ShowDialogHook() = nullptr;
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(printsAsked, 1) << "the billed treatment's print was offered once";
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_TRUE(loggedIn && billed && loggedOut);
    EXPECT_EQ(payReceipt, f.Receipt) << "the settling starts on its kind's receipt kind";
    EXPECT_NE(required.find("200.75"), std::string::npos) << required;

    const std::string p = std::to_string(f.Patient);
    // The visit: in, then out, both at the clinic by the doctor.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"PteAction\", \"PteDoctor\" = " + std::to_string(f.Doctor) +
                    ", \"PteClinic\" = " + std::to_string(f.Clinic) +
                    "), ',' order by \"PteID\") from \"PntEntry\" "
                    "where \"PteAccount\" = " +
                    p),
              "1|t|t,-1|t|t");
    // The check-up and the treatment billed to the patient, no tax class, no tax.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"SbilService\" = " + std::to_string(f.Cleaning) +
                    ", \"SbilPrice\", \"SbilQnt\", \"SbilTax\", \"SbilTotal\"), ',' order by \"SbilID\") from "
                    "\"SrvBills\" where \"SbilAccount\" = " +
                    p),
              "f|150.0000|1.0000|0.0000|150.0000,t|200.7500|1.0000|0.0000|200.7500");
    // The firm's one currency, whichever side of the first day it was typed.
    EXPECT_EQ(renamed, c.Currency == stpwtest::TOwnCurrency::Seeded) << "the local currency renamed on its card";
    EXPECT_EQ(Value("select concat_ws('|', \"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") from \"Currencies\""),
              std::to_string(f.Riyal) + "|ريال سعودي|SAR|1");
    // Every voucher line of the day, voucher by voucher: each bill debits the
    // patient and credits the revenue, each payment debits the cash box and
    // credits the patient; all in the firm's currency, the local amounts the
    // same as the currency amounts.
    const auto line = [&](const char* vWhat, Integer vAccount, const char* vDebit, const char* vCredit) {
        return std::string(vWhat) + ":" + std::to_string(vAccount) + "|" + std::to_string(f.Riyal) + "|" + vDebit +
               "|" + vCredit + "|" + vDebit + "|" + vCredit;
    };
    const auto bill = [&](const char* vValue) {
        return line("bill", f.Patient, vValue, "0.0000") + "," + line("bill", f.Revenue, "0.0000", vValue);
    };
    const auto pay = [&](const char* vValue) {
        return line("pay", f.Cash, vValue, "0.0000") + "," + line("pay", f.Patient, "0.0000", vValue);
    };
    EXPECT_EQ(Value("select string_agg(case when v.\"VouMuniment\" = " + std::to_string(f.Receipt) +
                    " then 'pay:' else 'bill:' end || concat_ws('|', i.\"ItmAccount\", i.\"ItmCur\", "
                    "i.\"ItmCurDebit\", i.\"ItmCurCredit\", i.\"ItmDebit\"::numeric(19, 4), "
                    "i.\"ItmCredit\"::numeric(19, 4)), ',' order by i.\"ItmMaster\", i.\"ItmDebit\" desc, "
                    "i.\"ItmCredit\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\""),
              bill("150.0000") + "," + pay("150.0000") + "," + bill("200.7500") + "," + pay("200.7500"));
    // The payments: the check-up at the log-in, the treatment at the settling, into the cash box.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"PayValue\", \"PayMuniment\" = " + std::to_string(f.Receipt) +
                    "), ',' order by \"PayID\") from \"Payments\" where \"PayAccount\" = " + p),
              "150.0000|t,200.7500|t");
    EXPECT_EQ(Value("select concat_ws('|', sum(\"ItmDebit\")::numeric(19, 4), sum(\"ItmCredit\")::numeric(19, 4)) from "
                    "\"VouItems\" where "
                    "\"ItmAccount\" = " +
                    std::to_string(f.Cash)),
              "350.7500|0.0000");
    EXPECT_EQ(Value("select concat_ws('|', sum(\"ItmDebit\")::numeric(19, 4), sum(\"ItmCredit\")::numeric(19, 4)) from "
                    "\"VouItems\" where "
                    "\"ItmAccount\" = " +
                    p),
              "350.7500|350.7500")
        << "the patient owes nothing";

    CheckScreens(c.RightToLeft);
}

INSTANTIATE_TEST_SUITE_P(Languages, TmedicalsMainRoadTest,
                         ::testing::Values(TMmrCase{"", true, "rtl", stpwtest::TOwnCurrency::TypedFirst},
                                           TMmrCase{"English", false, "ltr", stpwtest::TOwnCurrency::Seeded}),
                         [](const ::testing::TestParamInfo<TMmrCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

class TmedicalsDoctorRoadTest : public TmedicalsWalk {};

TEST_F(TmedicalsDoctorRoadTest, TheDoctorsDeskOpensTheWaitingPatientsFileWhereHeIsTreatedPrescribedAndExamined) {
    Suffix = "doctor";
    const vqetest::TStartLanguage language("");
    const vqetest::TPluginAgents agents;
    TMmrFirm f;
    const bool set = RunClient([&](TvqeMainForm& main) { TypeFirstDay(main, f, true); });
    ASSERT_TRUE(set) << "the main window never showed its menu";
    ASSERT_EQ(f.Medicines.size(), 2u);

    int printsAsked = 0;
    pmrPrintConfirm::ShowDialogHook() = [&printsAsked](TPrintPageFrom*) {
        ++printsAsked;
        return Integer(mrCancel);
    };
    struct TSeen {
        Integer DeskClinic = -1, Waiting = -1, BillsBefore = -1, Bills = -1, Courses = -1, Prescriptions = -1,
                Examinations = -1;
        bool FileOpened = false, Billed = false, Coursed = false, Prescribed = false, Examined = false;
        int PrintsBeforeLock = -1;
        std::string Balance;
    } seen;
    std::vector<std::string> messages;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TmedAgent* agent = medClasses::medAgent();
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->Doctor(), f.Doctor) << "the user's options make him the doctor";
        EXPECT_EQ(agent->Clinic(), f.Clinic);
        Boxer.Boxer->Messages.clear();
        TPatientEntriesForm* reception = LogInAtReception(main, f, "محمد العتيبي");
        ASSERT_NE(reception, nullptr);
        reception->Close();
        vqetest::WalkSettle();

        // ---- the doctor's desk: the patient waits in his clinic
        auto* desk = dynamic_cast<TDrPatientsForm*>(vqetest::OpenScreen(main, "DrPatients", "TDrPatientsForm"));
        ASSERT_NE(desk, nullptr);
        seen.DeskClinic = desk->Clinic();
        seen.Waiting = desk->PatientEntryGrid.RowCount();
        Look(*desk, "desk");
        ASSERT_EQ(seen.Waiting, 1);

        // ---- his file, opened from the desk by a double click on his row
        stpwtest::OnModal<TPntFileForm>("the patient's file", [&](TPntFileForm& File) {
            seen.FileOpened = true;
            seen.BillsBefore = File.SrvBillsGrid.RowCount();
            Look(File, "file");
            // The treatment billed from the services menu, in the bill card.
            stpwtest::OnModal<TmedBillsCardForm>("the bill card", [&](TmedBillsCardForm& Bill) {
                seen.Billed = Bill.ServicesEdit.Data() == f.Cleaning && Bill.AccEdit.Data() == f.Patient;
                Bill.OKBtn.Click();
            });
            TTBCustomItem* service = File.Toolbar.Items().Find("_Item" + std::to_string(f.Cleaning));
            ASSERT_NE(service, nullptr) << "the services menu offers the treatment";
            service->Click();
            vqetest::WalkSettle();
            // A course typed in its dialog.
            stpwtest::OnModal<TmedOpenTreatmentForm>("the course dialog", [&](TmedOpenTreatmentForm& Course) {
                seen.Balance = vqetest::MoneyText(Course.BalanceEdit.AsCurrency());
                stpwtest::TypeKeys(Course.NameEdit, "تنظيف وتلميع");
                stpwtest::TypeKeys(Course.DocEdit, "خطة 1");
                stpwtest::TypeKeys(Course.NoteEdit, "جلستان");
                Look(Course, "course");
                seen.Coursed = true;
                Course.OKBtn.Click();
            });
            ClickLink(File, "اضافه جوله علاجيه");
            // A prescription of the two medicines, each picked by its name.
            stpwtest::OnModal<TPntPrescriptionsForm>("the prescription", [&](TPntPrescriptionsForm& Prescription) {
                TmedPrescriptionsGrid& grid = Prescription.PrescriptionsGrid;
                PickCell(grid, 0, *grid.MedicineCol, "أموكسيسيلين 500");
                PickCell(grid, 1, *grid.MedicineCol, "باراسيتامول 500");
                stpwtest::TypeCell(grid, 1, *grid.UsingCol, "قرص كل ست ساعات");
                Look(Prescription, "prescription");
                seen.Prescribed = true;
                Prescription.OKBtn.Click();
            });
            ClickLink(File, "وصفه طبيه");
            // An examination: its title and text typed.
            stpwtest::OnModal<TPntMedPreviewsForm>("the examination", [&](TPntMedPreviewsForm& Preview) {
                stpwtest::TypeKeys(Preview.NameEdit, "فحص اللثة");
                stpwtest::TypeKeys(Preview.TextEdit, "التهاب خفيف حول الضرس 16");
                Look(Preview, "examination");
                seen.Examined = true;
                Preview.OKBtn.Click();
            });
            ClickLink(File, "تقرير المعاينه");
            seen.Bills = File.SrvBillsGrid.RowCount();
            seen.Courses = File.TreatmentsGrid.RowCount();
            seen.Prescriptions = File.PntPrescriptionsGrid.RowCount();
            seen.Examinations = File.PntMedPreviewsGrid.RowCount();
            // The newest treatment: no print before its lock; locked after
            // the question, then printed (the print's confirmation declined).
            File.SrvBillsGrid.SetActiveRow(0);
            ClickLink(File, "طباعه المعالجه");
            seen.PrintsBeforeLock = printsAsked;
            ClickLink(File, "تثبيت المعالجه");
            Look(File, "file-treated");
            File.SetModalResult(mrCancel);
        });
        desk->PatientEntryGrid.SetActiveRow(0);
        desk->PatientEntryGrid.DblClick();
        vqetest::WalkSettle();
        messages = Boxer.Boxer->Messages;
        desk->Close();
        vqetest::WalkSettle();
    });
    pmrPrintConfirm::ShowDialogHook() = nullptr;
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(messages, std::vector<std::string>{prmLangs::_("تعديل التثبيت")}) << "the lock asked, nothing else shown";
    EXPECT_EQ(seen.DeskClinic, f.Clinic) << "the desk starts on the user's clinic";
    EXPECT_TRUE(seen.FileOpened && seen.Billed && seen.Coursed && seen.Prescribed && seen.Examined);
    EXPECT_EQ(seen.BillsBefore, 1) << "the check-up billed at the log-in";
    EXPECT_EQ(seen.Balance, "200.7500") << "the check-up paid at the log-in, the treatment billed from the menu owed";
    EXPECT_EQ(seen.Bills, 2);
    EXPECT_EQ(seen.Courses, 1);
    EXPECT_EQ(seen.Prescriptions, 2) << "one row a medicine line";
    EXPECT_EQ(seen.Examinations, 1);
    EXPECT_EQ(seen.PrintsBeforeLock, 0) << "its kind denies the print before the lock";
    EXPECT_EQ(printsAsked, 1) << "printed once locked";

    const std::string p = std::to_string(f.Patient), d = std::to_string(f.Doctor), c = std::to_string(f.Clinic);
    const std::string entry = Value("select \"PteID\" from \"PntEntry\" where \"PteAccount\" = " + p);
    // The administrator is the clinic's doctor.
    EXPECT_EQ(Value("select concat_ws('|', u.\"UsrLoginName\", o.\"UmoDoctor\" = " + d + ", o.\"UmoClinic\" = " + c +
                    ") from \"UsrMedOptions\" o join \"Users\" u on u.\"ElmID\" = o.\"UmoUser\""),
              std::string(stpwtest::cAdministrator) + "|t|t");
    // The treatment billed from the file at its price by the doctor (the
    // check-up billed at the log-in names no doctor: no third column).
    EXPECT_EQ(Value("select string_agg(concat_ws('|', \"SbilService\" = " + std::to_string(f.Cleaning) +
                    ", \"SbilPrice\", \"SbilTotal\", \"SbilAccDealer\" = " + d +
                    "), ',' order by \"SbilID\") from "
                    "\"SrvBills\" where \"SbilAccount\" = " +
                    p),
              "f|150.0000|150.0000,t|200.7500|200.7500|t");
    // The treatment's journal is locked, the check-up's is not.
    EXPECT_EQ(Value("select string_agg(concat_ws('|', b.\"SbilService\" = " + std::to_string(f.Cleaning) +
                    ", coalesce(j.\"JurIsLocked\", false)), ',' order by b.\"SbilID\") from \"SrvBills\" b join "
                    "\"Journals\" j on "
                    "j.\"JurID\" = b.\"SbilJournal\" where b.\"SbilAccount\" = " +
                    p),
              "f|f,t|t");
    // The course as typed, opened on the visit.
    EXPECT_EQ(Value("select concat_ws('|', \"TrtEntry\" = " + entry +
                    ", \"TrtName\", \"TrtDoc\", \"TrtNote\", "
                    "\"TrtDoctor\" = " +
                    d + ", \"TrtClinic\" = " + c +
                    ", \"TrtCloseDate\" is null) from \"Treatments\" "
                    "where \"TrtAccount\" = " +
                    p),
              "t|تنظيف وتلميع|خطة 1|جلستان|t|t|t");
    // The prescription of its kind with the two medicines: the first with
    // its stored usage, the second with the one typed.
    EXPECT_EQ(Value("select concat_ws('|', \"PrscMuniment\" = " + std::to_string(f.PrscKind) +
                    ", \"PrscEntry\" = " + entry + ", \"PrscDoctor\" = " + d + ", \"PrscClinic\" = " + c +
                    ") from \"Prescriptions\" where "
                    "\"PrscAccount\" = " +
                    p),
              "t|t|t|t");
    EXPECT_EQ(Value("select string_agg(concat_ws('|', i.\"PctmElement\" = " + std::to_string(f.Medicines[0]) +
                    ", i.\"PctmUsing\"), ',' order by i.\"PctmNumber\") from \"PrscItems\" i join \"Prescriptions\" r "
                    "on r.\"PrscID\" = i.\"PctmMaster\" where r.\"PrscAccount\" = " +
                    p),
              "t|كبسولة كل ثماني ساعات,f|قرص كل ست ساعات");
    // The examination with its title and text, by the doctor on the visit.
    EXPECT_EQ(Value("select concat_ws('|', \"MprvEntry\" = " + entry +
                    ", \"MprvName\", \"MprvText\", \"MprvDoctor\" = " + d +
                    ") from \"MedPreviews\" where \"MprvAccount\" = " + p),
              "t|فحص اللثة|التهاب خفيف حول الضرس 16|t");
    CheckScreens(true);
}

} // namespace
