/*
 * Tests the Firebird helpers that encode text lines as parameter buffers, read status vectors and
 * information answers, scale integers, quote names and manage raw blocks. Expected buffers are
 * spelled out byte by byte, so a changed code, length or order shows up directly. The default
 * password and the choice of error text parts are process-wide settings; the tests that change
 * them put them back, since other tests would otherwise depend on run order.
 */
#include "base/db/kvcFBUtils.h"

#include "testing/kvRaisedMessage.h"

#include "platform/rtl/rtlStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace fu = kvcFBUtils;

namespace {

// Returns an owning pointer that the tests often dereference in place, as in *Lines(...). The list
// then lives until the end of that full expression, which covers the call it is passed to. Blank
// items are added too, because the encoders must cope with them.
std::unique_ptr<TStringList> Lines(const std::vector<std::string>& Items) {
    auto list = std::make_unique<TStringList>();
    for (const std::string& item : Items)
        list->Add(item);
    return list;
}

// Tail is appended as it is, without a length or terminator, so the length byte has to be written
// in Head. Bytes({28, 6}, "sysdba") gives eight bytes: two from Head and six of text.
TBytes Bytes(std::initializer_list<int> Head, std::string_view Tail = {}) {
    TBytes bytes;
    for (const int b : Head)
        bytes.push_back(static_cast<uint8_t>(b));
    bytes.insert(bytes.end(), Tail.begin(), Tail.end());
    return bytes;
}

TBytes Concat(std::initializer_list<TBytes> Parts) {
    TBytes all;
    for (const TBytes& part : Parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Restores the default password setting after a test changed it.
struct TPasswordSetting {
    // Saving in the constructor and restoring in the destructor also covers a test that ends early
    // through a fatal assertion or an exception.
    TPasswordSetting() : Saved(fu::DefaultDatabasePassword()) {}
    ~TPasswordSetting() { fu::SetDefaultDatabasePassword(Saved); }
    std::string Saved;
};

} // namespace

TEST(kvcFBUtils, AConnectionWithoutCredentialsSendsTheDefaultUserAndPasswordSetting) {
    // It needs a name: an unnamed temporary would restore the setting at the end of this
    // statement, before the test changes it.
    TPasswordSetting saved;
    TStringList params;
    fu::FBDatabaseInfo("", "", "", "UTF8", params);
    // After the leading 1, each item is a code byte, a length byte and the text, so 48, 4, "UTF8"
    // is the character set. The items follow in the order character set, user, password. The empty
    // role adds no item.
    EXPECT_EQ(fu::GenerateDPBEx(params), Concat({Bytes({1, 48, 4}, "UTF8"), Bytes({28, 6}, "sysdba"),
                                                 Bytes({29, 9}, "quillbore")}));

    // The password is a setting: a deployment changes it without a rebuild.
    fu::SetDefaultDatabasePassword("other");
    // A fresh list is used because entries already in a list can take precedence over defaults,
    // and the first list now holds the old password.
    TStringList changed;
    fu::FBDatabaseInfo("", "", "", "UTF8", changed);
    EXPECT_EQ(changed.Values("password"), "other");
}

TEST(kvcFBUtils, DatabaseInfoKeepsWhatTheListNamesAndAddsRole) {
    TStringList params;
    params.Add("lc_ctype=WIN1256");
    params.Add("user_name=anna");
    fu::FBDatabaseInfo("", "secret", "MANAGER", "UTF8", params);
    // The list's WIN1256 wins over the UTF8 argument, and anna stays because the user argument is
    // empty. The password and role were not in the list and come from the arguments.
    EXPECT_EQ(params.Values("lc_ctype"), "WIN1256");
    EXPECT_EQ(params.Values("user_name"), "anna");
    EXPECT_EQ(params.Values("password"), "secret");
    EXPECT_EQ(params.Values("sql_role_name"), "MANAGER");
    // A user given by the connection wins over the list's.
    fu::FBDatabaseInfo("bob", "", "", "UTF8", params);
    EXPECT_EQ(params.Values("user_name"), "bob");
}

TEST(kvcFBUtils, DatabaseParameterBufferItems) {
    struct Case {
        std::vector<std::string> Lines;
        TBytes Expected;
    };
    // The isc_dpb_ prefix is optional and case does not matter. Numbers take one byte or four,
    // lowest byte first: 20000 is 0x4E20, written 0x20, 0x4E, 0, 0. A line is split at its first
    // equals sign, so user_name=a=b keeps "a=b". For sweep the given text is ignored and a fixed
    // byte is written. Blank lines and lines without a name are skipped, and an empty list still
    // gives the leading 1.
    const Case cases[] = {
        {{"num_buffers=90"}, Bytes({1, 5, 1, 90})},
        {{"isc_dpb_num_buffers=90"}, Bytes({1, 5, 1, 90})},
        {{"ISC_DPB_NUM_BUFFERS=90"}, Bytes({1, 5, 1, 90})},
        {{"sql_dialect=3"}, Bytes({1, 63, 1, 3})},
        {{"sweep=anything"}, Bytes({1, 10, 1, 2})},
        {{"activate_shadow"}, Bytes({1, 21, 1, 0})},
        {{"sweep_interval=20000"}, Bytes({1, 22, 4, 0x20, 0x4E, 0, 0})},
        {{"user_name=a=b"}, Bytes({1, 28, 3}, "a=b")},
        {{"  ", "=x", "force_write=1"}, Bytes({1, 24, 1, 1})},
        {{}, Bytes({1})},
    };
    for (const Case& c : cases) {
        // The empty case is tested first because back() on an empty vector is undefined. The last
        // line is the one shown, since the case with skipped lines has its real item there.
        SCOPED_TRACE(c.Lines.empty() ? std::string("(none)") : c.Lines.back());
        EXPECT_EQ(fu::GenerateDPBEx(*Lines(c.Lines)), c.Expected);
    }
}

TEST(kvcFBUtils, TransactionParameterBufferItems) {
    struct Case {
        std::vector<std::string> Lines;
        TBytes Expected;
    };
    // Options without a value are a single code byte with no length, unlike the database items. A
    // table name gets a length byte, and the timeout gets a length of 4 and four bytes, lowest
    // first. Blanks around a name are trimmed. If no line remains the buffer is wholly empty,
    // without even the leading 3.
    const Case cases[] = {
        {{"read_committed", "rec_version", "nowait"}, Bytes({3, 15, 17, 7})},
        {{"isc_tpb_concurrency", " wait "}, Bytes({3, 2, 6})},
        {{"lock_read=ORDERS"}, Bytes({3, 10, 6}, "ORDERS")},
        {{"lock_timeout=5"}, Bytes({3, 21, 4, 5, 0, 0, 0})},
        {{"", "  "}, Bytes({})},
        {{}, Bytes({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines.empty() ? std::string("(none)") : c.Lines.front());
        EXPECT_EQ(fu::GenerateTPBEx(*Lines(c.Lines)), c.Expected);
    }
}

TEST(kvcFBUtils, ItemsThatCannotBeEncodedRaiseBeforeAnythingIsSent) {
    struct Case {
        bool Transaction;
        std::string Line;
        std::string Message;
    };
    // A known but unsupported name is reported in its full form, so Page_Size becomes
    // isc_dpb_page_size, while an unknown name is repeated as it was written.
    const Case cases[] = {
        {true, "verb_time", "TPB Constant (isc_tpb_verb_time) is unsupported"},
        {true, "foo=1", "TPB Constant (foo) is unknown"},
        {true, "foo", "TPB Constant () is unknown"},
        {false, "foo=1", "DPB Constant (foo) is unknown"},
        {false, "Page_Size=4096", "DPB Constant (isc_dpb_page_size) is unsupported"},
        {false, "sql_dialect=", "Invalid SQL dialect"},
        // A text item's length is one byte: 256 bytes cannot be told.
        {false, "password=" + std::string(256, 'x'), "Parameter buffer item (password) is longer than 255 bytes"},
        {true, "lock_write=" + std::string(300, 'T'), "Parameter buffer item (lock_write) is longer than 255 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line.substr(0, 20));
        const std::unique_ptr<TStringList> lines = Lines({c.Line});
        EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] {
                      if (c.Transaction)
                          (void)fu::GenerateTPBEx(*lines);
                      else
                          (void)fu::GenerateDPBEx(*lines);
                  }),
                  c.Message);
    }
    // The longest text a length byte can describe is still accepted: one leading byte, one code
    // byte, one length byte and 255 of text make 258.
    EXPECT_EQ(fu::GenerateDPBEx(*Lines({"password=" + std::string(255, 'x')})).size(), 1u + 2u + 255u);
}

TEST(kvcFBUtils, ClientErrorsCarryTheCodeOrdinal) {
    try {
        fu::FBRaiseError(fbceInvalidDataConversion);
        FAIL();
    } catch (const EFBClientError& e) {
        // For errors raised by code, SQLCode holds the position of the code in its enumeration.
        EXPECT_EQ(e.SQLCode(), 35);
        EXPECT_EQ(e.Message(), "Invalid data conversion");
    }
    // These numbers are what callers see in SQLCode. An enumerator inserted before them shifts the
    // values and fails here.
    EXPECT_EQ(static_cast<int>(fbceStringTooLarge), 115);
    EXPECT_EQ(static_cast<int>(fbceDPBConstantUnknownEx), 110);
}

TEST(kvcFBUtils, ConnectionStrings) {
    struct Case {
        std::string Database, Host, Port, Expected;
    };
    // The port is added as "/port" only when a host is given that does not already carry one:
    // srv/3052 keeps its own port and 3051 is ignored. Without a host the database stands alone,
    // even if a port is set.
    const Case cases[] = {
        {"C:\\db\\x.fdb", "srv", "3051", "srv/3051:C:\\db\\x.fdb"},
        {"/var/db/x.fdb", "", "3051", "/var/db/x.fdb"},
        {"x.fdb", "srv/3052", "3051", "srv/3052:x.fdb"},
        {"alias", "srv", "", "srv:alias"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(fu::FBComposeConnectionString(c.Database, c.Host, c.Port), c.Expected);
    }
    std::string host, database;
    // The split is at the first colon, so the colon of the drive letter stays in the database
    // part.
    fu::FBDecomposeConnectionString("srv/3051:C:\\x.fdb", host, database);
    EXPECT_EQ(host, "srv/3051");
    EXPECT_EQ(database, "C:\\x.fdb");
    // The same variables are reused on purpose: host still holds srv/3051, so the call must clear
    // it when the text has no host.
    fu::FBDecomposeConnectionString("x.fdb", host, database);
    EXPECT_EQ(host, "");
    EXPECT_EQ(database, "x.fdb");
}

TEST(kvcFBUtils, ScaledIntegers) {
    // The result counts ten-thousandths: 12345 at scale -2 is 123.45, which becomes 1234500. A
    // positive scale multiplies, so 7 at scale 1 is 70 and gives 700000.
    EXPECT_EQ(fu::FBScaleCurrency(12345, -2), 1234500);
    // Digits beyond four decimals are dropped, not rounded.
    EXPECT_EQ(fu::FBScaleCurrency(123456, -6), 1234);
    EXPECT_EQ(fu::FBScaleCurrency(-123459, -5), -12345);
    EXPECT_EQ(fu::FBScaleCurrency(7, 1), 700000);
    EXPECT_DOUBLE_EQ(fu::FBScaleDouble(12345, -2), 123.45);
    // Only the whole part is kept and the cut is towards zero, so -123.99 becomes -123 and not
    // -124.
    EXPECT_EQ(fu::FBScaleInt64(12345, -2), 123);
    EXPECT_EQ(fu::FBScaleInt64(-12399, -2), -123);
    EXPECT_EQ(fu::FBScaleInt64(12, 2), 1200);
}

TEST(kvcFBUtils, ScaledIntegersAsExactText) {
    struct Case {
        __int128 Value;
        int Scale;
        const char* Text;
    };
    // Trailing zeros after the point are dropped, and the point with them when nothing is left:
    // 1250 gives 12.5 and 300 gives 3. Small values are padded with zeros, and a positive scale
    // appends them. The smallest 64-bit value has no positive 64-bit counterpart, and the last
    // case exceeds 64 bits altogether, hence the wider type.
    const Case cases[] = {
        {std::numeric_limits<int64_t>::max(), -2, "92233720368547758.07"},
        {std::numeric_limits<int64_t>::min(), -2, "-92233720368547758.08"},
        {-1, -2, "-0.01"},
        {0, -2, "0"},
        {1250, -2, "12.5"},
        {300, -2, "3"},
        {5, -6, "0.000005"},
        {-12, 2, "-1200"},
        {static_cast<__int128>(1) << 100, -4, "126765060022822940149670320.5376"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(fu::FBScaledText(c.Value, c.Scale), c.Text);
    }
}

TEST(kvcFBUtils, AScaledIntegerBeyondTheCurrencyRangeRaises) {
    // At scale -2 the value has to be multiplied by 100 to reach four decimals, which overflows 64
    // bits. The helper raises instead of wrapping, and the message shows the exact decimal value.
    EXPECT_EQ(
        kvtest::MessageOf<EFBClientError>([] { (void)fu::FBScaleCurrency(std::numeric_limits<int64_t>::max(), -2); }),
        "Cannot read \"92233720368547758.07\" as a currency: it is outside the range of a currency");
    EXPECT_EQ(
        kvtest::MessageOf<EFBClientError>([] { (void)fu::FBScaleCurrency(std::numeric_limits<int64_t>::min(), -2); }),
        "Cannot read \"-92233720368547758.08\" as a currency: it is outside the range of a currency");
    // Two to the power 62 is 4611686018427387904; scale 1 multiplies it by ten, well past the
    // 64-bit limit of about 9.22e18.
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([] { (void)fu::FBScaleInt64(Int64(1) << 62, 1); }),
              "Cannot read \"46116860184273879040\" as a 64-bit integer: it is outside the range of a 64-bit "
              "integer");
    // The largest value that fits, and deep scales that leave nothing.
    EXPECT_EQ(fu::FBScaleCurrency(std::numeric_limits<int64_t>::max() / 100, -2),
              std::numeric_limits<int64_t>::max() / 100 * 100);
    // Going from 40 decimals to four would divide by ten to the power 36, which does not fit in 64
    // bits either. The result must be zero and not come from an overflowed divisor.
    EXPECT_EQ(fu::FBScaleCurrency(std::numeric_limits<int64_t>::min(), -40), 0);
    EXPECT_EQ(fu::FBScaleInt64(std::numeric_limits<int64_t>::min(), -2), std::numeric_limits<int64_t>::min() / 100);
}

TEST(kvcFBUtils, StatusVectorArguments) {
    // The vector stores the addresses of these texts as integers and copies nothing, so the arrays
    // have to outlive every read of it.
    static const char name[] = "E_LIMIT";
    static const char message[] = "limit reached";
    static const char counted[] = "skipped";
    // Arguments are a tag followed by one word, except isc_arg_cstring, which is followed by a
    // length and an address. A reader that steps two words there loses its place for the rest of
    // the vector.
    const ISC_STATUS status[ISC_STATUS_LENGTH] = {isc_arg_gds, isc_except, isc_arg_number, 7,
                                                 isc_arg_cstring, 7, reinterpret_cast<ISC_STATUS>(counted),
                                                 isc_arg_string, reinterpret_cast<ISC_STATUS>(name),
                                                 isc_arg_gds, isc_random, isc_arg_string,
                                                 reinterpret_cast<ISC_STATUS>(message), isc_arg_end};
    EXPECT_TRUE(fu::CheckStatusVector(status, {isc_random}));
    // One match from the list is enough: the vector does not hold isc_lost_db_connection, but it
    // does hold 7.
    EXPECT_TRUE(fu::CheckStatusVector(status, {isc_lost_db_connection, 7}));
    EXPECT_FALSE(fu::CheckStatusVector(status, {isc_net_read_err}));
    // The counted string's length word is not read as a number.
    ISC_STATUS number = 0;
    ASSERT_TRUE(fu::GetStatusErrorNumber(status, 0, number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(fu::GetStatusErrorNumber(status, 1, number));
    std::string text;
    // The index counts isc_arg_string entries from zero. The counted string "skipped" comes
    // earlier in the vector but is not counted, so index 0 is E_LIMIT and index 2 finds nothing.
    ASSERT_TRUE(fu::GetStatusErrorMsg(status, 0, text));
    EXPECT_EQ(text, "E_LIMIT");
    ASSERT_TRUE(fu::GetStatusErrorMsg(status, 1, text));
    EXPECT_EQ(text, "limit reached");
    EXPECT_FALSE(fu::GetStatusErrorMsg(status, 2, text));
    const std::string dump = fu::StatusVectorAsText(status);
    // The dump has one argument per line, tag first and then value, with lines separated by a
    // carriage return and line feed.
    EXPECT_EQ(dump.substr(0, dump.find("\r\n")), "1 " + std::to_string(isc_except));
}

TEST(kvcFBUtils, InformationAnswers) {
    // isc_info_sql_stmt_type = 2 (insert), then the end item.
    const char type[] = {isc_info_sql_stmt_type, 4, 0, 2, 0, 0, 0, isc_info_end};
    Integer value = 0;
    ASSERT_TRUE(fu::GetInfoReqInteger(type, sizeof type, isc_info_sql_stmt_type, value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(fu::GetInfoReqInteger(type, sizeof type, isc_info_sql_records, value));

    // The outer length of 29 covers four counts of seven bytes each (one item byte, two length
    // bytes, four value bytes) and the end byte. The insert count 0x2C, 1 is 44 + 256 = 300, and
    // it comes last, so the search has to step over the three others.
    const char records[] = {isc_info_sql_records, 29, 0,
                            isc_info_req_update_count, 4, 0, 0, 0, 0, 0,
                            isc_info_req_delete_count, 4, 0, 0, 0, 0, 0,
                            isc_info_req_select_count, 4, 0, 1, 0, 0, 0,
                            isc_info_req_insert_count, 4, 0, 0x2C, 1, 0, 0,
                            isc_info_end};
    EXPECT_EQ(fu::GetInfoReqRecord(records, sizeof records, isc_info_req_insert_count), 300);
    EXPECT_EQ(fu::GetInfoReqRecord(records, sizeof records, isc_info_req_select_count), 1);
    // An answer without a record block gives -1, which keeps "not told" apart from a count of
    // zero.
    EXPECT_EQ(fu::GetInfoReqRecord(type, sizeof type, isc_info_req_insert_count), -1);
}

TEST(kvcFBUtils, ErrorTextPartsFollowTheProcessWideChoice) {
    kvcFBHeader::LoadFB();
    // The client's own error for a lost connection.
    const ISC_STATUS status[ISC_STATUS_LENGTH] = {isc_arg_gds, isc_network_error, isc_arg_string,
                                                 reinterpret_cast<ISC_STATUS>("srv"), isc_arg_end};
    // The current choice is kept and written back in the last line of the test, since it applies
    // to the whole process.
    const TFBDataBaseErrorMessages all = fu::GetFBDataBaseErrorMessages();
    const auto raised = [&status] {
        try {
            fu::FBRaiseError(status);
        } catch (const EFBError& e) {
            return e;
        }
        return EFBError(0, "(nothing raised)");
    };
    const EFBError full = raised();
    // The SQL code is taken from the error itself, so the test fixes the layout of the line but
    // not the number the client reports.
    const std::string code = "sqlcode: " + std::to_string(full.SQLCode()) +
                             ", fberrorcode: " + std::to_string(isc_network_error);
    EXPECT_EQ(full.ErrorCode(), isc_network_error);
    EXPECT_TRUE(full.Message().ends_with("\r\n" + code)) << full.Message();
    EXPECT_NE(full.Message().find("srv"), std::string::npos) << full.Message();

    // ShowSQLCode alone leaves the line with both codes and no line break before it. With an empty
    // choice the message is empty, yet ErrorCode still identifies the error.
    fu::SetFBDataBaseErrorMessages({ShowSQLCode});
    EXPECT_EQ(raised().Message(), code);
    fu::SetFBDataBaseErrorMessages({});
    const EFBError none = raised();
    EXPECT_EQ(none.Message(), "");
    EXPECT_EQ(none.ErrorCode(), isc_network_error);
    fu::SetFBDataBaseErrorMessages(all);
}

TEST(kvcFBUtils, Identifiers) {
    // With 3 as the first argument, a plain name is trimmed and put in upper case. For "a"b" all
    // three quotes count as part of the name: each is doubled and a new pair is put around the
    // result. With 1, the text is only put in upper case and its quotes stay as they are.
    EXPECT_EQ(fu::FormatIdentifier(3, " name "), "NAME");
    EXPECT_EQ(fu::FormatIdentifier(3, "\"a\"b\""), "\"\"\"a\"\"b\"\"\"");
    EXPECT_EQ(fu::FormatIdentifier(1, "\"x\""), "\"X\"");
    EXPECT_EQ(fu::ExtractIdentifier(3, "\"Say \"\"hi\"\"\""), "Say \"hi\"");
    EXPECT_EQ(fu::FBQuoteName("ORDER_1"), "ORDER_1");
    // Mixed case needs quotes to survive, because an unquoted name is read in upper case, as the
    // dequoting of order to ORDER shows.
    EXPECT_EQ(fu::FBQuoteName("Order"), "\"Order\"");
    EXPECT_EQ(fu::FBDequoteName("\"Order\""), "Order");
    EXPECT_EQ(fu::FBDequoteName("order"), "ORDER");
    EXPECT_EQ(fu::FBStripString("a-b_c", "-_"), "abc");
}

TEST(kvcFBUtils, QuotedNamesDoubleTheirInnerQuotesAndComeBack) {
    struct TCase {
        std::string Name;
        std::string Quoted;
    } cases[] = {
        {"T\"; drop table X; --", "\"T\"\"; drop table X; --\""},
        {"\"", "\"\"\"\""},
        {"a\"\"b", "\"a\"\"\"\"b\""},
        {"جدول \"1\"", "\"جدول \"\"1\"\"\""},
    };
    // Doubling keeps a quote inside the name from ending it, so the first name stays one
    // identifier instead of becoming further statements. Reading the quoted form back must give
    // the name exactly, including a"" with two quotes, which is written with four.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(fu::FBQuoteName(c.Name), c.Quoted);
        EXPECT_EQ(fu::FBDequoteName(c.Quoted), c.Name);
    }
}

TEST(kvcFBUtils, TextBuffersHoldTheSameBytesAndTheirLength) {
    // The old text and the length of -1 show that both outputs are replaced and not appended to or
    // left alone.
    std::string buffer = "stale";
    short length = -1;
    fu::GenerateDPB(*Lines({"sql_dialect=3", "num_buffers=90"}), buffer, length);
    // Seven bytes: the leading 1, then 63, 1, 3 for the dialect and 5, 1, 90 for the buffers, in
    // the order of the lines.
    EXPECT_EQ(TBytes(buffer.begin(), buffer.end()), Bytes({1, 63, 1, 3, 5, 1, 90}));
    EXPECT_EQ(length, 7);
    fu::GenerateTPB(*Lines({"read_committed", "lock_read=ORDERS"}), buffer, length);
    EXPECT_EQ(TBytes(buffer.begin(), buffer.end()), Bytes({3, 15, 10, 6}, "ORDERS"));
    EXPECT_EQ(length, 10);
    fu::GenerateTPB(TStringList(), buffer, length);
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(length, 0);
    // Nothing is written when a line is refused.
    buffer = "kept";
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { fu::GenerateTPB(*Lines({"foo=1"}), buffer, length); }),
              "TPB Constant (foo) is unknown");
    EXPECT_EQ(buffer, "kept");
}

TEST(kvcFBUtils, ATextBufferPastItsSixteenBitLengthRaises) {
    // 130 lock lines of 257 bytes each pass 32767 bytes.
    std::vector<std::string> lines(130, "lock_write=" + std::string(255, 'T'));
    std::string buffer;
    short length = 0;
    EXPECT_THROW(fu::GenerateTPB(*Lines(lines), buffer, length), EFBClientError);
    // The length check comes before the buffer is written, so a refused text leaves it empty here.
    EXPECT_EQ(buffer, "");
    // Each line takes 257 bytes: a code, a length and 255 of text. 127 lines and the leading byte
    // make 32640, which fits in a short; a 128th line would make 32897 and no longer fit.
    lines.resize(127);
    fu::GenerateTPB(*Lines(lines), buffer, length);
    EXPECT_EQ(length, 1 + 127 * 257);
}

TEST(kvcFBUtils, TextInformationItems) {
    // The wanted item comes second, so the reader must skip the first by its length word. The
    // trailing blank belongs to the five bytes of the plan and is kept.
    const char answer[] = {isc_info_sql_stmt_type, 4, 0, 2, 0, 0, 0, isc_info_sql_get_plan, 5, 0, 'P', 'L', 'A', 'N',
                           ' ', isc_info_end};
    std::string text = "stale";
    ASSERT_TRUE(fu::GetInfoReqString(answer, sizeof answer, isc_info_sql_get_plan, text));
    EXPECT_EQ(text, "PLAN ");
    EXPECT_FALSE(fu::GetInfoReqString(answer, sizeof answer, isc_info_sql_records, text));
    // A length word that runs past the answer gives nothing.
    const char cut[] = {isc_info_sql_get_plan, 40, 0, 'P', 'L'};
    EXPECT_FALSE(fu::GetInfoReqString(cut, sizeof cut, isc_info_sql_get_plan, text));
    // A failed read leaves the caller's text as it was, so the return value must be checked before
    // the text is used.
    EXPECT_EQ(text, "PLAN ");
}

TEST(kvcFBUtils, BlocksGrowClearedAndFreeEmpty) {
    char* block = nullptr;
    fu::FBAlloc(block, 0, 4, true);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    // Growing from four to eight bytes keeps the old content and clears only the added part. The
    // old size is passed in by the caller and must match the block.
    fu::FBAlloc(block, 4, 8, true);
    // Both strings are built with an explicit length, as the zero bytes would otherwise end them
    // after "abcd".
    EXPECT_EQ(std::string(block, 8), std::string("abcd\0\0\0\0", 8));
    fu::FBFree(block);
    EXPECT_EQ(block, nullptr);
    // FBFree has set the pointer to null, and freeing a null pointer does nothing, so a second
    // call is harmless.
    fu::FBFree(block);
    short* indicator = nullptr;
    fu::FBAlloc(indicator, 0, sizeof(short), true);
    EXPECT_EQ(*indicator, 0);
    // A new size of zero frees the block and sets the pointer to null. Sizes are in bytes whatever
    // the pointer type, hence sizeof(short).
    fu::FBAlloc(indicator, sizeof(short), 0, false);
    EXPECT_EQ(indicator, nullptr);
}
