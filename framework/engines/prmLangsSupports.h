#pragma once

// Language supports and web translators: part of the unit prmLangs; include
// "framework/engines/prmLangs.h".
//
// A support translates one object's published properties: it reads them from
// the translation store (ReadLanguage) and writes them to it (WriteLanguage)
// under "<object name>.<property>"; a property without a translation of its
// own takes the translation of its text, when the store has one. The registry (prmLangs::LanguageSupports)
// tries the registered support kinds in registration order; the first that
// accepts an object is used. Components named empty or with a leading "_" and
// property values that begin with "_" are neither read nor written.
//
// TprmYandexTrans and TprmGoogleTrans translate a text over an outside
// service whose address (and, for the first, key) are settings; the key goes
// only over HTTPS and is never logged.

#include "framework/objects/prmClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TprmCustomLangSupport : public TObject {
public:
    TprmCustomLangSupport(TObject* vInstance, std::string vSource) : FInstance(vInstance), FSource(std::move(vSource)) {}
    std::string ClassName() const override { return "TprmCustomLangSupport"; }

    TObject* Instance() const { return FInstance; }
    const std::string& Source() const { return FSource; }

    // A component's Name unless empty or starting "_" (then empty); any other
    // object's class name.
    virtual std::string PropID(const TObject* vInstance) const;
    std::string PropID(const TObject* vInstance, const std::string& vPropName) const;
    std::string PropID(const std::string& vPropName) const { return PropID(FInstance, vPropName); }

    virtual void WriteLanguage() {}
    virtual void ReadLanguage() {}
    void ReadProperty(const std::string& vPropName, bool vCorrect) { ReadProperty(FInstance, vPropName, vCorrect); }
    void ReadProperty(TObject* vInstance, const std::string& vPropName, bool vCorrect);
    void WriteProperty(const std::string& vPropName, bool vCorrect) { WriteProperty(FInstance, vPropName, vCorrect); }
    void WriteProperty(TObject* vInstance, const std::string& vPropName, bool vCorrect);

    // The translation of Source + "->" + vID in the current language; vDefault
    // when it is empty or there is no store.
    std::string ReadIDValue(const std::string& vID, const std::string& vDefault) const;
    std::string ReadIDValue(const std::string& vID, const std::vector<FormatArg>& vArgs,
                            const std::string& vDefault) const;
    // Hands the id and text to the store's WriteTranslate hook.
    virtual void WriteIDValue(const std::string& vID, const std::string& vTrans) const;
    void WriteIDValue(const std::string& vID, const std::vector<FormatArg>& vArgs, const std::string& vTrans) const;
    // The current language's translation of a property's own text taken as
    // a message id ("ID_" and its hash for a plain text); empty when the
    // store has none, or for an empty text or one starting with "_".
    std::string ReadTextValue(const std::string& vText) const;
    // ReadIDValue of vID, else ReadTextValue of vText.
    std::string ReadIDOrText(const std::string& vID, const std::string& vText) const;
    void ReadCustomProperty(const std::string& vPropName, std::string& vPropValue) const;
    void WriteCustomProperty(const std::string& vPropName, const std::string& vPropValue, bool vForce) const;

protected:
    virtual void DoCorrectRead(TObject* /*vInstance*/, const std::string& /*vPropName*/, const std::string& /*vID*/,
                               std::string& /*vValue*/) {}
    virtual void DoCorrectWrite(TObject* /*vInstance*/, const std::string& /*vPropName*/,
                                const std::string& /*vID*/, std::string& /*vValue*/) {}

private:
    TObject* FInstance; // not owned
    std::string FSource;
};

// A support kind: whether it handles an object, and how to make one.
struct TprmLangSupportClass {
    std::string Name;
    std::function<bool(const TObject* vInstance)> Support;
    std::function<std::unique_ptr<TprmCustomLangSupport>(TObject* vInstance, const std::string& vSource)> Create;

    template <typename T> static TprmLangSupportClass Of() {
        return {T::StaticClassName(), [](const TObject* vInstance) { return T::Support(vInstance); },
                [](TObject* vInstance, const std::string& vSource) {
                    return std::unique_ptr<TprmCustomLangSupport>(std::make_unique<T>(vInstance, vSource));
                }};
    }
};

class TprmLangSupports : public TObject {
public:
    std::string ClassName() const override { return "TprmLangSupports"; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TprmLangSupportClass& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void RegisterSupport(TprmLangSupportClass vClass) { FItems.push_back(std::move(vClass)); }
    void ReadLanguage(TObject* vInstance);
    void WriteLanguage(TObject* vInstance, const std::string& vSource);

private:
    const TprmLangSupportClass* Find(const TObject* vInstance) const;
    std::vector<TprmLangSupportClass> FItems;
};

class TprmWebTrans : public TprmWebAPI {
public:
    std::string ClassName() const override { return "TprmWebTrans"; }
    // The service's address ("https://host"), a setting.
    const std::string& Host() const { return FHost; }
    void SetHost(const std::string& Value) { FHost = Value; }
    // The translation of vText from vFrom into vTo; empty when none came.
    std::string Trans(const std::string& vText, const std::string& vFrom, const std::string& vTo);

protected:
    virtual void DoTrans(const std::string& /*vText*/, const std::string& /*vFrom*/, const std::string& /*vTo*/,
                         std::string& /*vResult*/) {}

private:
    std::string FHost;
};

class TprmYandexTrans : public TprmWebTrans {
public:
    std::string ClassName() const override { return "TprmYandexTrans"; }
    // The account's API key, a setting; without it nothing is asked.
    const std::string& Key() const { return FKey; }
    void SetKey(const std::string& Value) { FKey = Value; }

protected:
    void DoTrans(const std::string& vText, const std::string& vFrom, const std::string& vTo,
                 std::string& vResult) override;

private:
    std::string FKey;
};

class TprmGoogleTrans : public TprmWebTrans {
public:
    std::string ClassName() const override { return "TprmGoogleTrans"; }

protected:
    // An answer that is a JSON array is wrapped as {"data": <answer>}.
    void DoGetResponse(std::string& Response) override;
    void DoTrans(const std::string& vText, const std::string& vFrom, const std::string& vTo,
                 std::string& vResult) override;
};

namespace prmLangs {

TprmLangSupports* LanguageSupports();
void RegisterLangSupports(const std::vector<TprmLangSupportClass>& vClasses);

} // namespace prmLangs
