// The e-invoice agent's options form and the e-invoice information window,
// offscreen on the bill writer's firm (stcWriterFirm.h): the parameters'
// round trip through "EinvAgents"."EnvgParams" (enciphered at rest), Cancel
// storing nothing, Paste keeping the branch, an unknown portal number, the
// information window opening after the running event, and their pictures in
// both reading directions.

#include "modules/stock/einvoice/stcEInvoiceForms.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "platform/toolkit/tkAppEvents.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/protocols/kvXMLNodes.h"
#include "framework/sql/prmSQL.h"

#include "testing/kvScopedUserFolders.h"
#include "testing/kvTempDir.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The arguments are joined into the JSON as they stand, so vCity and vBranch must hold no quotes
// or backslashes. vPortal goes in without quotes and must be a JSON value by itself, such as 1.
// The branch also makes the code: "B-01" gives BranchCode "B-01-code".
std::string ZefParams(const std::string& vCity, const std::string& vBranch, const std::string& vPortal) {
    return "{\"CompanyName\":\"شركة النور للتجارة\",\"TaxNumber\":\"300000000000003\",\"CommercialNumber\":"
           "\"1010010000\",\"Branch\":\"" +
           vBranch + "\",\"BranchCode\":\"" + vBranch +
           "-code\",\"Street\":\"طريق الملك فهد\",\"BuildingNumber\":\"1234\",\"PlotIdentification\":\"5678\","
           "\"CitySubdivision\":\"العليا\",\"City\":\"" +
           vCity + "\",\"PostalZone\":\"12345\",\"CountrySubentity\":\"منطقة الرياض\",\"_Portal\":" + vPortal + "}";
}

// Seeds two agents that differ in city, branch and portal, so a value taken from the wrong one
// shows at once. Agent-1 has portal 1, and agent-2 has portal 5, which the form does not know.
class TEInvoiceFormsTest : public stctest::TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that call, so it has to be
        // asked for here before any SQL runs.
        if (IsSkipped() || HasFatalFailure()) return;
        // The JSON passes through EInvoiceParamsStored, the counterpart of the EInvoiceParamsText
        // call in Stored(), so the rows hold what the program itself expects to read.
        Run("insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") values "
            "('agent-1', 'ZatcaEInvoice', 'المركز الرئيسي', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(ZefParams("الرياض", "B-01", "1"))).str() +
            "), ('agent-2', 'ZatcaEInvoice', 'فرع جدة', " +
            prmSQL::SQLStr(stcClasses::EInvoiceParamsStored(ZefParams("جدة", "B-02", "5"))).str() + ")");
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there may be no application. Forms that a
        // failed assertion left open are freed here, before the base fixture ends.
        if (Application() != nullptr)
            while (Application()->FormCount() > 0)
                Application()->FreeForm(Application()->Forms(0));
        TstcWriterFirmTest::TearDown();
    }
    // Reads the row again on each call, so it tells what is saved and not what an open form holds.
    // The id is joined into the SQL unescaped, so pass plain ids only.
    TManagedParams Stored(const std::string& vUUID) {
        return TManagedParams(stcClasses::EInvoiceParamsText(
            Sql("select \"EnvgParams\" from \"EinvAgents\" where \"EnvgUUID\" = '" + vUUID + "'")));
    }
    TEinvAgentsRec Agent1() {
        TManagedParams row = prmDB::LookupRowEx(*Session->Transaction(), TSQLName("EinvAgents"),
                                                TSQLName("EnvgUUID"), std::string("agent-1"));
        return TEinvAgentsRec::Create(row);
    }
    kvtest::TempDir Dir;
};

TEST_F(TEInvoiceFormsTest, OKStoresTheEditedParametersEncipheredAndCancelStoresNothing) {
    // No dialog handler is registered yet, so an unknown agent has to come back false without a
    // window that needs an answer.
    EXPECT_FALSE(stcEInvoiceForms::DoEditZatcOptions("no-such-agent"));
    // The handler is registered before the call that opens the form, because DoEditZatcOptions
    // returns only once the form has its modal result.
    vqetest::OnDialog<TEditZatcaOptionsForm>([](TEditZatcaOptionsForm& Form) {
        EXPECT_EQ(Form.CityEdit.Text(), "الرياض");
        EXPECT_EQ(Form.UUIDEdit.Text(), "agent-1");
        EXPECT_TRUE(Form.UUIDEdit.ReadOnly());
        EXPECT_EQ(Form.PortalComboBox.ItemIndex(), 1) << "the simulation portal";
        EXPECT_NE(Form.Caption().find("[المركز الرئيسي]"), std::string::npos) << Form.Caption();
        // Both fields are changed before the Cancel. Without these edits a Cancel that wrote the
        // form back would go unnoticed.
        Form.CityEdit.SetText("الدمام");
        Form.PortalComboBox.SetItemIndex(2);
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(stcEInvoiceForms::DoEditZatcOptions("agent-1"));
    EXPECT_EQ(Stored("agent-1").Find("City").AsString(), "الرياض") << "Cancel stores nothing";
    EXPECT_EQ(Stored("agent-1").Find("_Portal").AsString(), "1") << "not the portal either";

    // The same two edits as before, now ended with OK, so the modal result alone accounts for the
    // different outcome.
    vqetest::OnDialog<TEditZatcaOptionsForm>([](TEditZatcaOptionsForm& Form) {
        Form.CityEdit.SetText("الدمام");
        Form.PortalComboBox.SetItemIndex(2);
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(stcEInvoiceForms::DoEditZatcOptions("agent-1"));
    TManagedParams stored = Stored("agent-1");
    EXPECT_EQ(stored.Find("City").AsString(), "الدمام");
    EXPECT_EQ(stored.Find("_Portal").AsString(), "2");
    // The seeded JSON has no UUID entry; saving the form adds it. CompanyName, which the test
    // never edits, has to survive the same save.
    EXPECT_EQ(stored.Find("UUID").AsString(), "agent-1");
    EXPECT_EQ(stored.Find("CompanyName").AsString(), "شركة النور للتجارة");
    // The text before enciphering begins with "{", so a first character that is still "{" would
    // mean plain JSON in the column.
    EXPECT_NE(Sql("select left(\"EnvgParams\", 1) from \"EinvAgents\" where \"EnvgUUID\" = 'agent-1'"), "{")
        << "enciphered at rest";
}

TEST_F(TEInvoiceFormsTest, PasteTakesAnotherAgentsSettingsButKeepsBranchAndCode) {
    // The forms here are created but not run, so their methods are called directly and the test
    // has to free both itself.
    auto* other = TprmForm::CreateModal<TEditZatcaOptionsForm>();
    TManagedParams row = prmDB::LookupRowEx(*Session->Transaction(), TSQLName("EinvAgents"), TSQLName("EnvgUUID"),
                                            std::string("agent-2"));
    other->Load(TEinvAgentsRec::Create(row));
    // Copy puts agent-2's settings on the clipboard, where the second form's Paste finds them.
    other->CopyClick();
    auto* form = TprmForm::CreateModal<TEditZatcaOptionsForm>();
    form->Load(Agent1());
    form->PasteClick();
    // The city comes from agent-2, while branch, branch code and UUID stay agent-1's: "B-01"
    // remains although the clipboard came from an agent with "B-02".
    EXPECT_EQ(form->CityEdit.Text(), "جدة");
    EXPECT_EQ(form->BranchEdit.Text(), "B-01");
    EXPECT_EQ(form->BranchCodeEdit.Text(), "B-01-code");
    EXPECT_EQ(form->UUIDEdit.Text(), "agent-1");
    EXPECT_EQ(Stored("agent-1").Find("City").AsString(), "الرياض") << "nothing is stored until OK";
    // An empty or non-JSON clipboard changes nothing.
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, "not json");
    // A third city, which neither agent has, so a paste that took anything or a reload from the
    // database would both be seen.
    form->CityEdit.SetText("مكة");
    form->PasteClick();
    EXPECT_EQ(form->CityEdit.Text(), "مكة");
    Application()->FreeForm(other);
    Application()->FreeForm(form);
}

TEST_F(TEInvoiceFormsTest, AnUnknownPortalSelectsTheSandboxAndIsSavedAsZero) {
    auto* form = TprmForm::CreateModal<TEditZatcaOptionsForm>();
    TManagedParams row = prmDB::LookupRowEx(*Session->Transaction(), TSQLName("EinvAgents"), TSQLName("EnvgUUID"),
                                            std::string("agent-2"));
    form->Load(TEinvAgentsRec::Create(row));
    EXPECT_EQ(form->PortalComboBox.ItemIndex(), 0) << "the developer sandbox stays selected for 5";
    // Writes the form's values without an OK. Portal 5 was shown as item 0, so an untouched form
    // replaces the stored 5 with 0.
    form->WriteData();
    EXPECT_EQ(Stored("agent-2").Find("_Portal").AsString(), "0");
    Application()->FreeForm(form);
}

TEST_F(TEInvoiceFormsTest, TheInformationWindowOpensAfterTheRunningEventWithTheXMLReindented) {
    const std::string xml = "<Invoice><cbc:ID xmlns:cbc=\"urn:x\">INV0000000001</cbc:ID><Note>فاتورة</Note></Invoice>";
    // The lookup below needs both EinvRefID 900 and EinvRefMuniment 31; the window itself is
    // opened by EinvID 7.
    Run("insert into \"EInvoices\" (\"EinvID\", \"EinvUUID\", \"EinvNumber\", \"EinvHash\", \"EinvInvoice\", "
        "\"EinvCreateDate\", \"EinvRefID\", \"EinvRefMuniment\") values (7, 'a1b2c3d4-0000-4000-8000-000000000001', "
        "'INV0000000001', 'hash==', " +
        prmSQL::SQLStr(xml).str() + ", '2026-12-30 14:05:09', 900, 31)");
    EXPECT_EQ(stcEInvoiceForms::LookupEInvoice(900, 31).Find("EinvID").AsInt64(), 7);
    // The same reference under another muniment matches no row, and the missing EinvID then reads
    // as 0.
    EXPECT_EQ(stcEInvoiceForms::LookupEInvoice(900, 32).Find("EinvID").AsInt64(), 0);
    bool seen = false;
    vqetest::OnDialog<TviewEInvoiceInfoForm>(
        [&](TviewEInvoiceInfoForm& Form) {
            // The checks in this handler run only if the window appears. The flag keeps the test
            // from passing when it never does.
            seen = true;
            EXPECT_EQ(Form.UIDEdit.Text(), "a1b2c3d4-0000-4000-8000-000000000001");
            EXPECT_EQ(Form.NumberEdit.Text(), "INV0000000001");
            EXPECT_EQ(Form.HashEdit.Text(), "hash==");
            EXPECT_EQ(Form.CreateDateEdit.Text(), "2026-12-30 14:05:09");
            EXPECT_EQ(Form.XMLMemo.Text(), kvXMLNodes::FormatXML(xml));
            EXPECT_TRUE(Form.XMLMemo.ReadOnly());
            Form.SetModalResult(mrCancel);
        },
        200);
    stcEInvoiceForms::DoviewEInvoiceInfo(7);
    EXPECT_EQ(vqetest::ShownDialog<TviewEInvoiceInfoForm>(), nullptr) << "not inside the running event";
    // Runs pending work until the window has been seen, at most 300 rounds of 10 ms sleep, so
    // about three seconds at the least before the test gives up.
    for (int i = 0; i < 300 && !seen; ++i)
        prmdbformtest::Drain(), tkAppEvents::Idle(), QThread::msleep(10);
    EXPECT_TRUE(seen);
}

struct TZefPictureCase {
    const char* Language;
    bool RightToLeft;
    const char* Suffix;
};

// The base fixture is already a gtest Test, so only WithParamInterface is added; TestWithParam
// would bring in a second Test base.
class TEInvoiceFormsShownTest : public TEInvoiceFormsTest, public ::testing::WithParamInterface<TZefPictureCase> {
protected:
    kvtest::ScopedUserFolders User;
};

TEST_P(TEInvoiceFormsShownTest, TheFormsReadInTheLanguagesDirection) {
    const TZefPictureCase& c = GetParam();
    // The object needs a name: an unnamed temporary would end with this statement, before the
    // languages are loaded and the forms built.
    const vqetest::TStartLanguage language(c.Language);
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(Dir));
    ASSERT_EQ(Application()->BiDiMode(), c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    auto* options = TprmForm::CreateModal<TEditZatcaOptionsForm>();
    options->UpdateParams(prmClasses::MakeParams());
    options->Load(Agent1());
    EXPECT_EQ(options->UseRightToLeftAlignment(), c.RightToLeft);
    vqetest::SaveShownPicture(*options, Dir, std::string("einvoice-options-") + c.Suffix + ".png");
    auto* info = TprmForm::CreateModal<TviewEInvoiceInfoForm>();
    info->UpdateParams(prmClasses::MakeParams());
    // The row is built in memory, so this picture needs no record in "EInvoices". Force creates
    // each field before its value is set.
    TManagedParams row;
    row.Force("EinvID").SetAsInt64(7);
    row.Force("EinvUUID").SetAsString("a1b2c3d4-0000-4000-8000-000000000001");
    row.Force("EinvNumber").SetAsString("INV0000000001");
    row.Force("EinvHash").SetAsString("Kx0s0AbyQyB3kZ4UvB2yX8Vg3wH7p6T1yq9ZtV5rW0E=");
    row.Force("EinvCreateDate").SetAsDateTime(rtl::EncodeDateTime(2026, 12, 30, 14, 5, 9, 0));
    row.Force("EinvInvoice")
        .SetAsString("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"><cbc:ID "
                     "xmlns:cbc=\"urn:x\">INV0000000001</cbc:ID><cac:AccountingSupplierParty xmlns:cac=\"urn:y\">"
                     "<cbc:RegistrationName xmlns:cbc=\"urn:x\">شركة النور للتجارة</cbc:RegistrationName>"
                     "</cac:AccountingSupplierParty></Invoice>");
    info->Load(row);
    vqetest::SaveShownPicture(*info, Dir, std::string("einvoice-info-") + c.Suffix + ".png");
    Application()->FreeForm(options);
    Application()->FreeForm(info);
}

INSTANTIATE_TEST_SUITE_P(Languages, TEInvoiceFormsShownTest,
                         ::testing::Values(TZefPictureCase{"Arabic", true, "rtl"},
                                           TZefPictureCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TZefPictureCase>& vInfo) {
                             // The language becomes the end of the test's name, as in
                             // TheFormsReadInTheLanguagesDirection/Arabic, so it must be unique
                             // and hold only letters, digits or underscores.
                             return std::string(vInfo.param.Language);
                         });

} // namespace
