#pragma once

// The backup tool's questions and messages: one process-wide facade (TMsgBox,
// reached through MsgBox()) that turns a question into a list of offered answers
// and hands it to the current prompt. TMsgConsole asks on a text stream pair
// (standard output and input by default); the window program registers a dialog
// prompt as well and makes it current.

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlSet.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TmsgChoice : int {
    msgcUnknown,
    msgcYes,
    msgcNo,
    msgcOK,
    msgcCancel,
    msgcAbort,
    msgcRetry,
    msgcIgnore,
    msgcDiscard,
    msgcClose,
    msgcNone,
    msgcAll,
    msgcNoToAll,
    msgcYesToAll,
    msgcHelp,
};
inline constexpr int msgcCount = msgcHelp + 1;
using TmsgChoices = TSet<TmsgChoice>;

enum TmsgKind : int {
    msgkNormal,
    msgkWarning,
    msgkError,
    msgkInformation,
    msgkConfirmation,
    msgkInput,
    msgkPassword,
    msgkSelect,
    msgkStatus,
};

// One offered answer.
struct TmsgSelect {
    std::string Caption;
    TmsgChoice Choice = msgcUnknown;
};
using TmsgSelects = std::vector<TmsgSelect>;

namespace kvMsgBox {
// "Yes", "NoToAll" ...
const std::string& ChoiceName(TmsgChoice choice);
// "&Yes", "No &To All" ...: the letter after "&" is the choice's hot letter.
const std::string& ChoiceCaption(TmsgChoice choice);
// The caption without its "&".
std::string PlainCaption(std::string_view caption);
// The hot letter of a caption (0 when it has none).
char HotLetter(std::string_view caption);
} // namespace kvMsgBox

// A way of talking to the user.
class TMsgPrompt : public TObject {
public:
    std::string ClassName() const override { return "TMsgPrompt"; }
    // The index of the chosen entry.
    virtual int Choose(const std::string& text, const TmsgSelects& selects, int defaultIndex, int cancelIndex,
                       TmsgKind kind) = 0;
    // The index of the chosen entry; value holds the typed text.
    virtual int Input(std::string& value, const std::string& prompt, const TmsgSelects& selects, int defaultIndex,
                      int cancelIndex, TmsgKind kind) = 0;
    // The index of the chosen entry; index holds the picked string's index (-1 for none).
    virtual int Select(int& index, const std::string& text, const std::vector<std::string>& items,
                       const TmsgSelects& selects, int defaultIndex, int cancelIndex, TmsgKind kind) = 0;
    virtual void ShowStatus(const std::string& text, const void* sender) = 0;
    virtual void HideStatus(const void* sender) = 0;
    struct TInfo {
        std::string Name, Title;
    };
    virtual TInfo GetInfo() const = 0;
};

// The console prompt: writes to an output stream and reads an input stream.
class TMsgConsole : public TMsgPrompt {
public:
    // Standard output and standard input.
    TMsgConsole();
    TMsgConsole(std::istream& in, std::ostream& out);
    std::string ClassName() const override { return "TMsgConsole"; }
    int Choose(const std::string& text, const TmsgSelects& selects, int defaultIndex, int cancelIndex,
               TmsgKind kind) override;
    int Input(std::string& value, const std::string& prompt, const TmsgSelects& selects, int defaultIndex,
              int cancelIndex, TmsgKind kind) override;
    // Not offered on the console: raises ENotSupportedException.
    int Select(int& index, const std::string& text, const std::vector<std::string>& items, const TmsgSelects& selects,
               int defaultIndex, int cancelIndex, TmsgKind kind) override;
    void ShowStatus(const std::string& text, const void* sender) override;
    void HideStatus(const void*) override {}
    TInfo GetInfo() const override { return {"CONSOLE", "Console Messages"}; }

private:
    std::istream& FIn;
    std::ostream& FOut;
};

// The registered prompts and the current one.
class TMsgBox : public TObject {
public:
    std::string ClassName() const override { return "TMsgBox"; }
    // Adds the prompt; it becomes current with makeCurrent, or when it is the
    // only prompt and none is current.
    TMsgPrompt* Register(std::unique_ptr<TMsgPrompt> prompt, bool makeCurrent);
    TMsgPrompt* Current() const { return FCurrent; }
    void SetCurrent(TMsgPrompt* prompt) { FCurrent = prompt; }
    size_t Count() const { return FPrompts.size(); }
    void Clear();

    // The offered choices in the enumeration's order; without a current prompt
    // the default is returned without asking.
    TmsgChoice Ask(const std::string& text, TmsgChoices choices, TmsgChoice defaultChoice, TmsgChoice cancelChoice,
                   TmsgKind kind);
    TmsgChoice AskInput(std::string& value, const std::string& prompt, TmsgChoices choices, TmsgChoice defaultChoice,
                        TmsgChoice cancelChoice, TmsgKind kind);
    TmsgChoice AskSelect(int& index, const std::string& text, const std::vector<std::string>& items,
                         TmsgChoices choices, TmsgChoice defaultChoice, TmsgChoice cancelChoice, TmsgKind kind);

    // True on OK.
    bool Ok(const std::string& text);
    // Yes or No, No by default: true when the answer is No or Cancel.
    bool No(const std::string& text);
    // OK or Cancel: true on OK.
    bool Input(std::string& value, const std::string& prompt, TmsgKind kind = msgkConfirmation);
    // OK or Cancel over a list: true on OK; index holds the picked entry (-1 for none).
    bool Select(int& index, const std::string& text, const std::vector<std::string>& items,
                TmsgKind kind = msgkSelect);
    void Show(const std::string& text);
    void ShowStatus(const std::string& text, const void* sender);
    void HideStatus(const void* sender);

private:
    std::vector<std::unique_ptr<TMsgPrompt>> FPrompts;
    TMsgPrompt* FCurrent = nullptr;
};

// The process's one facade, made on first use.
TMsgBox& MsgBox();
