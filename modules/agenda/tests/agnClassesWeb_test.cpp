// The agenda's cards of the session's web page, served by a web module on
// loopback: their lists read on the main thread, the links' captions and
// addresses, and a request to a card, which queues its seed to the main
// thread.
#include "modules/agenda/agnClassesWeb.h"

#include "framework/params/pmpClassesJson.h"

#include "base/net/tests/kvHttpTesting.h"
#include "base/web/kvWebElements.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the page's sections read and ran, and on which thread.
struct TAgnWebProbe {
    // The default initialiser takes the id of the thread that builds the probe, so a probe must be
    // built on the test's own thread.
    std::thread::id MainThread = std::this_thread::get_id();
    bool ReadOffMain = false;
    std::vector<std::string> Seeds;
    bool SeedOffMain = false;
};

// The server creates the page and the section callbacks capture nothing, so they and the tests
// share what was seen through this one static.
TAgnWebProbe& AgnWebProbe() {
    static TAgnWebProbe probe;
    return probe;
}

std::unique_ptr<TDON_Array> AgnWebRowsOf(const std::string& vJson) {
    // A read on the wrong thread is only recorded here; the test checks the flag after the answer
    // has come.
    if (std::this_thread::get_id() != AgnWebProbe().MainThread) AgnWebProbe().ReadOffMain = true;
    std::unique_ptr<TJSONValue> value = pmpClasses::ParseJSONValue(vJson, true);
    // The type is checked before release(), so a value that is not an array stays owned by the
    // pointer and is freed on return.
    if (dynamic_cast<TDON_Array*>(value.get()) == nullptr) return nullptr;
    return std::unique_ptr<TDON_Array>(static_cast<TDON_Array*>(value.release()));
}

// The running session's page: the agenda's sections in its main area.
class TAgnWebPage : public THTML {
    KVW_SCHEMA_CLASS(TAgnWebPage, "TAgnWebPage", THTML)
public:
    using THTML::THTML;

protected:
    void DoCompose(TkvwContext& Ctx) override {
        THTML::DoCompose(Ctx);
        agnClasses::TAgendaWebSections sections;
        sections.Tasks = [] {
            // The id is 2^53 + 1, which a double would round to 9007199254740992; the link
            // expected in the test shows that every digit is kept.
            return AgnWebRowsOf(R"([{"TskID": 9007199254740993, "TskDate": "2024-05-01T10:00:00",
                                     "TskCaption": "اتصل بالعميل <b>", "FromUsrName": "المدير",
                                     "ToUsrName": "موظف المبيعات"}])");
        };
        sections.Works = [] {
            // This id is above the 32-bit range.
            return AgnWebRowsOf(R"([{"WkdID": 5000000001, "WkdDate": "2024-05-02T00:00:00", "WkdName": "تركيب",
                                     "WkdNote": "الطابق الثاني", "CntName": "مؤسسة النور"}])");
        };
        sections.RunSeed = [](const std::string& Seed) {
            if (std::this_thread::get_id() != AgnWebProbe().MainThread) AgnWebProbe().SeedOffMain = true;
            AgnWebProbe().Seeds.push_back(Seed);
        };
        agnClasses::ComposeAgendaSections(static_cast<Int64>(reinterpret_cast<intptr_t>(Document()->Body()->Main())),
                                          std::move(sections));
    }
};

class agnClassesWeb : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops the seeds and flags of the test before and takes the current thread as the main
        // one.
        AgnWebProbe() = TAgnWebProbe();
        Server = rtl::New<TmodWebServer>();
        Server->SetBind("127.0.0.1");
        // Port 0 lets the system pick a free port, which Get reads back with UsedPort().
        Server->SetPort("0");
        Module = Server->Add<TkvwWebModule>("web", "app");
        Module->Web().RegisterSchema<TAgnWebPage>("session");
        Server->Start(true);
    }
    void TearDown() override {
        Server->Stop();
        Server.reset();
        kvWebElements::Renderers().SetStarted(false);
    }
    // The answer of a GET, the main thread draining its queue meanwhile (the
    // sections read their lists there).
    std::string Get(const std::string& vPath) {
        // The request runs on another thread because its answer needs lists read on this one; a
        // blocking call here would wait for itself.
        std::future<std::string> answer = std::async(std::launch::async, [this, vPath] {
            return kvtest::Curl({"http://127.0.0.1:" + Server->UsedPort() + vPath});
        });
        // Alternates a short wait for the answer with a run of the queued main-thread calls until
        // the answer is ready.
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            (void)rtl::CheckSynchronize(5);
        return answer.get();
    }

    std::unique_ptr<TmodWebServer> Server;
    TkvwWebModule* Module = nullptr;
};

TEST_F(agnClassesWeb, ThePageShowsTheTaskAndWorkCardsWithTheirListsReadOnTheMainThread) {
    const std::string page = Get("/app/session/");
    EXPECT_NE(page.find("id=\"tasks\""), std::string::npos) << page;
    EXPECT_NE(page.find("id=\"works\""), std::string::npos);
    // The literal is split after each \x93 because a hex escape takes in all hex digits that
    // follow, so "\x9305" would be read as one character.
    EXPECT_NE(page.find("2024\xE2\x80\x93"
                        "05\xE2\x80\x93"
                        "01 10:00:00 Wednesday"),
              std::string::npos)
        << "the task's date with en dashes and its day";
    EXPECT_NE(page.find("/app/session/tasks/9007199254740993"), std::string::npos) << "a step below the card's path";
    EXPECT_NE(page.find("/app/session/works/5000000001"), std::string::npos);
    EXPECT_NE(page.find("اتصل بالعميل &lt;b&gt;"), std::string::npos) << "texts are escaped";
    EXPECT_NE(page.find("موظف المبيعات"), std::string::npos);
    EXPECT_NE(page.find("مؤسسة النور"), std::string::npos);
    // The rows found above prove that the lists were read, so a false flag does not just mean that
    // no read happened.
    EXPECT_FALSE(AgnWebProbe().ReadOffMain) << "the lists are read on the main thread";
}

TEST_F(agnClassesWeb, ARequestToACardQueuesItsSeedToTheMainThread) {
    (void)Get("/app/session/");
    (void)Get("/app/session/tasks/");
    // The answer may come before the queued seed has run, so this waits up to about a second, and
    // doing so before the next request fixes the order of the seeds.
    for (int i = 0; i < 100 && AgnWebProbe().Seeds.empty(); ++i)
        (void)rtl::CheckSynchronize(10);
    (void)Get("/app/session/works/");
    for (int i = 0; i < 100 && AgnWebProbe().Seeds.size() < 2; ++i)
        (void)rtl::CheckSynchronize(10);
    // Comparing the whole list also shows that opening the session page itself had run no seed and
    // that neither card ran its seed twice.
    ASSERT_EQ(AgnWebProbe().Seeds, (std::vector<std::string>{"UserTasks", "UserWorks"}));
    EXPECT_FALSE(AgnWebProbe().SeedOffMain);
}

} // namespace
