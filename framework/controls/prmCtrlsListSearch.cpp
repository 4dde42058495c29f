/*
 * Finds rows by their text, working on a TTexts that gives a count and the text at an index, so no
 * list box is touched. KeyTyped gathers quickly typed keys into a prefix and hands it to
 * FindPrefix, which ignores case and wraps round. LocateIndex is a separate, case-sensitive search
 * for text anywhere in a row. Only TIncrementalSearch keeps state between calls.
 */
#include "framework/controls/prmCtrlsList.h"

#include <QString>

#include <algorithm>

namespace prmListSearch {

namespace {

bool StartsWithCaseless(const std::string& Text, const QString& Prefix) {
    return QString::fromStdString(Text).startsWith(Prefix, Qt::CaseInsensitive);
}

} // namespace

Integer ClampItemIndex(Integer Value, Integer Count, bool Correct) {
    // With 5 rows, 7 becomes 4. With none, the result is 0 if Correct is set and -1 if not.
    if (Value >= Count) Value = Count - 1;
    if (Correct) return std::max(Value, 0);
    return std::max(Value, -1);
}

Integer FindPrefix(const TTexts& Texts, const std::string& Prefix, Integer Start) {
    const Integer count = Texts.Count;
    if (count == 0) return -1;
    const QString prefix = QString::fromStdString(Prefix);
    // Past the last item the search goes on from the top: typing the last
    // row's letter again moves to the first match above it.
    if (Start < 0 || Start >= count) Start = 0;
    for (Integer step = 0; step < count; ++step) {
        // With 5 rows and Start 3 the order is 3, 4, 0, 1, 2, so each row is tried once.
        const Integer i = (Start + step) % count;
        if (StartsWithCaseless(Texts.At(i), prefix)) return i;
    }
    return -1;
}

Integer LocateIndex(const TTexts& Texts, const std::string& Text, Integer ItemIndex, bool FromFirst) {
    const auto from = [&](Integer Start) -> Integer {
        for (Integer i = std::max(Start, 0); i < Texts.Count; ++i)
            if (Texts.At(i).find(Text) != std::string::npos) return i;
        return -1;
    };
    if (FromFirst) return from(0);
    const Integer found = from(ItemIndex < 0 ? 0 : ItemIndex + 1);
    // The second pass starts at the top and includes the current row, so a sole match there is
    // found again.
    return found >= 0 ? found : from(0);
}

TIncrementalSearch::TResult TIncrementalSearch::KeyTyped(const TTexts& Texts, const std::string& Character,
                                                         Integer ItemIndex, Int64 Now, Integer& Index) {
    Index = -1;
    // Control characters such as Enter or Backspace are left to the caller and do not touch the
    // prefix.
    if (Texts.Count == 0 || Character.empty() || static_cast<unsigned char>(Character[0]) < 0x20) return srPassOn;
    if (FStarted && Now - FFindTick <= KeyInterval)
        FFindText += Character;
    else
        FFindText = Character;
    FStarted = true;
    if (FFindText == " ") return srPassOn;
    FFindTick = Now;
    // One character looks past the current row; a longer prefix may keep it.
    const bool single = QString::fromStdString(FFindText).size() == 1;
    Index = FindPrefix(Texts, FFindText, single ? ItemIndex + 1 : ItemIndex);
    if (Index < 0 && !single) {
        // The longer prefix matches nothing, so the last key starts a new one: "a" then "x" with
        // no row in "ax" looks for "x".
        FFindText = Character;
        Index = FindPrefix(Texts, FFindText, ItemIndex + 1);
    }
    return Index < 0 ? srMiss : srFound;
}

} // namespace prmListSearch
