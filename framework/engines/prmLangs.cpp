/*
 * Looks up user-visible text by message ID and language, and keeps the languages and translations
 * behind it. A single store, held with the listener and enumeration lists in one unit object, is
 * filled by a provider that reads a JSON file and can write it back. The free _ functions hand a
 * message to the store, which splits it into section, ID and fallback text and then searches an
 * index keyed by language ID and message ID. Choosing another language notifies the registered
 * listeners. InitprmLanguages has to run before translations are available; without a store the _
 * functions that take a message return its own text. Translations hold plain pointers to
 * languages, so wherever both are cleared or freed, the translations go first.
 */
#include "framework/engines/prmLangs.h"

#include "base/commons/kvUtils.h"
#include "framework/engines/prmVQL.h"
#include "framework/params/pmpUtils.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr std::string_view kNoTranslateMark = "{$t-}";
constexpr std::string_view kSectionMark = "->";
// Room reserved in the index when the list is built and again after each Clear, so a large
// translation file loads without repeated growth.
constexpr Int64 kIndexCapacity = 131072;

// A text shorter than the prefix gives false, because substr clamps its length instead of reading
// past the end. DecodeFileText relies on this for files of one or two bytes.
bool StartsWith(std::string_view Text, std::string_view Prefix) {
    return Text.substr(0, Prefix.size()) == Prefix;
}

bool IsAsciiLower(char C) {
    return C >= 'a' && C <= 'z';
}
bool IsAsciiUpper(char C) {
    return C >= 'A' && C <= 'Z';
}

// The unit's globals, freed by FinalizeLanguages in the order store, listener
// list, enumeration list; the object itself lives until the library unloads.
struct TLangsUnit {
    std::unique_ptr<TprmLangs> Store;
    std::unique_ptr<TLangManager> Manager;
    std::unique_ptr<TLangEnumItems> Enums;

    void Finalize() {
        Store.reset();
        Manager.reset();
        Enums.reset();
    }
    ~TLangsUnit() { Finalize(); }
};

// Being a local static, the object is built on first use, so code that runs during static
// initialisation in another unit can already register enumerations or listeners.
TLangsUnit& Unit() {
    static TLangsUnit unit;
    return unit;
}

// Ties the class to its name during static initialisation. SetProvider creates providers by such a
// name, so changing the string breaks callers that pass it.
TClassRegistrar<TCustomLangProvider, TJsonLangProvider> jsonProviderRegistrar("TJsonLangProvider");

} // namespace

// --- TprmLanguage ----------------------------------------------------------------------------

TprmLanguage::TprmLanguage() : FParams(prmClasses::MakeParams()) {}

TprmLanguageInfo TprmLanguage::GetInfo() const {
    return {FLangID, FLangName, FLangCode, FLocalName, FIsRightToLeft, FIsDefaul};
}

// Matches the name or the code, ignoring case. The first match in list order wins, so a language's
// code can hide a later language whose name is the same text.
TprmLanguage* TprmLanguageItems::Find(std::string_view vName) const {
    for (TprmLanguage* lang : *this)
        if (rtl::SameText(lang->LangName(), vName) || rtl::SameText(lang->LangCode(), vName)) return lang;
    return nullptr;
}

TprmLanguage* TprmLanguageItems::Find(Cardinal vID) const {
    for (TprmLanguage* lang : *this)
        if (lang->LangID() == vID) return lang;
    return nullptr;
}

// --- TprmTranslateItem -----------------------------------------------------------------------

TprmTranslateItem::TprmTranslateItem(TprmLanguage* vLang, std::string vSource, std::string vID, std::string vTrans,
                                     TDateTime vCreateDate)
    : FLanguage(vLang), FSource(std::move(vSource)), FTrans(std::move(vTrans)), FID(std::move(vID)),
      FCreateDate(vCreateDate) {}

std::string TprmTranslateItem::HashID() const {
    return TprmTranslateItems::HashID(FID, FLanguage);
}

// Source and CreateDate have no setter here and so are read-only through the table; only ID and
// Trans can be changed by property name.
const TPropTable TprmTranslateItem::Table{
    "TprmTranslateItem",
    nullptr,
    {rtl::MakeProp("Source", &TprmTranslateItem::Source),
     rtl::MakeProp("ID", &TprmTranslateItem::ID, &TprmTranslateItem::SetID),
     rtl::MakeProp("CreateDate", &TprmTranslateItem::CreateDate),
     rtl::MakeProp("Trans", &TprmTranslateItem::Trans, &TprmTranslateItem::SetTrans)},
    {}};

namespace {
TPropTableRegistrar translateItemTable(&TprmTranslateItem::Table);
} // namespace

// --- TprmTranslateItems ----------------------------------------------------------------------

TprmTranslateItems::TprmTranslateItems() : TprmObjectList<TprmTranslateItem>(true), FDic(kIndexCapacity) {}

// The index is emptied before the items go, so Removing finds a count of zero and returns without
// building a key for every item. Clearing may give up the reserved room, hence the new
// SetCapacity.
void TprmTranslateItems::Clear() {
    FDic.Clear();
    TprmObjectList<TprmTranslateItem>::Clear();
    FDic.SetCapacity(kIndexCapacity);
}

// Joins language and message into one key: language 1033 and ID "ID_5" give "1033.ID_5". A null
// language counts as 0, and a language ID of 4294967295 prints as -1.
std::string TprmTranslateItems::HashID(std::string_view vID, const TprmLanguage* vLang) {
    // The id prints as a signed number, as the stored keys always did.
    const Integer id = static_cast<Integer>(vLang ? vLang->LangID() : 0);
    std::string key = std::to_string(id);
    key += '.';
    key += vID;
    return key;
}

// Lower case makes lookups ignore case: "1033.OK" and "1033.ok" share one entry. Every access to
// FDic must go through this function, or entries will be missed.
std::string TprmTranslateItems::IndexKey(std::string_view vID, const TprmLanguage* vLang) {
    return rtl::LowerCase(HashID(vID, vLang));
}

// With a duplicate key the newer item takes over the index entry while the older one stays in the
// list, so Find returns the item added last.
void TprmTranslateItems::Added(TprmTranslateItem* Item) {
    FDic.AddOrSetValue(IndexKey(Item->ID(), Item->Language()), Item);
}

void TprmTranslateItems::Removing(TprmTranslateItem* Item) {
    // An item that leaves by any way takes its index entry along, unless a
    // later item with the same key has taken the entry over.
    if (FDic.Count() == 0) return;
    const std::string key = IndexKey(Item->ID(), Item->Language());
    if (FDic.GetData(key) == Item) FDic.Remove(key);
}

// Adds without looking for an existing item with the same key; WriteTranslate does that check. The
// list owns the item, and the returned pointer is valid only until the item is deleted or the list
// is cleared.
TprmTranslateItem* TprmTranslateItems::AddTrans(TprmLanguage* vLang, const std::string& vSource, const std::string& vID,
                                                const std::string& vTrans, TDateTime vCreateDate) {
    auto item = rtl::New<TprmTranslateItem>(vLang, vSource, vID, vTrans, vCreateDate);
    TprmTranslateItem* added = item.get();
    Add(std::move(item));
    return added;
}

// Returns null when there is no translation, but throws for a null language. Translate,
// HasTranslate, WriteTranslate and DeleteMsgID all come through here, so they throw in the same
// case.
TprmTranslateItem* TprmTranslateItems::Find(std::string_view vID, const TprmLanguage* vLang) const {
    if (vLang == nullptr) throw EArgumentNilException("Language is nil");
    return FDic.GetData(IndexKey(vID, vLang));
}

std::string TprmTranslateItems::Translate(std::string_view vID, const TprmLanguage* vLang) const {
    const TprmTranslateItem* item = Find(vID, vLang);
    return item ? item->Trans() : std::string();
}

bool TprmTranslateItems::HasTranslate(std::string_view vID, std::string_view /*vSource*/,
                                      const TprmLanguage* vLang) const {
    return Find(vID, vLang) != nullptr;
}

// An existing item only gets the new text; vSource is used just for an item that has to be
// created, which is also stamped with the current time.
void TprmTranslateItems::WriteTranslate(const std::string& vSource, const std::string& vID, const std::string& vTrans,
                                        TprmLanguage* vLang) {
    if (TprmTranslateItem* item = Find(vID, vLang))
        item->SetTrans(vTrans);
    else
        AddTrans(vLang, vSource, vID, vTrans, rtl::Now());
}

void TprmTranslateItems::DeleteMsgID(std::string_view vID, const TprmLanguage* vLang) {
    if (TprmTranslateItem* item = Find(vID, vLang)) Delete(item);
}

// Lists each message ID once, in order of first appearance, even though the same ID normally
// occurs once per language. The set compares exactly, so IDs that differ in case are both listed.
std::unique_ptr<TStringList> TprmTranslateItems::EnumMsgIDs() const {
    auto list = std::make_unique<TStringList>();
    std::unordered_set<std::string> seen;
    for (const TprmTranslateItem* item : *this) {
        std::string id = item->MsgID();
        if (seen.insert(id).second) list->Add(id);
    }
    return list;
}

std::unique_ptr<TStringList> TprmTranslateItems::EnumSources() const {
    auto list = std::make_unique<TStringList>();
    std::unordered_set<std::string> seen;
    for (const TprmTranslateItem* item : *this)
        if (seen.insert(item->Source()).second) list->Add(item->Source());
    return list;
}

namespace {

// Compares instead of subtracting because the IDs are unsigned: 1 - 2 would wrap to a huge
// positive number. A missing language sorts as 0, matching HashID.
Integer CompareLangID(const TprmTranslateItem* Left, const TprmTranslateItem* Right) {
    const Cardinal l = Left->Language() ? Left->Language()->LangID() : 0;
    const Cardinal r = Right->Language() ? Right->Language()->LangID() : 0;
    return l < r ? -1 : (l > r ? 1 : 0);
}

Integer CompareKey(const TprmTranslateItem* Left, const TprmTranslateItem* Right) {
    const int c = Left->ID().compare(Right->ID());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// Groups items by language ID, then by message ID in exact, case-sensitive order. Save relies on
// this for a stable file order, and ReadJsonText profits from the grouping when it looks up
// languages.
void TprmTranslateItems::SortID() {
    QuickSort([](TprmTranslateItem* Left, TprmTranslateItem* Right) {
        const Integer c = CompareLangID(Left, Right);
        return c != 0 ? c : CompareKey(Left, Right);
    });
}

void TprmTranslateItems::SortDate() {
    QuickSort([](TprmTranslateItem* Left, TprmTranslateItem* Right) {
        Integer c = CompareLangID(Left, Right);
        if (c != 0) return c;
        // Whole days only, newest first: items less than a day apart are equal.
        const auto days = static_cast<Int64>(Right->CreateDate().Value - Left->CreateDate().Value);
        if (days != 0) return days < 0 ? -1 : 1;
        return CompareKey(Left, Right);
    });
}

// Builds the whole output in memory first, so an exception while writing objects leaves the target
// file untouched.
void TprmTranslateItems::SaveToFile(const std::string& vFile) {
    TMemoryStream stream;
    SaveToStream(stream);
    kvUtils::SaveFileBytes(stream.Memory(), static_cast<size_t>(stream.Size()), vFile);
}

void TprmTranslateItems::SaveToStream(TStream& vStream) {
    auto writer = rtl::New<TVQLWriter>(&vStream, false);
    writer->Start();
    try {
        for (TprmTranslateItem* item : *this)
            writer->WriteObject(item, true);
    } catch (...) {
        // Stop must match Start on the failing path as well; the exception then goes on to the
        // caller.
        writer->Stop();
        throw;
    }
    writer->Stop();
}

// --- TCustomLangProvider ---------------------------------------------------------------------

void TCustomLangProvider::EnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    prmClasses::LogTick("Load language", [&] { DoEnumLanguages(vLangs, vTrans); });
}

void TCustomLangProvider::WriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    DoWriteTranslateItems(vLangs, vTrans);
}

void TCustomLangProvider::MakeLanguage(TprmLanguage& vFromLang, TprmLanguage& vToLang) {
    DoMakeLanguage(vFromLang, vToLang);
}

// The owner's path comes first, then the path of the global store, and the program's folder only
// when neither exists. SetProvider sets the owner before it loads, so the first read already uses
// the right folder.
std::string TCustomLangProvider::RootPath() const {
    if (FOwner) return FOwner->GetRootPath();
    if (TprmLangs* store = prmLangs::Langs()) return store->GetRootPath();
    return pmu::ExePath();
}

// --- TprmLangs -------------------------------------------------------------------------------

TprmLangs::TprmLangs(const std::shared_ptr<IMiscParams>& vParams)
    : FLangItems(std::make_unique<TprmLanguageItems>()), FTransItems(std::make_unique<TprmTranslateItems>()),
      FParams(prmClasses::MakeParams(vParams.get(), "")) {}

TprmLangs::~TprmLangs() {
    // The translations point into the languages: they go first.
    FTransItems.reset();
    FLangItems.reset();
    FProvider.reset();
}

// Choosing the language already in use does nothing, so listeners hear only real changes. Setting
// null clears the choice without telling them, because there is no language to describe.
void TprmLangs::SetCurrent(TprmLanguage* vLang) {
    if (vLang == FCurrent) return;
    FCurrent = vLang;
    if (vLang) prmLangs::LangManager()->NotifyObjects(vLang->GetInfo());
}

std::string TprmLangs::CurrentLangName() const {
    return FCurrent ? FCurrent->LangName() : std::string();
}

// Asking for the class already in use neither replaces the provider nor reloads its data. The new
// provider is created in a local first, so if creation throws, the old one and its data stay in
// place.
void TprmLangs::SetProvider(const TCustomLangProviderClass& vClass) {
    if (FProvider && FProvider->ClassName() == vClass) return;
    std::unique_ptr<TCustomLangProvider> provider = TLangProviderRegistry::Instance().Create(vClass);
    provider->SetOwner(this);
    FProvider = std::move(provider);
    Reload();
}

void TprmLangs::Reload() {
    // Translations are cleared before the languages they point to. Both language pointers are
    // reset before loading, so they do not dangle even if the provider throws halfway. The current
    // language is therefore dropped without a notification, and the caller has to choose one
    // again.
    FTransItems->Clear();
    FLangItems->Clear();
    FCurrent = nullptr;
    FDefault = nullptr;
    if (!FProvider) return;
    FProvider->EnumLanguages(*FLangItems, *FTransItems);
    FLangItems->QuickSort([](TprmLanguage* Left, TprmLanguage* Right) {
        return Left->LangID() < Right->LangID() ? -1 : (Left->LangID() > Right->LangID() ? 1 : 0);
    });
    for (TprmLanguage* lang : *FLangItems)
        if (lang->IsDefault()) {
            FDefault = lang;
            break;
        }
    // Without a flagged language the one with the highest ID becomes the default, as the list has
    // just been sorted: with 1033 and 1049 it is 1049. With no languages at all the default stays
    // null.
    if (FDefault == nullptr && FLangItems->Count() > 0) FDefault = FLangItems->Items(FLangItems->Count() - 1);
}

// Sorts the live list in place, so code that walks the translations sees the new order afterwards,
// even when there is no provider to write them.
void TprmLangs::Save() {
    FTransItems->SortID();
    if (FProvider) FProvider->WriteTranslateItems(*FLangItems, *FTransItems);
}

// An unknown name selects the default language, which is null if nothing was loaded.
void TprmLangs::SetLanguage(std::string_view vName) {
    if (FCurrent && rtl::SameText(FCurrent->LangName(), vName)) return;
    TprmLanguage* lang = FindLanguage(vName);
    SetCurrent(lang ? lang : FDefault);
}

void TprmLangs::NextLang() {
    if (FCurrent == nullptr) {
        SetCurrent(FDefault);
        return;
    }
    // Steps to the following language in ID order and wraps round: with three languages, index 2
    // gives 3, which becomes 0.
    Int64 index = FLangItems->IndexOf(FCurrent) + 1;
    if (index >= FLangItems->Count()) index = 0;
    SetCurrent(FLangItems->Items(index));
}

std::string TprmLangs::Translate(std::string_view vMsgID) {
    return TranslateByID(vMsgID, 0);
}

// An empty name means the current language, and a name that is not found falls back to it as well.
std::string TprmLangs::Translate(std::string_view vMsgID, std::string_view vLangName) {
    TprmLanguage* lang = FCurrent;
    if (!vLangName.empty() && !(FCurrent && rtl::SameText(FCurrent->LangName(), vLangName))) {
        if (TprmLanguage* named = FindLanguage(vLangName)) lang = named;
    }
    return Translate(vMsgID, lang);
}

// Zero means the current language. Unlike the lookup by name, the result here replaces the current
// language even when it is null, and the message text is then returned undecorated by any
// translation.
std::string TprmLangs::TranslateByID(std::string_view vMsgID, Cardinal vLangID) {
    TprmLanguage* lang = FCurrent;
    if (vLangID != 0 && !(FCurrent && FCurrent->LangID() == vLangID)) lang = FindLanguage(vLangID);
    return Translate(vMsgID, lang);
}

// On a miss the answer depends on the form of the message. "Hello" returns "Hello", since its ID
// starts with "ID_"; "msgSaved" returns "Saved", with the prefix cut off. A section form such as
// "prim->alLeft" returns an empty string, and the enumeration overload of _ relies on that to
// notice the miss.
std::string TprmLangs::Translate(std::string_view vMsgID, TprmLanguage* vLang) {
    std::string id, msg, source;
    DecodeMessage(vMsgID, id, msg, source);
    if (vLang == nullptr) return msg;
    if (const TprmTranslateItem* item = FTransItems->Find(id, vLang)) return item->Trans();
    if (StartsWith(id, "ID_") || prmLangs::IsMsgText(id) || prmLangs::IsMsgText(vMsgID)) {
        WriteTranslate(std::string(vMsgID), msg);
        return prmLangs::IsMsgText(msg) ? msg.substr(3) : msg;
    }
    return {};
}

bool TprmLangs::HasTranslate(std::string_view vID, std::string_view vSource, const TprmLanguage* vLang) const {
    return FTransItems->HasTranslate(vID, vSource, vLang);
}

// Handles three forms. "menu->msgOpen" gives source "menu", ID "msgOpen" and text "Open", split at
// the first mark only. "msgSaved" gives source "default", ID "Saved" and the whole input as text.
// Plain text gets an ID made from its hash: "AB" hashes to 65 * 16 + 66 = 1106 and becomes
// "ID_0000001106". The section test must come first, or a section whose name starts with "msg"
// would be taken for the second form.
void TprmLangs::DecodeMessage(std::string_view vMsgID, std::string& vID, std::string& vMsg, std::string& vSource) {
    const size_t mark = vMsgID.find(kSectionMark);
    if (mark != std::string_view::npos) {
        vSource = std::string(vMsgID.substr(0, mark));
        vID = std::string(vMsgID.substr(mark + kSectionMark.size()));
        vMsg = prmLangs::IsMsgText(vID) ? vID.substr(3) : vID;
    } else if (prmLangs::IsMsgText(vMsgID)) {
        vSource = "default";
        vID = std::string(vMsgID.substr(3));
        vMsg = std::string(vMsgID);
    } else {
        vSource = "messages";
        vID = rtl::Format("%s%.10d", {"ID_", prmLangs::HashMsgText(vMsgID)});
        vMsg = std::string(vMsgID);
    }
}

void TprmLangs::WriteTranslate(const std::string& /*vMsgID*/, const std::string& /*vTrans*/) {}

void TprmLangs::UpdateTranslate(std::string_view vMsgID, const std::string& vTrans, TprmLanguage* vLang) {
    std::string id, msg, source;
    DecodeMessage(vMsgID, id, msg, source);
    UpdateTranslate(source, id, vTrans, vLang);
}

void TprmLangs::UpdateTranslate(const std::string& vSource, const std::string& vID, const std::string& vTrans,
                                TprmLanguage* vLang) {
    FTransItems->WriteTranslate(vSource, vID, vTrans, vLang);
}

// Does nothing when the source language is unknown or no provider is set. The new language object
// lives only for the length of this call, so a provider must copy whatever it wants to keep.
void TprmLangs::MakeLanguage(std::string_view vLangName, Cardinal vID, const std::string& vName,
                             const std::string& vCode, const std::string& vLocal, bool vRTL) {
    TprmLanguage* from = FindLanguage(vLangName);
    if (from == nullptr || !FProvider) return;
    auto made = rtl::New<TprmLanguage>();
    made->SetLangID(vID);
    made->SetLangName(vName);
    made->SetLangCode(vCode);
    made->SetLocalName(vLocal.empty() ? vName : vLocal);
    made->SetIsRightToLeft(vRTL);
    made->SetIsDefault(false);
    FProvider->MakeLanguage(*from, *made);
}

void TprmLangs::DeleteMsgID(std::string_view vID) {
    for (const TprmLanguage* lang : *FLangItems)
        DeleteMsgID(lang, vID);
}

void TprmLangs::DeleteMsgID(const TprmLanguage* vLang, std::string_view vID) {
    FTransItems->DeleteMsgID(vID, vLang);
}

void TprmLangs::WriteEnums() {
    for (const TLangEnumItem* item : *prmLangs::LangEnums()) {
        for (const std::string& name : item->Info()->EnumNames)
            WriteTranslate(item->Name() + std::string(kSectionMark) + name, name);
    }
}

std::string TprmLangs::GetRootPath() const {
    const std::string path = FParams->GetParam("RootPath")->GetAsString();
    // The program's folder: the shared library sits in lib/, beside bin/,
    // while the language files are installed beside the program.
    if (path.empty()) return pmu::ExePath();
    // The trailing delimiter is required because FilePath appends the file name directly.
    return kvUtils::IncludePathDelimiter(kvUtils::ToUnixPathDelimiter(path));
}

void TprmLangs::SetRootPath(const std::string& vPath) {
    FParams->GetParam("RootPath")->SetAsString(vPath);
}

// SetRootPath alone only stores the value; the reload here is what reads the files from the new
// folder, and it also drops the current language.
void TprmLangs::SetLangsPath(const std::string& vPath) {
    SetRootPath(vPath);
    Reload();
}

// --- TJsonLangProvider -----------------------------------------------------------------------

std::string TJsonLangProvider::FilePath() const {
    return RootPath() + std::string(FileName);
}

std::string TJsonLangProvider::DecodeFileText(const TBytes& vBytes) {
    const std::string_view bytes(reinterpret_cast<const char*>(vBytes.data()), vBytes.size());
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (StartsWith(bytes, "\xFF\xFE")) return rtl::Utf16LEBytesToUtf8(vBytes.data() + 2, vBytes.size() - 2);
    if (StartsWith(bytes, "\xFE\xFF")) return rtl::Utf16BEBytesToUtf8(vBytes.data() + 2, vBytes.size() - 2);
    // Unmarked: files this program writes elsewhere are UTF-8; older files
    // prepared by hand are in the ANSI code page, which UTF-8 rarely passes for.
    if (rtl::IsValidUtf8(bytes)) return std::string(bytes);
    return rtl::AnsiToUtf8(bytes);
}

// Text that yields no JSON value is ignored, while a root that is not an object throws. Languages
// must be read before items, because each item is attached by looking up its ID among them.
void TJsonLangProvider::ReadJsonText(std::string_view vText, TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    const std::unique_ptr<TJSONValue> root = pmpClasses::ParseJSONValue(vText);
    if (!root) return;
    if (dynamic_cast<const TJSONObject*>(root.get()) == nullptr) throw EInvalidCast("Invalid class typecast");
    using H = TJSONValueHelper;
    const TJSONArray* langs = H::GetAsJsonArray(root.get(), "langs");
    if (langs == nullptr) return;
    for (const TJSONValue* element : *langs) {
        auto lang = rtl::New<TprmLanguage>();
        lang->SetLangID(static_cast<Cardinal>(H::GetAsInt64(element, "ID")));
        lang->SetLangCode(H::GetAsString(element, "Code"));
        lang->SetLangName(H::GetAsString(element, "Name"));
        lang->SetLocalName(H::GetAsString(element, "Local"));
        lang->SetIsRightToLeft(H::GetAsBoolean(element, "RightToLeft"));
        lang->SetIsDefault(H::GetAsBoolean(element, "Default"));
        vLangs.Add(std::move(lang));
    }
    const TJSONArray* items = H::GetAsJsonArray(root.get(), ItemsMember);
    if (items == nullptr) return;
    TprmLanguage* lang = nullptr;
    for (const TJSONValue* element : *items) {
        const auto id = static_cast<Cardinal>(H::GetAsInt64(element, "ID"));
        // Keeps the last language found, so a run of items with the same ID needs one search.
        // Items whose ID matches no language are skipped.
        if (lang == nullptr || lang->LangID() != id) lang = vLangs.Find(id);
        if (lang == nullptr) continue;
        // The file holds neither section nor date, so loaded items get a fixed source and a date
        // of 0.
        vTrans.AddTrans(lang, "general", H::GetAsString(element, "Name"), H::GetAsString(element, "Value"), 0);
    }
}

std::string TJsonLangProvider::JsonText(const TprmLanguageItems& vLangs, const TprmTranslateItems& vTrans) {
    auto root = rtl::New<TJSONObject>(nullptr);
    TJSONArray* langs = TJSONObjectHelper::AddJsonArray(root.get(), "langs");
    for (const TprmLanguage* lang : vLangs) {
        TJSONObject* element = TJSONArrayHelper::AddJsonObject(langs);
        // Widening the unsigned ID to 64 bits keeps it positive in the file, and the cast in
        // ReadJsonText restores the same value.
        element->Add("ID", static_cast<Int64>(lang->LangID()));
        element->Add("Code", lang->LangCode());
        element->Add("Name", lang->LangName());
        element->Add("Local", lang->LocalName());
        element->Add("RightToLeft", lang->IsRightToLeft());
        element->Add("Default", lang->IsDefault());
    }
    TJSONArray* items = TJSONObjectHelper::AddJsonArray(root.get(), std::string(ItemsMember));
    for (const TprmTranslateItem* item : vTrans) {
        TJSONObject* element = TJSONArrayHelper::AddJsonObject(items);
        element->Add("ID", static_cast<Int64>(item->Language() ? item->Language()->LangID() : 0));
        element->Add("Name", item->ID());
        element->Add("Value", item->Trans());
    }
    return pmpClasses::JsonFormatted(root.get(), 2);
}

void TJsonLangProvider::DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    const TBytes bytes = kvUtils::LoadFileBytes(FilePath());
    // An empty file is not an error: both lists stay empty, and Reload ends without a default
    // language.
    if (bytes.empty()) return;
    ReadJsonText(DecodeFileText(bytes), vLangs, vTrans);
}

void TJsonLangProvider::DoWriteTranslateItems(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) {
    const std::string path = FilePath();
    // The leading UTF-8 mark makes DecodeFileText take its first branch on the next load, with no
    // guessing between UTF-8 and the ANSI code page.
    const std::string text = "\xEF\xBB\xBF" + JsonText(vLangs, vTrans);
    // Written beside the file and renamed over it, so that a failed write
    // never leaves a cut translation file behind.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    {
        const rtl::TScopeFail removeTemporary([&temporary]() noexcept { std::remove(temporary.c_str()); });
        kvUtils::SaveFileUTF8String(temporary, text);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // errno is saved first because std::remove may overwrite it before the error is raised.
        const int code = errno;
        std::remove(temporary.c_str());
        rtl::RaiseCannot<EFCreateError>("replace file", path, code);
    }
}

// --- TLangManager ----------------------------------------------------------------------------

void TLangManager::AddNotify(ILanguageRead* AObject) {
    FNotifyObjects.push_back(AObject);
}

void TLangManager::RemoveNotify(ILanguageRead* AObject) {
    const auto it = std::find(FNotifyObjects.begin(), FNotifyObjects.end(), AObject);
    if (it != FNotifyObjects.end()) FNotifyObjects.erase(it);
}

bool TLangManager::IsListed(const ILanguageRead* AObject) const {
    return std::find(FNotifyObjects.begin(), FNotifyObjects.end(), AObject) != FNotifyObjects.end();
}

void TLangManager::NotifyObjects(const TprmLanguageInfo& Info) {
    // A listener may remove itself or others (a form that closes); work on a
    // copy and skip those no longer listed, which may already be gone.
    const std::vector<ILanguageRead*> listeners = FNotifyObjects;
    for (ILanguageRead* listener : listeners)
        if (IsListed(listener)) listener->LanguageChanged(Info);
}

// --- TLangEnumItems --------------------------------------------------------------------------

TLangEnumItem* TLangEnumItems::RegisterEnum(const std::string& vName, const TTypeInfo* vInfo) {
    if (vInfo == nullptr || vInfo->Kind != tkEnumeration)
        throw EArgumentException("Type of \"" + vName + "\" is no enumeration");
    auto item = std::make_unique<TLangEnumItem>(vName, vInfo);
    TLangEnumItem* added = item.get();
    Add(std::move(item));
    return added;
}

// --- the unit's routines ---------------------------------------------------------------------

namespace prmLangs {

TprmLangs* Langs() {
    return Unit().Store.get();
}

// May be called again to switch providers, but the store is built once, so vParams has no effect
// on later calls.
void InitprmLanguages(const TCustomLangProviderClass& vClass, const std::shared_ptr<IMiscParams>& vParams) {
    TLangsUnit& unit = Unit();
    if (!unit.Store) unit.Store = rtl::New<TprmLangs>(vParams);
    unit.Store->SetProvider(vClass);
}

bool IsLanguagesInitialized() {
    return Unit().Store != nullptr;
}

TLangManager* LangManager() {
    TLangsUnit& unit = Unit();
    if (!unit.Manager) unit.Manager = std::make_unique<TLangManager>();
    return unit.Manager.get();
}

TLangEnumItems* LangEnums() {
    TLangsUnit& unit = Unit();
    if (!unit.Enums) unit.Enums = std::make_unique<TLangEnumItems>();
    return unit.Enums.get();
}

TLangEnumItem* RegisterLangEnum(const std::string& vName, const TTypeInfo* vInfo) {
    return LangEnums()->RegisterEnum(vName, vInfo);
}

void FinalizeLanguages() {
    Unit().Finalize();
}

// Compares the first three bytes exactly, so "Msg" does not count, while an ordinary word such as
// "error" does. Callers cut these three characters off with substr(3).
bool IsMsgText(std::string_view vMsgID) {
    const std::string_view prefix = vMsgID.substr(0, 3);
    return prefix == "msg" || prefix == "wrn" || prefix == "err";
}

Cardinal HashMsgText(std::string_view vText) {
    // The ELF hash, one step per UTF-16 unit (not per byte as HashData does),
    // so that the stored "ID_" keys stay what they have always been.
    Cardinal h = 0;
    const auto step = [&h](Cardinal Unit16) {
        h = (h << 4) + Unit16;
        const Cardinal g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        // Clearing the top four bits keeps the hash below 2^28, at most 268435455. It therefore
        // stays positive when printed as a signed number and fits the ten digits of the "ID_" key.
        h &= ~g;
    };
    for (size_t pos = 0; pos < vText.size();) {
        const char32_t cp = rtl::Utf8Decode(vText, pos);
        if (cp >= 0x10000) {
            // Characters above U+FFFF are split into a surrogate pair and hashed as two units:
            // U+1F600 gives 0xD83D, then 0xDE00.
            step(0xD800u + ((cp - 0x10000u) >> 10));
            step(0xDC00u + ((cp - 0x10000u) & 0x3FFu));
        } else {
            step(cp);
        }
    }
    return h;
}

bool LangIsRTL(std::string_view vName) {
    const TprmLangs* store = Langs();
    if (store == nullptr) return false;
    const TprmLanguage* current = store->Current();
    if (current && (vName.empty() || rtl::SameText(current->LangName(), vName))) return current->IsRightToLeft();
    // No name and no current language: none is meant (never one without a code).
    if (vName.empty()) return false;
    const TprmLanguage* lang = store->FindLanguage(vName);
    return lang != nullptr && lang->IsRightToLeft();
}

std::string _(std::string_view vMsgID) {
    return _(vMsgID, std::string_view());
}

std::string _(std::string_view vMsgID, std::string_view vLangName) {
    if (vMsgID.empty()) return {};
    // A text ending in the mark is returned without it and is not looked up: "OK{$t-}" gives "OK".
    // The length test must come first, because the unsigned subtraction would wrap for shorter
    // texts.
    if (vMsgID.size() >= kNoTranslateMark.size() &&
        rtl::SameText(vMsgID.substr(vMsgID.size() - kNoTranslateMark.size()), kNoTranslateMark))
        return std::string(vMsgID.substr(0, vMsgID.size() - kNoTranslateMark.size()));
    TprmLangs* store = Langs();
    if (store == nullptr) return std::string(IsMsgText(vMsgID) ? vMsgID.substr(3) : vMsgID);
    return store->Translate(vMsgID, vLangName);
}

std::string _(std::string_view vMsgID, const std::vector<FormatArg>& vArgs, std::string_view vLangName) {
    std::string result = _(vMsgID, vLangName);
    // With no arguments the text skips Format, so a bare percent sign in a translation comes
    // through unchanged.
    if (vArgs.empty()) return result;
    return rtl::Format(result, vArgs);
}

// Puts the translated message before vText, separated by a space. The arguments fill in vText
// only, so placeholders in the message itself stay as they are.
std::string _(std::string_view vMsgID, std::string_view vText, const std::vector<FormatArg>& vArgs,
              std::string_view vLangName) {
    std::string result = _(vMsgID, vLangName);
    if (vText.empty()) return result;
    result += ' ';
    result += vArgs.empty() ? std::string(vText) : rtl::Format(vText, vArgs);
    return result;
}

std::string TranslateAccessKey(std::string_view vMsgID, bool vAccessKey) {
    std::string result = _(vMsgID);
    TprmLangs* store = Langs();
    // HasTranslate throws for a null language, so a current language is required from here on.
    if (!vAccessKey || store == nullptr || store->Current() == nullptr) return result;
    const std::string keyID = std::string(vMsgID) + ".AccessKey";
    std::string id, msg, source;
    TprmLangs::DecodeMessage(keyID, id, msg, source);
    // Has to be asked before translating, because a miss in Translate would return the ID text:
    // "msgSave.AccessKey" would give "Save.AccessKey" as the key.
    if (!store->HasTranslate(id, source, store->Current())) {
        store->WriteTranslate(keyID, "");
        return result;
    }
    const std::string key = store->Translate(keyID, store->Current());
    // Marks the first place where the key occurs: caption "Save" with key "v" is found at position
    // 3 and becomes "Sa&ve". A key that does not occur leaves the caption as it is.
    const int position = rtl::Pos(key, result);
    if (position > 0) rtl::Insert("&", result, position);
    return result;
}

// Drops the lower-case prefix of an enumeration name: "alLeft" gives "Left". A name that starts
// with anything but an ASCII lower-case letter, or has no capital after it, is returned whole.
std::string EnumCaption(std::string_view vName) {
    if (vName.empty() || !IsAsciiLower(vName.front())) return std::string(vName);
    for (size_t i = 1; i < vName.size(); ++i)
        if (IsAsciiUpper(vName[i])) return std::string(vName.substr(i));
    return std::string(vName);
}

std::string _(const TTypeInfo* vTypeInfo, Int64 vValue) {
    const std::string name = rtl::GetEnumName(vTypeInfo, vValue);
    if (TprmLangs* store = Langs()) {
        std::string result = store->Translate("prim->" + name);
        if (!result.empty()) return result;
    }
    return EnumCaption(name);
}

} // namespace prmLangs
