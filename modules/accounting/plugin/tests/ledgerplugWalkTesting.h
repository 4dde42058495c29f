#pragma once

// What the ledger plug-in's client walks share: a walk started as the firm's
// first administrator "admin" for each language case, its pictures kept under
// $KV_PNG_DIR with the case's suffix, psql run on the firm database, the
// wait for a screen the walk opened, a document kind's menu entry, a voucher
// line's cell typed and a tool link found by its caption.

#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/vqeMain.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/grids/prmGridsKeys.h"

#include "platform/toolkit/tkCustomEdit.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <string>

namespace lgwtest {

// A cell of the voucher lines typed as the user types it: the cell made
// current, its editor opened, the value put in the editor (an id as the
// drop-down's pick sets it, else the text) and the editor accepted.
inline void TypeVouCell(TvqaVouItemsGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, Int64 vPick,
                        const std::string& vText) {
    vGrid.SetActiveRow(vRow);
    vGrid.SetCurCell(vRow, vColumn.VisibleIndex(), false, false);
    ASSERT_TRUE(vGrid.OpenEdit(eaReturn, 0)) << vColumn.Name() << " opened no editor";
    auto* column = dynamic_cast<TprmControlColumn*>(&vColumn);
    ASSERT_NE(column, nullptr) << vColumn.Name();
    TWinControl* control = column->EditControl();
    if (auto* pick = dynamic_cast<TprmDataEdit*>(control); pick != nullptr && vPick != 0)
        pick->SetData(vPick);
    else if (auto* edit = dynamic_cast<TCustomEdit*>(control))
        edit->SetText(vText);
    else
        FAIL() << vColumn.Name() << " has no text editor";
    ASSERT_TRUE(vGrid.CloseEdit(true, gmNone)) << vColumn.Name();
}

// The tool link of vForm captioned vCaption in the language shown; nullptr when none shows.
inline TToolLink* ShownLink(TWinControl& vForm, const std::string& vCaption) {
    TToolLink* found = nullptr;
    const std::string shown = prmLangs::_(vCaption);
    prmCtrls::WalkControlsPostOrder(&vForm, [&](TControl* Control) {
        if (auto* link = dynamic_cast<TToolLink*>(Control); link && link->Visible() && link->Caption() == shown)
            found = link;
    });
    return found;
}

// The main window's menu entry of the document kind vGuid ("Vouchers" the
// general voucher); nullptr when the menu has none.
inline TTBCustomItem* KindEntry(TvqeMainForm& vMain, const std::string& vGuid) {
    return vqetest::WalkEntry(vMain.MenuBar()->Items(), [&vGuid](const TSeedItem& Seed) {
        const auto* kind = dynamic_cast<const TvqMunimentSeed*>(&Seed);
        return kind != nullptr && kind->MunData.Guid == vGuid;
    });
}

// TCase has the case's Suffix, the end of each picture's file name.
template <class TCase> class TLedgerWalkTest : public ::testing::TestWithParam<TCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk("admin");
    }
    void TearDown() override { EndWalk(); }

    // The picture as <PicturePrefix><vName>-<suffix>.png.
    void Keep(const QImage& vPicture, const std::string& vName) {
        vqetest::SavePicture(vPicture.convertToFormat(QImage::Format_RGB32), Pictures,
                             PicturePrefix + vName + "-" + this->GetParam().Suffix + ".png");
    }
    // What psql prints for the statement, rows on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // A shown form of the class; nullptr after 20 seconds.
    template <class TForm> static TForm* WaitShown() {
        TForm* form = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((form = vqetest::WalkShown<TForm>()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        return form;
    }

    std::string PicturePrefix = "ledger-client-";
};

} // namespace lgwtest
