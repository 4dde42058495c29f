#pragma once

// The outside points' sub-materials ("المواد الفرعيه", seed
// "shpSubMaterials"): a material picked by its synchronised barcode, and the
// components it is made of with their quantities.

#include "modules/datasync/plugin/TrvMasterData.h"
#include "modules/datasync/controls/dasGrids.h"

#include <memory>
#include <string>

class TTrvSubMaterialsTblForm : public TtrvFilterGridForm {
public:
    TTrvSubMaterialsTblForm();
    ~TTrvSubMaterialsTblForm() override;
    std::string ClassName() const override { return "TTrvSubMaterialsTblForm"; }
    TDasBarcodesEdit MaterialEdit;
    std::unique_ptr<TtrvSubMaterialsGrid> DataGridOwned;
    TtrvSubMaterialsGrid& DataGrid;
    void MaterialEditDataChanged();

protected:
    void ClearKey() override { DataGrid.SetMaterial(0); }
};
