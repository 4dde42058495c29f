#pragma once

// A hash item keyed by its published Name, and a hash list of them whose
// text form is given by Base (the VQL or the JSON hash list).

#include "framework/engines/prmFilers.h"

#include <memory>
#include <string>

namespace prmtest {

class TNamedItem : public TprmHashItem {
public:
    std::string ClassName() const override { return "TNamedItem"; }
    static const TPropTable& Table() {
        static const TPropTable table{
            "TNamedItem", nullptr, {rtl::MakeProp("Name", &TNamedItem::Name, &TNamedItem::SetName)}, {}};
        static TPropTableRegistrar registrar(&table);
        return table;
    }
    TNamedItem() { Table(); }
    Variant Key() const override { return Variant(FName); }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

private:
    std::string FName;
};

// Makes TNamedItem elements, and refuses the one named "refused".
template <typename Base> class TNamedList : public Base {
public:
    std::string ClassName() const override { return "TNamedList"; }
    void AddName(const std::string& Name) {
        auto item = std::make_unique<TNamedItem>();
        item->SetName(Name);
        this->Add(std::move(item));
    }
    std::unique_ptr<TprmHashItem> DoCreateItem(const std::string& ItemClassName, const std::string&) override {
        if (!ItemClassName.empty() && ItemClassName != "TNamedItem") return nullptr;
        return std::make_unique<TNamedItem>();
    }
    bool DoAcceptItem(TprmHashItem* Item) override { return static_cast<TNamedItem*>(Item)->Name() != "refused"; }

protected:
    Cardinal DoHashOf(const Variant& Key) const override { return prmClasses::HashData(Key.AsString()); }
};

} // namespace prmtest
