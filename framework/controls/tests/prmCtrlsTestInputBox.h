#pragma once

// A message boxer for the tests of controls that ask for a value: the input
// box answers Answer (OK unless Cancel) and records its prompts and presets.

#include "framework/objects/prmClassesMsgBox.h"

#include "platform/toolkit/tkForms.h"

#include <string>
#include <vector>

namespace prmCtrlsTest {

class TInputBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override { return 0; }
    Integer InputMsg(std::string& vResult, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice,
                     TMsgKind) override {
        Prompts.push_back(Msg);
        Presets.push_back(vResult);
        vResult = Answer;
        return Cancel ? mrCancel : mrOk;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}

    std::string Answer;
    bool Cancel = false;
    std::vector<std::string> Prompts, Presets;
};

} // namespace prmCtrlsTest
