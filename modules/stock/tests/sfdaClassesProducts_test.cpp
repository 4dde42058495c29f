// The product lists: packs from scanned codes, their GS1 text, the requests
// built from a list, results read back, the package file read by unzip and
// python3's zipfile, and the JSON form read back by python3's json.

#include "modules/stock/sfda/sfdaClasses.h"

#include "framework/objects/prmClassesLogger.h"
#include "modules/stock/sfda/sfdaErrorData.h"
#include "modules/stock/sfda/sfdaSOAPServices.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Held as a string of one character so that it can be joined to literals with +; a bare char added
// to a literal would move a pointer instead. The separator ends a field of variable length, such
// as the batch.
const std::string kSfdaGS(1, gs1GroupSeparator);

// Binary mode keeps line-ending bytes in the archive from being translated. The stream is a
// temporary, so the file is flushed and closed when the statement ends and an outside tool can
// open it at once.
void SfdaWriteBytes(const std::string& vFile, const TBytes& vBytes) {
    std::ofstream(vFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(vBytes.data()), static_cast<std::streamsize>(vBytes.size()));
}

// Unix seconds of a day taken as UTC.
Int64 SfdaUnixDay(Word vYear, Word vMonth, Word vDay) {
    // For example 31 January 2026 is day 20484 since 1970, which gives 20484 * 86400 = 1769817600.
    // The machine's time zone must not shift it, or the expected JSON numbers would differ from
    // place to place.
    return rtl::DateTimeToUnix(rtl::EncodeDate(vYear, vMonth, vDay), true);
}

} // namespace

TEST(sfdaClassesProducts, TheBarcodeOfAPackDecodesBack) {
    TProductList list;
    TProduct* pack = list.AddProduct("06281100000010", "9X", "B7", rtl::EncodeDate(2026, 1, 31));
    ASSERT_NE(pack, nullptr);
    // GTIN (01) and expiry (17) have fixed lengths and need no separator. The batch (10) has a
    // variable length, so the separator must stand between B7 and 21, or the parser would take
    // 219X into the batch. The serial comes last and needs none.
    EXPECT_EQ(pack->Barcode(), "0106281100000010"
                               "17260131"
                               "10B7" +
                                   kSfdaGS + "219X");
    const TGS1Data data = TGS1Data::Create(pack->Barcode());
    EXPECT_EQ(data.GTIN(), "06281100000010");
    EXPECT_EQ(data.Serial(), "9X");
    EXPECT_EQ(data.Batch(), "B7");
    TDateTime expiry = 0;
    ASSERT_TRUE(sfdaClasses::ExpiryDate(data, expiry));
    EXPECT_EQ(expiry, rtl::EncodeDate(2026, 1, 31));
    // A pack without expiry writes no AI 17 (never a date of 1899).
    TProduct* undated = list.AddProduct("06281100000027", "S", "L", 0);
    // With the expiry left out, the batch follows the 14 digits of the GTIN directly.
    EXPECT_EQ(undated->Barcode(), "0106281100000027"
                                  "10L" +
                                      kSfdaGS + "21S");
}

// Runs each code through both readers, the list's AddProduct and BarcodeProductList, which must
// agree on whether a pack results and on its fields.
TEST(sfdaClassesProducts, ScannedCodesBecomePacks) {
    struct TCase {
        const char* Title;
        std::string Code;
        // When false, the fields below are not compared.
        bool Added;
        const char* GTIN;
        const char* SN;
        const char* BN;
        // Zero stands for no expiry.
        TDateTime XD;
    };
    // A leading separator is accepted. 280200 becomes 29 February 2028, as that is a leap year.
    // 261341 has month 13 and day 41, so the expiry is lost but the pack is kept. Only a missing
    // GTIN, or an empty code, refuses the pack.
    const std::vector<TCase> cases = {
        {"a pack",
         kSfdaGS +
             "0106281100000010"
             "17260131"
             "10B7" +
             kSfdaGS + "219X",
         true, "06281100000010", "9X", "B7", rtl::EncodeDate(2026, 1, 31)},
        {"day 00 is the month's last",
         "0106281100000010"
         "17280200"
         "10B7" +
             kSfdaGS + "219X",
         true, "06281100000010", "9X", "B7", rtl::EncodeDate(2028, 2, 29)},
        {"no AI 17: no expiry",
         "0106281100000010"
         "10B7" +
             kSfdaGS + "219X",
         true, "06281100000010", "9X", "B7", 0},
        {"an expiry that is no date",
         "0106281100000010"
         "17261341"
         "10B7" +
             kSfdaGS + "219X",
         true, "06281100000010", "9X", "B7", 0},
        {"a scanner's CR and LF are dropped",
         "0106281100000010"
         "10B7" +
             kSfdaGS + "219X\r\n",
         true, "06281100000010", "9X", "B7", 0},
        {"no GTIN: no pack", "10B7" + kSfdaGS + "219X", false, "", "", "", 0},
        {"empty", "", false, "", "", "", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TProductList list;
        const TProduct* pack = list.AddProduct(c.Code);
        // Has to be an ASSERT, because pack is dereferenced below and a null must end the test
        // first.
        ASSERT_EQ(pack != nullptr, c.Added);
        EXPECT_EQ(list.Count(), c.Added ? 1 : 0);
        const TSoapArray<product> records = sfdaClasses::BarcodeProductList(c.Code);
        ASSERT_EQ(records.Count(), c.Added ? 1 : 0);
        // A refused code leaves pack null and records empty, so nothing below may run for it.
        if (!c.Added) continue;
        EXPECT_EQ(pack->GTIN(), c.GTIN);
        EXPECT_EQ(pack->SN(), c.SN);
        EXPECT_EQ(pack->BN(), c.BN);
        EXPECT_EQ(pack->XD(), c.XD);
        // A scanned pack has no result code until one is given to it.
        EXPECT_EQ(pack->RC(), "");
        const product& record = *records[0];
        EXPECT_EQ(record.GTIN(), c.GTIN);
        EXPECT_EQ(record.SN(), c.SN);
        EXPECT_TRUE(record.BN_Specified());
        // An undated pack must leave the element unspecified instead of sending a zero date.
        EXPECT_EQ(record.XD_Specified(), c.XD != 0);
        if (c.XD != 0) {
            // Both sides are compared as six digits, for example 280229 for the day 00 case.
            EXPECT_EQ(TXSDateHelper::Format(*record.XD()), rtl::FormatDateTime("yymmdd", c.XD));
        }
    }
}

TEST(sfdaClassesProducts, ListsBuildTheirRequests) {
    sfdaSOAP::SetNamespaceHost("tt.example.test");
    TProductList list;
    list.GLN = "6281100000009";
    // The largest signed 64-bit number, which a double would round to ...808; it has to reach the
    // XML digit for digit.
    list.PRESCRIPTIONID = "9223372036854775807";
    // The 0.75 is 18:00; the request must carry the day alone.
    list.PRESCRIPTIONDATE = rtl::EncodeDate(2026, 12, 29) + 0.75;
    (void)list.AddProduct("06281100000010", "9X", "B7", rtl::EncodeDate(2026, 1, 31));
    (void)list.AddProduct("06281100000027",
                          std::string("S\x01"
                                      "2"),
                          "", 0);

    const auto sale = list.CreateSaleRequest();
    EXPECT_EQ(sale->TOGLN(), "6281100000009");
    EXPECT_TRUE(sale->DOCTORID_Specified()) << "set through the setter, so sent even empty";
    EXPECT_EQ(sale->PRESCRIPTIONDATE()->AsDate(), rtl::EncodeDate(2026, 12, 29));
    ASSERT_EQ(sale->PRODUCTLIST().Count(), 2);
    // The serial is written as two literals because \x012 would be read as a single hex escape. S,
    // 01 and 2 must come out as S2.
    EXPECT_EQ(sale->PRODUCTLIST()[1]->SN(), "S2") << "control characters are dropped";
    EXPECT_FALSE(sale->PRODUCTLIST()[1]->XD_Specified());
    const std::string saleXml = sfdaSOAP::WriteRequest(PharmacySaleSOAP::ServiceInfo(), *sale);
    // Pins the order of the elements as well as their values. Doctor and patient were never filled
    // in, yet appear as empty elements.
    EXPECT_NE(saleXml.find("<TOGLN>6281100000009</TOGLN><DOCTORID/><PATIENTNATIONALID/>"
                           "<PRESCRIPTIONID>9223372036854775807</PRESCRIPTIONID>"
                           "<PRESCRIPTIONDATE>2026-12-29</PRESCRIPTIONDATE><PRODUCTLIST>"),
              std::string::npos)
        << saleXml;

    const auto cancel = list.CreateSaleCancelRequest();
    EXPECT_TRUE(cancel->PRODUCTLIST_Specified());
    TProductList none;
    none.GLN = list.GLN;
    none.PRESCRIPTIONID = "77";
    const auto empty = none.CreateSaleCancelRequest();
    // Unlike the empty doctor in a sale, an empty product list is left out of a cancellation
    // altogether.
    EXPECT_FALSE(empty->PRODUCTLIST_Specified());
    // The closing tag straight after PRESCRIPTIONID shows that no PRODUCTLIST was written, not
    // even an empty one. The match stops at the ns1 prefix, so it does not depend on the element
    // name that follows.
    EXPECT_NE(sfdaSOAP::WriteRequest(PharmacySaleCancelSOAP::ServiceInfo(), *empty)
                  .find("<TOGLN>6281100000009</TOGLN><PRESCRIPTIONID>77</PRESCRIPTIONID></ns1:"),
              std::string::npos);

    const auto upload = list.CreatePTSUpload();
    EXPECT_EQ(upload->TOGLN(), "6281100000009");
    EXPECT_EQ(sfdaClasses::sfdaUnZipString(upload->FILE_()), list.PackageText());
    // Each pack ends with a CR, the last one too. The second pack has no expiry and so no 17, but
    // its empty batch still writes 10 and the separator.
    EXPECT_EQ(list.PackageText(), "0106281100000010"
                                  "17260131"
                                  "10B7" +
                                      kSfdaGS +
                                      "219X\r"
                                      "0106281100000027"
                                      "10" +
                                      kSfdaGS + "21S2\r");
}

TEST(sfdaClassesProducts, APackageIsAZipOfOneDataEntry) {
    if (!kvtest::HaveTool("unzip")) GTEST_SKIP() << "unzip is not installed";
    kvtest::TempDir dir;
    TProductList list;
    (void)list.AddProduct("06281100000010", "9X", "B7", rtl::EncodeDate(2026, 1, 31));
    (void)list.AddProduct("06281100000027", "سيريال-٢", "دفعة", rtl::EncodeDate(2030, 12, 31));
    const std::string file = dir.File("package.zip");
    SfdaWriteBytes(file, list.CreatePTSUpload()->FILE_());
    // The Arabic batch and serial must be stored as the same UTF-8 bytes as in this source.
    const std::string expected = "0106281100000010"
                                 "17260131"
                                 "10B7" +
                                 kSfdaGS + "219X\r" +
                                 "0106281100000027"
                                 "17301231"
                                 "10دفعة" +
                                 kSfdaGS + "21سيريال-٢\r";
    // With -p unzip prints only the entry's bytes, with no headings, so the output can be compared
    // whole.
    EXPECT_EQ(kvtest::RunTool({"unzip", "-p", file, "data"}), expected);
    // The space before and the line end after make sure the whole entry name is data, not just its
    // tail.
    EXPECT_NE(kvtest::RunTool({"unzip", "-l", file}).find(" data\n"), std::string::npos);
    // python3's zipfile reads the same entry, compressed with Deflate.
    const std::string script = "import sys, zipfile\n"
                               "sys.stdout.reconfigure(encoding='utf-8')\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "i = z.infolist()\n"
                               "print(len(i), i[0].filename, i[0].compress_type == zipfile.ZIP_DEFLATED)\n"
                               "sys.stdout.write(repr(z.read('data').decode('utf-8').split('\\r')))\n";
    // Two packs that each end with CR split into three parts, the last one empty. repr shows the
    // separator as \x1d and leaves the Arabic letters readable, which is why the script sets its
    // output to UTF-8.
    EXPECT_EQ(kvtest::RunTool({"python3", "-c", script, file}),
              "1 data True\n['01062811000000101726013110B7\\x1d219X', "
              "'01062811000000271730123110دفعة\\x1d21سيريال-٢', '']");
    // Bytes that are no such archive give nothing.
    EXPECT_EQ(sfdaClasses::sfdaUnZipString(TBytes{'P', 'K', 3, 4, 0}), "");
    // This one is a readable archive, but it has no entry called data; the result is an empty
    // string, as for the broken bytes.
    EXPECT_EQ(sfdaClasses::sfdaUnZipString(pmpUtils::ZipString("other", "x")), "");
}

TEST(sfdaClassesProducts, TheJsonFormReadsBackValueByValue) {
    TProductList list;
    list.GLN = "6281100000009";
    list.PRESCRIPTIONDATE = rtl::EncodeDate(2026, 12, 29);
    // Nineteen digits are more than a double holds exactly, so a detour through floating point
    // would change the last ones.
    list.NOTIFICATIONID = "1234567890123456789";
    (void)list.AddProduct("06281100000010", "9X", "B7", rtl::EncodeDate(2026, 1, 31), "00000");
    (void)list.AddProduct("06281100000027", "S2", "", 0, "10204");
    const std::string text = list.AsJsonText();
    // The top-level keys are printed in the order they were written, so that order is tested. The
    // fields of each pack are sorted first, so theirs is free.
    const std::string script = "import sys, json\n"
                               "sys.stdout.reconfigure(encoding='utf-8')\n"
                               "d = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                               "print(list(d.keys()))\n"
                               "for i in d['Items']: print(sorted(i.items()))\n"
                               "print(d['ItemsError'], d['PrescriptionDate'], d['NotificationID'])\n";
    int status = 0;
    const std::string read = kvtest::RunTool({"python3", "-c", script}, text, status);
    // If python3 cannot parse the text, the test stops here and shows the JSON itself.
    ASSERT_EQ(status, 0) << text;
    const std::string arabic = sfdaErrorData::ErrorMsg("10204", "ar");
    // The expected output below looks its messages up in the same table, so one text is spelled
    // out here to show that the lookup returns the real Arabic.
    EXPECT_EQ(arabic, ".المنتج المحدد تم بيعه سابقاً");
    // Empty values are left out: the second pack shows neither BN nor XD, and the top level has no
    // doctor or patient. ItemsError is true because of 10204 alone.
    EXPECT_EQ(read, "['GLN', 'PrescriptionDate', 'NotificationID', 'ItemsError', 'Items']\n"
                    "[('BN', 'B7'), ('GTIN', '06281100000010'), ('RC', '00000'), ('RC.Message', '" +
                        sfdaErrorData::ErrorMsg("00000", "ar") + "'), ('SN', '9X'), ('XD', " +
                        std::to_string(SfdaUnixDay(2026, 1, 31)) +
                        ")]\n"
                        "[('GTIN', '06281100000027'), ('RC', '10204'), ('RC.Message', '" +
                        arabic + "'), ('SN', 'S2')]\n" + "True " + std::to_string(SfdaUnixDay(2026, 12, 29)) +
                        " 1234567890123456789\n");

    // Codes that read as 0 are no error; an empty list has none either.
    struct TCase {
        // One pack is added per code.
        std::vector<std::string> Codes;
        bool Error;
    };
    // An empty code and OK both read as 0, so neither counts as an error. A single code such as
    // 80508 is enough to mark the whole list.
    const std::vector<TCase> cases = {{{}, false}, {{"00000", ""}, false}, {{"OK"}, false}, {{"00000", "80508"}, true}};
    for (const TCase& c : cases) {
        TProductList codes;
        for (const std::string& code : c.Codes)
            (void)codes.AddProduct("1", "2", "3", 0, code);
        const auto json = codes.AsJson();
        EXPECT_EQ(TJSONValueHelper::GetAsBoolean(json.get(), "ItemsError"), c.Error);
        // The Items array must exist even for an empty list, with a count of 0.
        EXPECT_EQ(TJSONValueHelper::GetAsJsonArray(json.get(), "Items")->Count(), static_cast<Int64>(c.Codes.size()));
    }
}

TEST(sfdaClassesProducts, ResultsReadIntoANewList) {
    TSoapArray<productResponse> results;
    auto first = std::make_unique<productResponse>();
    first->SetGTIN("06281100000010");
    first->SetSN("9X");
    first->SetXD(std::make_unique<TXSDate>(rtl::EncodeDate(2026, 1, 31)));
    first->SetRC("10007");
    // The move hands the record to the array, so first is null from here on.
    results.Add(std::move(first));
    results.Add(std::make_unique<productResponse>()); // nothing sent back, no expiry
    TProductList list;
    list.LoadProductList(results);
    // The blank record still gives a pack, so packs keep the positions of the results they came
    // from.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->RC(), "10007");
    EXPECT_EQ(list[0]->XD(), rtl::EncodeDate(2026, 1, 31));
    EXPECT_EQ(list[1]->XD(), 0);
    EXPECT_EQ(list[1]->GTIN(), "");
}

TEST(sfdaClassesProducts, PrintMasksThePeoplesIds) {
    // The log is shared by the whole process and this test reads the lines pending in it, so it
    // runs only while no logger is set.
    if (prmClasses::Log()->Logger() != nullptr) GTEST_SKIP() << "another test holds the log";
    TProductList list;
    list.GLN = "6281100000009";
    list.DOCTORID = "1098765432";
    list.PATIENTNATIONALID = "2123456789";
    list.PRESCRIPTIONID = "P-77";
    list.PRESCRIPTIONDATE = rtl::EncodeDate(2026, 12, 29);
    list.Print();
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    std::string logged;
    for (const std::string& line : lines)
        logged += line + "\n";
    // All but the last four digits become stars and the length stays: 1098765432 turns into
    // ******5432. Print writes the numbers twice, in the JSON and in a summary line, and both must
    // be masked.
    EXPECT_NE(logged.find("\"DoctorID\": \"******5432\""), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"PatientID\": \"******6789\""), std::string::npos) << logged;
    // The prescription number is not masked. The date is formatted by the same DateToStr call, so
    // the machine's date format does not matter.
    EXPECT_NE(logged.find("ToGLN:6281100000009  DR:******5432 Pnt:******6789 Prs:P-77 Date:" +
                          rtl::DateToStr(rtl::EncodeDate(2026, 12, 29))),
              std::string::npos)
        << logged;
    // Finding the masked form does not prove that the full number is absent, so every line is
    // searched for it as well.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("1098765432"), std::string::npos);
        EXPECT_EQ(line.find("2123456789"), std::string::npos);
    }
}
