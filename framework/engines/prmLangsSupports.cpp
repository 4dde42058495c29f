/*
 * Moves texts between live objects and the translation store, and fetches translations from
 * outside web services. TprmLangSupports picks the kind for an object, makes a support that lives
 * for one call and runs its ReadLanguage or WriteLanguage. The property methods there build an id
 * from object and property name and reach the store through ReadIDValue and WriteIDValue. Reading
 * needs a store with a current language; otherwise a property keeps its text unless a correction
 * hook supplies one. The web translators work apart from the store and leave the result empty when
 * an answer lacks the expected parts.
 */
#include "framework/engines/prmLangs.h"

#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlClasses.h"

// --- TprmCustomLangSupport --------------------------------------------------------------

std::string TprmCustomLangSupport::PropID(const TObject* vInstance) const {
    // An empty result tells the callers to skip the object: "btnOk" gives "btnOk", while "_tmp",
    // an unnamed component and null give an empty id.
    if (const auto* component = dynamic_cast<const TComponent*>(vInstance)) {
        const std::string& name = component->Name();
        return name.empty() || name.starts_with('_') ? std::string() : name;
    }
    return vInstance ? vInstance->ClassName() : std::string();
}

std::string TprmCustomLangSupport::PropID(const TObject* vInstance, const std::string& vPropName) const {
    // For a skipped object this still yields ".Caption", so callers test the one-argument form
    // first.
    return PropID(vInstance) + "." + vPropName;
}

std::string TprmCustomLangSupport::ReadIDValue(const std::string& vID, const std::string& vDefault) const {
    if (!prmLangs::IsLanguagesInitialized()) return vDefault;
    TprmLangs* store = prmLangs::Langs();
    // HasTranslate must come before Translate, which for a missing message id would report it
    // through WriteTranslate and return the id's own text instead of vDefault.
    if (!store || !store->Current() || !store->HasTranslate(vID, FSource, store->Current())) return vDefault;
    const std::string value = store->Translate(FSource + "->" + vID, store->Current());
    // HasTranslate also accepts an item whose text is empty, so that case falls back here.
    return value.empty() ? vDefault : value;
}

std::string TprmCustomLangSupport::ReadIDValue(const std::string& vID, const std::vector<FormatArg>& vArgs,
                                               const std::string& vDefault) const {
    // The id is the format pattern here; vDefault is returned as it stands, without formatting.
    return ReadIDValue(rtl::Format(vID, vArgs), vDefault);
}

void TprmCustomLangSupport::WriteIDValue(const std::string& vID, const std::string& vTrans) const {
    if (prmLangs::IsLanguagesInitialized() && prmLangs::Langs())
        prmLangs::Langs()->WriteTranslate(FSource + "->" + vID, vTrans);
}

void TprmCustomLangSupport::WriteIDValue(const std::string& vID, const std::vector<FormatArg>& vArgs,
                                         const std::string& vTrans) const {
    WriteIDValue(rtl::Format(vID, vArgs), vTrans);
}

void TprmCustomLangSupport::ReadCustomProperty(const std::string& vPropName, std::string& vPropValue) const {
    // Cleared first, so a caller's old value does not survive when the instance has no id.
    vPropValue.clear();
    if (!PropID(FInstance).empty()) vPropValue = ReadIDValue(PropID(vPropName), "");
}

void TprmCustomLangSupport::WriteCustomProperty(const std::string& vPropName, const std::string& vPropValue,
                                                bool vForce) const {
    if (PropID(FInstance).empty()) return;
    // vForce lets an empty text or one with a leading "_" through, but not an instance without an
    // id.
    if (vForce || (!vPropValue.empty() && !vPropValue.starts_with('_'))) WriteIDValue(PropID(vPropName), vPropValue);
}

std::string TprmCustomLangSupport::ReadTextValue(const std::string& vText) const {
    if (vText.empty() || vText.starts_with('_') || !prmLangs::IsLanguagesInitialized()) return {};
    TprmLangs* store = prmLangs::Langs();
    if (!store || !store->Current()) return {};
    std::string key, message, source;
    // HasTranslate wants the bare key and Translate the whole message id, so the text is split
    // just for the check.
    TprmLangs::DecodeMessage(vText, key, message, source);
    if (!store->HasTranslate(key, source, store->Current())) return {};
    return store->Translate(vText, store->Current());
}

std::string TprmCustomLangSupport::ReadIDOrText(const std::string& vID, const std::string& vText) const {
    std::string value = ReadIDValue(vID, "");
    return value.empty() ? ReadTextValue(vText) : value;
}

void TprmCustomLangSupport::ReadProperty(TObject* vInstance, const std::string& vPropName, bool vCorrect) {
    if (PropID(vInstance).empty() || !prmClasses::prmFindProp(vInstance, vPropName)) return;
    const std::string id = PropID(vInstance, vPropName);
    std::string value = ReadIDValue(id, "");
    // A text the code wrote (an Arabic caption) that the store translates as
    // a text, when the property has no translation of its own.
    if (value.empty()) value = ReadTextValue(prmClasses::prmGetPropValue(vInstance, vPropName));
    // The hook runs even when nothing was found, so a derived support can still supply a text.
    if (vCorrect) DoCorrectRead(vInstance, vPropName, id, value);
    // An empty value is not assigned, so an untranslated property keeps its present text.
    if (!value.empty()) (void)prmClasses::prmSetPropValue(vInstance, vPropName, value);
}

void TprmCustomLangSupport::WriteProperty(TObject* vInstance, const std::string& vPropName, bool vCorrect) {
    if (PropID(vInstance).empty() || !prmClasses::prmFindProp(vInstance, vPropName)) return;
    const std::string id = PropID(vInstance, vPropName);
    std::string value = prmClasses::prmGetPropValue(vInstance, vPropName);
    // The hook runs before the filter below, so it can blank a value to keep it from being
    // written.
    if (vCorrect) DoCorrectWrite(vInstance, vPropName, id, value);
    if (!value.empty() && !value.starts_with('_')) WriteIDValue(id, value);
}

// --- TprmLangSupports -------------------------------------------------------------------

namespace {

bool IsHiddenComponent(const TObject* vInstance) {
    // Null and objects that are no components count as not hidden, which is why callers test for
    // null themselves.
    const auto* component = dynamic_cast<const TComponent*>(vInstance);
    return component && (component->Name().empty() || component->Name().starts_with('_'));
}

} // namespace

const TprmLangSupportClass* TprmLangSupports::Find(const TObject* vInstance) const {
    // The first match wins, so a specific kind must be registered before a general one. The
    // pointer goes into FItems and is valid until the next RegisterSupport, which may move the
    // elements.
    for (const TprmLangSupportClass& item : FItems)
        if (item.Support(vInstance)) return &item;
    return nullptr;
}

void TprmLangSupports::ReadLanguage(TObject* vInstance) {
    if (!vInstance || IsHiddenComponent(vInstance)) return;
    // Look-ups ignore the section, so "defaults" also finds translations filed under another one.
    if (const TprmLangSupportClass* kind = Find(vInstance)) kind->Create(vInstance, "defaults")->ReadLanguage();
}

void TprmLangSupports::WriteLanguage(TObject* vInstance, const std::string& vSource) {
    if (!vInstance || IsHiddenComponent(vInstance)) return;
    if (const TprmLangSupportClass* kind = Find(vInstance)) kind->Create(vInstance, vSource)->WriteLanguage();
}

// --- web translators --------------------------------------------------------------------

std::string TprmWebTrans::Trans(const std::string& vText, const std::string& vFrom, const std::string& vTo) {
    std::string result;
    DoTrans(vText, vFrom, vTo, result);
    return result;
}

void TprmYandexTrans::DoTrans(const std::string& vText, const std::string& vFrom, const std::string& vTo,
                              std::string& vResult) {
    if (FKey.empty() || Host().empty()) return;
    // Must stay ahead of the request, since the key travels in the address.
    prmClasses::CheckSecureURL(Host());
    // Without encoding, an "&" in the text would end the parameter early; "a&b" is sent as
    // "a%26b".
    const auto encode = [](const std::string& Value) { return kvUtils::URLEncodeComponent(Value); };
    const std::string answer = GetResponse(Host() + "/api/v1.5/tr.json/translate?key=" + encode(FKey) +
                                               "&lang=" + encode(vFrom + "-" + vTo) + "&text=" + encode(vText),
                                           {}, {});
    const auto json = TJSONObjectHelper::ParseJSONObject(answer, false, false);
    if (!json || TJSONValueHelper::GetAsString(json.get(), "code") != "200") return;
    // A missing "text" member gives null through the cast, and vResult stays empty.
    const auto* texts = dynamic_cast<const TJSONArray*>(json->FindItem("text"));
    if (texts && texts->Count() > 0) vResult = texts->Item(0)->ToString();
}

void TprmGoogleTrans::DoGetResponse(std::string& Response) {
    // DoTrans parses the answer as a JSON object, so an array needs a member to sit in:
    // [[["Hallo"]]] becomes {"data":[[["Hallo"]]]}.
    if (Response.starts_with('[')) Response = "{\"data\":" + Response + "}";
}

void TprmGoogleTrans::DoTrans(const std::string& vText, const std::string& vFrom, const std::string& vTo,
                              std::string& vResult) {
    if (Host().empty()) return;
    const auto encode = [](const std::string& Value) { return kvUtils::URLEncodeComponent(Value); };
    const std::string answer = GetResponse(Host() + "/translate_a/single?client=gtx&sl=" + encode(vFrom) +
                                               "&tl=" + encode(vTo) + "&dt=t&q=" + encode(vText),
                                           {}, {});
    const auto json = TJSONObjectHelper::ParseJSONObject(answer, false, false);
    const TDON_Value* level = json ? json->FindItem("data") : nullptr;
    // Takes the first element three times: [[["Hallo","Hello"]]], then [["Hallo","Hello"]], then
    // ["Hallo","Hello"], ending at "Hallo". A level that is empty or no array leaves vResult
    // untouched.
    for (int depth = 0; depth < 3; ++depth) {
        const auto* array = dynamic_cast<const TJSONArray*>(level);
        if (!array || array->Count() == 0) return;
        level = array->Item(0);
    }
    if (level) vResult = level->ToString();
}

namespace prmLangs {

TprmLangSupports* LanguageSupports() {
    // Built on the first call, so registration works from another unit's static initialisation;
    // callers borrow the pointer and must not free it.
    static const std::unique_ptr<TprmLangSupports> supports = rtl::New<TprmLangSupports>();
    return supports.get();
}

void RegisterLangSupports(const std::vector<TprmLangSupportClass>& vClasses) {
    for (const TprmLangSupportClass& item : vClasses) LanguageSupports()->RegisterSupport(item);
}

} // namespace prmLangs
