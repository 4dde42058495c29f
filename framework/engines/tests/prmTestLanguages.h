#pragma once

// The two languages of the tests that switch languages: Arabic (1025, right
// to left, the default) and English (1033).

#include "framework/engines/prmLangs.h"

#include <tuple>

inline void AddArabicAndEnglish(TprmLanguageItems& Langs) {
    for (const auto& [id, name, code, rtl] :
         {std::tuple{1025u, "Arabic", "ar", true}, std::tuple{1033u, "English", "en", false}}) {
        auto lang = rtl::New<TprmLanguage>();
        lang->SetLangID(id);
        lang->SetLangName(name);
        lang->SetLangCode(code);
        lang->SetLocalName(name);
        lang->SetIsRightToLeft(rtl);
        lang->SetIsDefault(rtl);
        Langs.Add(std::move(lang));
    }
}
