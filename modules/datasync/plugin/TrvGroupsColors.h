#pragma once

// The outside points' colours of a descriptor's list items ("الوان
// المجموعات", seed "TrvGroupsColors"): the background and font colour of
// each item.

#include "modules/datasync/plugin/TrvMasterData.h"
#include "modules/datasync/controls/dasGrids.h"

#include "core/screens/vqeDscEdits.h"

#include <memory>
#include <string>

class TTrvGroupsColorsForm : public TtrvFilterGridForm {
public:
    TTrvGroupsColorsForm();
    ~TTrvGroupsColorsForm() override;
    std::string ClassName() const override { return "TTrvGroupsColorsForm"; }
    TvqeDescriptorsEdit DescriptorsEdit;
    std::unique_ptr<TtrvGroupsColorsGrid> DataGridOwned;
    TtrvGroupsColorsGrid& DataGrid;
    void DescriptorsEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetDescriptor(0); }
};
