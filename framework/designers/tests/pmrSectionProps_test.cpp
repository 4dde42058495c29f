// The section properties window: the list of sections depth first, the first
// one shown, another shown without writing the first, and every change
// written at once with the whole design grid repainted.

#include "framework/designers/pmrSectionProps.h"

#include "framework/designers/tests/pmrPropsTesting.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace {

// Each test drives one form over the fixture's report and compares the form's controls with the
// section objects behind them. The form is built on the first call of Form(), so whatever a test
// writes to the sections before that call is what the form reads when it opens. Writes made
// through the form are seen from two sides: the section's own getters, and the Updates list of the
// fixture's designer, where repaint requests collect. An empty list therefore stands for a form
// that has only read.
class pmrSectionPropsTest : public pmrPropsTesting::TPropsFixture {
protected:
    void TearDown() override {
        // The form was given a bare pointer to the report, so it has to go before the base fixture
        // is torn down.
        FForm.reset();
        TPropsFixture::TearDown();
    }
    TpmrSectionPropsForm& Form() {
        if (!FForm) {
            FForm = std::make_unique<TpmrSectionPropsForm>();
            FForm->SetReport(FReport.get());
        }
        return *FForm;
    }
    std::unique_ptr<TpmrSectionPropsForm> FForm;
};

TEST_F(pmrSectionPropsTest, OpeningListsEverySectionAndShowsTheFirst) {
    std::vector<std::string> expected;
    for (TpmrSection* section : Report().EnumSections())
        expected.push_back(section->Name());
    // Guards the comparison below: two empty or nearly empty lists would match without showing
    // anything about the order.
    ASSERT_GT(expected.size(), 3u);
    Form();
    std::vector<std::string> listed;
    for (Integer i = 0; i < Form().SectionsListBox.Count(); ++i)
        listed.push_back(Form().SectionsListBox.Items()->Items(i)->Name());
    EXPECT_EQ(listed, expected);
    TpmrSection* first = Report().EnumSections().front();
    EXPECT_EQ(Form().Section(), first);
    EXPECT_EQ(Form().SectionsListBox.ItemIndex(), 0);
    EXPECT_EQ(Form()._SectionLbl.Caption(), first->Caption());
    EXPECT_TRUE(Designer().Updates.empty());
}

TEST_F(pmrSectionPropsTest, ChoosingAnotherSectionShowsItWithoutWritingTheFirst) {
    TpmrSection* first = Report().EnumSections().front();
    TpmrSection* detail = Report().Detail;
    // Both sections get values of their own before the form opens, so a value carried over from
    // one to the other would show.
    first->SetRowHeight(18);
    first->SetFontName("Font Not Installed Anywhere");
    detail->SetRowHeight(44);
    detail->SetAppendDetailTotals(true);
    detail->SetEvenColor(clSilver);
    Form();
    EXPECT_EQ(Form().RowHeightEdit.Position(), 18);
    EXPECT_EQ(Form().FontBox.Text(), "Font Not Installed Anywhere");
    // The row is found by the section pointer stored with it, so the test does not depend on where
    // the detail section stands in the list.
    const Integer index = Form().SectionsListBox.Items()->IndexOfData(detail);
    Form().SectionsListBox.ChangeItemIndex(index, false, true);
    EXPECT_EQ(Form().Section(), detail);
    EXPECT_EQ(Form().RowHeightEdit.Position(), 44);
    EXPECT_TRUE(Form().AppendDetailTotalsChk.Checked());
    EXPECT_EQ(Form().EvenColorBox.SelectedColor(), clSilver);
    EXPECT_EQ(first->RowHeight(), 18);
    EXPECT_EQ(first->FontName(), "Font Not Installed Anywhere");
    EXPECT_TRUE(Designer().Updates.empty()) << "reading writes nothing";
    Form().SetSection(first);
    EXPECT_EQ(Form().SectionsListBox.ItemIndex(), 0);
}

TEST_F(pmrSectionPropsTest, EachChangeWritesTheSectionAndRepaintsTheGridAtOnce) {
    Form().SetSection(Report().Detail);
    TpmrSection& detail = *Report().Detail;
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::function<bool()> Written;
    };
    // The cases share one section and run in order, each adding to what the last one left. The row
    // count case enters 1001 and expects 1000, the upper limit.
    const TCase cases[] = {
        {"detail totals", [&] { Form().AppendDetailTotalsChk.SetChecked(true); },
         [&] { return detail.AppendDetailTotals(); }},
        {"page titles", [&] { Form().AppendPageTitlesChk.SetChecked(true); },
         [&] { return detail.AppendPageTitles(); }},
        {"split", [&] { Form().SplitDetailsChk.SetChecked(true); }, [&] { return detail.SplitDetails(); }},
        {"italic", [&] { Form().FontItalicChk.SetChecked(true); },
         [&] { return detail.FontStyles() == TFontStyles{fsItalic}; }},
        {"row height", [&] { Form().RowHeightEdit.SetText("30"); }, [&] { return detail.RowHeight() == 30; }},
        {"row count", [&] { Form().RowCountEdit.SetText("1001"); }, [&] { return detail.RowCount() == 1000; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied before each change, so the single null entry expected below can only come from
        // this case.
        Designer().Updates.clear();
        c.Change();
        EXPECT_TRUE(c.Written());
        EXPECT_EQ(Designer().Updates, std::vector<TkvrDesignCell*>{nullptr}) << "the whole grid";
    }
}

} // namespace
