#pragma once

// The management window of the saved models of one model kind (rows of
// "Models", kinds registered in vqeModels): new, edit, delete, department,
// activities, and the kind's report seed to design, browse or print a
// model. Every action asks the privilege of the window's seed first.
// Main thread only.

#include "core/model/vqeClasses.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrlsImageButtons.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqeManageModels {

inline constexpr std::string_view Caption = "النماذج";
inline constexpr std::string_view DeleteQuestion = "default->msgDeleteSelected";
// What the activities of a model name.
inline constexpr std::string_view ActivityGuid = "Models";

} // namespace vqeManageModels

// The models grid of the window: a double click reaches OnDblClick.
class TvqeManageModelsGrid : public TvqeDblClickable<TvqeModelsGrid> {
public:
    std::string ClassName() const override { return "TvqeManageModelsGrid"; }
};

class TvqeManageModelsForm : public TvqeForm {
public:
    TvqeManageModelsForm();
    ~TvqeManageModelsForm() override;
    std::string ClassName() const override { return "TvqeManageModelsForm"; }

    // The kind shown (the parameter "ModelClass" names its GUID); nullptr
    // before one is set or for a GUID no module registered.
    const TvqeModelClass* ModelClass() const { return FModelClass; }
    // The MdlID of the current row; 0 without one.
    Int64 CurModel() const;

    // A new model of the kind through its editor (vqeModels.Insert with the
    // window's parameters); the rows again when it was saved.
    void NewClick();
    // The current model in its kind's editor.
    void EditClick();
    // After "default->msgDeleteSelected" is answered yes, the checked rows.
    void DeleteClick();
    void RefreshClick();
    // The checked rows moved to a department chosen in the look-up dialog.
    void EditDepartmentClick();
    // The kind's report seed with {"DesignReport": true, "MunGuid", "SeedName"}.
    void DesignClick();
    // The kind's report seed with {"ModelID": CurModel, "Run": true, "MunGuid", "SeedName"}.
    void BrowseClick();
    // As Browse with "Viewer" = "pmrPrintViewer"; nothing without a current model.
    void PrintClick();

    // Made through rtl::New (the grid makes its columns once created).
    std::unique_ptr<TvqeManageModelsGrid> ModelsGridOwned;
    TvqeManageModelsGrid& ModelsGrid;
    TvqeFilterEdit FilterEdit;
    TButton NewBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TButton RefreshBtn;
    TButton DesignBtn;
    TButton BrowseBtn;
    TButton PrintBtn;
    TButton EditDepartmentBtn;
    TButton ActivitiesBtn;
    TprmCloseBtn CloseBtn;

protected:
    // "ModelClass": another kind reloads the grid on its GUID; "ID": the row
    // made current. The buttons follow the seed's privileges.
    void DoParamsUpdated() override;
    // "Models", the current row's id and name.
    void DoGetActivityData(TvqeActivityData& vData) override;
    // The privileges the buttons ask, after the base's.
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

private:
    // Runs the kind's report seed with vParams plus "MunGuid" and "SeedName".
    void RunReportSeed(const std::shared_ptr<IMiscParams>& vParams);
    void UpdateButtons();

    const TvqeModelClass* FModelClass = nullptr;
};
