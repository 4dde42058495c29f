#pragma once

// The client's language store as it ships, copied into a folder of the test's
// own and loaded in the language named while the object lives (header only).

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <filesystem>
#include <string>

namespace prmlangtest {

struct TShippedLanguage {
    explicit TShippedLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TShippedLanguage() { prmLangs::FinalizeLanguages(); }
    TShippedLanguage(const TShippedLanguage&) = delete;
    TShippedLanguage& operator=(const TShippedLanguage&) = delete;
    kvtest::TempDir Store;
};

} // namespace prmlangtest
