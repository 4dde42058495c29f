#include "modules/documents/plugin/vqrSeeds.h"

#include "modules/documents/plugin/ArchiveBrowser.h"
#include "modules/documents/plugin/DocIndexing.h"
#include "modules/documents/plugin/UnlockDocuments.h"
#include "modules/documents/plugin/vqrReportForms.h"
#include "modules/documents/plugin/ManageDocTypes.h"
#include "modules/documents/plugin/vqrTypesScreens.h"
#include "modules/documents/plugin/vqrWorkflowScreens.h"

#include "modules/documents/vqrReports.h"
#include "modules/documents/vqrUtils.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/session/vqeSessionsIndexing.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/params/pmpClassesPool.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkFileTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// The archives menus' seeds, each placed under its submenu with the access
// level and privilege that decide who may open it.
class TvqrSeedsMenu {
public:
    explicit TvqrSeedsMenu(TSeedItems* vSeeds) : FSeeds(vSeeds) {}

    void SubMenu(const char* vName, const char* vCaption, const char* vParent, const char* vImage,
                 TSeedOptions vOptions = {}) {
        vOptions.Include(doSubMenu);
        auto* seed = TSeedItem::Create<TSubMenuSeed>(FSeeds, vName, vCaption, vParent, vOptions);
        if (*vImage != '\0') seed->SetIconName(vImage);
    }
    template <class TForm>
    TprmFormSeed* Form(const char* vName, const char* vCaption, const char* vParent, const char* vPrivilege,
                       TSecurityLevel vLevel, bool vModal = false) {
        auto* seed = TSeedItem::Create<TprmFormSeed>(FSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
        seed->SetCaption(vCaption);
        seed->SetParent(vParent);
        seed->SetPrivilege(vPrivilege);
        seed->SetSecurityLevel(vLevel);
        seed->SetIsModal(vModal);
        return seed;
    }

    template <class TSeed>
    void Report(const char* vName, const char* vCaption, const char* vParent, TvqReportClass vReport) {
        auto* seed = TSeedItem::Create<TSeed>(FSeeds, vName, std::move(vReport));
        seed->SetCaption(vCaption);
        seed->SetParent(vParent);
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }

private:
    TSeedItems* FSeeds;
};

// The options of the archives screens; those already there stay.
void RegisterArchivesOptions() {
    TprmOptionManager* manager = prmEngines::OptionManager();
    const auto missing = [manager](const char* Name) {
        return !rtl::SameText(manager->GetOption(Name)->Name(), Name);
    };
    if (manager->Groups().Find("ArchiveGroup") == nullptr)
        (void)manager->Groups().Add("ArchiveGroup", "الارشيف", "AdminGroup");
    if (missing(vqrSeeds::NoAddDescriptorsOption))
        (void)TprmCustomOption::Create<TprmCheckOption>("ArchiveGroup", vqrSeeds::NoAddDescriptorsOption,
                                                        "عدم السماح باضافة الواصفات");
    if (manager->Groups().Find("vqrUserGroup") == nullptr)
        (void)manager->Groups().Add("vqrUserGroup", "ارشفه", "UserGroup");
    if (missing(vqrSeeds::TempPathOption))
        (void)TprmCustomOption::Create<TprmDirEditOption>(
            "vqrUserGroup", vqrSeeds::TempPathOption, "الملفات المؤقتة", std::vector<std::string>{"Default"},
            std::vector<TValue>{TValue::From<std::string>(prmUtils::GetTempFolder())});
    if (missing(vqrSeeds::DocTreeOption))
        (void)TprmCustomOption::Create<TprmCheckOption>("vqrUserGroup", vqrSeeds::DocTreeOption, "اظهار شجرة الوثائق",
                                                        std::vector<std::string>{"Default"},
                                                        std::vector<TValue>{TValue::From<bool>(true)});
}

} // namespace

namespace vqrSeeds {

void RegisterOnce() {
    static const bool registered = [] {
        RegisterArchivesOptions();
        if (DocTypeClasses().Find("Documents") == nullptr)
            (void)TDocTypeClass::Create("Documents", "Documents", "DocID", "DocMuniment", "", "DocName",
                                        "DocCreateDate", "DocSession", "", "DocNote", "DocDepartment", "DocType");
        if (InfoProviders().Find("Documents") == nullptr) (void)InfoProviders().Add(rtl::New<TvqrInfoProvider>());
        return true;
    }();
    (void)registered;
}

namespace {

// Set when the process ends: the worker then makes no more icons, and what it
// queued is dropped, since the image lists may be gone by then.
std::atomic<bool> sCacheSysImagesStopping{false};

bool CacheSysImagesStopping() {
    return sCacheSysImagesStopping.load(std::memory_order_acquire);
}

// Every change of the icon cache comes here: the image list and the
// extension cache are the main thread's alone.
void RequireMainThread(const std::string& vWhat) {
    if (!rtl::IsMainThread())
        throw Exception("Cannot change the file-type icon cache off the main thread (" + vWhat + ")");
}

} // namespace

void CacheBaseImages() {
    RequireMainThread("the base images");
    TSystemImageList& system = vqrUtils::SystemImageList();
    TImageList& cache = vqrUtils::CacheSysImages();
    for (Integer i = 0; i < 2; ++i)
        (void)cache.Add(system.GetImage(i));
}

Integer CacheIcon(const TprmIconInfo& vIcon) {
    RequireMainThread("\"" + vIcon.Ext + "\"");
    const Integer index = vqrUtils::CacheSysImages().Add(vIcon.Handle);
    (void)TExtHashItem::Create(vIcon.Ext, index);
    return index;
}

void InitCacheSysImages() {
    // The two base images first, then every type's icon, each appended on
    // the main thread in the order listed.
    pmpClasses::ForceQueue([] {
        if (!CacheSysImagesStopping()) CacheBaseImages();
    });
    for (TprmIconInfo& info : vqrUtils::EnumSystemIcons(&CacheSysImagesStopping))
        pmpClasses::ForceQueue([icon = std::move(info)] {
            if (!CacheSysImagesStopping()) (void)CacheIcon(icon);
        });
}

namespace {

// The icon worker, stopped and waited for when the plug-in's statics go.
// Without the wait the end of a short process destroys the MIME database
// under the worker's feet. The database is first asked here, on the main
// thread: made before this worker, it is destroyed after it. The wait runs
// the worker's pending call to the main thread, which then makes nothing.
class TCacheSysImagesThread : public TThread {
public:
    TCacheSysImagesThread() : TThread(true) {}
    ~TCacheSysImagesThread() override {
        sCacheSysImagesStopping.store(true, std::memory_order_release);
        TerminateAndWait();
    }
    TCacheSysImagesThread(const TCacheSysImagesThread&) = delete;
    TCacheSysImagesThread& operator=(const TCacheSysImagesThread&) = delete;

protected:
    void Execute() override { InitCacheSysImages(); }
};

} // namespace

void StartCacheSysImages() {
    (void)tkFileTypes::MimeTypeOfSuffix(".txt");
    static const std::unique_ptr<TCacheSysImagesThread> worker = [] {
        auto thread = rtl::New<TCacheSysImagesThread>();
        thread->Start();
        return thread;
    }();
}

} // namespace vqrSeeds

void TGuivqrAgent::InitSeeds(TSeedItems* vSeeds) {
    // The element archive manager is made once: a client started again in
    // the same process asks for the seeds again.
    static const bool managers = [vSeeds] {
        TvqrAgent::InitSeeds(vSeeds);
        return true;
    }();
    (void)managers;

    TvqrSeedsMenu menu(vSeeds);
    menu.SubMenu(vqrSeeds::ArchivesMenu, "ارشفة", "", "");
    menu.SubMenu("ArcCards", "بطاقات", vqrSeeds::ArchivesMenu, "Cards");
    menu.SubMenu("ArcTables", "جداول", vqrSeeds::ArchivesMenu, "Tables");
    menu.SubMenu("ArcReports", "تقارير", vqrSeeds::ArchivesMenu, "Reports");
    menu.SubMenu("ArcTools", "ادوات", vqrSeeds::ArchivesMenu, "Tools", TSeedOptions{doSeparatorAfter});
    menu.SubMenu(vqrSeeds::WorkflowMenu, "سير العمل", "", "");
    menu.SubMenu("WkfCards", "بطاقات", vqrSeeds::WorkflowMenu, "Cards");
    menu.SubMenu("WkfTables", "جداول", vqrSeeds::WorkflowMenu, "Tables");
    menu.SubMenu("WkfReports", "تقارير", vqrSeeds::WorkflowMenu, "Reports");
    menu.SubMenu("WkfTools", "ادوات", vqrSeeds::WorkflowMenu, "Tools", TSeedOptions{doSeparatorAfter});

    // The screens, in menu order.
    menu.Form<TDocTypesCardForm>("DocTypesCard", "انواع الوثائق", "ArcCards", "Cards", slUser);
    menu.Form<TDocTemplatesCardForm>("DocTemplatesCard", "نماذج الوثائق", "ArcCards", "Cards", slUser);
    // Run by name only (the archives kinds and managers run it with their
    // parameters): never a menu entry, always allowed.
    menu.Form<TArchiveBrowserForm>("ArchiveBrowser", "مستعرض ارشيف", vqrSeeds::ArchivesMenu, "Cards", slUser)
        ->SetOptions(TSeedOptions{doInternal});
    menu.Report<TvqeReportSeed>("repDocuments", "الوثائق", "ArcReports", TvqReportClass::Of<TrepDocuments>());
    menu.Report<TvqeReportSeed>("repDocAttachments", "المرفقات", "ArcReports", TvqReportClass::Of<TrepDocAttachments>());
    menu.Report<TvqeReportSeed>("repStatistics", "احصائيات", "ArcReports", TvqReportClass::Of<TrepStatistics>());
    menu.Form<TDocIndexingForm>("DocIndexing", "فهرسة الوثائق", "ArcTools", "", slAdmin, true);
    menu.Form<TAttManagementsForm>("AttManagements", "اداره المرفقات", "ArcTools", "", slAdmin);
    menu.Form<TArcStagesTblForm>("ArcStagesTbl", "المراحل", "WkfTables", "Cards", slUser)->SetTagName("Archives");
    menu.Form<TManageDocTypesForm>("ManageDocTypes", "ادارة انواع الوثائق", "WkfCards", "Cards", slUser, true);
    menu.Form<TArcStagesCardForm>("ArcStagesCard", "المراحل", "WkfCards", "Cards", slUser)
        ->SetOptions(TSeedOptions{doSeparatorBefore});
    menu.Form<TAcsSignsForm>("AcsSigns", "علامات المراحل", "WkfCards", "Cards", slUser);
    menu.Form<TDocTypeRoutesForm>("DocTypeRoutes", "مسارات الوثائق", "WkfCards", "ManageCards", slUser);
    menu.Form<TFinalDocWorkflowForm>("FinalDocWorkflow", "الوثائق المنتهيه", vqrSeeds::WorkflowMenu, "", slUser);
    menu.Form<TDocWorkflowForm>("DocWorkflow", "تتبع الوثائق", vqrSeeds::WorkflowMenu, "", slUser)
        ->SetOptions(TSeedOptions{doSeparatorAfter});
    menu.Form<TUnlockDocumentsForm>("UnlockDocuments", "الغاء حجز الوثائق", "WkfTools", "", slUser, true);
    menu.Report<TdwfFiltersReportSeed>("repMunStages", "مراحل الوثائق", "WkfReports",
                                       TvqReportClass::Of<TrepMunStages>());
    menu.Report<TdwfFiltersReportSeed>("repStageItems", "تتبع الوثائق", "WkfReports",
                                       TvqReportClass::Of<TrepStageItems>());
    menu.Report<TdwfFiltersReportSeed>("repUserStageItems", "تتبع وثائق المستخدم", "WkfReports",
                                       TvqReportClass::Of<TrepUserStageItems>());

    vqrSeeds::RegisterOnce();
    // The report seeds' forms, there whenever the seeds are.
    vqrReportForms::RegisterReportForms();
}

void TGuivqrAgent::DoOpen(TvqeSession* vSession) {
    TvqrAgent::DoOpen(vSession);
}

void TGuivqrAgent::DoClose(TvqeSession* vSession) {
    TvqrAgent::DoClose(vSession);
    vqrIndexing().Stop();
}
