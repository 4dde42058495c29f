// The attachment text viewer.

#include "modules/documents/ViewAttText.h"
#include "modules/documents/vqrOCR.h"

#include "core/session/vqeSessions.h"
#include "core/session/vqeSessionsIndexing.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/objects/prmUtilsFiles.h"
#include "framework/objects/prmUtilsImages.h"

#include "base/commons/kvFields.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <initializer_list>

namespace {

constexpr Integer ViewTextWidth = 610;
constexpr Integer ViewTextHeight = 454;
constexpr Integer ViewTextMemoHeight = 401;

} // namespace

TViewAttTextForm::TViewAttTextForm() {
    SetName("ViewAttTextForm");
    SetCaption(std::string(ViewAttText::Caption));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Laid out right to left; the language turns it when it reads the other way.
    SetBiDiMode(bdRightToLeft);
    SetClientSize(ViewTextWidth, ViewTextHeight);

    Memo.SetName("Memo");
    Memo.SetParent(this);
    Memo.SetBounds(0, 0, ViewTextWidth, ViewTextMemoHeight);
    Memo.SetAnchors({akLeft, akTop, akRight, akBottom});
    Memo.SetReadOnly(true);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Memo.Widget())) {
        edit->setFrameShape(QFrame::NoFrame);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FollowTextDirection(*edit);
    }

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, ViewTextHeight - 19, ViewTextWidth, 19);
    StatusBar.SetAlign(alBottom);
    TpmrStatusBar::TPanel& first = StatusBar.AddPanel();
    first.Width = 100;
    first.Alignment = taCenter;
    StatusBar.AddPanel().Width = 200;

    // From the reading side: copy, then close.
    CopyBtn.SetName("CopyBtn");
    CopyBtn.SetParent(this);
    CopyBtn.SetCaption("نسخ");
    CopyBtn.SetBounds(ViewTextWidth - 8 - 90, ViewTextMemoHeight + 4, 90, 28);
    CopyBtn.SetAnchors({akRight, akBottom});
    CopyBtn.SetTabOrder(0);
    CopyBtn.OnClick = [this] { CopyBtnClick(); };

    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetParent(this);
    CloseBtn.SetCaption("اغلاق");
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetBounds(ViewTextWidth - 8 - 90 - 6 - 90, ViewTextMemoHeight + 4, 90, 28);
    CloseBtn.SetAnchors({akRight, akBottom});
    CloseBtn.SetTabOrder(1);
}

// The text of a scan or a file often mixes Arabic and Latin paragraphs:
// each paragraph reads in the direction of its own first letters and starts
// at that side, whatever the window's direction. A plain text edit aligns
// every paragraph to one absolute side except under justification, which
// puts a right-to-left paragraph at the right and a left-to-right one at the
// left (and spreads only the lines that wrap).
void TViewAttTextForm::FollowTextDirection(QPlainTextEdit& vEdit) {
    QTextOption option = vEdit.document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(Qt::AlignJustify);
    vEdit.document()->setDefaultTextOption(option);
}

TViewAttTextForm::~TViewAttTextForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&Memo, &StatusBar, &CloseBtn, &CopyBtn})
        control->SetParent(nullptr);
}

void TViewAttTextForm::CopyBtnClick() {
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, Memo.Text());
    SetModalResult(mrOk);
}

namespace ViewAttText {

bool DoViewAttText(Int64 vID) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (vID == 0 || transaction == nullptr) return false;
    std::string text;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("select \"AttExtension\", \"AttOID\", coalesce(\"AttCaption\", \"AttName\") \"AttName\" "
                               "from \"Attachments\" where \"AttID\" = ?ID");
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
            if (!Command.Execute(true) || Command.Done()) return;
            const std::string extension = kvFields::ReadAsString(Command.Fields()->Items(0));
            const std::string key = kvFields::ReadAsString(Command.Fields()->Items(1));
            const std::string name = prmUtils::ExtractFilePureName(kvFields::ReadAsString(Command.Fields()->Items(2)));
            Command.Close();
            TMemoryStream stream;
            if (!session->DownloadAttachment(key, stream) || stream.Size() == 0) return;
            stream.SetPosition(0);
            text = prmUtils::IsImageFile(extension) ? vqrOCR::ocrExtractText(name, extension, stream)
                                                    : vqrIndexing().ExtractText(name, extension, stream);
        },
        false);
    return !text.empty() && DoViewAttText(text);
}

bool DoViewAttText(const std::string& vText) {
    auto* form = TprmForm::CreateModal<TViewAttTextForm>();
    struct TFreeViewTextForm {
        TCustomForm* Form;
        ~TFreeViewTextForm() {
            if (Application() != nullptr) Application()->FreeForm(Form);
            // The release completes before the caller goes on.
            (void)rtl::ProcessPending();
        }
    } freeing{form};
    form->UpdateParams(prmClasses::MakeParams());
    form->Memo.SetText(vText);
    return form->ShowModal() == mrOk;
}

} // namespace ViewAttText
