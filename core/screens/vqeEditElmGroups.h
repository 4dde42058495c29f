#pragma once

// The groups of one element: every element group of the element's table as
// a check box, checked where the element belongs; OK writes the element into
// the checked groups and out of the others in one statement. Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vqeEditElmGroups {

inline constexpr std::string_view Caption = "مجموعات العناصر";
inline constexpr std::string_view GroupsCaption = "المجموعة";

// The groups of vTable (id, name, whether vElement is a member), by name.
inline constexpr std::string_view SelectSQL =
    "select \"EmgID\", \"EmgName\", (cast(?Element as integer) = any(\"EmgItems\")) \"EmgItems\" "
    "from \"ElmGroups\" where \"EmgTable\" = ?Table order by \"EmgName\"";
// vElement joins the groups ?Groups names (the union of intarray, so never
// twice) and leaves every other group of the table.
inline constexpr std::string_view UpdateSQL =
    "update \"ElmGroups\" set \"EmgItems\" = case when \"EmgID\" = any(cast(?Groups as integer[])) "
    "then coalesce(\"EmgItems\", '{}') | cast(?Element as integer) "
    "else array_remove(\"EmgItems\", cast(?Element as integer)) end where \"EmgTable\" = ?Table";

} // namespace vqeEditElmGroups

class TvqeEditElmGroupsForm : public TvqeForm {
public:
    TvqeEditElmGroupsForm();
    ~TvqeEditElmGroupsForm() override;
    std::string ClassName() const override { return "TvqeEditElmGroupsForm"; }

    // The element table's name.
    const std::string& Guid() const { return FGuid; }
    Int64 Element() const { return FElement; }
    // Shows the element and lists the groups of vTable, checked where vElement is a member.
    void LoadGroups(const std::string& vTable, Int64 vElement);
    // The checked groups' ids in list order.
    std::vector<Int64> CheckedGroups() const;
    // In one transaction of the session: the element joins the checked
    // groups and leaves the table's others. An error rolls back and propagates.
    void SaveGroups();

    TprmListBox& GroupsList() { return *FGroupsList; }
    TvqeElementsEdit& ElmEdit() { return *FElmEdit; }

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void BiDiModeChanged() override;

private:
    void PlaceControls();

    std::string FGuid;
    Int64 FElement = 0;
    std::unique_ptr<TvqeElementsEdit> FElmEdit;
    std::unique_ptr<TprmListBox> FGroupsList;
};

// The groups dialog of element vElement of table vTable; true when OK was
// pressed (the groups were then saved). An element id 0 opens nothing: false.
bool DoEditElmGroups(const std::string& vTable, Int64 vElement);
