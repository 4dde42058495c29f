#pragma once

// The message boxer of the form benchmarks: every message is passed (Ignore,
// Cancel) and its text kept for the failure's text.

#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <memory>
#include <string>

namespace benchBoxer {

struct TBoxer : IMsgBoxer {
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown += Msg + "\n";
        return mrIgnore;
    }
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown += Msg + "\n";
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::string Shown;
};

inline std::shared_ptr<TBoxer>& Boxer() {
    static std::shared_ptr<TBoxer> boxer = std::make_shared<TBoxer>();
    return boxer;
}

} // namespace benchBoxer
