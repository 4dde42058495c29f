#pragma once

// What the ledger plug-in's client walks share: a walk started as the firm's
// first administrator "admin" for each language case, its pictures kept under
// $KV_PNG_DIR with the case's suffix, psql run on the firm database, and the
// wait for a screen the walk opened.

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"

#include "testing/kvRunTool.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

#include <string>

namespace lgwtest {

// TCase has the case's Suffix, the end of each picture's file name.
template <class TCase> class TLedgerWalkTest : public ::testing::TestWithParam<TCase>, protected vqetest::TClientWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartWalk("admin");
    }
    void TearDown() override { EndWalk(); }

    // The picture as <PicturePrefix><vName>-<suffix>.png.
    void Keep(const QImage& vPicture, const std::string& vName) {
        vqetest::SavePicture(vPicture.convertToFormat(QImage::Format_RGB32), Pictures,
                             PicturePrefix + vName + "-" + this->GetParam().Suffix + ".png");
    }
    // What psql prints for the statement, rows on lines, columns split by "|".
    std::string Psql(const std::string& vSQL) {
        int status = 0;
        const std::string out =
            kvtest::RunTool({"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", Firm.Db.Host(), "-p",
                             std::to_string(Firm.Db.Port()), "-U", Firm.Db.User(), "-d", Firm.Name, "-c", vSQL},
                            status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // A shown form of the class; nullptr after 20 seconds.
    template <class TForm> static TForm* WaitShown() {
        TForm* form = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((form = vqetest::WalkShown<TForm>()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        return form;
    }

    std::string PicturePrefix = "ledger-client-";
};

} // namespace lgwtest
