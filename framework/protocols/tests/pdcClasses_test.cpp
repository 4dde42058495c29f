/*
 * Checks how a message, a list of headers found by group and name plus a buffer of bytes, keeps
 * typed values as text and travels in two forms, VQL and JSON. Look-ups ignore case and give the
 * first match, and the list must hold to that however it is changed. On the wire a decimal size
 * field of ten characters precedes a block, and the reader tests that size against its limit
 * before it takes the block. The tests go from single headers over memory wires to a socket with a
 * Python process at the far end.
 */
#include "framework/protocols/pdcClasses.h"

#include "framework/protocols/tests/pdcTesting.h"

#include "testing/kvRaisedMessage.h"
#include "testing/kvRunTool.h"
#include "testing/kvScopedFormatSettings.h"
#include "testing/kvTempDir.h"

#include "platform/rtl/rtlNetEncoding.h"
#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using pdctest::TMemoryWire;
using pdctest::TReadWire;

std::unique_ptr<TStreamData> NewMessage() {
    return rtl::New<TStreamData>();
}

TEST(pdcClasses, NewMessageHoldsTheSystemHeadersOnly) {
    auto message = NewMessage();
    ASSERT_EQ(message->Count(), 2);
    EXPECT_EQ(message->Items(0)->Guid(), "System");
    EXPECT_EQ(message->Items(0)->Name(), "Version");
    EXPECT_EQ(message->Items(0)->AsString(), "1.0.0.1");
    EXPECT_EQ(message->Items(1)->Name(), "Compressed");
    // Compressed is registered as the text "False", so its type is dhtString and not dhtBoolean.
    EXPECT_EQ(message->Items(1)->AsString(), "False");
    EXPECT_EQ(message->Items(0)->DataType(), dhtString);
    EXPECT_EQ(message->Items(1)->DataType(), dhtString);
    // Stored as Base64 of the UTF-16LE text.
    EXPECT_EQ(message->Items(1)->Data(), rtl::Base64Encode(rtl::Utf8ToUtf16LEBytes("False")));
    // Clear takes the system headers along: a cleared message has no version either.
    message->Clear();
    EXPECT_EQ(message->Count(), 0);
}

TEST(pdcClasses, RegisteringAgainReplacesInPlace) {
    auto message = NewMessage();
    // The new header lands at index 2, behind the two system headers. DataSize is set by hand so
    // that the test can see whether it lasts.
    message->RegisterHeader("Database", "Handle", Integer{7})->SetDataSize(33);
    message->RegisterHeader("Other", "Tail", "t");
    // The same key in other letter cases finds the header at index 2. It keeps its place, its
    // first spelling and its DataSize, and takes on the new text and type, so the count stays 4.
    message->RegisterHeader("database", "HANDLE", "x");
    ASSERT_EQ(message->Count(), 4);
    const TStreamDataHeader* header = message->Items(2);
    EXPECT_EQ(header->Guid(), "Database");
    EXPECT_EQ(header->AsString(), "x");
    EXPECT_EQ(header->DataType(), dhtString);
    EXPECT_EQ(header->DataSize(), 33);
    EXPECT_EQ(message->FindHeader("DATABASE", "handle"), header);
}

TEST(pdcClasses, TypedValuesAndTheirTexts) {
    auto message = NewMessage();
    message->RegisterHeader("T", "Bool", true);
    EXPECT_EQ(message->GetAsString("T", "Bool"), "True");
    EXPECT_EQ(message->FindHeader("T", "Bool")->DataType(), dhtBoolean);
    // The highest Cardinal does not fit an Integer; Value() therefore has to carry it as a 64-bit
    // number, or it would come back as -1.
    message->RegisterHeader("T", "Card", Cardinal{4294967295u});
    EXPECT_EQ(message->GetAsString("T", "Card"), "4294967295");
    EXPECT_EQ(message->GetAsCardinal("T", "Card"), 4294967295u);
    EXPECT_EQ(message->FindHeader("T", "Card")->Value().AsInt64(), 4294967295LL);
    message->RegisterHeader("T", "Neg", Integer{-12});
    EXPECT_EQ(message->GetAsInteger("T", "Neg"), -12);
    EXPECT_EQ(message->FindHeader("T", "Neg")->Value().AsInteger(), -12);

    struct Case {
        const char* Text;
        bool Boolean;
        Integer Number;
    };
    // The boolean is not derived from the number: "12abc" is true though it reads as 0, and "-7"
    // is false though it reads as -7. A text that is not a number throughout gives 0.
    const Case cases[] = {{"yes", true, 0}, {"1", true, 1},     {"T", true, 0}, {"no", false, 0},
                          {"", false, 0},   {"12abc", true, 0}, {"Y", true, 0}, {"-7", false, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        message->RegisterHeader("T", "Text", c.Text);
        EXPECT_EQ(message->GetAsBoolean("T", "Text"), c.Boolean);
        EXPECT_EQ(message->GetAsInteger("T", "Text"), c.Number);
    }
    // Missing headers read as the empty values and are not created.
    EXPECT_EQ(message->GetAsString("T", "None"), "");
    EXPECT_EQ(message->GetAsInteger("T", "None"), 0);
    EXPECT_FALSE(message->GetAsBoolean("T", "None"));
    // The three reads above went through a header that does not exist, and none of them may have
    // added it.
    EXPECT_EQ(message->FindHeader("T", "None"), nullptr);
    // Data that is no Base64 reads as empty text and never raises.
    message->ForceHeader("T", "Bad")->SetData("***");
    EXPECT_EQ(message->GetAsString("T", "Bad"), "");
    EXPECT_EQ(message->GetAsInteger("T", "Bad"), 0);
}

TEST(pdcClasses, NullVariantAndTheNullMarker) {
    auto message = NewMessage();
    // Null is stored as the text "NULL;" with the type dhtString, and Value() turns that marker
    // back into a null variant.
    TStreamDataHeader* header = message->RegisterHeader("Row", "Field", Variant::Null());
    EXPECT_EQ(header->AsString(), "NULL;");
    EXPECT_EQ(header->DataType(), dhtString);
    EXPECT_TRUE(header->Value().IsNull());
    EXPECT_TRUE(pdcClasses::pdcIsNullString("NULL;"));
    // The marker is matched with its case, unlike group and header names.
    EXPECT_FALSE(pdcClasses::pdcIsNullString("null;"));
    EXPECT_TRUE(pdcClasses::pdcIsNullString(u"NULL;", 5));
    // The length counts, not the literal: four units leave the semicolon out, and the rest is no
    // marker.
    EXPECT_FALSE(pdcClasses::pdcIsNullString(u"NULL;", 4));
    const Byte bytes[] = {'N', 'U', 'L', 'L', ';'};
    EXPECT_TRUE(pdcClasses::pdcIsNullString(bytes, 5));
    // The whole text has to be the marker. One that merely begins with it stays an ordinary
    // string.
    message->RegisterHeader("Row", "Text", "NULL; not");
    EXPECT_EQ(message->FindHeader("Row", "Text")->Value().AsString(), "NULL; not");
}

TEST(pdcClasses, BytesFormRoundTrips) {
    auto message = NewMessage();
    TStreamDataHeader* header = message->RegisterHeader("B", "Bytes", Variant(TBytes{0, 127, 255}));
    EXPECT_EQ(header->AsString(), "{0,127,255}");
    EXPECT_EQ(header->DataType(), dhtBytes);
    EXPECT_EQ(header->Value().AsBytes(), (TBytes{0, 127, 255}));

    struct Case {
        const char* Text;
        TBytes Bytes;
    };
    // Reading is lenient: square brackets serve as well as braces, a number keeps its low eight
    // bits (256 gives 0, -1 gives 255), a fraction is cut off (1.9 gives 1) and a word counts as
    // 0.
    const Case cases[] = {{"[1,2]", {1, 2}}, {"{}", {}}, {"", {}}, {"{256,1.9,x}", {0, 1, 0}}, {"{-1}", {255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(pdcClasses::TextToBytes(c.Text), c.Bytes);
    }
    // No bytes give an empty text and not "{}", though both read back as no bytes.
    EXPECT_EQ(pdcClasses::BytesToText({}), "");
}

TEST(pdcClasses, NumberTextsStayInvariantUnderADecimalComma) {
    TFormatSettings comma = rtl::FormatSettings();
    comma.DecimalSeparator = ',';
    comma.ThousandSeparator = '.';
    // The settings apply until scoped is destroyed at the end of the test. Under them ordinary
    // formatting would give "1234,5", which a peer with other settings could not read.
    kvtest::ScopedFormatSettings scoped(comma);
    auto message = NewMessage();
    message->RegisterHeader("N", "Double", 1234.5);
    message->RegisterHeader("N", "Money", Currency(12.25));
    // A date is stored as its count of days: .75 is 18:00, and no date format enters the text.
    message->RegisterHeader("N", "When", TDateTime(45000.75));
    message->RegisterHeader("N", "Var", Variant(0.125));
    EXPECT_EQ(message->GetAsString("N", "Double"), "1234.5");
    EXPECT_EQ(message->GetAsString("N", "Money"), "12.25");
    EXPECT_EQ(message->GetAsString("N", "When"), "45000.75");
    EXPECT_EQ(message->GetAsString("N", "Var"), "0.125");
    // The numbers in this test are exact in binary, which is why plain equality is enough.
    EXPECT_EQ(message->GetAsDouble("N", "Double"), 1234.5);
    EXPECT_EQ(message->GetAsCurrency("N", "Money"), Currency(12.25));
    EXPECT_EQ(message->GetAsDateTime("N", "When").Value, 45000.75);
    EXPECT_EQ(message->FindHeader("N", "When")->DataType(), dhtDateTime);
    EXPECT_EQ(message->FindHeader("N", "Var")->DataType(), dhtDouble);
}

TEST(pdcClasses, SysErrorNamesOnlyAMessage) {
    auto list = rtl::New<TStreamDataHeaders>();
    // On a bare list SysError only registers the header System/Error with the formatted text. On a
    // message it also sets the name to "Error", and by that name IsOK tells a failure.
    list->SysError("bad %s", {"thing"});
    EXPECT_EQ(list->GetAsString("System", "Error"), "bad thing");
    auto message = NewMessage();
    message->SetName("ok");
    EXPECT_TRUE(message->IsOK());
    message->SysError("broken");
    EXPECT_EQ(message->Name(), "Error");
    EXPECT_FALSE(message->IsOK());
    EXPECT_EQ(message->SysErrorText(), "broken");
    // The first argument becomes the header's name in the group "Warning" and the second its text.
    message->SysWarning("Low", "careful");
    EXPECT_EQ(message->GetAsString("Warning", "Low"), "careful");
}

TEST(pdcClasses, EnumHeadersGivesCopies) {
    auto message = NewMessage();
    message->RegisterHeader("Other", "X", "1");
    std::unique_ptr<TStreamDataHeaders> system = message->EnumHeaders("SYSTEM");
    ASSERT_EQ(system->Count(), 2);
    // Changes the copy only; the message must still give its own version on the next line.
    system->Items(0)->SetValueText("9", dhtString);
    EXPECT_EQ(message->GetAsString("System", "Version"), "1.0.0.1");
    auto other = NewMessage();
    other->RegisterHeader("System", "Version", Integer{3});
    // Copying a list into a message works like registering each header: the integer 3 gives way to
    // "9", and the type changes with it.
    other->RegisterHeaders(system.get());
    EXPECT_EQ(other->GetAsString("System", "Version"), "9");
    EXPECT_EQ(other->FindHeader("System", "Version")->DataType(), dhtString);
    // A null list is accepted and must not raise.
    other->RegisterHeaders(nullptr);
}

// The first header of (group, name), both ignoring case, walked the long way.
const TStreamDataHeader* FirstByWalk(const TStreamDataHeaders& List, std::string_view Group, std::string_view Name) {
    for (Integer i = 0; i < List.Count(); ++i)
        if (rtl::SameText(List.Items(i)->Guid(), Group) && rtl::SameText(List.Items(i)->Name(), Name))
            return List.Items(i);
    return nullptr;
}

// Every way a long list changes keeps its look-ups those of a walk through it.
TEST(pdcClasses, LongHeaderListsFindTheFirstMatchAfterEveryChange) {
    auto message = NewMessage();
    // With the two system headers in front, header i stands at index i + 2 in group i % 3. So
    // G0/H0 is Items(2), and G2/H38 exists because 38 % 3 is 2.
    for (int i = 0; i < 40; ++i)
        message->RegisterHeader("G" + std::to_string(i % 3), "H" + std::to_string(i), std::to_string(i));
    struct TLookUp {
        const char* Group;
        const char* Name;
    };
    // ASCII case folds; "\xFF" and "\xFE" decode alike (one replacement
    // character each) and so are one name, as rtl::SameText has it.
    const TLookUp lookUps[] = {{"g1", "h1"},      {"G2", "H38"}, {"G0", "Renamed"},     {"g0", "h0"},
                               {"Dup", "Twice"},  {"X", "\xFE"}, {"X", "\xEF\xBF\xBD"}, {"System", "VERSION"},
                               {"G0", "missing"}, {"", ""}};
    auto checkAll = [&](const char* Step) {
        SCOPED_TRACE(Step);
        for (const TLookUp& l : lookUps) {
            SCOPED_TRACE(std::string(l.Group) + "/" + l.Name);
            // Pointers are compared, so an equal header from another place in the list counts as
            // wrong.
            EXPECT_EQ(message->FindHeader(l.Group, l.Name), FirstByWalk(*message, l.Group, l.Name));
        }
    };
    checkAll("registered");
    // Duplicates that only a reader appends: the first one wins.
    const std::string json = R"({"Items":[{"Guid":"Dup","Name":"Twice","Data":"a"},)"
                             R"({"Guid":"dup","Name":"TWICE","Data":"b"},{"Guid":"X","Name":"\u00ff"}]})";
    message->LoadJSON(reinterpret_cast<const Byte*>(json.data()), static_cast<Int64>(json.size()));
    EXPECT_EQ(message->GetAsString("DUP", "twice"), "a");
    checkAll("loaded from JSON");
    // The list holds 45 headers now, and the two duplicates stand third and second from the end.
    // Once exchanged, "b" comes first and must answer.
    message->Exchange(message->Count() - 3, message->Count() - 2);
    EXPECT_EQ(message->GetAsString("DUP", "twice"), "b");
    checkAll("duplicates exchanged");
    auto& x = *message->ForceHeader("X", "\xFF");
    EXPECT_EQ(message->ForceHeader("x", "\xFE"), &x);
    checkAll("forced");
    // The header is renamed directly and not through the list, so FindHeader has to notice a key
    // that changed underneath it: the new name must be found and the old one must not.
    message->Items(2)->SetName("Renamed"); // was G0/H0
    EXPECT_EQ(message->FindHeader("G0", "Renamed"), message->Items(2));
    EXPECT_EQ(message->FindHeader("G0", "H0"), nullptr);
    checkAll("renamed");
    message->Delete(2);
    // Moves Version from index 0 to 5. Every position a look-up might have remembered after the
    // deletion may be out of date.
    message->Exchange(0, 5);
    checkAll("deleted and exchanged");
    // Extract hands ownership to the caller. The renaming that follows happens outside the list
    // and must not affect its look-ups.
    std::unique_ptr<TVQLItem> extracted = message->Extract(message->Items(4));
    static_cast<TStreamDataHeader*>(extracted.get())->SetName("Gone");
    checkAll("extracted");
    TMemoryStream text;
    message->SaveToStream(text);
    // Saving leaves the position at the end, and loading starts from the current position, so the
    // stream is rewound.
    text.SetPosition(0);
    // A fresh message already has its two system headers. The equal counts below show that
    // LoadFromStream replaces them: added to the 44 that were saved, they would make 46.
    auto reread = NewMessage();
    reread->LoadFromStream(text);
    ASSERT_EQ(reread->Count(), message->Count());
    for (const TLookUp& l : lookUps)
        EXPECT_EQ(reread->FindHeader(l.Group, l.Name), FirstByWalk(*reread, l.Group, l.Name));
    message->Clear();
    checkAll("cleared");
    EXPECT_EQ(message->FindHeader("G1", "H1"), nullptr);
}

TEST(pdcClasses, CopyingManyHeadersKeepsEachValueAndItsOrder) {
    auto request = NewMessage();
    // Registering looks for an existing header each time. By a plain walk, 40000 headers would
    // take some 800 million comparisons, so a slow look-up would show in the running time.
    for (int i = 0; i < 40000; ++i)
        request->RegisterHeader("Group" + std::to_string(i % 7), "Header" + std::to_string(i), std::to_string(i));
    auto answer = NewMessage();
    answer->RegisterHeaders(request.get());
    ASSERT_EQ(answer->Count(), request->Count());
    // A step of 997 samples 41 of the 40002 headers, spread over the whole list.
    for (Integer i = 0; i < request->Count(); i += 997) {
        EXPECT_EQ(answer->Items(i)->Name(), request->Items(i)->Name());
        EXPECT_EQ(answer->Items(i)->AsString(), request->Items(i)->AsString());
    }
    EXPECT_EQ(answer->GetAsInteger("group1", "HEADER39999"), 39999); // 39999 % 7 is 1
}

TEST(pdcClasses, JsonFormCarriesPlainValuesAndTheBuffer) {
    auto message = NewMessage();
    std::unique_ptr<TJSONObject> json = message->MakeJSON();
    // JSON carries the plain text of a value and not its Base64 form, and an empty buffer leaves
    // no "Buffer" member.
    EXPECT_EQ(pmpClasses::JsonText(json.get()),
              R"({"Items":[{"Guid":"System","Name":"Version","Data":"1.0.0.1","DataSize":0,"DataType":0},)"
              R"({"Guid":"System","Name":"Compressed","Data":"False","DataSize":0,"DataType":0}]})");

    message->RegisterHeader("Q", "Count", Integer{5});
    message->Buffer().Write(reinterpret_cast<const Byte*>("\x01\x02\xff"), 3);
    const std::string text = pmpClasses::JsonText(message->MakeJSON().get());
    // The bytes 01 02 FF are "AQL/" in Base64.
    EXPECT_NE(text.find(R"("Buffer":"AQL/")"), std::string::npos);

    auto loaded = NewMessage();
    // LoadJSON appends, so the system headers of the new message have to go first; otherwise the
    // count would be 5 and not 3.
    loaded->Clear();
    loaded->LoadJSON(reinterpret_cast<const Byte*>(text.data()), static_cast<Int64>(text.size()));
    ASSERT_EQ(loaded->Count(), 3);
    EXPECT_EQ(loaded->GetAsInteger("Q", "Count"), 5);
    EXPECT_EQ(loaded->FindHeader("Q", "Count")->DataType(), dhtInteger);
    EXPECT_EQ(loaded->Buffer().Count(), 3);

    // Not JSON: nothing changes. JSON that is no object: an invalid cast.
    loaded->LoadJSON(reinterpret_cast<const Byte*>("nope"), 4);
    EXPECT_EQ(loaded->Count(), 3);
    // This text does parse, but as an array, and so it gets past the point where "nope" was
    // ignored.
    EXPECT_THROW(loaded->LoadJSON(reinterpret_cast<const Byte*>("[1]"), 3), EInvalidCast);
    // A missing "Buffer" empties the buffer.
    loaded->LoadJSON(reinterpret_cast<const Byte*>(R"({"Items":7})"), 11);
    // An "Items" that is no array adds no headers and removes none.
    EXPECT_EQ(loaded->Count(), 3);
    EXPECT_EQ(loaded->Buffer().Count(), 0);
}

TEST(pdcClasses, SizeFields) {
    // The number is padded with blanks on the right to ten characters, so a field can carry
    // 9999999999 at most.
    EXPECT_EQ(pdcClasses::FormatSize(512), "512       ");
    EXPECT_EQ(pdcClasses::FormatSize(0), "0         ");
    EXPECT_EQ(pdcClasses::FormatSize(1234567890), "1234567890");
}

// A message written by one writer and read back by another, in both forms.
TEST(pdcClasses, WriterRoundTripsThroughAStream) {
    for (TDataProtocol protocol : {dpVQL, dpJSON}) {
        SCOPED_TRACE(pdcClasses::ProtocolName(protocol));
        TMemoryWire wire;
        auto writer = TStreamDataHelper::CreateStreamData(wire.Stream(), protocol);
        writer->SetName("Save");
        writer->SetData("free text");
        // Quotes, braces and the semicolon are the marks of the VQL text itself, and the Arabic
        // needs more than one byte a letter. The value has to pass through both forms unharmed.
        writer->RegisterHeader("Row", "Name", "قيمة 'quoted' {x};");
        writer->RegisterHeader("Row", "Amount", Currency(-5.5));
        writer->Buffer().Write(reinterpret_cast<const Byte*>("abc"), 3);
        writer->WriteResponse(); // no request line, nothing read
        const std::string bytes = wire.Bytes();
        // A request begins with a "Protocol=" line, which a response must not have.
        EXPECT_NE(bytes.substr(0, 8), "Protocol");

        TReadWire in(bytes);
        auto reader = TStreamDataHelper::CreateStreamData(in.Stream(), protocol);
        reader->ReadResponse();
        const TStreamData& got = reader->Response();
        EXPECT_EQ(got.GetAsString("Row", "Name"), "قيمة 'quoted' {x};");
        EXPECT_EQ(got.GetAsCurrency("Row", "Amount"), Currency(-5.5));
        EXPECT_EQ(got.Buffer().Count(), 3);
        // Two system headers and two of group Row. Had reading added to the headers a new message
        // starts with, there would be six.
        EXPECT_EQ(got.Count(), 4);
        // Name and free text are asked for in the VQL form only.
        if (protocol == dpVQL) {
            EXPECT_EQ(got.Name(), "Save");
            EXPECT_EQ(got.Data(), "free text");
        }
    }
}

TEST(pdcClasses, EmptyBufferEndsWithTheSizeFieldForZero) {
    TMemoryWire wire;
    auto writer = TStreamDataHelper::CreateStreamData(wire.Stream());
    writer->WriteResponse();
    const std::string bytes = wire.Bytes();
    // Two size fields of ten characters, one for the body and one for the buffer, make 20 the
    // least length. It also keeps the subtraction on the next line from wrapping round.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "0         ");
}

TEST(pdcClasses, WriteErrorAnswersWithTheThreeSystemHeaders) {
    TMemoryWire wire;
    auto writer = TStreamDataHelper::CreateStreamData(wire.Stream());
    writer->WriteError("went wrong");
    TReadWire in(wire.Bytes());
    auto reader = TStreamDataHelper::CreateStreamData(in.Stream());
    reader->ReadResponse();
    EXPECT_EQ(reader->Response().Name(), "Error");
    // Version and Compressed, joined by the Error header that WriteError adds.
    ASSERT_EQ(reader->Response().Count(), 3);
    EXPECT_EQ(reader->Response().SysErrorText(), "went wrong");
    // The reader works on a memory wire, so there is no client socket stream to hand out; the test
    // with the Python peer gets its socket here.
    EXPECT_EQ(reader->pdcStream(), nullptr);
}

std::string ZlibOf(const std::string& Text) {
    TprmBuffer packed;
    packed.Compress(reinterpret_cast<const Byte*>(Text.data()), static_cast<Integer>(Text.size()));
    // The bytes are copied into the string, since packed and its memory end with the function. The
    // length is passed along because packed data may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(packed.Memory()), static_cast<size_t>(packed.Count()));
}

// Bad bodies raise and never make the reader allocate what the peer claims.
TEST(pdcClasses, BadBodiesRaiseWithinTheLimit) {
    // Eight MiB of one letter pack to far less than the limit of 1 MiB. The size field therefore
    // passes, and only a check during inflation can stop this body.
    const std::string bomb = ZlibOf(std::string(8 * 1024 * 1024, 'A'));
    // A small body that reads without error, needed to bring the reader as far as the size field
    // of the buffer.
    const std::string good = ZlibOf("T {\n}\n");
    struct Case {
        std::string Name;
        std::string Bytes;
        std::string Message;
    };
    // A size that is blank, broken, negative or absent is reported as 0. A size over the limit is
    // refused by its number alone, with no body behind it, and one within the limit is compared
    // with the bytes that really came. The last two cases put the same faults into the buffer's
    // field.
    const Case cases[] = {
        {"ten blanks", std::string(10, ' '), "stream size = 0"},
        {"no digits", "12a4      ", "stream size = 0"},
        {"nothing", "", "stream size = 0"},
        {"negative", "-5        ", "stream size = 0"},
        {"over the limit", "9999999999", "Message size 9999999999 is over the limit of 1048576 bytes"},
        {"cut short", "100       abc", "Message cut short: 3 of 100 bytes came"},
        {"no zlib", "5         hello0         ", "Cannot inflate message: incorrect header check"},
        {"inflates past the limit", pdcClasses::FormatSize(static_cast<Int64>(bomb.size())) + bomb,
         "Message inflates past the limit of 1048576 bytes"},
        {"buffer over the limit", pdcClasses::FormatSize(static_cast<Int64>(good.size())) + good + "2000000   ",
         "Message size 2000000 is over the limit of 1048576 bytes"},
        {"buffer cut short", pdcClasses::FormatSize(static_cast<Int64>(good.size())) + good + "4         ab",
         "Message cut short: 2 of 4 bytes came"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadWire in(c.Bytes);
        auto reader = TStreamDataHelper::CreateStreamData(in.Stream());
        // Set before reading, because the limit is applied to the first size field already. 1024 *
        // 1024 is the 1048576 of the messages.
        reader->SetMaxSize(1024 * 1024);
        EXPECT_EQ(kvtest::MessageOf<EpdcProtocolError>([&] { reader->ReadResponse(); }), c.Message);
    }
}

// The bytes of the client writer as an independent peer sees them, and that
// peer's answers as the writer reads them.
TEST(pdcClasses, WireBytesAgainstAPythonPeer) {
    if (!kvtest::HaveTool("python3") || !kvtest::HaveTool("zlib-flate"))
        GTEST_SKIP() << "python3 or zlib-flate missing";
    kvtest::TempDir dir;
    const std::string capture = dir.File("capture.bin");
    pdctest::TPythonPeer peer("tests/pdcWirePeer.py", {capture});
    ASSERT_FALSE(peer.FirstLine().empty());
    {
        // The peer's first line of output is the port it listens on, so it must be read before
        // connecting.
        auto stream = std::make_unique<TpdcClientSocketStream>("127.0.0.1", peer.FirstLine());
        stream->Connect();
        TpdcClientSocketStream& socket = *stream;
        const std::string buffer(512, '\x07');
        struct Step {
            TDataProtocol Protocol;
            Integer BufferSize;
        };
        // The three requests share one connection. Their order is also that of the captured bytes,
        // which are taken apart step by step below.
        for (const Step step : {Step{dpVQL, 512}, Step{dpVQL, 0}, Step{dpJSON, 3}}) {
            auto writer = TStreamDataHelper::CreateStreamData(socket, step.Protocol);
            EXPECT_EQ(writer->pdcStream(), &socket);
            writer->SetName("Ping");
            writer->RegisterHeader("Client", "Text", "héllo");
            std::string bytes(static_cast<size_t>(step.BufferSize), '\0');
            // The pattern repeats after 251 bytes and not after a power of two, so a block moved
            // by 256 would not look the same.
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(i % 251);
            writer->Buffer().Write(reinterpret_cast<const Byte*>(bytes.data()), step.BufferSize);
            // Sends the request and also reads the answer, which Response() then gives.
            writer->WriteData();
            const TStreamData& answer = writer->Response();
            if (step.Protocol == dpVQL) {
                EXPECT_TRUE(answer.IsOK());
            }
            EXPECT_EQ(answer.GetAsString("System", "Version"), "2.0.0.2"); // the peer's, not the request's
            EXPECT_EQ(answer.GetAsInteger("Peer", "Seen"), step.BufferSize);
            // The peer sends the buffer back in reverse, which shows that it read the contents and
            // not merely the length.
            const std::string reversed(bytes.rbegin(), bytes.rend());
            ASSERT_EQ(answer.Buffer().Count(), step.BufferSize);
            // For an empty buffer Memory() is not turned into a string; the count has been
            // compared already.
            if (step.BufferSize > 0) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.Buffer().Memory()), reversed.size()),
                          reversed);
            }
        }
        stream->Disconnect();
        stream.reset();
    }
    int status = -1;
    // The peer has to finish before its capture file is read, or the last bytes might not be there
    // yet.
    EXPECT_EQ(peer.Finish(status), "served\n");
    EXPECT_EQ(status, 0);

    std::ifstream file(capture, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string wire = content.str();
    size_t at = 0;
    // Cuts the next n bytes off the front, so the calls must follow the order on the wire. The
    // position moves by n even when fewer bytes are left, so a short capture fails the closing
    // check just as surplus bytes do.
    const auto take = [&](size_t n) {
        const std::string piece = wire.substr(at, n);
        at += n;
        return piece;
    };
    // First request: VQL with a 512-byte buffer.
    EXPECT_EQ(take(37), std::string("Protocol=VQL;Command=Data;Password=;\r"));
    const std::string sizeText = take(10);
    // std::stoul stops at the first padding blank; the next line proves that the field was padded
    // as FormatSize does it.
    const size_t bodySize = std::stoul(sizeText);
    EXPECT_EQ(sizeText, pdcClasses::FormatSize(static_cast<Int64>(bodySize)));
    const std::string body = take(bodySize);
    int inflated = -1;
    // An outside tool inflates the body, so a mistake shared by the packing and unpacking code
    // here could not hide.
    const std::string text = kvtest::RunTool({"zlib-flate", "-uncompress"}, body, inflated);
    ASSERT_EQ(inflated, 0);
    ASSERT_GT(text.size(), 2u);
    // The first letter is a T, whose high byte in UTF-16LE is 0. The length was asserted first, so
    // index 1 exists.
    EXPECT_EQ(text[1], '\0'); // UTF-16LE
    const std::string objectText = rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // rfind with position 0 can only match at the start, which makes this a test of the prefix.
    EXPECT_EQ(objectText.rfind("TStreamDataWriter {\n  Name = 'Ping';\n", 0), 0u) << objectText;
    EXPECT_NE(objectText.find("Guid = 'Client';"), std::string::npos);
    EXPECT_NE(objectText.find("Data = '" + rtl::Base64Encode(rtl::Utf8ToUtf16LEBytes("héllo")) + "';"),
              std::string::npos);
    EXPECT_EQ(take(10), "512       ");
    // The buffer follows its size field as raw bytes, not packed: byte 300 is 300 % 251, or 49.
    const std::string block = take(512);
    EXPECT_EQ(static_cast<unsigned char>(block[300]), 300 % 251);
    // Second: VQL with no buffer ends with the size field for 0.
    EXPECT_EQ(take(37), std::string("Protocol=VQL;Command=Data;Password=;\r"));
    // The inner take reads the size field and the outer one then skips that many bytes of body.
    take(std::stoul(take(10)));
    EXPECT_EQ(take(10), "0         ");
    // Third: JSON with plain header values and the buffer inside.
    EXPECT_EQ(take(38), std::string("Protocol=JSON;Command=Data;Password=;\r"));
    // The JSON body is plain text, searched without inflating it first.
    const std::string json = take(std::stoul(take(10)));
    EXPECT_NE(json.find(R"({"Guid":"Client","Name":"Text","Data":"héllo","DataSize":0,"DataType":0})"),
              std::string::npos)
        << json;
    // The three bytes 0, 1, 2 in Base64. The buffer travels inside the JSON, so no size field for
    // it follows.
    EXPECT_NE(json.find(R"("Buffer":"AAEC")"), std::string::npos) << json;
    // Nothing may be left over: the three requests account for every captured byte.
    EXPECT_EQ(at, wire.size());
}

} // namespace

namespace {

// Streams made in the same millisecond still get handles of their own.
TEST(pdcClasses, ClientStreamHandlesNeverRepeat) {
    std::vector<std::unique_ptr<TpdcClientSocketStream>> streams;
    for (int i = 0; i < 100; ++i)
        streams.push_back(std::make_unique<TpdcClientSocketStream>("127.0.0.1", "979"));
    // Strictly growing neighbours rule out equal handles anywhere in the row, without comparing
    // every pair.
    for (size_t i = 1; i < streams.size(); ++i)
        EXPECT_GT(streams[i]->HID(), streams[i - 1]->HID());
    EXPECT_FALSE(streams[0]->Connected()); // made, not connected
}

} // namespace
