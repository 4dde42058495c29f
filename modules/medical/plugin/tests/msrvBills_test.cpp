// The medical service bill screen on a medical firm of the test PostgreSQL,
// typed as a user types it and read back with SQL: the amounts following the
// one changed (a typed sum at quantity 0, a discount deriving its rate or
// overwritten by a set rate, the tax after the discount), the patient's
// class over the service's and no tax for a service of no direction, a
// discount above the sum refused with nothing written, a saved bill with its
// medical row, its taxes and voucher, and its payment made in the same save,
// the settlement and notices links, and the screen pictured in both reading
// directions.

#include "modules/medical/plugin/msrvBills.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace medtest;

constexpr Integer kMolar = 61;
constexpr Integer kConsultation = 101; // a service of no direction

class TmsrvBillsTest : public TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Khalid is of class "VAT 5"; the consultation posts neither way.
        Firm->Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", "
                  "\"MtxAccount\") values (22, 1, 'VAT5', 'ضريبة مخفضة', 5, 41)");
        Firm->Run("insert into \"MatClasses\" (\"MtcsID\", \"MtcsName\") values (2, 'VAT 5')");
        Firm->Run("insert into \"MtcsTaxes\" (\"MstxMaster\", \"MstxTax\", \"MstxRate\") values (2, 22, 0)");
        Firm->Run("update \"Patients\" set \"PntMtsClass\" = 2 where \"PntID\" = 32");
        Firm->Run("insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                  "\"SrvDiscountRate\", \"SrvPrice\", \"SrvClass\") values (101, 'استشارة', 40, 0, 0, 50, 150)");
        Firm->Run("insert into \"MedServices\" (\"MdsvID\") values (101)");
        Firm->Run("insert into \"MatServices\" (\"MtsID\", \"MtsClass\") values (101, 1)");
        Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (61, 'الضرس الأول العلوي الأيمن')");
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& vText, bool& vResponse) {
                Checks.push_back(vText);
                vResponse = true;
            });
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        TmedVisitTest::TearDown();
    }
    // The screen as the kind's seed opens it (listing the medical services,
    // class 150), a new bill begun.
    TmsrvBillsForm* NewBill(Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        params->AddValue("SrvClass", TValue::From(msrvBills::SrvClass));
        auto* form = vqetest::OpenForm<TmsrvBillsForm>(params);
        form->New();
        prmdbformtest::Drain();
        EXPECT_EQ(form->DBState(), dbsNew);
        return form;
    }
    static std::string Money(Currency vValue) { return rtl::CurrToStr(vValue); }
    // "price|sum|discount rate|discount|tax rate|tax|total".
    static std::string Amounts(TmsrvBillsForm& vForm) {
        std::string text;
        for (TvqeDBNumberEdit* edit :
             {&vForm.PriceEdit, &vForm.PreTotalEdit, &vForm.DiscountRateEdit, &vForm.DiscountEdit, &vForm.TaxRateEdit,
              &vForm.TaxEdit, &vForm.TotalEdit})
            text += (text.empty() ? "" : "|") + Money(edit->AsCurrency());
        return text;
    }
    static std::vector<std::string> Links(TmsrvBillsForm& vForm) {
        std::vector<std::string> links;
        for (TControl* control : vForm.Links()) {
            if (const auto* label = dynamic_cast<const TTBXLabel*>(control)) links.push_back("label:" + label->Caption());
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) links.push_back("link:" + link->Caption());
        }
        return links;
    }
    // A medical bill kind paid at once by a cash receipt into 900.
    Integer CashBillKind(Integer& vReceipt) {
        vReceipt = NewKind<TPaymentMuniment>("CreditPayments", "سند قبض نقدي",
                                             [](TPaymentMuniment& vKind) { vKind.SetAccMove(900); });
        const Integer receipt = vReceipt;
        return NewKind<TSrvBillMuniment>("msrvBill", "فاتورة علاج نقدية", [receipt](TSrvBillMuniment& vKind) {
            vKind.SetCashPayMuniment(receipt);
            vKind.SetInternalPay(true);
            vKind.SetPayments("[" + std::to_string(receipt) + "]");
        });
    }
    std::string Count(const char* vTable) { return Sql(std::string("select count(*) from \"") + vTable + "\""); }

    vqusertest::TBoxerScope Boxer;
    std::vector<std::string> Checks;
};

TEST_F(TmsrvBillsTest, TheAmountsFollowTheOneTypedAndTheTaxRateTheActiveClass) {
    LogIn();
    auto* form = NewBill(kEntryBillKind);
    form->AccEdit.SetData(kFatima);
    form->ServicesEdit.SetData(kEntryCheckup);
    EXPECT_EQ(form->srvAccEdit.Data(), 40) << "the service's account";
    EXPECT_EQ(form->MatClassesEdit.Data(), 1) << "Fatima has no class: the service's";
    EXPECT_EQ(form->QntEdit.AsCurrency(), Currency(1));
    EXPECT_TRUE(form->TaxRateEdit.ReadOnly() && form->TaxEdit.ReadOnly() && form->TotalEdit.ReadOnly() &&
                form->MatClassesEdit.ReadOnly());
    const struct {
        TvqeDBNumberEdit TmsrvBillsForm::*Edit;
        const char* Typed;
        const char* Amounts; // price|sum|discount rate|discount|tax rate|tax|total
    } steps[] = {
        {&TmsrvBillsForm::PriceEdit, "150", "150|150|0|0|15|22.5|172.5"},
        {&TmsrvBillsForm::QntEdit, "2", "150|300|0|0|15|45|345"},
        // A discount typed without a rate gives the rate; the tax is on the sum after it.
        {&TmsrvBillsForm::DiscountEdit, "30", "150|300|10|30|15|40.5|310.5"},
        // With the rate set, a typed discount is overwritten by the rate's.
        {&TmsrvBillsForm::DiscountEdit, "75", "150|300|10|30|15|40.5|310.5"},
        // A rate cleared clears its discount (else the discount would set it again).
        {&TmsrvBillsForm::DiscountRateEdit, "0", "150|300|0|0|15|45|345"},
        {&TmsrvBillsForm::QntEdit, "3", "150|450|0|0|15|67.5|517.5"},
        // A sum over three units gives the price and stays as typed.
        {&TmsrvBillsForm::PreTotalEdit, "100", "33.3333|100|0|0|15|15|115"},
        // At quantity 0 a typed sum is price x 0, the price kept.
        {&TmsrvBillsForm::QntEdit, "0", "33.3333|0|0|0|15|0|0"},
        {&TmsrvBillsForm::PreTotalEdit, "50", "33.3333|0|0|0|15|0|0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.Typed) + " typed");
        (form->*step.Edit).SetText(step.Typed);
        EXPECT_EQ(Amounts(*form), step.Amounts);
    }

    // The service's class stands over the patient's, as the bill writer
    // posts it; the patient's fills in for a service without one; a service
    // of no direction takes no tax.
    form->QntEdit.SetText("1");
    form->PriceEdit.SetText("100");
    ASSERT_EQ(Amounts(*form), "100|100|0|0|15|15|115");
    form->AccEdit.SetData(kKhalid);
    EXPECT_EQ(form->AccMtsClass(), 2);
    EXPECT_EQ(form->MatClassesEdit.Data(), 1);
    EXPECT_EQ(Amounts(*form), "100|100|0|0|15|15|115") << "the check-up's own class, VAT 15";
    form->ServicesEdit.SetData(kConsultation);
    EXPECT_EQ(Amounts(*form), "100|100|0|0|0|0|100") << "a consultation is neither income nor expense";
    Firm->Run("update \"MatServices\" set \"MtsClass\" = null where \"MtsID\" = " + std::to_string(kEntryCheckup));
    form->ServicesEdit.SetData(kEntryCheckup);
    EXPECT_EQ(form->MatClassesEdit.Data(), 2);
    EXPECT_EQ(Amounts(*form), "100|100|0|0|5|5|105") << "a check-up without class: Khalid's, VAT 5";
}

TEST_F(TmsrvBillsTest, ASavedBillWritesItsMedicalRowTaxesVoucherAndPaymentInOneSave) {
    TmedAgent& agent = LogIn();
    const Int64 course =
        medClasses::PntOpenTreatment(agent, 0, kFatima, kDentist, kDentalClinic, "تقويم", Afternoon(), "", "");
    Commit();
    Integer receipt = 0;
    const Integer kind = CashBillKind(receipt);
    auto* form = NewBill(kind);
    form->AccEdit.SetData(kFatima);
    form->ServicesEdit.SetData(kEntryCheckup);
    form->TreatmentsEdit.SetData(course);
    form->OrgansEdit.SetData(kMolar);
    form->NoteEdit.SetText("حشوة تجميلية — الضرس الأول العلوي الأيمن");
    form->PriceEdit.SetText("200");

    // A discount above the sum stops the save; nothing is written.
    form->DiscountEdit.SetText("250");
    form->Post();
    prmdbformtest::Drain();
    EXPECT_NE(std::find(Checks.begin(), Checks.end(), prmLangs::_("services->msgInvalidValue")), Checks.end());
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_EQ(Count("SrvBills") + "|" + Count("MedBills") + "|" + Count("Payments"), "0|0|0");

    form->DiscountRateEdit.SetText("10");
    ASSERT_EQ(Amounts(*form), "200|200|10|20|15|27|207");
    Checks.clear();
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << (Checks.empty() ? std::string() : Checks.front());
    const std::string id = std::to_string(form->ID());
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", "
                  "\"SbilQnt\", \"SbilPrice\", \"SbilPreTotal\", \"SbilDiscount\", \"SbilTaxRate\", \"SbilTax\", "
                  "\"SbilTotal\", \"MdblPatient\", \"MdblMtsClass\", \"MdblOrgan\", \"MdblTreatment\" = " +
                  std::to_string(course) + ", \"SbilNote\") from \"viewMedBills\" where \"SbilID\" = " + id),
              std::to_string(kind) +
                  "|31|100|40|1.0000|200.0000|200.0000|20.0000|15.0000|27.0000|207.0000|31|1|61|t|حشوة تجميلية "
                  "— الضرس الأول العلوي الأيمن");
    EXPECT_EQ(Sql("select concat_ws('|', \"MbtxTax\", \"MbtxTaxValue\") from \"MdblTaxes\" where \"MbtxMaster\" = " +
                  id),
              "21|27.0000");
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"ItmAccount\", \"ItmDebit\"::numeric(19, 4), "
                  "\"ItmCredit\"::numeric(19, 4)), ' ' order by \"ItmAccount\", \"ItmDebit\") from \"VouItems\" i "
                  "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouRefID\" = " +
                  id + " and v.\"VouMuniment\" = " + std::to_string(kind)),
              "31:27.0000:0.0000 31:180.0000:0.0000 40:0.0000:180.0000 41:0.0000:27.0000")
        << "the patient owes the sum after the discount and its tax";
    EXPECT_EQ(Sql("select concat_ws('|', \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayValue\") from "
                  "\"Payments\" where \"PayRefID\" = " +
                  id),
              std::to_string(receipt) + "|31|900|207.0000")
        << "what the journal's patient owes, paid at once";
    EXPECT_EQ(form->MunNumberEdit.Text().empty(), false);

    // Browsing, the kind's receipt is offered and the payment is a notice.
    const std::vector<std::string> links = Links(*form);
    const auto at = [&links](const std::string& vLink) {
        return std::find(links.begin(), links.end(), vLink) != links.end();
    };
    EXPECT_TRUE(at("link:الخدمه") && at("link:طباعة") && at("label:التسديد") && at("link:سند قبض نقدي") &&
                at("label:الاشعارات"));
    ASSERT_EQ(form->JurPayments().size(), 1u);
    EXPECT_EQ(links.back(), "link:" + std::to_string(form->JurPayments()[0].Tag) + " – سند قبض نقدي");

    // Read again, the amounts and the medical row come back as stored.
    form->GoToID(iwCurrent);
    prmdbformtest::Drain();
    EXPECT_EQ(Amounts(*form), "200|200|10|20|15|27|207");
    EXPECT_EQ(form->OrgansEdit.Data(), kMolar);
    EXPECT_EQ(form->TreatmentsEdit.Data(), course);
}

// The language chosen by the local option, from the build's store; the
// direction follows.
struct TmsbLanguage {
    explicit TmsbLanguage(const char* vLanguage) : Start(vLanguage) {
        (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    }
    ~TmsbLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::ScopedUserFolders User;
    kvtest::TempDir Dir;
    vqetest::TStartLanguage Start;
};

TEST_F(TmsrvBillsTest, TheScreenIsPicturedInBothReadingDirections) {
    LogIn();
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const TmsbLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        auto* form = NewBill(kEntryBillKind);
        form->AccEdit.SetData(kKhalid);
        form->ServicesEdit.SetData(kEntryCheckup);
        form->OrgansEdit.SetData(kMolar);
        form->PriceEdit.SetText("250");
        form->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(form->UseRightToLeftAlignment(), arabic);
        kvtest::ExpectLaidOut(*form->Widget(), arabic);
        kvtest::ExpectShownCaption(*form->Widget());
        EXPECT_EQ(form->MunNumberEdit.BoundsRect().Left < form->CurEdit.BoundsRect().Left, !arabic);
        EXPECT_EQ(form->TreatmentsEdit.BoundsRect().Left < form->OrgansEdit.BoundsRect().Left, !arabic);
        std::vector<std::string> keys;
        for (const std::string& text : vqmtest::ShownTexts(*form))
            if (vqmtest::IsMessageID(text) || text.rfind("ID_", 0) == 0) keys.push_back(text);
        EXPECT_EQ(keys, std::vector<std::string>{});
        vqetest::SavePicture(form->Widget()->grab().toImage(), pictures,
                             std::string("msrv-bill-") + (arabic ? "rtl" : "ltr") + ".png");
        (void)form->Cancel();
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
