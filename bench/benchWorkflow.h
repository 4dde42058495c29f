#pragma once

// The documents of the workflow benchmarks (header only): a firm database
// made from the schema projects (core and documents) filled with what a
// clerk's workflow list and an administrator's workflow grid read.

#include "core/session/vqeSessions.h"

#include "bench/benchPostgre.h"

#include <string>

namespace benchWorkflow {

// Fills the firm database Firm (a connection string): eight departments, six
// document types, four archive kinds; the clerk "clerk" (Password, his
// departments 41, 42 and 43) with "user1".."user19", and with WithChief the
// archive's administrator "chief" (Password); the clerk's group 500 and two
// others; 2,000 sessions of the twenty users other than the administrators,
// three in four ended; five stages, three signs, each type's stages 1..5;
// routes 80..85 of the clerk's group (some limited to his departments or to
// the documents of his own sessions) and 90..92 of the others, two actions
// each; Documents documents (Arabic names, codes, three years of dates) and
// none to six stage items each, with the current stages made from them.
inline void FillDocuments(const std::string& Firm, const std::string& Password, bool WithChief, int Documents) {
    const auto run = [&](const std::string& vSQL) { benchPostgre::Psql(Firm, {"-c", vSQL}); };
    run("insert into \"Departments\" (\"ElmID\", \"ElmName\") select 40 + d, (array['الإدارة المالية', "
        "'المشتريات', 'الموارد البشرية', 'الشؤون القانونية', 'تقنية المعلومات', 'المبيعات', 'المستودعات', "
        "'خدمة العملاء'])[d] from generate_series(1, 8) d");
    run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\") select 29 + t, (array['خطاب وارد', 'خطاب صادر', "
        "'عقد', 'مذكرة داخلية', 'طلب شراء', 'تقرير'])[t] from generate_series(1, 6) t");
    run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\") values "
        "(70, 'أرشيف الإدارة', 'Archives', ''), (71, 'أرشيف العقود', 'Archives', ''), "
        "(72, 'أرشيف المراسلات', 'Archives', ''), (73, 'أرشيف الموظفين', 'Archives', 'Elements')");
    run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") values (600, 'أقسام الموظف', "
        "'{41,42,43}')");
    run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
        "\"UsrDepartments\") values ('موظف الأرشيف', 'clerk', false, '" +
        vqeSessions::HashPassword(Password) + "', 600)");
    if (WithChief)
        run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
            "\"UsrIsAdmin\") values ('مدير الأرشيف', 'chief', false, '" +
            vqeSessions::HashPassword(Password) + "', true)");
    run("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\") select 'مستخدم رقم ' || u, "
        "'user' || u, false from generate_series(1, 19) u");
    // The clerk's group (500) and two others.
    run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") select 500, 'المراجعون', "
        "array_agg(\"ElmID\") from \"Users\" where \"UsrLoginName\" in ('clerk', 'user1', 'user2')");
    run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgItems\") select 500 + g, 'مجموعة ' || g, "
        "array_agg(\"ElmID\") from \"Users\", generate_series(1, 2) g where \"UsrLoginName\" like 'user1%' "
        "group by g");
    // Sessions of the twenty users; three in four have ended.
    run("insert into \"Sessions\" (\"SesID\", \"SesUser\", \"SesInDate\", \"SesOutDate\") select 9000000000 + k, "
        "u.\"ElmID\", timestamp '2022-01-01' + k * interval '13 hours', case when k % 4 = 0 then null else "
        "timestamp '2022-01-01' + k * interval '13 hours' + interval '8 hours' end from generate_series(0, 1999) "
        "k join (select \"ElmID\", row_number() over (order by \"ElmID\") - 1 as n from \"Users\" where not "
        "\"UsrIsCategory\" and \"UsrLoginName\" not in ('admin', 'chief')) u on u.n = k % 20");
    run("insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\", \"AcsColor\") values "
        "(1, 'جديد', false, 16777215), (2, 'قيد المراجعة', false, 65535), (3, 'بانتظار الاعتماد', false, "
        "16744448), (4, 'معتمد', true, 65280), (5, 'مرفوض', true, 255)");
    run("insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsDeny\", \"AcssIsApprove\", \"AcssColor\") "
        "values (1, 'موافقة', false, true, 65280), (2, 'رفض', true, false, 255), (3, 'إحالة', false, false, 0)");
    run("insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") select t, s, s - 1 from "
        "generate_series(30, 35) t, generate_series(1, 5) s");
    run("insert into \"DctRoutes\" (\"DtrID\", \"DtrType\", \"DtrStage\", \"DtrUsers\", \"DtrIsUserDocs\", "
        "\"DtrUseDepartment\") values (80, 30, 1, 500, false, true), (81, 30, 2, 500, false, false), "
        "(82, 31, 2, 500, true, false), (83, 32, 3, 500, false, true), (84, 33, 1, 500, false, false), "
        "(85, 34, 3, 500, true, true), (90, 35, 1, 501, false, false), (91, 31, 1, 501, false, false), "
        "(92, 32, 2, 502, false, true)");
    run("insert into \"DtrActions\" (\"DraMaster\", \"DraNumber\", \"DraName\", \"DraStage\", \"DraSign\", "
        "\"DraActionGuid\") select r.\"DtrID\", a, case a when 1 then 'اعتماد وإحالة' else 'رفض الطلب' end, "
        "case a when 1 then least(r.\"DtrStage\" + 1, 4) else 5 end, a, '' from \"DctRoutes\" r, "
        "generate_series(1, 2) a");
    const std::string last = std::to_string(Documents);
    // Every code once: a code is unique under its kind and parent.
    run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocMuniment\", \"DocMunNumber\", "
        "\"DocType\", \"DocParent\", \"DocCreateDate\", \"DocSession\", \"DocNote\", \"DocDepartment\", "
        "\"DocVersion\") select 5000000000 + i, (array['خطاب إلى وزارة المالية', 'عقد توريد أجهزة', "
        "'مذكرة بشأن الإجازات', 'طلب شراء قرطاسية', 'تقرير الربع الأول', 'محضر اجتماع اللجنة'])[1 + i % 6] "
        "|| ' رقم ' || i, lpad(i::text, 6, '0'), 70 + i % 4, 'و/' || (2022 + i % 3) || '/' || i, "
        "30 + (i * 7) % 6, 0, timestamp '2022-01-01 08:00' + (i % 1095) * interval '1 day' + (i % 480) * "
        "interval '1 minute', 9000000000 + i % 2000, case when i % 5 = 0 then 'عاجل' else null end, "
        "41 + i % 8, 0 from generate_series(1, " +
        last + ") i");
    // The stage items go in as a restore would (no per-row trigger); the
    // current stages are made from them after.
    run("set session_replication_role = replica; insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", "
        "\"DstmPriorStage\", \"DstmStage\", \"DstmSign\", \"DstmSession\", \"DstmCreateDate\", \"DstmNote\", "
        "\"DstmDraName\") select 70 + i % 4, 5000000000 + i, case when j = 1 then 1 else 2 + (j - 2) % 2 end, "
        "case when j = i % 7 and j >= 3 then 4 + i % 2 else 2 + (j - 1) % 2 end, case when j = i % 7 and j >= 3 "
        "and i % 2 = 1 then 2 else 1 end, 9000000000 + (i + j) % 2000, timestamp '2022-01-01 08:00' + (i % 1095) "
        "* interval '1 day' + j * interval '2 days', 'ملاحظة المرحلة ' || j, 'اعتماد وإحالة' from "
        "generate_series(1, " +
        last + ") i, generate_series(1, i % 7) j order by i, j");
    run("select procFixMunCurrentStages()");
    run("vacuum (analyze)");
}

} // namespace benchWorkflow
