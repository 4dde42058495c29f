// The embedded browser for root: the engine's sandbox refuses that user and
// would end the whole program, so the control shows a notice in place of a
// page unless the sandbox was turned off for the process.
#include "core/screens/vqeWebBrowser.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

// Sets or removes a variable for the life of the object, and puts the old value back.
class TSandboxVariable {
public:
    TSandboxVariable(const char* vName, const char* vValue) : FName(vName) {
        if (const char* old = std::getenv(vName)) FOld = old;
        if (vValue != nullptr)
            setenv(vName, vValue, 1);
        else
            unsetenv(vName);
    }
    ~TSandboxVariable() {
        if (FOld)
            setenv(FName.c_str(), FOld->c_str(), 1);
        else
            unsetenv(FName.c_str());
    }
    TSandboxVariable(const TSandboxVariable&) = delete;
    TSandboxVariable& operator=(const TSandboxVariable&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

// Whether this build has the engine at all (without it nothing is available to anyone).
bool SandboxTestEngineBuilt() {
    TSandboxVariable disable("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return vqeWebBrowser::Available();
}

struct TSandboxCase {
    const char* Disable;
    const char* Flags;
    bool AvailableToRoot;
};

TEST(vqeWebBrowserSandbox, RootHasTheEngineOnlyWhereItsSandboxIsOff) {
    const bool root = geteuid() == 0;
    if (!SandboxTestEngineBuilt()) GTEST_SKIP() << "this build has no engine";
    const TSandboxCase cases[] = {
        {nullptr, nullptr, false},
        {"1", nullptr, true},
        {"0", nullptr, false},
        {"", nullptr, false},
        {nullptr, "--disable-gpu --no-sandbox", true},
        {nullptr, "--disable-gpu", false},
    };
    for (const TSandboxCase& item : cases) {
        SCOPED_TRACE(std::string(item.Disable ? item.Disable : "(unset)") + " / " +
                     (item.Flags ? item.Flags : "(unset)"));
        TSandboxVariable disable("QTWEBENGINE_DISABLE_SANDBOX", item.Disable);
        TSandboxVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", item.Flags);
        EXPECT_EQ(vqeWebBrowser::Available(), !root || item.AvailableToRoot);
    }
}

TEST(vqeWebBrowserSandbox, ForRootTheControlShowsANoticeAndKeepsItsText) {
    if (geteuid() != 0) GTEST_SKIP() << "the sandbox refuses only root";
    if (!SandboxTestEngineBuilt()) GTEST_SKIP() << "this build has no engine";
    TSandboxVariable disable("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
    TSandboxVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", nullptr);
    tkForms::EnsureApplication();
    TvqeCustomWebBrowser browser;
    browser.HandleNeeded();
    browser.HandleNeeded();
    EXPECT_FALSE(browser.HandleAllocated());
    const QList<QLabel*> labels = browser.Widget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1) << "one notice, however often the window is asked for";
    EXPECT_EQ(labels.front()->text().toStdString(), vqeWebBrowser::SandboxRefusedText);
    browser.LoadHTML("<p>مرحبا</p>");
    EXPECT_EQ(browser.PendingHtml(), "<p>مرحبا</p>");
}

} // namespace
