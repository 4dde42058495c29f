#pragma once

// The validator: part of the unit prmEngines; include "framework/engines/prmEngines.h".
//
// A form's input checks each make one item, which joins the process-wide
// list (prmEngines::Validator); one Validate then shows the messages of each
// kind together, says whether the operation may go on, runs the focus action
// of the first blocking item and empties the list. Main thread only: the list
// is shared by the whole process.

#include "framework/engines/prmEnginesCore.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlSet.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class TWinControl;

enum TprmValidateKind : int { vkOK, vkError, vkWarning, vkHint, vkMessage };
const TTypeInfo* RttiEnumTypeInfo(TprmValidateKind);
using TprmValidateKinds = TSet<TprmValidateKind, 5>;
using TprmValidateMsgs = std::array<std::string, 5>;
using TRTLProc = std::function<void()>;

class TprmValidateItem : public TprmObject {
public:
    TprmValidateItem(TprmValidateKind vKind, std::string vMsg, TRTLProc vProc)
        : FKind(vKind), FMsg(std::move(vMsg)), FProc(std::move(vProc)) {}
    std::string ClassName() const override { return "TprmValidateItem"; }

    // Each makes an item and adds it to the process-wide validator. vCheck
    // true means the problem is present: the item takes vKind; false gives
    // vkOK, which never blocks and is never shown.
    static TprmValidateItem* Create(bool vCheck, const std::string& vMsg, TprmValidateKind vKind);
    // The action moves the focus to vControl when it can take the focus now;
    // otherwise the item has no action.
    static TprmValidateItem* Create(bool vCheck, const std::string& vMsg, TprmValidateKind vKind,
                                    TWinControl* vControl);
    static TprmValidateItem* CreateWithProc(bool vCheck, const std::string& vMsg, TprmValidateKind vKind,
                                            TRTLProc vProc);
    // The message is vMsg formatted with vArgs ("%s", "%d" ...).
    static TprmValidateItem* Create(bool vCheck, const std::string& vMsg, const std::vector<FormatArg>& vArgs,
                                    TprmValidateKind vKind);
    static TprmValidateItem* Create(bool vCheck, const std::string& vMsg, const std::vector<FormatArg>& vArgs,
                                    TprmValidateKind vKind, TWinControl* vControl);

    TprmValidateKind Kind() const { return FKind; }
    const std::string& Msg() const { return FMsg; }
    const TRTLProc& Proc() const { return FProc; }

private:
    TprmValidateKind FKind;
    std::string FMsg;
    TRTLProc FProc;
};

// Replaces the message boxes of Validate; Response is the answer (true: go on).
using TOnValidateMesssage =
    std::function<void(TObject* Sender, TprmValidateKind vKind, const std::string& vMsg, bool& Response)>;

class TprmValidator : public TkvObjectList<TprmValidateItem> {
public:
    TprmValidator() : TkvObjectList<TprmValidateItem>(true) {}
    std::string ClassName() const override { return "TprmValidator"; }

    const TOnValidateMesssage& OnValidateMesssage() const { return FOnValidateMesssage; }
    void SetOnValidateMesssage(TOnValidateMesssage Value) { FOnValidateMesssage = std::move(Value); }

    // Validate({vkError}, false).
    [[nodiscard]] bool Validate() { return Validate(false); }
    [[nodiscard]] bool Validate(bool vSilent) { return Validate(TprmValidateKinds{vkError}, vSilent); }
    // True when the operation may go on: no item of vKinds failed and no shown
    // warning was answered No. Errors are shown; warnings, then hints, only
    // when nothing blocked. A kind shows at most 29 messages and then the
    // translated "default->msgMore". The list is emptied in every case; then
    // the action of the first blocking item that has one runs. Silent: the
    // texts go to the log and warnings are not asked.
    [[nodiscard]] bool Validate(TprmValidateKinds vKinds, bool vSilent);

private:
    bool ShowKind(TprmValidateKind vKind, const std::string& vText, bool vSilent);

    TOnValidateMesssage FOnValidateMesssage;
};

namespace prmEngines {
TprmValidator* Validator();
} // namespace prmEngines
