#pragma once

// The translation stores the client chooses from when it starts its
// translations (prmLangs::InitprmLanguages with the class name):
//
// - TprmLangSQLiteProvider keeps every language and translated text in
//   "langs.sqlite" of the translations root folder (tables "Languges" and
//   "LngItems"); TprmDBLangScriptor is that file's schema for the SQLite
//   scriptor, so that a tool can create or upgrade it.
// - TprmLangFileProvider keeps them in plain files: a folder per language
//   under "Languages/" of the root folder, holding its UTF-16LE "lang.conf"
//   and one ".lng" file of TpflItem objects per translation section.
//
// A missing "langs.sqlite" or "Languages" folder means no languages, and the
// SQLite store then writes nothing (no file is made). Each SQLite procedure
// opens its own connection and closes it afterwards; nothing stays open
// between calls. Main thread only.

#include "framework/database/SQLiteScriptor.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/prmVQL.h"

#include "base/db/kvcSQL.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TkvcSQLConnection;

// What one database procedure of the SQLite store works on: the lists, the
// languages of a copy and an after-procedure run with the open connection
// once the transaction committed (nothing when empty).
struct TRunConnectionData {
    using TAfterProc = std::function<void(TkvcSQLConnection& vConnection)>;

    TRunConnectionData() = default;
    TRunConnectionData(TprmLanguageItems* vLangs, TprmTranslateItems* vTrans) : Langs(vLangs), Trans(vTrans) {}
    TRunConnectionData(TprmTranslateItems* vTrans, TAfterProc vAfterProc)
        : Trans(vTrans), AfterProc(std::move(vAfterProc)) {}
    TRunConnectionData(TprmLanguage* vFromLang, TprmLanguage* vToLang) : FromLang(vFromLang), ToLang(vToLang) {}
    void Clear() { *this = TRunConnectionData(); }

    TprmLanguageItems* Langs = nullptr;
    TprmTranslateItems* Trans = nullptr;
    TAfterProc AfterProc;
    TprmLanguage* FromLang = nullptr;
    TprmLanguage* ToLang = nullptr;
};

class TprmLangSQLiteProvider : public TCustomLangProvider {
public:
    using TDBProc = std::function<void(TkvcSQLTransaction& vTransaction, TRunConnectionData& vData)>;

    std::string ClassName() const override { return "TprmLangSQLiteProvider"; }
    static constexpr std::string_view FileName = "langs.sqlite";

    // RootPath() + "langs.sqlite".
    std::string DBFileName() const;
    // Nothing when the file is missing. Otherwise one connection (the default
    // rollback journal, synchronous NORMAL, so a write cut short by a crash
    // leaves the file as it was before it), one transaction around vProc,
    // committed; the after-procedure then runs outside the transaction. A
    // failure rolls back and propagates.
    void RunDBProc(const TDBProc& vProc, TRunConnectionData& vData);
    void CheckDB() {}

    // The stored form of a translation's date: "yyyy-mm-dd hh:nn:ss.zzz".
    static std::string DateText(TDateTime vDate);
    // That text (the milliseconds may be left out) back; 0 for text that is
    // no such date.
    static TDateTime TextDate(std::string_view vText);

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override;
    // Replaces every stored translation by the list's, then compacts the
    // file; the languages are not touched.
    void DoWriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override;
    // Adds the target language and copies every translation of the source
    // language to it; a target whose id or name exists already raises and
    // nothing is written.
    void DoMakeLanguage(TprmLanguage& vFromLang, TprmLanguage& vToLang) override;
};

// The schema of "langs.sqlite": database "Langs" (version 3), its two
// tables, the unique index "idxLgtmLangName" and the "InitScript" event that
// fills the three languages when the file is created (Arabic right to left
// and the default; English and Turkish left to right).
class TprmDBLangScriptor : public TSQLiteScriptor {
public:
    std::string ClassName() const override { return "TprmDBLangScriptor"; }

protected:
    void DoInitScriptor() override;
};

// --- language files -----------------------------------------------------------------------

// One translation of a ".lng" file.
class TpflItem : public TprmObject {
public:
    TpflItem();
    std::string ClassName() const override { return "TpflItem"; }
    static const TPropTable Table;

    const std::string& ID() const { return FID; }
    void SetID(const std::string& Value) { FID = Value; }
    const std::string& Trans() const { return FTrans; }
    void SetTrans(const std::string& Value) { FTrans = Value; }
    // A new item is dated now.
    TDateTime CreateDate() const { return FCreateDate; }
    void SetCreateDate(TDateTime Value) { FCreateDate = Value; }

private:
    std::string FID;
    std::string FTrans;
    TDateTime FCreateDate;
};

// The items of one ".lng" file, in the object text format.
class TpflItems : public TVQLObjectList<TpflItem> {
public:
    TpflItems() : TVQLObjectList<TpflItem>(true) {}
    std::string ClassName() const override { return "TpflItems"; }
    std::unique_ptr<TpflItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};

class TprmLangFileProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TprmLangFileProvider"; }

    // RootPath() + "Languages/".
    std::string LanguagesPath() const;
    // Whether a section name may become a file name: not empty, no path
    // separator, not "." or "..", no NUL.
    static bool IsSafeSectionName(std::string_view vSection);

protected:
    // Every sub-folder of "Languages/" with a "lang.conf" is a language (in
    // name order); its "*.lng" files are its sections.
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override;
    // One file per language and section, an empty list where a language has
    // none of the section's translations; each file is replaced whole. A
    // section that cannot be a file name raises before anything is written.
    void DoWriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override;
    // Not supported by language files.
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

namespace prmLangStores {
// The ".lng" list filer and the two provider classes; run when the library
// loads, and safe to call again.
void RegisterLangStores();
} // namespace prmLangStores
