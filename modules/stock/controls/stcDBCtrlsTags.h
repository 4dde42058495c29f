#pragma once

// The chips of the touch sale screen (part of the unit stcDBCtrls): the
// barcode groups ("MbrGroups") as one tag list, always ending with the "all"
// chip (id 0), and the barcodes of the chosen group as material chips that
// show category, variety, name and unit, price and the quantity already
// taken. The items control lists nothing until a group is set; group 0
// lists every barcode the user's departments may see, each once.
//
// Main thread only.

#include "framework/grids/prmTags.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>

namespace stcDBCtrlsTags {
// The colour of the "all" chip (light grey).
inline constexpr Integer AllColor = 13882323;
} // namespace stcDBCtrlsTags

// The barcode groups by index and id, then "all".
class TstcMtgTags : public TCustomTags {
public:
    std::string ClassName() const override { return "TstcMtgTags"; }

protected:
    void DoReload() override;
};

// The barcodes of group GroupID (-1: none chosen, nothing listed).
class TstcMatTags : public TCustomTags {
public:
    std::string ClassName() const override { return "TstcMatTags"; }
    Integer GroupID() const { return FGroupID; }
    // Only stores the value; the control reloads.
    void SetGroupID(Integer Value) { FGroupID = Value; }

protected:
    void DoReload() override;

private:
    Integer FGroupID = -1;
};

class TstcMatTag : public TCustomTag {
public:
    std::string ClassName() const override { return "TstcMatTag"; }

    const std::string& Category() const { return FCategory; }
    void SetCategory(const std::string& Value) { FCategory = Value; }
    const std::string& Variety() const { return FVariety; }
    void SetVariety(const std::string& Value) { FVariety = Value; }
    Currency Price() const { return FPrice; }
    void SetPrice(Currency Value) { FPrice = Value; }
    const std::string& Note() const { return FNote; }
    void SetNote(const std::string& Value) { FNote = Value; }
    Currency Qnt() const { return FQnt; }
    // A different value repaints the chip.
    void SetQnt(Currency Value);
    const std::string& Unity() const { return FUnity; }
    void SetUnity(const std::string& Value) { FUnity = Value; }

protected:
    // Category (red, top left), variety (red, top right), name over the unit
    // in brackets (navy, centred), then in bold the price (green, bottom
    // left) and the quantity (red, bottom right) when not 0.
    void DoPaintTagInfo(TCanvas& Canvas, const TRect& Rect) override;

private:
    std::string FCategory;
    std::string FVariety;
    Currency FPrice;
    std::string FNote;
    Currency FQnt;
    std::string FUnity;
};

class TstcMatGroupsTags : public TCustomTagsControl {
public:
    std::string ClassName() const override { return "TstcMatGroupsTags"; }

protected:
    std::unique_ptr<TCustomTags> DoCreateTags() override;
};

class TstcMatItemsTags : public TCustomTagsControl {
public:
    std::string ClassName() const override { return "TstcMatItemsTags"; }

    // The list's group, -1 without a list. A different value reloads the
    // chips and selects the first one; the same value does nothing.
    Integer GroupID() const;
    void SetGroupID(Integer Value);
    // The material chip of that barcode; nullptr for none.
    TstcMatTag* FindMatTag(const std::string& vCode) const;

protected:
    std::unique_ptr<TCustomTags> DoCreateTags() override;
};
