#pragma once

// The engine's settings lists kept in the object text: the user's own
// shortcuts for seeds.

#include "framework/engines/prmVQL.h"

// The toolkit's 16-bit shortcut code: a key plus modifier flags; 0 for none.
using TShortCut = uint16_t;

class TprmShortCutItem : public TVQLItem {
public:
    TprmShortCutItem() = default;
    TprmShortCutItem(const std::string& vName, TShortCut vShortCut) : FName(vName), FShortCut(vShortCut) {}
    std::string ClassName() const override { return "TprmShortCutItem"; }
    static const TPropTable Table;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }

private:
    std::string FName;
    TShortCut FShortCut = 0;
};

class TprmShortCutItems : public TVQLItems {
public:
    TprmShortCutItems() : TVQLItems(true) {}
    std::string ClassName() const override { return "TprmShortCutItems"; }

    TprmShortCutItem* Items(Integer Index) const { return static_cast<TprmShortCutItem*>(GetItem(Index)); }
    TprmShortCutItem* CreateShortCut(const std::string& vName, TShortCut vShortCut);
    // The first item of that name, case ignored; nullptr when none.
    TprmShortCutItem* Find(const std::string& vName) const;
    // 0 when there is none.
    TShortCut GetShortCut(const std::string& vName) const;
    // Changes the item's shortcut, or appends one item when the name is new.
    void SetShortCut(const std::string& vName, TShortCut Value);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;
};
