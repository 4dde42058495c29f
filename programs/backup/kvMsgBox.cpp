#include "programs/backup/kvMsgBox.h"

#include "platform/rtl/rtlExceptions.h"

#include <array>
#include <cctype>
#include <iostream>

namespace {

struct TChoiceText {
    std::string Name, Caption;
};

const std::array<TChoiceText, msgcCount>& ChoiceTexts() {
    static const std::array<TChoiceText, msgcCount> texts{{
        {"Unknown", "Unknown"},
        {"Yes", "&Yes"},
        {"No", "&No"},
        {"OK", "&OK"},
        {"Cancel", "&Cancel"},
        {"Abort", "&Abort"},
        {"Retry", "&Retry"},
        {"Ignore", "&Ignore"},
        {"Discard", "Di&scard"},
        {"Close", "C&lose"},
        {"None", "N&one"},
        {"All", "&All"},
        {"NoToAll", "No &To All"},
        {"YesToAll", "Yes To A&ll"},
        {"Help", "&Help"},
    }};
    return texts;
}

// The offered entries in the enumeration's order, and the entry indexes of the
// default and the cancel choice (0 when the choice is not offered).
struct TEntries {
    TmsgSelects Selects;
    int DefaultIndex = 0;
    int CancelIndex = 0;
};

TEntries MakeEntries(TmsgChoices choices, TmsgChoice defaultChoice, TmsgChoice cancelChoice) {
    TEntries entries;
    for (int c = 0; c < msgcCount; ++c) {
        const auto choice = static_cast<TmsgChoice>(c);
        if (!choices.Contains(choice)) continue;
        if (choice == defaultChoice) entries.DefaultIndex = static_cast<int>(entries.Selects.size());
        if (choice == cancelChoice) entries.CancelIndex = static_cast<int>(entries.Selects.size());
        entries.Selects.push_back({kvMsgBox::ChoiceCaption(choice), choice});
    }
    return entries;
}

TmsgChoice ChoiceAt(const TEntries& entries, int index, TmsgChoice fallback) {
    if (index < 0 || index >= static_cast<int>(entries.Selects.size())) return fallback;
    return entries.Selects[static_cast<size_t>(index)].Choice;
}

} // namespace

namespace kvMsgBox {

const std::string& ChoiceName(TmsgChoice choice) { return ChoiceTexts().at(static_cast<size_t>(choice)).Name; }
const std::string& ChoiceCaption(TmsgChoice choice) { return ChoiceTexts().at(static_cast<size_t>(choice)).Caption; }

std::string PlainCaption(std::string_view caption) {
    std::string plain;
    for (char c : caption)
        if (c != '&') plain += c;
    return plain;
}

char HotLetter(std::string_view caption) {
    const size_t amp = caption.find('&');
    if (amp == std::string_view::npos || amp + 1 >= caption.size()) return 0;
    return caption[amp + 1];
}

} // namespace kvMsgBox

// ---- TMsgConsole ----

TMsgConsole::TMsgConsole() : FIn(std::cin), FOut(std::cout) {}
TMsgConsole::TMsgConsole(std::istream& in, std::ostream& out) : FIn(in), FOut(out) {}

int TMsgConsole::Choose(const std::string& text, const TmsgSelects& selects, int defaultIndex, int, TmsgKind) {
    FOut << text << " [";
    for (size_t i = 0; i < selects.size(); ++i) {
        if (i) FOut << ",";
        FOut << kvMsgBox::PlainCaption(selects[i].Caption);
    }
    FOut << "] : " << std::flush;
    std::string line;
    std::getline(FIn, line);
    if (line.empty()) return defaultIndex;
    const int answer = std::tolower(static_cast<unsigned char>(line[0]));
    for (size_t i = 0; i < selects.size(); ++i) {
        const char hot = kvMsgBox::HotLetter(selects[i].Caption);
        if (hot && std::tolower(static_cast<unsigned char>(hot)) == answer) return static_cast<int>(i);
    }
    return 0;
}

int TMsgConsole::Input(std::string& value, const std::string& prompt, const TmsgSelects&, int, int, TmsgKind kind) {
    FOut << prompt << ": " << std::flush;
    std::string line;
    if (std::getline(FIn, line)) value = line;
    if (kind == msgkPassword) FOut << "\n";
    FOut << std::flush;
    return 0;
}

int TMsgConsole::Select(int&, const std::string&, const std::vector<std::string>&, const TmsgSelects&, int, int,
                        TmsgKind) {
    throw ENotSupportedException("The console prompt offers no list to pick from");
}

void TMsgConsole::ShowStatus(const std::string& text, const void*) { FOut << text << "\n" << std::flush; }

// ---- TMsgBox ----

TMsgPrompt* TMsgBox::Register(std::unique_ptr<TMsgPrompt> prompt, bool makeCurrent) {
    TMsgPrompt* added = prompt.get();
    FPrompts.push_back(std::move(prompt));
    if (makeCurrent || (FPrompts.size() == 1 && !FCurrent)) FCurrent = added;
    return added;
}

void TMsgBox::Clear() {
    FCurrent = nullptr;
    FPrompts.clear();
}

TmsgChoice TMsgBox::Ask(const std::string& text, TmsgChoices choices, TmsgChoice defaultChoice,
                        TmsgChoice cancelChoice, TmsgKind kind) {
    if (!FCurrent) return defaultChoice;
    const TEntries entries = MakeEntries(choices, defaultChoice, cancelChoice);
    return ChoiceAt(entries, FCurrent->Choose(text, entries.Selects, entries.DefaultIndex, entries.CancelIndex, kind),
                    cancelChoice);
}

TmsgChoice TMsgBox::AskInput(std::string& value, const std::string& prompt, TmsgChoices choices,
                             TmsgChoice defaultChoice, TmsgChoice cancelChoice, TmsgKind kind) {
    if (!FCurrent) return defaultChoice;
    const TEntries entries = MakeEntries(choices, defaultChoice, cancelChoice);
    return ChoiceAt(entries,
                    FCurrent->Input(value, prompt, entries.Selects, entries.DefaultIndex, entries.CancelIndex, kind),
                    cancelChoice);
}

TmsgChoice TMsgBox::AskSelect(int& index, const std::string& text, const std::vector<std::string>& items,
                              TmsgChoices choices, TmsgChoice defaultChoice, TmsgChoice cancelChoice, TmsgKind kind) {
    if (!FCurrent) return defaultChoice;
    const TEntries entries = MakeEntries(choices, defaultChoice, cancelChoice);
    return ChoiceAt(
        entries,
        FCurrent->Select(index, text, items, entries.Selects, entries.DefaultIndex, entries.CancelIndex, kind),
        cancelChoice);
}

bool TMsgBox::Ok(const std::string& text) { return Ask(text, {msgcOK}, msgcOK, msgcOK, msgkError) == msgcOK; }

bool TMsgBox::No(const std::string& text) {
    const TmsgChoice answer = Ask(text, {msgcYes, msgcNo}, msgcNo, msgcNo, msgkConfirmation);
    return answer == msgcNo || answer == msgcCancel;
}

bool TMsgBox::Input(std::string& value, const std::string& prompt, TmsgKind kind) {
    return AskInput(value, prompt, {msgcOK, msgcCancel}, msgcOK, msgcCancel, kind) == msgcOK;
}

bool TMsgBox::Select(int& index, const std::string& text, const std::vector<std::string>& items, TmsgKind kind) {
    return AskSelect(index, text, items, {msgcOK, msgcCancel}, msgcOK, msgcCancel, kind) == msgcOK;
}

void TMsgBox::Show(const std::string& text) { Ask(text, {msgcOK}, msgcOK, msgcOK, msgkInformation); }

void TMsgBox::ShowStatus(const std::string& text, const void* sender) {
    if (FCurrent) FCurrent->ShowStatus(text, sender);
}

void TMsgBox::HideStatus(const void* sender) {
    if (FCurrent) FCurrent->HideStatus(sender);
}

TMsgBox& MsgBox() {
    static TMsgBox box;
    return box;
}
