#pragma once

// Helpers of the XML tests: a writer over a memory stream, and xmllint as the
// judge of what the writers produce.

#include "framework/protocols/kvXMLWriter.h"
#include "platform/rtl/rtlStreams.h"
#include "testing/kvRunTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvxmltest {

// A writer of class W over a memory stream that the fixture keeps.
template <typename W = TkvXMLWriter> struct TWriterOver {
    TStringStream Output;
    std::unique_ptr<W> Writer;

    explicit TWriterOver(bool Smart = true) {
        Writer = std::make_unique<W>(std::make_unique<TkvWrapperStream>(&Output));
        Writer->SetSmart(Smart);
    }
    std::string Text() const { return Output.DataString(); }
};

// xmllint's verdict on a document: its exit status (0 when well-formed) and
// its standard output. extraArgs go before the input ("-").
struct TLintResult {
    int Status = -1;
    std::string Output;
};

inline TLintResult Lint(const std::string& Document, const std::vector<std::string>& ExtraArgs = {"--noout"}) {
    std::vector<std::string> args{"xmllint", "--nonet"};
    args.insert(args.end(), ExtraArgs.begin(), ExtraArgs.end());
    args.push_back("-");
    TLintResult result;
    result.Output = kvtest::RunTool(args, Document, result.Status);
    return result;
}

#define KV_REQUIRE_XMLLINT()                                                                                           \
    if (!kvtest::HaveTool("xmllint")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed"

} // namespace kvxmltest
