// The agenda's constants: the mail folders' captions in the client's languages.
#include "modules/agenda/agnConsts.h"

#include "framework/objects/prmClasses.h"
#include "framework/engines/prmLangs.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace agnConstsTests {

// The client's language store, copied, in the language named while it lives.
struct TAgnConstsLanguage {
    // Store already exists when the body runs. Languages loaded earlier are dropped first, then
    // RootPath points the provider at the copied langs.json, and only then can a language be
    // chosen from it.
    explicit TAgnConstsLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    // The body of the destructor runs before Store is destroyed, so the languages are closed while
    // their folder still exists.
    ~TAgnConstsLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

TEST(agnConsts, EmailFilterStrNamesTheFiveFoldersAndNoneForAnyOtherNumber) {
    struct TCase {
        const char* Language;
        Integer Folder;
        const char* Caption;
    };
    // 0 and 6 lie just outside the folders 1 to 5 and -1 is below zero; all give the caption for
    // none, in the current language.
    const TCase cases[] = {
        {"Arabic", 1, "الوارد"},  {"Arabic", 2, "المرسل"},  {"Arabic", 3, "الصادر"},  {"Arabic", 4, "المسودات"},
        {"Arabic", 5, "المحذوف"}, {"Arabic", 0, "بدون"},    {"Arabic", 6, "بدون"},    {"English", 1, "Inbox"},
        {"English", 2, "Sent"},   {"English", 3, "Outbox"}, {"English", 4, "Drafts"}, {"English", 5, "Deleted"},
        {"English", 0, "None"},   {"English", 6, "None"},   {"English", -1, "None"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Language) + " " + std::to_string(c.Folder));
        // Built anew for each case, so no case depends on the language the one before it left
        // behind.
        TAgnConstsLanguage language(c.Language);
        EXPECT_EQ(agnConsts::EmailFilterStr(c.Folder), c.Caption);
    }
}

} // namespace agnConstsTests
