#pragma once

// Picking one element of an element group: the group's elements (from
// "viewEmgData") as tags; a click picks one. Main thread only.

#include "core/screens/vqePickers.h"

#include <string>

namespace vqeSelectGroupElement {
// The elements of group vGroup from "viewEmgData", one bag each; none for an unknown group.
TManagedParamsArray GroupElements(Integer vGroup);
} // namespace vqeSelectGroupElement

class TvqeSelectGroupElementForm : public TvqeSelectParamIDForm {
public:
    TvqeSelectGroupElementForm();
    std::string ClassName() const override { return "TvqeSelectGroupElementForm"; }

    // A tag per element of group vGroup ("ID", "Name", "Code"), the first selected.
    void LoadGroup(Integer vGroup);
};

// The elements of group vGroup as tags: true with vElement the clicked
// element's id; false with vElement 0 for the group 0 (nothing opens) or
// when the dialog closed without a pick.
bool DoSelectGroupElement(Integer vGroup, Integer& vElement);
