#pragma once

// A message boxer for tests: records every box and answers Answer (a modal
// result; 0 for the box's default choice), or raises when Raise is set.

#include "framework/objects/prmClasses.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace prmtest {

struct TShownBox {
    std::string Msg;
    TMsgKind Kind;
    TMsgChoices Choices;
};

class TRecordingBoxer : public IMsgBoxer {
public:
    std::vector<TShownBox> Shown;
    Integer Answer = 0;
    bool Raise = false;

    Integer OutMsg(const std::string& Msg, TMsgChoices Choices, TMsgChoice DefaultChoice, TMsgChoice, TMsgKind Kind,
                   Integer) override {
        Shown.push_back({Msg, Kind, Choices});
        if (Raise) throw std::runtime_error("the box failed");
        return Answer != 0 ? Answer : ModalResultOf(DefaultChoice);
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return 0;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
};

} // namespace prmtest
