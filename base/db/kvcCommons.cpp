/*
 * Keeps the two-sided link lists of the database layer and offers its text and failure helpers.
 * SetLink is the one place where a link changes: it updates the object's pointer and the other
 * side's list together, and both destructors and Unlink go through it. Error texts pass from
 * AppendToMessage through HideSecret, which masks whole occurrences of a password. Delimited
 * output is built from DelimitedLine through DelimitedCell to EncloseInQuotes, so the quoting
 * rules sit in one place.
 */
#include "base/db/kvcCommons.h"

#include <cstdio>

// --- TkvcLinks -------------------------------------------------------------------

void TkvcLinks::Close() {
    for (TkvcLinkObject* item : *this)
        item->SetActive(false);
}

void TkvcLinks::Unlink() {
    // SetLink(nullptr) removes the item from this very list, so the loop takes the first one again
    // each time instead of iterating over a list that shrinks under it.
    while (TkvcLinkObject* item = First())
        item->SetLink(nullptr);
}

// --- TkvcLinksObject -------------------------------------------------------------

TkvcLinksObject::~TkvcLinksObject() {
    FLinks.Unlink();
}

// --- TkvcLinkObject --------------------------------------------------------------

TkvcLinkObject::~TkvcLinkObject() {
    SetLink(nullptr);
}

void TkvcLinkObject::SetLink(TkvcLinksObject* Value) {
    if (Value == FLink) return;
    // The old list is left while FLink still points to its owner; after the assignment there would
    // be no way to reach it.
    if (FLink != nullptr) FLink->Links().Remove(this);
    FLink = Value;
    if (FLink != nullptr) FLink->Links().Add(this);
}

// --- helpers ---------------------------------------------------------------------

namespace kvcCommons {

namespace {

// Letters, digits, "_" and the bytes of non-ASCII characters make up words.
bool IsSecretWordByte(char C) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto b = static_cast<unsigned char>(C);
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

} // namespace

std::string HideSecret(std::string Text, std::string_view Secret) {
    if (Secret.empty()) return Text;
    static constexpr std::string_view kMask = "********";
    // Only the whole value is masked: an occurrence that a word goes on into
    // on either side is part of another word ("exist" holding "x").
    const bool wordFirst = IsSecretWordByte(Secret.front());
    // A side is checked only if the secret has a word byte there: for "#a" the character before it
    // does not matter, the one after it does.
    const bool wordLast = IsSecretWordByte(Secret.back());
    size_t at = Text.find(Secret);
    while (at != std::string::npos) {
        const size_t end = at + Secret.size();
        const bool joinedBefore = wordFirst && at > 0 && IsSecretWordByte(Text[at - 1]);
        const bool joinedAfter = wordLast && end < Text.size() && IsSecretWordByte(Text[end]);
        if (joinedBefore || joinedAfter) {
            // Moves on by one byte, not by the length of the secret, so that an overlapping
            // occurrence is still found.
            at = Text.find(Secret, at + 1);
            continue;
        }
        Text.replace(at, Secret.size(), kMask);
        // Continues behind the mask, so a secret made of asterisks cannot match its own mask for
        // ever.
        at = Text.find(Secret, at + kMask.size());
    }
    return Text;
}

void AppendToMessage(Exception& E, std::string_view Suffix, std::string_view Secret) {
    std::string message = E.Message();
    message += Suffix;
    E.SetMessage(HideSecret(std::move(message), Secret));
}

std::string EncloseInQuotes(std::string_view Value, char Quote) {
    std::string quoted(1, Quote);
    for (char c : Value) {
        quoted += c;
        if (c == Quote) quoted += c;
    }
    quoted += Quote;
    return quoted;
}

std::string CollapseDoubledQuotes(std::string_view Value, char Quote) {
    std::string plain;
    plain.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        plain += Value[i];
        // Skips the second quote of a pair only: three quotes in a row give two, and a single one
        // stays.
        if (Value[i] == Quote && i + 1 < Value.size() && Value[i + 1] == Quote) ++i;
    }
    return plain;
}

std::string DelimitedCell(std::string_view Value, char Delimiter, char Quote) {
    if (Quote == '\0' || Value.empty()) return std::string(Value);
    const bool needsQuotes = Value.find_first_of(std::string{Delimiter, Quote, '\n', '\r'}) != std::string_view::npos ||
                             Value.front() == '"' || Value.front() == '\'' ||
                             static_cast<unsigned char>(Value.front()) <= ' ' ||
                             static_cast<unsigned char>(Value.back()) <= ' ';
    return needsQuotes ? EncloseInQuotes(Value, Quote) : std::string(Value);
}

std::string DelimitedLine(const std::vector<std::string>& Values, char Delimiter, char Quote) {
    // A lone empty value would be an empty line, which readers skip or take
    // for the end of the data.
    if (Values.size() == 1 && Values[0].empty() && Quote != '\0') return EncloseInQuotes({}, Quote);
    std::string line;
    for (size_t i = 0; i < Values.size(); ++i) {
        if (i > 0) line += Delimiter;
        line += DelimitedCell(Values[i], Delimiter, Quote);
    }
    return line;
}

void RaiseUnboundEntry(const char* Name, const char* Library) {
    throw EkvcException(std::string(Name) + " is not available in the loaded " + Library);
}

std::function<void(const std::string& Message)> FailureLog;

void LogFailure(const std::string& Message) noexcept {
    try {
        if (FailureLog) {
            FailureLog(Message);
            return;
        }
    } catch (...) {
        // A failing log still gets the line below.
    }
    // Reached when no log is set or when the log raised; a log that returned has already left
    // above.
    std::fprintf(stderr, "%s\n", Message.c_str());
}

} // namespace kvcCommons
