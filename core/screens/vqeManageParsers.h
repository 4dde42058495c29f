#pragma once

// The saved import parsers of one kind (rows of "Parsers" with that
// PrsClassing): new, edit and delete through a parser of the kind (its
// Load, Save and Delete keep the layouts), or one picked in select mode.
// A kind no registered class carries lists its rows but offers no new,
// edit or delete. Main thread only.

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDialogControls.h"
#include "core/users/vqCtrls.h"

#include "framework/engines/prmEnginesParsers.h"
#include "framework/grids/prmColumns.h"

#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>
#include <string_view>

namespace vqeManageParsers {

inline constexpr std::string_view Caption = "ادارة التنسيقات";
inline constexpr std::string_view DeleteWarning = "Delete Item: ";

} // namespace vqeManageParsers

// The parsers list: a double click reaches OnDblClick.
class TvqeParsersGrid : public TvqeDblClickable<TvqGrid> {
public:
    std::string ClassName() const override { return "TvqeParsersGrid"; }
};

class TManageParsersForm : public TvqeForm {
public:
    TManageParsersForm();
    ~TManageParsersForm() override;
    std::string ClassName() const override { return "TManageParsersForm"; }

    Integer Classing() const { return FClassing; }
    // The kind shown: the rows read again; New, Edit and Delete enabled only
    // when a registered class carries the kind.
    void SetClassing(Integer Value);
    bool ForSelect() const { return FForSelect; }
    // The cancel button shows only in select mode; OK always.
    void SetForSelect(bool Value);

    // The kind's rows by PrsID: tag PrsID, text PrsName.
    void LoadData();
    // The current row's PrsName; "" without one.
    std::string CurrentName() const;
    // Whether a registered class carries the kind.
    bool KindKnown() const;

    // A parser of the kind in the editor; saved after OK, then the rows again.
    void NewItemClick();
    // The current row's layout in the editor; saved after OK, then the rows again.
    void EditItemClick();
    // After the warning "Delete Item: <name>", the current row's layout goes.
    void DeleteItemClick();

    // Made through rtl::New (the grid makes its columns once created).
    std::unique_ptr<TvqeParsersGrid> GridOwned;
    TvqeParsersGrid& Grid;
    TprmStringColumn* NameCol = nullptr;
    TTBXToolbar Toolbar;
    TTBXItem* NewItemMnu = nullptr;
    TTBXItem* EditItemMnu = nullptr;
    TTBXItem* DeleteItemMnu = nullptr;
    TButton OkBtn;
    TButton CancelBtn;

private:
    void UpdateItems();
    // A parser of the kind for the current row, whose name vName takes;
    // nullptr without a row or for a kind no class carries.
    std::unique_ptr<TprmCustomParser> CurrentParser(std::string& vName) const;

    Integer FClassing = 0;
    bool FForSelect = false;
};

namespace vqeManageParsers {

// The kind's parsers: true after OK with vName the current row's name;
// false and "" otherwise.
bool ManageChopParsers(Integer vClassing, bool vForSelect, std::string& vName);
bool ManageChopParsers(Integer vClassing, bool vForSelect);
bool DoManageParsers(Integer vClassing, bool vForSelect);

} // namespace vqeManageParsers
