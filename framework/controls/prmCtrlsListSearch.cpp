#include "framework/controls/prmCtrlsList.h"

#include <QString>

#include <algorithm>

namespace prmListSearch {

namespace {

bool StartsWithCaseless(const std::string& Text, const QString& Prefix) {
    return QString::fromStdString(Text).startsWith(Prefix, Qt::CaseInsensitive);
}

Integer Count(const std::vector<std::string>& Texts) {
    return Integer(Texts.size());
}

} // namespace

Integer ClampItemIndex(Integer Value, Integer Count, bool Correct) {
    if (Value >= Count) Value = Count - 1;
    if (Correct) return std::max(Value, 0);
    return std::max(Value, -1);
}

Integer FindPrefix(const std::vector<std::string>& Texts, const std::string& Prefix, Integer Start) {
    const Integer count = Count(Texts);
    if (count == 0) return -1;
    const QString prefix = QString::fromStdString(Prefix);
    Start = std::clamp(Start, 0, count - 1);
    for (Integer step = 0; step < count; ++step) {
        const Integer i = (Start + step) % count;
        if (StartsWithCaseless(Texts[size_t(i)], prefix)) return i;
    }
    return -1;
}

Integer LocateIndex(const std::vector<std::string>& Texts, const std::string& Text, Integer ItemIndex, bool FromFirst) {
    const auto from = [&](Integer Start) -> Integer {
        for (Integer i = std::max(Start, 0); i < Count(Texts); ++i)
            if (Texts[size_t(i)].find(Text) != std::string::npos) return i;
        return -1;
    };
    if (FromFirst) return from(0);
    const Integer found = from(ItemIndex < 0 ? 0 : ItemIndex + 1);
    return found >= 0 ? found : from(0);
}

TIncrementalSearch::TResult TIncrementalSearch::KeyTyped(const std::vector<std::string>& Texts,
                                                         const std::string& Character, Integer ItemIndex, Int64 Now,
                                                         Integer& Index) {
    Index = -1;
    if (Texts.empty() || Character.empty() || static_cast<unsigned char>(Character[0]) < 0x20) return srPassOn;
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
        FFindText = Character;
        Index = FindPrefix(Texts, FFindText, ItemIndex + 1);
    }
    return Index < 0 ? srMiss : srFound;
}

} // namespace prmListSearch
