#pragma once

// The reason line and the actions of a staged row the posting set aside, as
// the points' bills viewers show them under their panels: why the row waits
// (or that a user dropped it), in red, and the buttons that try it again,
// drop it, or re-map the chosen line's material to the one picked. The
// viewer owns the bar, places it and gives it its transaction and row.

#include "framework/controls/prmCtrls.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "platform/toolkit/tkStdCtrls.h"

#include "framework/sql/prmSQL.h"

#include "base/db/kvcSQL.h"

#include <functional>
#include <optional>
#include <string>

class TdasSetAsideBar {
public:
    // vKind: the family of DasSetAsides the viewer's rows are set aside in.
    explicit TdasSetAsideBar(const char* vKind);
    ~TdasSetAsideBar();

    TprmLabel ReasonLabel;
    TMaterialsEdit RemapEdit;
    TButton RemapBtn, ReleaseBtn, DropBtn;

    // Why the posting set the row aside ("" when it did not), and whether a
    // user dropped it, as read with the row.
    std::string Reason;
    bool Dropped = false;

    // The viewer's: runs an action on its transaction for its row, then
    // reads the row again (a row not set aside is left alone).
    std::function<void(const std::function<void(TkvcSQLTransaction&, Int64)>&)> Act;
    // The material of the line chosen in the viewer's lines; none while no
    // line is chosen.
    std::function<std::optional<Integer>()> ChosenMaterial;

    // The row's set-aside reason and drop mark joined to the viewer's select
    // (vIDColumn: the staged row's id, a constant of the viewer), and read
    // from its row.
    void JoinTo(TSQLGather& vGather, const char* vIDColumn) const;
    void ReadFrom(TkvcSQLCommand& vCommand);

    // Places the reason line and the actions on vParent from vTop, vWidth
    // wide; the bottom they reach.
    Integer Place(TWinControl* vParent, Integer vLeft, Integer vTop, Integer vWidth, Integer vLabelWidth);
    // The reason line and the buttons after the row read.
    void ShowReason();
    void Enable();
    void Detach();

    void ReleaseClick();
    void DropClick();
    void RemapClick();

private:
    const char* FKind;
};
