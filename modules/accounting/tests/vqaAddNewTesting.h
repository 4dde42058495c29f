#pragma once

// What the tests of the quick account dialogs share: a firm with a chart
// (books at the 32-bit edge, departments, an account descriptor and a
// sub-account descriptor), the three add-new seeds listed in the process's
// seed list, the close refusals recorded, a clerk whose rules the test
// gives, and a host form whose look-ups run the seeds as a screen's do.

#include "modules/accounting/dialogs/AddNewAccount.h"
#include "modules/accounting/dialogs/AddNewDraftAccount.h"
#include "modules/accounting/dialogs/AddNewSubAccount.h"
#include "modules/accounting/controls/vqaDBCtrls.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/grids/prmGridsKeys.h"

#include "modules/documents/vqrDBCtrls.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace vqatest {

inline constexpr Integer cAnBook = 2147483000;     // "العملاء والذمم المدينة", department 1001
inline constexpr Integer cAnSbaBook = 2147483010;  // the sub-accounts' book
inline constexpr Integer cAnCustomer = 2147483001; // an account under cAnBook

// A screen holding the look-ups a user types a new name into.
class TAnHostForm : public TvqrForm {
public:
    TAnHostForm() {
        SetName("AnHostForm");
        for (TprmLookupEdit* edit : std::initializer_list<TprmLookupEdit*>{&AccEdit, &DraftEdit, &SbaEdit})
            edit->SetParent(this);
        AccEdit.SetName("AccEdit");
        AccEdit.SetLeach(lchChilds);
        DraftEdit.SetName("DraftEdit");
        DraftEdit.SetLeach(lchChilds);
        SbaEdit.SetName("SbaEdit");
    }
    ~TAnHostForm() override {
        BeforeDestruction();
        for (TprmLookupEdit* edit : std::initializer_list<TprmLookupEdit*>{&AccEdit, &DraftEdit, &SbaEdit})
            edit->SetParent(nullptr);
    }
    std::string ClassName() const override { return "TAnHostForm"; }
    TvqaAccountsEdit AccEdit;
    TAccDraftsEdit DraftEdit;
    TvqaSubAccountsEdit SbaEdit;
};

// What a user does to add the text typed in a look-up: Ctrl+F12.
inline void TypeAndAdd(TprmLookupEdit& vEdit, const std::string& vText) {
    vEdit.SetText(vText);
    Word key = prmGrids::VkF12;
    vEdit.KeyDown(key, {ssCtrl});
}

// Arabic or English from the language store, which tells the application
// its reading direction as the client's language switch does.
struct TDialogLanguage {
    explicit TDialogLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        vqatest::FinalizeLanguagesKeepingEnums();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
        prmEngines::Core()->LanguageChanged(prmLangs::Langs()->Current()->GetInfo());
    }
    ~TDialogLanguage() {
        vqatest::FinalizeLanguagesKeepingEnums();
        prmEngines::Core()->LanguageChanged(TprmLanguageInfo{});
    }
    kvtest::TempDir Store;
};

class TAddNewTest : public TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Departments\" (\"ElmID\", \"ElmName\", \"ElmParent\") values (1001, 'فرع جدة', 0)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\", "
             "\"ElmDepartment\") values "
             "(2147483000, '12', 'العملاء والذمم المدينة', true, 0, 1001), "
             "(2147483001, '1201', 'مؤسسة الريان للتجارة', false, 2147483000, 1001)");
        Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") values "
             "(2147483010, '9', 'مراكز التكلفة', true, 0)");
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
             "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscDefault\") values "
             "(5, 'رقم السجل التجاري', 'CR', 0, 'Text', '', 1, '{Accounts}', ''), "
             "(6, 'رمز مركز التكلفة', 'CC', 0, 'Text', '', 1, '{SubAccounts}', '')");
        for (TSeedItem* seed : {AddNewAccount::RegisterSeed(prmEngines::SeedList()),
                                AddNewDraftAccount::RegisterSeed(prmEngines::SeedList()),
                                AddNewSubAccount::RegisterSeed(prmEngines::SeedList())})
            Seeds.push_back(seed);
        prmEngines::Validator()->SetOnValidateMesssage(
            [this](TObject*, TprmValidateKind, const std::string& Text, bool& Response) {
                Refusals.push_back(Text);
                Response = false;
            });
    }
    void TearDown() override {
        prmEngines::Validator()->SetOnValidateMesssage(nullptr);
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        for (TSeedItem* seed : Seeds)
            prmEngines::SeedList()->Remove(seed);
        Seeds.clear();
        TAccSessionTest::TearDown();
    }
    // A clerk with these rules (JSON), logged in as the process's session.
    TAccAgent* LogInClerk(const std::string& vRules) {
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('clerk', 'clerk', false, '" +
             vqeSessions::HashPassword("pw") + "', '" + vRules + "')");
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString("clerk");
        params->GetParam("Password")->SetAsString("pw");
        prmEngines::Core()->Sessions()->Clear();
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        Session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(Session->Connect(params));
        return Session->Agents().Find<TAccAgent>();
    }
    // The rules' JSON allowing each name.
    static std::string Allow(std::initializer_list<const char*> vNames) {
        std::string json = "[";
        for (const char* name : vNames)
            json += std::string(json.size() > 1 ? "," : "") + "{\"Name\":\"" + name + "\",\"Security\":2}";
        return json + "]";
    }
    TAnHostForm& Host() {
        if (FHost == nullptr) FHost = TprmForm::CreateAs<TAnHostForm>();
        return *FHost;
    }
    std::string Count(const std::string& vTable) { return Sql("select count(*) from only \"" + vTable + "\""); }

    std::vector<std::string> Refusals;
    std::vector<TSeedItem*> Seeds;

private:
    TAnHostForm* FHost = nullptr;
};

} // namespace vqatest
