#pragma once

// A scanner that reads its filer's stream when started: line by line, each
// line with its end of line, decoded as UTF-8 (ill-formed bytes become
// U+FFFD). A document that began with a declaration is read up to the end of
// its outermost element; one without is read to the end of the stream.

#include "framework/protocols/kvXMLScanner.h"

#include <string>

struct TkvXMLReadState {
    std::string Name;
    std::string Attributes;
    bool Empty = false;
};

class TkvXMLReader : public TkvXMLScanner {
public:
    using TkvXMLScanner::TkvXMLScanner;
    std::string ClassName() const override { return "TkvXMLReader"; }

    void ParseStream();

protected:
    // Parses the stream when there is one.
    void DoStart() override;
    // A hook that the reader itself never calls.
    virtual void DoReadState(const TkvXMLReadState& /*State*/) {}
};
