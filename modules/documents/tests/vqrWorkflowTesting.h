#pragma once

// What the tests of the workflow screens share: a firm database made as the
// client's first start makes it, the documents agent registered as the
// archives plug-in registers it, and archive documents in workflow.
//
// Documents of kind 7 ("Documents", type 30) run through 1 "جديد", 2 "قيد
// المراجعة" and 3 "معتمد". Route 70 of the reviewers (group 500: the
// administrator and the clerk) leaves stage 1 by "إرسال للمراجعة" (to 2,
// approving, descriptor group 21 with the required "رقم الكتاب") and "رفض
// الطلب" (to 3, denying, group 22 with an optional note). Documents
// 5000000001 ("خطاب إلى الوزارة", journal 9000000040) and 5000000002
// ("ملحق الخطاب", journal 9000000041, a child journal) are at stage 1;
// 5000000003 has no journal.

#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vqrwkftest {

class TWorkflowTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    std::string ClassName() const override { return "TWorkflowTestAgent"; }
};

// The route's document action: a row of "TstWkfActions" per run; raises while Fail.
class TWorkflowStampAction : public TDocAction {
public:
    std::string ClassName() const override { return "TWorkflowStampAction"; }
    static bool& Fail() {
        static bool fail = false;
        return fail;
    }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override {
        vGuid = "TstWorkflowStamp";
        vDocTypeGuid = "Documents";
        vCaption = "ختم";
    }
    void DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) override {
        prmDB::TRExecute(vTransaction, [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("insert into \"TstWkfActions\" values (?DstmID, ?Journal, ?Muniment, ?ID)");
            kvFields::WriteAsInt64(Command.Param("DstmID"), vData.DstmID);
            kvFields::WriteAsInt64(Command.Param("Journal"), vData.Journal);
            kvFields::WriteAsInteger(Command.Param("Muniment"), Integer(vData.Muniment));
            kvFields::WriteAsInt64(Command.Param("ID"), vData.ID);
            (void)Command.Execute(false);
        }, false);
        if (Fail()) throw Exception("the stamp failed");
    }
};

inline constexpr Int64 cLetter = 5000000001;
inline constexpr Int64 cAnnex = 5000000002;
inline constexpr Int64 cLoose = 5000000003;

class TWorkflowScreensTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        vqetest::TScreensTest::SetUp();
        if (IsSkipped()) return;
        static const bool registered = [] {
            vqeClasses::RegisterDocActions<TWorkflowStampAction>();
            return true;
        }();
        (void)registered;
        TWorkflowStampAction::Fail() = false;
        DocTypeClasses().Clear();
        RegisterAgents<TWorkflowTestAgent>("TWorkflowTestAgent");
        Clerk = AddUser("clerk");
        Other = AddUser("other");
        const std::string admin = Sql("select \"ElmID\" from \"Users\" where \"UsrIsAdmin\" order by \"ElmID\" limit 1");
        Run("create table \"TstWkfActions\" (\"DstmID\" bigint, \"Journal\" bigint, \"Muniment\" integer, "
            "\"ID\" bigint)");
        Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (500, 'المراجعون', '{" + admin +
            "," + std::to_string(Clerk) + "}')");
        Run("insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\", \"AcsColor\") values "
            "(1, 'جديد', false, 255), (2, 'قيد المراجعة', false, 65280), (3, 'معتمد', true, 16711680)");
        Run("insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsDeny\", \"AcssIsApprove\", \"AcssColor\") "
            "values (1, 'موافقة', false, true, 32768), (2, 'رفض', true, false, 255)");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
            "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\", \"DscClass\", \"DscNotEmpty\") values "
            "(31, 'رقم الكتاب', 'W1', 0, 'Text', '', 1, '{Workflow}', 0, true), "
            "(32, 'ملاحظة الرفض', 'W2', 0, 'Text', '', 2, '{Workflow}', 0, false)");
        Run("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values "
            "(21, 'بيانات الموافقة', 'Workflow', '{31}'), (22, 'بيانات الرفض', 'Workflow', '{32}')");
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (7, 'المراسلات', 0)");
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (30, 'مراسلات', 'Documents')");
        Run("insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") values (30, 1, 0), (30, 2, 1), "
            "(30, 3, 2)");
        Run("insert into \"DctRoutes\" (\"DtrID\", \"DtrType\", \"DtrStage\", \"DtrUsers\") values (70, 30, 1, 500)");
        Run("insert into \"DtrActions\" (\"DraMaster\", \"DraNumber\", \"DraName\", \"DraStage\", \"DraSign\", "
            "\"DraDscGroup\", \"DraActionGuid\") values (70, 0, 'إرسال للمراجعة', 2, 1, 21, 'TstWorkflowStamp'), "
            "(70, 1, 'رفض الطلب', 3, 2, 22, '')");
        Run("insert into \"Journals\" (\"JurID\", \"JurParent\") values (9000000040, 0), (9000000041, 9000000040)");
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\", "
            "\"DocType\", \"DocxJournal\", \"DocVersion\", \"DocCreateDate\") values "
            "(5000000001, 'خطاب إلى الوزارة', '01', 0, 7, 30, 9000000040, 1, '2024-02-29 13:45:00'), "
            "(5000000002, 'ملحق الخطاب', '0101', 5000000001, 7, 30, 9000000041, 1, '2024-03-01 09:00:00'), "
            "(5000000003, 'مذكرة داخلية', '02', 0, 7, 30, null, 1, '2024-03-02 09:00:00')");
        TDocTypeClass::Create("Documents", "Documents", "DocID", "DocMuniment", "DocxJournal", "DocName",
                              "DocCreateDate", "DocSession", "DocCode", "DocNote", "DocDepartment", "DocType");
    }
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // The forms go before the session they read.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        Application()->SetBiDiMode(bdLeftToRight);
        vqetest::TScreensTest::TearDown();
        DocTypeClasses().Clear();
        TWorkflowStampAction::Fail() = false;
    }
    // The record at stage 1, as the workflow list hands it over.
    static TDocStateInfo Record(Int64 vID, const std::string& vName, Int64 vJournal) {
        TDocStateInfo info;
        info.JurID = vJournal;
        info.Guid = "Documents";
        info.Muniment = 7;
        info.RefID = vID;
        info.Name = vName;
        info.DocType = 30;
        info.Stage = 1;
        return info;
    }
    // The move "إرسال للمراجعة" of the letter.
    static TDocStateInfo ReviewMove() {
        TDocStateInfo move = Record(cLetter, "خطاب إلى الوزارة", 9000000040);
        move.ToStage = 2;
        move.Caption = "إرسال للمراجعة";
        move.Sign = 1;
        move.DscGroup = 21;
        move.ActionGuid = "TstWorkflowStamp";
        return move;
    }
    std::string Rows(const std::string& vSQL) {
        return Sql("select coalesce(string_agg(r, ' '), '') from (" + vSQL + ") t(r)");
    }

    Integer Clerk = 0;
    Integer Other = 0;
    // The agent classes and seeds as they were before the test.
    vqetest::TRegisteredTakenBack TakenBack;
};

} // namespace vqrwkftest
