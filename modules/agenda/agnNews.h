#pragma once

// The news list of one news GUID (the form parameter "NewsGuid" a news seed
// gives): active items first, then by priority, newest first; new, edit and
// delete through the news card (EditagnNews). Main thread only.

#include "modules/agenda/agnGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsImageButtons.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace agnNews {

inline constexpr std::string_view Caption = "الاخبار";
inline constexpr const char* DeleteQuestion = "accounts->msgDeleteSelected";
// Asks the delete question; prmEngines::MsgYes unless a test replaces it.
using TAskProc = std::function<bool(const std::string& vQuestion)>;
TAskProc& AskEntry();

} // namespace agnNews

// The news rows: Tag the NsdID.
class TagnNewsGrid : public TagnGrid {
public:
    std::string ClassName() const override { return "TagnNewsGrid"; }
    std::function<void()> OnDblClick;
    void DblClick() override;

    TprmCustomColumn* TextCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;
    TprmCustomColumn* PriorityCol = nullptr;
    TprmCustomColumn* CreateDateCol = nullptr;
    TprmCustomColumn* IsActiveCol = nullptr;

protected:
    void CreateColumns() override;
};

class TagnNewsForm : public TvqeForm {
public:
    TagnNewsForm();
    ~TagnNewsForm() override;
    std::string ClassName() const override { return "TagnNewsForm"; }

    const std::string& Guid() const { return FGuid; }
    // The rows again; the row index before stays current.
    void Reload();
    // The news card of the item (0: a new item of the list); the rows again once saved.
    void EditNews(Int64 vID);
    void EditNews();
    void NewBtnClick() { EditNews(0); }
    void EditBtnClick() { EditNews(); }
    // After a Yes to the question, the current item deleted and the rows again.
    void DeleteBtnClick();

    std::unique_ptr<TagnNewsGrid> NewsGridOwned;
    TagnNewsGrid& NewsGrid;
    TButton NewBtn;
    TButton EditBtn;
    TButton DeleteBtn;
    TprmCloseBtn CloseBtn;

protected:
    void DoParamsChanged() override;
    std::string DefaultsProfileName() override { return {}; }
    bool DoUseDefaults() override { return false; }

private:
    std::string FGuid;
};
