#pragma once

// The small controls of the documents screens and workflow reports: the
// check lists of document kinds grouped by kind group (all kinds, archives
// kinds, workflow kinds), the list of a document type's file extensions,
// the box of the desktop's file-type icons, the captions of a type's capture
// operation and the base of the module's grids. Main thread only.

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsList.h"

#include <string>

class TSQLGather;

namespace vqrCtrls {

// The caption of a document type's capture operation, translated: 1 "فتح ملف"
// (open a file), 2 "قراءة الماسح" (read the scanner); "" for 0 and others.
std::string DCTName(Integer vType);

// The colour of a kind group's heading row.
inline constexpr TColor MunHeadingColor = TColor(12639424);
// The group of kinds without one.
inline constexpr const char* NoGroupName = "None";

// The menu captions of the extensions list (shown as written) and its prompts.
inline constexpr const char* ExtAddCaption = "اضافة";
inline constexpr const char* ExtEditCaption = "تعديل";
inline constexpr const char* ExtDeleteCaption = "حذف";
inline constexpr const char* ExtAddPrompt = "Enter Extension:";
inline constexpr const char* ExtEditPrompt = "تعديل:";

} // namespace vqrCtrls

// The common base of the attachments, workflow and check-out grids.
class TvqrGrid : public TvqeGrid {
public:
    std::string ClassName() const override { return "TvqrGrid"; }
};

// The allowed file extensions of a document type, one item each, read and
// written as one ";"-separated text (".pdf;.doc"). Its context menu adds,
// edits and deletes an extension; a double click edits the selected one.
class TDocExtension : public TprmListBox {
public:
    std::string ClassName() const override { return "TDocExtension"; }

    // The item texts joined by ";"; "" for none.
    std::string AsString() const;
    // Every piece of the text (split at ";" and, outside double quotes, at
    // blanks), trimmed, through RegisterExt; then the first item selected.
    void SetAsString(const std::string& Value);
    // Nothing for ""; a leading "." is added when missing. vItem's text is
    // replaced, or a new item appended when vItem is nullptr.
    void RegisterExt(const std::string& vExt, TprmListItem* vItem);

    // The menu's handlers: ask a new extension ("Enter Extension:"), edit the
    // selected one (translated "تعديل:"; an empty answer changes nothing) or
    // delete it; each change runs DoExtChanged.
    void MnuAddClick(TObject* Sender);
    void MnuEditClick(TObject* Sender);
    void MnuDeleteClick(TObject* Sender);

    void DblClick() override;
    // The shared popup menu: "اضافة", and with a selection "تعديل" and "حذف".
    void ContextPopup(TPoint MousePos, bool& Handled) override;

protected:
    // After every change made through the menu; nothing here.
    virtual void DoExtChanged() {}
};

// A group heading of a kind list: tag -1, its Name the group.
class TMunListItem : public TprmListItem {
public:
    std::string ClassName() const override { return "TMunListItem"; }
    // A heading appended to vItems: Text the translated vName, Name vName,
    // unchecked, no image, Tag -1.
    static TMunListItem* Create(TprmListItems& vItems, const std::string& vName);

    TColor Color() const override { return vqrCtrls::MunHeadingColor; }

protected:
    // Every other enabled item of the list in the same group takes the
    // heading's check mark.
    void DoCheckedChanged() override;
};

// The document kinds of "viewMuniments" under a heading per kind group, with
// check boxes: a filter takes the ticked kinds as a list of ids. A user
// limited to his kinds sees only those (and is then always restricted to
// them). A failed load keeps what was listed and writes the error to the log.
class TMunimentsListBox : public TprmListBox {
public:
    std::string ClassName() const override { return "TMunimentsListBox"; }

    // The kinds again (nothing without an ERP session).
    void LoadItems() override;
    // Whether the last load left kinds out for the user.
    bool Filtered() const { return FFiltered; }
    // The kinds condition: the ticked kinds' ids joined by ","; "" (no
    // restriction) when all or none are ticked, but for a limited user the
    // ticked ones, else all listed ones.
    std::string GetSQL() const;
    // "[tag]" of every ticked item in list order, headings included ("[-1]").
    std::string CheckedItems() const;
    // Ticks exactly the items whose "[tag]" occurs in the text.
    void SetCheckedItems(const std::string& Value);

protected:
    void Created() override;
    // Conditions the variants add to the kinds' statement; nothing here.
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}

    bool FFiltered = false;
};

// The archives kinds only.
class TArchivesMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TArchivesMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The archives kinds and every kind that has a document type (the kinds
// that take part in the workflow).
class TWorkflowMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TWorkflowMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The file-type icons of the cache (vqrUtils::CacheSysImages), one item
// without text per icon in the list's order, the first selected; the
// selected icon is drawn in the box.
class TvqrSystemImagesBox : public TprmComboBox {
public:
    TvqrSystemImagesBox();
    std::string ClassName() const override { return "TvqrSystemImagesBox"; }

protected:
    // The box shows the newly selected icon.
    void DoItemIndexChanged(Integer vIndex) override;
};
