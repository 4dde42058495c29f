// An order whose lines a user may not see, walked in the client as a new
// firm meets it, Arabic right to left and English left to right. The
// administrator types a department into the departments card, a group of it
// into the department groups card, and a second user into the users card,
// limited to that group and given the sale request kind's rights in the
// card's rights editor. He then types a sale request of the firm's first
// material, which lies in no department of the group. The second user logs in
// through the client's log-in dialog, opens that order from the kind's entry
// and asks to edit it, to delete it and to preview it: each is refused with
// "The document has lines hidden from you" (the firm allowing deletes for
// the delete), and the order stays as stored.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/forms/ordDBForms.h"

#include "modules/accounting/forms/vqaDBForms.h"

#include "core/screens/ElmGroupsCard.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/grids/prmPermissionGrids.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* cClerkName = "سالم المندوب";
constexpr const char* cClerkLogin = "salem";
constexpr const char* cClerkPassword = "Salem-2027-orders";
constexpr const char* cDepartment = "قسم الأجهزة الكهربائية";
constexpr const char* cDepGroup = "أقسام فرع الشمال";

// What the walk saw.
struct TOhlSeen {
    Int64 Department = 0, Group = 0, Clerk = 0, Order = 0;
    std::vector<std::string> SaveMessages;
    bool AdminHidden = true;
    bool ClerkOpened = false, ClerkHidden = false, Locked = false;
    std::vector<std::string> EditMessages, DeleteMessages, PreviewMessages, Keys;
    int StateAfterEdit = -1, StateAfterDelete = -1;
    Int64 DeleteID = 0;
};

// The widget of a scrolled control that takes the mouse.
QWidget* MouseTarget(TWinControl& vControl) {
    QWidget* target = vControl.Widget();
    if (target != nullptr && qobject_cast<QAbstractScrollArea*>(target) == nullptr)
        if (auto* area = target->findChild<QAbstractScrollArea*>()) target = area;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
    return target;
}

QPointF CellMiddle(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn) {
    const TRect rect = vGrid.GetCellRect(vRow, vColumn.VisibleIndex());
    return QPointF((rect.Left + rect.Right) / 2.0, (rect.Top + rect.Bottom) / 2.0);
}

// A click of the left button in the middle of the cell (vRow, vColumn).
void ClickCell(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn) {
    QWidget* target = MouseTarget(vGrid);
    ASSERT_NE(target, nullptr);
    const QPointF at = CellMiddle(vGrid, vRow, vColumn);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    vqetest::WalkSettle();
}

// The grid's context menu opened on the cell (vRow, vColumn) and its entry
// vCaption (in the language shown) chosen; false when it did not show.
bool ChooseFromCellMenu(TprmCustomGrid& vGrid, Integer vRow, TprmCustomColumn& vColumn, const std::string& vCaption) {
    QWidget* target = MouseTarget(vGrid);
    if (target == nullptr) return false;
    const QPoint at = CellMiddle(vGrid, vRow, vColumn).toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    vqetest::WalkSettle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    const QString wanted = QString::fromStdString(prmLangs::_(vCaption));
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().remove(QChar(u'&')) == wanted) chosen = action;
    if (chosen != nullptr) {
        menu->setActiveAction(chosen);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    } else {
        menu->close();
    }
    vqetest::WalkSettle();
    return chosen != nullptr;
}

// In the rights editor the users card opened: the seed's entry clicked in
// the editor's menu and its grid's "سماح الكل"; the general right "Cards",
// which the kinds' entries need, allowed by a click; then closed.
void GrantSeed(const std::string& vSeed) {
    TCustomForm* editor = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while ((editor = stpwtest::ShownScreen("TUsersRulesForm")) == nullptr && waiting.elapsed() < 20000)
        vqetest::WalkSettle();
    ASSERT_NE(editor, nullptr) << "the rights link opened the rights editor";
    auto* toolbar = dynamic_cast<TTBXToolbar*>(stpwtest::Named(*editor, "Toolbar"));
    auto* grid = dynamic_cast<TSeedPermissionsGrid*>(stpwtest::Named(*editor, "PermissionsGrid"));
    auto* general = dynamic_cast<TPrivilegesGrid*>(stpwtest::Named(*editor, "PrivilegesGrid"));
    auto* close = dynamic_cast<TButton*>(stpwtest::Named(*editor, "CloseBtn"));
    EXPECT_TRUE(toolbar != nullptr && grid != nullptr && general != nullptr && close != nullptr)
        << "the editor's controls";
    if (toolbar != nullptr && grid != nullptr) {
        TTBCustomItem* entry = vqetest::WalkEntry(toolbar->Items(), vSeed);
        EXPECT_NE(entry, nullptr) << vSeed << " is offered in the rights editor";
        if (entry != nullptr) {
            entry->Click();
            vqetest::WalkSettle();
            EXPECT_GT(grid->RowCount(), 0) << "the rights of " << vSeed;
            if (grid->RowCount() > 0) {
                EXPECT_TRUE(ChooseFromCellMenu(*grid, 0, *grid->TitleCol, "سماح الكل"));
            }
        }
    }
    if (general != nullptr) {
        Integer row = -1;
        for (Integer i = 0; i < general->RowCount(); ++i)
            if (general->NameCol->ReadRowValue<std::string>(i) == "Cards") row = i;
        EXPECT_GE(row, 0) << "the general rights list Cards";
        if (row >= 0) {
            ClickCell(*general, row, *general->AllowCol);
            EXPECT_TRUE(general->AllowCol->ReadRowValue<bool>(row));
        }
    }
    if (close != nullptr)
        close->Click();
    else
        editor->SetModalResult(mrCancel);
    vqetest::WalkSettle();
}

class TorderplugHiddenLinesWalkTest : public orderplugtest::TOrdersWalk {
protected:
    // The department, its group and the second user typed through the
    // cards; the user's rights given in the users card's rights editor.
    void TypeTheClerk(TvqeMainForm& vMain, TOhlSeen& vSeen) {
        TprmDBForm* departments = stpwtest::OpenCard(vMain, "DepartmentsCard", "TDepsCardForm");
        ASSERT_NE(departments, nullptr);
        stpwtest::NewCard(*departments, cDepartment);
        EXPECT_TRUE(stpwtest::SaveCard(*departments)) << "the department";
        vSeen.Department = departments->ID();
        stpwtest::CloseCard(*departments);

        auto* groups = dynamic_cast<TElmGroupsCardForm*>(
            stpwtest::OpenCard(vMain, "DepartmentGroupsCard", "TElmGroupsCardForm"));
        ASSERT_NE(groups, nullptr);
        stpwtest::NewCard(*groups, cDepGroup);
        TprmIDNode* node = groups->ElmTree().FindID(static_cast<Integer>(vSeen.Department));
        ASSERT_NE(node, nullptr) << "the groups card lists the department";
        node->SetChecked(true);
        groups->ElmTree().NodeChecked(node);
        EXPECT_TRUE(stpwtest::SaveCard(*groups)) << "the department group";
        vSeen.Group = groups->ID();
        stpwtest::CloseCard(*groups);

        TprmDBForm* users = stpwtest::OpenCard(vMain, "UsersCard", "TUsersCardForm");
        ASSERT_NE(users, nullptr);
        stpwtest::NewCard(*users, cClerkName);
        stpwtest::TypeInto(*users, "LoginNameEdit", cClerkLogin);
        stpwtest::TypeInto(*users, "InitialPassEdit", cClerkPassword);
        stpwtest::ChooseIn(*users, "DepGroupsEdit", cDepGroup);
        (void)Picture(*users, "hidden-user");
        EXPECT_TRUE(stpwtest::SaveCard(*users)) << "the second user's card";
        vSeen.Clerk = users->ID();
        const std::string seed = stpwtest::SeedOf(stpwtest::KindEntry(vMain, "ordSaleRequest"));
        EXPECT_FALSE(seed.empty()) << "the sale request kind's seed";
        if (TToolLink* rights = stpwtest::ShownLink(*users, "الصلاحيات")) {
            // The rights editor is modal: its steps run inside its loop.
            TThread::Queue([seed] { GrantSeed(seed); });
            rights->Click();
            vqetest::WalkSettle();
        } else {
            ADD_FAILURE() << "the users card shows no rights link";
        }
        stpwtest::CloseCard(*users);
    }
};

TEST_P(TorderplugHiddenLinesWalkTest, AUserLimitedToDepartmentsIsRefusedAnOrderWithLinesOutsideThem) {
    const orderplugtest::TWalkCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TOhlSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main);
        ASSERT_NO_FATAL_FAILURE(TypeTheClerk(main, seen));
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "4", "115"}});
        ASSERT_NE(form, nullptr);
        seen.SaveMessages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        seen.Order = form->DBState() == dbsBrowse ? form->ID() : 0;
        seen.AdminHidden = form->IsHiddenItems();
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the administrator's main window never showed its menu";
    EXPECT_EQ(seen.SaveMessages, std::vector<std::string>{}) << "the order saved without a message";
    ASSERT_NE(seen.Order, 0);
    ASSERT_NE(seen.Clerk, 0);
    EXPECT_FALSE(seen.AdminHidden) << "the administrator sees every line";
    EXPECT_EQ(Psql("select concat_ws('|', \"UsrLoginName\", \"UsrDepartments\" = " + std::to_string(seen.Group) +
                   ", \"UsrIsAdmin\") from \"Users\" where \"ElmID\" = " + std::to_string(seen.Clerk)),
              std::string(cClerkLogin) + "|t|f\n");
    EXPECT_EQ(Psql("select \"EmgItems\"::text from \"ElmGroups\" where \"EmgID\" = " + std::to_string(seen.Group)),
              "{" + std::to_string(seen.Department) + "}\n");
    const std::string stored = "select concat_ws('|', \"OrdCount\", (select string_agg(abs(\"OtmQnt\")::text || '@' "
                               "|| \"OtmPrice\", ',') from \"OrdItems\" where \"OtmMaster\" = \"OrdID\")) from "
                               "\"Orders\" where \"OrdID\" = " +
                               std::to_string(seen.Order);
    const std::string before = Psql(stored);
    EXPECT_EQ(before.substr(0, 2), "1|") << before;

    // The second user's own log-in, through the log-in dialog.
    const std::string administrator = Administrator, password = Password;
    Administrator = cClerkLogin;
    Password = cClerkPassword;
    const std::string refusal = prmLangs::_(std::string(vqaDBForms::MsgHiddenBands));
    const auto refused = [&](std::vector<std::string>& vSeen) {
        vSeen = Boxer.Boxer->Messages;
        Boxer.Boxer->Messages.clear();
    };
    const bool clerkRan = RunClient([&](TvqeMainForm& main) {
        const TvqeSession* session = vqeSession();
        ASSERT_NE(session, nullptr);
        ASSERT_NE(session->GetLoginUser(), nullptr);
        EXPECT_EQ(session->GetLoginUser()->GetDepartments(), seen.Group) << "the user is limited to his group";
        TTBCustomItem* entry = stpwtest::KindEntry(main, "ordSaleRequest");
        ASSERT_NE(entry, nullptr) << "the user's menu runs the kind he was granted";
        entry->Click();
        vqetest::WalkSettle();
        auto* form = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugRequestsForm"));
        ASSERT_NE(form, nullptr) << "the entry opened the order screen";
        if (form->ID() != seen.Order) {
            form->Last();
            vqetest::WalkSettle();
        }
        ASSERT_EQ(form->ID(), seen.Order) << "the screen shows the administrator's order";
        seen.ClerkOpened = true;
        seen.ClerkHidden = form->IsHiddenItems();
        TprmRow* line = form->ItemsGrid() != nullptr ? form->ItemsGrid()->Columns()->GetForceRows(0) : nullptr;
        seen.Locked = line != nullptr && line->Locked();
        seen.Keys = orderplugtest::KeysShown(*form);
        (void)Picture(*form, "hidden-lines");
        Boxer.Boxer->Messages.clear();
        form->PostDBMessage(TprmDBForm::CM_DBEDIT);
        vqetest::WalkSettle();
        refused(seen.EditMessages);
        seen.StateAfterEdit = form->DBState();
        {
            // The firm allows deleting documents, as its administrator sets
            // it: without that a delete stops before the lines are looked at.
            const stpwtest::TFirmOption allowDelete("aoptMunAllowDelete", "True");
            form->PostDBMessage(TprmDBForm::CM_DBDELETE);
            vqetest::WalkSettle();
        }
        refused(seen.DeleteMessages);
        seen.StateAfterDelete = form->DBState();
        seen.DeleteID = form->ID();
        form->BrowseReport();
        vqetest::WalkSettle();
        refused(seen.PreviewMessages);
        (void)Picture(*form, "hidden-lines-refused");
        if (form->DBState() != dbsBrowse) stpwtest::DropDocument(*form);
        form->Close();
        vqetest::WalkSettle();
    });
    Administrator = administrator;
    Password = password;
    ASSERT_TRUE(clerkRan) << "the second user's main window never showed its menu";
    ASSERT_TRUE(seen.ClerkOpened);
    EXPECT_TRUE(seen.ClerkHidden) << "the line lies outside the user's departments";
    EXPECT_TRUE(seen.Locked) << "the hidden line cannot be typed over";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    EXPECT_EQ(seen.EditMessages, std::vector<std::string>{refusal}) << "an edit is refused";
    EXPECT_EQ(seen.StateAfterEdit, dbsBrowse);
    EXPECT_EQ(seen.DeleteMessages, std::vector<std::string>{refusal}) << "a delete is refused";
    EXPECT_EQ(seen.StateAfterDelete, dbsBrowse);
    EXPECT_EQ(seen.DeleteID, seen.Order) << "the screen stays on the order";
    EXPECT_EQ(seen.PreviewMessages, std::vector<std::string>{refusal}) << "a preview is refused";
    if (!c.RightToLeft) {
        EXPECT_EQ(refusal, "The document has lines hidden from you");
    } else {
        EXPECT_EQ(refusal, "يحتوي المستند على سطور مخفية عنك");
    }
    EXPECT_EQ(Psql(stored), before) << "the order stays as stored";
}

INSTANTIATE_TEST_SUITE_P(Languages, TorderplugHiddenLinesWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
