// The import of a payment service's activity export on a firm database of
// the test PostgreSQL with the accounting schema: the rows taken and skipped,
// payer accounts by address, refunds, unknown currencies, a second import of
// the same file, the file's digest as group id, all-or-nothing on an error,
// and the files refused before any row is read.
#include "modules/accounting/kinds/vqaClassesPayPal.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/objects/prmClassesLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The lines the log holds while no sink is installed; the sink comes back after.
class TPayPalLog {
public:
    // The current sink is remembered before it is taken out, as the new lines stay in the pending
    // list only while there is none. The count taken last lets Has skip what was pending before.
    TPayPalLog() : FSink(prmClasses::Log()->Logger()) {
        prmClasses::Log()->SetLogger(nullptr);
        FBefore = prmClasses::Log()->PendingLines().size();
    }
    // Two of these may live in one test. The later one then remembers an empty sink, and as
    // objects are destroyed in reverse order the first one puts the real sink back last.
    ~TPayPalLog() { prmClasses::Log()->SetLogger(FSink); }
    bool Has(const std::string& vText) const {
        const std::vector<std::string> pending = prmClasses::Log()->PendingLines();
        // The start is capped at the current size: if the pending list has become shorter since
        // construction, an uncapped start would lie beyond its end.
        return std::any_of(pending.begin() + static_cast<std::ptrdiff_t>(std::min(FBefore, pending.size())),
                           pending.end(), [&](const std::string& line) { return line.find(vText) != std::string::npos; });
    }

private:
    // The shared pointer keeps the sink alive while the log does not hold it.
    std::shared_ptr<ILogger> FSink;
    size_t FBefore = 0;
};

// The header has 20 cells, the number the importer asks for in its message about a short header.
const char* const PayPalHeader =
    "Date;Time;TimeZone;Name;Type;Status;Currency;Gross;Fee;Net;From Email Address;To Email Address;Transaction ID;"
    "Shipping;Sales Tax;Txn ID;Invoice Number;Receipt ID;Balance;Balance Impact";

// The arguments fill the cells the tests vary and constants fill the rest up to 20. The values are
// joined without quoting, so none may contain a semicolon.
std::string PayPalRow(const std::string& vDate, const std::string& vName, const std::string& vType,
                      const std::string& vStatus, const std::string& vCur, const std::string& vGross,
                      const std::string& vFee, const std::string& vEmail, const std::string& vTxn,
                      const std::string& vInvoice = {}) {
    // The net amount is 0 and the balance impact is Credit in every row, refunds included. The
    // expected payments therefore follow from the gross amount, the fee and the type, not from
    // these two cells.
    return vDate + ";10:00:00;GMT+3;" + vName + ";" + vType + ";" + vStatus + ";" + vCur + ";" + vGross + ";" + vFee +
           ";0;" + vEmail + ";shop@example.com;" + vTxn + ";0;0;;" + vInvoice + ";;0;Credit";
}

// The digest md5sum(1) gives for the file.
std::string PayPalMd5Sum(const std::string& vPath) {
    // The digest comes from another program, so the test does not check the import's hashing
    // against itself. The result stays empty if the command fails, and the caller asserts its
    // length.
    std::string digest;
    if (FILE* pipe = ::popen(("md5sum '" + vPath + "'").c_str(), "r")) {
        char buffer[33] = {};
        // The command prints 32 hexadecimal digits followed by the file's name, and the read stops
        // after the digits.
        if (std::fread(buffer, 1, 32, pipe) == 32) digest.assign(buffer, 32);
        ::pclose(pipe);
    }
    return digest;
}

// Currencies 1 base and 2 at 3.75, account 21 (the kind's moving account),
// the book 60 for new payers (the firm's "AccParent"), account 61 known by
// the address "known@example.com", e-mail descriptor 70 of accounts, kind 13
// of receipts.
class TvqaPayPalTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        // A skip in the base's SetUp returns from that function alone. Without this check the
        // inserts would go on without the database.
        if (IsSkipped()) return;
        Exec("delete from \"Currencies\"");
        // Rows name their currency by code, so USD leads to id 2 and SAR to id 1. A code such as
        // XYZ matches neither.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartName\", \"CurPartValue\", "
             "\"CurEqu\") values (1, 'ريال', 'SAR', 'هللة', 2, 1), (2, 'دولار', 'USD', 'سنت', 2, 3.75)");
        // These three accounts are the whole table at the start. A count of 3 after a failed
        // import therefore means that no payer's account was left behind.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") values "
             "(21, 'حساب المدفوعات الإلكترونية', false, null), (60, 'عملاء المتجر', true, null), "
             "(61, 'عميل معروف', false, 60)");
        Exec("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
             "('AccOptions', 0, 'AccParent', '60')");
        Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
             "\"DscIndex\", \"DscGuids\") values (70, 'البريد', 1, 'Text', 'Email', 1, '{Accounts}')");
        // This row makes account 61 findable by its address. The import reads and writes the
        // addresses of payers under the same descriptor 70.
        Exec("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
             "\"DscdValue\") values ('Elements', 0, 61, 1, 70, 'known@example.com')");
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(13, 'تحصيل إلكتروني', 0, 'DebitPayments')");
        // The process id and the test's name keep the files of tests that run at the same time in
        // separate directories.
        Dir = std::filesystem::temp_directory_path() /
              ("vqapaypal-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code is used so that a failed clean-up does not throw out of
        // TearDown.
        std::filesystem::remove_all(Dir, ignored);
        TAccSessionTest::TearDown();
    }
    std::string WriteFile(const std::string& vName, const std::vector<std::string>& vRows, bool vBom = false) {
        const std::string path = (Dir / vName).string();
        // Binary mode keeps the line ends as written here. The stream closes when the function
        // returns, so the file is complete before an import or the digest command reads it.
        std::ofstream out(path, std::ios::binary);
        // These three bytes are the UTF-8 byte order mark. With it, the first header cell no
        // longer starts with the letter D in the raw file.
        if (vBom) out << "\xEF\xBB\xBF";
        for (const std::string& row : vRows) out << row << "\r\n";
        return path;
    }
    TPaymentMuniment& Kind(TAccAgent& vAgent) {
        TPaymentMuniment* kind = vqaClasses::FindPayMuniment(vAgent, 13);
        EXPECT_NE(kind, nullptr);
        // The moving account is set on the agent's own object of the kind, not in the table, so
        // every import goes through here to have account 21 in place.
        kind->SetAccMove(21);
        return *kind;
    }
    std::vector<Int64> Import(TAccAgent& vAgent, const std::string& vFile) {
        // Each call makes a new importer. When a second import skips a payment, it cannot have
        // remembered it from the first within the same object.
        TPaypalPaymentsImporter importer(*Session->Transaction(), Kind(vAgent), vFile);
        return importer.Execute();
    }
    std::filesystem::path Dir;
};

TEST_F(TvqaPayPalTest, CompletedRowsBecomePaymentsOnceAndPayersAccountsByAddress) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The rows differ in one respect each. TX2 has an ISO date, a lower-case currency and the
    // first payer's address in other letters; TX3 and TX3b are reserve movements; TX4 is pending,
    // TX5 a refund, TX6 in an unknown currency and TX7 of amount 0; TX8 has no name but a known
    // address.
    const std::vector<std::string> rows{
        PayPalHeader,
        PayPalRow("01/06/2024", "سارة الحربي", "Express Checkout Payment", "completed", "USD", "100.00", "-3.20",
                  "sara@example.com", "TX1", "INV-7"),
        PayPalRow("2024-06-02", "Sara", "Payment", "Completed", "usd", "50.00", "-1.75", "SARA@example.com", "TX2"),
        PayPalRow("03/06/2024", "سارة", "Reserve Hold", "Completed", "USD", "10.00", "0", "sara@example.com", "TX3"),
        PayPalRow("03/06/2024", "سارة", "reserve release", "Completed", "USD", "10.00", "0", "sara@example.com", "TX3b"),
        PayPalRow("03/06/2024", "سارة", "Payment", "Pending", "USD", "10.00", "0", "sara@example.com", "TX4"),
        PayPalRow("04/06/2024", "عمر", "Payment Refund", "Completed", "USD", "-25.00", "-1.00", "omar@example.com",
                  "TX5"),
        PayPalRow("05/06/2024", "ليلى", "Payment", "Completed", "XYZ", "40.00", "0", "layla@example.com", "TX6"),
        PayPalRow("05/06/2024", "عميل", "Payment", "Completed", "SAR", "0.00", "0", "zero@example.com", "TX7"),
        PayPalRow("06/06/2024", "", "Payment", "Completed", "SAR", "70.00", "-3.50", "Known@Example.com", "TX8"),
    };
    const std::string file = WriteFile("activity.csv", rows, true);
    // The digest is taken from the finished file, byte order mark and line ends included, as the
    // group id must match those same bytes.
    const std::string digest = PayPalMd5Sum(file);
    ASSERT_EQ(digest.size(), 32u);

    const TPayPalLog log;
    const std::vector<Int64> ids = Import(*agent, file);
    // The four are TX1, TX2, TX5 and TX8.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_TRUE(log.Has("[TX6] currency is null"));
    // The commission rate is the fee as a percentage of the gross amount, both without their
    // signs: 3.20 of 100 gives 3.2, 1.75 of 50 gives 3.5, 1.00 of 25 gives 4 and 3.50 of 70 gives
    // 5. An invoice number is put in brackets before the type in the note.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"PayDoc\", \"PayDate\"::date, \"PayCur\", "
                  "\"PayValue\"::numeric(19,2), \"PayCommissionRate\", \"PayAccMove\", \"PayNote\"), ', ' order by "
                  "\"PayID\") from \"Payments\""),
              "TX1|2024-06-01|2|100.00|3.2|21|[INV-7]: Express Checkout Payment, TX2|2024-06-02|2|50.00|3.5|21|Payment, "
              "TX5|2024-06-04|2|25.00|4|21|Payment Refund, TX8|2024-06-06|1|70.00|5|21|Payment")
        << "a refund is its amount in the kind's direction";
    EXPECT_EQ(Sql("select string_agg(distinct \"PayGroupGuid\", ',') from \"Payments\""), digest)
        << "the group id is the digest of the file itself";
    // Two rows share one address in different case and give one account, named as in the first of
    // them. The payer of the zero row has no account, so that row was dropped before its payer was
    // looked up.
    EXPECT_EQ(Sql("select string_agg(a.\"ElmName\" || '<' || d.\"DscdValue\" || '>' || a.\"ElmParent\", ', ' order by "
                  "a.\"ElmID\") from \"Accounts\" a join \"DscData\" d on d.\"DscdID\" = a.\"ElmID\" and "
                  "d.\"DscdDescriptor\" = 70 where a.\"ElmID\" <> 61"),
              "سارة الحربي<sara@example.com>60, عمر<omar@example.com>60, ليلى<layla@example.com>60")
        << "one account per new address, also for a row whose currency is unknown";
    // The three accounts are the two new payers with a stored payment and the known 61. The third
    // new account belongs to the row of unknown currency and has no payment.
    EXPECT_EQ(Sql("select count(distinct \"PayAccount\") || ' ' || min(\"PayAccount\") filter (where \"PayDoc\" = 'TX8') "
                  "from \"Payments\""),
              "3 61");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 13"), "4");

    // The second log object starts counting here, so the lines of the first import cannot satisfy
    // the checks below.
    const TPayPalLog again;
    // The file is unchanged, and the transactions stored by the first import are recognised by
    // their ids, so the result is empty.
    EXPECT_TRUE(Import(*agent, file).empty());
    for (const char* txn : {"[TX1] imported", "[TX2] imported", "[TX5] imported", "[TX8] imported"})
        EXPECT_TRUE(again.Has(txn)) << txn;
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "4");
}

TEST_F(TvqaPayPalTest, AnErrorInARowLeavesNoPaymentOfTheFile) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // Two good rows stand before the one with month 31, so payments and accounts have already been
    // worked on when the error comes.
    const std::string file = WriteFile(
        "broken.csv",
        {PayPalHeader,
         PayPalRow("01/06/2024", "سارة", "Payment", "Completed", "USD", "100.00", "-3.20", "sara@example.com", "TX1"),
         PayPalRow("02/06/2024", "عمر", "Payment", "Completed", "USD", "10.00", "0", "omar@example.com", "TX2"),
         PayPalRow("31/31/2024", "ليلى", "Payment", "Completed", "USD", "5.00", "0", "layla@example.com", "TX3")});
    EXPECT_ANY_THROW(Import(*agent, file));
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
    // This is the number of accounts the fixture inserted.
    EXPECT_EQ(Sql("select count(*) from \"Accounts\""), "3") << "the payers' accounts are rolled back too";
}

// The kind's own entry point runs the import on its session's transaction:
// true while it wrote a payment, false for a file of nothing new, and an
// error in a row passes through with nothing of the file kept.
TEST_F(TvqaPayPalTest, TheKindImportsAFileOnItsSessionsTransaction) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    TPaymentMuniment& kind = Kind(*agent);
    // The checks of the transaction below mean something only if the kind works on the session's
    // own transaction object.
    ASSERT_EQ(kind.Transaction(), Session->Transaction());
    // The second row is pending and is passed over, so true depends on TX1 alone.
    const std::string file = WriteFile(
        "kind.csv",
        {PayPalHeader,
         PayPalRow("01/06/2024", "سارة", "Payment", "Completed", "USD", "100.00", "-3.20", "sara@example.com", "TX1"),
         PayPalRow("02/06/2024", "سارة", "Payment", "Pending", "USD", "9.00", "0", "sara@example.com", "TX2")});
    EXPECT_TRUE(kind.ImportPaypal(file));
    EXPECT_FALSE(Session->Transaction()->Active()) << "the import's level is committed";
    EXPECT_EQ(Sql("select string_agg(\"PayDoc\" || '|' || \"PayMuniment\", ',') from \"Payments\""), "TX1|13");
    EXPECT_FALSE(kind.ImportPaypal(file)) << "nothing new in the same file";
    EXPECT_FALSE(kind.ImportPaypal(WriteFile("header.csv", {PayPalHeader})));
    // TX3 is a good row in front of the broken one. The count of 1 afterwards shows that it was
    // undone while the payment of the earlier file stayed.
    EXPECT_ANY_THROW(kind.ImportPaypal(WriteFile(
        "broken.csv",
        {PayPalHeader,
         PayPalRow("03/06/2024", "عمر", "Payment", "Completed", "USD", "10.00", "0", "omar@example.com", "TX3"),
         PayPalRow("31/31/2024", "ليلى", "Payment", "Completed", "USD", "5.00", "0", "layla@example.com", "TX4")})));
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "1");

    // This kind is made directly and not taken from an agent, so it has no transaction to import
    // on and the call must throw.
    TDebitPaymentMuniment loose;
    EXPECT_ANY_THROW(loose.ImportPaypal(file)) << "a kind of no session";
}

TEST_F(TvqaPayPalTest, FilesRefusedBeforeAnyRowIsRead) {
    TAccAgent* agent = LogIn();
    ASSERT_NE(agent, nullptr);
    // The row itself is complete and valid, so each refusal below is due to the header or to the
    // missing descriptor.
    const std::string row =
        PayPalRow("01/06/2024", "سارة", "Payment", "Completed", "USD", "100.00", "0", "sara@example.com", "TX1");
    {
        // The inner block ends this log object, so the next one counts its own lines from a new
        // start.
        const TPayPalLog log;
        EXPECT_TRUE(Import(*agent, WriteFile("short.csv", {"Date;Time;Name;Type;Status;Currency;Gross", row})).empty());
        EXPECT_TRUE(log.Has("its header has 7 cells, not 20"));
    }
    EXPECT_TRUE(Import(*agent, WriteFile("empty.csv", {})).empty()) << "an empty file";
    // The descriptor goes only now, after the cases that must be refused with it in place. The
    // header alone then still passes quietly, and the first data row is what makes the descriptor
    // necessary.
    Exec("delete from \"Descriptors\"");
    EXPECT_TRUE(Import(*agent, WriteFile("header.csv", {PayPalHeader})).empty()) << "a header alone needs no descriptor";
    {
        const TPayPalLog log;
        EXPECT_TRUE(Import(*agent, WriteFile("nodsc.csv", {PayPalHeader, row})).empty());
        EXPECT_TRUE(log.Has("msgInvalidEmailDescriptor"));
    }
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
}

} // namespace
