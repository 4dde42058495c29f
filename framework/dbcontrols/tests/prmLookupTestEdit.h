#pragma once

// The lookup edit of the lookup tests (header only): an accounts lookup on
// the test database's transaction that records its hooks and answers its
// browse window with a chosen record.

#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/dbcontrols/tests/prmLookupTesting.h"

#include "framework/objects/prmClassesMsgBox.h"

#include <string>
#include <vector>

namespace prmlookuptest {

class TAccountsLookup : public TprmLookupEdit {
public:
    explicit TAccountsLookup(TLookupDB& vDB) : FDB(vDB) {
        SetTableName(vDB.Table);
        KeyField = "AccID";
        NameField = "AccName";
        CodeField = "AccCode";
        ParentField = "AccParent";
        IsBookField = "AccIsBook";
        SetBounds(0, 0, 320, 24);
    }
    TkvcSQLTransaction* Transaction() override { return FDB.Transaction.get(); }

    // What the browse window picks (0: nothing) and how often it opened.
    Int64 BrowsePick = 0;
    std::string BrowseText;
    Integer Browsed = 0;
    std::vector<std::string> DroopyTexts;
    // Keys the lookup is limited to (none: all).
    std::vector<std::string> OnlyKeys;

protected:
    void DoShowBrowser(Int64& vData, std::string& vText, bool& vPicked) override {
        ++Browsed;
        if (BrowsePick == 0) return;
        vData = BrowsePick;
        vText = BrowseText;
        vPicked = true;
    }
    void DoUpdateSQL(const std::string& vText, Integer, Integer, bool vDroopy, TSQLGather&) override {
        if (vDroopy) DroopyTexts.push_back(vText);
    }
    void DoGatherSQL(TSQLGather& vGather) override {
        if (!OnlyKeys.empty()) vGather.FilterIn(TSQLName(KeyField), OnlyKeys);
    }

private:
    TLookupDB& FDB;
};

// Keeps the messages shown.
class TRecordingBoxer : public IMsgBoxer {
public:
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Messages.push_back(Msg);
        return mrOk;
    }
    Integer InputMsg(std::string&, const std::string&, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        return mrCancel;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    std::vector<std::string> Messages;
};

inline const std::string Dash = " \xE2\x80\x93 ";
inline const std::string CashName = "\xD8\xA7\xD9\x84\xD9\x86\xD9\x82\xD8\xAF\xD9\x8A\xD8\xA9"; // النقدية

} // namespace prmlookuptest
