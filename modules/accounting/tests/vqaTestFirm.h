#pragma once

// What the accounting tests over a firm database share: money from its
// invariant text, the client's language store in a language of the test's
// choice, and the firm database made with the accounting schema project.

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vqatest {

// The money a decimal text with a dot gives, whatever the process's format settings.
inline Currency Money(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Frees the language store as prmLangs::FinalizeLanguages does, but keeps the
// enumerations the libraries registered when they were loaded: they register
// them only once, so a later test of the same process would miss them.
inline void FinalizeLanguagesKeepingEnums() {
    std::vector<std::pair<std::string, const TTypeInfo*>> enums;
    for (const TLangEnumItem* item : *prmLangs::LangEnums()) enums.emplace_back(item->Name(), item->Info());
    prmLangs::FinalizeLanguages();
    for (const auto& [name, info] : enums) (void)prmLangs::RegisterLangEnum(name, info);
}

// The client's language store, copied, in the language named while it lives.
struct TClientLanguage {
    explicit TClientLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        FinalizeLanguagesKeepingEnums();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TClientLanguage() { FinalizeLanguagesKeepingEnums(); }
    kvtest::TempDir Store;
};

// Makes the firm database from the build's schema projects; while the build
// does not put the accounting project beside the program yet, from a folder
// that holds them and the accounting project of the source tree.
inline bool CreateAccountingFirm(const vqetest::TFirmDatabase& vFirm) {
    const std::string own = vqetest::ResourceFolder();
    if (std::filesystem::exists(own + "/accounting.psq")) return vFirm.Create();
    const kvtest::TempDir folder;
    for (const auto& entry : std::filesystem::directory_iterator(own))
        if (entry.path().extension() == ".psq")
            std::filesystem::copy_file(entry.path(), folder.File(entry.path().filename().string()));
    std::filesystem::copy_file(kvtest::SourcePath("resource/accounting.psq"), folder.File("accounting.psq"));
    return vFirm.Create(folder.Path().string());
}

} // namespace vqatest
