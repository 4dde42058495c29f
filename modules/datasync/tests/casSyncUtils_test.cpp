// The Casio synchroniser over the bill writer's firm
// (modules/stock/tests/stcWriterFirm.h: material 3 "سكر" of class 4, the sale
// kind 32) with the data-sync project: point 2 "كاشير العزيزية", a VR-7000
// whose export workbooks (legacy Excel, written by casWorkbook.py with
// python3-xlwt) lie in its folder under the test's root. psql reads what was
// imported and posted.

#include "modules/datasync/syncers/casSyncUtils.h"
#include "modules/datasync/records/dasCasioDevices.h"
#include "modules/datasync/tests/dasPostingTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvRunTool.h"
#include "testing/kvScopedUserFolders.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Differs from TdasAgent in its class name alone, which must match the string BeforeLogIn
// registers it under.
class TcasTestDasAgent : public TdasAgent {
public:
    using TdasAgent::TdasAgent;
    std::string ClassName() const override { return "TcasTestDasAgent"; }
};

// The first two are payment kinds, the last two the accounts they post to. The SQL texts below
// repeat the same numbers as literals, so a change here has to be made there as well.
enum : Integer { casPayCash = 40, casPayDiscount = 41, casAccCash = 600, casAccDiscount = 603 };

// Eight cells, columns A to H, as a JSON array. Workbook puts it at the top of each sheet.
const char* const sCasHeader = R"(["الرقم", "", "", "", "الجهاز", "التاريخ", "العداد", "الرمز"])";

// BeforeLogIn sets up point 2 and its mappings; a test then writes workbooks into Folder(), calls
// Sync and reads the outcome with psql and from the log. The files root is this fixture's own
// temporary folder, and a point's work folder has to lie under it to be read.
class TcasSyncTest : public dastest::TPostingFirmTest {
public:
    void BeforeLogIn() override {
        casSyncUtils::SetFilesRoot(Root.Path().string());
        RegisterAgents<TAccAgent>("TAccAgent");
        RegisterAgents<TcasTestDasAgent>("TcasTestDasAgent");
        Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (600, 'الصندوق'), (603, 'خصم الكاشير')");
        // Receipts are of the kinds the cards offer for them (money in); the
        // total discount lowers what the customer owes as a receipt does.
        AddPayKind<TCreditPaymentMuniment>(casPayCash, "قبض نقدي", "CreditPayments", casAccCash);
        AddPayKind<TCreditPaymentMuniment>(casPayDiscount, "خصم اجمالي", "CreditPayments", casAccDiscount);
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'حبة')");
        // Unit 50 counts as one of the material, so quantities pass into the bill unconverted.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuUnity\", \"MtuNumber\", \"MtuExchange\") values (3, 50, 0, "
            "1)");
        // The barcode leads to both the material and the unit: an imported row with it gets
        // element 3 and unit 50.
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\") values (3, 0, "
            "'6281000000017', 50)");
        std::filesystem::create_directories(Folder());
        // Account 501, warehouse 101, branch 71 and sale kind 32 go to the posted bills. SQLStr
        // quotes the folder, whose path is not known beforehand.
        Run("insert into \"CasPoses\" (\"CspID\", \"CspName\", \"CspDevice\", \"CspWorkDir\", \"CspAccSale\", "
            "\"CspWarehouse\", \"CspBranch\", \"CspSaleMuniment\") values (2, 'كاشير العزيزية', 'CasioVR7000', " +
            prmSQL::SQLStr(Folder()).str() + ", 501, 101, 71, 32)");
        // The total discount and cash are posted; the card code "05" is not mapped.
        Run("insert into \"CspPayments\" (\"CppyMaster\", \"CppyNumber\", \"CppyCode\", \"CppyMuniment\") values (2, "
            "0, '-1', 41), (2, 1, '01', 40)");
    }
    std::string Folder() const { return Root.File("aziziya"); }
    // A workbook of the point's folder: sheets 1 to 4 as JSON rows after a header.
    std::string Workbook(const std::string& vName, const std::string& vDiscounts, const std::string& vPayments,
                         const std::string& vItems) {
        const std::string path = Folder() + "/" + vName;
        // The first sheet holds the header alone. The row helpers begin each row with a comma, so
        // their results can be joined and set straight after the header, and an empty string
        // leaves a sheet without data rows.
        const std::string spec = std::string("[[") + sCasHeader + "], [" + sCasHeader + vDiscounts + "], [" +
                                 sCasHeader + vPayments + "], [" + sCasHeader + vItems + "]]";
        int status = 0;
        const std::string out =
            kvtest::RunTool({"/usr/bin/python3", kvtest::SourcePath("tests/casWorkbook.py"), path, spec}, status);
        // EXPECT and not ASSERT, because a function that returns a value cannot use gtest's ASSERT
        // macros. The tool's output tells why the script failed.
        EXPECT_EQ(status, 0) << out;
        return path;
    }
    // A new synchroniser for each run, so what a second run knows of the first comes from the
    // database.
    void Sync() { TcasSyncer().Execute(); }

    kvtest::ScopedUserFolders Folders;
    kvtest::TempDir Root;
};

// Row cells: E terminal, F date, G counter, H code, I name, K amount, L count, M value; Y quantity, Z total.
std::string Discount(const char* vCode, const char* vAmount) {
    // The code is quoted and stays text, keeping its leading zeros; the amount goes in bare as a
    // JSON number. Seven nulls put the code in column H.
    return std::string(R"(, [null, null, null, null, null, null, null, ")") + vCode + R"(", null, null, )" + vAmount +
           "]";
}
// Terminal, date, counter and the count of 3 are fixed, which is why "3" and "T1|C7" come back in
// the expected payment rows.
std::string Payment(const char* vCode, const char* vName, const char* vValue) {
    return std::string(R"(, [null, null, null, null, "T1", 20240131, "C7", ")") + vCode + R"(", ")" + vName +
           R"(", null, null, 3, )" + vValue + "]";
}
std::string Item(const char* vTerminal, const char* vDate, const char* vCounter, const char* vBarcode,
                 const char* vQnt, const char* vTotal) {
    std::string row = std::string(R"(, [null, null, null, null, ")") + vTerminal + R"(", )" + vDate + R"(, ")" +
                      vCounter + R"(", ")" + vBarcode + R"(")";
    for (int column = 9; column < 25; ++column)
        row += ", null";
    return row + ", " + vQnt + ", " + vTotal + "]";
}

} // namespace

TEST(dasCasioDevices, ARegisterDateIsItsYearMonthAndDayRunTogether) {
    EXPECT_EQ(TCasioVR7000::CasioDate("20240131"), rtl::EncodeDate(2024, 1, 31));
    EXPECT_EQ(TCasioVR7000::CasioDate("").Value, 0) << "an empty cell is no date";
    // February has no 31st: eight digits alone do not make a date.
    EXPECT_THROW((void)TCasioVR7000::CasioDate("20240231"), EConvertError);
    ASSERT_NE(CasioDevices().Find("CasioVR7000"), nullptr);
    EXPECT_EQ(CasioDevices().Find("CasioVR7000")->FileExt(), "*.xls");
}

TEST_F(TcasSyncTest, AWorkbookIsReadOnceByItsBytesAndEachFileIsABillOfItsOwnDateDiscountAndText) {
    // Holds the rows to pass over beside those to keep: a discount of 0 before the real one, a
    // payment of 0, one without a code and a barcode no material has. Code "05" is imported though
    // it has no mapping.
    const std::string first = Workbook(
        "z1.xls", Discount("000025", "0") + Discount("000025", "-12.5"),
        Payment("01", "نقدا", "22") + Payment("01", "نقدا", "0") + Payment("", "بلا رمز", "5") +
            Payment("05", "شبكة", "10"),
        Item("T1", "20240131", "C7", "6281000000017", "3", "34.5") + Item("T1", "20240131", "C7", "999", "1", "5"));
    (void)Workbook("z2.xls", "", "", Item("T2", "20240201", "C9", "6281000000017", "1", "11.5"));
    // Same bytes, different name. Either of the two may be read first, so the log check accepts
    // the message for either.
    std::filesystem::copy_file(first, Folder() + "/z1-copy.xls");
    Sync();

    EXPECT_TRUE(Log->Holds("[CasioVR7000]: Already Imported [" + Folder() + "/z1.xls]") ||
                Log->Holds("[CasioVR7000]: Already Imported [" + Folder() + "/z1-copy.xls]"))
       ;
    // Three files lie in the folder but two have different contents. The last count finds the
    // large object that each row's CsflOID names.
    EXPECT_EQ(Psql("select count(*) || '/' || count(distinct \"CsflMD5\") || '/' || count(*) filter (where exists "
                   "(select 1 from pg_largeobject_metadata where oid = \"CsflOID\"::oid)) from \"CasFiles\""),
              "2/2/2")
        << "the same bytes under another name are imported once; each file's copy is kept";
    // The discount of -12.5 is stored as a positive payment under the code -1. It has no terminal
    // or counter, and concat_ws leaves nulls out, so its entry is two fields shorter.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"CspyName\", \"CspyCode\", \"CspyCount\", \"CspyValue\", "
                   "\"CspyTerminal\", \"CspyCounter\"), ' ' order by \"CspyID\") from \"CasPayments\""),
              "Total Discount|-1|1|12.5000 نقدا|01|3|22.0000|T1|C7 شبكة|05|3|10.0000|T1|C7")
        << "the first \"000025\" of an amount; no value 0, no row without a code";
    // The price is worked out from the row: 34.5 / 3 = 11.5.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"CsblBarcode\", \"CsblElement\", \"CsblUnity\", \"CsblQnt\", "
                   "\"CsblPrice\", \"CsblTotal\", \"CsblDate\"::date), ' ' order by \"CsblID\") from \"CasBills\""),
              "6281000000017|3|50|3.0000|11.5000|34.5000|2024-01-31 6281000000017|3|50|1.0000|11.5000|11.5000|2024-02-01")
        << "an unknown barcode is skipped";

    ASSERT_EQ(Bills(), "2");
    // BilDoc joins terminal and counter, as in T1/C7. The discount keeps its minus sign here,
    // unlike in CasPayments, and the second file, which has none, gets 0.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"BilDate\"::date, \"BilDoc\", \"BilDiscount\", \"BilAccount\", "
                   "\"BilWarehouse\"), ' ' order by \"BilDate\") from \"Bills\" where \"BilID\" <> 900"),
              "2024-01-31|T1/C7|-12.5000|501|101 2024-02-01|T2/C9|0.0000|501|101")
        << "each file its own date, discount and text";
    const std::string bill = Psql("select min(\"CsblBilID\") from \"CasBills\"");
    // Each entry begins with the payment kind and its amount and ends with the account of that
    // kind: 603 for the discount, 600 for the cash.
    EXPECT_EQ(Payments(bill), "41:12.5000:501:603 40:22.0000:501:600")
        << "the total discount and the cash are mapped; the card is not";
    // A payment without a mapping keeps its imported row, with CspyPayID left null.
    EXPECT_EQ(Psql("select string_agg(\"CspyCode\", ',' order by \"CspyID\") from \"CasPayments\" where \"CspyPayID\" "
                   "is null"),
              "05");
    // Two bills and two payments, one voucher each.
    EXPECT_EQ(VouchersBalance(), "4 vouchers, 0 unbalanced");

    // Deleting the imports: a right, then a confirmation, then all of it through the writers.
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    // Takes the boxer off when the test body ends, also when a failed ASSERT leaves it early; the
    // message box object outlives the test.
    struct TBoxerOff {
        ~TBoxerOff() { prmClasses::MsgBox()->SetMsgBoxer(nullptr); }
    } boxerOff;
    // A user with an empty list of rights, so the first ClearData is turned down for lack of the
    // right.
    AddUser("clerk", "[]");
    LogInAlone("clerk");
    EXPECT_FALSE(TcasSyncer().ClearData());
    LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    boxer->Answer = false;
    EXPECT_FALSE(TcasSyncer().ClearData());
    EXPECT_EQ(Bills(), "2") << "nothing deleted without the right or the confirmation";
    boxer->Answer = true;
    EXPECT_TRUE(TcasSyncer().ClearData());
    // Large objects are counted separately because PostgreSQL does not remove them with the rows
    // that hold their OIDs.
    EXPECT_EQ(Bills() + "/" + Psql("select count(*) from \"Payments\"") + "/" +
                  Psql("select count(*) from \"Vouchers\"") + "/" + Psql("select count(*) from \"CasFiles\"") + "/" +
                  Psql("select count(*) from \"CasBills\"") + "/" + Psql("select count(*) from pg_largeobject_metadata"),
              "0/0/0/0/0/0")
        << "bills, payments, their vouchers, the rows and the files' copies";

    // With the CasFiles rows gone, nothing marks the files' bytes as imported any more, so the
    // same workbooks make two bills again.
    Sync();
    EXPECT_EQ(Bills(), "2") << "the files are imported again";
}

TEST_F(TcasSyncTest, AnImpossibleDateTakesBackEverythingOfThePointLoggedAndALockOrAFolderOutOfTheRootReadsNothing) {
    (void)Workbook("z1.xls", Discount("000025", "-12.5"),
                   R"(, [null, null, null, null, "T1", "20240231", "C7", "01", "نقدا", null, null, 1, 5])", "");
    // An existing folder outside the files root, so the refusal is due to its place and not to its
    // absence.
    Run("insert into \"CasPoses\" (\"CspID\", \"CspName\", \"CspDevice\", \"CspWorkDir\", \"CspSaleMuniment\") values "
        "(3, 'كاشير الملز', 'CasioVR7000', '/etc', 32)");
    // Another client importing the registers now: this run waits for the next.
    std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // An advisory lock belongs to its database session, hence the second connection. The lock
    // function returns void, so the query selects a constant that can be compared.
    EXPECT_EQ(vqetest::Scalar(*other, "select 'held' from pg_advisory_lock(-73, -1)"), "held");
    Sync();
    EXPECT_TRUE(Log->Holds("CasData Lock Fail"));
    // Unlocked on the connection that took it; another session could not release it, and the next
    // run would fail on the lock again.
    EXPECT_EQ(vqetest::Scalar(*other, "select pg_advisory_unlock(-73, -1)::text"), "true");

    // A bad file of one point ends as a log line, not as an exception out of Execute.
    EXPECT_NO_THROW(Sync());
    EXPECT_TRUE(Log->Holds("Pos[كاشير العزيزية] ................. Error: Invalid argument to date encode: \"20240231\""));
    // The discount row was valid, yet it is gone too. Large objects follow the transaction as
    // well, so no copy of the file remains.
    EXPECT_EQ(Psql("select count(*) from \"CasFiles\"") + "/" + Psql("select count(*) from \"CasPayments\"") + "/" +
                  Psql("select count(*) from pg_largeobject_metadata"),
              "0/0/0")
        << "the point's transaction keeps nothing of the file";

    // Leaves point 3 as the only one, so this run is about its folder alone.
    Run("delete from \"CasPoses\" where \"CspID\" = 2");
    Sync();
    EXPECT_TRUE(Log->Holds("Pos[كاشير الملز]: the folder \"/etc\" is not under \"" + Root.Path().string() + "\""));
}

TEST_F(TcasSyncTest, ALinkToAWorkbookOutsideThePointsFolderIsRefusedAndAnUnreadableWorkbookHoldsBackOnlyItsPoint) {
    // Point 3's only workbook is not a workbook at all; point 2 has a good
    // one and a link to one outside its folder.
    const std::string other = Root.File("naseem");
    std::filesystem::create_directories(other);
    Run("insert into \"CasPoses\" (\"CspID\", \"CspName\", \"CspDevice\", \"CspWorkDir\", \"CspAccSale\", "
        "\"CspWarehouse\", \"CspBranch\", \"CspSaleMuniment\") values (3, 'كاشير النسيم', 'CasioVR7000', " +
        prmSQL::SQLStr(other).str() + ", 501, 101, 71, 32)");
    {
        std::ofstream junk(other + "/cut.xls", std::ios::binary);
        // Begins with the signature of a zip archive, while its .xls name still matches the
        // device's file pattern. The blank after \x04 ends the hex escape, which would otherwise
        // take in any hex digits that follow.
        junk << "PK\x03\x04 this is no legacy workbook";
    }
    (void)Workbook("z1.xls", "", "", Item("T1", "20240131", "C7", "6281000000017", "1", "11.5"));
    const kvtest::TempDir outside;
    // Workbook writes into the point's folder, so the file is made there and then moved out,
    // leaving the link as the way to it. Terminal T9 and quantity 9 would give it away in the
    // imported rows.
    const std::string stray = Workbook("stray.xls", "", "", Item("T9", "20240131", "C9", "6281000000017", "9", "103.5"));
    std::filesystem::rename(stray, outside.File("stray.xls"));
    std::filesystem::create_symlink(outside.File("stray.xls"), Folder() + "/link.xls");
    Sync();

    EXPECT_TRUE(Log->Holds("[CasioVR7000]: Refused [" + Folder() + "/link.xls]: it lies outside the point's folder"));
    EXPECT_TRUE(Log->Holds("Pos[كاشير النسيم] ................. Error: "));
    // Neither T9 nor a row of point 3 appears, so the failure of one point does not undo the
    // import of the other.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', \"CsblPosID\", \"CsblTerminal\", \"CsblQnt\"), ' ') from "
                   "\"CasBills\""),
              "2|T1|1.0000")
        << "only point 2's own workbook";
    EXPECT_EQ(Psql("select count(*) from \"CasFiles\""), "1");
    EXPECT_EQ(Bills(), "1");
    // The workbook has no payments, so its bill's voucher is the only one.
    EXPECT_EQ(VouchersBalance(), "1 vouchers, 0 unbalanced");
}
