/*
 * Exercises the variable and descriptor layer of the Firebird binding, first on hand-made
 * descriptors and then on blobs in an embedded database. The first half describes a value by type,
 * length and scale, writes raw bytes or calls a setter, and reads the result back through the
 * getters and through the descriptor itself. The second half sends blob bytes into a table through
 * parameters, selects them again and checks segment sizes, stream limits and copies between
 * variables. Blob work needs open database and transaction handles, which a statement's variables
 * have and a bare entry gets through Attach.
 */
#include "base/db/kvcFBClasses.h"

#include "base/db/kvcFirebird.h"

#include "base/db/kvcFBUtils.h"
#include "base/db/tests/firebird/kvcFBTesting.h"

#include "testing/kvRaisedMessage.h"

#include "platform/rtl/rtlStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fb = kvcFBHeader;

namespace {

// A described entry of a type and length, held by a variable as a statement
// would hold it.
struct TEntry {
    // The descriptor is filled in before Prepare, because Prepare works from its type and raises
    // on one it does not know. Afterwards sqldata points to storage that the tests write into
    // directly.
    TEntry(short Type, short Length, short Scale = 0, short SubType = 0) {
        Entry.sqltype = Type;
        Entry.sqllen = Length;
        Entry.sqlscale = Scale;
        Entry.sqlsubtype = SubType;
        Var.SetXSQLVar(&Entry);
        Var.Prepare();
    }
    // This body runs before the members are destroyed, so the indicator is already null when Var
    // goes away. Freeing null is harmless, which covers required entries that got no indicator.
    ~TEntry() {
        std::free(Entry.sqlind);
        Entry.sqlind = nullptr;
    }
    // Copies the raw bytes past the setters, so type, scale and null state stay as described. T
    // has to be as wide as the described length: a plain 12345 would be an int and fill just 4 of
    // the 8 bytes of an SQL_INT64, which is why callers name the type.
    template <typename T> void Put(T Value) { std::memcpy(Entry.sqldata, &Value, sizeof Value); }

    // Declared before Var, so it is destroyed after it and the pointer held by Var stays valid to
    // the end. The braces start sqldata and sqlind as null.
    XSQLVAR Entry{};
    TkvcSQLVAR Var;
};

} // namespace

// The buffer holds exactly 10 bytes, two letters and eight blanks, without a terminator, so the
// length has to come from the descriptor.
TEST(kvcFBClasses, ACharColumnKeepsItsPaddingUnlessStripped) {
    TEntry c(SQL_TEXT, 10);
    std::memcpy(c.Entry.sqldata, "ab        ", 10);
    EXPECT_EQ(c.Var.GetAsString(), "ab        ");
    EXPECT_EQ(c.Var.GetAsStrip(), "ab");
    EXPECT_EQ(c.Var.MaxLen(), 10);
}

// Raw 12345 at scale -2 means 123.45. Currency counts in ten-thousandths, so the same value is raw
// 1234500 there, and the whole-number read drops the fraction to give 123.
TEST(kvcFBClasses, ScaledIntegersReadAsCurrencyDoubleTextAndWholeNumber) {
    TEntry n(SQL_INT64, 8, -2);
    n.Put<int64_t>(12345);
    EXPECT_EQ(n.Var.GetAsCurrency(), Currency::FromRaw(1234500));
    EXPECT_DOUBLE_EQ(n.Var.GetAsDouble(), 123.45);
    EXPECT_EQ(n.Var.GetAsString(), rtl::CurrToStr(Currency::FromRaw(1234500)));
    EXPECT_EQ(n.Var.GetAsInt64(), 123);
    EXPECT_EQ(n.Var.GetAsVariant().VarType(), varCurrency);
    EXPECT_EQ(n.Var.SqlPrecision(), 18);

    // Six decimals are more than a currency holds, so the variant becomes a double. As a currency,
    // 1.234567 keeps 1.2345, which is raw 12345.
    TEntry micro(SQL_LONG, 4, -6);
    micro.Put<int32_t>(1234567);
    EXPECT_EQ(micro.Var.GetAsString(), rtl::FloatToStr(1.234567));
    EXPECT_EQ(micro.Var.GetAsVariant().VarType(), varDouble);
    // Digits beyond four decimals are dropped.
    EXPECT_EQ(micro.Var.GetAsCurrency(), Currency::FromRaw(12345));
}

TEST(kvcFBClasses, Int128IsReadWholeAndRaisesBeyond64Bits) {
    // Raw -1234567 at scale -2 is -12345.67. The whole number is cut toward zero to -12345, and
    // the currency is raw -123456700.
    TEntry big(SQL_INT128, 16, -2);
    big.Put<__int128>(-1234567);
    EXPECT_EQ(big.Var.GetAsInt64(), -12345);
    EXPECT_EQ(big.Var.GetAsCurrency(), Currency::FromRaw(-123456700));
    // Even after division by 100 this is about 1.18e19, above the 64-bit limit of about 9.22e18,
    // so the integer read has to raise while the double read still answers.
    big.Put<__int128>(static_cast<__int128>(1) << 70);
    // Its first 8 bytes alone would read as 0.
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)big.Var.GetAsInt64(); }), "Invalid data conversion");
    EXPECT_DOUBLE_EQ(big.Var.GetAsDouble(), std::ldexp(1.0, 70) / 100);
}

// Cutting by bytes alone could leave half of a UTF-8 letter at the end. Each Arabic letter here
// takes two bytes, so with a limit of 5 the four-letter word keeps two letters, 4 bytes, since a
// third would need 6.
TEST(kvcFBClasses, TextIsCutToTheDescribedLengthAtACharacterBoundary) {
    struct Case {
        std::string Value;
        std::string Sent;
    };
    const Case cases[] = {
        {"abcdefg", "abcde"},
        {"abcdس", "abcd"}, // the two bytes of the letter do not fit: both stay out
        {"abcس", "abcس"},
        {"سلام", "سل"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // A new entry for each case, because SetAsString changes the type and length of the entry
        // it writes to. The added 1 is the flag for a nullable column.
        TEntry v(SQL_VARYING + 1, 5);
        v.Var.SetAsString(c.Value);
        EXPECT_EQ(kvcFBClasses::FBSqlDef(v.Entry.sqltype), SQL_TEXT);
        EXPECT_TRUE(v.Var.IsNullable());
        // sqllen now holds the number of bytes sent, not the described 5, so it also bounds the
        // text that is compared.
        EXPECT_EQ(std::string(v.Entry.sqldata, v.Entry.sqllen), c.Sent);
    }
}

// A setter replaces the described type with that of the value and keeps the null flag, which is
// why each expected type carries the added 1. The server then converts to the column's type.
TEST(kvcFBClasses, SettersSendTheValuesOwnType) {
    TEntry p(SQL_VARYING + 1, 20);
    // Raw 15000 is 1.5. It travels as a 64-bit integer with scale -4, so no rounding through a
    // double takes place.
    p.Var.SetAsCurrency(Currency::FromRaw(15000));
    EXPECT_EQ(p.Entry.sqltype, SQL_INT64 + 1);
    EXPECT_EQ(p.Entry.sqlscale, -4);
    EXPECT_EQ(p.Entry.sqllen, 8);
    int64_t sent = 0;
    std::memcpy(&sent, p.Entry.sqldata, 8);
    EXPECT_EQ(sent, 15000);
    EXPECT_TRUE(p.Var.Modified());

    // This value needs more than 32 bits. Reading it back unchanged also shows that the scale of
    // -4 left by the currency was reset; otherwise it would come back divided by 10000.
    p.Var.SetAsVariant(Variant(Int64(1) << 40));
    EXPECT_EQ(p.Entry.sqltype, SQL_INT64 + 1);
    EXPECT_EQ(p.Var.GetAsInt64(), Int64(1) << 40);
    p.Var.SetAsVariant(Variant(2.5));
    EXPECT_EQ(p.Entry.sqltype, SQL_DOUBLE + 1);
    // Null reads as an empty text but as a null variant, so callers who must tell null from empty
    // have to ask IsNull or take the variant.
    p.Var.SetAsVariant(Variant::Null());
    EXPECT_TRUE(p.Var.IsNull());
    EXPECT_EQ(p.Var.GetAsString(), "");
    EXPECT_TRUE(p.Var.GetAsVariant().IsNull());
}

TEST(kvcFBClasses, NullStateOfNullableAndRequiredVariables) {
    TEntry required(SQL_LONG, 4);
    EXPECT_FALSE(required.Var.IsNullable());
    // Saying "not null" to a required variable changes nothing: it gains no null flag and does not
    // count as modified.
    required.Var.SetIsNull(false);
    EXPECT_FALSE(required.Var.IsNullable());
    EXPECT_FALSE(required.Var.Modified());
    // Null cannot be expressed without the flag, so setting it makes a required variable nullable.
    // A later value clears the null state again.
    required.Var.SetIsNull(true);
    EXPECT_TRUE(required.Var.IsNullable());
    EXPECT_TRUE(required.Var.IsNull());
    required.Var.SetAsLong(3);
    EXPECT_FALSE(required.Var.IsNull());
    EXPECT_EQ(required.Var.GetAsLong(), 3);
}

TEST(kvcFBClasses, ConversionsOutsideTheTypeRaise) {
    TEntry date(SQL_TYPE_DATE, 4);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)date.Var.GetAsInt64(); }), "Invalid data conversion");
    TEntry text(SQL_TEXT, 3);
    std::memcpy(text.Entry.sqldata, "abc", 3);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)text.Var.GetAsInt64(); }), "Invalid data conversion");
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)text.Var.GetAsBoolean(); }), "Invalid data conversion");
    // Built without TEntry, whose constructor would raise from Prepare outside the checked call.
    // The type 999 is odd, so its lowest bit reads as the null flag and the message names 998.
    XSQLVAR odd{};
    odd.sqltype = 999;
    TkvcSQLVAR var;
    var.SetXSQLVar(&odd);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { var.Prepare(); }), "Unknown SQL Data type (998)");
    // A blob entry holds an 8-byte id and not the data. Reading the text needs the handles of a
    // database and a transaction, and this entry has none.
    TEntry blob(SQL_BLOB, 8);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)blob.Var.GetAsString(); }), "Handles not opened");
}

TEST(kvcFBClasses, OctetTextReadsAsHexAndBytes) {
    // The last argument is the sub type, and 1 marks the text as raw octets. That turns the text
    // read into two hex digits a byte and the variant into a byte array.
    TEntry octets(SQL_TEXT, 3, 0, 1);
    std::memcpy(octets.Entry.sqldata, "\x01\xAB\xFF", 3);
    EXPECT_EQ(octets.Var.GetAsString(), "01ABFF");
    EXPECT_EQ(octets.Var.GetBytes(), (TBytes{0x01, 0xAB, 0xFF}));
    EXPECT_EQ(octets.Var.GetAsVariant().VarType(), varByteArray);
}

TEST(kvcFBClasses, DescriptorAreasGrowClearedAndShrinkCleaned) {
    // The area starts as null and is passed by reference, so InitSQLDA can allocate it, later
    // resize it, and FreeSQLDA can set it back to null.
    XSQLDA* area = nullptr;
    kvcFBClasses::InitSQLDA(area, 2, true);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->version, SQLDA_VERSION1);
    EXPECT_EQ(area->sqln, 2);
    EXPECT_EQ(area->sqlvar[1].sqldata, nullptr);
    // Puts a buffer into the second entry, which the shrink to one entry then drops. The shrink
    // has to free it, as no pointer to it is left afterwards.
    area->sqlvar[1].sqldata = static_cast<char*>(std::malloc(4));
    kvcFBClasses::InitSQLDA(area, 1, true);
    EXPECT_EQ(area->sqln, 1);
    kvcFBClasses::FreeSQLDA(area, true);
    EXPECT_EQ(area, nullptr);
    // On a 64-bit platform the header takes 24 bytes and an entry 160, so three entries need 504.
    // The client library reads this memory directly, so the layout has to match its own.
    EXPECT_EQ(XSQLDA_LENGTH(3), 24u + 3 * 160u);
}

TEST(kvcFBClasses, CopySQLVARTakesTheDescriptionValueAndNullStateIntoItsOwnBuffers) {
    TEntry source(SQL_VARYING | 1, 10, 0, 0);
    kvcFBClasses::SetSqlName(source.Entry, "NAME");
    // After this the source is described as SQL_TEXT of length 3, no longer as varying of 10. The
    // copy has to take over that current description.
    source.Var.SetAsString("abc");
    TEntry target(SQL_LONG, 4);
    const short* ownIndicator = target.Entry.sqlind;
    EXPECT_EQ(ownIndicator, nullptr);
    // Cleared first, so that the flag found after the copy can come from nothing but the copy.
    target.Var.SetModified(false);
    target.Var.CopySQLVAR(source.Var);
    EXPECT_EQ(target.Var.SqlType(), source.Entry.sqltype);
    EXPECT_EQ(target.Var.SqlLen(), source.Entry.sqllen);
    EXPECT_EQ(target.Var.SqlName(), "NAME");
    EXPECT_NE(target.Entry.sqldata, source.Entry.sqldata);
    ASSERT_NE(target.Entry.sqlind, nullptr);
    EXPECT_NE(target.Entry.sqlind, source.Entry.sqlind);
    EXPECT_EQ(target.Var.GetAsString(), "abc");
    EXPECT_TRUE(target.Var.Modified());
    // The copy is its own: changing the source leaves it.
    source.Var.Clear();
    EXPECT_EQ(target.Var.GetAsString(), "abc");
    // The source is null by now, and copying it replaces the "abc" held so far with null.
    target.Var.CopySQLVAR(source.Var);
    EXPECT_TRUE(target.Var.IsNull());
    // A required source drops the indicator.
    TEntry required(SQL_INT64, 8);
    required.Put<int64_t>(42);
    target.Var.CopySQLVAR(required.Var);
    EXPECT_EQ(target.Entry.sqlind, nullptr);
    EXPECT_EQ(target.Var.GetAsInt64(), 42);
}

// Unlike CopySQLVAR, Assign hands over the value and goes through the setters. 123.45 therefore
// arrives whole in an entry described as SQL_LONG, which becomes a currency instead of being cut
// to 123.
TEST(kvcFBClasses, AssignCopiesThroughTheValueAndLeavesArraysAlone) {
    TEntry source(SQL_INT64 | 1, 8, -2);
    source.Put<int64_t>(12345);
    TEntry target(SQL_LONG | 1, 4);
    target.Var.Assign(source.Var);
    EXPECT_EQ(target.Var.GetAsCurrency(), Currency::FromRaw(1234500));
    source.Var.Clear();
    target.Var.Assign(source.Var);
    EXPECT_TRUE(target.Var.IsNull());

    // An array entry neither takes a value nor gives one: Assign leaves the target as it was in
    // both directions, without raising.
    TEntry array(SQL_ARRAY, 8);
    TEntry number(SQL_LONG, 4);
    number.Put<int32_t>(7);
    array.Var.Assign(number.Var);
    EXPECT_EQ(array.Var.SqlDef(), SQL_ARRAY);
    number.Var.Assign(array.Var);
    EXPECT_EQ(number.Var.GetAsLong(), 7);
}

// The 16 bytes of a GUID go as they are into an octet column and as braced text into others. The
// text needs 38 characters: 32 digits, 4 dashes and 2 braces.
TEST(kvcFBClasses, GUIDsAsOctetsOrText) {
    const TGUID guid = rtl::StringToGUID("{12345678-9ABC-DEF0-1122-334455667788}");
    TEntry octets(SQL_TEXT | 1, 16, 0, 1);
    // Read before a value is set, the entry answers GUID_NULL and does not raise.
    EXPECT_EQ(octets.Var.GetAsGUID(), GUID_NULL);
    octets.Var.SetAsGUID(guid);
    EXPECT_EQ(octets.Var.SqlLen(), 16);
    EXPECT_EQ(octets.Var.GetBytes(), rtl::GUIDToBytes(guid));
    EXPECT_EQ(octets.Var.GetAsGUID(), guid);
    TEntry text(SQL_VARYING, 38);
    text.Var.SetAsGUID(guid);
    EXPECT_EQ(text.Var.GetAsString(), "{12345678-9ABC-DEF0-1122-334455667788}");
    EXPECT_EQ(text.Var.GetAsGUID(), guid);
    TEntry number(SQL_LONG, 4);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { (void)number.Var.GetAsGUID(); }), "Invalid data conversion");
    text.Var.SetAsString("not a guid");
    EXPECT_THROW((void)text.Var.GetAsGUID(), EFBClientError);
}

TEST(kvcFBClasses, SetBufferCopiesNoMoreThanTheValueOrTheSize) {
    TEntry varying(SQL_VARYING, 10);
    // A varying value begins with a two-byte length word, and the text follows from the third
    // byte. Eight letters are stored but the word says 3, so 3 are copied.
    varying.Put<short>(3);
    std::memcpy(varying.Entry.sqldata + 2, "abcdefgh", 8);
    // Larger than the described lengths below, because a size of 0 means no limit from the caller.
    char out[16] = {};
    EXPECT_EQ(varying.Var.SetBuffer(out, 0), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(varying.Var.SetBuffer(out, 2), 2);
    // A length word beyond the described length stops at the data.
    varying.Put<short>(900);
    EXPECT_EQ(varying.Var.SetBuffer(out, 0), 10);
    TEntry text(SQL_TEXT, 4);
    std::memcpy(text.Entry.sqldata, "wxyz", 4);
    EXPECT_EQ(text.Var.SetBuffer(out, 0), 4);
    EXPECT_EQ(std::string(out, 4), "wxyz");
    text.Var.Clear();
    EXPECT_EQ(text.Var.SetBuffer(out, 0), 0);
}

TEST(kvcFBClasses, SetAsPointerSendsTheDescribedLengthAsText) {
    TEntry entry(SQL_VARYING | 1, 5);
    entry.Var.SetModified(false);
    // No length is passed with the pointer. The described 5 bytes are read from it, so a caller
    // must supply at least that many.
    entry.Var.SetAsPointer("hello world");
    EXPECT_EQ(entry.Var.SqlDef(), SQL_TEXT);
    EXPECT_EQ(entry.Var.SqlLen(), 5);
    EXPECT_EQ(entry.Var.GetAsString(), "hello");
    EXPECT_TRUE(entry.Var.Modified());
    entry.Var.SetAsPointer(nullptr);
    EXPECT_TRUE(entry.Var.IsNull());
}

// --- blobs on an embedded database -----------------------------------------------

namespace {

// The segment lengths of a stored blob, read one by one.
std::vector<int> Segments(kvctest::TFBFile& File, const ISC_QUAD& Id) {
    auto* transaction = static_cast<TkvcFBTransaction*>(File.Transaction.get());
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    // The client call takes a pointer to a changeable id, so it gets a copy.
    ISC_QUAD id = Id;
    EXPECT_EQ(fb::isc_open_blob2(status, File.Connection->HandleAddress(), transaction->HandleAddress(), &blob, &id,
                                 0, nullptr),
              0);
    std::vector<int> lengths;
    // A segment length is an unsigned 16-bit number, so this buffer holds the largest segment
    // whole.
    std::string buffer(65535, '\0');
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS result = fb::isc_get_segment(status, &blob, &got, 65535, buffer.data());
        // isc_segment reports a piece of a longer segment, which is still data. Other errors end
        // the loop, and so does the end of the blob.
        if (result != 0 && status[1] != isc_segment) break;
        lengths.push_back(got);
    }
    (void)fb::isc_close_blob(status, &blob);
    return lengths;
}

} // namespace

TEST(kvcFBClasses, ABlobIsWrittenIn16KSegmentsAndReadWhole) {
    kvctest::TFBFile file;
    file.Execute("create table t (id integer, b blob)");
    // Adding i / 256 keeps the pattern from repeating every 256 bytes, so swapped or doubled
    // blocks would show in the comparison.
    std::string data(40000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 256);
    auto insert = file.Command("insert into t values (?id, ?b)");
    // The statement is prepared first, so the parameter's variable is described as a blob when the
    // stream is loaded into it.
    insert->Prepare();
    insert->Param("id")->SetAsInteger(1);
    TBytesStream source(TBytes(data.begin(), data.end()));
    static_cast<TkvcFBParam*>(insert->Param("b"))->SQLVAR().LoadFromStream(source);
    insert->Execute();

    auto select = file.Command("select b from t where id = 1");
    select->Execute();
    TkvcSQLVAR& blob = static_cast<TkvcFBField*>(select->Field("b"))->SQLVAR();
    // 40000 bytes make two full segments of 16384 and a rest of 7232.
    EXPECT_EQ(Segments(file, blob.GetAsQuad()), (std::vector<int>{16384, 16384, 7232}));
    std::unique_ptr<TFBBlobStream> stream = blob.CreateReadBlobSteam();
    stream->EnsureBlobInitialized();
    EXPECT_EQ(stream->BlobNumSegments(), 3);
    EXPECT_EQ(stream->BlobMaxSegmentSize(), 16384);
    EXPECT_EQ(stream->BlobSize(), 40000);
    EXPECT_TRUE(stream->Bytes() == data);
    // Reads after a seek past the end give nothing.
    EXPECT_EQ(stream->Seek(50000, soBeginning), 50000);
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 0);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { stream->Write("x", 1); }), "Blob stream cannot be written");
    // Through a file and back into a new blob.
    const std::string saved = file.Dir.File("blob.bin");
    blob.SaveToFile(saved);
    EXPECT_EQ(std::filesystem::file_size(saved), 40000u);
    // Loading writes a new blob and puts its id into this variable. The row in the table keeps the
    // old one.
    blob.LoadFromFile(saved);
    const ISC_QUAD copy = blob.GetAsQuad();
    EXPECT_EQ(Segments(file, copy), (std::vector<int>{16384, 16384, 7232}));
}

// An empty blob is a blob of zero bytes with an id of its own, so it is not null, although its
// text equals that of a null.
TEST(kvcFBClasses, AnEmptyBlobReadsEmpty) {
    kvctest::TFBFile file;
    file.Execute("create table t (b blob sub_type text)");
    auto insert = file.Command("insert into t values (?b)");
    insert->Prepare();
    TBytesStream empty;
    static_cast<TkvcFBParam*>(insert->Param("b"))->SQLVAR().LoadFromStream(empty);
    insert->Execute();
    auto select = file.Command("select b from t");
    select->Execute();
    TkvcSQLVAR& blob = static_cast<TkvcFBField*>(select->Field("b"))->SQLVAR();
    EXPECT_FALSE(blob.IsNull());
    EXPECT_EQ(blob.GetAsString(), "");
    TBytesStream target;
    blob.SaveToStream(target);
    EXPECT_EQ(target.Size(), 0);
    std::unique_ptr<TFBBlobStream> writer = blob.CreateWriteBlobSteam();
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] {
                  char c;
                  (void)writer->Read(&c, 1);
              }),
              "Blob stream cannot be read");
}

TEST(kvcFBClasses, AssignMovesBlobBytesToNewBlobsAndToText) {
    kvctest::TFBFile file;
    file.Execute("create table t (id integer, b blob sub_type text)");
    auto* transaction = static_cast<TkvcFBTransaction*>(file.Transaction.get());
    // Text into a new blob.
    auto insert = file.Command("insert into t values (?id, ?b)");
    insert->Prepare();
    TEntry text(SQL_VARYING, 20);
    text.Var.SetAsString("hello blob");
    insert->Param("id")->SetAsInteger(1);
    // The target is a blob parameter, so Assign writes the text into a new blob and the parameter
    // carries its id.
    static_cast<TkvcFBParam*>(insert->Param("b"))->SQLVAR().Assign(text.Var);
    insert->Execute();

    auto select = file.Command("select b from t where id = 1");
    select->Execute();
    TkvcSQLVAR& stored = static_cast<TkvcFBField*>(select->Field("b"))->SQLVAR();
    EXPECT_EQ(stored.GetAsString(), "hello blob");

    // A blob into another new blob, read on the target's handles.
    auto copy = file.Command("insert into t values (?id, ?b)");
    copy->Prepare();
    copy->Param("id")->SetAsInteger(2);
    TkvcSQLVAR& target = static_cast<TkvcFBParam*>(copy->Param("b"))->SQLVAR();
    target.Assign(stored);
    EXPECT_FALSE(target.IsNull());
    const ISC_QUAD newId = target.GetAsQuad();
    const ISC_QUAD oldId = stored.GetAsQuad();
    // Different ids show that the bytes were copied. Sharing the id would tie the new row to the
    // blob of the old one.
    EXPECT_NE(std::memcmp(&newId, &oldId, sizeof(ISC_QUAD)), 0);
    copy->Execute();
    auto again = file.Command("select b from t where id = 2");
    again->Execute();
    EXPECT_EQ(static_cast<TkvcFBField*>(again->Field("b"))->SQLVAR().GetAsString(), "hello blob");

    // A blob into text: cut to a described text's length, whole into any other.
    TEntry shortText(SQL_VARYING | 1, 5);
    // An entry outside a statement has no handles, and reading the source blob uses those of the
    // target.
    shortText.Var.Attach(file.Connection->HandleAddress(), transaction->HandleAddress());
    shortText.Var.Assign(stored);
    EXPECT_EQ(shortText.Var.SqlDef(), SQL_TEXT);
    EXPECT_EQ(shortText.Var.GetAsString(), "hello");
    TEntry number(SQL_LONG, 4);
    number.Var.Attach(file.Connection->HandleAddress(), transaction->HandleAddress());
    number.Var.Assign(stored);
    EXPECT_EQ(number.Var.GetAsString(), "hello blob");
    // Without handles nothing is read.
    TEntry detached(SQL_VARYING, 5);
    EXPECT_EQ(kvtest::MessageOf<EFBClientError>([&] { detached.Var.Assign(stored); }), "Handles not opened");
}

TEST(kvcFBClasses, TheByteStreamInterfaceWritesAndReadsWholeBlobs) {
    kvctest::TFBFile file;
    auto* transaction = static_cast<TkvcFBTransaction*>(file.Transaction.get());
    // Bopen takes the handles by value, so they are read from the objects' addresses first.
    const isc_db_handle db = *file.Connection->HandleAddress();
    const isc_tr_handle tr = *transaction->HandleAddress();
    // Lines through putb (sent at each line end), the rest through putbx;
    // more than one buffer's worth.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += std::string(3000, 'x');
    ISC_QUAD id{};
    FB_BLOB_STREAM writer = fb::Bopen(&id, db, tr, "w");
    ASSERT_NE(writer, nullptr);
    // No line contains an x, so all 300 lines go through putb and the 3000 closing letters through
    // putbx, 5590 bytes in total.
    for (const char c : text)
        if (c == '\n' || c != 'x')
            (void)kvcFBClasses::putb(c, writer);
        else
            (void)kvcFBClasses::putbx(c, writer);
    // The stream interface answers true for success.
    ASSERT_EQ(fb::BLOB_close(writer), 1);
    EXPECT_TRUE(kvcFBClasses::FBGetBlob(db, tr, id) == text);
}
