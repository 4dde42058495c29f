// Debit and credit notes on a sale in the client as a new user meets them: the
// firm database its first start makes, the reference data a firm keeps typed
// into the cards, a sale typed on the sale kind's screen; then each note kind's
// entry in the stock menu's documents group opens the notes screen, the sale
// is picked from the screen's picker and an amount typed on its line. psql
// reads the stored note, its JSON and its voucher back. Arabic (right to
// left) and English (left to right), each language's case starting the
// client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdnCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* DebitCaption; // the screen's title for each kind
    const char* CreditCaption;
    const char* AmountCaption; // the note amount's column
};

class TstockplugDocumentsNotesTest : public stpwtest::TDocumentsWalkTest<TsdnCase> {};

// A sale of 2 × 115 at 15 % (264.5) takes a debit note of 23, of which 3 is
// VAT, and a credit note typed as 300, cut to the line's 264.5 (34.5 VAT). Each
// note refers to the sale, holds its line in its JSON and posts its voucher:
// the debit note charges the customer 20 and 3 more, the credit note gives
// back 230 and 34.5. The saved credit note reads its amount back. A third
// note, deleted, takes its voucher with it.
TEST_P(TstockplugDocumentsNotesTest, NotesOnASaleCarryTheLinesTaxAndPostTheirVouchers) {
    const TsdnCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    Int64 sale = 0;
    std::vector<Int64> notes;
    std::string amountCaption;
    std::vector<Integer> listed;
    std::vector<Currency> typed;
    std::vector<std::string> shown;
    std::vector<Currency> reopened;
    std::vector<std::string> unpicked;
    std::vector<std::string> deleted;
    std::string deletedNumber;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة والمقاولات", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        ASSERT_NE(stpwtest::PriceSaleKind(data), nullptr);
        for (const char* guid : {"SaleDebitNote", "SaleCreditNote"}) {
            TstcBaseBillMuniment* kind = stpwtest::FirstKind(guid);
            ASSERT_NE(kind, nullptr) << "the first log-in made the kind " << guid;
            kind->SetAccMaterial(data.SalesAccount);
            kind->SetAccTax(data.TaxAccount);
            kind->Save();
        }
        sale = stpwtest::TypeBill(main, *Boxer.Boxer, "SaleBill", customer, data.Warehouse, "101", "2");
        ASSERT_NE(sale, 0);

        // A note saved before a sale was picked is refused with a message.
        {
            auto* form = stpwtest::OpenNewDocument<TstcMunimentForm>(main, "SaleDebitNote", "TstockplugNoteForm");
            ASSERT_NE(form, nullptr);
            stpwtest::DocumentEdit(*form, "AccEdit").SetData(customer);
            unpicked = stpwtest::SaveDocument(*form, *Boxer.Boxer);
            EXPECT_NE(form->DBState(), dbsBrowse);
            stpwtest::DropDocument(*form);
            form->Close();
            vqetest::WalkSettle();
        }

        const struct {
            const char* Guid;
            const char* Amount;
            const char* Caption;
        } typedNotes[] = {{"SaleDebitNote", "23", c.DebitCaption}, {"SaleCreditNote", "300", c.CreditCaption}};
        for (const auto& note : typedNotes) {
            SCOPED_TRACE(note.Guid);
            auto* form = stpwtest::OpenNewDocument<TstcMunimentForm>(main, note.Guid, "TstockplugNoteForm");
            ASSERT_NE(form, nullptr);
            Integer count = 0;
            stpwtest::PickBill(*form, customer, count);
            listed.push_back(count);
            auto* notesGrid = dynamic_cast<TstcBilNotesGrid*>(stpwtest::Named(*form, "NotesGrid"));
            ASSERT_NE(notesGrid, nullptr) << "the screen's notes grid";
            TstcBilNotesGrid& grid = *notesGrid;
            ASSERT_EQ(grid.RowCount(), 1) << "the sold line";
            amountCaption = grid.ntTotalCol->Caption();
            // Back from the picker, the user clicks into the lines.
            form->Widget()->activateWindow();
            grid.SetFocus();
            vqetest::WalkSettle();
            stpwtest::TypeCell(grid, 0, *grid.ntTotalCol, note.Amount);
            typed.push_back(grid.ntTotalCol->ReadRowValue<Currency>(0));
            typed.push_back(grid.ntTaxCol->ReadRowValue<Currency>(0));
            (void)stpwtest::PictureDocument(*form, std::string("stockplug-") + note.Guid + "-" + c.Suffix,
                                            c.RightToLeft, note.Caption);
            const std::vector<std::string> messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
            shown.insert(shown.end(), messages.begin(), messages.end());
            EXPECT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(messages);
            if (form->DBState() == dbsBrowse) {
                notes.push_back(form->ID());
                form->GoToID(iwCurrent);
                vqetest::WalkSettle();
                reopened.push_back(grid.ntTotalCol->ReadRowValue<Currency>(0));
            } else {
                stpwtest::DropDocument(*form);
            }
            form->Close();
            vqetest::WalkSettle();
        }

        // One more debit note, saved and deleted: its voucher goes with it.
        auto* form = stpwtest::OpenNewDocument<TstcMunimentForm>(main, "SaleDebitNote", "TstockplugNoteForm");
        ASSERT_NE(form, nullptr);
        Integer count = 0;
        stpwtest::PickBill(*form, customer, count);
        auto* grid = dynamic_cast<TstcBilNotesGrid*>(stpwtest::Named(*form, "NotesGrid"));
        ASSERT_NE(grid, nullptr);
        form->Widget()->activateWindow();
        grid->SetFocus();
        vqetest::WalkSettle();
        stpwtest::TypeCell(*grid, 0, *grid->ntTotalCol, "23");
        ASSERT_EQ(stpwtest::SaveDocument(*form, *Boxer.Boxer), std::vector<std::string>{});
        ASSERT_EQ(form->DBState(), dbsBrowse);
        const std::string id = std::to_string(form->ID());
        deletedNumber = Psql("select \"BaltMunNumber\" from \"BilAlters\" where \"BaltID\" = " + id);
        const std::string vouchersOf = "select count(*) from \"Vouchers\" where \"VouRefID\" = " + id +
                                       " and \"VouMuniment\" = " + std::to_string(form->Muniment());
        deleted.push_back(Psql(vouchersOf));
        {
            // The firm allows deleting documents, as its administrator sets it.
            const stpwtest::TFirmOption allowDelete("aoptMunAllowDelete", "True");
            auto yes = std::make_shared<stpwtest::TYesBoxer>();
            prmClasses::MsgBox()->SetMsgBoxer(yes);
            form->Delete();
            vqetest::WalkSettle();
            prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        }
        deleted.push_back(Psql("select count(*) from \"BilAlters\" where \"BaltID\" = " + id));
        deleted.push_back(Psql(vouchersOf));
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(deleted, (std::vector<std::string>{"1\n", "0\n", "0\n"})) << "the deleted note took its voucher";
    EXPECT_EQ(deletedNumber, "2\n") << "the second debit note takes the next of its kind's counter";
    ASSERT_EQ(unpicked.size(), 1u) << "the note without a sale";
    EXPECT_EQ(unpicked[0], c.RightToLeft ? "لم يتم اختيار الفاتورة التي يصدر عليها الإشعار"
                                         : "No bill for the note was chosen");
    EXPECT_EQ(amountCaption, c.AmountCaption);
    EXPECT_EQ(listed, (std::vector<Integer>{1, 1})) << "the customer's one sale";
    EXPECT_EQ(typed, (std::vector<Currency>{Currency(23), Currency(3), Currency::FromRaw(2645000),
                                            Currency::FromRaw(345000)}))
        << "the VAT a note's amount contains; a credit note no more than the line's 264.5";
    EXPECT_EQ(shown, std::vector<std::string>{}) << "both notes saved without a message";
    EXPECT_EQ(reopened, (std::vector<Currency>{Currency(23), Currency::FromRaw(2645000)})) << "read back";
    ASSERT_EQ(notes.size(), 2u);

    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string saleKind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'SaleBill'");
    const struct {
        const char* Guid;
        std::string Header; // debit, credit, count
        std::string Voucher;
    } stored[] = {
        {"SaleDebitNote", "23.0000|0.0000|1",
         n(data.SalesAccount) + "|0.0000|20.0000\n" + n(data.TaxAccount) + "|0.0000|3.0000\n" + n(customer) +
             "|3.0000|0.0000\n" + n(customer) + "|20.0000|0.0000\n"},
        {"SaleCreditNote", "0.0000|264.5000|1",
         n(data.SalesAccount) + "|230.0000|0.0000\n" + n(data.TaxAccount) + "|34.5000|0.0000\n" + n(customer) +
             "|0.0000|34.5000\n" + n(customer) + "|0.0000|230.0000\n"},
    };
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(stored[i].Guid);
        const std::string id = n(notes[i]);
        const std::string kind =
            Sql(std::string("select \"MunID\" from \"Muniments\" where \"MunGuid\" = '") + stored[i].Guid + "'");
        EXPECT_EQ(Psql("select \"BaltMuniment\", \"BaltAccount\", \"BaltRefID\", \"BaltRefMuniment\", \"BaltDebit\", "
                       "\"BaltCredit\", \"BaltCount\", \"BaltJournal\" is not null, \"BaltMunNumber\" from \"BilAlters\" "
                       "where \"BaltID\" = " +
                       id),
                  kind + "|" + n(customer) + "|" + n(sale) + "|" + saleKind + "|" + stored[i].Header + "|t|1\n")
            << "each the first of its kind, numbered from its counter";
        EXPECT_EQ(Psql("select x->>'ID', x->>'Number', x->>'Total', x->>'Tax', x->>'Element' from \"BilAlters\", "
                       "json_array_elements(\"BaltData\"::json -> 'items') x where \"BaltID\" = " +
                       id),
                  n(sale) + "|0|" + (i == 0 ? "23" : "264.5") + "|" + (i == 0 ? "3" : "34.5") + "|" +
                      n(data.Material) + "\n")
            << "the note's line in its JSON";
        EXPECT_EQ(Psql("select i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\" from \"VouItems\" i join "
                       "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                       kind + " and v.\"VouRefID\" = " + id +
                       " order by i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\""),
                  stored[i].Voucher)
            << "the net on the sales account, the VAT on its account, against the customer";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TstockplugDocumentsNotesTest,
    ::testing::Values(TsdnCase{"", true, "rtl", "اشعار مدين", "اشعار دائن", "قيمة الإشعار"},
                      TsdnCase{"English", false, "ltr", "Debit note", "Credit note", "Note amount"}),
    stpwtest::CaseSuffix<TsdnCase>);

} // namespace
