#include "framework/engines/prmLangs.h"

#include "base/commons/kvUtils.h"
#include "framework/params/pmpUtils.h"
#include "platform/rtl/rtlCodePages.h"
#include "platform/rtl/rtlUnicode.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using prmLangs::_;

namespace {

// --- a provider whose lists the test gives ---------------------------------------------------

struct TLangRow {
    Cardinal ID;
    std::string Name;
    std::string Code;
    bool RightToLeft;
    bool Default;
};

struct TTransRow {
    Cardinal LangID;
    std::string Key;
    std::string Value;
};

struct TProviderData {
    std::vector<TLangRow> Langs;
    std::vector<TTransRow> Trans;
    bool FailAfterLangs = false;
    Integer Loads = 0;
    Integer Writes = 0;
    std::vector<std::string> Made; // "<from> -> <id> <name> <code> <local> <rtl>"
};

// A language of the row; its local name is its name unless given.
TprmLanguage* AddLanguage(TprmLanguageItems& Langs, const TLangRow& Row, const std::string& Local = "") {
    auto lang = rtl::New<TprmLanguage>();
    lang->SetLangID(Row.ID);
    lang->SetLangName(Row.Name);
    lang->SetLangCode(Row.Code);
    lang->SetLocalName(Local.empty() ? Row.Name : Local);
    lang->SetIsRightToLeft(Row.RightToLeft);
    lang->SetIsDefault(Row.Default);
    TprmLanguage* added = lang.get();
    Langs.Add(std::move(lang));
    return added;
}

const TLangRow kEnglishRow{1033, "English", "en", false, true};
const TLangRow kArabicRow{1025, "Arabic", "ar", true, false};

TProviderData& Data() {
    static TProviderData data;
    return data;
}

class TTestLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TTestLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems& vTrans) override {
        ++Data().Loads;
        for (const TLangRow& row : Data().Langs)
            AddLanguage(vLangs, row);
        if (Data().FailAfterLangs) throw EprmException("provider failed");
        for (const TTransRow& row : Data().Trans)
            vTrans.AddTrans(vLangs.Find(row.LangID), "general", row.Key, row.Value, 0);
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override { ++Data().Writes; }
    void DoMakeLanguage(TprmLanguage& vFromLang, TprmLanguage& vToLang) override {
        Data().Made.push_back(vFromLang.LangName() + " -> " + std::to_string(vToLang.LangID()) + " " +
                              vToLang.LangName() + " " + vToLang.LangCode() + " " + vToLang.LocalName() + " " +
                              (vToLang.IsRightToLeft() ? "rtl" : "ltr") + (vToLang.IsDefault() ? " default" : ""));
    }
};

class TOtherLangProvider : public TTestLangProvider {
public:
    std::string ClassName() const override { return "TOtherLangProvider"; }
};

TClassRegistrar<TCustomLangProvider, TTestLangProvider> testProvider("TTestLangProvider");
TClassRegistrar<TCustomLangProvider, TOtherLangProvider> otherProvider("TOtherLangProvider");

// A store that records what it is told of untranslated ids.
class TRecordingLangs : public TprmLangs {
public:
    using TprmLangs::TprmLangs;
    std::vector<std::string> Written;
    void WriteTranslate(const std::string& vMsgID, const std::string& vTrans) override {
        Written.push_back(vMsgID + "=" + vTrans);
    }
};

// A listener that writes its name into a shared log.
class TListener : public ILanguageRead {
public:
    TListener(std::string Name, std::vector<std::string>& Log) : FName(std::move(Name)), FLog(Log) {}
    std::function<void()> OnChanged;
    void LanguageChanged(const TprmLanguageInfo& Info) override {
        FLog.push_back(FName + ":" + std::to_string(Info.LangID));
        if (OnChanged) OnChanged();
    }

private:
    std::string FName;
    std::vector<std::string>& FLog;
};

enum TTestChoice : int { mcNone, mcOK, mcCancel, mcYesToAll, lower, Upper };
const TTypeInfo* RttiEnumTypeInfo(TTestChoice) {
    static const TTypeInfo info =
        rtl::MakeEnumTypeInfo("TTestChoice", {"mcNone", "mcOK", "mcCancel", "mcYesToAll", "lower", "Upper"});
    return &info;
}

enum TTestSide : int { sdLeft, sdRight };
const TTypeInfo* RttiEnumTypeInfo(TTestSide) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TTestSide", {"sdLeft", "sdRight"});
    return &info;
}

const std::string kArabic = "\xD8\xAD\xD9\x81\xD8\xB8"; // حفظ

// Every test starts without a store, listeners or registered enumerations.
class LangsTest : public ::testing::Test {
protected:
    void SetUp() override {
        prmLangs::FinalizeLanguages();
        Data() = TProviderData();
    }
    void TearDown() override { prmLangs::FinalizeLanguages(); }

    // The global store over the test provider: English 1033 (default) and
    // Arabic 1025 with the given translations.
    TprmLangs* InitStore(std::vector<TTransRow> Trans = {}) {
        Data().Langs = {kEnglishRow, kArabicRow};
        Data().Trans = std::move(Trans);
        prmLangs::InitprmLanguages("TTestLangProvider", prmClasses::MakeParams());
        return prmLangs::Langs();
    }
};

// --- ids -------------------------------------------------------------------------------------

TEST_F(LangsTest, DecodeMessageForms) {
    struct Case {
        const char* MsgID;
        const char* Source;
        const char* ID;
        const char* Msg;
    } cases[] = {
        {"stocks->msgRound", "stocks", "msgRound", "Round"},
        {"stocks->Caption", "stocks", "Caption", "Caption"},
        {"a->b->c", "a", "b->c", "b->c"},
        {"->errX", "", "errX", "X"},
        {"msgNone", "default", "None", "msgNone"},
        {"wrnLow", "default", "Low", "wrnLow"},
        {"err", "default", "", "err"},
        {"abc", "messages", "ID_0000026499", "abc"},
        {"Msgx", "messages", "ID_0000346600", "Msgx"},
        {"\xD8\xAD\xD9\x81\xD8\xB8", "messages", "ID_0000431944", "\xD8\xAD\xD9\x81\xD8\xB8"},
        {"Save the document before closing", "messages", "ID_0267082871", "Save the document before closing"},
        {"\xF0\x9F\x98\x80", "messages", "ID_0000942544", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MsgID);
        std::string id, msg, source;
        TprmLangs::DecodeMessage(c.MsgID, id, msg, source);
        EXPECT_EQ(source, c.Source);
        EXPECT_EQ(id, c.ID);
        EXPECT_EQ(msg, c.Msg);
    }
}

TEST_F(LangsTest, MessagePrefixesAreCaseSensitive) {
    EXPECT_TRUE(prmLangs::IsMsgText("msgA"));
    EXPECT_TRUE(prmLangs::IsMsgText("wrn"));
    EXPECT_TRUE(prmLangs::IsMsgText("errX"));
    EXPECT_FALSE(prmLangs::IsMsgText("MsgA"));
    EXPECT_FALSE(prmLangs::IsMsgText("ms"));
    EXPECT_FALSE(prmLangs::IsMsgText(""));
}

// --- _ in every state of the store -----------------------------------------------------------

struct TStateCase {
    const char* MsgID;
    const char* NoStore;
    const char* NoCurrent;
    const char* Missing; // a current language without the entry
};

const TStateCase kStateCases[] = {
    {"", "", "", ""},
    {"msgNone", "None", "msgNone", "None"},
    {"stocks->msgRound", "stocks->msgRound", "Round", "Round"},
    {"stocks->Caption", "stocks->Caption", "Caption", ""},
    {"stocks->MsgRound", "stocks->MsgRound", "MsgRound", ""},
    {"abc", "abc", "abc", "abc"},
    {"Hello{$t-}", "Hello", "Hello", "Hello"},
    {"msgNone{$T-}", "msgNone", "msgNone", "msgNone"},
    {"{$t-}", "", "", ""},
};

TEST_F(LangsTest, TranslateWithoutStore) {
    ASSERT_FALSE(prmLangs::IsLanguagesInitialized());
    for (const TStateCase& c : kStateCases) {
        SCOPED_TRACE(c.MsgID);
        EXPECT_EQ(_(c.MsgID), c.NoStore);
    }
}

TEST_F(LangsTest, TranslateWithoutCurrentLanguage) {
    TprmLangs* store = InitStore({{1025, "Round", "x"}});
    ASSERT_EQ(store->Current(), nullptr);
    for (const TStateCase& c : kStateCases) {
        SCOPED_TRACE(c.MsgID);
        EXPECT_EQ(_(c.MsgID), c.NoCurrent);
    }
}

TEST_F(LangsTest, TranslateWithMissingEntries) {
    TprmLangs* store = InitStore();
    store->SetLanguage("Arabic");
    for (const TStateCase& c : kStateCases) {
        SCOPED_TRACE(c.MsgID);
        EXPECT_EQ(_(c.MsgID), c.Missing);
    }
}

TEST_F(LangsTest, EmptyEntryGivesEmptyForEveryForm) {
    TprmLangs* store =
        InitStore({{1025, "None", ""}, {1025, "msgRound", ""}, {1025, "Caption", ""}, {1025, "ID_0000026499", ""}});
    store->SetLanguage("ar");
    for (const char* id : {"msgNone", "stocks->msgRound", "stocks->Caption", "abc"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(_(id), "");
        EXPECT_EQ(_(std::string(id) + "{$t-}"), id);
    }
}

TEST_F(LangsTest, FoundEntriesIgnoreSourceAndKeyCase) {
    TprmLangs* store =
        InitStore({{1025, "None", "لا شيء"}, {1025, "Caption", "عنوان"}, {1025, "ID_0000026499", "أ ب ج"}});
    store->SetLanguage("Arabic");
    EXPECT_EQ(_("msgNone"), "لا شيء");
    EXPECT_EQ(_("stocks->None"), "لا شيء"); // "msgNone" is the key None
    EXPECT_EQ(_("bills->None"), "لا شيء");
    EXPECT_EQ(_("bills->msgNone"), "None"); // the key msgNone has no entry
    EXPECT_EQ(_("stocks->Caption"), "عنوان");
    EXPECT_EQ(_("forms->CAPTION"), "عنوان");
    EXPECT_EQ(_("abc"), "أ ب ج");
    // Another language by name, code or id; an unknown name means the current one.
    EXPECT_EQ(_("msgNone", "English"), "None");
    EXPECT_EQ(_("msgNone", "en"), "None");
    EXPECT_EQ(_("msgNone", "Klingon"), "لا شيء");
    EXPECT_EQ(store->Translate("msgNone", 1033), "None");
    EXPECT_EQ(store->Translate("msgNone", 0), "لا شيء");
    EXPECT_EQ(store->Translate("msgNone", 9999), "msgNone"); // no such language: the message text
}

TEST_F(LangsTest, ArgumentsAndText) {
    TprmLangs* store = InitStore({{1025, "Rate", "%d %%"}, {1025, "Pct", "100%"}});
    store->SetLanguage("Arabic");
    EXPECT_EQ(_("x->Pct", std::vector<FormatArg>{}), "100%");
    EXPECT_EQ(_("x->Rate", {5}), "5 %");
    EXPECT_EQ(_("x->Pct", "", {}), "100%");
    EXPECT_EQ(_("x->Pct", "of %s", {"all"}), "100% of all");
    EXPECT_EQ(_("x->Pct", "50%", {}), "100% 50%"); // the text is used as it is without arguments
}

TEST_F(LangsTest, AccessKeyMarksFirstOccurrence) {
    TprmLangs* store = InitStore({{1025, "Open", "Open File"},
                                  {1025, "Open.AccessKey", "F"},
                                  {1025, "Close", "Close"},
                                  {1025, "Close.AccessKey", "z"}});
    EXPECT_EQ(_("main->Open", true), "Open"); // no current language: no mark
    store->SetLanguage("Arabic");
    EXPECT_EQ(_("main->Open", true), "Open &File");
    EXPECT_EQ(_("main->Open", false), "Open File");
    EXPECT_EQ(_("main->Close", true), "Close"); // the key letter does not occur
    EXPECT_EQ(_("main->Save", true), "");       // no caption, no access key
    EXPECT_EQ(_("msgSave", true), "Save");
}

TEST_F(LangsTest, EnumerationValues) {
    EXPECT_EQ(_(mcCancel), "Cancel");
    EXPECT_EQ(_(mcOK), "OK");
    EXPECT_EQ(_(mcYesToAll), "YesToAll");
    EXPECT_EQ(_(lower), "lower");
    EXPECT_EQ(_(Upper), "Upper");
    TprmLangs* store = InitStore({{1025, "mcOK", "موافق"}});
    store->SetLanguage("Arabic");
    EXPECT_EQ(_(mcCancel), "Cancel");
    EXPECT_EQ(_(mcOK), "موافق");
    EXPECT_EQ(_(rtl::TypeInfo<TTestChoice>(), 2), "Cancel");
}

TEST_F(LangsTest, LookupsTellTheStoreOfNewTexts) {
    TRecordingLangs store(prmClasses::MakeParams());
    store.SetProvider("TTestLangProvider");
    Data().Langs = {{1025, "Arabic", "ar", true, false}};
    store.Reload();
    TprmLanguage* arabic = store.FindLanguage("ar");
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(store.Translate("abc", arabic), "abc");
    EXPECT_EQ(store.Translate("msgNone", arabic), "None");
    EXPECT_EQ(store.Translate("s->errBad", arabic), "Bad");
    EXPECT_EQ(store.Translate("s->Caption", arabic), "");
    EXPECT_EQ(store.Written, (std::vector<std::string>{"abc=abc", "msgNone=msgNone", "s->errBad=Bad"}));
}

TEST_F(LangsTest, WriteEnumsWalksTheRegistryInOrder) {
    prmLangs::RegisterLangEnum<TTestSide>("types");
    prmLangs::RegisterLangEnum("medicals", rtl::TypeInfo<TTestChoice>());
    ASSERT_EQ(prmLangs::LangEnums()->Count(), 2);
    EXPECT_EQ(prmLangs::LangEnums()->Items(0)->Name(), "types");
    EXPECT_THROW(prmLangs::RegisterLangEnum("x", rtl::TypeInfo<Integer>()), EArgumentException);
    TRecordingLangs store(prmClasses::MakeParams());
    store.WriteEnums();
    EXPECT_EQ(store.Written, (std::vector<std::string>{"types->sdLeft=sdLeft", "types->sdRight=sdRight",
                                                       "medicals->mcNone=mcNone", "medicals->mcOK=mcOK",
                                                       "medicals->mcCancel=mcCancel", "medicals->mcYesToAll=mcYesToAll",
                                                       "medicals->lower=lower", "medicals->Upper=Upper"}));
}

// --- languages -------------------------------------------------------------------------------

TEST_F(LangsTest, ReloadSortsAndPicksTheDefault) {
    std::vector<std::string> log;
    TListener listener("a", log);
    prmLangs::LangManager()->AddNotify(&listener);
    Data().Langs = {{1033, "English", "en", false, false}, {1025, "Arabic", "ar", true, false}};
    prmLangs::InitprmLanguages("TTestLangProvider", prmClasses::MakeParams());
    TprmLangs* store = prmLangs::Langs();
    ASSERT_EQ(store->LangItems().Count(), 2);
    EXPECT_EQ(store->LangItems().Items(0)->LangID(), 1025u);
    EXPECT_EQ(store->LangItems().Items(1)->LangID(), 1033u);
    ASSERT_NE(store->DefaultLang(), nullptr);
    EXPECT_EQ(store->DefaultLang()->LangID(), 1033u); // none marked: the last
    EXPECT_EQ(store->Current(), nullptr);

    Data().Langs = {
        {1036, "French", "fr", false, true}, {1033, "English", "en", false, true}, {1025, "Arabic", "ar", true, false}};
    store->Reload();
    EXPECT_EQ(store->DefaultLang()->LangID(), 1033u); // the first marked, in id order
    store->SetLanguage("fr");
    store->Reload();
    EXPECT_EQ(store->Current(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1036"})); // only SetLanguage told anyone
    prmLangs::LangManager()->RemoveNotify(&listener);
}

TEST_F(LangsTest, ChoosingLanguages) {
    std::vector<std::string> log;
    TListener listener("a", log);
    prmLangs::LangManager()->AddNotify(&listener);
    TprmLangs* store = InitStore(); // 1025, 1033 (default)
    store->NextLang();
    EXPECT_EQ(store->CurrentLangName(), "English"); // no current: the default
    store->NextLang();
    EXPECT_EQ(store->CurrentLangName(), "Arabic"); // past the last: the first
    store->NextLang();
    EXPECT_EQ(store->CurrentLangName(), "English");
    store->SetLanguage("ENGLISH"); // already current: nobody told
    store->SetLanguage("Klingon"); // unknown: the default, already current
    store->SetLanguage("ar");
    store->SetLanguage("Klingon"); // unknown: the default
    EXPECT_EQ(log, (std::vector<std::string>{"a:1033", "a:1025", "a:1033", "a:1025", "a:1033"}));
    store->SetCurrent(nullptr);
    EXPECT_EQ(store->CurrentLangName(), "");
    EXPECT_EQ(log.size(), 5u); // none current tells nobody
    prmLangs::LangManager()->RemoveNotify(&listener);
}

TEST_F(LangsTest, ListenersToldInOrderAndMayLeaveDuringDelivery) {
    std::vector<std::string> log;
    auto first = std::make_unique<TListener>("first", log);
    auto second = std::make_unique<TListener>("second", log);
    auto third = std::make_unique<TListener>("third", log);
    auto fourth = std::make_unique<TListener>("fourth", log);
    TLangManager* manager = prmLangs::LangManager();
    for (TListener* l : {first.get(), second.get(), third.get(), fourth.get()})
        manager->AddNotify(l);
    // The second leaves and takes the third with it (freed, as a closing form is).
    second->OnChanged = [&] {
        manager->RemoveNotify(second.get());
        manager->RemoveNotify(third.get());
        third.reset();
    };
    manager->NotifyObjects({1025, "Arabic", "ar", "", true, false});
    EXPECT_EQ(log, (std::vector<std::string>{"first:1025", "second:1025", "fourth:1025"}));
    EXPECT_EQ(manager->Count(), 2);
    log.clear();
    manager->NotifyObjects({1033, "English", "en", "", false, true});
    EXPECT_EQ(log, (std::vector<std::string>{"first:1033", "fourth:1033"}));

    // A listener that raises ends the round; the language stays current.
    log.clear();
    first->OnChanged = [] { throw EprmException("listener failed"); };
    TprmLangs* store = InitStore();
    EXPECT_THROW(store->SetLanguage("ar"), EprmException);
    EXPECT_EQ(store->CurrentLangName(), "Arabic");
    EXPECT_EQ(log, (std::vector<std::string>{"first:1025"}));
    manager->RemoveNotify(first.get());
    manager->RemoveNotify(fourth.get());
}

TEST_F(LangsTest, LangIsRTL) {
    EXPECT_FALSE(prmLangs::LangIsRTL());
    TprmLangs* store = InitStore();
    EXPECT_FALSE(prmLangs::LangIsRTL());
    EXPECT_TRUE(prmLangs::LangIsRTL("ar"));
    EXPECT_FALSE(prmLangs::LangIsRTL("Klingon"));
    store->LangItems().Items(0)->SetLangCode(""); // no name given never finds a language without a code
    EXPECT_FALSE(prmLangs::LangIsRTL(""));
    store->SetLanguage("Arabic");
    EXPECT_TRUE(prmLangs::LangIsRTL());
    EXPECT_FALSE(prmLangs::LangIsRTL("en"));
}

TEST_F(LangsTest, ProviderChoiceAndSecondInit) {
    TprmLangs* store = InitStore();
    EXPECT_EQ(Data().Loads, 1);
    store->SetLanguage("ar");
    store->SetProvider("TTestLangProvider"); // the same class: kept, no reload
    EXPECT_EQ(Data().Loads, 1);
    EXPECT_EQ(store->CurrentLangName(), "Arabic");
    store->SetRootPath("/srv/langs");
    prmLangs::InitprmLanguages("TOtherLangProvider", prmClasses::MakeParams("RootPath=/elsewhere"));
    EXPECT_EQ(prmLangs::Langs(), store); // the store and its parameters stay
    EXPECT_EQ(store->GetRootPath(), "/srv/langs/");
    EXPECT_EQ(store->Provider()->ClassName(), "TOtherLangProvider");
    EXPECT_EQ(Data().Loads, 2);
    EXPECT_EQ(store->Current(), nullptr);
    EXPECT_THROW(store->SetProvider("TNoSuchProvider"), EClassNotFound);
    EXPECT_EQ(store->Provider()->ClassName(), "TOtherLangProvider");
}

TEST_F(LangsTest, ProviderFailureLeavesWhatWasLoaded) {
    Data().Langs = {{1033, "English", "en", false, true}};
    Data().FailAfterLangs = true;
    EXPECT_THROW(prmLangs::InitprmLanguages("TTestLangProvider", prmClasses::MakeParams()), EprmException);
    ASSERT_TRUE(prmLangs::IsLanguagesInitialized());
    EXPECT_EQ(prmLangs::Langs()->LangItems().Count(), 1);
    EXPECT_EQ(prmLangs::Langs()->DefaultLang(), nullptr);
    EXPECT_EQ(prmLangs::Langs()->Current(), nullptr);
}

TEST_F(LangsTest, MakeLanguageAsksTheProvider) {
    TprmLangs* store = InitStore();
    store->MakeLanguage("en", 1036, "French", "fr", "", false);
    store->MakeLanguage("English", 1037, "Hebrew", "he", "עברית", true);
    store->MakeLanguage("Klingon", 1, "x", "x", "x", false);
    EXPECT_EQ(Data().Made, (std::vector<std::string>{"English -> 1036 French fr French ltr",
                                                     "English -> 1037 Hebrew he עברית rtl"}));
    EXPECT_EQ(store->LangItems().Count(), 2); // added by a later Reload only
}

// --- the translation list --------------------------------------------------------------------

TEST_F(LangsTest, UpdateAndDeleteByKey) {
    TprmLangs* store = InitStore();
    TprmLanguage* arabic = store->FindLanguage("ar");
    TprmLanguage* english = store->FindLanguage(1033);
    store->UpdateTranslate("stocks->SaveCaption", "حفظ", arabic);
    store->UpdateTranslate("bills->SaveCaption", "Save", english);
    EXPECT_EQ(store->TransItems().Count(), 2);
    store->UpdateTranslate("other->savecaption", "احفظ", arabic); // the same key: replaced
    EXPECT_EQ(store->TransItems().Count(), 2);
    EXPECT_EQ(store->Translate("x->SaveCaption", arabic), "احفظ");
    EXPECT_EQ(store->TransItems().Items(0)->Source(), "stocks");
    EXPECT_GT(store->TransItems().Items(0)->CreateDate().Value, 0);
    EXPECT_TRUE(store->HasTranslate("SAVECAPTION", "any", arabic));

    store->DeleteMsgID(arabic, "SaveCaption");
    EXPECT_EQ(store->Translate("x->SaveCaption", arabic), "");
    EXPECT_FALSE(store->HasTranslate("SaveCaption", "", arabic));
    EXPECT_TRUE(store->HasTranslate("SaveCaption", "", english));
    store->DeleteMsgID(arabic, "SaveCaption"); // absent: nothing
    store->DeleteMsgID("SAVECAPTION");         // every language
    EXPECT_EQ(store->TransItems().Count(), 0);
}

TEST_F(LangsTest, IndexFollowsItemsThatLeave) {
    TprmLangs* store = InitStore();
    TprmLanguage* arabic = store->FindLanguage("ar");
    TprmTranslateItems& items = store->TransItems();
    TprmTranslateItem* older = items.AddTrans(arabic, "a", "Key", "older", 0);
    TprmTranslateItem* newer = items.AddTrans(arabic, "b", "KEY", "newer", 0);
    EXPECT_EQ(items.Translate("key", arabic), "newer"); // the item added last
    items.Delete(older);                                // not the indexed one
    EXPECT_EQ(items.Translate("key", arabic), "newer");
    items.Delete(newer); // leaves by the list, not DeleteMsgID: the index lets go too
    EXPECT_EQ(items.Find("key", arabic), nullptr);
    items.AddTrans(arabic, "a", "Key", "again", 0);
    items.Clear();
    EXPECT_EQ(items.Find("Key", arabic), nullptr);
}

TEST_F(LangsTest, EnumerationsAndSorting) {
    TprmLangs* store = InitStore();
    TprmLanguage* arabic = store->FindLanguage("ar");
    TprmLanguage* english = store->FindLanguage("en");
    TprmTranslateItems& items = store->TransItems();
    items.AddTrans(english, "s1", "b", "", 44999.0);
    items.AddTrans(arabic, "s2", "c", "", 45000.1);
    items.AddTrans(arabic, "s1", "a", "", 45000.5);
    items.AddTrans(arabic, "s1", "B", "", 45002.0);
    items.AddTrans(english, "s1", "b", "", 45001.0);
    const auto msgIDs = items.EnumMsgIDs();
    EXPECT_EQ(msgIDs->Text(), "s1->b\ns2->c\ns1->a\ns1->B\n");
    EXPECT_EQ(items.EnumSources()->Text(), "s1\ns2\n");

    auto order = [&items] {
        std::string text;
        for (const TprmTranslateItem* item : items)
            text += std::to_string(item->Language()->LangID()) + item->ID() + " ";
        return text;
    };
    items.SortID();
    EXPECT_EQ(order(), "1025B 1025a 1025c 1033b 1033b ");
    items.SortDate();
    // 1025: B is two days newer; a and c lie within one day, so by key.
    EXPECT_EQ(order(), "1025B 1025a 1025c 1033b 1033b ");
    EXPECT_EQ(items.Items(3)->CreateDate().Value, 45001.0); // 1033: newer day first
}

TEST_F(LangsTest, SaveToStreamWritesObjectText) {
    TprmLangs* store = InitStore();
    store->TransItems().AddTrans(store->FindLanguage("ar"), "stocks", "Save", kArabic, 0);
    TMemoryStream stream;
    store->TransItems().SaveToStream(stream);
    const std::string text =
        rtl::Utf16LEBytesToUtf8(static_cast<const uint8_t*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    EXPECT_NE(text.find("TprmTranslateItem"), std::string::npos) << text;
    EXPECT_NE(text.find("ID = 'Save'"), std::string::npos) << text;
    EXPECT_NE(text.find(kArabic), std::string::npos) << text;
}

// --- langs.json ------------------------------------------------------------------------------

// The global store over the JSON provider, rooted in a temporary folder.
class LangsJsonTest : public LangsTest {
protected:
    kvtest::TempDir FRoot;

    TprmLangs* InitJson() {
        prmLangs::InitprmLanguages("TJsonLangProvider", prmClasses::MakeParams("RootPath=" + FRoot.Path().string()));
        return prmLangs::Langs();
    }
    std::string FilePath() const { return FRoot.File("langs.json"); }
    void WriteFile(const std::string& Bytes) const { kvUtils::SaveFileUTF8String(FilePath(), Bytes); }
};

TEST_F(LangsJsonTest, RoundTripThroughItemsWithArabic) {
    TprmLangs* store = InitJson();
    EXPECT_EQ(store->LangItems().Count(), 0); // no file yet
    // In the order a reload gives.
    TprmLanguage* ar = AddLanguage(store->LangItems(), kArabicRow, "العربية");
    TprmLanguage* en = AddLanguage(store->LangItems(), kEnglishRow);
    store->UpdateTranslate("stocks->Save", kArabic, ar);
    store->UpdateTranslate("Quote \" and \\ and\nline", "\"اقتباس\"\t\\", ar);
    store->UpdateTranslate("stocks->Save", "Save", en);
    store->Save();

    const TBytes bytes = kvUtils::LoadFileBytes(FilePath());
    ASSERT_GE(bytes.size(), 3u);
    // UTF-8 with a byte-order mark: readers that take unmarked files in an
    // ANSI code page still read the Arabic exactly.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "\xEF\xBB\xBF");
    const std::string text(bytes.begin() + 3, bytes.end());
    EXPECT_TRUE(rtl::IsValidUtf8(text));
    EXPECT_NE(text.find("\"items\""), std::string::npos);
    EXPECT_EQ(text.find("\"trans\""), std::string::npos);

    store->Reload();
    ASSERT_EQ(store->LangItems().Count(), 2);
    TprmLanguage* arBack = store->FindLanguage("ar");
    ASSERT_NE(arBack, nullptr);
    EXPECT_EQ(arBack->LocalName(), "العربية");
    EXPECT_TRUE(arBack->IsRightToLeft());
    EXPECT_FALSE(arBack->IsDefault());
    EXPECT_EQ(store->DefaultLang()->LangID(), 1033u);
    ASSERT_EQ(store->TransItems().Count(), 3);
    for (const TprmTranslateItem* item : store->TransItems()) {
        EXPECT_EQ(item->Source(), "general");
        EXPECT_EQ(item->CreateDate().Value, 0);
    }
    EXPECT_EQ(store->Translate("x->Save", arBack), kArabic);
    EXPECT_EQ(store->Translate("Quote \" and \\ and\nline", arBack), "\"اقتباس\"\t\\");
    EXPECT_EQ(store->Translate("x->Save", store->FindLanguage(1033)), "Save");

    // Written again from what was read: the same file, replaced in place.
    store->Save();
    const TBytes again = kvUtils::LoadFileBytes(FilePath());
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FRoot.Path()), {}), 1);
}

TEST_F(LangsJsonTest, SavingWhereNoFileCanBeMadeRaises) {
    prmLangs::InitprmLanguages("TJsonLangProvider", prmClasses::MakeParams("RootPath=" + FRoot.File("missing")));
    TprmLangs* store = prmLangs::Langs();
    AddLanguage(store->LangItems(), kArabicRow);
    EXPECT_THROW(store->Save(), EFCreateError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FRoot.Path()), {}), 0);
}

TEST_F(LangsJsonTest, JqReadsTheFile) {
    if (!kvtest::HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
    TprmLangs* store = InitJson();
    TprmLanguage* ar = AddLanguage(store->LangItems(), kArabicRow, "العربية");
    store->UpdateTranslate("stocks->Save", kArabic, ar);
    store->Save();
    int status = -1;
    const std::string out = kvtest::RunTool(
        {"jq", "-c", "[.langs[0].ID, .langs[0].Local, .langs[0].RightToLeft, .langs[0].Default, .items]", FilePath()},
        status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "[1025,\"العربية\",true,false,[{\"ID\":1025,\"Name\":\"Save\",\"Value\":\"حفظ\"}]]\n");
}

TEST_F(LangsJsonTest, FileLivesInTheRootNotTheCurrentFolder) {
    kvtest::TempDir cwd;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    // A file in the current folder is not read ...
    kvUtils::SaveFileUTF8String("langs.json", R"({"langs":[{"ID":1,"Name":"Planted"}]})");
    TprmLangs* store = InitJson();
    EXPECT_EQ(store->LangItems().Count(), 0);
    // ... nor written.
    store->LangItems().Add(rtl::New<TprmLanguage>());
    store->Save();
    const std::string planted = kvUtils::LoadFileString("langs.json");
    std::filesystem::current_path(previous);
    EXPECT_EQ(planted, R"({"langs":[{"ID":1,"Name":"Planted"}]})");
    EXPECT_TRUE(std::filesystem::exists(FilePath()));

    // Without a RootPath the folder is the program's.
    TprmLangs bare(prmClasses::MakeParams());
    EXPECT_EQ(bare.GetRootPath(), pmu::ExePath());
    EXPECT_EQ(bare.GetRootPath().back(), '/');
    bare.SetRootPath("C:\\langs");
    EXPECT_EQ(bare.GetRootPath(), "C:/langs/");
}

TEST_F(LangsJsonTest, ReadsEveryEncodingAFileMayHave) {
    const std::string json = R"({"langs":[{"ID":1025,"Name":"Arabic","Local":")" + kArabic +
                             R"(","RightToLeft":true}],"items":[{"ID":1025,"Name":"Save","Value":")" + kArabic +
                             R"("}]})";
    const TBytes utf16le = rtl::Utf8ToUtf16LEBytes(json);
    const TBytes utf16be = rtl::Utf8ToUtf16BEBytes(json);
    const std::string ansi = rtl::Utf8ToAnsi(json); // Windows-1256
    ASSERT_FALSE(rtl::IsValidUtf8(ansi));
    struct Case {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF" + json},
        {"UTF-8 without mark", json},
        {"UTF-16LE", "\xFF\xFE" + std::string(utf16le.begin(), utf16le.end())},
        {"UTF-16BE", "\xFE\xFF" + std::string(utf16be.begin(), utf16be.end())},
        {"ANSI code page", ansi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(c.Bytes);
        TprmLangs* store = InitJson();
        store->Reload();
        ASSERT_EQ(store->LangItems().Count(), 1);
        EXPECT_EQ(store->LangItems().Items(0)->LocalName(), kArabic);
        EXPECT_EQ(store->Translate("x->Save", store->FindLanguage(1025)), kArabic);
    }
}

TEST_F(LangsJsonTest, PartialAndBrokenFiles) {
    struct Case {
        const char* Name;
        const char* Text;
        Int64 Langs;
        Int64 Trans;
    } cases[] = {
        {"langs only", R"({"langs":[{"ID":1033,"Name":"English"}]})", 1, 0},
        {"items without langs", R"({"items":[{"ID":1033,"Name":"a","Value":"b"}]})", 0, 0},
        {"unknown language skipped",
         R"({"langs":[{"ID":1033}],"items":[{"ID":1025,"Name":"a","Value":"x"},{"ID":1033,"Name":"b","Value":"y"}]})",
         1, 1},
        {"older writer's member ignored", R"({"langs":[{"ID":1033}],"trans":[{"ID":1033,"Name":"a","Value":"b"}]})", 1,
         0},
        {"missing members read as empty", R"({"langs":[{}],"items":[{"ID":0}]})", 1, 1},
        {"not JSON", "{\"langs\": [", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(c.Text);
        TprmLangs* store = InitJson();
        store->Reload();
        EXPECT_EQ(store->LangItems().Count(), c.Langs);
        EXPECT_EQ(store->TransItems().Count(), c.Trans);
    }
    WriteFile("[1, 2]");
    EXPECT_THROW(InitJson()->Reload(), EInvalidCast);
}

} // namespace
