#pragma once

// What the documents project adds to a firm database: its tables, views,
// sequences and functions, for the schema tests to look for.

#include "core/model/tests/vqeFirmDatabase.h"

namespace vqrtest {

inline const vqetest::TSchemaObject kDocumentsObjects[] = {
    {"r", "Documents"},
    {"r", "ArcVersions"},
    {"r", "DocTemplates"},
    {"r", "DcpItems"},
    {"r", "ArcStages"},
    {"r", "AcsSigns"},
    {"r", "DctStages"},
    {"r", "DctRoutes"},
    {"r", "DtrActions"},
    {"r", "DocStageItems"},
    {"r", "MunCurrentStages"},
    {"r", "MunLocks"},
    {"v", "viewMunCurrentStages"},
    {"v", "viewDocuments"},
    {"v", "viewElmDocuments"},
    {"v", "viewAttNumbers"},
    {"S", "seqdocid"},
    {"S", "seqacsid"},
    {"f", "fnnewdoccode"},
    {"f", "procnewarcversion"},
    {"f", "procuserlockmuniment"},
    {"f", "procuserunlockmuniment"},
    {"f", "procfixmuncurrentstages"},
};

} // namespace vqrtest
