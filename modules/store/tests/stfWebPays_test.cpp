// The web payment methods: the six in their order with their GUIDs, their
// row source for the screens' joins read back by PostgreSQL, and the method
// data made for a method without a settings form.
#include "modules/store/stfWebPays.h"
#include "modules/store/tests/stfFirmDatabase.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmJson.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Two sources of methods are exercised here: the shared manager, whose six entries are fixed, and
// local managers a test fills itself. Settings travel as JSON text: NewPayData writes it, and
// EditPayData later reads its Guid to find the form that may change it. The last test hands the
// text of AsSQL() to PostgreSQL as a subquery, so it needs a firm database, while the first two
// run without one.
TEST(TstfWebPaysTest, TheSixMethodsAreListedInTheirOrderAndFoundByTheirExactGuid) {
    const TstfWebPayManager& manager = stfClasses::WebPayManager();
    ASSERT_EQ(manager.Count(), 6);
    std::string names;
    for (Integer i = 0; i < manager.Count(); ++i)
        names += manager.Items(i).Name + " ";
    EXPECT_EQ(names, "BankTransferPayment KuveytTurkWepPayment MyFatoorahWepPayment OnDoorWepPayment "
                     "PaypalWepPayment InstallmentWepPayment ");
    EXPECT_EQ(manager.GuidName("{A5DB78E3-5C27-4EDE-8D4E-CB6A7B151E9D}"), "OnDoorWepPayment");
    EXPECT_EQ(manager.GuidName("{a5db78e3-5c27-4ede-8d4e-cb6a7b151e9d}"), "") << "GUID texts compare exactly";
    // A GUID that belongs to no method gives an empty title, whereas a known method falls back to
    // its name.
    EXPECT_EQ(manager.GuidTitle("{00000000-0000-0000-0000-000000000000}"), "");
    EXPECT_EQ(manager.GuidTitle(stfClasses::GuidPaypalWepPayment), "PaypalWepPayment")
        << "without a translation the name itself";
}

TEST(TstfWebPaysTest, AMethodWithoutASettingsFormGetsDataOfItsGuidAloneAndCannotBeEdited) {
    TstfWebPayManager manager;
    manager.Register({stfClasses::GuidOnDoorWepPayment, "OnDoorWepPayment"});
    manager.Register({stfClasses::GuidBankTransferPayment, "BankTransferPayment"});
    Integer shown = 0;
    // The form writes the Guid into its data itself; EditPayData needs it there to find this form
    // again. The counter is captured by reference and so must be alive whenever the form runs.
    manager.RegisterForm(stfClasses::GuidBankTransferPayment, [&shown](std::string& vData) {
        ++shown;
        const std::unique_ptr<TJsonDataItems> written = rtl::New<TJsonDataItems>();
        written->RegisterItem("Guid", stfClasses::GuidBankTransferPayment, 0);
        written->RegisterItem("IBAN", "SA0380000000608010167519", 0);
        vData = written->JSONString();
        return true;
    });
    // Starts as text that is not JSON, so the parse below succeeds only if NewPayData replaces the
    // old content.
    std::string data = "anything";
    ASSERT_TRUE(manager.NewPayData(stfClasses::GuidOnDoorWepPayment, data));
    const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
    items->SetJSONString(data);
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->GetItem(0)->Name(), "Guid");
    EXPECT_EQ(items->GetItem(0)->Text(), stfClasses::GuidOnDoorWepPayment);
    EXPECT_EQ(shown, 0);
    // This data does carry a Guid, so the refusal comes from the lack of a form; the "{}" below is
    // refused for the lack of a Guid.
    EXPECT_FALSE(manager.EditPayData(data)) << "no settings form for the door payment";
    std::string none = "{}";
    EXPECT_FALSE(manager.EditPayData(none)) << "data without a Guid";
    std::string bank;
    EXPECT_TRUE(manager.NewPayData(stfClasses::GuidBankTransferPayment, bank));
    EXPECT_EQ(shown, 1) << "the method's form ran";
    EXPECT_TRUE(manager.EditPayData(bank));
    EXPECT_EQ(shown, 2);
}

namespace {
// A fatal failure in SetUp keeps the test body from running, so the body may dereference Admin.
// Members are destroyed in reverse order: the connection closes before Firm goes.
class TstfWebPaysSQLTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create(stftest::StoreResourceFolder()));
        Admin = Firm.Connect();
    }
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
};
} // namespace

// The row source is SQL text the screens join: a title with a quote (as a
// translation may hold) stays one literal.
TEST_F(TstfWebPaysSQLTest, TheRowSourceGivesOneRowPerMethodInOrderAndQuotesItsTexts) {
    // The string_agg has no order by of its own, so the expected text also holds the row source to
    // its order.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select string_agg(\"PayName\" || '=' || \"PayGuid\", ' ') from (" +
                                          stfClasses::WebPayManager().AsSQL() + ") s"),
              "BankTransferPayment={696A2900-E52E-4B4E-A3D2-11D557BC24C9} "
              "KuveytTurkWepPayment={1A0F535D-8D24-4A8D-86B4-0D314B04340A} "
              "MyFatoorahWepPayment={EC00C3BD-25C3-4370-91E5-CEF1A104BE92} "
              "OnDoorWepPayment={A5DB78E3-5C27-4EDE-8D4E-CB6A7B151E9D} "
              "PaypalWepPayment={0DCEBC2A-0587-46D3-AD85-E53BB24B995A} "
              "InstallmentWepPayment={94B4624C-5A46-4152-9857-5639F3DE2922}");
    TstfWebPayManager quoted;
    quoted.Register({"{G'1}", "O'Door'); drop table \"WebOrders\"; --"});
    EXPECT_EQ(vqetest::Scalar(*Admin, "select \"PayGuid\" || '|' || \"PayName\" from (" + quoted.AsSQL() + ") s"),
              "{G'1}|O'Door'); drop table \"WebOrders\"; --");
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from \"WebOrders\""), "0") << "the table is still there";
    // Even with nothing registered the text must be a valid select, or a join on it would raise an
    // error.
    EXPECT_EQ(vqetest::Scalar(*Admin, "select count(*) from (" + TstfWebPayManager().AsSQL() + ") s"), "0")
        << "no method: a row source of no rows";
}
