#include "framework/engines/prmLangs.h"
#include "framework/objects/tests/prmServicesPeer.h"

#include "platform/rtl/rtlClasses.h"

#include <gtest/gtest.h>

using prmwebtest::TServicesPeer;
using prmwebtest::TWebPeer;

namespace {

class TSupportsLangProvider : public TCustomLangProvider {
public:
    std::string ClassName() const override { return "TSupportsLangProvider"; }

protected:
    void DoEnumLanguages(TprmLanguageItems& vLangs, TprmTranslateItems&) override {
        auto lang = rtl::New<TprmLanguage>();
        lang->SetLangID(1025);
        lang->SetLangName("Arabic");
        lang->SetLangCode("ar");
        lang->SetIsRightToLeft(true);
        vLangs.Add(std::move(lang));
    }
    void DoWriteTranslateItems(TprmLanguageItems&, TprmTranslateItems&) override {}
    void DoMakeLanguage(TprmLanguage&, TprmLanguage&) override {}
};
TClassRegistrar<TCustomLangProvider, TSupportsLangProvider> supportsProvider("TSupportsLangProvider");

class TTestButton : public TComponent {
public:
    std::string ClassName() const override { return "TTestButton"; }
    static const TPropTable& Table() {
        static const TPropTable table{
            "TTestButton",
            nullptr,
            {rtl::MakeProp("Caption", &TTestButton::Caption, &TTestButton::SetCaption),
             rtl::MakeProp("Hint", &TTestButton::Hint, &TTestButton::SetHint)},
            {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TTestButton() { Table(); }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }

private:
    std::string FCaption;
    std::string FHint;
};

std::vector<std::string>& Written() {
    static std::vector<std::string> written;
    return written;
}

// Reads and writes Caption and Hint; records what it hands to the store.
template <int Tag> class TButtonSupport : public TprmCustomLangSupport {
public:
    using TprmCustomLangSupport::TprmCustomLangSupport;
    static std::string StaticClassName() { return "TButtonSupport" + std::to_string(Tag); }
    static bool Support(const TObject* vInstance) { return dynamic_cast<const TTestButton*>(vInstance) != nullptr; }
    void ReadLanguage() override {
        Written().push_back("read by " + std::to_string(Tag));
        ReadProperty("Caption", false);
        ReadProperty("Hint", false);
    }
    void WriteLanguage() override {
        WriteProperty("Caption", false);
        WriteProperty("Hint", false);
    }
    void WriteIDValue(const std::string& vID, const std::string& vTrans) const override {
        Written().push_back(Source() + "->" + vID + "=" + vTrans);
    }
};

class prmLangsSupports : public ::testing::Test {
protected:
    void SetUp() override {
        prmLangs::FinalizeLanguages();
        Written().clear();
        prmLangs::InitprmLanguages("TSupportsLangProvider", prmClasses::MakeParams());
        TprmLangs* store = prmLangs::Langs();
        store->SetLanguage("ar");
        store->UpdateTranslate("defaults->btnSave.Caption", "حفظ", store->Current());
        store->UpdateTranslate("defaults->btnSave.Hint", "", store->Current());
        if (prmLangs::LanguageSupports()->Count() == 0)
            prmLangs::RegisterLangSupports({TprmLangSupportClass::Of<TButtonSupport<1>>(),
                                            TprmLangSupportClass::Of<TButtonSupport<2>>()});
    }
    void TearDown() override { prmLangs::FinalizeLanguages(); }
};

} // namespace

TEST_F(prmLangsSupports, TheFirstRegisteredSupportReadsTranslations) {
    auto button = rtl::New<TTestButton>();
    button->SetName("btnSave");
    button->SetCaption("Save");
    button->SetHint("Saves");
    prmLangs::LanguageSupports()->ReadLanguage(button.get());
    EXPECT_EQ(Written(), (std::vector<std::string>{"read by 1"}));
    EXPECT_EQ(button->Caption(), "حفظ");
    EXPECT_EQ(button->Hint(), "Saves"); // an empty translation changes nothing
}

TEST_F(prmLangsSupports, APropertyWithoutItsOwnTranslationTakesThatOfItsText) {
    TprmLangs* store = prmLangs::Langs();
    store->UpdateTranslate("إغلاق", "اغلاق البطاقة", store->Current());
    store->UpdateTranslate("_hidden", "never", store->Current());
    struct TCase {
        const char *Name, *Caption, *Read;
    } cases[] = {
        {"btnClose", "إغلاق", "اغلاق البطاقة"}, // by its text
        {"btnSave", "إغلاق", "حفظ"},            // its own translation comes first
        {"btnOther", "غير مترجم", "غير مترجم"}, // no translation: unchanged
        {"btnHidden", "_hidden", "_hidden"},    // a hidden text is never looked up
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto button = rtl::New<TTestButton>();
        button->SetName(c.Name);
        button->SetCaption(c.Caption);
        prmLangs::LanguageSupports()->ReadLanguage(button.get());
        EXPECT_EQ(button->Caption(), c.Read);
    }
}

TEST_F(prmLangsSupports, HiddenComponentsAndUnderscoreValuesAreSkipped) {
    struct TCase {
        const char *Name, *Caption;
        std::vector<std::string> Written;
    } cases[] = {
        {"btnOk", "OK", {"main->btnOk.Caption=OK", "main->btnOk.Hint=tip"}},
        {"btnOk", "_internal", {"main->btnOk.Hint=tip"}},
        {"", "OK", {}},
        {"_btnOk", "OK", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name + std::string("/") + c.Caption);
        Written().clear();
        auto button = rtl::New<TTestButton>();
        button->SetName(c.Name);
        button->SetCaption(c.Caption);
        button->SetHint("tip");
        prmLangs::LanguageSupports()->WriteLanguage(button.get(), "main");
        prmLangs::LanguageSupports()->ReadLanguage(button.get());
        std::vector<std::string> expected = c.Written;
        if (c.Name[0] != '\0' && c.Name[0] != '_') expected.push_back("read by 1");
        EXPECT_EQ(Written(), expected);
    }
    TButtonSupport<1> support(nullptr, "s");
    TObject plain;
    EXPECT_EQ(support.PropID(&plain), "TObject");
    auto unnamed = rtl::New<TTestButton>();
    EXPECT_EQ(support.PropID(unnamed.get()), "");
}

class prmLangsWebTrans : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!Peer.Start({{"/api/v1.5/tr.json/translate?key=k1", {200, R"({"code":200,"lang":"en-ar","text":["مرحبا"]})"}},
                         {"/api/v1.5/tr.json/translate?key=k2", {200, R"({"code":401,"text":["x"]})"}},
                         {"/translate_a/single", {200, R"([[["مرحبا","hello",null]],null,"en"])"}},
                         {"/bad/translate_a/single", {200, R"([[]])"}}},
                        "../objects/tests/", why))
            GTEST_SKIP() << why;
    }
    TServicesPeer Peer;
};

TEST_F(prmLangsWebTrans, YandexAsksWithKeyAndReadsCode200) {
    prmwebtest::TScopedLog log;
    TprmYandexTrans yandex;
    yandex.SetHost(Peer.URL());
    yandex.SetContext(Peer.Context());
    yandex.SetKey("k1");
    EXPECT_EQ(yandex.Trans("hello world", "en", "ar"), "مرحبا");
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/api/v1.5/tr.json/translate?key=k1&lang=en-ar&text=hello%20world");
    yandex.SetKey("k2");
    EXPECT_EQ(yandex.Trans("hello", "en", "ar"), ""); // "code" is not 200
    yandex.SetKey("");
    EXPECT_EQ(yandex.Trans("hello", "en", "ar"), ""); // no key: not usable
    yandex.SetKey("k1");
    yandex.SetHost("http://127.0.0.1:" + Peer.Peer().Port());
    EXPECT_THROW(yandex.Trans("hello", "en", "ar"), EprmException); // the key goes over HTTPS only
}

TEST_F(prmLangsWebTrans, GoogleWrapsTheArrayAnswer) {
    TprmGoogleTrans google;
    google.SetHost(Peer.URL());
    google.SetContext(Peer.Context());
    EXPECT_EQ(google.Trans("hello", "en", "ar"), "مرحبا");
    auto request = Peer.Peer().NextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FindItem("path")->ToString(), "/translate_a/single?client=gtx&sl=en&tl=ar&dt=t&q=hello");
    google.SetHost(Peer.URL() + "/bad");
    EXPECT_EQ(google.Trans("hello", "en", "ar"), "");
}
