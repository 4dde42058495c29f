// The language files: "Languages/<language>/lang.conf" and "<section>.lng".

#include "framework/dbcontrols/prmLangStores.h"

#include "framework/dbcontrols/prmReplaceFile.h"

#include "framework/engines/prmFilers.h"
#include "framework/objects/prmClasses.h"

#include "base/commons/kvUtils.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps languages as folders and their translations as one object-text file per section. Loading
// walks the folders, reads the settings and the section files, and records the folder path in the
// Params of the language; writing reads that path back to find where the files go. A section name
// doubles as a file name, so writing checks the names before it touches a file. Static objects
// register the provider class, the property table of TpflItem and the list filer when the library
// loads.
TClassRegistrar<TCustomLangProvider, TprmLangFileProvider> fileProviderRegistrar("TprmLangFileProvider");

const char* const cLangConf = "lang.conf";
const char* const cLngExtension = ".lng";

// The sub-folders of vPath by name; none when it cannot be listed.
std::vector<fs::path> SortedEntries(const std::string& vPath, bool vFolders) {
    // With vFolders false the result holds regular files instead. Sorting is needed because
    // directory_iterator promises no order. A listing error ends the loop and keeps what was found
    // so far; a failed check of one entry goes to its own error_code and skips just that entry.
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(vPath, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (vFolders ? it->is_directory(kind) : it->is_regular_file(kind)) entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// "lang.conf" is UTF-16LE name=value lines, with or without a byte-order mark.
void ReadLangConf(const std::string& vFile, TprmLanguage& vLang) {
    TBytes bytes = kvUtils::LoadFileBytes(vFile);
    // A file that starts with FF FE is decoded from byte 2, another from byte 0. The size test
    // keeps a file of under two bytes from being indexed out of range.
    size_t start = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? 2 : 0;
    vLang.Params()->SetText(rtl::Utf16LEBytesToUtf8(bytes.data() + start, bytes.size() - start));
    // A missing name reads as an empty text, so it ends below as id 0, false or an empty string.
    const auto text = [&vLang](std::string_view vName) {
        const IParamItem* item = vLang.Params()->ItemOfName(vName);
        return item ? rtl::Trim(item->GetAsString()) : std::string();
    };
    vLang.SetLangID(static_cast<Cardinal>(rtl::StrToIntDef(text("ID"), 0)));
    vLang.SetLangCode(text("Code"));
    vLang.SetIsRightToLeft(rtl::StrToBoolDef(text("RightToLeft"), false));
    vLang.SetIsDefault(rtl::StrToBoolDef(text("Default"), false));
    // "Name" in the file is the local name; the language name comes from the folder and is set by
    // DoEnumLanguages.
    vLang.SetLocalName(text("Name"));
}

std::string LanguagePath(const TprmLangFileProvider& vProvider, const TprmLanguage& vLang) {
    // A language loaded by DoEnumLanguages carries its folder in "Path". Without that value, or
    // with an empty one, the folder follows from the name: "english" goes to "Languages/english/"
    // under the root.
    const IParamItem* path = vLang.Params()->ItemOfName("Path");
    if (path != nullptr && !path->GetAsString().empty()) return path->GetAsString();
    return vProvider.LanguagesPath() + vLang.LangName() + "/";
}

} // namespace

// --- TpflItem ---------------------------------------------------------------------------------

const TPropTable TpflItem::Table{"TpflItem",
                                 nullptr,
                                 {rtl::MakeProp("ID", &TpflItem::ID, &TpflItem::SetID),
                                  rtl::MakeProp("Trans", &TpflItem::Trans, &TpflItem::SetTrans),
                                  rtl::MakeProp("CreateDate", &TpflItem::CreateDate, &TpflItem::SetCreateDate)},
                                 {}};

namespace {
// After the table, which it reads when it registers.
TPropTableRegistrar pflItemTable(&TpflItem::Table);
} // namespace

// The present time is a starting value; a CreateDate set afterwards, as when saving, replaces it.
TpflItem::TpflItem() : FCreateDate(rtl::Now()) {}

std::unique_ptr<TpflItem> TpflItems::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    // An empty class name is accepted as the item type of the list; a foreign one gives null. The
    // item name is ignored.
    if (!ItemClassName.empty() && ItemClassName != "TpflItem") return nullptr;
    return rtl::New<TpflItem>();
}

// --- TprmLangFileProvider ---------------------------------------------------------------------

std::string TprmLangFileProvider::LanguagesPath() const {
    return RootPath() + "Languages/";
}

bool TprmLangFileProvider::IsSafeSectionName(std::string_view vSection) {
    // The length 3 is spelled out because the set ends in a NUL: without it the view would stop
    // before that character and a name containing one would pass.
    return !vSection.empty() && vSection != "." && vSection != ".." &&
           vSection.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void TprmLangFileProvider::DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    const std::string root = LanguagesPath();
    for (const fs::path& folder : SortedEntries(root, true)) {
        const std::string name = folder.filename().string();
        const std::string path = root + name + "/";
        std::error_code error;
        if (!fs::is_regular_file(path + cLangConf, error)) continue;
        auto made = rtl::New<TprmLanguage>();
        ReadLangConf(path + cLangConf, *made);
        made->SetLangName(name);
        // Set after ReadLangConf, so these values win over lines of the same name in the file.
        // LanguagePath depends on "Path".
        made->Params()->GetParam("RootPath")->SetAsString(root);
        made->Params()->GetParam("LangName")->SetAsString(name);
        made->Params()->GetParam("Path")->SetAsString(path);
        // Taken before the move, which leaves made empty; the translations below need the object.
        TprmLanguage* lang = made.get();
        vLangs.Add(std::move(made));
        for (const fs::path& file : SortedEntries(path, false)) {
            // Case is ignored, so "Forms.LNG" is read too and gives the section "Forms". Only the
            // last extension is cut: "a.b.lng" gives "a.b".
            if (!rtl::SameText(file.extension().string(), cLngExtension)) continue;
            TpflItems items;
            items.LoadFromFile(file.string());
            const std::string section = file.stem().string();
            for (const TpflItem* item : items)
                vTrans.AddTrans(lang, section, item->ID(), item->Trans(), item->CreateDate());
        }
    }
}

void TprmLangFileProvider::DoWriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    const std::unique_ptr<TStringList> sections = vTrans.EnumSources();
    // A bad name found later, between two writes, would leave some files new and others old.
    for (Integer i = 0; i < sections->Count(); ++i)
        if (!IsSafeSectionName(sections->Get(i)))
            throw EFCreateError(
                rtl::Format("Cannot write section \"%s\": the name is no file name", {sections->Get(i)}));
    for (const TprmLanguage* lang : vLangs) {
        const std::string path = LanguagePath(*this, *lang);
        for (Integer i = 0; i < sections->Count(); ++i) {
            const std::string section = sections->Get(i);
            TpflItems items;
            for (const TprmTranslateItem* trans : vTrans) {
                // Languages are compared as objects, not by id, so the translations have to refer
                // to the same objects that vLangs holds. The list is scanned once per language and
                // section: 3 languages and 10 sections make 30 passes.
                if (trans->Language() != lang || trans->Source() != section) continue;
                auto item = rtl::New<TpflItem>();
                item->SetID(trans->ID());
                item->SetTrans(trans->Trans());
                item->SetCreateDate(trans->CreateDate());
                items.Add(std::move(item));
            }
            // The items are saved under the temporary name that ReplaceFile passes in, not under
            // the final one. An exception here ends the run with the earlier files already
            // replaced.
            prmReplaceFile::ReplaceFile(path + section + cLngExtension,
                                        [&items](const std::string& vTemporary) { items.SaveToFile(vTemporary); });
        }
    }
}

namespace prmLangStores {

void RegisterLangStores() {
    // The static local runs the lambda once, however often the function is called. The provider
    // classes have registrar objects of their own, so the filer alone is registered here.
    static const bool registered = [] {
        prmFilers::RttiRegisterFiler<TVQLObjectListFiler<TpflItem>>();
        return true;
    }();
    (void)registered;
}

} // namespace prmLangStores

namespace {
// The comma expression makes the call while the globals of the library are initialised; true
// merely gives the constant its value.
const bool gRegistered = (prmLangStores::RegisterLangStores(), true);
} // namespace
