// An account's memberships dialog on a firm database of the test
// PostgreSQL: the point data, the history newest first, the links the
// accounts card's privileges give, and its picture in both directions.
#include "modules/accounting/dialogs/vqaAccMemberships.h"

#include "modules/accounting/dialogs/vqaViewMemberships.h"

#include "modules/accounting/tests/vqaAddNewTesting.h"
#include "modules/accounting/tests/vqaMembershipsTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/grids/prmColumns.h"

#include "platform/rtl/rtlCurrency.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqatest::cMsNewest;
using vqatest::cMsOldest;
using vqatest::Money;
using vqatest::TMembershipsTest;

// Seeds nothing of its own, so the rows the tests expect, those of account 42 included, must
// already be in place when TMembershipsTest's setup ends.
class vqaAccMembershipsTest : public TMembershipsTest {
protected:
    // The captions of the form's side links and labels, in order.
    static std::vector<std::string> LinkCaptions(TprmExForm& vForm) {
        std::vector<std::string> captions;
        // Label captions go in brackets so a heading can't be mistaken for a link with the same
        // text; a label with no caption gives "[]". Controls of other kinds are skipped.
        for (TControl* control : vForm.Links()) {
            if (auto* link = dynamic_cast<TToolLink*>(control))
                captions.push_back(link->Caption());
            else if (auto* label = dynamic_cast<TTBXLabel*>(control))
                captions.push_back("[" + label->Caption() + "]");
        }
        return captions;
    }
};

TEST_F(vqaAccMembershipsTest, TheHistoryShowsTheNewestRowFirstWithThePointData) {
    auto* form = TprmForm::CreateAs<TvqaAccMembershipsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // The account has to be set before Reload, because the values checked below are those Reload
    // brings in for it.
    form->FAcc = 42;
    form->Reload();
    EXPECT_EQ(form->MembershipsEdit.Data(), 3);
    EXPECT_EQ(form->PntCreditEdit.AsCurrency(), Money("250"));
    EXPECT_EQ(form->PntBalanceEdit.AsCurrency(), Money("250"));
    ASSERT_EQ(form->AcmpGrid.RowCount(), 2);
    EXPECT_EQ(form->AcmpGrid.Columns()->GetRowsTag(0), cMsNewest);
    EXPECT_EQ(form->AcmpGrid.Columns()->GetRowsTag(1), cMsOldest);
    // Read before SetActiveRow below, so it shows the row the form chose by itself and not one the
    // test selected.
    EXPECT_EQ(form->CurrentRow(), cMsNewest) << "the newest is current";
    form->AcmpGrid.SetActiveRow(0);
    EXPECT_EQ(form->NameCol->AsString(), "العضوية الذهبية لكبار العملاء");
    // The sign runs opposite to the balance: a row that earned 250 more than it spent shows -250,
    // while the balance edit above shows 250.
    EXPECT_EQ(form->PointsCol->AsCurrency(), Money("-250")) << "spent less earned";
    EXPECT_NE(form->CreateDateCol->ActiveDisplayText().find("2026-02-10 09:30:15"), std::string::npos)
        << form->CreateDateCol->ActiveDisplayText();
}

TEST_F(vqaAccMembershipsTest, AccountZeroShowsNothingAndTheLinksFollowThePrivileges) {
    // No dialog handler is set up for this call: account zero has to return at once, and the form
    // count below confirms that no form is left behind.
    EXPECT_FALSE(vqaAccMemberships::DoViewAccMemberships(0));
    EXPECT_EQ(Application()->FormCount(), 0);
    std::vector<std::string> links;
    // The handler is set up before the call that shows the dialog, and copies the captions out
    // because the form is closed by the time they are compared.
    vqetest::OnDialog<TvqaAccMembershipsForm>([&](TvqaAccMembershipsForm& Form) {
        links = LinkCaptions(Form);
        Form.Close();
    });
    EXPECT_FALSE(vqaAccMemberships::DoViewAccMemberships(42));
    const std::vector<std::string> expected{"[أدوات]", "تغيير العضويه", "تعديل النقاط", "[]", "تعديل"};
    // Guards the iterator arithmetic below: with fewer than five captions, end() minus five would
    // point before the start of the vector.
    ASSERT_GE(links.size(), expected.size());
    // Only the last five captions are compared, so links inherited from the base form may change
    // in number without breaking the test.
    EXPECT_EQ(std::vector<std::string>(links.end() - static_cast<std::ptrdiff_t>(expected.size()), links.end()),
              expected)
        << "after the inherited links";
}

TEST_F(vqaAccMembershipsTest, TheListOfMembershipsShowsEachWithItsOrderAndPoints) {
    auto* form = TprmForm::CreateAs<TvqaViewMembershipsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData();
    // Stops the test here on a wrong count, since the loop below activates rows 0 to 2 without
    // checking.
    ASSERT_EQ(form->AcmpGrid.RowCount(), 3);
    std::vector<std::string> rows;
    for (Integer row = 0; row < 3; ++row) {
        form->AcmpGrid.SetActiveRow(row);
        // Joins record ID, order, code, name and points, so "7:3:D:ماسية:1000" is membership 7,
        // third in order, code D, 1000 points.
        rows.push_back(std::to_string(form->AcmpGrid.Columns()->GetRowsTag(row)) + ":" +
                       std::to_string(form->IndexCol->AsInteger()) + ":" + form->CodeCol->AsString() + ":" +
                       form->NameCol->AsString() + ":" + rtl::CurrToStr(form->PointsCol->AsCurrency()));
    }
    // Sorted as text so that the order of the grid's rows plays no part in the check.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"1:1:S:فضية:100", "3:2:G:العضوية الذهبية لكبار العملاء:500",
                                              "7:3:D:ماسية:1000"}));
}

TEST_F(vqaAccMembershipsTest, TheDialogIsPicturedInBothReadingDirections) {
    kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Must be in place before the dialog is created and outlive it: its destructor ends the
        // language store and resets the application's language, so each pass starts anew.
        const vqatest::TDialogLanguage store(language);
        const bool rtl = std::string(language) == "Arabic";
        vqetest::OnDialog<TvqaAccMembershipsForm>([&](TvqaAccMembershipsForm& Form) {
            EXPECT_EQ(Form.BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
            prmdbformtest::Drain();
            // The direction is part of the file name, so the second pass doesn't overwrite the
            // picture of the first in the shared folder.
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures,
                                 std::string("ledger-accmemberships-") + (rtl ? "rtl" : "ltr") + ".png");
            vqetest::ExpectShownCaption(Form);
            Form.Close();
        });
        EXPECT_FALSE(vqaAccMemberships::DoViewAccMemberships(42));
        prmdbformtest::Drain();
    }
}

} // namespace
