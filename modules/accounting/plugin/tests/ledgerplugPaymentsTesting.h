#pragma once

// What the payment screens' tests share: a message box that records what it
// would show, the client's languages from the shipped file, and the screens'
// fixture with the accounting agent's property pages registered.

#include "modules/accounting/plugin/vqaMunProps.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lpptest {

// Answers every question Yes and cancels every input; keeps what it showed.
struct TBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown += Msg + "\n";
        return mrYes;
    }
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown += Msg + "\n";
        return mrCancel;
    }
    void ShowStatus(const std::string& Msg, const TObject*) override { Status += Msg + "\n"; }
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override { ++Hidden; }
    std::string Shown;
    std::string Status;
    int Hidden = 0;
};

// The client's language vLanguage from a copy of the shipped languages file,
// for the lifetime of the object.
struct TLanguage {
    explicit TLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../../core/shell/resource/langs.json"),
                                   Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

// The screens' fixture with the payment kinds' property pages registered;
// it leaves the application right to left.
class TPaymentsTest : public TScreensTest<TBoxer> {
protected:
    TPaymentsTest() { EndDirection = bdRightToLeft; }
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vqaMunProps::Register();
        KeepEachPageOnce();
    }
    void TearDown() override {
        if (!FSupportsFound.empty()) vqClasses::MunFormSupports()->SetText(FSupportsFound);
        TScreensTest::TearDown();
    }

private:
    // A client walk earlier in the process loaded the built plug-in, whose
    // own copy of these units registered the pages a second time (the list
    // keeps a pair registered twice twice). The client holds the units only
    // in the plug-in, so the kinds' dialogs are looked at with each pair
    // once; the list goes back as it was found at the end of the test.
    void KeepEachPageOnce() {
        TStringList* supports = vqClasses::MunFormSupports();
        FSupportsFound = supports->Text();
        for (Integer i = supports->Count() - 1; i > 0; --i)
            if (supports->IndexOf(supports->Strings(i)) < i) supports->Delete(i);
    }
    std::string FSupportsFound;

protected:
    void AddKind(Integer vID, const std::string& vName, const std::string& vGuid, TCustomMunimentItem& vKind) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', '" + vGuid + "', false, 0, '', " +
             prmSQL::SQLStr(vKind.VQLString()).str() + ")");
    }
    // The screen vForm on a new document of kind vKind, or on document vID.
    template <class TForm> TForm* Open(Integer vKind, Int64 vID = 0) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TForm>(params);
    }
};

} // namespace lpptest
