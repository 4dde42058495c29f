// The rights grids: marks written into the edited user's grants, what a
// grantor may offer, the loaders' edge cases and pictures in both directions.

#include "framework/grids/prmPermissionGrids.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// Arabic titles and captions of the fixtures.
const std::string InvoicesTitle = "\xD8\xA7\xD9\x84\xD9\x81\xD9\x88\xD8\xA7\xD8\xAA\xD9\x8A\xD8\xB1"; // الفواتير
const std::string PrintTitle = "\xD8\xB7\xD8\xA8\xD8\xA7\xD8\xB9\xD8\xA9";                            // طباعة
const std::string DeleteTitle = "\xD8\xAD\xD8\xB0\xD9\x81";                                           // حذف
const std::string SalesTitle = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9\xD8\xA7\xD8\xAA"; // المبيعات
const std::string SeedCaption = "\xD9\x81\xD8\xA7\xD8\xAA\xD9\x88\xD8\xB1\xD8\xA9 "
                                "\xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9\xD8\xA7\xD8\xAA"; // فاتورة مبيعات

class TAdminGrants : public TGrants {
protected:
    bool DoGetIsAdmin() const override { return true; }
};

// The process-wide privileges of these tests, made once: the group
// "permInvoices" with Print and Delete, the group "permSales".
void RegisterPrivileges() {
    static const bool done = [] {
        TPrivilege::Create("permInvoices", {}, InvoicesTitle);
        TPrivilege::Create("Print", "permInvoices", PrintTitle);
        TPrivilege::Create("Delete", "permInvoices", DeleteTitle);
        TPrivilege::Create("permSales", {}, SalesTitle);
        return true;
    }();
    (void)done;
}

// A seed of the given level whose rights are those of "permInvoices".
TProcSeed* AddSeed(TSeedItems& Seeds, const std::string& Name, TSecurityLevel Level = slUser) {
    RegisterPrivileges();
    TProcSeed* seed = TSeedItem::Create<TProcSeed>(&Seeds, Name);
    seed->SetCaption(SeedCaption);
    seed->SetPrivilege("permInvoices");
    seed->SetSecurityLevel(Level);
    return seed;
}

template <typename G> std::unique_ptr<G> MakeGrid(bool RightToLeft = false) {
    tkForms::EnsureApplication();
    RegisterPrivileges();
    auto grid = rtl::New<G>();
    grid->SetBounds(0, 0, 420, 200);
    grid->SetRowHeight(22);
    if (RightToLeft) grid->SetBiDiMode(bdRightToLeft);
    return grid;
}

std::vector<std::string> Names(const TCustomPermissionsGrid& Grid) {
    std::vector<std::string> names;
    for (Integer row = 0; row < Grid.RowCount(); ++row)
        names.push_back(Grid.NameCol->ReadRowValue<std::string>(row));
    return names;
}

bool Lists(const TCustomPermissionsGrid& Grid, const std::string& Name) {
    const std::vector<std::string> names = Names(Grid);
    return std::find(names.begin(), names.end(), Name) != names.end();
}

// One seed's rows on a seed grid, offered by an admin grantor to a user who
// holds the rights Rights gives (freed in the order a screen frees them).
struct TSeedGrid {
    explicit TSeedGrid(const std::string& SeedName, bool RightToLeft = false,
                       const std::function<void(TGrants&)>& Rights = nullptr)
        : Seed(AddSeed(Seeds, SeedName)), Grid(MakeGrid<TSeedPermissionsGrid>(RightToLeft)) {
        if (Rights) Rights(User);
        Grid->SetAdminGrants(&Grantor);
        Grid->SetGrants(&User);
        Grid->LoadSeed(Seed);
    }
    TSeedItems Seeds;
    TSeedItem* Seed;
    TAdminGrants Grantor;
    TGrants User;
    std::unique_ptr<TSeedPermissionsGrid> Grid;
};

// A press and a release in the middle of a visible column's cell.
void ClickCell(TCustomPermissionsGrid& Grid, Integer Row, TprmCustomColumn* Column) {
    const TRect r = Grid.GetCellRect(Row, Column->VisibleIndex());
    const Integer x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    Grid.MouseDown(mbLeft, {ssLeft}, x, y);
    Grid.MouseUp(mbLeft, {}, x, y);
}

// The menu items the grid's context menu adds, as the holder hands them over.
struct TMenuRecord {
    std::string Name;
    std::string Caption;
    TNotifyEvent OnClick;
};

std::vector<TMenuRecord> BuildMenu(TCustomPermissionsGrid& Grid) {
    std::vector<TMenuRecord> items;
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
        items.push_back({Item->Name, Item->Caption, Item->OnClick});
    });
    Grid.BuildGridMenu();
    holder->SetOnAddMenuItem(nullptr);
    return items;
}
} // namespace

TEST(prmPermissionGrids, AllowOnADeniedRowClearsDenyAndUncheckingLeavesNone) {
    TSeedGrid fixture("SalesInvoice");
    TSeedPermissionsGrid* grid = fixture.Grid.get();
    TGrants& user = fixture.User;
    Integer notices = 0;
    user.SetOnChanged([&](TObject*) { ++notices; });
    ASSERT_EQ(Names(*grid), (std::vector<std::string>{"SalesInvoice", "SalesInvoice.Print", "SalesInvoice.Delete"}));
    EXPECT_EQ(grid->TitleCol->ReadRowValue<std::string>(0), SeedCaption);
    EXPECT_EQ(grid->TitleCol->ReadRowValue<std::string>(1), PrintTitle);
    // Nothing held: every row shows Deny.
    for (Integer row = 0; row < 3; ++row)
        EXPECT_EQ(grid->RowSecurity(row), gsDeny) << row;

    ClickCell(*grid, 1, grid->AllowCol);
    EXPECT_EQ(grid->RowSecurity(1), gsAllow);
    EXPECT_FALSE(grid->DeneyCol->ReadRowValue<bool>(1));
    EXPECT_EQ(user.Security("SalesInvoice.Print"), gsAllow);
    // Every listed name is written, in one change notice.
    ASSERT_NE(user.Find("SalesInvoice"), nullptr);
    EXPECT_EQ(user.Find("SalesInvoice")->Security(), gsDeny);
    EXPECT_EQ(notices, 1);

    ClickCell(*grid, 1, grid->AllowCol);
    EXPECT_EQ(grid->RowSecurity(1), gsNone);
    ASSERT_NE(user.Find("SalesInvoice.Print"), nullptr);
    EXPECT_EQ(user.Find("SalesInvoice.Print")->Security(), gsNone);

    // Deny again on an allowed row clears Allow.
    ClickCell(*grid, 2, grid->AllowCol);
    ClickCell(*grid, 2, grid->DeneyCol);
    EXPECT_EQ(grid->RowSecurity(2), gsDeny);
    EXPECT_FALSE(grid->AllowCol->ReadRowValue<bool>(2));
    EXPECT_EQ(user.Security("SalesInvoice.Delete"), gsDeny);
}

TEST(prmPermissionGrids, ATitleClickTogglesNothingAndNoKeyTypesIntoTheGrid) {
    TSeedGrid fixture("TitleSeed");
    TSeedPermissionsGrid* grid = fixture.Grid.get();
    TGrants& user = fixture.User;
    ClickCell(*grid, 1, grid->TitleCol);
    EXPECT_EQ(grid->RowSecurity(1), gsDeny);
    EXPECT_EQ(user.Find("TitleSeed.Print"), nullptr);
    // A press below the last row makes no row.
    grid->MouseDown(mbLeft, {ssLeft}, 30, 190);
    grid->MouseUp(mbLeft, {}, 30, 190);
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST(prmPermissionGrids, TheMenuSetsEveryListedRow) {
    TSeedGrid fixture("MenuSeed", false, [](TGrants& User) { User.SetSecurity("MenuSeed.Print", gsAllow); });
    TSeedPermissionsGrid* grid = fixture.Grid.get();
    TGrants& user = fixture.User;
    EXPECT_EQ(grid->RowSecurity(1), gsAllow);

    const std::vector<TMenuRecord> menu = BuildMenu(*grid);
    ASSERT_GE(menu.size(), 4u);
    EXPECT_EQ(menu[0].Name, "AllowAllMnu");
    EXPECT_EQ(menu[0].Caption, "\xD8\xB3\xD9\x85\xD8\xA7\xD8\xAD \xD8\xA7\xD9\x84\xD9\x83\xD9\x84"); // سماح الكل
    EXPECT_EQ(menu[1].Name, "DenyAllMnu");
    EXPECT_EQ(menu[2].Name, "ClearAllMnu");
    EXPECT_EQ(menu[2].Caption, "\xD9\x85\xD8\xB3\xD8\xAD \xD8\xA7\xD9\x84\xD9\x83\xD9\x84"); // مسح الكل
    EXPECT_EQ(menu[3].Caption, "-");

    menu[2].OnClick(nullptr); // مسح الكل
    for (const std::string& name : Names(*grid)) {
        SCOPED_TRACE(name);
        ASSERT_NE(user.Find(name), nullptr); // written, not removed
        EXPECT_EQ(user.Find(name)->Security(), gsNone);
    }
    for (Integer row = 0; row < grid->RowCount(); ++row)
        EXPECT_EQ(grid->RowSecurity(row), gsNone);
    menu[0].OnClick(nullptr); // سماح الكل
    EXPECT_EQ(user.Security("MenuSeed.Delete"), gsAllow);
    menu[1].OnClick(nullptr);
    EXPECT_EQ(user.Security("MenuSeed"), gsDeny);
    EXPECT_EQ(grid->RowSecurity(0), gsDeny);
}

TEST(prmPermissionGrids, RowSecurityFollowsTheMarks) {
    auto grid = MakeGrid<TUserPrivilegesGrid>();
    TAdminGrants grantor;
    grid->SetAdminGrants(&grantor);
    TCustomPrivileges list;
    list.CreateItems({"A", "B", "C"});
    grid->Load(&list);
    ASSERT_EQ(grid->RowCount(), 3);
    grid->BeginUpdate(); // no exclusivity inside an update
    grid->SetActiveRow(0);
    grid->AllowCol->SetAsBoolean(true);
    grid->DeneyCol->SetAsBoolean(true); // both set: Allow wins
    grid->SetActiveRow(1);
    grid->DeneyCol->SetAsBoolean(false);
    grid->EndUpdate();
    struct TCase {
        Integer Row;
        TGrantSecurity Security;
    } cases[] = {{0, gsAllow}, {1, gsNone}, {2, gsDeny}, {3, gsDeny}, {500, gsDeny}, {-1, gsDeny}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        EXPECT_EQ(grid->RowSecurity(c.Row), c.Security);
    }
    grid->SetActiveRow(0);
    EXPECT_EQ(grid->ActiveSecurity(), gsAllow);
}

TEST(prmPermissionGrids, GrantsShowTheUsersRightsAndTheSameObjectDoesNotRefresh) {
    auto grid = MakeGrid<TPrivilegesGrid>();
    TAdminGrants grantor;
    grid->SetAdminGrants(&grantor);
    ASSERT_TRUE(Lists(*grid, "permInvoices"));
    ASSERT_TRUE(Lists(*grid, "permSales"));
    EXPECT_FALSE(Lists(*grid, "Print")); // a member, not a group head
    const auto rowOf = [&](const std::string& Name) {
        const std::vector<std::string> names = Names(*grid);
        return static_cast<Integer>(std::find(names.begin(), names.end(), Name) - names.begin());
    };
    TGrants user;
    user.SetSecurity("permSales", gsAllow);
    user.SetSecurity("permInvoices", gsNone);
    grid->SetGrants(&user);
    EXPECT_EQ(grid->RowSecurity(rowOf("permSales")), gsAllow);
    EXPECT_EQ(grid->RowSecurity(rowOf("permInvoices")), gsNone);
    // A name the user does not hold shows Deny.
    TGrants other;
    grid->SetGrants(&other);
    EXPECT_EQ(grid->RowSecurity(rowOf("permSales")), gsDeny);
    // The same object again: the marks stay as they are.
    other.SetSecurity("permSales", gsAllow);
    grid->SetGrants(&other);
    EXPECT_EQ(grid->RowSecurity(rowOf("permSales")), gsDeny);
    // An admin user shows Allow on every row.
    TAdminGrants admin;
    grid->SetGrants(&admin);
    for (Integer row = 0; row < grid->RowCount(); ++row)
        EXPECT_EQ(grid->RowSecurity(row), gsAllow) << row;
}

TEST(prmPermissionGrids, LoadersThatFindNothingLeaveTheGridEmpty) {
    TSeedItems seeds;
    TSeedItem* open = AddSeed(seeds, "OpenSeed", slNone);
    TSeedItem* adminOnly = AddSeed(seeds, "AdminSeed", slAdmin);
    TSeedItem* seed = AddSeed(seeds, "UserSeed");
    auto grid = MakeGrid<TSeedPermissionsGrid>();
    TAdminGrants grantor;
    TGrants user;
    grid->SetAdminGrants(&grantor);
    // Before Grants is set: nothing, for either loader.
    grid->LoadSeed(seed);
    EXPECT_EQ(grid->RowCount(), 0);
    grid->LoadPrivilege("Print", seeds, nullptr);
    EXPECT_EQ(grid->RowCount(), 0);
    grid->SetGrants(&user);
    grid->LoadSeed(seed);
    ASSERT_EQ(grid->RowCount(), 3);
    struct TCase {
        const char* Name;
        std::function<void()> Load;
    } cases[] = {
        {"slNone seed", [&] { grid->LoadSeed(open); }},
        {"slAdmin seed", [&] { grid->LoadSeed(adminOnly); }},
        {"no seed", [&] { grid->LoadSeed(nullptr); }},
        {"unknown privilege", [&] { grid->LoadPrivilege("NoSuchRight", seeds, nullptr); }},
        {"privilege in another case", [&] { grid->LoadPrivilege("print", seeds, nullptr); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->LoadSeed(seed);
        c.Load();
        EXPECT_EQ(grid->RowCount(), 0);
    }
}

TEST(prmPermissionGrids, LoadPrivilegeListsOnePrivilegeAcrossTheAcceptedSeeds) {
    TSeedItems seeds;
    AddSeed(seeds, "Invoice1");
    AddSeed(seeds, "Invoice2");
    TSeedItem* own = AddSeed(seeds, "InvoicesHead");
    own->SetPrivilege("Print"); // its own privilege is the one asked for
    auto grid = MakeGrid<TSeedPermissionsGrid>();
    TAdminGrants grantor;
    TGrants user;
    user.SetSecurity("Invoice1.Print", gsAllow);
    grid->SetAdminGrants(&grantor);
    grid->SetGrants(&user);
    grid->LoadPrivilege("Print", seeds, [&](TSeedPermissionsGrid* Sender, TSeedItem* Seed) {
        EXPECT_EQ(Sender, grid.get());
        return Seed->Name() != "Invoice2";
    });
    ASSERT_EQ(Names(*grid), (std::vector<std::string>{"Invoice1.Print", "InvoicesHead"}));
    EXPECT_EQ(grid->TitleCol->ReadRowValue<std::string>(0), "[" + PrintTitle + "] " + SeedCaption);
    EXPECT_EQ(grid->TitleCol->ReadRowValue<std::string>(1), SeedCaption);
    EXPECT_EQ(grid->RowSecurity(0), gsAllow);
    EXPECT_EQ(grid->RowSecurity(1), gsDeny);
}

// The grantor may offer only what he holds: nothing he lacks is listed or written.
TEST(prmPermissionGrids, AGrantorOffersOnlyWhatHeHolds) {
    TSeedItems seeds;
    TSeedItem* seed = AddSeed(seeds, "GrantSeed");
    TGrants grantor;
    grantor.SetSecurity("GrantSeed", gsAllow);
    grantor.SetSecurity("GrantSeed.Print", gsAllow);
    grantor.SetSecurity("GrantSeed.Delete", gsNone);
    grantor.SetSecurity("permSales", gsAllow);
    TGrants user;
    user.SetSecurity("GrantSeed.Delete", gsAllow); // given by someone who could

    auto seedGrid = MakeGrid<TSeedPermissionsGrid>();
    seedGrid->SetAdminGrants(&grantor);
    seedGrid->SetGrants(&user);
    seedGrid->LoadSeed(seed);
    EXPECT_EQ(Names(*seedGrid), (std::vector<std::string>{"GrantSeed", "GrantSeed.Print"}));
    seedGrid->UpdateAllowDeny(TCustomPermissionsGrid::urAllow); // سماح الكل
    EXPECT_EQ(user.Security("GrantSeed"), gsAllow);
    EXPECT_EQ(user.Security("GrantSeed.Print"), gsAllow);
    seedGrid->UpdateAllowDeny(TCustomPermissionsGrid::urDeny);
    EXPECT_EQ(user.Security("GrantSeed.Delete"), gsAllow); // never touched

    // Without the seed itself the grantor cannot offer its row.
    TGrants noSeed;
    noSeed.SetSecurity("GrantSeed.Print", gsAllow);
    seedGrid->SetAdminGrants(&noSeed);
    seedGrid->LoadSeed(seed);
    EXPECT_EQ(Names(*seedGrid), (std::vector<std::string>{"GrantSeed.Print"}));

    auto groups = MakeGrid<TPrivilegesGrid>();
    EXPECT_EQ(groups->RowCount(), 0); // no grantor yet: nothing offered
    groups->SetAdminGrants(&grantor);
    EXPECT_EQ(Names(*groups), (std::vector<std::string>{"permSales"}));
    groups->SetGrants(&user);
    groups->UpdateAllowDeny(TCustomPermissionsGrid::urAllow);
    EXPECT_EQ(user.Security("permSales"), gsAllow);
    EXPECT_EQ(user.Find("permInvoices"), nullptr);

    auto listed = MakeGrid<TUserPrivilegesGrid>();
    TCustomPrivileges list;
    list.CreateItems({"permSales", "permInvoices"});
    listed->Load(&list);
    EXPECT_EQ(listed->RowCount(), 0);
    listed->SetAdminGrants(&grantor);
    listed->Load(&list);
    EXPECT_EQ(Names(*listed), (std::vector<std::string>{"permSales"}));

    // An admin grantor offers everything.
    TAdminGrants admin;
    groups->SetAdminGrants(&admin);
    EXPECT_TRUE(Lists(*groups, "permInvoices"));
    EXPECT_TRUE(Lists(*groups, "permSales"));
    listed->SetAdminGrants(&admin);
    listed->Load(&list);
    EXPECT_EQ(listed->RowCount(), 2);
}

TEST(prmPermissionGrids, ColumnsAndSettings) {
    auto grid = MakeGrid<TSeedPermissionsGrid>();
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_FALSE(grid->ShowFooter());
    EXPECT_FALSE(grid->ShowIndicator());
    EXPECT_FALSE(grid->AllowResize());
    EXPECT_EQ(grid->AllowCol->Name(), "AllowCol");
    EXPECT_EQ(grid->DeneyCol->Name(), "DenyCol");
    EXPECT_EQ(grid->DeneyCol->Sign(), sinClose);
    EXPECT_EQ(grid->AllowCol->Sign(), sinCheck);
    EXPECT_TRUE(grid->NameCol->Hidden());
    EXPECT_EQ(grid->TitleCol->Width(), 240);
    EXPECT_EQ(grid->TitleCol->Title(), "\xD8\xA7\xD9\x84\xD8\xB9\xD9\x86\xD9\x88\xD8\xA7\xD9\x86"); // العنوان
    EXPECT_EQ(grid->GetVisibleColumns().Count(), 3);
}

// The seed grid in both directions with Arabic titles; the images go to
// KV_GRID_IMAGES when it is set.
TEST(prmPermissionGrids, ImagesOfTheSeedGrid) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "rtl" : "ltr");
        const std::string name = rtl ? "PictureSeedR" : "PictureSeedL";
        TSeedGrid fixture(name, rtl, [&](TGrants& User) {
            User.SetSecurity(name + ".Print", gsAllow);
            User.SetSecurity(name + ".Delete", gsNone);
        });
        TSeedPermissionsGrid* grid = fixture.Grid.get();
        grid->SetCurRow(2);
        const QImage image = grid->Grab().convertToFormat(QImage::Format_RGB32);
        // The check columns lead: at the left edge, or at the right one right to left.
        const TRect allow = grid->GetCellRect(0, grid->AllowCol->VisibleIndex());
        const TRect title = grid->GetCellRect(0, grid->TitleCol->VisibleIndex());
        EXPECT_EQ(allow.Left > title.Left, rtl);
        // The seed row is light sky blue in its title cell.
        const TRect client = grid->ClientRectInWindow();
        const QRgb sky = image.pixel(client.Left + (title.Left + title.Right) / 2, client.Top + title.Top + 2);
        EXPECT_EQ(qRed(sky), 0x87);
        EXPECT_EQ(qGreen(sky), 0xCE);
        EXPECT_EQ(qBlue(sky), 0xFA);
        if (const char* folder = std::getenv("KV_GRID_IMAGES")) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(rtl ? "permissions-rtl.png" : "permissions-ltr.png")));
        }
    }
}
