#pragma once

// What the tests of the services screens share: the services firm of the
// writer tests with a message box that records what it shows, the kinds
// the screens work for made as the kind screens make them, the screens
// opened as the application opens them, and the client's languages from the
// shipped store.

#include "modules/services/srvClasses.h"
#include "modules/services/tests/srvSessionFirm.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace srvtest {

// The client's language vLanguage from a copy of the shipped store, for the
// lifetime of the object.
struct TFormsLanguage {
    explicit TFormsLanguage(const std::string& vLanguage) {
        std::filesystem::copy_file(kvtest::SourcePath("../../core/shell/resource/langs.json"), Store.File("langs.json"));
        prmLangs::FinalizeLanguages();
        auto params = prmClasses::MakeParams();
        params->GetParam("RootPath")->SetAsString(Store.Path().string());
        prmLangs::InitprmLanguages("TJsonLangProvider", params);
        prmLangs::Langs()->SetLanguage(vLanguage);
    }
    ~TFormsLanguage() { prmLangs::FinalizeLanguages(); }
    kvtest::TempDir Store;
};

class TSrvFormsTest : public TSrvSessionTest {
protected:
    void SetUp() override {
        TSrvSessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Session = Agent->Session();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    void TearDown() override {
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        prmClasses::FinalizeMsgBox();
        prmEngines::Validator()->Clear();
        Application()->SetBiDiMode(bdLeftToRight);
        TSrvSessionTest::TearDown();
    }

    // A kind of class vGuid named vName, set by vSet, saved as its screen
    // saves it; the session's kinds read again. Its id.
    Integer AddKind(const char* vGuid, const std::string& vName,
                    const std::function<void(TCustomMunimentItem&)>& vSet = nullptr) {
        TCustomMunimentItem* item = vqClasses::MunClasses()->CreateItem(vGuid, Session->Muniments());
        EXPECT_NE(item, nullptr) << vGuid;
        if (item == nullptr) return 0;
        item->SetName(vName);
        if (vSet) vSet(*item);
        item->Save();
        const Integer id = item->ID();
        Session->ReloadMuniments();
        return id;
    }

    // The screen TForm as its seed opens it for kind vKind, with vMore.
    template <class TForm> TForm* Open(Integer vKind, const std::vector<std::pair<std::string, TValue>>& vMore = {}) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        for (const auto& [name, value] : vMore)
            params->AddValue(name, value);
        return vqetest::OpenForm<TForm>(params);
    }

    // Every message shown so far, one a line; forgotten.
    std::string Shown() {
        std::string all;
        for (const std::string& message : Boxer->Messages)
            all += message + "\n";
        Boxer->Messages.clear();
        return all;
    }

    TvqeSession* Session = nullptr;
    std::shared_ptr<vqetest::TScriptedBoxer> Boxer = std::make_shared<vqetest::TScriptedBoxer>();
};

} // namespace srvtest
