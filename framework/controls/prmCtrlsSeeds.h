#pragma once

// Form seeds that know the privileges of framework forms, the frame base of
// embedded screens, and the dialog that edits a longer text (prmEditText).

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/engines/prmEnginesSeeds.h"

#include "platform/toolkit/tkFrames.h"

#include <concepts>
#include <functional>
#include <string>
#include <typeindex>

// What a framework form class declares about its privileges without a form
// being made: a form class T offers them through a static
// `ClassEnumPrivileges(TSeedItem*, TCustomPrivileges*)`.
using TFormPrivilegesProc = std::function<void(TSeedItem* vSeed, TCustomPrivileges* vPrivileges)>;

namespace prmCtrlsSeeds {
// Records T as a framework form class, with its class privileges when it
// declares them; the form classes of TprmFormSeed::FormClassOf are recorded.
void RegisterFormClass(std::type_index vType, TFormPrivilegesProc vEnumPrivileges);
// Whether the class was recorded as a framework form class; its privileges
// procedure (empty when it declares none) in vEnumPrivileges.
bool FindFormClass(std::type_index vType, TFormPrivilegesProc& vEnumPrivileges);
} // namespace prmCtrlsSeeds

// A form seed whose privilege list also holds what its framework form class
// declares (no form is made for it).
class TprmFormSeed : public TFormSeed {
public:
    using TFormSeed::TFormSeed;
    std::string ClassName() const override { return "TprmFormSeed"; }

    // The form class of T, recorded as a framework form class when T is one.
    template <std::derived_from<TCustomForm> T> static TFormClass FormClassOf();

protected:
    void DoEnumPrivileges(TSeedItem* vSeed, TCustomPrivileges* vItems) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TprmFormSeed>(Name()); }
};

// A form seed that brings an open form of its class to the front.
class TprmSingleFormSeed : public TprmFormSeed {
public:
    explicit TprmSingleFormSeed(std::string vName);
    TprmSingleFormSeed(std::string vName, TFormClass vFormClass);
    std::string ClassName() const override { return "TprmSingleFormSeed"; }

protected:
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TprmSingleFormSeed>(Name()); }
};

template <std::derived_from<TCustomForm> T> TFormClass TprmFormSeed::FormClassOf() {
    if constexpr (std::derived_from<T, TprmForm>) {
        TFormPrivilegesProc proc;
        if constexpr (requires(TSeedItem * s, TCustomPrivileges * p) { T::ClassEnumPrivileges(s, p); })
            proc = [](TSeedItem* s, TCustomPrivileges* p) { T::ClassEnumPrivileges(s, p); };
        prmCtrlsSeeds::RegisterFormClass(typeid(T), std::move(proc));
    }
    return TFormClass::Of<T>();
}

// The base of embedded screens; its caption is published for translation.
class TprmFrame : public TFrame {
public:
    std::string ClassName() const override { return "TprmFrame"; }
    // The positions mirrored first, then the anchors of the controls inside.
    void FlipChildren(bool AllLevels) override;
};

// The dialog of DoEditText: a memo over OK and Close buttons.
class TprmEditTextForm : public TprmForm {
public:
    TprmEditTextForm();
    ~TprmEditTextForm() override;
    std::string ClassName() const override { return "TprmEditTextForm"; }

    TprmMemo Memo;
    TprmButton CloseBtn;
    TprmButton OkBtn;

    // Escape closes the dialog as cancelled.
    void KeyDown(Word& Key, TShiftState Shift) override;

protected:
    std::string SupportLangSource() override { return "prim"; }
};

namespace prmEditText {
// Shows the text dialog on Text, the caret after its end; true, and Text the
// edited text, when the user confirms with OK. Otherwise Text stays.
bool DoEditText(std::string& Text);
} // namespace prmEditText
