#pragma once

// What the documents project adds to a firm database: its tables, views,
// sequences, functions, the index the next document code is found by, the
// unique one of codes under a parent and the two a document of a kind is
// found by (code or name), for the schema tests to look for.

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
    {"i", "idxdocumentscodes"},
    {"i", "idxdocumentskindcodes"},
    {"i", "idxdocumentskindnames"},
    {"i", "idxdocumentsparentcodes"},
    {"f", "fnnewdoccode"},
    {"f", "fndoccodeunder"},
    {"f", "procnewarcversion"},
    {"f", "procuserlockmuniment"},
    {"f", "procuserunlockmuniment"},
    {"f", "procfixmuncurrentstages"},
};

} // namespace vqrtest
