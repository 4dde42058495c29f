#pragma once

// Translation of the texts a user sees.
//
// Every caption, message and hint passes through prmLangs::_. The text given
// is a message id in one of three forms (DecodeMessage): "section->key",
// a kind id that starts with "msg", "wrn" or "err", or a plain text, whose key
// is "ID_" and the ELF hash of its UTF-16 units in ten digits. A translation is
// found by the lower-cased "<language id>.<key>" alone; the section plays no
// part in a look-up.
//
// The store (TprmLangs, reached through prmLangs::Langs once InitprmLanguages
// made it) holds the languages, the translations with their index, the
// current and the default language and a provider that loads and saves both
// lists. TJsonLangProvider keeps them in "langs.json" in the store's root
// folder (UTF-8 with a byte-order mark, translations under "items").
//
// Listeners (ILanguageRead) registered with LangManager are told, in the
// order they were added, whenever another language becomes current. A
// listener is not owned: it removes itself before it goes away.
//
// LangEnums lists the enumeration types whose value names are offered for
// translation (RegisterLangEnum); TprmLangs::WriteEnums walks it.
//
// Everything here belongs to the main thread; nothing takes a lock.

#include "framework/objects/prmClasses.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TprmLangs;

// A language as listeners receive it.
struct TprmLanguageInfo {
    Cardinal LangID = 0;
    std::string LangName;
    std::string LangCode;
    std::string LocalName;
    bool IsRightToLeft = false;
    bool IsDefault = false;
};

// Told when another language becomes current.
class ILanguageRead {
public:
    static constexpr std::string_view IID = "{A7DB7A61-8A1D-43ED-92D8-F87C6FAE5E7E}";
    virtual void LanguageChanged(const TprmLanguageInfo& Info) = 0;

protected:
    ~ILanguageRead() = default;
};

class TprmLanguage : public TprmObject {
public:
    TprmLanguage();
    std::string ClassName() const override { return "TprmLanguage"; }

    Cardinal LangID() const { return FLangID; }
    void SetLangID(Cardinal Value) { FLangID = Value; }
    const std::string& LangName() const { return FLangName; }
    void SetLangName(const std::string& Value) { FLangName = Value; }
    const std::string& LangCode() const { return FLangCode; }
    void SetLangCode(const std::string& Value) { FLangCode = Value; }
    const std::string& LocalName() const { return FLocalName; }
    void SetLocalName(const std::string& Value) { FLocalName = Value; }
    bool IsRightToLeft() const { return FIsRightToLeft; }
    void SetIsRightToLeft(bool Value) { FIsRightToLeft = Value; }
    bool IsDefault() const { return FIsDefaul; }
    void SetIsDefault(bool Value) { FIsDefaul = Value; }
    // Per-language settings of the providers.
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }

    TprmLanguageInfo GetInfo() const;
    // False only for the language 1065, which is loaded and translates but
    // gets no menu entry.
    bool IsActive() const { return FLangID != 1065; }

private:
    std::shared_ptr<IMiscParams> FParams;
    std::string FLocalName;
    bool FIsDefaul = false;
    Cardinal FLangID = 0;
    std::string FLangCode;
    bool FIsRightToLeft = false;
    std::string FLangName;
};

class TprmTranslateItem : public TprmObject {
public:
    TprmTranslateItem() = default;
    TprmTranslateItem(TprmLanguage* vLang, std::string vSource, std::string vID, std::string vTrans,
                      TDateTime vCreateDate);
    std::string ClassName() const override { return "TprmTranslateItem"; }
    static const TPropTable Table;

    TprmLanguage* Language() const { return FLanguage; }
    const std::string& Source() const { return FSource; }
    const std::string& ID() const { return FID; }
    void SetID(const std::string& Value) { FID = Value; }
    TDateTime CreateDate() const { return FCreateDate; }
    const std::string& Trans() const { return FTrans; }
    void SetTrans(const std::string& Value) { FTrans = Value; }

    // "<language id>.<key>", not lower-cased; an item without a language
    // counts as language 0.
    std::string HashID() const;
    // "<source>-><key>".
    std::string MsgID() const { return FSource + "->" + FID; }

private:
    TprmLanguage* FLanguage = nullptr; // an element of the store's language list
    std::string FSource;
    std::string FTrans;
    std::string FID;
    TDateTime FCreateDate;
};

// The translations, owned, with an index from the lower-cased HashID to the
// item added last under it.
class TprmTranslateItems : public TprmObjectList<TprmTranslateItem> {
public:
    TprmTranslateItems();
    std::string ClassName() const override { return "TprmTranslateItems"; }

    // Empties the list and its index; the index keeps its initial room.
    void Clear();

    TprmTranslateItem* AddTrans(TprmLanguage* vLang, const std::string& vSource, const std::string& vID,
                                const std::string& vTrans, TDateTime vCreateDate);
    // The item under the key in that language, nullptr when none.
    TprmTranslateItem* Find(std::string_view vID, const TprmLanguage* vLang) const;
    // The text under the key, empty when there is none.
    std::string Translate(std::string_view vID, const TprmLanguage* vLang) const;
    // Whether an item exists under the key (even with an empty text); the
    // source plays no part.
    bool HasTranslate(std::string_view vID, std::string_view vSource, const TprmLanguage* vLang) const;
    // Replaces the text of the item under the key, or appends an item dated now.
    void WriteTranslate(const std::string& vSource, const std::string& vID, const std::string& vTrans,
                        TprmLanguage* vLang);
    // Deletes and frees the item under the key; nothing when there is none.
    void DeleteMsgID(std::string_view vID, const TprmLanguage* vLang);
    // "<language id>.<key>".
    static std::string HashID(std::string_view vID, const TprmLanguage* vLang);
    // The distinct message ids ("source->key") and sources, in list order.
    std::unique_ptr<TStringList> EnumMsgIDs() const;
    std::unique_ptr<TStringList> EnumSources() const;
    // By language id, then key (ordinal, case-sensitive).
    void SortID();
    // By language id, then whole days newest first, then key.
    void SortDate();
    // The items in list order as objects of the object text.
    void SaveToFile(const std::string& vFile);
    void SaveToStream(TStream& vStream);

protected:
    void Added(TprmTranslateItem* Item) override;
    void Removing(TprmTranslateItem* Item) override;

private:
    static std::string IndexKey(std::string_view vID, const TprmLanguage* vLang);
    TDictionaryEx<std::string, TprmTranslateItem*> FDic;
};

class TprmLanguageItems : public TprmObjectList<TprmLanguage> {
public:
    TprmLanguageItems() : TprmObjectList<TprmLanguage>(true) {}
    std::string ClassName() const override { return "TprmLanguageItems"; }

    // The first language whose name or code equals vName, ASCII case
    // ignored; nullptr when none.
    TprmLanguage* Find(std::string_view vName) const;
    // The first language with that id; nullptr when none.
    TprmLanguage* Find(Cardinal vID) const;
};

// Loads and saves the store's lists. A provider class does its own setting up
// in DoInit, which runs once the object is built (made by rtl::New or the
// provider registry).
class TCustomLangProvider : public TprmObject {
public:
    std::string ClassName() const override { return "TCustomLangProvider"; }

    // DoEnumLanguages, timed in the log as "Load language" (also when it fails).
    void EnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans);
    void WriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans);
    void MakeLanguage(TprmLanguage& vFromLang, TprmLanguage& vToLang);

    // The store that set this provider (nullptr until then).
    TprmLangs* Owner() const { return FOwner; }
    void SetOwner(TprmLangs* Value) { FOwner = Value; }
    // The folder of the language files: the owning store's, else the global
    // store's, else the program's folder; with a trailing "/".
    std::string RootPath() const;

protected:
    virtual void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) = 0;
    virtual void DoWriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) = 0;
    virtual void DoMakeLanguage(TprmLanguage& vFromLang, TprmLanguage& vToLang) = 0;
    virtual void DoInit() {}
    void DoCreated() override { DoInit(); }

private:
    TprmLangs* FOwner = nullptr;
};

// A provider class is chosen by its class name in this registry.
using TCustomLangProviderClass = std::string;
using TLangProviderRegistry = TClassRegistry<TCustomLangProvider>;

// The languages and translations in "langs.json" of the root folder.
//
// Reading takes a file with a byte-order mark as UTF-8 or UTF-16 (either
// order), a file without one as UTF-8 when it is valid UTF-8, else in the
// system ANSI code page. Writing gives UTF-8 with a byte-order mark, so
// readers that take unmarked files in an ANSI code page still read it
// exactly; the file is replaced only once the new text is written whole.
class TJsonLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TJsonLangProvider"; }
    static constexpr std::string_view FileName = "langs.json";
    // The member that holds the translations, read and written.
    static constexpr std::string_view ItemsMember = "items";

    // RootPath() + FileName.
    std::string FilePath() const;

    // The languages and translations of a "langs.json" text (UTF-8), as
    // DoEnumLanguages reads them; EInvalidCast when the text is JSON but not
    // an object.
    static void ReadJsonText(std::string_view vText, TprmLanguageItems& vLangs, TprmTranslateItems& vTrans);
    // The "langs.json" text (UTF-8, indented by 2, no byte-order mark).
    static std::string JsonText(const TprmLanguageItems& vLangs, const TprmTranslateItems& vTrans);
    // The text of a file's bytes, decoded as described above.
    static std::string DecodeFileText(const TBytes& vBytes);

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override;
    void DoWriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override;
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};

// The store.
class TprmLangs : public TprmObject {
public:
    // Empty lists, no provider, a copy of vParams as its own parameters.
    explicit TprmLangs(const std::shared_ptr<IMiscParams>& vParams);
    ~TprmLangs() override;
    std::string ClassName() const override { return "TprmLangs"; }

    TCustomLangProvider* Provider() const { return FProvider.get(); }
    TprmLanguageItems& LangItems() const { return *FLangItems; }
    TprmTranslateItems& TransItems() const { return *FTransItems; }
    TprmLanguage* Current() const { return FCurrent; }
    // Nothing when vLang is already current; else it becomes current and,
    // when it is a language, the listeners of LangManager are told.
    void SetCurrent(TprmLanguage* vLang);
    // The current language's name, empty when there is none.
    std::string CurrentLangName() const;
    TprmLanguage* DefaultLang() const { return FDefault; }
    const std::shared_ptr<IMiscParams>& Params() const { return FParams; }

    // Nothing when the provider is of exactly that class; else the old one is
    // freed, one of vClass made (EClassNotFound for a class that is not
    // registered) and the lists reloaded.
    void SetProvider(const TCustomLangProviderClass& vClass);
    template <std::derived_from<TCustomLangProvider> T> void SetProvider() { SetProvider(T().ClassName()); }
    // Empties both lists and lets the provider fill them; the languages
    // sorted by id; the default language the first marked one, else the
    // last; no current language.
    void Reload();
    // Sorts the translations by id and hands both lists to the provider.
    void Save();

    TprmLanguage* FindLanguage(std::string_view vName) const { return FLangItems->Find(vName); }
    TprmLanguage* FindLanguage(Cardinal vID) const { return FLangItems->Find(vID); }
    // Nothing when the current language has that name; else the language of
    // that name (or code) becomes current, or the default one when none has.
    void SetLanguage(std::string_view vName);
    // The next language of the list becomes current (the first after the
    // last); without a current language the default one.
    void NextLang();

    std::string Translate(std::string_view vMsgID);
    // In the current language when vLangName is empty or names it; else in
    // the language of that name or code, else the current one.
    std::string Translate(std::string_view vMsgID, std::string_view vLangName);
    // In the current language when vLangID is 0 or its id; else in the
    // language of that id (none when absent).
    std::string TranslateByID(std::string_view vMsgID, Cardinal vLangID);
    template <std::integral I> std::string Translate(std::string_view vMsgID, I vLangID) {
        return TranslateByID(vMsgID, static_cast<Cardinal>(vLangID));
    }
    // The look-up in vLang: without a language the message text; a found item
    // its text (empty too); else, for a key starting "ID_" or a message id
    // (the key or the whole id), WriteTranslate and the message text less a
    // message prefix; else empty.
    std::string Translate(std::string_view vMsgID, TprmLanguage* vLang);
    bool HasTranslate(std::string_view vID, std::string_view vSource, const TprmLanguage* vLang) const;

    static void DecodeMessage(std::string_view vMsgID, std::string& vID, std::string& vMsg, std::string& vSource);

    // Told of a message id that has no translation yet, with its text. The
    // store records nothing; a store that collects new texts overrides it.
    virtual void WriteTranslate(const std::string& vMsgID, const std::string& vTrans);
    void UpdateTranslate(std::string_view vMsgID, const std::string& vTrans, TprmLanguage* vLang);
    void UpdateTranslate(const std::string& vSource, const std::string& vID, const std::string& vTrans,
                         TprmLanguage* vLang);
    // Asks the provider to make the language vName from the one named
    // vLangName; nothing when there is no such language. The list is not
    // changed until the next Reload.
    void MakeLanguage(std::string_view vLangName, Cardinal vID, const std::string& vName, const std::string& vCode,
                      const std::string& vLocal, bool vRTL);
    // vID is a key, not a message id.
    void DeleteMsgID(std::string_view vID);
    void DeleteMsgID(const TprmLanguage* vLang, std::string_view vID);
    std::unique_ptr<TStringList> EnumMsgIDs() const { return FTransItems->EnumMsgIDs(); }
    // WriteTranslate("<section>-><value name>", value name) for every value of
    // every type of LangEnums, in registration and ordinal order.
    void WriteEnums();

    // The "RootPath" parameter when it is not empty, else the program's
    // folder; with a trailing "/".
    std::string GetRootPath() const;
    void SetRootPath(const std::string& vPath);
    std::string RootPath() const { return GetRootPath(); }
    // SetRootPath, then Reload.
    void SetLangsPath(const std::string& vPath);

private:
    std::unique_ptr<TCustomLangProvider> FProvider;
    std::unique_ptr<TprmLanguageItems> FLangItems;
    std::unique_ptr<TprmTranslateItems> FTransItems;
    TprmLanguage* FCurrent = nullptr;
    TprmLanguage* FDefault = nullptr;
    std::shared_ptr<IMiscParams> FParams;
};

// The listeners told of language changes, in the order they were added. A
// listener is borrowed: it must be removed before it goes away.
class TLangManager : public TObject {
public:
    std::string ClassName() const override { return "TLangManager"; }

    void AddNotify(ILanguageRead* AObject);
    // Removes the first entry of that listener; nothing when it is not listed.
    void RemoveNotify(ILanguageRead* AObject);
    // LanguageChanged on the listeners listed when the call starts, in order;
    // one removed by an earlier listener meanwhile is skipped. A listener that
    // raises ends the round.
    void NotifyObjects(const TprmLanguageInfo& Info);
    Integer Count() const { return static_cast<Integer>(FNotifyObjects.size()); }

private:
    bool IsListed(const ILanguageRead* AObject) const;
    std::vector<ILanguageRead*> FNotifyObjects;
};

// An enumeration type whose value names are offered for translation under a
// section.
class TLangEnumItem : public TObject {
public:
    TLangEnumItem(std::string vName, const TTypeInfo* vInfo) : FName(std::move(vName)), FInfo(vInfo) {}
    std::string ClassName() const override { return "TLangEnumItem"; }
    const std::string& Name() const { return FName; }
    const TTypeInfo* Info() const { return FInfo; }

private:
    std::string FName;
    const TTypeInfo* FInfo;
};

class TLangEnumItems : public TprmObjectList<TLangEnumItem> {
public:
    TLangEnumItems() : TprmObjectList<TLangEnumItem>(true) {}
    std::string ClassName() const override { return "TLangEnumItems"; }
    // Appends an item for the type under the section; EArgumentException for
    // a type that is no enumeration.
    TLangEnumItem* RegisterEnum(const std::string& vName, const TTypeInfo* vInfo);
};

namespace prmLangs {

// The store, nullptr before InitprmLanguages.
TprmLangs* Langs();
// Makes the store with a copy of vParams when there is none, then sets its
// provider; a second call only changes the provider.
void InitprmLanguages(const TCustomLangProviderClass& vClass, const std::shared_ptr<IMiscParams>& vParams);
bool IsLanguagesInitialized();
// Made on first use.
TLangManager* LangManager();
TLangEnumItems* LangEnums();
TLangEnumItem* RegisterLangEnum(const std::string& vName, const TTypeInfo* vInfo);
template <typename E>
requires std::is_enum_v<E> TLangEnumItem* RegisterLangEnum(const std::string& vName) {
    return RegisterLangEnum(vName, rtl::TypeInfo<E>());
}
// The unit's finalisation: frees the store, the listener list and the
// enumeration list, in that order. Run when the library unloads.
void FinalizeLanguages();

// Starts with "msg", "wrn" or "err" (case-sensitive).
bool IsMsgText(std::string_view vMsgID);
// The ELF hash over the text's UTF-16 code units.
Cardinal HashMsgText(std::string_view vText);
// False without a store; the current language's direction when vName is
// empty or names it; else that of the language found by vName; false when
// there is none.
bool LangIsRTL(std::string_view vName = {});

// The translation into the current language: empty for empty; an id ending
// in "{$t-}" (any case) less those characters; without a store the id less a
// message prefix; else the store's Translate.
std::string _(std::string_view vMsgID);
// Into the language named (or coded) vLangName; empty or unknown means current.
std::string _(std::string_view vMsgID, std::string_view vLangName);
// The translation used as a format with vArgs (unformatted when vArgs is empty).
std::string _(std::string_view vMsgID, const std::vector<FormatArg>& vArgs, std::string_view vLangName = {});
// The translation, then one blank and vText formatted with vArgs when vText
// is not empty (vText is not translated).
std::string _(std::string_view vMsgID, std::string_view vText, const std::vector<FormatArg>& vArgs,
              std::string_view vLangName = {});
// With the access-key mark: "&" before the first occurrence of the
// translation of vMsgID + ".AccessKey" in the current language.
std::string TranslateAccessKey(std::string_view vMsgID, bool vAccessKey);
// Only a bool picks this form, never a text that would convert to one.
template <std::same_as<bool> B> std::string _(std::string_view vMsgID, B vAccessKey) {
    return TranslateAccessKey(vMsgID, vAccessKey);
}
// The translated name of an enumeration value: the look-up of
// "prim-><name>", else the name less its lower-case prefix (mcCancel: Cancel).
std::string _(const TTypeInfo* vTypeInfo, Int64 vValue);
template <typename E>
requires std::is_enum_v<E> std::string _(E vValue) {
    return _(rtl::TypeInfo<E>(), static_cast<Int64>(vValue));
}
// A value name less its lower-case prefix: from the first capital letter
// when it starts with a lower-case letter and has one, else unchanged.
std::string EnumCaption(std::string_view vName);

} // namespace prmLangs
// The supports that translate whole objects, and the web translators.
#include "framework/engines/prmLangsSupports.h"
