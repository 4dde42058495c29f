// The attachments editor.

#include "modules/documents/EditAttachments.h"

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrUtils.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <initializer_list>
#include <limits>

namespace {

// Edits the files of one owner in a modal dialog, opened directly or through the entry function
// that a static registrar installs for other forms. Both ways end in DoEditAttachments, which
// checks the owner's GUID and id, stores them in the form and only then updates its parameters,
// because DoParamsUpdated fills the table and the status bar from FInfo. Drops, import wizards and
// paste add files for that same FInfo and then run Reload, which reads the table again and
// announces the owner with "evntShowImages". An "AttImport" event rereads just the row it names.
constexpr Integer EditAttWidth = 773;
constexpr Integer EditAttHeight = 454;

// Takes the form's drags of local files and hands their drops to it.
class TEditAttDropFilter : public QObject {
public:
    // Keeps a plain reference, so the form must outlive the filter: the form owns it in
    // FDropFilter and takes it off the widget in its destructor.
    explicit TEditAttDropFilter(TEditAttachmentsForm& vForm) : FForm(vForm) {}

protected:
    // Returning true ends the event here, so the widget's own handlers never see it. Drags without
    // URLs and other event types go on to QObject's filter.
    bool eventFilter(QObject* vWatched, QEvent* vEvent) override {
        switch (vEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(vEvent);
            if (drag->mimeData() != nullptr && drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(vEvent);
            // Copies the paths out at once, because the mime data belongs to the drag and does not
            // last beyond it. A drag of web links passes the hasUrls test above, but leaves this
            // catcher empty.
            const TFileCatcher catcher(*drop);
            // The drop is accepted whatever DropFiles then does: without the privilege or without
            // local files nothing is imported, yet the event still ends here.
            drop->acceptProposedAction();
            (void)FForm.DropFiles(catcher);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(vWatched, vEvent);
    }

private:
    TEditAttachmentsForm& FForm;
};

// The editor behind the documents forms' attachment links.
struct TEditAttachmentsRegistrar {
    // Runs while this unit's static objects are initialised, so nobody has to call it; the
    // destructor empties the entry again at shutdown.
    TEditAttachmentsRegistrar() {
        vqrDBCtrls::EditAttachmentsEntry() = [](const std::string& vGuid, Int64 vRefID, Int64 vRefNumber,
                                                Integer vRefMuniment, const std::string& vRefName,
                                                const std::shared_ptr<IMiscParams>& vParams) {
            // The owner's numbers are 32-bit in the attachments' rows: a wider
            // one names no owner here.
            const auto fits = [](Int64 vValue) {
                // Tested on the 64-bit value, before the cast: 3000000000 is above 2147483647, so
                // it is passed on as 0 instead of wrapping to some other number.
                return vValue >= std::numeric_limits<Integer>::min() && vValue <= std::numeric_limits<Integer>::max();
            };
            // The two zeros act differently. RefID 0 is refused by the validator in
            // DoEditAttachments, so no dialog opens on a wrong owner; RefNumber 0 is not checked
            // and the dialog still opens.
            return EditAttachments::DoEditAttachments(vGuid, fits(vRefID) ? Integer(vRefID) : 0,
                                                      fits(vRefNumber) ? Integer(vRefNumber) : 0, vRefMuniment,
                                                      vRefName, vParams);
        };
    }
    ~TEditAttachmentsRegistrar() { vqrDBCtrls::EditAttachmentsEntry() = nullptr; }
} gEditAttachmentsRegistrar;

} // namespace

// ---------------------------------------------------------------- TFileCatcher

TFileCatcher::TFileCatcher(const QDropEvent& vDrop) {
    if (const QMimeData* data = vDrop.mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) FFiles.push_back(url.toLocalFile().toStdString());
    // Qt gives the position in fractions; the casts cut them off, so 10.8 becomes 10.
    const QPointF at = vDrop.position();
    FDropPoint = TPoint{Integer(at.x()), Integer(at.y())};
}

// Takes ready paths without a Qt event, so DropFiles can also be called from code. The order of
// the vector becomes the order of import.
TFileCatcher::TFileCatcher(std::vector<std::string> vFiles, TPoint vDropPoint)
    : FFiles(std::move(vFiles)), FDropPoint(vDropPoint) {}

// ---------------------------------------------------------------- TEditAttachmentsForm

TEditAttachmentsForm::TEditAttachmentsForm() : FAttachmentsTable(rtl::New<TvqrAttachmentsTable>()) {
    SetName("EditAttachmentsForm");
    SetCaption(prmLangs::_(EditAttachments::Caption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    // Laid out right to left; the language turns it when it reads the other way.
    SetBiDiMode(bdRightToLeft);
    SetClientSize(EditAttWidth, EditAttHeight);

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, EditAttHeight - 19, EditAttWidth, 19);
    StatusBar.SetAlign(alBottom);
    // The order counts: DoParamsUpdated writes its texts by index into panels 0 to 5, so a panel
    // inserted among them needs a change there too.
    const struct {
        Integer Width;
        TColor Color;
        bool Bold;
    } panels[] = {{120, clWindowText, true}, {100, clWindowText, true}, {120, clMaroon, true},
                  {100, 0x00A5FF, true},     {200, clWindowText, true}, {200, clWindowText, false},
                  {100, clWindowText, false}};
    for (const auto& p : panels) {
        TpmrStatusBar::TPanel& panel = StatusBar.AddPanel();
        panel.Width = p.Width;
        panel.TextColor = p.Color;
        panel.Bold = p.Bold;
    }
    StatusBar.Panels(6).Spring = true;

    TvqrAttachmentsTable& table = *FAttachmentsTable;
    table.SetName("AttachmentsTable");
    table.SetParent(this);
    table.SetBounds(0, 0, EditAttWidth, EditAttHeight - 19);
    // Beside the side links, over the rest of the client area.
    table.SetAlign(alClient);
    table.SetCaption("المرفقات");
    table.SetSolid(true);
    table.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { AttachmentsTableRowChanged(); };

    ReloadTimer.SetEnabled(false);
    ReloadTimer.SetInterval(300);
    ReloadTimer.OnTimer = [this] { ReloadTimerTimer(); };

    // Dropped files arrive as a drop of local file URLs on the dialog.
    FDropFilter = std::make_unique<TEditAttDropFilter>(*this);
    // Needs the filter created just above. If the form has no widget yet this does nothing, and
    // DoParamsUpdated tries again.
    InstallDropTarget();
}

void TEditAttachmentsForm::InstallDropTarget() {
    QWidget* widget = Widget();
    // Repeated calls change nothing while the widget stays the same; a widget that replaced the
    // former one gets the filter anew.
    if (widget == nullptr || widget == FDropWidget) return;
    widget->setAcceptDrops(true);
    widget->installEventFilter(FDropFilter.get());
    FDropWidget = widget;
}

TEditAttachmentsForm::~TEditAttachmentsForm() {
    BeforeDestruction();
    // FDropWidget is a raw pointer and may be stale if the widget was replaced, so it is compared
    // with the current widget before it is used.
    if (FDropWidget != nullptr && FDropWidget == Widget()) {
        FDropWidget->removeEventFilter(FDropFilter.get());
        FDropWidget->setAcceptDrops(false);
    }
    // Members are destroyed before the base class, so these controls leave their parent first;
    // otherwise the form would still list children that are gone.
    for (TControl* control : std::initializer_list<TControl*>{&StatusBar, FAttachmentsTable.get()})
        control->SetParent(nullptr);
}

void TEditAttachmentsForm::DoParamsUpdated() {
    TvqrForm::DoParamsUpdated();
    InstallDropTarget();
    // A reload still waiting on the timer is dropped, as the Reload below does its work.
    ReloadTimer.SetEnabled(false);
    BuildLinks();
    Reload();
    const std::string texts[] = {"RefID",           std::to_string(FInfo.RefID), "RefNumber",
                                 std::to_string(FInfo.RefNumber), FInfo.RefName, FInfo.RefMunName()};
    // Six texts for panels 0 to 5, names and values in turn for the first four; panel 6 gets no
    // text here.
    for (Integer i = 0; i < 6; ++i)
        StatusBar.SetText(i, texts[i]);
}

void TEditAttachmentsForm::Reload() {
    // GUID and id are set before ReadGrid, so that the rows read are those of the present owner.
    FAttachmentsTable->SetGuid(FInfo.Guid);
    FAttachmentsTable->SetRefID(FInfo.RefID);
    FAttachmentsTable->ReadGrid();
    // Sent without "ID", for the owner as a whole; AttachmentsTableRowChanged sends the same event
    // with the id of one attachment.
    prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                   {TValue::From(FInfo.Guid), TValue::From(FInfo.RefID)});
}

void TEditAttachmentsForm::ReloadTimerTimer() {
    // Switched off before the reload, so that enabling the timer once gives one reload and not one
    // every 300 ms.
    ReloadTimer.SetEnabled(false);
    Reload();
}

void TEditAttachmentsForm::AttachmentsTableRowChanged() {
    const Int64 id = FAttachmentsTable->Columns()->CurrTag();
    // The row's tag is the attachment's id; 0 marks a row without one, and no event is sent for
    // it.
    if (id == 0) return;
    prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID", "ID"},
                                   {TValue::From(FInfo.Guid), TValue::From(FInfo.RefID), TValue::From(id)});
}

void TEditAttachmentsForm::EditCurrentClick(Int64 vTag) {
    if (vTag == 100)
        FAttachmentsTable->EditCurrenctAttachments();
    else
        FAttachmentsTable->OpenCurrenctAttachments();
}

void TEditAttachmentsForm::DeleteCurrentClick() {
    (void)FAttachmentsTable->DeleteCurrentRow();
}

void TEditAttachmentsForm::ExportCurrentClick() {
    FAttachmentsTable->ExportCurrenctAttachments();
}

void TEditAttachmentsForm::ImportWizardsClick(TvqrImportWizard* vWizard) {
    if (vWizard != nullptr && vWizard->Execute(iwmAttachments, FInfo)) Reload();
}

void TEditAttachmentsForm::PasteClick() {
    if (vqrImportWizards().Execute(std::string(EditAttachments::ClipWizard), GetSeedItem(), iwmAttachments, FInfo))
        Reload();
}

Integer TEditAttachmentsForm::DropFiles(const TFileCatcher& vCatcher) {
    if (!IsAllow(std::string(EditAttachments::DropPrivilege)) || vCatcher.FileCount() == 0) return 0;
    std::vector<std::string> files;
    for (Integer i = 0; i < vCatcher.FileCount(); ++i)
        files.push_back(vCatcher.Files(i));
    prmEngines::ShowStatus(prmLangs::_("Import"), nullptr);
    // A local object hides the status, so it also goes away when the import raises. In that case
    // the exception passes on and Reload is not reached.
    struct THideStatus {
        ~THideStatus() { prmEngines::HideStatus(nullptr); }
    } hide;
    vqrUtils::AttImportList(FInfo, files);
    Reload();
    return vCatcher.FileCount();
}

void TEditAttachmentsForm::KeyDown(Word& Key, TShiftState Shift) {
    // Alt is ruled out because Windows reports AltGr as Ctrl+Alt. Shift is not, so Ctrl+Shift+V
    // pastes as well.
    if (Key == 'V' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        // Zero marks the key as used, so that the focused control does not act on it too.
        Key = 0;
        PasteClick();
        return;
    }
    TvqrForm::KeyDown(Key, Shift);
}

void TEditAttachmentsForm::ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                                        bool& Handled) {
    TvqrForm::ProcessEvent(EventName, Params, Handled);
    if (EventName != "AttImport" || Params == nullptr) return;
    const IParamItem* item = Params->ItemOfName("ID");
    if (item == nullptr) return;
    const Int64 id = prmClasses::ParamAsInt64(item);
    TvqrAttachmentsTable& table = *FAttachmentsTable;
    // Finds the row by its tag: with tags 11, 12 and 15, id 12 rereads row 1 alone. An id that is
    // not in the table changes nothing, and id 0 is kept from matching a row without an
    // attachment.
    for (Integer row = 0; row < table.RowCount(); ++row)
        if (id != 0 && table.Columns()->GetRowsTag(row) == id) {
            table.ReadRow(row);
            return;
        }
}

void TEditAttachmentsForm::DoBuildLinks() {
    TvqrForm::DoBuildLinks();
    (void)RegisterToolLabel("أدوات");
    TvqrImportWizards& wizards = vqrImportWizards();
    for (Int64 i = 0; i < wizards.Count(); ++i) {
        // The link's handler captures this raw pointer, so the wizard must stay registered for as
        // long as the form's links can be clicked.
        TvqrImportWizard* wizard = wizards.Items(i);
        // The wizard's own GUID serves as the name of the privilege. A skipped wizard still uses
        // up its index, so the tags of the links can have gaps.
        if (!IsAllow(wizard->Guid()) || !wizard->SupportModes().Contains(iwmAttachments)) continue;
        (void)RegisterToolLink(wizard->Caption(), [this, wizard](TToolLink*) { ImportWizardsClick(wizard); }, i);
    }
    (void)RegisterToolLabel("خيارات");
    (void)RegisterToolLink("فتح المرفق", [this](TToolLink*) { EditCurrentClick(0); }, Int64(0));
    (void)RegisterToolLink("تعديل المرفق", [this](TToolLink*) { EditCurrentClick(100); }, Int64(100));
    (void)RegisterToolLink("حذف المرفق", [this](TToolLink*) { DeleteCurrentClick(); });
    (void)RegisterToolLink("تصدير المرفق", [this](TToolLink*) { ExportCurrentClick(); });
}

namespace EditAttachments {

bool DoEditAttachments(const TAttachmentsInfo& vInfo, const std::shared_ptr<IMiscParams>& vParams) {
    (void)TprmValidateItem::Create(vInfo.Guid.empty(), prmLangs::_("archives->msgMissingGuid"), vkError);
    (void)TprmValidateItem::Create(vInfo.RefID == 0, prmLangs::_("archives->msgMissingRefID"), vkError);
    // Both checks are created before this call, so a missing GUID and a missing id are judged
    // together.
    if (!prmEngines::Validator()->Validate()) return false;
    auto* form = TprmForm::CreateModal<TEditAttachmentsForm>();
    // Frees the form on every way out of the function, also when SetInfo, UpdateParams or
    // ShowModal raises.
    struct TFreeEditAttForm {
        TCustomForm* Form;
        ~TFreeEditAttForm() {
            if (Application() != nullptr) Application()->FreeForm(Form);
            (void)rtl::ProcessPending();
        }
    } freeing{form};
    form->SetInfo(vInfo);
    form->UpdateParams(vParams != nullptr ? vParams : prmClasses::MakeParams());
    (void)form->ShowModal();
    // True says only that the dialog was shown; how it was closed is not passed on.
    return true;
}

bool DoEditAttachments(const std::string& vGuid, Integer vRefID, Integer vRefNumber, Integer vRefMuniment,
                       const std::string& vRefName, const std::shared_ptr<IMiscParams>& vParams) {
    TAttachmentsInfo info;
    info.Guid = vGuid;
    info.RefID = vRefID;
    info.RefNumber = vRefNumber;
    info.RefMuniment = vRefMuniment;
    info.RefName = vRefName;
    return DoEditAttachments(info, vParams);
}

} // namespace EditAttachments
