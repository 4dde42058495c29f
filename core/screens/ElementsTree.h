#pragma once

// The floating tree window of one element table: the elements under their
// parents with a find box, kept in step with the element cards through the
// "ElmLoad" event, and telling the info and images panels which element is
// selected. The tree seed (TvqeTreeSeed) opens one window per table. Main
// thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqeElementsTree {

inline constexpr std::string_view Caption = "الشجرة";
inline constexpr std::string_view TreeCaption = "دليل الحسابات";
inline constexpr std::string_view FindHint = "اكتب هنا لتبحث";
// The event element cards send after a save ("ID" > 0) or a delete ("ID" < 0).
inline constexpr std::string_view ElmLoadEvent = "ElmLoad";
inline constexpr std::string_view ShowInfoEvent = "evntShowInfo";
inline constexpr std::string_view ShowImagesEvent = "evntShowImages";

} // namespace vqeElementsTree

class TElementsTreeForm : public TvqeForm {
public:
    TElementsTreeForm();
    ~TElementsTreeForm() override;
    std::string ClassName() const override { return "TElementsTreeForm"; }

    TvqeElementsTree& ElmTree() { return *FElmTree; }
    const TvqeElementsTree& ElmTree() const { return *FElmTree; }
    TprmEdit& FindEdit() { return *FFindEdit; }

    // The find box's text changed: the first node whose text holds it.
    void FindTextChanged();
    // The next node holding the find text after the selected one, from the
    // top again with a beep (a beep also when none holds it).
    void FindNext();
    // Enter (without Ctrl) finds the next node, Ctrl+Enter opens the
    // selected element's card, Escape closes the window; any other key also
    // goes to the tree, and the keys that only move in the tree end there.
    void KeyDown(Word& Key, TShiftState Shift) override;
    // "ElmLoad" of the tree's chain and an id other than 0: a negative id
    // removes that element's node; another selects its node, loading it under
    // its parent when the tree lacks it, takes the event's "Name" and "Code"
    // when they are given and differ, and scrolls it into sight.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params, bool& Handled) override;

    // "<class>.<table>.Defaults": each element table keeps its own layout.
    std::string DefaultsProfileName() override;

protected:
    // "TableName", "ChainGuid", "ReportName", "FieldDepartment",
    // "FieldInUse" and "FieldBalance" go to the tree, which loads when it has
    // a table; "ID" then selects that element.
    void DoParamsChanged() override;
    void DoRequestRefresh() override;

private:
    void ElmLoad(const std::shared_ptr<IMiscParams>& vParams);
    // The info and images panels follow the selected element.
    void SelectionChanged();

    std::unique_ptr<TvqeElementsTree> FElmTree;
    std::unique_ptr<TprmEdit> FFindEdit;
};
