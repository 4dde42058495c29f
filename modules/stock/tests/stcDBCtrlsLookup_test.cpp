// The modal material look-up window: opened over the session's transaction,
// driven the way a user drives it (typing words, moving to a row, Enter,
// Escape) while its modal loop runs, and what the call hands back.
#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/stock/tests/stcMaterialsFirm.h"

#include "core/users/vqBrowsers.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A book of drinks with three teas under it (two green), a coffee, and a
// material of another department's book that the extra condition leaves out.
// Ids near the top of the 32-bit range, as the call hands them back as such.
class TstcMatLookupTest : public stctest::TstcMaterialsFirmTest {
public:
    void BeforeLogIn() override {
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\", \"ElmIsBook\") values "
            "(2147470100, 'مشروبات', '1', 0, true), "
            "(2147470101, 'شاي أخضر بالنعناع', '101', 2147470100, false), "
            "(2147470102, 'شاي أخضر ياباني', '102', 2147470100, false), "
            "(2147470103, 'شاي أسود O''Brien', '103', 2147470100, false), "
            "(2147470104, 'قهوة عربية', '104', 2147470100, false), "
            "(2147470105, 'شاي مخزن قديم', '105', 0, false)");
    }
};

// What the window listed: the rows' ids, their "code – name" texts and their books.
struct TstcMatLookupSeen {
    bool Shown = false;
    std::vector<Int64> Ids;
    std::vector<std::string> Names;
    std::vector<std::string> Parents;
    std::string FoundFor;
};

// One look-up as a user does it: what he types (nothing: the first list),
// the material he moves to (0: none) and how he closes the window.
struct TstcMatLookupCase {
    std::string Trace;
    std::string Typed;
    Int64 Pick;
    enum { Enter, Escape, OkButton, CancelButton } Close;
    std::vector<Int64> Listed;
    bool Result;
    Integer ID;
    std::string Text;
};

std::vector<Int64> stcMatLookupSorted(std::vector<Int64> vIds) {
    std::sort(vIds.begin(), vIds.end());
    return vIds;
}

// The look-up window shown modally now, or nullptr.
TvqLookupFrom* stcMatLookupShown() {
    if (auto* form = dynamic_cast<TvqLookupFrom*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget())))
        return form->Modal() ? form : nullptr;
    return nullptr;
}

// No search pending and the last fetch handed over all its rows.
bool stcMatLookupSettled(TvqLookupFrom& vForm) {
    return !vForm.Timer()->Enabled() && (vForm.BrowseThread() == nullptr || vForm.BrowseThread()->Finished());
}

// Calls vStep from the event loop every few milliseconds until it answers
// true. A window that never shows, or a list that never settles, fails the
// test within the deadline and the modal windows are cancelled, so a broken
// look-up cannot hang the run.
void stcMatLookupPoll(std::function<bool()> vStep, int vDeadlineMs = 30000) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [tick, clock, vStep, vDeadlineMs] {
        if (vStep()) {
            *tick = nullptr; // breaks the cycle once done
            return;
        }
        if (clock->elapsed() > vDeadlineMs) {
            ADD_FAILURE() << "the look-up window was not shown or its list did not settle in time";
            for (int i = Application()->FormCount() - 1; i >= 0; --i)
                if (TCustomForm* shown = Application()->Forms(i); shown->Visible() && shown->Modal())
                    shown->SetModalResult(mrCancel);
            *tick = nullptr;
            return;
        }
        QTimer::singleShot(10, QCoreApplication::instance(), [tick] {
            if (*tick) (*tick)();
        });
    };
    QTimer::singleShot(0, QCoreApplication::instance(), [tick] {
        if (*tick) (*tick)();
    });
}

// Drives the window through one case once the modal call shows it: the
// first list, then the typed words after the search pause, then the pick
// and the close.
void stcMatLookupDrive(const TstcMatLookupCase& vCase, TstcMatLookupSeen& vSeen) {
    auto typed = std::make_shared<bool>(vCase.Typed.empty());
    stcMatLookupPoll([&vCase, &vSeen, typed] {
        TvqLookupFrom* form = stcMatLookupShown();
        if (form == nullptr || !stcMatLookupSettled(*form)) return false;
        if (!*typed) {
            *typed = true;
            form->FindEdit()->SetText(vCase.Typed); // as typed: the search starts after the pause
            return false;
        }
        vSeen.Shown = true;
        vSeen.FoundFor = form->FindText();
        TvqBrowseGrid& grid = *form->Grid();
        for (Integer row = 0; row < grid.RowCount(); ++row) {
            vSeen.Ids.push_back(grid.Columns()->GetRowsTag(row));
            vSeen.Names.push_back(form->NameCol()->GetText(row));
            vSeen.Parents.push_back(form->ParentCol()->GetText(row));
        }
        for (Integer row = 0; vCase.Pick != 0 && row < grid.RowCount(); ++row)
            if (grid.Columns()->GetRowsTag(row) == vCase.Pick) grid.SetCurRow(row);
        Word key = 0;
        switch (vCase.Close) {
        case TstcMatLookupCase::Enter:
            key = tkKeys::VkReturn;
            form->KeyDown(key, {});
            break;
        case TstcMatLookupCase::Escape:
            key = tkKeys::VkEscape;
            form->KeyDown(key, {});
            break;
        case TstcMatLookupCase::OkButton:
            form->SetModalResult(mrOk);
            break;
        case TstcMatLookupCase::CancelButton:
            form->SetModalResult(mrCancel);
            break;
        }
        return true;
    });
}

const std::vector<Int64> stcAllNotBooks = {2147470105, 2147470103, 2147470101, 2147470102, 2147470104, 4, 3};

TEST_F(TstcMatLookupTest, TheWindowListsTheMatchingMaterialsAndGivesBackOnlyTheOnePicked) {
    // The extra condition leaves books, or everything but the drinks, out.
    const std::string notBooks = "\"ElmIsBook\" = false";
    const std::string drinks = "\"ElmParent\" = 2147470100";
    struct TWhereCase {
        TstcMatLookupCase Case;
        std::string Where;
    };
    const TWhereCase cases[] = {
        {{"nothing typed: every material, a pick by Enter",
          "",
          3,
          TstcMatLookupCase::Enter,
          stcAllNotBooks,
          true,
          3,
          "03 \xE2\x80\x93 سكر"},
         notBooks},
        {{"two words, both required, the second of two picked",
          "أخضر شاي",
          2147470102,
          TstcMatLookupCase::OkButton,
          {2147470101, 2147470102},
          true,
          2147470102,
          "102 \xE2\x80\x93 شاي أخضر ياباني"},
         notBooks},
        {{"the code matches too", "104", 2147470104, TstcMatLookupCase::Enter, {2147470104}, true, 2147470104,
          "104 \xE2\x80\x93 قهوة عربية"},
         drinks},
        {{"a quote in the words finds the name holding it", "O'Brien", 2147470103, TstcMatLookupCase::Enter,
          {2147470103}, true, 2147470103, "103 \xE2\x80\x93 شاي أسود O'Brien"},
         drinks},
        {{"the extra condition holds: the old stock's tea is not a drink", "شاي", 0, TstcMatLookupCase::Escape,
          {2147470101, 2147470102, 2147470103}, false, 0, ""},
         drinks},
        {{"cancelled after a pick", "شاي", 2147470101, TstcMatLookupCase::CancelButton,
          {2147470105, 2147470103, 2147470101, 2147470102}, false, 0, ""},
         notBooks},
        {{"a wildcard in the words matches only itself", "%", 0, TstcMatLookupCase::Escape, {}, false, 0, ""},
         notBooks},
        {{"Enter on an empty list picks nothing", "لا يوجد", 0, TstcMatLookupCase::Enter, {}, false, 0, ""},
         notBooks},
    };
    for (const TWhereCase& w : cases) {
        const TstcMatLookupCase& c = w.Case;
        SCOPED_TRACE(c.Trace);
        TstcMatLookupSeen seen;
        stcMatLookupDrive(c, seen);
        Integer id = 77;
        std::string text = "stale";
        EXPECT_EQ(stcDBCtrls::MatLookup(id, text, w.Where), c.Result);
        EXPECT_TRUE(seen.Shown);
        EXPECT_EQ(seen.FoundFor, c.Typed);
        EXPECT_EQ(stcMatLookupSorted(seen.Ids), stcMatLookupSorted(c.Listed));
        EXPECT_EQ(id, c.ID);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window is gone";
        for (size_t i = 0; i < seen.Ids.size(); ++i)
            if (seen.Ids[i] > 2147470100 && seen.Ids[i] < 2147470105) {
                EXPECT_EQ(seen.Parents[i], "مشروبات") << seen.Ids[i] << ": its book's name";
            }
    }
}

TEST_F(TstcMatLookupTest, WithoutASessionNothingOpensAndNothingIsGiven) {
    prmEngines::Core()->Sessions()->Clear();
    Integer id = 77;
    std::string text = "stale";
    EXPECT_FALSE(stcDBCtrls::MatLookup(id, text));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
