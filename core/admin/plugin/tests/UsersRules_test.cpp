// The rights editor: the colours of its menu, what a grantor who is no
// administrator may hand out (checked again when the rules are stored), the
// one transaction that stores every user shown, and the form as it opens,
// closes and shows, left to right and right to left.
#include "core/admin/plugin/UsersRules.h"

#include "core/model/vqeReports.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/dbcontrols/tests/prmTableGridsTesting.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vqetest::TScreensTest;

// Seeds of the test, listed in the process's seed list while it runs.
class TTestSeeds {
public:
    // Builds a small menu tree: the invoice, the refund, the setup entry and the reports submenu
    // stand under the sales menu, the daily entry stands under the reports, and the about and
    // hidden entries have no parent. Parents are given by name, and each is added before its
    // children. The mix of slNone, slUser and slAdmin provides the cases the colour checks need.
    TTestSeeds() {
        Sales = Add<TSubMenuSeed>("tstSalesMenu", "المبيعات", "", slNone);
        Invoice = Add<TProcSeed>("tstInvoice", "فاتورة بيع", "tstSalesMenu", slUser);
        Refund = Add<TProcSeed>("tstRefund", "مرتجع", "tstSalesMenu", slUser);
        Setup = Add<TProcSeed>("tstSetup", "اعداد", "tstSalesMenu", slAdmin);
        About = Add<TProcSeed>("tstAbout", "حول", "", slNone);
        Hidden = Add<TProcSeed>("tstHidden", "داخلي", "", slUser);
        Hidden->SetOptions({doInternal});
        Reports = Add<TSubMenuSeed>("tstSalesReports", "تقارير المبيعات", "tstSalesMenu", slUser);
        Daily = Add<TProcSeed>("tstDaily", "اليومية", "tstSalesReports", slNone);
    }
    // The seed list belongs to the process and outlives the test, so what was added must be taken
    // out again. Otherwise the next test would add the same names a second time.
    ~TTestSeeds() {
        for (TSeedItem* seed : FMade)
            (void)prmEngines::SeedList()->Remove(seed);
    }
    TSeedItem *Sales, *Invoice, *Refund, *Setup, *About, *Hidden, *Reports, *Daily;

private:
    // Creates the seed in the process's list and notes it in FMade, which is what the destructor
    // works from. A seed created without this helper has to be removed by its own test, as the one
    // made in the session's list is.
    template <class T>
    TSeedItem* Add(const char* vName, const char* vCaption, const char* vParent, TSecurityLevel vLevel) {
        TSeedItem* seed = TSeedItem::Create<T>(prmEngines::SeedList(), vName);
        seed->SetCaption(vCaption);
        seed->SetParent(vParent);
        seed->SetSecurityLevel(vLevel);
        FMade.push_back(seed);
        return seed;
    }
    std::vector<TSeedItem*> FMade;
};

// Holds the seeds and the message recorder, but does not log anyone in: the tests choose between
// the manager and an ordinary user, and some need no session at all. TearDown frees the forms
// while the seeds are still listed, because members are destroyed after it.
class UsersRulesTest : public TScreensTest {
protected:
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        Application()->SetBiDiMode(bdLeftToRight);
        TScreensTest::TearDown();
    }
    // A null column comes back as "<null>", which keeps it apart from rules stored as an empty
    // text.
    std::string Rules(Integer vID) {
        return Sql("select coalesce(\"UsrRules\", '<null>') from \"Users\" where \"ElmID\" = " + std::to_string(vID));
    }
    // Zero stands for no particular user, and the editor then begins with the first one in its
    // list. The form is returned after its opening work has been drained.
    TUsersRulesForm* OpenEditor(Integer vUser = 0) {
        auto* form = TprmForm::CreateAs<TUsersRulesForm>();
        form->UpdateParams({"UsrID"}, {TValue::From(vUser)});
        prmdbformtest::Drain();
        return form;
    }

    // Built before the test body runs, so an editor opened there finds these entries when it makes
    // its menu.
    TTestSeeds Seeds;
    prmtablegridtest::TBoxerScope Boxes;
};

TEST_F(UsersRulesTest, TheMenuColoursFollowTheLevelAndTheEditedUsersGrants) {
    auto grants = rtl::New<TGrants>();
    grants->SetSecurity("tstInvoice", gsAllow);
    // The colour numbers hold red in the lowest byte, then green, then blue. So 128 is a dark red,
    // 255 is full red, and 32768, which is 128 * 256, is a mid green. The invoice and the refund
    // have the same level and differ only in the grant, which is what separates green from red.
    struct TCase {
        TSeedItem* Seed;
        TColor Colour;
    } cases[] = {
        {Seeds.Sales, TColor(0)},       {Seeds.About, TColor(0)},    {Seeds.Setup, TColor(128)},
        {Seeds.Invoice, TColor(32768)}, {Seeds.Refund, TColor(255)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seed->Name());
        EXPECT_EQ(UsersRules::SeedColor(c.Seed, grants.get()), c.Colour);
    }
    // The grants may be null, and an entry that asks for a grant is then coloured as refused.
    EXPECT_EQ(UsersRules::SeedColor(Seeds.Invoice, nullptr), TColor(255)) << "no grants: not allowed";
    EXPECT_FALSE(UsersRules::AcceptSeed(Seeds.Hidden));
    EXPECT_TRUE(UsersRules::AcceptSeed(Seeds.Invoice));
}

// The colour an entry's text is drawn in, told apart from the menu's ground:
// every pixel of anti-aliased text lies between the ground and the text's
// colour, so the pixels' change from the ground points the way of the text's
// colour. Of vCandidates, the one whose change from the ground points most
// nearly that way; -1 when the entry shows no text.
int DrawnColour(const QImage& vImage, const QRect& vRect, const std::vector<QColor>& vCandidates) {
    // Inside the menu's frame.
    const QRect vEntry = vRect.adjusted(4, 1, -4, -1);
    // One pixel near the corner stands for the whole background, so it must lie clear of the frame
    // and of any text. The margins taken off above serve the first need.
    const QColor ground = vImage.pixelColor(vEntry.left() + 1, vEntry.top() + 1);
    std::array<double, 3> change{0, 0, 0};
    double ink = 0;
    for (int y = vEntry.top(); y <= vEntry.bottom(); ++y)
        for (int x = vEntry.left(); x <= vEntry.right(); ++x) {
            const QColor pixel = vImage.pixelColor(x, y);
            // The difference is taken as ground minus pixel. On white, full red text gives (0,
            // 255, 255), black gives (255, 255, 255) and maroon (128, 0, 0) gives (127, 255, 255).
            const std::array<double, 3> d{double(ground.red() - pixel.red()), double(ground.green() - pixel.green()),
                                          double(ground.blue() - pixel.blue())};
            // The inked pixels only, each as much as it is inked.
            const double size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Drops pixels that barely differ from the ground, so slight shading does not pull the
            // sum away from the text's colour.
            if (size < 60) continue;
            for (size_t c = 0; c < 3; ++c)
                change[c] += d[c];
            ink += size;
        }
    // Ink is the summed distance from the ground. A fully black pixel on white counts about 442,
    // so a single one stays below 600 and two are enough. With less than that the direction means
    // little, and the entry counts as empty.
    if (ink < 600) return -1;
    int best = -1;
    // Lower than any cosine can be, so the first usable candidate is taken. The strict comparison
    // below keeps the earlier candidate on a tie.
    double bestCosine = -2;
    for (size_t i = 0; i < vCandidates.size(); ++i) {
        const QColor& colour = vCandidates[i];
        const std::array<double, 3> e{double(ground.red() - colour.red()), double(ground.green() - colour.green()),
                                      double(ground.blue() - colour.blue())};
        // The dot product over the lengths is the cosine of the angle between the two changes, so
        // faint text scores like solid text. Half-inked red on white, (0, 127, 127), gives 1
        // against red but about 0.82 against black.
        const double dot = change[0] * e[0] + change[1] * e[1] + change[2] * e[2];
        const double norms = std::sqrt(change[0] * change[0] + change[1] * change[1] + change[2] * change[2]) *
                             std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        // A candidate equal to the ground has no direction and a zero length, so it is passed over
        // before the division.
        if (norms > 0 && dot / norms > bestCosine) {
            bestCosine = dot / norms;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// An entry's name may sit on the action itself or, for a submenu, on the menu it opens, so both
// are tried; "tstInvoice" is looked up as "_tstInvoiceMnu". Only this menu's own entries are
// searched, not those of nested submenus. Gives null when nothing matches.
QAction* EntryAction(QMenu* vMenu, const std::string& vSeedName) {
    for (QAction* action : vMenu->actions())
        if (action->objectName() == QString::fromStdString("_" + vSeedName + "Mnu") ||
            (action->menu() && action->menu()->objectName() == QString::fromStdString("_" + vSeedName + "Mnu")))
            return action;
    return nullptr;
}

// The popup open on the screen, as the user sees it.
QImage OpenPopup(QMenu* vMenu) {
    // Opening a popup this way returns at once, so the rounds of event processing that follow give
    // it time to be laid out and painted before it is grabbed. The picture has the menu's own
    // origin, the same one actionGeometry uses.
    vMenu->popup(QPoint(40, 40));
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    return vMenu->grab().toImage();
}

TEST_F(UsersRulesTest, TheOpenMenuDrawsEachEntryInItsColour) {
    // The value 2 in the stored rules reads back as gsAllow, so of the three sales entries that
    // are not submenus only the invoice is granted to this user.
    const Integer user = AddUser("مستخدم المبيعات", R"([{"Name":"tstInvoice","Security":2}])");
    ASSERT_NE(LogInManager(), nullptr);
    TUsersRulesForm* form = OpenEditor(user);
    form->Show();
    prmdbformtest::Drain();
    // This list and the names below go by the same index: DrawnColour returns a position in the
    // first, and the checks compare the words at that position in the second. Reordering one means
    // reordering the other and the numbers in the cases.
    const std::vector<QColor> colours{Qt::black, QColor(128, 0, 0), QColor(0, 128, 0), QColor(255, 0, 0)};
    const char* const names[] = {"black", "maroon", "green", "red"};
    QMenu* sales = form->Toolbar.MenuOf(form->SeedEntry("tstSalesMenu"));
    ASSERT_NE(sales, nullptr);
    const QImage image = OpenPopup(sales);
    kvtest::TempDir dir;
    vqetest::SavePicture(image, dir, "UsersRules-popup.png");
    struct TCase {
        const char* Seed;
        int Colour; // of colours
    } cases[] = {
        {"tstInvoice", 2},      // allowed to the edited user
        {"tstRefund", 3},       // not allowed
        {"tstSetup", 1},        // administrators only
        {"tstSalesReports", 0}, // a submenu
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Seed);
        QAction* action = EntryAction(sales, c.Seed);
        ASSERT_NE(action, nullptr);
        const int drawn = DrawnColour(image, sales->actionGeometry(action), colours);
        // Fatal because -1 would be used as an index into names on the next line.
        ASSERT_GE(drawn, 0) << "no text drawn";
        EXPECT_STREQ(names[drawn], names[c.Colour]);
    }
    // Closed before the nested popup is opened by itself, so that one popup is on the screen at a
    // time.
    sales->hide();

    // The submenu's own popup: an entry open to everybody is black.
    QAction* reports = EntryAction(sales, "tstSalesReports");
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(reports->menu(), nullptr);
    const QImage nested = OpenPopup(reports->menu());
    QAction* daily = EntryAction(reports->menu(), "tstDaily");
    ASSERT_NE(daily, nullptr);
    const int drawn = DrawnColour(nested, reports->menu()->actionGeometry(daily), colours);
    ASSERT_GE(drawn, 0);
    EXPECT_STREQ(names[drawn], "black");
    reports->menu()->hide();

    // A grant changed in the editor redraws the popup: refused now, red.
    form->Grants()->SetSecurity("tstInvoice", gsDeny);
    // The menu is asked for again instead of reusing the earlier pointer, so the check holds
    // whether the change recoloured the menu or rebuilt it. The entry's action is looked up again
    // for the same reason.
    sales = form->Toolbar.MenuOf(form->SeedEntry("tstSalesMenu"));
    ASSERT_NE(sales, nullptr);
    const QImage again = OpenPopup(sales);
    QAction* invoice = EntryAction(sales, "tstInvoice");
    ASSERT_NE(invoice, nullptr);
    const int now = DrawnColour(again, sales->actionGeometry(invoice), colours);
    ASSERT_GE(now, 0);
    EXPECT_STREQ(names[now], "red");
    sales->hide();
}

// LimitToGrantor works on three sets and changes the first in place. A name the grantor holds
// keeps its edited value; another name goes back to its stored value, or is removed if nothing was
// stored. No database or login takes part here.
TEST_F(UsersRulesTest, AGrantorWhoIsNoAdministratorChangesOnlyWhatHeHolds) {
    auto grantor = rtl::New<TGrants>();
    grantor->SetSecurity("tstInvoice", gsAllow);
    // Rights are held name by name, so the grantor has this one as an entry of its own next to the
    // plain invoice.
    grantor->SetSecurity("tstInvoice.Delete", gsAllow);

    auto stored = rtl::New<TGrants>();
    stored->SetSecurity("tstRefund", gsAllow); // given by an administrator before
    stored->SetSecurity("tstSetupLog", gsDeny);

    auto edited = rtl::New<TGrants>();
    edited->SetSecurity("tstInvoice", gsAllow);       // his own: kept
    // Withdrawing a right he holds is as much his to do as granting it, and the entry stays in the
    // set with gsNone instead of disappearing.
    edited->SetSecurity("tstInvoice.Delete", gsNone); // his own: kept
    edited->SetSecurity("tstRefund", gsDeny);         // not his: restored
    edited->SetSecurity("tstSetupLog", gsAllow);      // not his: restored
    edited->SetSecurity("Supervisor", gsAllow);       // not his, never stored: left out

    UsersRules::LimitToGrantor(*edited, *stored, *grantor);
    // Security is compared only where an item is found, so the value given for the absent
    // "Supervisor" plays no part.
    struct TCase {
        const char* Name;
        bool Present;
        TGrantSecurity Security;
    } cases[] = {
        {"tstInvoice", true, gsAllow}, {"tstInvoice.Delete", true, gsNone}, {"tstRefund", true, gsAllow},
        {"tstSetupLog", true, gsDeny}, {"Supervisor", false, gsDeny},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGrantItem* item = edited->Find(c.Name);
        // Checks presence in both directions: a missing item that should be there fails, and so
        // does a leftover that should have been removed.
        ASSERT_EQ(item != nullptr, c.Present);
        if (item != nullptr) {
            EXPECT_EQ(item->Security(), c.Security);
        }
    }
}

TEST_F(UsersRulesTest, ADelegatedGrantorsSaveKeepsWhatHeDoesNotHoldEvenPastTheScreen) {
    // The clerk holds the invoice right and the right to the rules editor, but neither the refund
    // nor "Supervisor". That makes one change of his allowed and two not.
    const Integer clerk =
        AddUser("clerk", R"([{"Name":"tstInvoice","Security":2},{"Name":"UsersRules","Security":2}])");
    const Integer target = AddUser("target", R"([{"Name":"tstRefund","Security":2}])");
    TvqeSession* session = LogIn("clerk");
    ASSERT_NE(session, nullptr);
    // The limit concerns grantors who are not administrators, so the test would show nothing if
    // this login were one.
    ASSERT_FALSE(session->GetUserGrants()->IsAdmin());
    ASSERT_EQ(session->UserID(), clerk);

    auto grants = rtl::New<TvqeGrants>(session);
    // Choosing the id loads the target's stored rules, so the changes that follow are made on top
    // of the refund grant already there.
    grants->SetID(target);
    // What a forged screen would write: rights the clerk does not hold.
    grants->SetSecurity("tstInvoice", gsAllow);
    grants->SetSecurity("tstRefund", gsDeny);
    grants->SetSecurity("Supervisor", gsAllow);
    // Called directly, with no form involved, so whatever keeps the rights apart here has to
    // happen in the save itself. The last argument is the grantor's own set, against which the
    // changes are measured.
    UsersRules::SaveGrants(*session, {grants.get()}, *session->GetUserGrants());

    // A second object reads the target's rules afresh; the first still carries the values set by
    // hand and would say nothing about what was stored.
    auto saved = rtl::New<TvqeGrants>(session);
    saved->SetID(target);
    EXPECT_EQ(saved->GetSecurity("tstInvoice"), gsAllow) << "his own right is handed out";
    EXPECT_EQ(saved->GetSecurity("tstRefund"), gsAllow) << "the administrator's grant stays";
    // Looks for the entry itself and not its value, since a refused right and an unwritten one
    // should not be confused here.
    EXPECT_EQ(saved->Find("Supervisor"), nullptr) << "what he does not hold is never written";
    EXPECT_EQ(Rules(target).front(), '[') << "stored as JSON";
}

TEST_F(UsersRulesTest, EveryUserShownIsSavedInOneTransactionAndAFailureSavesNone) {
    const Integer first = AddUser("first", R"([{"Name":"tstRefund","Security":2}])");
    const Integer second = AddUser("second");
    ASSERT_NE(LogInManager(), nullptr);
    TvqeSession* session = vqeSession();

    auto a = rtl::New<TvqeGrants>(session);
    a->SetID(first);
    a->SetSecurity("tstInvoice", gsAllow);
    auto b = rtl::New<TvqeGrants>(session);
    b->SetID(second);
    b->SetSecurity("tstRefund", gsAllow);

    // The trigger refuses the second user's row alone. The first user's update gets through and is
    // undone only if both belong to the same transaction; a trigger that refused every row could
    // not show that.
    Run("create function tst_refuse() returns trigger language plpgsql as $$ begin "
        "if new.\"ElmID\" = " +
        std::to_string(second) +
        " then raise exception 'refused by the test'; end if; "
        "return new; end $$");
    Run("create trigger tst_refuse before update on \"Users\" for each row execute function tst_refuse()");
    // The text is taken before the attempt, so the comparison afterwards covers the first user's
    // whole set of rules and not just the added name.
    const std::string before = Rules(first);
    EXPECT_THROW(UsersRules::SaveGrants(*session, {a.get(), b.get()}, *session->GetUserGrants()), std::exception);
    EXPECT_EQ(Rules(first), before) << "the first user's save went back with the second's failure";

    // With the obstacle gone, the same two objects are saved again, which also shows that the
    // failed attempt did not cost them their changes.
    Run("drop trigger tst_refuse on \"Users\"");
    // Puts an item of the "Privileges" group into the cache first. Without it the loop below could
    // pass simply because there was nothing to clear.
    ASSERT_NE(TvqeReportsCacheItem::Ensure("Privileges"), nullptr);
    UsersRules::SaveGrants(*session, {a.get(), b.get()}, *session->GetUserGrants());
    EXPECT_NE(Rules(first).find("tstInvoice"), std::string::npos);
    EXPECT_NE(Rules(second).find("tstRefund"), std::string::npos);
    // Any surviving item of the group would mean that later reads could still be answered with
    // privileges from before the save.
    for (Integer i = 0; i < Integer(prmEngines::prmCaches()->Count()); ++i)
        EXPECT_NE(prmEngines::prmCaches()->Items(i)->Group(), "Privileges") << "the privileges are read again";
}

// The names of a rights grid's rows, in order.
std::vector<std::string> RowNames(const TCustomPermissionsGrid& vGrid) {
    // The position in the result equals the row number in the grid, and one test relies on this to
    // turn a found name back into a row.
    std::vector<std::string> names;
    for (Integer row = 0; row < vGrid.RowCount(); ++row)
        names.push_back(vGrid.NameCol->ReadRowValue<std::string>(row));
    return names;
}

TEST_F(UsersRulesTest, ARightOnlyTheMenuEntriesNameListsTheSessionsEntriesThatAskItToo) {
    const Integer clerk = AddUser("clerk", "");
    ASSERT_NE(LogInManager(), nullptr);
    TvqeSession* session = vqeSession();
    ASSERT_NE(session->Capsules(), nullptr);
    // One entry of the process and one the session made (as a document
    // kind's), both asking a right no module registered.
    Seeds.Invoice->SetPrivilege("tstCounters");
    // This seed goes into the session's list and not the process's, so TTestSeeds knows nothing of
    // it and does not remove it.
    TSeedItem* kind = TSeedItem::Create<TProcSeed>(session->Capsules(), "_tstCounterKind7");
    kind->SetCaption("فاتورة الكاونتر");
    kind->SetSecurityLevel(slUser);
    kind->SetPrivilege("tstCounters");
    // A guard instead of a plain call at the end, because a fatal assertion leaves the test body
    // early and the seed would then stay in the session's list.
    struct TRemoveKind {
        TSeedItems& Seeds;
        TSeedItem* Kind;
        ~TRemoveKind() { (void)Seeds.Remove(Kind); }
    } removeKind{*session->Capsules(), kind};

    TUsersRulesForm* form = OpenEditor(clerk);
    const std::vector<std::string> rights = RowNames(form->PrivilegesGrid);
    const auto right = std::find(rights.begin(), rights.end(), "tstCounters");
    // Fatal, since the distance from the beginning is used as a row number just below, and for a
    // missing name it would point one past the last row.
    ASSERT_NE(right, rights.end()) << "the session offers the right the entries ask";
    // The handler is called directly with the row, standing in for a user moving to it, and it
    // fills the second grid with the entries that ask for the chosen right.
    form->PrivilegesGridRowChanged(Integer(right - rights.begin()));

    const std::vector<std::string> entries = RowNames(form->PermissionsGrid);
    for (const char* name : {"tstInvoice", "_tstCounterKind7"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << ::testing::PrintToString(entries);
    }
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "tstRefund"), entries.end()) << "asks no such right";
    Seeds.Invoice->SetPrivilege("");
}

TEST_F(UsersRulesTest, TheEditorSelectsTheAskedUserNeverListsTheLoggedInOneAndSavesAllShownOnClose) {
    // The two users hold different rights, so a menu colour or a saved text can be traced to the
    // right one of them.
    const Integer first = AddUser("first", R"([{"Name":"tstAbout","Security":2}])");
    const Integer second = AddUser("second", R"([{"Name":"tstRefund","Security":2}])");
    ASSERT_NE(LogInManager(), nullptr);
    TvqeSession* session = vqeSession();

    TUsersRulesForm* form = OpenEditor(second);
    EXPECT_EQ(form->Caption(), "صلاحيات المستخدمين");
    EXPECT_EQ(form->ID(), second);
    EXPECT_EQ(form->UserLbl.Caption(), "second");
    // The list items carry user ids as tags, so the search is by id and -1 means not listed.
    EXPECT_EQ(form->UsersListBox.Items()->IndexOfTag(session->UserID()), -1) << "the logged-in user is hidden";
    EXPECT_FALSE(form->CancelBtn.Visible());

    // The menu: the offered seeds, coloured for the edited user.
    ASSERT_NE(form->SeedEntry("tstRefund"), nullptr);
    EXPECT_EQ(form->SeedEntry("tstHidden"), nullptr) << "an internal seed is not offered";
    // The second user has the refund and not the invoice, hence 32768 (green) for one and 255
    // (red) for the other. The setup entry and the submenu get their colours from their level.
    EXPECT_EQ(form->SeedEntry("tstRefund")->FontColor(), TColor(32768));
    EXPECT_EQ(form->SeedEntry("tstInvoice")->FontColor(), TColor(255));
    EXPECT_EQ(form->SeedEntry("tstSetup")->FontColor(), TColor(128));
    EXPECT_EQ(form->SeedEntry("tstSalesMenu")->FontColor(), TColor(0));
    // The entries form the same tree as the seeds: the parent named in the seed becomes the parent
    // entry.
    EXPECT_EQ(form->SeedEntry("tstInvoice")->Parent(), form->SeedEntry("tstSalesMenu"));

    // A change recolours the menu; the same user again changes nothing.
    form->Grants()->SetSecurity("tstInvoice", gsAllow);
    // The edit reaches the entry at once, with no save and no reselection of the user in between.
    EXPECT_EQ(form->SeedEntry("tstInvoice")->FontColor(), TColor(32768));
    form->SetID(second);
    // Zero names no user, so the editor stays on the one it has and does not end up with none.
    form->SetID(0);
    EXPECT_EQ(form->ID(), second);

    form->SetID(first); // shown, not changed: saved too
    // Clicking an entry selects its rule, and the label then shows the seed's caption, not its
    // name.
    form->OnSeedClick(form->SeedEntry("tstRefund"));
    EXPECT_EQ(form->SelectedRuleLbl.Caption(), "مرتجع");

    // Changed behind the editor's back: the shown rules are written over it.
    Run("update \"Users\" set \"UsrRules\" = '' where \"ElmID\" = " + std::to_string(first));
    // Asking to close is what saves: it returns true once the rules of both shown users are
    // written, and Saved then reports it.
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_TRUE(form->Saved());
    EXPECT_NE(Rules(second).find("tstInvoice"), std::string::npos);
    // Its rules were emptied in the table just before, so this name can only have come from the
    // copy the editor loaded when the user was shown.
    EXPECT_NE(Rules(first).find("tstAbout"), std::string::npos) << "shown, unchanged, and saved";
}

TEST_F(UsersRulesTest, FromTheMenuTheFirstUserIsEditedAndTheSearchEditFindsTheNextMatch) {
    // The names are chosen so that "sales" matches the first and third users and skips the one
    // between. A search that merely stepped to the next row would land on the wrong user.
    const Integer first = AddUser("ali.sales");
    const Integer second = AddUser("omar.stock");
    const Integer third = AddUser("sami.sales");
    ASSERT_NE(LogInManager(), nullptr);
    TUsersRulesForm* form = OpenEditor();
    // The selection in the list and the user being edited are held separately, so both are
    // compared; the item's tag is the user's id.
    const TprmListItem* selected = form->UsersListBox.Selected();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(form->ID(), selected->Tag()) << "the first user of the list";
    EXPECT_EQ(form->ID(), first);

    form->FindEdit.SetText("sales");
    // The user already being edited matches, so typing does not move on from him; that takes the
    // Enter key.
    EXPECT_EQ(form->ID(), first);
    // 13 is the key code of Enter. The variable is set again before the second press, so the test
    // does not depend on what the handler leaves in it.
    Word enter = 13;
    form->FindEditKeyDown(enter);
    EXPECT_EQ(form->ID(), third) << "Enter: the next match";
    enter = 13;
    form->FindEditKeyDown(enter);
    EXPECT_EQ(form->ID(), first) << "after the last match, the first again";
    form->FindEdit.SetText("omar");
    // A new text that the current user does not match moves the editor straight away, without
    // Enter.
    EXPECT_EQ(form->ID(), second);
}

TEST_F(UsersRulesTest, AFailedSaveSaysWhyAndKeepsTheEditorOpen) {
    const Integer user = AddUser("first");
    ASSERT_NE(LogInManager(), nullptr);
    TUsersRulesForm* form = OpenEditor(user);
    ASSERT_EQ(form->ID(), user);
    form->Grants()->SetSecurity("tstInvoice", gsAllow);
    // Refuses any update of the table, so whichever row the editor writes, the save fails.
    Run("create function tst_refuse() returns trigger language plpgsql as $$ begin "
        "raise exception 'refused by the test'; end $$");
    Run("create trigger tst_refuse before update on \"Users\" for each row execute function tst_refuse()");
    // Opening the editor may already have shown messages, so the failure is recognised by the
    // count growing beyond this number.
    const size_t shown = Boxes.Boxer->Messages.size();
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_FALSE(form->Saved());
    ASSERT_GT(Boxes.Boxer->Messages.size(), shown);
    // The database's own reason must reach the user, not just a general notice that saving failed.
    EXPECT_NE(Boxes.Boxer->Messages.back().find("refused by the test"), std::string::npos);
    Run("drop trigger tst_refuse on \"Users\"");
    // The same form is asked again without repeating the edit, so the grant found in the table
    // afterwards must have survived the failed save inside the editor.
    EXPECT_TRUE(form->CloseQuery()) << "the edits are still there to save";
    EXPECT_NE(Rules(user).find("tstInvoice"), std::string::npos);
}

TEST_F(UsersRulesTest, TheEditorShowsLeftToRightAndRightToLeft) {
    const Integer user = AddUser("أحمد المحاسب", R"([{"Name":"tstInvoice","Security":2}])");
    (void)AddUser("سارة");
    ASSERT_NE(LogInManager(), nullptr);
    kvtest::TempDir dir;
    // Each pass builds its own editor after the direction is set and frees it before the next, so
    // the layout measured comes from opening in that direction.
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Application()->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TUsersRulesForm* form = OpenEditor(user);
        // A rule is selected before the form is shown, so the picture includes the part of the
        // editor that deals with a selected entry.
        form->OnSeedClick(form->SeedEntry("tstInvoice"));
        form->Show();
        prmdbformtest::Drain();
        // The list's left edge is compared with the middle of the form: left to right it must not
        // lie beyond it, and right to left it must. The result has to equal rtl in both passes.
        EXPECT_EQ(form->UsersListBox.Left() > form->ClientWidth() / 2, rtl) << "the users list on the reading side";
        vqetest::SavePicture(form->Widget()->grab().toImage(), dir,
                             std::string("UsersRules-") + (rtl ? "rtl" : "ltr") + ".png");
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

} // namespace
