# Sources compiled on their own in a unity build (cmake/Unity.cmake): their
# file-local names (unnamed namespaces, static functions, file-scope constants)
# clash with another source of their batch, or a name the source means to
# take from a namespace it uses (using namespace) or an overload it means to
# call is met first in another source of the batch. Paths from the source root.
# And sources too heavy for a batch: the parts of the accounting records'
# tests instantiate heavy checks for every record they take (up to about
# 1.9 GB each to compile; in one batch with their neighbours they took
# 3.6 GB), the stock and agenda records' tests (1.6 and 1.8 GB alone, 3.35
# and 3.2 GB in their batches), the data sync records' test (1.8 GB alone,
# 3.0 GB in its batch), and the accounting controls' test, which kept its
# batch above the compile memory figure (cmake/CompileMemory.cmake).
set(KV_UNITY_APART
    base/commons/tests/kvDON_test.cpp
    base/commons/tests/kvJSON_test.cpp
    base/commons/tests/kvStreams_test.cpp
    base/commons/ucp1252.cpp
    base/commons/ucp1256.cpp
    base/commons/ucp864.cpp
    base/db/kvcPostgre.cpp
    base/db/kvcSQLiteMeta.cpp
    base/db/kvcSQLiteORM.cpp
    base/db/tests/kvcPostgre_test.cpp
    base/net/kvModules.cpp
    base/net/kvOpenSSLCrypto.cpp
    base/net/kvServers.cpp
    base/net/tests/kvIRCClients_test.cpp
    base/net/tests/kvLogs_test.cpp
    base/net/tests/kvOpenSSLUtils_test.cpp
    base/web/kvwControls.cpp
    base/web/kvwMarkdownIt.cpp
    base/web/kvwPreviews.cpp
    base/web/tests/kvWebElements_test.cpp
    base/web/tests/kvwAPIDoc_test.cpp
    base/web/tests/kvwControls_test.cpp
    base/web/tests/kvwPreviews_test.cpp
    base/webservices/kvwCalendars.cpp
    base/webservices/kvwDataTables.cpp
    base/webservices/kvwMarked.cpp
    base/webservices/tests/kvServicesHost_test.cpp
    base/webservices/tests/kvWebServices_test.cpp
    base/webservices/tests/kvwElements_test.cpp
    core/admin/repDBActions.cpp
    core/screens/tests/ElmGroupsCard_test.cpp
    core/screens/tests/vqeDBCtrlsGrids_test.cpp
    core/screens/tests/vqeDBCtrlsLists_test.cpp
    core/screens/tests/vqeElmFingers_test.cpp
    core/screens/vqePickers.cpp
    core/session/tests/vqeLauncher_test.cpp
    core/users/tests/vqBrowse_test.cpp
    core/users/tests/vqClassesReports_test.cpp
    core/users/vqSelectDBTemplate.cpp
    framework/controls/prmCtrlsDate.cpp
    framework/controls/prmCtrlsDropGrids.cpp
    framework/controls/prmCtrlsEdit.cpp
    framework/controls/prmCtrlsLabels.cpp
    framework/controls/prmCtrlsSeeds.cpp
    framework/controls/prmCtrlsTime.cpp
    framework/controls/prmCtrlsToggles.cpp
    framework/database/PGScriptor.cpp
    framework/database/SQLiteScriptor.cpp
    framework/database/prmSyncManager.cpp
    framework/database/prmSyncManagerJournal.cpp
    framework/database/tests/SQLiteScriptor_test.cpp
    framework/database/tests/prmPostgreOriginal_test.cpp
    framework/dbcontrols/prmExtendDB.cpp
    framework/dbcontrols/prmLangStoresFiles.cpp
    framework/dbcontrols/prmLookupEdit.cpp
    framework/dbcontrols/prmPGDataset.cpp
    framework/dbcontrols/tests/prmDBEditDroopy_test.cpp
    framework/dbcontrols/tests/prmDBSQLHelper_test.cpp
    framework/dbcontrols/tests/prmJsonGrids_test.cpp
    framework/dbcontrols/tests/prmLookupEdit_test.cpp
    framework/dbcontrols/tests/prmPGDataset_test.cpp
    framework/designers/pmrGroupBy.cpp
    framework/designers/pmrReportProps.cpp
    framework/designers/prmCodeEditForms.cpp
    framework/designers/stkClasses.cpp
    framework/designers/stkItemForms.cpp
    framework/designers/tests/stkClassesDesigner_test.cpp
    framework/designers/tests/stkClasses_test.cpp
    framework/designers/tests/stkItemForms_test.cpp
    framework/engines/prmVQL.cpp
    framework/engines/tests/prmEnginesDevices_test.cpp
    framework/engines/tests/prmLangs_test.cpp
    framework/graphics/tests/prmControlsForms_test.cpp
    framework/graphics/tests/prmGraphicsSigns_test.cpp
    framework/grids/prmDesignFormula.cpp
    framework/grids/prmDesignGrids.cpp
    framework/grids/prmEditCalcItem.cpp
    framework/grids/prmGridCalcItems.cpp
    framework/grids/prmGridsInput.cpp
    framework/grids/prmTreesControl.cpp
    framework/grids/tests/prmGridsEdit_test.cpp
    framework/grids/tests/prmGridsInput_test.cpp
    framework/grids/tests/prmGridsSelection_test.cpp
    framework/grids/tests/prmTags_test.cpp
    framework/objects/tests/prmUtilsProcesses_test.cpp
    framework/params/tests/kvrNodes_test.cpp
    framework/protocols/prmEInvoicesWriter.cpp
    framework/sql/tests/prmSQLMakers_test.cpp
    framework/sql/tests/prmSQLScript_test.cpp
    modules/accounting/tests/vqaDBCtrls_test.cpp
    modules/accounting/tests/vqaElementsColumns_test.cpp
    modules/accounting/tests/vqaElementsRowsLater_test.cpp
    modules/accounting/tests/vqaElementsRows_test.cpp
    modules/accounting/tests/vqaElements_test.cpp
    modules/agenda/agnClassesWeb.cpp
    modules/agenda/tests/agnClassesWeb_test.cpp
    modules/agenda/tests/agnElements_test.cpp
    modules/datasync/tests/dasElements_test.cpp
    modules/documents/tests/vqrClasses_test.cpp
    modules/documents/tests/vqrCtrls_test.cpp
    modules/stock/tests/stcElements_test.cpp
    platform/os/tests/osSettings_test.cpp
    platform/toolkit/tkFontDialog.cpp
    programs/utilityservice/fileserver/vqFileServerPages.cpp
    programs/utilityservice/home/vqHomeAdmin.cpp
    programs/utilityservice/notes/vqNotesAPI.cpp
    programs/utilityservice/tasks/tests/vqTasks_test.cpp
)
