/*
 * Keeps the user's shortcuts as a list of named items and describes their two properties in a
 * table registered at start-up. Reading and changing by name both go through Find, a linear scan.
 */
#include "framework/engines/prmEngines.h"

#include "platform/rtl/rtlUnicode.h"

// The shortcut has no declared default: it is always written, 0 included.
const TPropTable TprmShortCutItem::Table{
    "TprmShortCutItem",
    nullptr,
    {rtl::MakeProp("Name", &TprmShortCutItem::Name, &TprmShortCutItem::SetName),
     rtl::MakeProp("ShortCut", &TprmShortCutItem::ShortCut, &TprmShortCutItem::SetShortCut)},
    {}};

TprmShortCutItem* TprmShortCutItems::CreateShortCut(const std::string& vName, TShortCut vShortCut) {
    auto item = std::make_unique<TprmShortCutItem>(vName, vShortCut);
    item->AfterConstruction();
    // Taken before the move, which empties the unique_ptr.
    TprmShortCutItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

TprmShortCutItem* TprmShortCutItems::Find(const std::string& vName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), vName)) return Items(i);
    return nullptr;
}

// A result of 0 can also mean an item that stores 0; use Find to tell them apart.
TShortCut TprmShortCutItems::GetShortCut(const std::string& vName) const {
    const TprmShortCutItem* item = Find(vName);
    return item ? item->ShortCut() : 0;
}

void TprmShortCutItems::SetShortCut(const std::string& vName, TShortCut Value) {
    // An existing item keeps its spelling: setting "SAVE" changes "Save".
    if (TprmShortCutItem* item = Find(vName))
        item->SetShortCut(Value);
    else
        CreateShortCut(vName, Value);
}

std::unique_ptr<TVQLItem> TprmShortCutItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TprmShortCutItem>();
}

namespace {
TPropTableRegistrar shortCutTable(&TprmShortCutItem::Table);
} // namespace
