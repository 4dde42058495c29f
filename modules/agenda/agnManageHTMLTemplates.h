#pragma once

// The template manager: the logged-in user's templates of one class (the
// tag of the seed that opens it) in a grid, with new, edit and delete. An
// edit runs the template's own editor (HTML for an even class, text for an
// odd one). After any change the session's cached data is read again when
// the form closes. Main thread only.

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnDBForms.h"

#include "core/screens/vqeDialogControls.h"
#include "core/users/vqCtrls.h"

#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>
#include <string_view>

namespace agnManageHTMLTemplates {

inline constexpr std::string_view Caption = "ادارة النماذج";
inline constexpr std::string_view DeleteWarning = "Delete ";

} // namespace agnManageHTMLTemplates

// The templates list: a double click reaches OnDblClick.
class TagnHTMLTemplatesGrid : public TvqeDblClickable<TvqGrid> {
public:
    std::string ClassName() const override { return "TagnHTMLTemplatesGrid"; }
};

class TagnManageHTMLTemplatesForm : public TagnForm {
public:
    TagnManageHTMLTemplatesForm();
    ~TagnManageHTMLTemplatesForm() override;
    std::string ClassName() const override { return "TagnManageHTMLTemplatesForm"; }

    // The class managed: the form's tag, which its seed gives it.
    Integer TemplateClass() const { return FTemplateClass; }
    // The class's templates read again (LoadClassTemplates), then the grid.
    void SetTemplateClass(Integer Value);
    TagnHTMLTemplates& Templates() { return FTemplates; }
    // The session's document kinds read again, then one row per loaded
    // template of the logged-in user, in list order (tag: the template's
    // place in the list).
    void FillGrid();
    // The template of the grid's current row; nullptr without one.
    TagnHTMLTemplate* CurrentTemplate() const;
    // Whether a template was saved or deleted since the form opened.
    bool Modified() const { return FModified; }

    // A new template of the class in its editor; after confirming, the list
    // is read again.
    void NewItemClick();
    // The current template in its editor; after confirming, the grid again.
    void EditItemClick();
    // After the warning "Delete <name>", the current template goes and the
    // list is read again.
    void DeleteItemClick();

    // Made through rtl::New (the grid makes its columns once created).
    std::unique_ptr<TagnHTMLTemplatesGrid> GridOwned;
    TagnHTMLTemplatesGrid& Grid;
    TprmIntegerColumn* IDCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TTBXToolbar Toolbar;
    TTBXItem* NewItemMnu = nullptr;
    TTBXItem* EditItemMnu = nullptr;
    TTBXItem* DeleteItemMnu = nullptr;

protected:
    // The class from the tag, and its templates.
    void DoParamsChanged() override;
    // After a change, the session reads its cached data again.
    void DoClose(TCloseAction& Action) override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    void ReloadTemplates();

    TagnHTMLTemplates FTemplates;
    Integer FTemplateClass = 0;
    bool FModified = false;
};
