// The agenda's sections of the running session's web page: the cards of the
// user's tasks and of today's works, their lists read on the main thread,
// and the requests to a card, which queue the card's seed to the main
// thread for a caller on this machine.

#include "modules/agenda/agnClassesWeb.h"

#include "framework/params/pmpClassesParams.h"
#include "framework/params/pmpClassesPool.h"

#include "base/commons/kvDON.h"
#include "base/net/kvModules.h"
#include "base/web/kvWebElementsHTMLSet.h"
#include "base/web/kvWebElementsModule.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlThreads.h"

#include <memory>
#include <string>

namespace {

// The captions of the lists' links: the en dash between the date's parts.
constexpr const char* sAgnWebDateFormat = "yyyy\xE2\x80\x93mm\xE2\x80\x93"
                                          "dd hh:nn:ss dddd";

// The request came from this machine: the page's requests run the client's
// own screens, which no one elsewhere may open.
bool AgnWebFromLoopback(const TkvwContext& Ctx) {
    const TwebRequest* request = Ctx.GetRequest();
    if (request == nullptr) return false;
    const std::string& address = request->Client();
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

std::string AgnWebText(const TDON_Object& vItem, const char* vName) {
    const TManagedParams params(vItem);
    const Integer index = params.IndexOf(vName);
    return index < 0 ? std::string() : params.Pairs()[static_cast<size_t>(index)].Value;
}

// The date member of a list row as the link's caption.
std::string AgnWebDate(const TDON_Object& vItem, const char* vName) {
    std::string text = AgnWebText(vItem, vName);
    if (text.empty()) return {};
    try {
        return rtl::FormatDateTime(sAgnWebDateFormat, PDataString(&text).AsDateTime());
    } catch (const std::exception&) {
        return text;
    }
}

// A card of the page whose requests run the seed on the main thread.
THTML::TCard* AgnWebCard(TkvwElement* vParent, const char* vName, const char* vCaption, const char* vSeed,
                         const std::function<void(const std::string&)>& vRunSeed) {
    auto* card = TkvwElement::New<THTML::TCard>(vParent, TkvwElementKinds{});
    card->ID = vName;
    card->SetRoute(vName);
    card->Caption = vCaption;
    card->Collapse = true;
    const std::string seed = vSeed;
    card->OnRespond = [seed, vRunSeed](TkvwContext& Ctx) {
        if (!AgnWebFromLoopback(Ctx)) return;
        pmpClasses::ForceQueue([seed, vRunSeed] {
            if (vRunSeed) vRunSeed(seed);
        });
        if (Ctx.Response() != nullptr) Ctx.Response()->SetIsResponded(true);
    };
    return card;
}

// The card's address as the start of its links: a link's id is a step below
// the card, so that its request reaches the card.
std::string AgnWebCardPath(const TkvwContext& Ctx, const TkvwElement* vCard) {
    std::string path = Ctx.GetPath(vCard);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The rows the list reads on the main thread (the session's connection
// belongs to it).
std::unique_ptr<TDON_Array> AgnWebRows(const std::function<std::unique_ptr<TDON_Array>()>& vRead) {
    std::unique_ptr<TDON_Array> rows;
    if (vRead) TThread::Synchronize([&] { rows = vRead(); });
    return rows;
}

} // namespace

void agnClasses::ComposeAgendaSections(Int64 vElement, TAgendaWebSections vSections) {
    if (vElement == 0) return;
    auto* element = reinterpret_cast<TkvwElement*>(static_cast<intptr_t>(vElement));

    THTML::TCard* tasks = AgnWebCard(element, "tasks", "Tasks", "UserTasks", vSections.RunSeed);
    auto* taskList = TkvwElement::New<THTML::TIntervalCompose>(tasks->This(), TkvwElementKinds{});
    taskList->ID = "agenda";
    taskList->SetRoute("agenda");
    taskList->OnCompose = [tasks, read = vSections.Tasks](TkvwElement* Inner, TkvwContext& Ctx) {
        const std::unique_ptr<TDON_Array> rows = AgnWebRows(read);
        if (rows == nullptr) return;
        const std::string path = AgnWebCardPath(Ctx, tasks);
        for (Int64 i = 0; i < rows->Count(); ++i) {
            const auto* task = dynamic_cast<const TDON_Object*>(rows->Item(i));
            if (task == nullptr) continue;
            auto* link =
                TkvwElement::New<THTML::TLink>(Inner, path + AgnWebText(*task, "TskID"), AgnWebDate(*task, "TskDate"));
            link->ClickType = THTML::clickAction;
            auto* caption = TkvwElement::New<THTML::TCollapseCaption>(Inner, TkvwElementKinds{});
            caption->SetCaption(AgnWebText(*task, "TskCaption"));
            TkvwElement::New<THTML::TParagraph>(caption->This(), AgnWebText(*task, "FromUsrName"));
            TkvwElement::New<THTML::TParagraph>(caption->This(), AgnWebText(*task, "ToUsrName"));
        }
    };

    THTML::TCard* works = AgnWebCard(element, "works", "works", "UserWorks", vSections.RunSeed);
    auto* workList = TkvwElement::New<THTML::TIntervalCompose>(works->This(), TkvwElementKinds{});
    workList->ID = "agenda-works";
    workList->SetRoute("agenda-works");
    workList->OnCompose = [works, read = vSections.Works](TkvwElement* Inner, TkvwContext& Ctx) {
        const std::unique_ptr<TDON_Array> rows = AgnWebRows(read);
        if (rows == nullptr) return;
        const std::string path = AgnWebCardPath(Ctx, works);
        for (Int64 i = 0; i < rows->Count(); ++i) {
            const auto* work = dynamic_cast<const TDON_Object*>(rows->Item(i));
            if (work == nullptr) continue;
            auto* link =
                TkvwElement::New<THTML::TLink>(Inner, path + AgnWebText(*work, "WkdID"), AgnWebDate(*work, "WkdDate"));
            link->ClickType = THTML::clickAction;
            auto* caption = TkvwElement::New<THTML::TCollapseCaption>(Inner, TkvwElementKinds{});
            caption->SetCaption(AgnWebText(*work, "CntName"));
            TkvwElement::New<THTML::TParagraph>(caption->This(), AgnWebText(*work, "WkdName"));
            TkvwElement::New<THTML::TParagraph>(caption->This(), AgnWebText(*work, "WkdNote"));
        }
    };
}
