#pragma once

// Message boxer and gauge: part of the unit prmClasses; include "framework/objects/prmClasses.h".
//
// Code without screens asks the user and reports progress through two
// process-wide facades, MsgBox and Gauge. A screen installs the real
// implementation (IMsgBoxer, IGauge); the facades hold it weakly, so an
// implementation that is freed is simply dropped. Without one, or while the
// boxer is locked, every question answers its default choice at once and
// status calls do nothing: services and batch jobs never wait for an answer.

#include "framework/objects/prmClassesRoot.h"
#include "platform/rtl/rtlSet.h"

#include <memory>

enum TMsgKind : int {
    msgkNormal,
    msgkWarning,
    msgkError,
    msgkInformation,
    msgkConfirmation,
    msgkInput,
    msgkPassword,
    msgkStatus
};
const TTypeInfo* RttiEnumTypeInfo(TMsgKind);

enum TMsgChoice : int { mcYes, mcNo, mcOK, mcCancel, mcAbort, mcRetry, mcIgnore, mcAll, mcNoToAll, mcYesToAll, mcHelp };
const TTypeInfo* RttiEnumTypeInfo(TMsgChoice);
using TMsgChoices = TSet<TMsgChoice, 11>;

enum TGaugeOperation : int { goMax, goPosition, goStep, goText };

// The toolkit's modal results of the choices (1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No, 12 All, 13 No to all, 14 Yes to all, 0 none).
inline constexpr Integer ModalResults[] = {6, 7, 1, 2, 3, 4, 5, 12, 13, 14, 0};
inline constexpr Integer ModalResultOf(TMsgChoice Choice) {
    return ModalResults[static_cast<int>(Choice)];
}

// The screen side of the message boxer. Timeout 0 means no time limit, else
// the seconds after which the message closes itself with its default answer.
class IMsgBoxer {
public:
    static constexpr std::string_view IID = "{35A29D9F-562C-4AE0-9C41-9A374803ADB6}";
    virtual ~IMsgBoxer() = default;

    virtual Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice,
                           TMsgChoice CancelChoice, TMsgKind Kind, Integer Timeout) = 0;
    // Asks one line of text, prefilled with vResult, and hands back the edit's text.
    virtual Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices Choices,
                             TMsgChoice DefaultChoice, TMsgChoice CancelChoice, TMsgKind Kind) = 0;
    virtual void ShowStatus(const std::string& Msg, const TObject* Sender) = 0;
    virtual void AppendStatus(const std::string& Msg, const TObject* Sender) = 0;
    virtual void HideStatus(const TObject* Sender) = 0;
};

// The screen side of the gauge: a main bar and a sub bar (ForSub).
class IGauge {
public:
    static constexpr std::string_view IID = "{59542111-45BB-425E-A81D-F1EF3F5F6412}";
    virtual ~IGauge() = default;
    virtual void DoGaugeOperation(TGaugeOperation vOperation, bool ForSub, Integer Value, const std::string& Text) = 0;
};

// Forwards messages to the installed IMsgBoxer. The text is shown as given:
// the engine's message functions translate before they call here.
class TMsgBoxer : public TObject {
public:
    TMsgBoxer() = default;
    ~TMsgBoxer() override;
    std::string ClassName() const override { return "TMsgBoxer"; }

    // nullptr when none is installed or the installed one was freed.
    std::shared_ptr<IMsgBoxer> MsgBoxer() const { return FCustomMsgBoxer.lock(); }
    void SetMsgBoxer(const std::shared_ptr<IMsgBoxer>& Value) { FCustomMsgBoxer = Value; }
    const std::string& ErrorSound() const { return FErrorSound; }
    void SetErrorSound(const std::string& Value) { FErrorSound = Value; }
    bool Locked() const { return FLockCount > 0; }
    // Nests: every true must be matched by one false.
    void SetLocked(bool Value) { FLockCount += Value ? 1 : -1; }

    bool MsgOk(const std::string& Msg);
    bool MsgCancel(const std::string& Msg);
    bool MsgYes(const std::string& Msg);
    // True on No and on Cancel (the dialog closed without a button).
    bool MsgNo(const std::string& Msg);
    bool MsgWarning(const std::string& Msg);
    bool MsgError(const std::string& Msg);
    bool MsgStop(const std::string& Msg);
    bool MsgNotice(const std::string& Msg);
    bool MsgInformation(const std::string& Msg);
    void MsgShow(const std::string& Msg);
    bool MsgInput(std::string& vResult, const std::string& Msg);
    bool MsgPassword(std::string& vResult, const std::string& Msg);
    Integer MsgCustom(const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice, TMsgChoice CancelChoice,
                      TMsgKind Kind, Integer Timeout = 0);
    // The first 30 lines joined by CR; a CR and "..." follow when there are more.
    void MsgList(const TStrings& List, TMsgKind Kind);

    // A nullptr Sender stands for the boxer itself.
    void ShowStatus(const TObject* Sender, const std::string& Msg);
    void AppendStatus(const TObject* Sender, const std::string& Msg);
    void HideStatus(const TObject* Sender);

    // The text shown by MsgList.
    static std::string ListText(const TStrings& List);

protected:
    // The default choice's modal result when locked or without an
    // implementation; else the implementation's answer.
    Integer DoOutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice, TMsgChoice CancelChoice,
                     TMsgKind Kind, Integer Timeout);
    Integer DoInputMsg(std::string& vResult, const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice,
                       TMsgChoice CancelChoice, TMsgKind Kind);

private:
    // The implementation to call: nullptr while locked or when there is none.
    std::shared_ptr<IMsgBoxer> Target() const;

    std::weak_ptr<IMsgBoxer> FCustomMsgBoxer;
    std::string FErrorSound;
    Integer FLockCount = 0;
};

// Forwards progress to the installed IGauge; nothing while there is none.
class TGauge : public TObject {
public:
    TGauge() = default;
    ~TGauge() override;
    std::string ClassName() const override { return "TGauge"; }

    std::shared_ptr<IGauge> Control() const { return FControl.lock(); }
    void SetControl(const std::shared_ptr<IGauge>& Value) { FControl = Value; }

    void Reset();
    void SetMax(Integer Value);
    void SetSubMax(Integer Value);
    void SetPosition(Integer Value);
    void SetSubPosition(Integer Value);
    // Position as a percent of vCount, rounded; 0 when vCount is 0.
    void SetPosition(Integer Position, Integer vCount);
    void SetSubPosition(Integer Position, Integer vCount);
    void SetText(const std::string& S);
    void SetText(std::string_view Format, std::initializer_list<FormatArg> Args);

    // Position × 100 / vCount rounded half away from zero; 0 for a count of 0.
    static Integer Percent(Integer Position, Integer vCount);

private:
    void Send(TGaugeOperation vOperation, bool ForSub, Integer Value, const std::string& Text = {});

    std::weak_ptr<IGauge> FControl;
};

namespace prmClasses {

// The process-wide facades, made on first use (again after they were freed).
TMsgBoxer* MsgBox();
TGauge* Gauge();
// The unit's finalisation of the facades: the gauge, then the boxer.
void FinalizeMsgBox();

} // namespace prmClasses
