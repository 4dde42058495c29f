#pragma once

// The language a test of the client's start-up runs in. The start-up loads
// the language store of the build (resource/langs.json beside the test
// program, as beside the client); a tree without that file yet gets a store
// of the two languages in the test's own folder. The language is chosen as a
// user chooses it, by the local option, and the direction follows from it:
// no test sets the direction itself. What a start-up made current is taken
// back afterwards, so that later tests of the process run without a language.

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/session/vqeMain.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vqetest {

// Arabic (right to left, the default) and English, without translations.
inline constexpr const char* sTwoLanguagesStore =
    R"({"langs": [{"ID": 1025, "Code": "ar", "Name": "Arabic", "Local": "العربية", "RightToLeft": true, "Default": true},)"
    R"( {"ID": 1033, "Code": "en", "Name": "English", "Local": "English", "RightToLeft": false, "Default": false}],)"
    R"( "items": []})";

// The folder of the store the start-up is to load (with a trailing "/").
inline std::string LanguagesFolder(const kvtest::TempDir& vDir) {
    const std::string built = ResourceFolder() + "/";
    if (std::filesystem::exists(built + std::string(TJsonLangProvider::FileName))) return built;
    const std::string folder = vDir.File("languages") + "/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + std::string(TJsonLangProvider::FileName)) << sTwoLanguagesStore;
    return folder;
}

// The process's seeds and options turned to a language in place (a main
// window's language does that, and so does the first form a test shows,
// which the application takes as its main one) get the texts they had back
// when it goes, so that a later start-up in another language translates the
// texts the code gave them rather than this one's.
class TSeedTextsKept {
public:
    TSeedTextsKept() {
        for (TSeedItem* seed : *prmEngines::SeedList())
            FSeeds.push_back({seed, seed->Caption(), seed->Hint()});
        for (TprmCustomOption* option : *prmEngines::OptionManager())
            FOptions.push_back({option, option->Caption(), option->Hint()});
    }
    ~TSeedTextsKept() {
        for (const TTexts<TSeedItem>& texts : FSeeds)
            if (prmEngines::SeedList()->IndexOf(texts.Item) >= 0) texts.GiveBack();
        for (const TTexts<TprmCustomOption>& texts : FOptions)
            if (prmEngines::OptionManager()->IndexOf(texts.Item) >= 0) texts.GiveBack();
    }
    TSeedTextsKept(const TSeedTextsKept&) = delete;
    TSeedTextsKept& operator=(const TSeedTextsKept&) = delete;

private:
    template <class T> struct TTexts {
        T* Item;
        std::string Caption, Hint;
        void GiveBack() const {
            Item->SetCaption(Caption);
            Item->SetHint(Hint);
        }
    };
    std::vector<TTexts<TSeedItem>> FSeeds;
    std::vector<TTexts<TprmCustomOption>> FOptions;
};

// Puts vName ("" for the store's default) in the local option the start-up
// reads its language from; while it lives. Then no language is current, the
// application is left to right again and the seeds have their texts back.
class TStartLanguage {
public:
    explicit TStartLanguage(const std::string& vName) { Option()->SetValue(vName); }
    ~TStartLanguage() {
        Option()->SetValue("");
        if (TprmLangs* langs = prmLangs::Langs()) langs->SetCurrent(nullptr);
        if (TApplication* application = Application()) application->SetBiDiMode(bdLeftToRight);
    }
    TStartLanguage(const TStartLanguage&) = delete;
    TStartLanguage& operator=(const TStartLanguage&) = delete;

private:
    TSeedTextsKept FSeedTexts;
    static TprmCustomOption* Option() {
        (void)vqeMain::LocalOptions();
        return prmEngines::OptionManager()->GetOption(vqeMain::sLanguageOption);
    }
};

} // namespace vqetest
