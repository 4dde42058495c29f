// The relay's database manager: captures matched against the templates it
// holds, employees and templates stored by a sync, punches read back; and
// its file, folder and turns on the one connection. The relay itself: it
// starts only with a secret, and only over TLS unless the clear is allowed
// on a loopback address; a peer that does not speak TLS gets no answer, and
// openssl's client completes a handshake against the test authority.
#include "modules/attendance/tests/vqtdTesting.h"

#include "framework/database/prmSQLite.h"

#include "base/commons/kvFields.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Values derive from the id: 5 gets code "C5" and barcode "1005". Fingers are numbered from 1
// across the whole list, not per employee, so {7, "shared"}, {5, "shared"}, {5, "own"} become
// fingers 1, 2 and 3. A finger may name an employee absent from vElements, which some tests use on
// purpose.
std::unique_ptr<TvqtdData> Payload(std::initializer_list<Integer> vElements,
                                   std::initializer_list<std::pair<Integer, std::string>> vFingers) {
    auto data = rtl::New<TvqtdData>();
    for (const Integer id : vElements)
        data->Elements().RegisterItem(id, "C" + std::to_string(id), "موظف " + std::to_string(id),
                                      std::to_string(id + 1000));
    Integer finger = 0;
    for (const auto& [element, sample] : vFingers)
        data->Fingers().RegisterItem(element, ++finger, sample);
    return data;
}

// A query on the relay's file, the rows' first columns joined by ",".
std::string Query(TvqtdDBManager& vManager, const std::string& vSql) {
    // A connection apart from the manager's sees what was committed to the file, not what the
    // manager may still hold in an open transaction.
    auto connection = rtl::New<TprmSQLiteConnection>();
    connection->SetResource(vManager.DBName());
    connection->SetAutoCreate(false);
    connection->Connect();
    std::unique_ptr<TkvcSQLTransaction> transaction = connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSql);
    std::string rows;
    // Done is tested before the first row is read, so a query without rows gives "". Rows 5 and 7
    // give "5,7".
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next())
        rows += (rows.empty() ? "" : ",") + kvFields::ReadAsString(command->Fields()->Items(0));
    // The command came from the transaction and the transaction from the connection, so they are
    // released in reverse before the explicit Disconnect.
    command.reset();
    transaction.reset();
    connection->Disconnect();
    return rows;
}

// Each test gets a new fixture and with it its own database, so ids start again at 1 and no rows
// carry over. Checked collects the outcome of captures on the fixture's manager; managers a test
// makes itself do not report here.
class vqtdServer : public ::testing::Test {
protected:
    void SetUp() override {
        Db = std::make_unique<vqtdtest::TRelayDatabase>();
        // The handler takes no lock. The test with eight threads also reaches it, so it relies on
        // the manager calling it for one capture at a time.
        Manager().OnChecked = [this](bool vAccepted, TCustomFingerPrintDevice&) { Checked.push_back(vAccepted); };
    }
    TvqtdDBManager& Manager() { return *Db->Manager; }
    bool Capture(const std::string& vSample) { return Manager().Check(Reader, vSample, 90); }

    std::unique_ptr<vqtdtest::TRelayDatabase> Db;
    vqusertest::TSimulatedFingerReader Reader;
    std::vector<bool> Checked;
};

TEST_F(vqtdServer, TheDatabaseIsMadeForItsOwnerAlone) {
    ASSERT_TRUE(Manager().Active());
    const fs::path file = Manager().DBName();
    EXPECT_EQ(file.filename(), "vqtd.db3");
    // The masked mode is compared for equality, so the file must be exactly 0600 and the folder
    // below 0700; a missing owner bit fails as well as an extra one.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(vqtdtest::WaitForAppLog("   ....... OK").find("InitDB"), std::string::npos);

    // Made again on the same file: current, kept as it is.
    ASSERT_TRUE(Manager().Sync(*Payload({5}, {})));
    // The fixture's manager still has the file open. Row 5 surviving shows that the second manager
    // did not make the tables anew.
    TvqtdDBManager again(file.parent_path().string(), vqtdtest::SchemaFolder());
    EXPECT_TRUE(again.Active());
    EXPECT_EQ(Query(again, "select ElmID from Elements"), "5");

    // No schema: inactive; captures, syncs and reads answer as such.
    TvqtdDBManager bare(Db->Dir.File("other"), Db->Dir.File("no-schema"));
    EXPECT_FALSE(bare.Active());
    EXPECT_FALSE(bare.Sync(*Payload({5}, {})));
    EXPECT_FALSE(bare.Check(Reader, "x", 90));
    // The result is dereferenced at once: an inactive manager must still return an empty profile,
    // not null.
    EXPECT_EQ(bare.ReadAttc()->AttcItems().Count(), 0);
    EXPECT_EQ(bare.ReadLastAttc().ID, 0);
}

TEST_F(vqtdServer, AnOlderSchemaIsRebuiltOnceKeepingTheRows) {
    ASSERT_TRUE(Manager().Sync(*Payload({5, 7}, {{5, "five"}})));
    // The same project a version on.
    const std::string folder = Db->Dir.File("schema-v2");
    fs::create_directories(folder);
    std::ifstream in(vqtdtest::SchemaFolder() + "/relay.psq", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The project file is UTF-16LE, so it is edited as UTF-8 and converted back before writing.
    std::string text = rtl::Utf16LEBytesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const size_t version = text.find("Version = 1;");
    ASSERT_NE(version, std::string::npos);
    // 12 is the length of "Version = 1;", so the replacement has the same length and nothing else
    // in the project moves.
    text.replace(version, 12, "Version = 2;");
    const TBytes utf16 = rtl::Utf8ToUtf16LEBytes(text);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before a manager reads it.
    std::ofstream(folder + "/relay.psq", std::ios::binary)
        .write(reinterpret_cast<const char*>(utf16.data()), static_cast<std::streamsize>(utf16.size()));

    // The folder must be taken before the reset, because Manager() dereferences the pointer that
    // is cleared next. The old manager goes first so that the rebuild does not meet its open
    // connection.
    const std::string data = fs::path(Manager().DBName()).parent_path().string();
    Db->Manager.reset();
    TvqtdDBManager rebuilt(data, folder);
    EXPECT_TRUE(rebuilt.Active());
    EXPECT_NE(vqtdtest::WaitForAppLog(" Rebuild ...  ").find(" Rebuild ...  "), std::string::npos);
    EXPECT_EQ(Query(rebuilt, "select ElmID || ':' || ElmIsActive from Elements order by ElmID"), "5:1,7:1");
    // Checked again because a rebuild that puts a new file in place could lose the owner-only
    // mode.
    EXPECT_EQ(fs::status(rebuilt.DBName()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    TvqtdDBManager current(data, folder);
    EXPECT_TRUE(current.Active()) << "current now";
    const std::string log = vqtdtest::WaitForAppLog(" Rebuild ...  ");
    // The first and last positions agree only for a single occurrence or for none, and the earlier
    // wait has already ruled out none.
    EXPECT_EQ(log.find(" Rebuild ...  "), log.rfind(" Rebuild ...  ")) << "rebuilt once";
}

TEST_F(vqtdServer, ACaptureStoresOnePunchForTheFirstMatchingTemplate) {
    EXPECT_EQ(Manager().ReadLastAttc().ID, 0) << "no punch yet: zeros";
    // Finger 1 of employee 7 and finger 2 of employee 5 share a sample, so one capture has two
    // candidates and must still store one punch.
    ASSERT_TRUE(Manager().Sync(*Payload({7, 5}, {{7, "shared"}, {5, "shared"}, {5, "own"}})));
    EXPECT_FALSE(Capture("nobody"));
    EXPECT_EQ(Query(Manager(), "select count(*) from AttcItems"), "0");
    const TDateTime before = rtl::Now();
    EXPECT_TRUE(Capture("shared"));
    // The first of the two in the order the database gives them, which scans as the manager does.
    const std::string first =
        Query(Manager(), "select EmfElement || ' ' || EmfFinger from ElmFingers where EmfFMD = 'shared' limit 1");
    // Without an "order by" either "7 1" or "5 2" may come first, so the expected pair is asked of
    // the database instead of written here.
    EXPECT_EQ(Query(Manager(), "select AtctmElement || ' ' || AtctmFinger from AttcItems"), first);
    EXPECT_EQ(Checked, (std::vector<bool>{false, true})) << "the feedback follows every attempt";

    const TvqtdLastData last = Manager().ReadLastAttc();
    EXPECT_EQ(last.ID, 1);
    // 1e-6 of a day is about 0.09 seconds, which allows for rounding in the stored time.
    EXPECT_GE(last.Date + 1e-6, before);
    // Derived from the stored element, so it holds for either match: 5 gives "1005" and 7 gives
    // "1007".
    EXPECT_EQ(last.Barcode, std::to_string(last.Element + 1000));
    EXPECT_EQ(last.Name, "موظف " + std::to_string(last.Element));
}

TEST_F(vqtdServer, ASyncKeepsTheEmployeesItLeavesOutAndReplacesATemplateSentAgain) {
    ASSERT_TRUE(Manager().Sync(*Payload({5, 7}, {{5, "five"}, {7, "seven"}})));
    auto next = Payload({7}, {});
    // The first sync gave "seven" finger number 2. Payload would start again at 1 and add a second
    // template, so the finger is registered by hand to hit the same employee and finger.
    next->Fingers().RegisterItem(7, 2, "seven again");
    ASSERT_TRUE(Manager().Sync(*next));
    // An employee left out is marked inactive, not deleted.
    EXPECT_EQ(Query(Manager(), "select ElmID || ':' || ElmIsActive from Elements order by ElmID"), "5:0,7:1");
    EXPECT_TRUE(Capture("five")) << "a left-out employee's finger still matches";
    EXPECT_FALSE(Capture("seven")) << "replaced";
    EXPECT_TRUE(Capture("seven again"));
    // Employee 5's template and the replaced one of employee 7; a third row would mean the new
    // template was added beside the old.
    EXPECT_EQ(Query(Manager(), "select count(*) from ElmFingers"), "2");
}

TEST_F(vqtdServer, ReadingPunchesTwiceGivesTheSameAndAnUnknownEmployeeHasNoBadge) {
    // Employee 99 has a template but no employee row. The manager accepts that, and the capture
    // below still stores a punch.
    ASSERT_TRUE(Manager().Sync(*Payload({5}, {{5, "five"}, {99, "stranger"}})));
    ASSERT_TRUE(Capture("five"));
    ASSERT_TRUE(Capture("stranger"));
    const auto first = Manager().ReadAttc();
    const auto second = Manager().ReadAttc();
    ASSERT_EQ(first->AttcItems().Count(), 2);
    // Equal texts show that reading neither removes nor marks punches.
    EXPECT_EQ(first->GetAsString(), second->GetAsString());
    EXPECT_EQ(first->AttcItems().Items(0)->ID(), 1);
    EXPECT_EQ(first->AttcItems().Items(0)->Barcode(), "1005");
    EXPECT_EQ(first->AttcItems().Items(1)->Element(), 99);
    // The barcode comes from the employee's row; without one the punch is still listed, with an
    // empty text.
    EXPECT_EQ(first->AttcItems().Items(1)->Barcode(), "");
    EXPECT_EQ(first->Elements().Count(), 0);
}

TEST_F(vqtdServer, AFailingStatementRollsTheWholeSyncBack) {
    ASSERT_TRUE(Manager().Sync(*Payload({5}, {{5, "five"}})));
    // The second 8 fails after work has begun. Employee 5 is absent from this payload, so a partly
    // kept sync would show as "5:0" or as a row for 8.
    auto broken = Payload({8, 8}, {{8, "eight"}});
    EXPECT_FALSE(Manager().Sync(*broken)) << "the same new id twice";
    EXPECT_EQ(Query(Manager(), "select ElmID || ':' || ElmIsActive from Elements order by ElmID"), "5:1");
    EXPECT_EQ(Query(Manager(), "select EmfFMD from ElmFingers"), "five");
}

TEST_F(vqtdServer, SyncsReadsAndCapturesOnEightThreadsLoseNoPunch) {
    ASSERT_TRUE(Manager().Sync(*Payload({5, 7}, {{5, "five"}, {7, "seven"}})));
    std::atomic<int> failures{0};
    std::atomic<int> captured{0};
    std::vector<std::thread> threads;
    // Threads 0 and 4 sync, 1 and 5 read, and 2, 3, 6 and 7 capture: four capturing threads of 25
    // turns give the 100 punches expected below.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < 25; ++i) {
                    if (t % 4 == 0) {
                        // The same templates are sent again each time, so a capture must match at
                        // every moment. A sync whose replacement could be seen half done would
                        // make one miss.
                        if (!Manager().Sync(*Payload({5, 7}, {{5, "five"}, {7, "seven"}}))) ++failures;
                    } else if (t % 4 == 1) {
                        (void)Manager().ReadAttc();
                        (void)Manager().ReadLastAttc();
                    } else {
                        // Each capture has its own reader, so the threads share the manager but no
                        // device.
                        vqusertest::TSimulatedFingerReader reader;
                        if (Manager().Check(reader, t % 2 ? "five" : "seven", 90)) ++captured;
                    }
                }
            } catch (const std::exception&) {
                // An exception that leaves a thread's function ends the whole process, so it is
                // counted instead.
                ++failures;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(captured, 4 * 25);
    EXPECT_EQ(Manager().ReadAttc()->AttcItems().Count(), 100);
    // With 100 rows and ids from 1, a highest id of 100 means no id was skipped.
    EXPECT_EQ(Query(Manager(), "select max(AtctmID) from AttcItems"), "100");
}

// A "Sync" whose compressed buffer holds vText as it is, as a peer could send it.
bool SendSyncText(const std::string& vPort, const std::string& vText) {
    // Without a connection the result is false, just as for a refusal, so a caller should first
    // see a good payload accepted through this same path.
    std::unique_ptr<TStreamDataWriter> writer = CreateVqtdStreamData("Sync", "127.0.0.1", vPort);
    if (writer == nullptr) return false;
    writer->RegisterHeader("System", "BufferCompressed", true);
    // The bytes are compressed as given, without going through a profile object, which is what
    // lets malformed text reach the relay.
    writer->Buffer().Compress(reinterpret_cast<const Byte*>(vText.data()), static_cast<Integer>(vText.size()));
    writer->Enter();
    // The request line goes out before the headers and buffer of the response, and the answer is
    // read only once both are sent.
    writer->DoWriteAnsi("Protocol=VQL;Command=Data;Password=" + vqtdClients::Secret() + ";\r");
    writer->WriteResponse();
    writer->ReadResponse();
    writer->Leave();
    return writer->Response().IsOK();
}

// The profile's bytes as its writer puts them on the wire.
std::string ProfileBytes(TvqtdData& vData) {
    TMemoryStream stream;
    vData.SaveToStream(stream);
    // The size is passed explicitly because UTF-16LE text holds zero bytes, at which a plain C
    // string would end.
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// vBytes with the first vFrom replaced by vTo, in whichever of UTF-8 and
// UTF-16LE the bytes hold their text; empty when vFrom is in neither.
std::string Replaced(std::string vBytes, const std::string& vFrom, const std::string& vTo) {
    const auto wide = [](const std::string& vText) {
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(vText);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    // UTF-8 is tried first. ASCII letters in UTF-16LE have a zero byte between them, so the narrow
    // form of "ID = 5" does not match there, and the wide form, 12 bytes long, is looked for next.
    for (const bool utf16 : {false, true}) {
        const std::string from = utf16 ? wide(vFrom) : vFrom;
        if (const size_t at = vBytes.find(from); at != std::string::npos)
            return vBytes.replace(at, from.size(), utf16 ? wide(vTo) : vTo);
    }
    return {};
}

// Everything the relay stores of its employees and templates, in one text.
std::string Stored(TvqtdDBManager& vManager) {
    // Employees come before the "|" and templates after it, so one comparison covers both tables.
    // Templates are ordered by their joined text, not by number: "10:" would sort before "5:".
    return Query(vManager, "select ElmID || ':' || ElmCode || ':' || ElmName || ':' || ElmBarcode || ':' || "
                           "ElmIsActive from Elements order by ElmID") +
           "|" + Query(vManager, "select EmfElement || ':' || EmfFinger || ':' || EmfFMD from ElmFingers order by 1");
}

// A payload that is not a whole profile, or inflates past the limit, is
// answered without "OK" and leaves every stored row as it was.
TEST(vqtdServerSync, APayloadThatIsNotAWholeProfileChangesNothing) {
    vqtdtest::TRelay relay;
    auto good = Payload({5, 7}, {{5, "five"}, {7, "seven"}});
    const std::string text = ProfileBytes(*good);
    // The good payload passes through the same helper, so the refusals below come from the content
    // and not from the way it is sent.
    ASSERT_TRUE(SendSyncText(relay.Port, text));
    const std::string before = Stored(*relay.Manager);
    ASSERT_EQ(before, "5:C5:موظف 5:1005:1,7:C7:موظف 7:1007:1|5:1:five,7:2:seven");

    // Only the first "ID = 5" changes. An empty result would mean the text was not found, and the
    // case would then test an empty payload instead, hence the assertion.
    const std::string textID = Replaced(text, "ID = 5", "ID = abc");
    ASSERT_FALSE(textID.empty()) << good->GetAsString();
    auto emptyTemplate = Payload({5}, {{5, ""}});
    auto noEmployee = Payload({5}, {{0, "zero"}});
    auto twice = Payload({5, 5}, {});
    auto punches = Payload({5}, {});
    // Punches travel from the relay to its callers, so a sync that carries one is refused although
    // the profile is well formed.
    punches->AttcItems().RegisterItem(1, 5, 1, rtl::EncodeDate(2024, 3, 4), "1005");
    auto huge = Payload({5}, {});
    // The name alone is as long as the limit, so the text around it takes the profile past. One
    // repeated letter compresses to very little, so the relay meets the excess only while
    // inflating.
    huge->Elements().Items(0)->SetName(std::string(size_t(vqtdClasses::MaxProfileBytes), 'x'));
    const struct {
        const char* Title;
        std::string Text;
    } cases[] = {
        {"cut short", text.substr(0, text.size() / 2)},
        {"junk", std::string(4096, 'A')},
        {"a text id", textID},
        {"an empty template", ProfileBytes(*emptyTemplate)},
        {"a template of no employee", ProfileBytes(*noEmployee)},
        {"an employee twice", ProfileBytes(*twice)},
        {"punches sent to the relay", ProfileBytes(*punches)},
        {"past the size limit once inflated", ProfileBytes(*huge)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_FALSE(SendSyncText(relay.Port, c.Text));
        // Compared after each case, so a change is reported under the payload that caused it.
        EXPECT_EQ(Stored(*relay.Manager), before);
    }
    // The two messages tell the refusal of a profile's content from the stop at the size limit;
    // the answer alone does not.
    EXPECT_NE(vqtdtest::WaitForAppLog("The Sync profile is refused").find("The Sync profile is refused"),
              std::string::npos);
    EXPECT_NE(vqtdtest::WaitForAppLog("inflates past").find("inflates past"), std::string::npos);
}

TEST(vqtdServerSync, ARelayWithoutASecretDoesNotStart) {
    vqtdtest::TRelayDatabase database;
    // SetPassword is left out on purpose; the port and the database are set, so the missing secret
    // is what stops the start.
    auto server = rtl::New<TvqeAttendance>();
    server->SetPort("0");
    server->SetDBManager(database.Manager.get());
    EXPECT_THROW(server->Start(true), Exception);
    EXPECT_FALSE(server->Active());
    EXPECT_NE(vqtdtest::WaitForAppLog("no shared secret").find("no shared secret"), std::string::npos);
}

// Why a relay of the secret "s3cret" and the settings vSetUp does not start, "" when it starts.
std::string StartRefusal(const std::function<void(TvqeAttendance&)>& vSetUp) {
    vqtdtest::TRelayDatabase database;
    auto server = rtl::New<TvqeAttendance>();
    server->SetPort("0");
    server->SetPassword("s3cret");
    // The server gets a plain pointer. The database is declared before the server and so is
    // destroyed after it.
    server->SetDBManager(database.Manager.get());
    // Runs after the defaults and before Start, so a case can override any of them.
    vSetUp(*server);
    try {
        server->Start(true);
    } catch (const Exception& error) {
        EXPECT_FALSE(server->Active());
        return error.Message();
    }
    // Read before Stop, which would make it false. A Start that returns without raising but leaves
    // the relay inactive gives its own text, so a case expecting "" fails.
    const bool active = server->Active();
    server->Stop();
    return active ? "" : "stopped without a reason";
}

TEST(vqtdServerTls, TheRelayServesInTheClearOnlyWhereAllowedOnLoopback) {
    const kvtest::ChainFiles& chain = vqtdtest::RelayCertificates();
    const struct {
        const char* Title;
        std::function<void(TvqeAttendance&)> SetUp;
        const char* Refusal; // "" when it starts
    } cases[] = {
        {"no certificate", [](TvqeAttendance&) {}, "serving in the clear is not allowed"},
        {"the clear allowed on loopback", [](TvqeAttendance& r) { r.SetAllowPlainOnLoopback(true); }, ""},
        {"the clear allowed on every address",
         [](TvqeAttendance& r) {
             r.SetAllowPlainOnLoopback(true);
             r.SetBind("0.0.0.0");
         },
         "only on a loopback address, not on 0.0.0.0"},
        {"a certificate and its key", [&](TvqeAttendance& r) { r.SetCertificate(chain.Leaf.Cert, chain.Leaf.Key); },
         ""},
        {"a certificate on every address",
         [&](TvqeAttendance& r) {
             r.SetCertificate(chain.Leaf.Cert, chain.Leaf.Key);
             r.SetBind("0.0.0.0");
         },
         ""},
        {"a missing key", [&](TvqeAttendance& r) { r.SetCertificate(chain.Leaf.Cert, chain.Leaf.Key + ".gone"); },
         "is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        const std::string refusal = StartRefusal(c.SetUp);
        // An empty text is found at position 0 of any string, so searching for it would pass for
        // every refusal. Cases that must start are compared for equality instead.
        if (*c.Refusal == '\0')
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.Refusal), std::string::npos) << refusal;
    }
}

TEST(vqtdServerTls, APlainPeerGetsNoAnswerAndOpensslsClientVerifiesTheRelay) {
    vqtdtest::TRelay relay;
    // The request line and a body as a plain peer would send them.
    kvtest::Fd plain = kvtest::ConnectLoopback(static_cast<uint16_t>(std::stoi(relay.Port)));
    const std::string request = "Protocol=VQL;Command=Data;Password=s3cret;\r";
    // Without MSG_NOSIGNAL, writing to a connection the relay has closed would raise SIGPIPE and
    // end the test process.
    ASSERT_EQ(::send(plain.Get(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    char answer[256];
    pollfd wait{plain.Get(), POLLIN, 0};
    ssize_t got = 0;
    // After 10 seconds without data, got stays 0. A reset connection gives -1, which the max below
    // turns into 0 before the cast could make it a huge length.
    if (::poll(&wait, 1, 10000) > 0) got = ::recv(plain.Get(), answer, sizeof answer, 0);
    // A TLS alert at most, never an answer of the protocol.
    EXPECT_EQ(std::string(answer, static_cast<size_t>(std::max<ssize_t>(got, 0))).find("OK"), std::string::npos);
    plain.Reset();

    kvtest::OpenSSLProcess client({"s_client", "-connect", "127.0.0.1:" + relay.Port, "-CAfile",
                                   vqtdtest::RelayCertificates().CA.Cert, "-verify_ip", "127.0.0.1",
                                   "-verify_return_error", "-brief"});
    EXPECT_TRUE(client.WaitFor("Verification: OK")) << client.Output();
    // s_client runs until its input ends, so the input is closed before waiting for it to exit.
    client.CloseInput();
    (void)client.Wait();
    // The calls still reach it.
    EXPECT_NE(vqtdReadAttc("127.0.0.1", relay.Port), nullptr);
}

} // namespace
