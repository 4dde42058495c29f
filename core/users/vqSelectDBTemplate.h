#pragma once

// The database template chooser (unit vqSelectDBTemplate): before a new firm
// database is made the user picks an empty database or a template, a backup
// of a prepared database downloaded from the template store.
//
// Local files live in the core's TemplatesPath: the index "templates.ini"
// (section "files": key = caption, in file order) and one "<key>.tpl" per
// template. On the store (an address that is a setting) the index of an
// application is the file named by its GUID and the template of key K is
// "K.backup".
//
// Safety. A downloaded template is a backup restored into a new database,
// code included, so it is checked before it is handed out: the index holds
// the SHA-256 of each template in its own section "sha256" (key = 64
// hexadecimal digits); a download whose digest differs, or that the index
// gives no digest for, is deleted and refused. A local template whose digest
// differs from the index is offered for download again. The store is reached
// over https, plain http only on the loopback host. Keys are file names: a
// key holding "/", "\" or ".." is never listed nor downloaded.
//
// Main thread only.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsList.h"

#include "platform/toolkit/tkImgList.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>

namespace vqSelectDBTemplate {
// The store's base address: the one set here, else the settings store's
// "Software\Velqor\Templates" value "StoreURL" (the user's, else the
// machine's); empty when none (then nothing is downloaded).
std::string StoreURL();
void SetStoreURL(const std::string& Value);
// Back to the settings store.
void ResetStoreURL();
// Whether downloads from that address are allowed: https, or http to the
// loopback host.
bool IsAllowedStore(const std::string& URL);
// A key that is a plain file name: not empty, no "/", "\", ".." nor control
// characters.
bool IsSafeKey(std::string_view Key);
// The SHA-256 of the file as 64 lower-case hexadecimal digits; empty when it
// cannot be read.
std::string FileSHA256(const std::string& FileName);
// Shows "Downloading [<remote>]" while <store>/<remote> is downloaded into
// the template folder as Local (Remote when Local is empty); true when bytes
// came and the file exists.
[[nodiscard]] bool Download(const std::string& Remote, const std::string& Local);
} // namespace vqSelectDBTemplate

// The chooser's list: a double click is an event.
class TvqTemplateListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TvqTemplateListBox"; }
    void DblClick() override;
    TNotifyProc OnDblClick;
};

class TvqSelectDBTemplateForm : public TvqForm {
public:
    explicit TvqSelectDBTemplateForm(std::string AppGuid);
    ~TvqSelectDBTemplateForm() override;
    std::string ClassName() const override { return "TvqSelectDBTemplateForm"; }

    // The opening steps: the index is downloaded when missing, then Reload.
    void FormCreate();
    void DownloadBtnClick() { DownloadINI(); }
    void FindEditChange() { Reload(); }
    void ListBoxDblClick() { SetModalResult(mrOk); }
    void KeyDown(Word& Key, TShiftState Shift) override;

    // Rebuilds the list: "فارغ", then each safe key of the index whose key
    // holds the find text (case-sensitive), image 0 when its file is missing.
    void Reload();
    // Downloads the index of the form's GUID, then Reload (also when it failed).
    void DownloadINI();
    // What the chosen item gives once the user pressed OK: false for no
    // selection, a refused or failed download; true with an empty file name
    // for "فارغ", else with the local template file.
    bool Choose(std::string& FileName);

    const std::string& AppGuid() const { return FAppGuid; }
    // The template folder, the index file, a key's local file.
    static std::string TemplatesPath();
    static std::string IndexFile() { return TemplatesPath() + "templates.ini"; }
    static std::string LocalFile(const std::string& Key) { return TemplatesPath() + Key + ".tpl"; }
    // The digest the index gives for the key (lower case); empty when none.
    static std::string IndexHash(const std::string& Key);

    TLabel FindLabel;
    TEdit FindEdit;
    TvqTemplateListBox& ListBox() const { return *FListBox; }
    TImageList ImageList1;
    TPanel BottomPanel;
    TButton OKBtn;
    TButton CancelBtn;
    TButton DownloadBtn;

protected:
    void BiDiModeChanged() override;
    // The find edit takes the focus.
    void DoShow() override;

private:
    // Downloads the key's template into its local file, checked against the
    // index's digest; false (the local file as it was) otherwise.
    bool DownloadTemplate(const std::string& Key);
    void PlaceControls();

    std::string FAppGuid;
    std::unique_ptr<TvqTemplateListBox> FListBox;
};

// Shows the chooser for the GUID (after downloading the index again when
// Download is set); true with the chosen template's local file, or with an
// empty file name for an empty database; false when cancelled or refused.
bool DoSelectDBTemplate(const std::string& AppGuid, bool Download, std::string& FileName);
// The same for the running application's GUID, without a first download.
bool DoSelectDBTemplate(std::string& FileName);
