// The workflow state record: Clear, and the binding text of a move.
#include "modules/documents/vqrDBCtrlsStateInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Kind 3, record 12, from stage 4 to 5 with sign 2, and every other field set.
TDocStateInfo StateInfoOfAMove() {
    TDocStateInfo info;
    // This is 2 to the power of 53 plus 1, a whole number that a double cannot hold exactly.
    info.JurID = 9007199254740993;
    info.Muniment = 3;
    info.RefID = 12;
    info.DocType = 7;
    info.User = 2147483647;
    info.Stage = 4;
    info.Guid = "Documents";
    info.Name = "عقد توريد المستلزمات الطبية لمستشفى الملك فهد التخصصي";
    info.ToStage = 5;
    info.StageID = 9007199254740001;
    info.Caption = "اعتماد";
    info.Sign = 2;
    info.DscGroup = 11;
    info.ActionGuid = "{6C7F3B5E-0D4B-4C6B-9E0A-2B1C9F4D7A11}";
    info.Supervisor = true;
    // Any address but null will do: the tests only replace it or compare it with null.
    info.Manager = reinterpret_cast<TvqrManageStatesForm*>(&info);
    info.CreateDate = 46020.5;
    return info;
}

TEST(vqrDBCtrlsStateInfo, TheHashIsTheDigestOfKindRecordStagesAndSign) {
    // printf '3.12.4.5.2' | iconv -t UTF-16LE | openssl md5
    EXPECT_EQ(StateInfoOfAMove().Hash(), "1505832f9370653a4a06587c5546b209");
    EXPECT_EQ(TDocStateInfo().Hash(), "0db7e13544e6ea243b211306c00eb109"); // "0.0.0.0.0"
}

TEST(vqrDBCtrlsStateInfo, OnlyTheFiveBoundFieldsChangeTheHash) {
    struct TStateInfoCase {
        const char* Field;
        std::function<void(TDocStateInfo&)> Change;
        // An empty text asks only that the hash differs from the move's own; any other text is the
        // exact digest.
        const char* Hash; // nullptr: the move's own hash
    };
    // The first two cases try the ends of the number format, an id of 16 digits and a minus sign.
    // With Stage 5 the text becomes 3.12.5.5.2, with ToStage 4 it is 3.12.4.4.2. The cases from
    // JurID on change fields that must stay out of the hash.
    const TStateInfoCase cases[] = {
        {"RefID past 32 bits", [](TDocStateInfo& I) { I.RefID = 9007199254740993; },
         "5ae34c53eac3bf1b0d1fdd597d7cb65a"},
        {"Muniment negative", [](TDocStateInfo& I) { I.Muniment = -1; }, "77dbeda538661efae5495c031fd6a4b7"},
        {"Sign", [](TDocStateInfo& I) { I.Sign = 3; }, "0d0f2d2aeb47960d0cb9ca15475ad620"},
        {"Stage", [](TDocStateInfo& I) { I.Stage = 5; }, ""},
        {"ToStage", [](TDocStateInfo& I) { I.ToStage = 4; }, ""},
        {"JurID", [](TDocStateInfo& I) { I.JurID = 1; }, nullptr},
        {"DocType", [](TDocStateInfo& I) { I.DocType = 1; }, nullptr},
        {"User", [](TDocStateInfo& I) { I.User = 1; }, nullptr},
        {"Guid", [](TDocStateInfo& I) { I.Guid = "Vouchers"; }, nullptr},
        {"Name", [](TDocStateInfo& I) { I.Name = "مذكرة"; }, nullptr},
        {"StageID", [](TDocStateInfo& I) { I.StageID = 1; }, nullptr},
        {"Caption", [](TDocStateInfo& I) { I.Caption = "رفض"; }, nullptr},
        {"DscGroup", [](TDocStateInfo& I) { I.DscGroup = 0; }, nullptr},
        {"ActionGuid", [](TDocStateInfo& I) { I.ActionGuid.clear(); }, nullptr},
        {"Supervisor", [](TDocStateInfo& I) { I.Supervisor = false; }, nullptr},
        {"Manager", [](TDocStateInfo& I) { I.Manager = nullptr; }, nullptr},
        {"CreateDate", [](TDocStateInfo& I) { I.CreateDate = 1; }, nullptr},
    };
    const std::string own = StateInfoOfAMove().Hash();
    for (const TStateInfoCase& c : cases) {
        SCOPED_TRACE(c.Field);
        // A new record for each case, so that a hash reflects one changed field and not those of
        // the cases before.
        TDocStateInfo info = StateInfoOfAMove();
        c.Change(info);
        // Null has to be ruled out first, because the next branch reads the first character of the
        // text.
        if (c.Hash == nullptr)
            EXPECT_EQ(info.Hash(), own);
        else if (*c.Hash == '\0')
            EXPECT_NE(info.Hash(), own);
        else
            EXPECT_EQ(info.Hash(), c.Hash);
    }
    // Stage and target swapped is another move.
    TDocStateInfo back = StateInfoOfAMove();
    // The text is now 3.12.5.4.2: the same numbers as before, so only their places tell the two
    // moves apart.
    back.Stage = 5;
    back.ToStage = 4;
    EXPECT_NE(back.Hash(), own);
}

TEST(vqrDBCtrlsStateInfo, ClearSetsEveryFieldToZero) {
    // Starts from a record in which no field is zero or empty, so a field that Clear forgets shows
    // up below. A field added to the record needs a value in StateInfoOfAMove and a check here.
    TDocStateInfo info = StateInfoOfAMove();
    info.Clear();
    EXPECT_EQ(info.JurID, 0);
    EXPECT_EQ(info.Muniment, 0);
    EXPECT_EQ(info.RefID, 0);
    EXPECT_EQ(info.DocType, 0);
    EXPECT_EQ(info.User, 0);
    EXPECT_EQ(info.Stage, 0);
    EXPECT_EQ(info.Guid, "");
    EXPECT_EQ(info.Name, "");
    EXPECT_EQ(info.ToStage, 0);
    EXPECT_EQ(info.StageID, 0);
    EXPECT_EQ(info.Caption, "");
    EXPECT_EQ(info.Sign, 0);
    EXPECT_EQ(info.DscGroup, 0);
    EXPECT_EQ(info.ActionGuid, "");
    EXPECT_FALSE(info.Supervisor);
    // The pointer is dropped; it does not point to a real form here, so Clear must not use what it
    // points to.
    EXPECT_EQ(info.Manager, nullptr);
    EXPECT_EQ(info.CreateDate.Value, 0);
}

} // namespace
