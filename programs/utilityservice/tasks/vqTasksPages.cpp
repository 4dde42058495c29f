/*
 * Serves the pages that list, edit, run and delete tasks and schedules, and show the execution log
 * and the files folder. Compose methods build HTML from store rows, with next run times taken from
 * the scheduler's lists in memory. Actions check the caller and the posted JSON object; except for
 * a run, they then change the store and reload the scheduler, so its lists follow the store. The
 * scheduler's module lock covers each use of those lists here, and a save holds it from reading
 * the old row until the reload is done.
 */
#include "programs/utilityservice/tasks/vqTasksPages.h"

#include "programs/utilityservice/tasks/vqTaskKinds.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"
#include "base/web/kvwControls.h"

#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using kvWebElements::ScriptJsonString;
using vqHome::EscapeHTML;

namespace {

TCore& Core() {
    return vqCore::Core();
}

std::string T(const TkvwContext& Ctx, const std::string& ID, const std::string& Default) {
    return Ctx._T(ID, Default);
}

// A request parameter, trimmed. No request, no such parameter and a blank one all give an empty
// text, which the form pages take as "no id", that is, a new record.
std::string Param(const TkvwContext& Ctx, std::string_view Name) {
    const TwebRequest* request = Ctx.GetRequest();
    const TkvField* field = request ? request->Param(Name) : nullptr;
    return field ? rtl::Trim(field->GetAsString()) : std::string();
}

// The module's page "Page" ("<module>/Page/"), and the action "Action" of it.
std::string Page(const TkvwContext& Ctx, const std::string& Name) {
    return vqHome::PageLink(Ctx, Name);
}

// A store use that closes on every way out; writers commit.
class TStore {
public:
    // The connection is held for the life of the object. Commands are declared after their TStore
    // in the same scope, so they are destroyed before the connection they came from is closed;
    // keep that order.
    TStore() : FConn(Core().OpenDB()) {}
    ~TStore() { Core().CloseDB(FConn); }
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;
    std::unique_ptr<TkvcSQLCommand> Command(const std::string& SQL) { return FConn.Transaction->CreateCommand(SQL); }
    // Needed after a write only; the pages that just read never call it.
    void Commit() { FConn.Transaction->Commit(); }

private:
    TConnection FConn;
};

// A column missing from the result and a null both read as an empty text. Left joins rely on this:
// a row without a partner shows empty cells instead of failing.
std::string Text(TkvcSQLCommand& C, std::string_view Name) {
    TkvCustomField* field = C.Field(Name);
    return field == nullptr || field->GetIsNull() ? std::string() : field->GetAsString();
}

// Zero means "no time" throughout the scheduler, so it gives an empty cell and not the date that
// the number 0 would format to.
std::string DateCell(TDateTime Value) {
    return Value > 0 ? rtl::FormatDateTime("dd/mm/yyyy hh:nn", Value) : std::string();
}

// A date or time text that keeps its order on a right-to-left page.
std::string Dated(const std::string& Text) {
    return Text.empty() ? std::string() : "<span dir=\"ltr\">" + EscapeHTML(Text) + "</span>";
}

// The kind's registered name is both the translation id and the fallback, so a newly registered
// kind shows under its own name until a translation is added.
std::string KindLabel(const TkvwContext& Ctx, const std::string& Kind) {
    return T(Ctx, Kind, Kind);
}

std::string FrequencyLabel(const TkvwContext& Ctx, TScheduleFrequency Frequency) {
    const std::string name = vqTasks::FrequencyName(Frequency);
    return T(Ctx, "freq." + name, name);
}

// Opens the table and its body; CloseTable must follow on the same writer. ID and Classes are
// written as given, so callers pass literals, while the header texts are translations and are
// escaped.
void OpenTable(TkvTidyWriter& W, const std::string& ID, const std::string& Classes,
               const std::vector<std::string>& Header) {
    W.WriteLn("<div class=\"table-responsive\"><table id=\"" + ID + "\" class=\"" + Classes + "\"><thead><tr>");
    // The last column holds the row's buttons and is aligned to the end: with six headers, i + 1
    // == 6 is true for the sixth only.
    for (size_t i = 0; i < Header.size(); ++i)
        W.WriteLn(std::string("<th scope=\"col\"") + (i + 1 == Header.size() ? " class=\"text-end\"" : "") + ">" +
                  EscapeHTML(Header[i]) + "</th>");
    W.WriteLn("</tr></thead><tbody>");
}

// Columns must equal the number of headers given to OpenTable (6 for tasks, 7 for schedules, 8 for
// executions), or the line for an empty table does not span its full width.
void CloseTable(TkvTidyWriter& W, bool Empty, size_t Columns, const std::string& EmptyText) {
    if (Empty)
        W.WriteLn("<tr><td colspan=\"" + std::to_string(Columns) + "\" class=\"text-center text-muted py-4\">" +
                  EscapeHTML(EmptyText) + "</td></tr>");
    W.WriteLn("</tbody></table></div>");
}

// A button that posts {"id": ID} to the action after a confirmation.
std::string ActionButton(const std::string& Classes, const std::string& Caption, const std::string& URL,
                         const std::string& ID, const std::string& Question) {
    // Two layers of quoting, and their order matters. URL and id first become JavaScript string
    // literals, then the whole call is escaped as HTML for the onclick attribute. The browser
    // undoes the HTML layer before it reads the script, so a quote in an id is still inside its
    // literal by then.
    return "<button type=\"button\" class=\"" + Classes + "\" data-kvw-confirm=\"" + EscapeHTML(Question) +
           "\" onclick=\"" +
           EscapeHTML("kvw.action(event, " + ScriptJsonString(URL) + ", {\"id\": " + ScriptJsonString(ID) + "})") +
           "\">" + EscapeHTML(Caption) + "</button>";
}

std::string LinkButton(const std::string& Classes, const std::string& Caption, const std::string& URL) {
    return "<a class=\"" + Classes + "\" href=\"" + EscapeHTML(URL) + "\">" + EscapeHTML(Caption) + "</a>";
}

std::string TrimmedMember(const TkvwContext& Ctx, std::string_view Name) {
    return rtl::Trim(vqHome::Member(Ctx, Name));
}

// A posted member's texts: the elements of an array, or the one value.
std::vector<std::string> MemberTexts(const TkvwContext& Ctx, std::string_view Name) {
    std::vector<std::string> texts;
    const TDON_Value* value = Ctx.Data ? Ctx.Data->FindItem(Name) : nullptr;
    if (const auto* array = dynamic_cast<const TDON_Array*>(value)) {
        for (const TDON_Value* item : *array)
            if (const std::string text = rtl::Trim(item->GetAsString()); !text.empty()) texts.push_back(text);
    } else if (value) {
        if (const std::string text = rtl::Trim(value->GetAsString()); !text.empty()) texts.push_back(text);
    }
    return texts;
}

// True means the request is already answered with 400 and the action must return at once. The
// actions call it before they touch Ctx.Data, so after it they may use the pointer without a test
// of their own.
bool NoBody(TkvwContext& Ctx) {
    if (Ctx.Data && Ctx.Data->DONKind() == TDON_Value::dkObject) return false;
    vqHome::RespondError(Ctx, "400", "No data");
    return true;
}

} // namespace

// --- names and posted ids ---------------------------------------------------------------------------

namespace vqTasksPages {

// The names offered in the forms, without their extension and sorted. The error-code forms of the
// directory calls are used so that a missing or unreadable folder gives an empty list instead of
// an exception that would break the whole task form.
std::vector<std::string> ListedNames(const std::string& Folder, const std::string& Extension) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(Folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string file = it->path().filename().string();
        // The size test comes first because the subtraction in substr would wrap around for a
        // shorter name; it also drops a file named just like the extension. The comparison ignores
        // case: "dump.INI" has 8 characters, the last 4 match ".ini", and the name is "dump".
        if (file.size() <= Extension.size() || !rtl::SameText(file.substr(file.size() - Extension.size()), Extension))
            continue;
        const std::string name = file.substr(0, file.size() - Extension.size());
        // Files whose name the service does not accept are left out here, so they are neither
        // offered in the form nor accepted by CheckTaskParams, which uses the same lists.
        if (vqCore::IsValidName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> CommandNames() {
    return ListedNames(Core().ProgramPath() + "commands/", ".ini");
}

std::vector<std::string> ScriptNames() {
    return ListedNames(Core().ProgramPath() + "scripts/", ".SQL");
}

// Reads schedule ids from any of three shapes: an array, a text holding a JSON array, or a text
// with ids separated by commas or semicolons. The result keeps the first appearance of each id,
// trimmed and without blanks. Null gives an empty list.
std::vector<std::string> PostedScheduleIDs(const TDON_Value* AValue) {
    std::vector<std::string> raw;
    // Owns the tree parsed from a text. AValue is pointed into it below, so it has to live until
    // the array has been read.
    std::unique_ptr<TDON_Value> parsed;
    if (AValue && AValue->DONKind() != TDON_Value::dkArray) {
        const std::string text = rtl::Trim(AValue->GetAsString());
        if (text.starts_with("[")) {
            try {
                parsed = kvDON::JsonParseValueString(text, {jsoSafe});
            } catch (const std::exception&) {
                // A broken array text counts as no ids: parsed is empty, AValue becomes null, and
                // the cast to an array further down yields nothing.
                parsed.reset();
            }
            AValue = parsed.get();
        } else {
            std::string part;
            // The added comma closes the last part, which would otherwise stay in the buffer. "a,
            // b;a" is read as "a, b;a," and gives the parts "a", " b" and "a"; trimming and the
            // duplicate test below leave "a" and "b".
            for (const char c : text + ",") {
                if (c == ',' || c == ';') {
                    raw.push_back(part);
                    part.clear();
                } else {
                    part += c;
                }
            }
            // The parts are already in raw, so the array branch below must find nothing.
            AValue = nullptr;
        }
    }
    if (const auto* array = dynamic_cast<const TDON_Array*>(AValue))
        for (const TDON_Value* item : *array)
            raw.push_back(item->GetAsString());
    std::vector<std::string> ids;
    // The linear search keeps the order in which the ids were posted, which a set would lose; the
    // lists are short.
    for (const std::string& each : raw)
        if (const std::string id = rtl::Trim(each); !id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    return ids;
}

// The names given here are the page names used in the links built by Page, so a renamed page needs
// both changed. TExecutionsSchema answers under two names; the log's View buttons use "execution".
void RegisterPages(TkvwWeb& AWeb) {
    AWeb.RegisterSchema<TTaskSchema>("task");
    AWeb.RegisterSchema<TSchedulesSchema>("schedules");
    AWeb.RegisterSchema<TScheduleSchema>("schedule");
    AWeb.RegisterSchema<TExecSchema>("exec");
    AWeb.RegisterSchema<TExecutionsSchema>("executions");
    AWeb.RegisterSchema<TExecutionsSchema>("execution");
    AWeb.RegisterSchema<TFilesSchema>("files");
    AWeb.RegisterSchema<TTasksSchema>("tasks", true);
}

} // namespace vqTasksPages

// --- the frame of the pages -------------------------------------------------------------------------

TTasksModule& TCustomTasksSchema::Scheduler() const {
    TTasksModule* module = TTasksModule::Instance();
    if (module == nullptr) throw Exception("The task scheduler is not running");
    return *module;
}

void TCustomTasksSchema::BuildSideBar(TkvwContext& Ctx) {
    auto* accordion = New<THTML::TAccordion>(SideBar(), TkvwElementKinds{});
    accordion->ID = "tasks-side";
    accordion->AlwaysOpen = true;
    auto* section = New<THTML::TAccordionSection>(accordion, TkvwElementKinds{});
    section->ID = "tasks-nav";
    section->Caption = T(Ctx, "nav.tasks", "tasks");
    section->Image.SetSymbol("bi bi-list-check");
    section->Expanded = true;
    struct TEntry {
        const char* Page;
        const char* ID;
        const char* Text;
        const char* Icon;
    };
    // Each entry holds the page name, the translation id, the fallback text and the icon. The page
    // name serves both for the link and for marking the current page, so it must match a name from
    // RegisterPages.
    static constexpr TEntry entries[] = {
        {"task", "task.new", "Add Task", "bi bi-calendar3-event"},
        {"tasks", "nav.tasks", "Tasks", "bi bi-calendar3"},
        {"schedule", "schedule.new", "Add Schedule", "bi bi-calendar-plus"},
        {"schedules", "nav.schedules", "Schedules", "bi bi-calendar-week"},
        {"exec", "nav.exec", "Executed tasks", "bi bi-lightning-fill"},
    };
    for (const TEntry& entry : entries) {
        auto* link = New<THTML::TLink>(section, Page(Ctx, entry.Page), T(Ctx, entry.ID, entry.Text));
        link->Image.SetSymbol(entry.Icon);
        // The detail page "execution" has no entry of its own, so no link is marked while it is
        // open.
        link->Active = rtl::SameText(Name, entry.Page);
    }
}

// --- the task list ----------------------------------------------------------------------------------

void TTasksSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "delete", "delete", [this](TkvwContext& C) { DeleteAction(C); });
    // "run" and "execute" are two names for one action; the buttons of the list post to "run".
    New<THTML::TAction>(Document(), "run", "run", [this](TkvwContext& C) { RunAction(C); });
    New<THTML::TAction>(Document(), "execute", "execute", [this](TkvwContext& C) { RunAction(C); });
}

void TTasksSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "nav.tasks", "Tasks");
    // The table is written by a callback at output time, straight to the page's writer. It reads
    // the store and the scheduler then and not while the page is being composed.
    New<THTML::TOutput>(Main(), [this](TkvwScope&, TkvwContext& C) { WriteTable(C); })->ID = "tasks-list";
}

void TTasksSchema::WriteTable(TkvwContext& Ctx) {
    TkvTidyWriter& w = *Ctx.Writer();
    OpenTable(w, "tasks-table", "table table-hover table-bordered align-middle mb-0",
              {T(Ctx, "tasks.name", "Name"), T(Ctx, "tasks.kind", "Task Kind"), T(Ctx, "tasks.last_run", "Last Run"),
               T(Ctx, "tasks.next_run", "Next Run"), T(Ctx, "tasks.note", "Note"), T(Ctx, "tasks.actions", "Actions")});
    TStore store;
    auto rows =
        store.Command("select t.id, t.name, t.kind, t.disabled, t.note, max(si.last_run) as last_run from tasks t "
                      "left join schedules_info si on si.task = t.id group by t.id order by t.create_at");
    const std::string task = Page(Ctx, "task") + "?id=";
    const std::string actions = Page(Ctx, "tasks");
    bool empty = true;
    TTasksModule& scheduler = Scheduler();
    while (rows->Fetch()) {
        empty = false;
        const std::string id = Text(*rows, "id");
        TDateTime next = 0;
        {
            // The lock covers both the lookup and the use of the pointer, because the task belongs
            // to a list that a reload on another thread may change. It is taken anew for each row,
            // so the scheduler is not held up while the page is written.
            const std::lock_guard lock(scheduler.Lock());
            // A task that is in the store but not in the loaded list keeps next at 0 and shows an
            // empty cell.
            if (const TTask* loaded = scheduler.FindTaskByID(id)) next = loaded->GetNextTime();
        }
        w.WriteLn("<tr data-task-id=\"" + EscapeHTML(id) + "\"><td><a href=\"" +
                  EscapeHTML(task + kvUtils::URLEncodeComponent(id)) + "\">" + EscapeHTML(Text(*rows, "name")) +
                  "</a></td><td><span class=\"badge bg-secondary\">" + EscapeHTML(KindLabel(Ctx, Text(*rows, "kind"))) +
                  "</span></td><td>" + Dated(Text(*rows, "last_run")) + "</td><td>" + Dated(DateCell(next)) +
                  "</td><td>" + EscapeHTML(Text(*rows, "note")) + "</td><td class=\"text-end text-nowrap\">");
        w.WriteLn(LinkButton("btn btn-sm btn-outline-primary", T(Ctx, "task.edit", "Edit"),
                             task + kvUtils::URLEncodeComponent(id)));
        w.WriteLn(ActionButton("btn btn-sm btn-outline-success task-run", T(Ctx, "tasks.run", "Run"), actions + "run",
                               id, T(Ctx, "task.confirm_run", "Run this task now?")));
        w.WriteLn(ActionButton("btn btn-sm btn-outline-danger task-delete", T(Ctx, "task.delete", "Delete"),
                               actions + "delete", id,
                               T(Ctx, "task.confirm_delete", "Are you sure you want to delete this task?")));
        w.WriteLn("</td></tr>");
    }
    CloseTable(w, empty, 6, T(Ctx, "tasks.empty", "No Tasks found"));
}

// Only asks for the run; the task itself starts at the scheduler's next check, on a worker thread.
// The answer therefore says that it will run soon and tells nothing about the outcome, which shows
// up in the execution log.
void TTasksSchema::RunAction(TkvwContext& Ctx) {
    if (!CheckAccess(Ctx) || NoBody(Ctx)) return;
    const std::string id = TrimmedMember(Ctx, "id");
    TTasksModule& scheduler = Scheduler();
    // An empty id and one the scheduler does not know get the same 404.
    if (id.empty() || !scheduler.RunTaskByID(id)) return vqHome::RespondError(Ctx, "404", "Task not Found!");
    Ctx.Response()->RespondJSON("success", "200", "Will run soon", hrOK);
}

namespace {

// Deletes the row and its link rows in one transaction, then reloads.
void DeleteRows(TkvwContext& Ctx, TTasksModule& Scheduler, const std::string& Table, const std::string& LinkColumn,
                const std::string& Saved, const std::string& Failed) {
    const std::string id = TrimmedMember(Ctx, "id");
    if (id.empty()) {
        kvLogs::WriteLn(lglInfo, "Delete without an id");
        return vqHome::RespondError(Ctx, "400", T(Ctx, "id.is.exists", "ID not exists"));
    }
    try {
        TStore store;
        // Neither statement's row count is looked at, so deleting an id that is already gone is
        // answered as a success too.
        auto row = store.Command("delete from " + Table + " where id = ?id");
        row->Param("id")->SetAsString(id);
        row->Execute();
        // The link rows go with the row they belong to. Left behind, they would still tie a
        // schedule or a task to an id that no longer exists. Rows of exec_info are not deleted
        // here, so the log pages use left joins.
        auto links = store.Command("delete from schedules_info where " + LinkColumn + " = ?id");
        links->Param("id")->SetAsString(id);
        links->Execute();
        // One commit for both deletes: if either statement raises, this line is not reached.
        store.Commit();
    } catch (const std::exception& e) {
        kvLogs::WriteLn(lglError, "Cannot delete from \"" + Table + "\": " + e.what());
        return vqHome::RespondError(Ctx, "400", Failed + ": " + e.what());
    }
    {
        const std::lock_guard lock(Scheduler.Lock());
        // Reloads after the commit, and after the store of the block above is closed, so the lists
        // are read from the new state. It stands outside the try block because the rows are gone
        // by then, and an error here must not be reported as a failed delete.
        Scheduler.LoadData();
    }
    vqHome::RespondSuccess(Ctx, Saved, ".");
}

} // namespace

void TTasksSchema::DeleteAction(TkvwContext& Ctx) {
    if (!CheckAccess(Ctx) || NoBody(Ctx)) return;
    DeleteRows(Ctx, Scheduler(), "tasks", "task", T(Ctx, "task.saved", "Task saved successfully"),
               T(Ctx, "task.not.deleted", "Error deleting task"));
}

// --- the task form ----------------------------------------------------------------------------------

namespace {

template <typename TControl>
TControl* Control(TkvwElement* Parent, const std::string& Name, const std::string& Caption) {
    auto* control = TkvwElement::New<TControl>(Parent, TkvwElementKinds{});
    control->Name = Name;
    // "params[host]" is "f-params-host".
    std::string id = "f-";
    // Drops each closing bracket and turns each opening one into a dash, since brackets in an id
    // would need escaping in CSS selectors.
    for (const char c : Name)
        if (c != ']') id += c == '[' ? '-' : c;
    control->ID = id;
    control->SetCaption(Caption);
    control->LabelLayout = THTML::lfAbove;
    return control;
}

THTML::TCard* Card(TkvwElement* Parent, const std::string& ID, const std::string& Caption) {
    auto* card = TkvwElement::New<THTML::TCard>(Parent, TkvwElementKinds{});
    card->ID = ID;
    card->Caption = Caption;
    card->Mode = THTML::emdColumn;
    return card;
}

// A part of the form shown only for the named values of its group's master.
THTML::TPanel* BoundPanel(TkvwElement* Parent, const std::string& ID, const std::string& Group,
                          const std::string& Names) {
    auto* panel = TkvwElement::New<THTML::TPanel>(Parent, TkvwElementKinds{});
    panel->ID = ID;
    panel->Mode = THTML::emdColumn;
    panel->Bind = {bindNone, Group, Names};
    return panel;
}

THTML::TSelect* NameSelect(TkvwElement* Parent, const std::string& Name, const std::string& Caption,
                           const std::vector<std::string>& Names, const std::string& Selected) {
    auto* select = Control<THTML::TSelect>(Parent, Name, Caption);
    for (const std::string& each : Names) {
        auto item = std::make_unique<TkvNameValueObject>();
        item->SetName(each);
        item->SetValue(each);
        select->Items().Add(std::move(item));
    }
    // A stored name whose file has since been removed is set here without having an option in the
    // list. Saving such a task needs a new choice, as CheckTaskParams accepts listed names only.
    select->SelectedValue = Selected;
    return select;
}

// A form posted as JSON to the page's "save" action, which exists for every
// caller and checks the caller itself.
THTML::TForm* JsonForm(TkvwElement* Parent, const std::string& ID, const std::string& Action) {
    auto* form = TkvwElement::New<THTML::TForm>(Parent, TkvwElementKinds{});
    // SaveBar ties its button to the form by this id and derives the button's own id from it, as
    // in "task-form-save", so it has to be set before SaveBar is called.
    form->ID = form->Name = ID;
    form->Endpoint = TLocation(Action);
    form->CallScript = "kvw.formPost(event)";
    return form;
}

void SaveBar(TkvwContext& Ctx, THTML::TForm* Form, const std::string& BackTo) {
    auto* bar = TkvwElement::New<THTML::TBar>(Form, TkvwElementKinds{});
    auto* save = TkvwElement::New<THTML::TSubmitForm>(bar, T(Ctx, "tasks.save", "Save"));
    save->ID = Form->ID + "-save";
    save->FormID = Form->ID;
    TkvwElement::New<THTML::TLinkButton>(bar, BackTo, T(Ctx, "tasks.back", "Back"));
}

// The JSON text as a tree; nothing for an empty or broken text.
std::unique_ptr<TDON_Value> ParseJSON(const std::string& Text) {
    if (Text.empty()) return nullptr;
    try {
        return kvDON::JsonParseValueString(Text, {jsoSafe});
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string ParamText(const TDON_Value* Params, std::string_view Name) {
    const TDON_Value* value = Params ? Params->FindItem(Name) : nullptr;
    return value ? value->GetAsString() : std::string();
}

// A stored task's or schedule's record, copied under the scheduler's lock; nothing for an empty or unknown id.
template <typename TInfo, typename TFind>
std::optional<TInfo> StoredInfo(TTasksModule& Scheduler, const std::string& ID, TFind Find) {
    if (ID.empty()) return std::nullopt;
    const std::lock_guard lock(Scheduler.Lock());
    // The returned copy is complete before the lock guard is destroyed, so no reload can change
    // the record halfway through.
    if (const auto* item = Find(Scheduler, ID)) return item->Info;
    return std::nullopt;
}

} // namespace

void TTaskSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "save", "save", [this](TkvwContext& C) { SaveAction(C); });
}

// One form for a new task and for an existing one. An unknown id is treated like none: the fields
// are empty and the hidden id is posted empty, so saving creates a new task and does not revive
// the old id.
void TTaskSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "task.new", "Add Task");
    const std::string id = Param(Ctx, "id");
    const std::optional<TTaskInfo> stored =
        StoredInfo<TTaskInfo>(Scheduler(), id, [](TTasksModule& S, const std::string& I) { return S.FindTaskByID(I); });
    const bool found = stored.has_value();
    const TTaskInfo info = stored.value_or(TTaskInfo{});
    const std::unique_ptr<TDON_Value> params = ParseJSON(info.Params);
    THTML::TForm* form = JsonForm(Main(), "task-form", Page(Ctx, "task") + "save");
    New<THTML::THiddenInput>(form, "id", found ? info.ID : std::string());

    THTML::TCard* details = Card(form, "details-card", T(Ctx, "tasks.details", "Task Details"));
    auto* name = Control<THTML::TInput>(details, "name", T(Ctx, "tasks.name", "Name") + " *");
    name->Required = true;
    name->Size = TColSize(6);
    name->SetValue(info.Name);
    auto* note = Control<THTML::TTextArea>(details, "note", T(Ctx, "tasks.note", "Note"));
    note->Rows = 2;
    note->Text = info.Note;

    THTML::TCard* card = Card(form, "params-card", T(Ctx, "tasks.params", "Params"));
    auto* kind = Control<THTML::TSelect>(card, "kind", T(Ctx, "tasks.kind", "Task Kind"));
    kind->ID = "task-kind";
    // The option's value is the registered kind name and only its caption is translated.
    // SaveAction compares the value with the same list, and the panels below are bound to it.
    for (const std::string& each : Scheduler().TaskKinds()) {
        auto item = std::make_unique<TkvNameValueObject>();
        item->SetName(KindLabel(Ctx, each));
        item->SetValue(each);
        kind->Items().Add(std::move(item));
    }
    kind->SelectedValue = info.Kind;
    // Makes this select the master of the group "params": the panels bound to that group show or
    // hide by its value.
    kind->Bind = {bindVisible, "params", ""};

    // Three kinds share these fields, so host, port and user name keep their values when the kind
    // is switched between them. For "Mail" they describe the mail server's connection and not a
    // database's.
    THTML::TPanel* connection = BoundPanel(card, "connection-panel", "params", "PGBackup,Script,Mail");
    Control<THTML::TInput>(connection, "params[resource]", T(Ctx, "params.resource", "Database"))
        ->SetValue(ParamText(params.get(), "resource"));
    Control<THTML::TInput>(connection, "params[host]", T(Ctx, "params.host", "Host"))
        ->SetValue(ParamText(params.get(), "host"));
    Control<THTML::TIntegerInput>(connection, "params[port]", T(Ctx, "params.port", "Port"))
        ->SetValue(ParamText(params.get(), "port"));
    Control<THTML::TInput>(connection, "params[userName]", T(Ctx, "params.userName", "User Name"))
        ->SetValue(ParamText(params.get(), "userName"));
    // Never shown: an empty one keeps the stored password.
    Control<THTML::TNewPassword>(connection, "params[password]", T(Ctx, "params.password", "Password"));

    THTML::TPanel* script = BoundPanel(card, "script-panel", "params", "Script");
    NameSelect(script, "params[script]", T(Ctx, "params.script", "Script"), vqTasksPages::ScriptNames(),
               ParamText(params.get(), "script"));
    THTML::TPanel* command = BoundPanel(card, "command-panel", "params", "Universal");
    NameSelect(command, "params[command]", T(Ctx, "params.command", "Command"), vqTasksPages::CommandNames(),
               ParamText(params.get(), "command"));
    THTML::TPanel* mail = BoundPanel(card, "mail-panel", "params", "Mail");
    Control<THTML::TInput>(mail, "params[from]", T(Ctx, "params.from", "From"))
        ->SetValue(ParamText(params.get(), "from"));
    Control<THTML::TInput>(mail, "params[to]", T(Ctx, "params.to", "To"))->SetValue(ParamText(params.get(), "to"));
    Control<THTML::TInput>(mail, "params[subject]", T(Ctx, "params.subject", "Subject"))
        ->SetValue(ParamText(params.get(), "subject"));
    auto* body = Control<THTML::TTextArea>(mail, "params[body]", T(Ctx, "params.body", "Body"));
    body->Rows = 3;
    body->Text = ParamText(params.get(), "body");
    auto* ssl = New<THTML::TCheckbox>(mail, TkvwElementKinds{});
    ssl->ID = "f-params-useSSL";
    ssl->Name = "params[useSSL]";
    ssl->Caption = T(Ctx, "params.useSSL", "Use SSL");
    // A missing or unreadable value counts as unchecked.
    ssl->Checked = kvUtils::StrToBoolean(ParamText(params.get(), "useSSL"), false);

    THTML::TCard* schedulesCard = Card(form, "schedules-card", T(Ctx, "Schedules", "Schedules"));
    auto* list = New<TLookupList>(schedulesCard, TkvwElementKinds{});
    list->ID = "task-schedules";
    list->Name = "schedules";
    list->ShowCheck = true;
    // A new task has an empty text here, which is not valid JSON, so "[]" stands in for it. The
    // parsed tree is a temporary that lives until the end of this statement; the ids are copied
    // out of it before that.
    const std::vector<std::string> linked = vqTasksPages::PostedScheduleIDs(
        kvDON::JsonParseValueString(info.Schedules.empty() ? "[]" : info.Schedules, {jsoSafe}).get());
    {
        TTasksModule& scheduler = Scheduler();
        const std::lock_guard lock(scheduler.Lock());
        TStore store;
        // Lists each schedule in the store, not just the linked ones, so that a link can be added
        // as well as removed.
        auto rows = store.Command("select id, name from schedules order by create_at");
        while (rows->Fetch()) {
            const std::string sid = Text(*rows, "id");
            const std::string caption = Text(*rows, "name");
            // A schedule without a name is shown by its id, so it can still be told apart and
            // ticked.
            list->DataItems().Add(caption.empty() ? sid : caption, sid,
                                  std::find(linked.begin(), linked.end(), sid) != linked.end());
        }
    }
    SaveBar(Ctx, form, Page(Ctx, "tasks"));
}

namespace {

// The reason a task's parameters allow no run, or empty.
std::string CheckTaskParams(const std::string& Kind, const TDON_Value* Params) {
    const std::string resource = ParamText(Params, "resource");
    if ((Kind == "PGBackup" || Kind == "Script") && !resource.empty() && !vqTaskKinds::IsDatabaseName(resource))
        return "invalid database name";
    // An exact comparison, with case, against the names of files that exist now. With "dump.ini"
    // in the folder, "dump" passes and "Dump" does not. A listed name has no folder part, so a
    // posted path cannot match.
    const auto listed = [](const std::vector<std::string>& Names, const std::string& Name) {
        return std::find(Names.begin(), Names.end(), Name) != Names.end();
    };
    if (Kind == "Universal" && !listed(vqTasksPages::CommandNames(), ParamText(Params, "command")))
        return "unknown command";
    if (Kind == "Script" && !listed(vqTasksPages::ScriptNames(), ParamText(Params, "script"))) return "unknown script";
    return {};
}

} // namespace

// Checks everything that needs no lock first, then merges the posted values with the stored row,
// writes the row and reloads. Each failure is answered with its own message and leaves before
// SaveTask is reached, or by the handler at the end.
void TTaskSchema::SaveAction(TkvwContext& Ctx) {
    if (!CheckAccess(Ctx) || NoBody(Ctx)) return;
    using vqHome::RespondError;
    const std::string required = T(Ctx, "field.is.required", "Field is required");
    TTaskInfo info;
    info.ID = TrimmedMember(Ctx, "id");
    info.Name = TrimmedMember(Ctx, "name");
    info.Kind = TrimmedMember(Ctx, "kind");
    info.Note = vqHome::Member(Ctx, "note");
    if (info.Name.empty()) return RespondError(Ctx, "400", required + ": name");
    if (info.Kind.empty()) return RespondError(Ctx, "400", required + ": kind");
    TTasksModule& scheduler = Scheduler();
    const std::vector<std::string> kinds = scheduler.TaskKinds();
    // The posted kind must be one that is registered, since the scheduler creates a task through
    // the factory registered under that name.
    if (std::find(kinds.begin(), kinds.end(), info.Kind) == kinds.end())
        return RespondError(Ctx, "400", "Error saving task: unknown kind " + info.Kind);

    // The parameters as posted; an empty password keeps the stored one.
    const TDON_Value* posted = Ctx.Data->FindItem("params");
    // The posted tree is read-only here, so it is copied by way of its text into a tree of its
    // own, in which the password can be set below. Missing or wrongly typed params become an empty
    // object and not an error.
    std::unique_ptr<TDON_Value> params = kvDON::JsonParseValueString(posted && posted->DONKind() == TDON_Value::dkObject
                                                                         ? kvDON::JsonSaveString(posted, {sroCompact})
                                                                         : std::string("{}"),
                                                                     {jsoSafe});
    auto* object = dynamic_cast<TDON_Object*>(params.get());
    if (const std::string problem = CheckTaskParams(info.Kind, object); !problem.empty())
        return RespondError(Ctx, "400", "Error saving task: " + problem);
    try {
        // Held until the reload is done. Without it another save could change the row between
        // reading and writing it, or a check could start tasks from the old lists. The scheduler's
        // own methods may take it again because it is re-entrant.
        const std::lock_guard lock(scheduler.Lock());
        if (!info.ID.empty()) {
            // The stored row: neither form edits "disabled", and an empty
            // password keeps the stored one.
            TStore store;
            // Only for an existing task. The store is closed at the end of this block, before
            // SaveTask does its own writing.
            auto row = store.Command("select disabled, params from tasks where id = ?id");
            row->Param("id")->SetAsString(info.ID);
            // An id deleted in the meantime is refused and not written again under its old number.
            if (!row->Fetch()) return RespondError(Ctx, "404", "Task not Found!");
            // The form has no field for it, so without this line each save would enable a disabled
            // task.
            info.Disabled = Text(*row, "disabled") == "1";
            const std::unique_ptr<TDON_Value> old =
                ParseJSON(vqTasks::UnprotectParams(Text(*row, "params"), Core().WorkPath()));
            // The old password is read in the clear and put in the clear into the new object;
            // SaveTask enciphers it when it writes. As an empty field stands for "unchanged", this
            // form can replace a password but not remove it.
            if (object && ParamText(object, "password").empty() && !ParamText(old.get(), "password").empty())
                object->SetPair("password", ParamText(old.get(), "password"));
        }
        info.Params = kvDON::JsonSaveString(params.get(), {sroCompact});
        // Only schedules that exist are linked.
        std::string schedules = "[";
        // Goes through the same reader as the stored list, so duplicates are gone already. The
        // lookup uses the loaded schedules, which is why it happens under the lock.
        for (const std::string& id : vqTasksPages::PostedScheduleIDs(Ctx.Data->FindItem("schedules"))) {
            if (!scheduler.FindScheduleByID(id)) {
                // A schedule deleted while the form was open costs the task this one link and not
                // the whole save.
                kvLogs::WriteLn(lglWarning, "SaveTask: unknown schedule id " + id);
                continue;
            }
            // The length tells whether a comma is due: it is 1 while only the bracket is there.
            // The ids 4 and 7 give ["4" first, then ["4","7", and the closing bracket follows
            // after the loop.
            schedules += (schedules.size() > 1 ? "," : "") + std::string("\"") + kvUtils::EscapeJSONString(id) + "\"";
        }
        info.Schedules = schedules + "]";
        scheduler.SaveTask(info);
        // The reload comes after the row is written and before the lock is released, so the next
        // check already sees the saved task.
        scheduler.LoadData();
    } catch (const std::exception& e) {
        // Logs the id and the error's message but not the parameters, which hold the password in
        // the clear at this point.
        kvLogs::WriteLn(lglError, "SaveTask failed for " + info.ID + ": " + e.what());
        return RespondError(Ctx, "400", std::string("Error saving task: ") + e.what());
    }
    vqHome::RespondSuccess(Ctx, T(Ctx, "tasks.saved", "Task saved successfully"), Page(Ctx, "tasks"));
}

// --- the schedule list ------------------------------------------------------------------------------

void TSchedulesSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "delete", "delete", [this](TkvwContext& C) { DeleteAction(C); });
}

void TSchedulesSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "nav.schedules", "Schedules");
    New<THTML::TOutput>(Main(), [this](TkvwScope&, TkvwContext& C) { WriteTable(C); })->ID = "schedules-list";
}

// Works like the task list, with one row for each schedule and the latest last run over the tasks
// linked to it.
void TSchedulesSchema::WriteTable(TkvwContext& Ctx) {
    TkvTidyWriter& w = *Ctx.Writer();
    OpenTable(w, "schedules-table", "table table-hover align-middle mb-0",
              {T(Ctx, "schedules.name", "Name"), T(Ctx, "schedules.frequency", "Frequency"),
               T(Ctx, "schedules.every", "Every"), T(Ctx, "schedules.last_run", "Last Run"),
               T(Ctx, "schedules.next_run", "Next Run"), T(Ctx, "schedules.note", "Note"),
               T(Ctx, "schedules.actions", "Actions")});
    TStore store;
    auto rows = store.Command(
        "select s.id, s.name, s.frequency, s.every, s.start_date, s.params, s.disabled, s.note, max(si.last_run) as "
        "last_run from schedules s left join schedules_info si on si.schedule = s.id group by s.id order by "
        "s.create_at");
    const std::string edit = Page(Ctx, "schedule") + "?id=";
    bool empty = true;
    TTasksModule& scheduler = Scheduler();
    while (rows->Fetch()) {
        empty = false;
        const std::string id = Text(*rows, "id");
        TDateTime next = 0;
        {
            const std::lock_guard lock(scheduler.Lock());
            if (const TSchedule* loaded = scheduler.FindScheduleByID(id)) {
                // The computation raises for a stored time out of range, such as a minute of 75.
                // Caught for each row, this costs only that schedule's next run cell, and the list
                // stays usable for opening and correcting it.
                try {
                    // Uses the scheduler's clock and not the system's, so the time shown agrees
                    // with the one its check will work with.
                    next = loaded->GetNextTime(scheduler.Now());
                } catch (const std::exception&) {
                    next = 0;
                }
            }
        }
        w.WriteLn("<tr><td><a href=\"" + EscapeHTML(edit + kvUtils::URLEncodeComponent(id)) + "\">" +
                  EscapeHTML(Text(*rows, "name")) + "</a></td><td><span class=\"badge bg-info text-dark\">" +
                  EscapeHTML(FrequencyLabel(Ctx, vqTasks::FrequencyOf(Text(*rows, "frequency")))) + "</span></td><td>" +
                  EscapeHTML(Text(*rows, "every")) + "</td><td>" + Dated(Text(*rows, "last_run")) + "</td><td>" +
                  Dated(DateCell(next)) + "</td><td>" + EscapeHTML(Text(*rows, "note")) +
                  "</td><td class=\"text-end text-nowrap\">");
        w.WriteLn(LinkButton("btn btn-sm btn-outline-primary", T(Ctx, "schedule.edit", "Edit"),
                             edit + kvUtils::URLEncodeComponent(id)));
        w.WriteLn(ActionButton("btn btn-sm btn-outline-danger", T(Ctx, "schedule.delete", "Delete"),
                               Page(Ctx, "schedules") + "delete", id,
                               T(Ctx, "schedule.confirm_delete", "Are you sure you want to delete this schedule?")));
        w.WriteLn("</td></tr>");
    }
    CloseTable(w, empty, 7, T(Ctx, "schedules.empty", "No schedules found"));
}

void TSchedulesSchema::DeleteAction(TkvwContext& Ctx) {
    if (!CheckAccess(Ctx) || NoBody(Ctx)) return;
    // The link column is "schedule" here, so the deletion removes this schedule's links to every
    // task and leaves the tasks themselves alone.
    DeleteRows(Ctx, Scheduler(), "schedules", "schedule", T(Ctx, "schedule.saved", "Schedule saved successfully"),
               T(Ctx, "schedule.not.deleted", "Error deleting schedule"));
}

// --- the schedule form ------------------------------------------------------------------------------

void TScheduleSchema::BuildActions(TkvwContext& /*Ctx*/) {
    New<THTML::TAction>(Document(), "save", "save", [this](TkvwContext& C) { SaveAction(C); });
}

void TScheduleSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "schedule.new", "Add Schedule");
    const std::string id = Param(Ctx, "id");
    const std::optional<TScheduleInfo> stored = StoredInfo<TScheduleInfo>(
        Scheduler(), id, [](TTasksModule& S, const std::string& I) { return S.FindScheduleByID(I); });
    const bool found = stored.has_value();
    const TScheduleInfo info = stored.value_or(TScheduleInfo{});
    const std::unique_ptr<TDON_Value> params = ParseJSON(info.Params);
    // The stored days as texts, to be compared with the box numbers below. Missing or broken
    // parameters, or a member that is no array, give an empty list, so no box is ticked.
    const auto listed = [&](std::string_view Name) {
        std::vector<std::string> days;
        if (const auto* array = dynamic_cast<const TDON_Array*>(params ? params->FindItem(Name) : nullptr))
            for (const TDON_Value* item : *array)
                days.push_back(rtl::Trim(item->GetAsString()));
        return days;
    };
    // The first value of the time field that daily, weekly and monthly schedules share. A new
    // schedule starts with the current time. For the two short frequencies it is made from their
    // own number: second 5 gives "00:05", minute 30 gives "00:30", which then appears if the user
    // switches to "Daily".
    std::string time;
    if (!found) {
        time = rtl::FormatDateTime("hh:nn", rtl::Now());
    } else if (info.Frequency == tsfMinutely) {
        time = rtl::Format("00:%.2d", {rtl::StrToIntDef(ParamText(params.get(), "second"), 0)});
    } else if (info.Frequency == tsfHourly) {
        time = rtl::Format("00:%.2d", {rtl::StrToIntDef(ParamText(params.get(), "minute"), 0)});
    } else {
        time = ParamText(params.get(), "day");
    }

    THTML::TForm* form = JsonForm(Main(), "schedule-form", Page(Ctx, "schedule") + "save");
    New<THTML::THiddenInput>(form, "id", found ? info.ID : std::string());
    THTML::TCard* details = Card(form, "schedule-details", T(Ctx, "schedules.details", "Schedule Details"));
    auto* name = Control<THTML::TInput>(details, "name", T(Ctx, "tasks.name", "Name") + " *");
    name->Required = true;
    name->SetValue(info.Name);
    // Zero means no start date and leaves the field empty. SaveAction takes an empty field as
    // "keep the stored date", so for an existing schedule the field can change the date but not
    // clear it.
    Control<THTML::TDateTimeInput>(details, "start_date", T(Ctx, "tasks.startdate", "Start Date"))
        ->SetValue(info.StartDate > 0 ? rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", info.StartDate) : std::string());
    auto* every = Control<THTML::TCountInput>(details, "every", T(Ctx, "tasks.every", "Every"));
    every->Min = 1;
    every->Max = 1000000;
    // A stored value below 1 is shown as 1, the same lower limit that SaveAction applies.
    every->SetValue(std::to_string(found ? std::max<Integer>(info.Every, 1) : 1));
    auto* note = Control<THTML::TTextArea>(details, "note", T(Ctx, "tasks.note", "Note"));
    note->Rows = 2;
    note->Text = info.Note;

    THTML::TCard* card = Card(form, "schedule-card", T(Ctx, "tasks.schedule", "Schedule"));
    auto* frequency = Control<THTML::TSelect>(card, "frequency", T(Ctx, "tasks.frequency", "Frequency"));
    frequency->ID = "task-frequency";
    for (const TScheduleFrequency each : {tsfMinutely, tsfHourly, tsfDaily, tsfWeekly, tsfMonthly}) {
        auto item = std::make_unique<TkvNameValueObject>();
        item->SetName(FrequencyLabel(Ctx, each));
        item->SetValue(vqTasks::FrequencyName(each));
        frequency->Items().Add(std::move(item));
    }
    // The values are the untranslated names, which the panels below are bound to and which
    // SaveAction turns back with FrequencyOf.
    frequency->SelectedValue = vqTasks::FrequencyName(found ? info.Frequency : tsfMinutely);
    frequency->Bind = {bindVisible, "schedule", ""};

    // Builds a panel of numbered check boxes from 1 to Count. The boxes share one FieldName, by
    // which the script at the end of the page collects the ticked ones into an array, while Prefix
    // and number make each id unique, such as "mday-31".
    const auto boxes = [&](const std::string& PanelID, const std::string& Bound, const std::string& Prefix,
                           const std::string& FieldName, int Count, const std::vector<std::string>& Checked,
                           bool Translated) {
        THTML::TPanel* panel = BoundPanel(card, PanelID, "schedule", Bound);
        auto* row = New<THTML::TRow>(panel, TkvwElementKinds{});
        row->Wrap = true;
        for (int n = 1; n <= Count; ++n) {
            const std::string number = std::to_string(n);
            auto* box = New<THTML::TCheckbox>(row, TkvwElementKinds{});
            box->ID = Prefix + number;
            box->Name = FieldName;
            box->Value = number;
            // Days of the month show their plain number; weekdays are looked up as "days.1" to
            // "days.7", with the number as the fallback.
            box->Caption = Translated ? T(Ctx, "days." + number, number) : number;
            box->Size = TColSize(Translated ? 3 : 2);
            box->Checked = std::find(Checked.begin(), Checked.end(), number) != Checked.end();
        }
    };
    boxes("month-panel", "Monthly", "mday-", "mdays", 31, listed("mdays"), false);
    boxes("week-panel", "Weekly", "wday-", "wdays", 7, listed("wdays"), true);
    // Bound to three frequencies, because each of them needs a time of day besides its days.
    // Monthly and weekly schedules therefore show this panel together with their boxes.
    THTML::TPanel* dayPanel = BoundPanel(card, "day-panel", "schedule", "Daily,Monthly,Weekly");
    auto* day = Control<THTML::TMaskInput>(dayPanel, "day", T(Ctx, "tasks.times", "Times"));
    day->Format = "hh:mm";
    day->PlaceHolder = "hh:mm";
    day->SetValue(time);
    THTML::TPanel* hourPanel = BoundPanel(card, "hour-panel", "schedule", "Hourly");
    auto* minute = Control<THTML::TCountInput>(hourPanel, "minute", T(Ctx, "tasks.minute", "Minute"));
    minute->ID = "task-minute";
    minute->Min = 0;
    minute->Max = 59;
    // Takes the stored minute as it is. For a new schedule it is empty, unlike the time field
    // above, which starts with a value.
    minute->SetValue(ParamText(params.get(), "minute"));
    THTML::TPanel* minutePanel = BoundPanel(card, "minute-panel", "schedule", "Minutely");
    auto* second = Control<THTML::TCountInput>(minutePanel, "second", T(Ctx, "tasks.second", "second"));
    second->ID = "task-second";
    second->Min = 0;
    second->Max = 59;
    second->SetValue(ParamText(params.get(), "second"));
    SaveBar(Ctx, form, Page(Ctx, "schedules"));
    // The day check boxes post every checked value, not the last one only.
    New<THTML::TJSScript>(Main(),
                          "document.addEventListener('DOMContentLoaded', function () {\n"
                          "  ['mdays', 'wdays'].forEach(function (name) {\n"
                          "    var first = document.querySelector('#schedule-form input[name=' + name + ']');\n"
                          "    if (!first) return;\n"
                          "    first.setJSON = function (data) {\n"
                          "      data[name] = Array.from(document.querySelectorAll('#schedule-form input[name=' + "
                          "name + ']:checked')).map(function (box) { return box.value; });\n"
                          "    };\n"
                          "  });\n"
                          "});");
}

// Builds the whole record from the posted form, then takes from the stored row what the form
// cannot express, and writes and reloads under the lock in the same way as the task form.
void TScheduleSchema::SaveAction(TkvwContext& Ctx) {
    if (!CheckAccess(Ctx) || NoBody(Ctx)) return;
    TScheduleInfo info;
    info.ID = TrimmedMember(Ctx, "id");
    info.Name = TrimmedMember(Ctx, "name");
    if (info.Name.empty())
        return vqHome::RespondError(Ctx, "400", T(Ctx, "field.is.required", "Field is required") + ": name");
    // An empty name becomes minutely; a name that is not known becomes tsfUnknown and not an error
    // at this line.
    info.Frequency = vqTasks::FrequencyOf(TrimmedMember(Ctx, "frequency"));
    // Text that is no number gives 1 and anything lower is raised to 1: "5" stays 5, while "abc",
    // "0" and "-3" all become 1.
    info.Every = std::max<Integer>(rtl::StrToIntDef(TrimmedMember(Ctx, "every"), 1), 1);
    info.Note = vqHome::Member(Ctx, "note");
    std::string start = TrimmedMember(Ctx, "start_date");
    // Browsers send a date and time field with a T between the two parts, while store dates have a
    // space there: "yyyy-mm-ddThh:nn" becomes "yyyy-mm-dd hh:nn".
    std::replace(start.begin(), start.end(), 'T', ' ');
    info.StartDate = vqTasks::DateOfText(start);
    auto params = rtl::New<TDON_Object>(nullptr);
    // All five members are written whatever the frequency is. Days 1 and 15 at 08:30 give mdays
    // with two entries, an empty wdays, day "08:30" and whatever the fields minute and second
    // hold. The form reads the same names back.
    for (const char* list : {"mdays", "wdays"}) {
        TDON_Array* array = params->AddArray(list);
        for (const std::string& day : MemberTexts(Ctx, list))
            array->Add(day);
    }
    for (const char* text : {"day", "minute", "second"})
        params->Add(text, TrimmedMember(Ctx, text));
    info.Params = kvDON::JsonSaveString(params.get(), {sroCompact});
    TTasksModule& scheduler = Scheduler();
    try {
        // Covers reading the old row, the write and the reload as one step; the early return for
        // an unknown id releases it as well.
        const std::lock_guard lock(scheduler.Lock());
        if (!info.ID.empty()) {
            TStore store;
            auto row = store.Command("select disabled, start_date from schedules where id = ?id");
            row->Param("id")->SetAsString(info.ID);
            if (!row->Fetch()) return vqHome::RespondError(Ctx, "404", "Schedule not found");
            // Kept from the stored row for the same reason as with a task: the form does not show
            // it.
            info.Disabled = Text(*row, "disabled") == "1";
            // Tests the posted text and not the converted date, so only a field left empty falls
            // back to the stored date.
            if (start.empty()) info.StartDate = vqTasks::DateOfText(Text(*row, "start_date"));
        }
        scheduler.SaveSchedule(info);
        scheduler.LoadData();
    } catch (const std::exception& e) {
        kvLogs::WriteLn(lglError, "SaveSchedule failed for " + info.ID + ": " + e.what());
        return vqHome::RespondError(Ctx, "400", std::string("Error saving schedule: ") + e.what());
    }
    vqHome::RespondSuccess(Ctx, T(Ctx, "schedules.saved", "Schedule saved successfully"), Page(Ctx, "schedules"));
}

// --- the execution log --------------------------------------------------------------------------------

namespace {

// Only "1" counts as success. A status that is empty or null shows as failed.
std::string StatusBadge(const TkvwContext& Ctx, const std::string& Status) {
    return Status == "1"
               ? "<span class=\"badge bg-success\">" + EscapeHTML(T(Ctx, "exec.success", "Success")) + "</span>"
               : "<span class=\"badge bg-danger\">" + EscapeHTML(T(Ctx, "exec.failed", "Failed")) + "</span>";
}

void WriteExecutions(TkvwContext& Ctx) {
    TkvTidyWriter& w = *Ctx.Writer();
    OpenTable(w, "exec-table", "table table-hover align-middle mb-0",
              {"#", T(Ctx, "tasks.name", "Name"), T(Ctx, "tasks.kind", "Task Kind"),
               T(Ctx, "tasks.frequency", "Frequency"), T(Ctx, "exec.status", "Status"),
               T(Ctx, "exec.execdate", "Executed At"), T(Ctx, "exec.filename", "File"),
               T(Ctx, "tasks.actions", "Actions")});
    TStore store;
    auto rows =
        store.Command("select e.rowid as id, e.status, e.run_date as exec_date, e.filename, t.name, t.kind, "
                      "s.frequency from exec_info e left join schedules s on s.id = e.schedule left join tasks t "
                      "on t.id = e.task order by e.rowid desc limit 100");
    bool empty = true;
    const std::string files = Page(Ctx, "files");
    const std::string view = Page(Ctx, "execution") + "?id=";
    while (rows->Fetch()) {
        empty = false;
        const std::string id = Text(*rows, "id");
        const std::string file = Text(*rows, "filename");
        // A manual run has no schedule: its frequency cell stays empty.
        const std::string frequency = Text(*rows, "frequency");
        w.WriteLn("<tr><td>" + EscapeHTML(id) + "</td><td>" + EscapeHTML(Text(*rows, "name")) +
                  "</td><td><span class=\"badge bg-secondary\">" + EscapeHTML(KindLabel(Ctx, Text(*rows, "kind"))) +
                  "</span></td><td>" +
                  (frequency.empty()
                       ? std::string()
                       : "<span class=\"badge bg-info text-dark\">" +
                             EscapeHTML(FrequencyLabel(Ctx, vqTasks::FrequencyOf(frequency))) + "</span>") +
                  "</td><td>" + StatusBadge(Ctx, Text(*rows, "status")) + "</td><td>" +
                  Dated(Text(*rows, "exec_date")) + "</td><td>" +
                  (file.empty() ? std::string()
                                : "<a href=\"" + EscapeHTML(files + kvUtils::URLEncodeComponent(file)) + "\">" +
                                      EscapeHTML(file) + "</a>") +
                  "</td><td class=\"text-end\">" +
                  LinkButton("btn btn-sm btn-outline-primary exec-view", T(Ctx, "exec.view", "View"), view + id) +
                  "</td></tr>");
    }
    CloseTable(w, empty, 8, T(Ctx, "exec.empty", "No executions found"));
}

} // namespace

void TExecSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "nav.exec", "Executed tasks");
    // Neither callback captures anything; they work on the element and context handed to them. The
    // block can thus be composed again by itself, and WriteExecutions runs its query anew each
    // time it is called.
    auto* block = New<THTML::TIntervalCompose>(Main(), [](TkvwElement* Inner, TkvwContext&) {
        TkvwElement::New<THTML::TOutput>(Inner, [](TkvwScope&, TkvwContext& C) { WriteExecutions(C); });
    });
    block->ID = "exec-list";
    // Gives the block an address of its own below the page, apart from the rest of the page's
    // content.
    block->SetRoute("list");
    RefreshInterval = 10;
}

void TExecutionsSchema::DoComposePage(TkvwContext& Ctx) {
    Document()->Title = T(Ctx, "execution.title", "Execution Result");
    const std::string id = Param(Ctx, "id");
    TStore store;
    auto row =
        store.Command("select e.rowid as id, e.status, e.run_date as exec_date, e.filename, e.outputs as result, "
                      "t.name, t.kind, t.note from exec_info e left join tasks t on t.id = e.task" +
                      std::string(id.empty() ? "" : " where e.rowid = ?id"));
    // Bound under the same condition that added the where clause; the two must stay in step. Text
    // that is no number becomes -1, which matches no recorded run, so the card then holds nothing
    // but the Back button.
    if (!id.empty()) row->Param("id")->SetAsInteger(rtl::StrToIntDef(id, -1));
    THTML::TCard* card = Card(Main(), "execution-card", T(Ctx, "execution.title", "Execution Result"));
    if (row->Fetch()) {
        New<THTML::THeading>(card, 5, Text(*row, "name"));
        const std::string status = Text(*row, "status");
        New<THTML::TBadge>(card, status == "1" ? T(Ctx, "exec.success", "Success") : T(Ctx, "exec.failed", "Failed"),
                           status == "1" ? styleSuccess : styleDanger);
        New<THTML::TParagraph>(card, T(Ctx, "exec.execdate", "Executed At") + ": " + Text(*row, "exec_date"));
        // A run without a file gets no download link. The name is encoded for the address, so
        // spaces and other special characters in it reach the files page unchanged.
        if (const std::string file = Text(*row, "filename"); !file.empty())
            New<THTML::TLink>(card, Page(Ctx, "files") + kvUtils::URLEncodeComponent(file),
                              T(Ctx, "exec.download", "Download"))
                ->ID = "execution-download";
        if (const std::string note = Text(*row, "note"); !note.empty()) New<THTML::TParagraph>(card, note);
        New<THTML::THorzLine>(card, TkvwElementKinds{});
        New<THTML::THeading>(card, 6, "Execution Result", THTML::THeadingStyle{THTML::hsMuted});
        const std::string result = Text(*row, "result");
        // The text is captured by value, since the row and the store end with this method while
        // the callback is kept by the page. It is the output of a command or script, so it is
        // escaped and shown as plain text.
        New<THTML::TOutput>(card, [result](TkvwScope&, TkvwContext& C) {
            C.Writer()->WriteLn(
                "<pre id=\"execution-output\" class=\"border rounded p-2\"><code class=\"language-cmd\">" +
                EscapeHTML(result) + "</code></pre>");
        });
    }
    New<THTML::TLinkButton>(card, Page(Ctx, "exec"), T(Ctx, "execution.back", "Back"));
}

// --- the backup files ---------------------------------------------------------------------------------

void TFilesSchema::Created() {
    TCustomTasksSchema::Created();
    // Switches on serving files for this schema; the folder they come from is the one
    // GetPublicPath returns.
    ServeFiles = {serveEnabled};
}

std::string TFilesSchema::GetPublicPath() {
    return Core().FilesPath();
}

// Files are sent without passing through an action, so the check of the caller has to happen here,
// before the request is accepted. The base class decides first, and its refusal stands.
void TFilesSchema::DoAccept(TkvwContext& Ctx, bool& Accept) {
    TCustomTasksSchema::DoAccept(Ctx, Accept);
    if (!Accept) return;
    if (!HasAccess(Ctx)) {
        // Both steps are needed: clearing Accept stops the file from being served, and the
        // response tells the caller why.
        Accept = false;
        if (TkvwResponse* response = Ctx.Response())
            response->RespondJSON("error", "401", "unauthorized", hrUnauthorized);
        return;
    }
    // A backup is data, never a page of this site.
    if (TkvwResponse* response = Ctx.Response()) {
        // Set before the file is sent. The first header keeps the browser from guessing another
        // content type, such as HTML, from the bytes. The second makes it treat a file opened
        // directly as sandboxed, with no scripts, no access to the site's origin and nothing
        // loaded from elsewhere.
        response->AddHeader("X-Content-Type-Options", "nosniff");
        response->AddHeader("Content-Security-Policy", "sandbox; default-src 'none'");
    }
}
