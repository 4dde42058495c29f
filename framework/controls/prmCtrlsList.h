#pragma once

// The list box's selection and search rules over the items' texts, kept apart
// from the widget so that they can be used and tested without one.

#include "platform/rtl/rtlTypes.h"

#include <string>
#include <vector>

namespace prmListSearch {

// The index a requested selection ends at in a list of Count items: at or
// beyond Count it becomes Count - 1; then with Correct a negative value
// becomes 0, otherwise one below -1 becomes -1. (An empty list corrected
// gives 0: readers of the selection check it against Count.)
Integer ClampItemIndex(Integer Value, Integer Count, bool Correct);

// The first item from Start (clamped into the list) to the end, then from the
// top, whose text begins with Prefix, compared case-insensitively; -1 when
// none does.
Integer FindPrefix(const std::vector<std::string>& Texts, const std::string& Prefix, Integer Start);

// The index Locate selects: the first item whose text contains Text
// (case-sensitive), from the first item when FromFirst is set, else after
// ItemIndex and then once more from the first item; -1 when none does.
Integer LocateIndex(const std::vector<std::string>& Texts, const std::string& Text, Integer ItemIndex, bool FromFirst);

// Typing to search: characters typed within 500 ms of each other extend the
// searched prefix, a later one starts a new prefix.
class TIncrementalSearch {
public:
    static constexpr Int64 KeyInterval = 500;

    enum TResult : int {
        srPassOn, // not a search key (a lone space): the list's own handling runs
        srMiss,   // nothing found: beep, the selection stays
        srFound   // select Index
    };

    // Character typed at tick Now (milliseconds) with ItemIndex selected.
    TResult KeyTyped(const std::vector<std::string>& Texts, const std::string& Character, Integer ItemIndex, Int64 Now,
                     Integer& Index);
    const std::string& FindText() const { return FFindText; }

private:
    std::string FFindText;
    Int64 FFindTick = 0;
    bool FStarted = false;
};

} // namespace prmListSearch
