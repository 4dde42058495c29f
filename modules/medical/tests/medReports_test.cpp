// The medical reports in a logged-in session, run headless through the report
// runner: the patients by balance in tree order (a group never a row, every
// option off nobody, a descriptor criterion of nobody no row), a patient's
// file with its lists and its pictures in whole rows, one visit's bills or
// every visit's with their organ, the doctors' bills and payments of the
// user's link only, the prescriptions with their lines, and the file and the
// agent's prints of a bill and a prescription written to PDF and read back.

#include "modules/medical/medClassesNotices.h"
#include "modules/medical/medReports.h"
#include "modules/medical/tests/medPdfTesting.h"
#include "modules/medical/tests/medVisitTesting.h"

#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/agent/stcClasses.h"

#include "core/model/vqeReports.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using medtest::kDentalClinic;
using medtest::kDentist;
using medtest::kFatima;
using medtest::kInternalClinic;
using medtest::kInternist;
using medtest::kKhalid;
using MedRepParams = std::shared_ptr<IMiscParams>;

// Bag() without arguments gives a parameter set with nothing added, which the tests use for a
// report run without criteria.
MedRepParams Bag(std::vector<std::pair<std::string, TValue>> vValues = {}) {
    MedRepParams params = prmClasses::MakeParams();
    for (auto& [name, value] : vValues)
        params->AddValue(name, value);
    return params;
}

// Runs one report from start to end: builds it on the parameters, tells the runner which layouts
// of which sections to show, and returns the dump by value, so the rows outlive the report. The
// report's class is named by the caller, as in RunReport<TrepPatients>.
template <class TReport>
kvtest::TReportDump RunReport(const MedRepParams& vParams,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& vShown) {
    // The runner works on this report, so the report is declared first and destroyed last.
    std::unique_ptr<TReport> report = rtl::New<TReport>(vParams);
    kvtest::TReportRunner runner(*report);
    for (const auto& [section, layouts] : vShown)
        runner.Show(section, layouts);
    return runner.Run();
}

// The ids of the rows of the sections, joined by ",".
std::string Ids(const kvtest::TReportDump& vDump, std::vector<std::string> vSections) {
    // No rows give an empty string, which is how the tests write "nobody".
    std::string ids;
    // An empty section list takes the rows of every section, and an id is repeated for each row
    // that carries it: a prescription's header and its two lines give
    // "8000000001,8000000001,8000000001".
    for (const kvtest::TReportDumpRow* row : vDump.Of(std::move(vSections)))
        ids += (ids.empty() ? "" : ",") + std::to_string(row->ID);
    return ids;
}

using medtest::PdfText;

// The fixture of all the report tests. It adds the stock's agent and the voucher kind 30 to what
// the visit fixture sets up; its helpers store their rows by SQL through Firm, with fixed ids that
// the expected texts repeat.
class TmedReportsTest : public medtest::TmedVisitTest {
protected:
    void SetUp() override {
        TmedVisitTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it is
        // checked again here before Firm is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The medical reports stand on the stock's.
        RegisterAgents<TstcAgent>("TstcAgent");
        // Voucher() names kind 30 in the header and in every line, so the kind must exist; if it
        // is stored already, it is left as it is.
        Firm->Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (30, 'قيد يومية', "
                  "'Vouchers') on conflict do nothing");
    }

    // A voucher of lines (account, debit, credit), balanced by the caller.
    void Voucher(Int64 vID, const std::vector<std::tuple<Integer, const char*, const char*>>& vLines) {
        // The insert gives no journal: the database fills it in, and each line below must repeat
        // the one returned.
        const std::string journal = Sql("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", "
                                        "\"VouIsHold\") values (" +
                                        Id(vID) + ", 30, '2026-12-31', false) returning \"VouJournal\"");
        // The lines in one statement: the voucher balances when it is stored.
        Integer number = 0;
        // Amounts stay text and go into the SQL digit for digit. Each is written twice, as the
        // amount in the line's currency and as the plain amount, with currency 1 and rate 1 making
        // them equal. The first line of voucher 1 becomes (1, 0, 30, 31, journal, '2026-12-31', 1,
        // 1, 150.2500, 0, 150.2500, 0, false).
        std::string values;
        for (const auto& [account, debit, credit] : vLines)
            values += std::string(values.empty() ? "" : ", ") + "(" + Id(vID) + ", " + std::to_string(number++) +
                      ", 30, " + std::to_string(account) + ", " + journal + ", '2026-12-31', 1, 1, " + debit + ", " +
                      credit + ", " + debit + ", " + credit + ", false)";
        Firm->Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                  "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                  "\"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") values " +
                  values);
    }

    // Patient 31's history: two log-ins (the first with two descriptors and
    // closed), a bill on a tooth, a prescription without lines, an
    // examination, seven pictures and a PDF among the attachments.
    void FatimasFile() {
        // Both descriptors are declared for 'PntEntry', the name their values below are stored
        // under. Their ids and their indexes run the same way, pressure before temperature, and
        // the file's text is expected in that order.
        Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
                  "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values (51, 'الضغط', 'BP', 0, 'String', '', 1, "
                  "'{PntEntry}'), (52, 'الحرارة', 'T', 0, 'String', '', 2, '{PntEntry}')");
        // The database numbers the log-in. Its id is kept because the log-out, the two descriptor
        // values and the bill all refer to it.
        const std::string first = Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", "
                                      "\"PteClinic\", \"PteDate\", \"PteNote\") values (1, 31, 21, 11, "
                                      "'2026-12-01 09:15', 'ألم في الضرس') returning \"PteID\"");
        // Action -1 is the log-out, linked to the log-in it closes. It is stored so that the file
        // can be seen to leave it out.
        Firm->Run("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDate\", \"PteLink\") values (-1, 31, "
                  "'2026-12-01 11:00', " +
                  first + ")");
        // This visit has another doctor and clinic, no note and no descriptors, so its descriptor
        // text must come out empty. The bills' test finds it later as the highest id with action
        // 1.
        Sql("insert into \"PntEntry\" (\"PteAction\", \"PteAccount\", \"PteDoctor\", \"PteClinic\", \"PteDate\") "
            "values (1, 31, 22, 12, '2026-12-31 10:00') returning \"PteID\"");
        Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
                  "\"DscdValue\") values ('PntEntry', " +
                  first + ", 0, 51, '120/80'), ('PntEntry', " + first + ", 0, 52, '37.2')");
        Firm->Run("insert into \"Organs\" (\"ElmID\", \"ElmName\") values (61, 'الضرس 16')");
        // 3 at 103.5000 make 310.5000. The id is above the 32-bit range, as are those of the
        // prescriptions and payments, so it must be carried as Int64 all the way.
        Firm->Run("insert into \"SrvBills\" (\"SbilID\", \"SbilMuniment\", \"SbilAccount\", \"SbilAccDealer\", "
                  "\"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", "
                  "\"SbilPrice\", \"SbilTotal\") values (7000000001, 41, 31, 21, 11, 100, '2026-12-01', 1, 1, 3, "
                  "103.5000, 310.5000)");
        // The medical half of the bill, under the same id: the patient, the visit and the tooth
        // are here, the amounts in SrvBills. Without the visit's id the bill could not be picked
        // by visit.
        Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\", \"MdblEntry\", \"MdblOrgan\") values "
                  "(7000000001, 31, " +
                  first + ", 61)");
        // No lines and no kind are stored here; the PDF test adds both, and the file's test needs
        // the prescription without lines.
        Firm->Run("insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", "
                  "\"PrscDate\") values (8000000001, 31, 21, 11, '2026-12-01 10:00')");
        Firm->Run("insert into \"MedPreviews\" (\"MprvAccount\", \"MprvDoctor\", \"MprvClinic\", \"MprvDate\", "
                  "\"MprvName\", \"MprvText\") values (31, 21, 11, '2026-12-01 10:30', 'فحص الأسنان', "
                  "'تسوس في الضرس 16')");
        // Ids 101 to 107 with the keys key-1 to key-7. The keys tell the pictures apart in the
        // picture rows, and 1536 bytes should read as 1.50 KB.
        Firm->Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
                  "\"AttSize\", \"AttOID\") select 100 + n, 'Elements', 31, 'صورة ' || n, '.png', 1536, 'key-' || n "
                  "from generate_series(1, 7) n");
        // Number 99 keeps the PDF ahead of the pictures and out of reach of the later "AttID" >
        // 100 delete, so a file that is no picture is there in every picture case.
        Firm->Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
                  "\"AttSize\", \"AttOID\") values (99, 'Elements', 31, 'تقرير المختبر', '.pdf', 2048, 'key-pdf')");
    }
};

// Each patient gets a different state of balance, then every option is run alone, all together and
// not at all. The second half checks the cells of the rows and the search by a descriptor.
TEST_F(TmedReportsTest, PatientsAreListedByTheirBalanceInTreeOrderAndAGroupIsNeverARow) {
    // 35 is a group holding 32 and 37; 33 has no movement; 36 is owed. A
    // level's groups come first, then its patients by code.
    Firm->Run(
        "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values (35, 'مرضى التأمين', "
        "'G-9', true)");
    Firm->Run(
        "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmParent\") values (36, 'سارة القحطاني', "
        "'P-06', null), (37, 'نورة عبد الله بن محمد آل سعود', 'P-07', 35)");
    // With 32 moved into the group and the codes set below, tree order differs from code order:
    // the group's 32 (P-02) and 37 (P-07) come first, then 31 (P-01), 33 (P-03) and 36 (P-06). By
    // code alone it would be 31, 32, 33, 36, 37.
    Firm->Run("update \"Accounts\" set \"ElmParent\" = 35 where \"ElmID\" = 32");
    Firm->Run("update \"Accounts\" set \"ElmCode\" = 'P-0' || (\"ElmID\" - 30) where \"ElmID\" in (31, 32, 33)");
    // The group has a Patients row too, so it is kept out of the list for being a group and not
    // for lacking that row.
    Firm->Run("insert into \"Patients\" (\"PntID\") values (35), (36), (37)");
    Firm->Run("update \"Patients\" set \"PntBirthday\" = '1990-05-14' where \"PntID\" = 31");
    // Account 40 takes the other side of vouchers 1, 3 and 4. It is no patient and must not show
    // up in any list.
    Voucher(1, {{31, "150.2500", "0"}, {40, "0", "150.2500"}});
    // Debited and credited by the same 100: patient 32 has movement and a balance of zero, which
    // sets "settled" apart from 33, who has no movement.
    Voucher(2, {{32, "100", "0"}, {32, "0", "100"}});
    Voucher(3, {{36, "0", "50.7500"}, {40, "50.7500", "0"}});
    // Eleven digits before the point and four after it, which the balance cell must show whole.
    Voucher(4, {{37, "12345678901.2345", "0"}, {40, "0", "12345678901.2345"}});
    LogIn();

    struct TCase {
        const char* Name;
        std::vector<const char*> On;
        const char* Rows;
    } const cases[] = {
        {"who owes", {"ShowDebit"}, "37,31"},
        {"no movement", {"ShowEmpty"}, "33"},
        {"settled", {"ShowZero"}, "32"},
        {"owed", {"ShowCredit"}, "36"},
        {"all, each after its group", {"ShowEmpty", "ShowZero", "ShowDebit", "ShowCredit"}, "32,37,31,33,36"},
        {"nothing ticked, nobody", {}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new bag for each case, so an option ticked for one case is not still on for the next.
        MedRepParams params = Bag();
        for (const char* name : c.On)
            params->GetParam(name)->SetAsBoolean(true);
        EXPECT_EQ(Ids(RunReport<TrepPatients>(params, {{"Detail", {"AccName"}}}), {"Detail"}), c.Rows);
    }

    // The dump has a name because Of() hands out pointers to its rows; they must not outlive it.
    // ShowZero is left out, so the settled patient 32 is not in it.
    const kvtest::TReportDump all = RunReport<TrepPatients>(
        Bag({{"ShowEmpty", TValue::From(true)}, {"ShowDebit", TValue::From(true)}, {"ShowCredit", TValue::From(true)}}),
        {{"Detail", {"AccName", "Birthday", "Age", "AccBalance"}}});
    std::string shown;
    // Age is reduced to 1 for filled and 0 for empty, so the expected text does not hang on how
    // old the patient is on the day of the run.
    for (const kvtest::TReportDumpRow* row : all.Of({"Detail"}))
        if (row->ID == 31 || row->ID == 33 || row->ID == 36 || row->ID == 37)
            shown += row->Cell("AccName") + "|" + row->Cell("Birthday") + "|" +
                     std::to_string(!row->Cell("Age").empty()) + "|" + row->Cell("AccBalance") + "\n";
    // What a patient owes is positive and what he is owed negative: the credit of 50.7500 shows as
    // -50.75, without the closing zeros. Patient 33, without movement, shows 0.
    EXPECT_EQ(shown, "نورة عبد الله بن محمد آل سعود||0|12345678901.2345\n"
                     "فاطمة الزهراني|1990-05-14 00:00:00|1|150.25\n"
                     "عبد الرحمن بن سعيد القحطاني||0|0\n"
                     "سارة القحطاني||0|-50.75\n")
        << "no birthday: no date and no age";

    // A patients' descriptor criterion: the patient of that value, or nobody.
    Firm->Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
              "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values (71, 'فصيلة الدم', 'BT', 0, 'String', '', 1, "
              "'{Patients}')");
    // The descriptor is declared for 'Patients', but its value is stored under 'Accounts' with the
    // patient's account id.
    Firm->Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
              "values ('Accounts', 31, 0, 71, 'O+')");
    // "O+" is stored for patient 31 and must find him; "AB-" is stored for nobody and must give an
    // empty list, although ShowEmpty and ShowDebit alone would list patients.
    for (const auto& [value, rows] : {std::pair<const char*, const char*>{"O+", "31"}, {"AB-", ""}}) {
        SCOPED_TRACE(value);
        TvqlDSCDataList criteria;
        (void)criteria.Add(71, value, "", 0, 72);
        // Built here and not through RunReport, because the filter is read from the report before
        // it runs. The criteria travel as one text parameter.
        std::unique_ptr<TrepPatients> report =
            rtl::New<TrepPatients>(Bag({{"Descriptors", TValue::From(criteria.GetAsString())},
                                        {"ShowEmpty", TValue::From(true)},
                                        {"ShowDebit", TValue::From(true)}}));
        // The criterion is already resolved to account ids at this point: {31} for the match, and
        // {-1} for no match, an id no patient here has, so the filter still holds and lets nobody
        // through.
        EXPECT_EQ(report->prmDscAccFilter, *rows == '\0' ? "{-1}" : "{31}");
        kvtest::TReportRunner runner(*report);
        // The column's name is made of the descriptor's id, 71, and the kind it is declared for.
        runner.Show("Detail", {"AccName", "Dcv71Patients"});
        const kvtest::TReportDump dump = runner.Run();
        EXPECT_EQ(Ids(dump, {"Detail"}), rows);
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            EXPECT_EQ(row->Cell("Dcv71Patients"), "O+");
    }
}

// One run checks the order of the sections and the cells of each list, then the pictures are
// stored anew for each count and row width. The last check takes a patient without history.
TEST_F(TmedReportsTest, APatientsFileListsHisHistoryAndLaysHisPicturesOutInWholeRows) {
    FatimasFile();
    LogIn();
    const std::vector<std::pair<std::string, std::vector<std::string>>> shown = {
        {"Detail", {"AccName"}},
        {"PntLoginDetails", {"PteDate", "DrName", "ClncName", "PteNote", "PteDscdText"}},
        {"PntSrvBillsDetails", {"SbilDate", "SrvName", "DrName", "OrgName", "SbilQnt", "SbilTotal"}},
        {"PntPrescriptionsDetails", {"PrscDate", "DrName", "medName", "PctmUsing"}},
        {"PntMedPreviewsDetails", {"MprvName", "MprvText", "DrName"}},
        {"PntAttachmentsDetails", {"AttDisplayName", "AttSize", "AttExtension", "AttImage", "DrName"}},
        {"PntImagesDetails", {"PntImages"}}};
    // Runs the file for patient 31 with the same sections each time, so the runs differ only in
    // the pictures per row and in what is stored.
    const auto file = [&](Integer vPerRow) {
        return RunReport<TrepPntFiles>(
            Bag({{"Account", TValue::From(Integer(kFatima))}, {"ImagesPerRow", TValue::From(vPerRow)}}), shown);
    };
    // Zero pictures per row means the report's own default, which is five.
    const kvtest::TReportDump dump = file(0);
    std::string sections;
    for (const kvtest::TReportDumpRow& row : dump.Rows)
        sections += row.Section + "\n";
    EXPECT_EQ(
        sections, "Detail\nPntLoginDetails\nPntLoginDetails\nPntSrvBillsDetails\nPntPrescriptionsDetails\n"
                  "PntMedPreviewsDetails\n" +
                      [] {
                          std::string s;
                          // Eight attachments: the PDF and the seven pictures. The pictures are
                          // listed here as well as laid out in the picture rows.
                          for (int i = 0; i < 8; ++i)
                              s += "PntAttachmentsDetails\n";
                          return s;
                      }() +
                      "PntImagesDetails\nPntImagesDetails\n")
        << "one patient row, then each list; seven pictures at five a row make two rows";
    const std::vector<const kvtest::TReportDumpRow*> logins = dump.Of({"PntLoginDetails"});
    // Fatal, because the lines below index both rows.
    ASSERT_EQ(logins.size(), 2u) << "the log-ins only, not the log-out";
    // A carriage return parts the descriptors within the one cell.
    EXPECT_EQ(logins[0]->Cell("PteDscdText"), "الضغط: 120/80\rالحرارة: 37.2") << "one descriptor a line";
    EXPECT_EQ(logins[0]->Cell("DrName") + "|" + logins[0]->Cell("ClncName") + "|" + logins[0]->Cell("PteNote"),
              "د. سامي الحربي|عيادة الأسنان|ألم في الضرس");
    // The text ends in "|" because this visit has no descriptors.
    EXPECT_EQ(logins[1]->Cell("DrName") + "|" + logins[1]->Cell("ClncName") + "|" + logins[1]->Cell("PteDscdText"),
              "د. نورة الشهري|عيادة الباطنية|");
    // at(0) throws when the section has no row, so a missing bill fails the test instead of
    // reading past the end.
    const kvtest::TReportDumpRow* bill = dump.Of({"PntSrvBillsDetails"}).at(0);
    EXPECT_EQ(bill->Cell("SrvName") + "|" + bill->Cell("DrName") + "|" + bill->Cell("OrgName") + "|" +
                  bill->Cell("SbilQnt") + "|" + bill->Cell("SbilTotal"),
              "فحص عام|د. سامي الحربي|الضرس 16|3|310.5");
    const kvtest::TReportDumpRow* prescription = dump.Of({"PntPrescriptionsDetails"}).at(0);
    EXPECT_EQ(prescription->Cell("DrName") + "|" + prescription->Cell("medName") + "|" +
                  prescription->Cell("PctmUsing"),
              "د. سامي الحربي||")
        << "a prescription without lines: one row";
    EXPECT_EQ(dump.Of({"PntMedPreviewsDetails"}).at(0)->Cell("MprvText"), "تسوس في الضرس 16");
    const std::vector<const kvtest::TReportDumpRow*> attachments = dump.Of({"PntAttachmentsDetails"});
    ASSERT_EQ(attachments.size(), 8u);
    // 2048 bytes are 2.00 KB by 1024. The picture cell stays empty for the PDF, while key-1 in the
    // next row shows what a picture puts there.
    EXPECT_EQ(attachments[0]->Cell("AttDisplayName") + "|" + attachments[0]->Cell("AttSize") + "|" +
                  attachments[0]->Cell("AttImage"),
              "تقرير المختبر|2.00 KB|")
        << "a PDF is listed, with no picture";
    EXPECT_EQ(attachments[1]->Cell("AttSize") + "|" + attachments[1]->Cell("AttImage"), "1.50 KB|key-1");
    for (const kvtest::TReportDumpRow* row : attachments)
        EXPECT_EQ(row->Cell("DrName"), "") << "no doctor here";

    struct TCase {
        const char* Name;
        Integer PerRow;
        int Pictures;
        // Cells are joined by commas and empty ones are kept, so a row always shows its full
        // width: "key-6,key-7,,," is two pictures and three empty cells of five.
        std::vector<std::string> Rows; // the keys of each picture row
    } const cases[] = {
        {"seven at the default five", 0, 7, {"key-1,key-2,key-3,key-4,key-5", "key-6,key-7,,,"}},
        {"seven at three", 3, 7, {"key-1,key-2,key-3", "key-4,key-5,key-6", "key-7,,"}},
        {"ten at five: two full rows and no empty third",
         5,
         10,
         {"key-1,key-2,key-3,key-4,key-5", "key-6,key-7,key-8,key-9,key-10"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Takes away the pictures of the case before and leaves the PDF, number 99.
        Firm->Run("delete from \"Attachments\" where \"AttID\" > 100");
        // These are '.jpg' where the first set was '.png', so both extensions must count as
        // pictures.
        Firm->Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttExtension\", "
                  "\"AttOID\") select 100 + n, 'Elements', 31, 'صورة ' || n, '.jpg', 'key-' || n "
                  "from generate_series(1, " +
                  std::to_string(c.Pictures) + ") n");
        std::vector<std::string> rows;
        const kvtest::TReportDump pictures = file(c.PerRow);
        for (const kvtest::TReportDumpRow* row : pictures.Of({"PntImagesDetails"})) {
            std::string keys;
            // A flag and not a test for an empty string, since a cell may itself be empty and its
            // comma must still be written.
            bool first = true;
            for (const kvtest::TReportDumpCell& cell : row->Cells) {
                keys += (first ? "" : ",") + cell.Text;
                first = false;
            }
            rows.push_back(keys);
        }
        EXPECT_EQ(rows, c.Rows);
    }

    // A patient without history: his row alone, no picture row.
    EXPECT_EQ(RunReport<TrepPntFiles>(Bag({{"Account", TValue::From(Integer(kKhalid))}}), shown).Text({}, {"AccName"}),
              "Detail #32 | AccName=خالد العمري@32\n");
}

// Two visits with a bill and a payment each, under different doctors, let one set of rows serve
// both halves: the choice by visit, then the choice by the doctor linked to the user.
TEST_F(TmedReportsTest, ServiceBillsOfOneVisitOrEveryVisitAndTheDoctorsOfTheUsersLinkOnly) {
    FatimasFile();
    // The later log-in has the higher id. Log-outs are left out of the search, as the bill must
    // hang on a log-in.
    const std::string second = Sql("select max(\"PteID\") from \"PntEntry\" where \"PteAction\" = 1");
    // The second visit's bill, with doctor 22 and clinic 12. Its total has all eight digits before
    // the point and four after it, and must print unrounded.
    Firm->Run(
        "insert into \"SrvBills\" (\"SbilID\", \"SbilMuniment\", \"SbilAccount\", \"SbilAccDealer\", "
        "\"SbilSubAccount\", \"SbilService\", \"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", \"SbilPrice\", "
        "\"SbilTotal\") values (7000000002, 41, 31, 22, 12, 100, '2026-12-31', 1, 1, 1, 99999999.9999, "
        "99999999.9999)");
    // No organ is given, so the organ cell must come out empty and the bill must still be listed.
    Firm->Run("insert into \"MedBills\" (\"MdblID\", \"MdblPatient\", \"MdblEntry\") values (7000000002, 31, " +
              second + ")");
    // One payment for each doctor, who stands in "PayAccDealer"; the patient is the same in both,
    // so only the doctor can tell them apart.
    Firm->Run("insert into \"Payments\" (\"PayID\", \"PayAccount\", \"PayAccDealer\", \"PayDate\", \"PayCur\", "
              "\"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\") values (9000000001, 31, 21, '2026-12-01', 1, 1, "
              "310.5000, 0, 310.5000), (9000000002, 31, 22, '2026-12-31', 1, 1, 50, 0, 50)");
    LogIn();
    const std::vector<std::pair<std::string, std::vector<std::string>>> shown = {
        {"HeaderDetail", {"SbilTotal", "MdblOrgan", "AccName", "Birthday"}}};
    const std::string first = Sql("select min(\"PteID\") from \"PntEntry\" where \"PteAction\" = 1");
    EXPECT_EQ(RunReport<TrepmedServices>(Bag(), shown).Text({"HeaderDetail"}, {}),
              "HeaderDetail #7000000001 | SbilTotal=310.5@1 | MdblOrgan=الضرس 16@61 | AccName=فاطمة الزهراني@31 | "
              "Birthday=\n"
              "HeaderDetail #7000000002 | SbilTotal=99999999.9999@1 | MdblOrgan= | AccName=فاطمة الزهراني@31 | "
              "Birthday=\n")
        << "every visit's bills; no organ, an empty organ";
    // Sql() returns text, so the visit's id is turned into an Int64 before it becomes a parameter.
    EXPECT_EQ(Ids(RunReport<TrepmedServices>(Bag({{"PteID", TValue::From(Int64(std::stoll(second)))}}), shown),
                  {"HeaderDetail"}),
              "7000000002")
        << "one visit's";

    // The doctors' reports follow the user's link in the users' options.
    struct TCase {
        // The cases build on each other and must keep their order: the delete leaves no link, the
        // insert stores one for the administrator with doctor 21, and the last update changes that
        // row to 22.
        const char* Name;
        const char* Link; // the SQL of the administrator's link
        const char* Bills;
        const char* Payments;
    } const cases[] = {
        {"a link without a doctor", "update \"UsrMedOptions\" set \"UmoDoctor\" = null", "", ""},
        {"no link at all", "delete from \"UsrMedOptions\"", "", ""},
        {"linked to the dentist",
         "insert into \"UsrMedOptions\" (\"UmoUser\", \"UmoDoctor\") select \"ElmID\", 21 from \"Users\" where "
         "\"ElmName\" = 'Manager'",
         "7000000001", "9000000001"},
        {"linked to the internist", "update \"UsrMedOptions\" set \"UmoDoctor\" = 22", "7000000002", "9000000002"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The link changes while the user stays logged in, and the reports built after it must
        // follow the new one.
        Firm->Run(c.Link);
        // The bag names no doctor, so the rows are narrowed by the link alone. Without a link or
        // without a doctor in it the list is empty, not everybody's.
        EXPECT_EQ(Ids(RunReport<TrepDoctorServices>(Bag(), shown), {"HeaderDetail"}), c.Bills);
        EXPECT_EQ(Ids(RunReport<TrepDoctorPayments>(Bag(), {{"Detail", {"PayCredit"}}}), {"Detail"}), c.Payments);
    }
    (void)first;
}

// One prescription with two lines and one with none are printed together, then each criterion is
// tried alone.
TEST_F(TmedReportsTest, APrescriptionPrintsItsHeaderThenALineEachAndOneEmptyRowWithoutLines) {
    Firm->Run(
        "insert into \"Materials\" (\"ElmID\", \"ElmName\") values (501, 'أموكسيسيلين 500'), (502, 'باراسيتامول')");
    Firm->Run("insert into \"Medicines\" (\"MedcID\") values (501), (502)");
    // The two differ in patient, doctor, clinic and day, so each criterion below can pick exactly
    // one. The second has neither a note nor lines.
    Firm->Run("insert into \"Prescriptions\" (\"PrscID\", \"PrscAccount\", \"PrscDoctor\", \"PrscClinic\", "
              "\"PrscDate\", \"PrscNote\") values (8000000001, 31, 21, 11, '2026-12-01 10:00', 'بعد الأكل'), "
              "(8000000002, 32, 22, 12, '2026-12-02 10:00', null)");
    Firm->Run("insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") values "
              "(8000000001, 1, 501, 'كبسولة كل ثماني ساعات'), (8000000001, 2, 502, 'عند اللزوم')");
    LogIn();
    const std::vector<std::pair<std::string, std::vector<std::string>>> shown = {
        {"HeaderDetail", {"AccName", "PrscDoctor", "PrscClinic", "PrscNote"}},
        {"Detail", {"PctmNumber", "PctmElement", "PctmUsing"}}};
    // Each header is followed by its own lines, and the lines carry the prescription's id as their
    // row id. The second prescription still gets one Detail row, with empty cells.
    EXPECT_EQ(
        RunReport<TrepPrescriptions>(Bag(), shown).Text({}, {}),
        "HeaderDetail #8000000001 | AccName=فاطمة الزهراني@31 | PrscDoctor=د. سامي الحربي@21 | "
        "PrscClinic=عيادة الأسنان@11 | PrscNote=بعد الأكل\n"
        "Detail #8000000001 | PctmNumber=1@1 | PctmElement=أموكسيسيلين 500@501 | PctmUsing=كبسولة كل ثماني ساعات\n"
        "Detail #8000000001 | PctmNumber=2@2 | PctmElement=باراسيتامول@502 | PctmUsing=عند اللزوم\n"
        "HeaderDetail #8000000002 | AccName=خالد العمري@32 | PrscDoctor=د. نورة الشهري@22 | "
        "PrscClinic=عيادة الباطنية@12 | PrscNote=\n"
        "Detail #8000000002 | PctmNumber= | PctmElement= | PctmUsing=\n");
    // Three times the same id: the header and its two lines.
    EXPECT_EQ(Ids(RunReport<TrepPrescriptions>(Bag({{"PrscID", TValue::From(Int64(8000000001))}}), shown), {}),
              "8000000001,8000000001,8000000001")
        << "that prescription alone, with its lines";
    // Twice the same id: the header and the one empty line.
    EXPECT_EQ(Ids(RunReport<TrepPrescriptions>(Bag({{"Doctor", TValue::From(Integer(kInternist))}}), shown), {}),
              "8000000002,8000000002");
    EXPECT_EQ(
        Ids(RunReport<TrepPrescriptions>(Bag({{"Account", TValue::From(Integer(kFatima))}}), shown), {"HeaderDetail"}),
        "8000000001");
    // From 2 December on: the prescription of 1 December at 10:00 is left out, the one of 2
    // December at 10:00 is in.
    EXPECT_EQ(Ids(RunReport<TrepPrescriptions>(
                      Bag({{"FromDate", TValue::From(TDateTime(rtl::EncodeDate(2026, 12, 2)))}}), shown),
                  {"HeaderDetail"}),
              "8000000002");
    (void)kDentist;
    (void)kDentalClinic;
    (void)kInternalClinic;
}

// The report seed of the medical plug-in as the tests see it: the shipped
// design, and the PDF viewer in place of the printer.
class TmedPdfReportSeed : public TvqeReportSeed {
public:
    // Takes the path of the PDF besides what a report seed needs, since the agent's print
    // functions leave no room to name a file.
    TmedPdfReportSeed(std::string vName, TvqReportClass vReport, std::string vFile)
        : TvqeReportSeed(std::move(vName), std::move(vReport)), FFile(std::move(vFile)) {}
    std::string ClassName() const override { return "TmedPdfReportSeed"; }

protected:
    // Adds the PDF settings to the parameters the agent sends and leaves the rest of the run to
    // the base seed.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        // The settings need a bag to go into, so a null one is replaced. A bag that was passed is
        // shared, not copied, so the caller's own parameters are changed.
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        params->GetParam("Viewer")->SetAsString("PMRPDFPRINTVIEWER");
        params->GetParam("PDFExportFileName")->SetAsString(FFile);
        // Freed once written: no browser keeps it.
        params->GetParam("AutoFree")->SetAsBoolean(true);
        // The local bag is passed on, not vParams, which may be null and would then lose the
        // settings.
        TvqeReportSeed::DoExecute(params, vResult);
    }
    // A new instance must be of this class and carry the file's path; a plain report seed would
    // run without the PDF settings.
    std::unique_ptr<TSeedItem> NewInstance() const override {
        return rtl::New<TmedPdfReportSeed>(Name(), Report(), FFile);
    }

private:
    std::string FFile;
};

// The file is previewed straight from its report; the bill and the prescription go through the
// agent's print functions and the session's seeds. Each PDF is read back as text and searched for
// words from its different parts.
TEST_F(TmedReportsTest, TheFileAndTheAgentsPrintsOfABillAndAPrescriptionWriteTheirPdf) {
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    FatimasFile();
    Firm->Run("insert into \"Materials\" (\"ElmID\", \"ElmName\") values (501, 'أموكسيسيلين 500')");
    Firm->Run("insert into \"Medicines\" (\"MedcID\") values (501)");
    // Gives the prescription the line that its print is searched for.
    Firm->Run("insert into \"PrscItems\" (\"PctmMaster\", \"PctmNumber\", \"PctmElement\", \"PctmUsing\") values "
              "(8000000001, 1, 501, 'كبسولة كل ثماني ساعات')");
    TmedAgent& agent = LogIn();
    // Made after the log-in, and its id is used twice: stored on the prescription and passed to
    // PrintPrescription.
    const Integer prescriptions = NewKind<TmedPrescriptionsMuniment>("medPrescription", "وصفات الأسنان");
    Firm->Run("update \"Prescriptions\" set \"PrscMuniment\" = " + Id(prescriptions));
    // Declared before anything is written, and it lives to the end of the test, so the PDFs are
    // still there when they are read.
    const kvtest::TempDir dir;

    // The file, previewed as the design shipped with it.
    const std::string filePdf = dir.File("file.pdf");
    std::unique_ptr<TrepPntFiles> report =
        rtl::New<TrepPntFiles>(Bag({{"Account", TValue::From(Integer(kFatima))},
                                    {TstcPrintDesignProfiler::UseShippedParam, TValue::From(true)},
                                    {"Viewer", TValue::From(std::string("PMRPDFPRINTVIEWER"))},
                                    {"PDFExportFileName", TValue::From(filePdf)}}));
    report->Prepare();
    // Fatal, because without a written file there is nothing to read back.
    ASSERT_TRUE(report->Show());
    const std::string file = PdfText(filePdf);
    // The words come from the patient's row, the log-in's note, the bill, the examination and the
    // attachments, so a list left out of the print is noticed. A miss prints the whole text.
    for (const char* word :
         {"فاطمة الزهراني", "ألم في الضرس", "الضرس 16", "310.5", "تسوس في الضرس 16", "تقرير المختبر", "1.50 KB"})
        EXPECT_NE(file.find(word), std::string::npos) << word << "\n" << file;

    // The agent's prints reach the reports of their seeds.
    const std::string billPdf = dir.File("bill.pdf"), prescriptionPdf = dir.File("prescription.pdf");
    // A reference to the session's own list, so the seeds exchanged below are the ones the agent's
    // prints find.
    TSeedItems& seeds = *Session->Capsules();
    for (const auto& [name, make, pdf] :
         {std::tuple<const char*, TvqReportClass, std::string>{"repmedServices", TvqReportClass::Of<TrepmedServices>(),
                                                               billPdf},
          {"repPrescriptions", TvqReportClass::Of<TrepPrescriptions>(), prescriptionPdf}}) {
        // Seeds already there under the name are removed first, so the print can reach only the
        // one added below. Counting down keeps the index right, since a delete moves just the
        // items after it.
        for (Int64 i = seeds.Count() - 1; i >= 0; --i)
            if (seeds.Items(i)->Name() == name) seeds.Delete(i);
        seeds.AddNew(rtl::New<TmedPdfReportSeed>(name, make, pdf));
    }
    // Both prints must succeed before either PDF is read.
    ASSERT_TRUE(medClasses::PrintMedBill(agent, 7000000001, medtest::kEntryBillKind, false));
    ASSERT_TRUE(medClasses::PrintPrescription(agent, 8000000001, prescriptions));
    const std::string bill = PdfText(billPdf);
    for (const char* word : {"310.5", "فاطمة الزهراني", "فحص عام", "سامي الحربي", "عيادة الأسنان", "الضرس"})
        EXPECT_NE(bill.find(word), std::string::npos) << word << "\n" << bill;
    const std::string prescription = PdfText(prescriptionPdf);
    for (const char* word : {"أموكسيسيلين 500", "كبسولة كل ثماني ساعات", "فاطمة الزهراني"})
        EXPECT_NE(prescription.find(word), std::string::npos) << word << "\n" << prescription;
}

} // namespace
