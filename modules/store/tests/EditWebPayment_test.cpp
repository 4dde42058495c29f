// The payment entry dialog on the store firm: what it shows of an entry,
// the five items it rewrites (each left out when empty) beside the method's
// own settings, data that does not load, and no dialog for an empty GUID.
#include "modules/store/EditWebPayment.h"
#include "modules/store/stfWebPays.h"
#include "modules/store/tests/stfSessionTesting.h"

#include "core/screens/tests/vqePictureChecks.h"

#include "framework/engines/prmJson.h"
#include "framework/engines/tests/prmShippedLanguage.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test logs in to a firm database and then works on a payment entry as JSON text. SetUp
// inserts the rows that the entry's ids refer to, Data builds an entry and Item reads one item
// back, so a test can pass an entry through LoadData, change the controls and look at what
// SaveData gives. The application keeps the forms in its own list, so the tests hold bare pointers
// and TearDown frees what is left before the session goes.
class TEditWebPaymentTest : public stftest::TstfSessionTest {
protected:
    void SetUp() override {
        stftest::TstfSessionTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it runs any SQL.
        if (IsSkipped()) return;
        // Rows that already have these ids are kept as they are, so the insert can't fail on a
        // duplicate key. The checks compare the ids alone, not the names or rates.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurEqu\") values (1, 'ريال', "
             "'SAR', 1), (2, 'دولار', 'USD', 3.75) on conflict (\"CurID\") do nothing");
        Exec("insert into \"WbcnGroups\" (\"WcgpID\", \"WcgpName\") values (7, 'دول الخليج')");
        Exec("insert into \"WbusGroups\" (\"WugpID\", \"WugpName\") values (8, 'عملاء الجملة')");
        ASSERT_NE(LogIn(), nullptr);
    }
    void TearDown() override {
        // Freeing a form takes it out of the list, so index 0 is the next form on each pass. This
        // also clears forms that a failed test left open.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        stftest::TstfSessionTest::TearDown();
    }
    // An absent item and an item with an empty text both give an empty string; a caller that must
    // tell them apart passes vFound.
    static std::string Item(const std::string& vData, const char* vName, bool* vFound = nullptr) {
        const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
        items->SetJSONString(vData);
        const TJsonDataItem* item = items->Find(vName);
        if (vFound != nullptr) *vFound = item != nullptr;
        return item == nullptr ? std::string() : item->Text();
    }
    // Entries built here from the same items in the same order give the same text, so a test can
    // compare whole strings instead of single items.
    static std::string Data(std::initializer_list<std::pair<const char*, const char*>> vItems) {
        const std::unique_ptr<TJsonDataItems> items = rtl::New<TJsonDataItems>();
        for (const auto& [name, text] : vItems)
            items->RegisterItem(name, text, 0);
        return items->JSONString();
    }
};

} // namespace

TEST_F(TEditWebPaymentTest, TheDialogShowsTheEntryAndRewritesItsFiveItemsBesideTheMethodsOwn) {
    const std::string data = Data({{"Guid", stfClasses::GuidBankTransferPayment},
                                   {"WbcnGroups", "7"},
                                   {"WbusGroups", "8"},
                                   {"OrderText", "حوّل إلى الحساب 'SA03'"},
                                   {"WCurrency", "[2]"},
                                   {"IBAN", "SA0380000000608010167519"}});
    auto* form = TprmForm::CreateAs<TEditWebPaymentForm>();
    form->LoadData(stfClasses::GuidBankTransferPayment, "تحويل بنكي", data);
    EXPECT_EQ(form->NameEdit.Text(), "تحويل بنكي");
    EXPECT_EQ(form->WbcnGroupsEdit.Data(), 7);
    EXPECT_EQ(form->WbusGroupsEdit.Data(), 8);
    EXPECT_EQ(form->OrderTextEdit.Text(), "حوّل إلى الحساب 'SA03'");
    // The currencies travel as a text that is itself a JSON array of ids, the same form the grid
    // takes and returns.
    EXPECT_EQ(form->WCurrencyGrid->AsJsonArray(), "[2]");

    // Cleared: the group ids, the text and the currencies are left out.
    form->NameEdit.SetText("تحويل");
    // 0 is the empty value of a group edit: the save drops the item and does not write "0".
    form->WbcnGroupsEdit.SetData(0);
    form->OrderTextEdit.SetText("");
    form->WCurrencyGrid->SetAsJsonArray("[1,2]");
    std::string name;
    std::string saved;
    form->SaveData(name, saved);
    EXPECT_EQ(name, "تحويل");
    EXPECT_EQ(Item(saved, "Guid"), stfClasses::GuidBankTransferPayment);
    EXPECT_EQ(Item(saved, "WbusGroups"), "8");
    EXPECT_EQ(Item(saved, "WCurrency"), "[1,2]");
    EXPECT_EQ(Item(saved, "IBAN"), "SA0380000000608010167519") << "the method's own setting stays";
    for (const char* dropped : {"WbcnGroups", "OrderText"}) {
        // Starts as true, so the check passes only when Item has really reported the item as
        // absent.
        bool found = true;
        (void)Item(saved, dropped, &found);
        EXPECT_FALSE(found) << dropped;
    }
    // The text "[]" is not empty, but an array without ids counts as an empty item. The variable
    // saved still holds "[1,2]" from the first save, so the check also shows that the old item is
    // replaced.
    form->WCurrencyGrid->SetAsJsonArray("[]");
    form->SaveData(name, saved);
    bool found = true;
    (void)Item(saved, "WCurrency", &found);
    EXPECT_FALSE(found) << "no currency checked";
}

// With nothing readable in the data, the name and GUID handed to LoadData are all the form has,
// and they must survive into the save.
TEST_F(TEditWebPaymentTest, DataThatDoesNotLoadShowsEmptyControlsAndSavesAFreshEntry) {
    auto* form = TprmForm::CreateAs<TEditWebPaymentForm>();
    form->LoadData(stfClasses::GuidOnDoorWepPayment, "الدفع عند الاستلام", "{not json");
    EXPECT_EQ(form->WbcnGroupsEdit.Data(), 0);
    EXPECT_EQ(form->OrderTextEdit.Text(), "");
    EXPECT_EQ(form->WCurrencyGrid->AsJsonArray(), "[]");
    std::string name;
    std::string saved;
    form->SaveData(name, saved);
    EXPECT_EQ(name, "الدفع عند الاستلام");
    // Comparing the whole text shows that the GUID is the entry's one item, with no empty items
    // beside it.
    EXPECT_EQ(saved, Data({{"Guid", stfClasses::GuidOnDoorWepPayment}}));
}

// One overload is handed the GUID and the other has to find it in the data. Both must return false
// and leave the caller's name and data as they were.
TEST_F(TEditWebPaymentTest, AnEmptyGuidOpensNoDialog) {
    std::string name = "x";
    std::string data = Data({{"OrderText", "نص"}});
    EXPECT_FALSE(EditWebPayment::DoEditWebPayment("", name, data));
    EXPECT_FALSE(EditWebPayment::DoEditWebPayment(name, data)) << "data without a Guid";
    EXPECT_EQ(name, "x");
    EXPECT_EQ(data, Data({{"OrderText", "نص"}}));
}

TEST_F(TEditWebPaymentTest, ThePictureInArabicAndEnglishReadsInTheLanguagesDirection) {
    kvtest::TempDir dir;
    const struct {
        const char* Language;
        TBiDiMode Direction;
        const char* Caption;
        const char* File;
    } cases[] = {{"Arabic", bdRightToLeft, "اختيار", "EditWebPayment-ar.png"},
                 {"English", bdLeftToRight, "Select", "EditWebPayment-en.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Declared before the form is created and destroyed after the form is freed, so the
        // language stays in place for the form's whole life.
        prmlangtest::TShippedLanguage language(c.Language);
        Application()->SetBiDiMode(c.Direction);
        auto* form = TprmForm::CreateAs<TEditWebPaymentForm>();
        form->LoadData(stfClasses::GuidBankTransferPayment, "تحويل بنكي إلى حساب المؤسسة في مصرف الراجحي",
                       Data({{"Guid", stfClasses::GuidBankTransferPayment},
                             {"WbcnGroups", "7"},
                             {"WbusGroups", "8"},
                             {"OrderText", "يرجى إرفاق صورة الحوالة"},
                             {"WCurrency", "[1]"}}));
        vqetest::SaveShownPicture(*form, dir, c.File, c.Direction, c.Caption);
        Application()->FreeForm(form);
    }
    // The direction belongs to the application and not to the form; without this line the English
    // pass would leave left-to-right set for later tests.
    Application()->SetBiDiMode(bdRightToLeft);
}
