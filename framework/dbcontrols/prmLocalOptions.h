#pragma once

// The local options and the option kinds that edit them.
//
// TprmLocalOptionsGroup is the option group "LocalGroup": the settings of one
// user on one machine (work folder, last language, user and data file, the
// recent connections), kept in "<program>.options" of the core's default work
// folder in the object text format. Applications derive their own group from
// it or add groups whose parent is "LocalGroup"; the options of the whole
// subtree live in the same file. An option that uses encryption is stored
// enciphered by the text cipher (whose per-user key lives in the owner-only
// key file of the engine); the options file itself is written owner-only.
//
// The option kinds say which control edits them, how the stored text is shown
// in it and how the control's content is stored again. The image kind edits
// through TImagePanel, a picture with clear, load and save buttons.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/engines/prmEngines.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>

class TprmLocalOptionsGroup : public TprmOptionsGroup {
public:
    TprmLocalOptionsGroup();
    std::string ClassName() const override { return "TprmLocalOptionsGroup"; }
    static constexpr std::string_view GroupName = "LocalGroup";
    // The internal option that keeps the recent connections (their text,
    // whose passwords are enciphered under the user's own key), itself
    // stored enciphered.
    static constexpr std::string_view RecentItemsOption = "RecentItems";

    // The process-wide recent connections from the option: the stored list
    // replaces the one in memory; nothing when the option is empty or its
    // text does not read (logged).
    static void LoadRecentItems();
    // Saves the local group, whose save writes the process-wide recent
    // connections into the option first; nothing without a local group.
    static void SaveRecentItems();

    // The default work folder's "<program>.options". When it does not exist,
    // one of the documents folder's "VQ/" is copied there first (never over
    // an existing file); later saves go only to the new place.
    std::string FileName() const;

protected:
    // The items of the file into the matching options; none without a file.
    // Then the recent connections (LoadRecentItems).
    void DoLoad() override;
    // The file's items, then this subtree's options over them, written back
    // whole: items of other groups and of unknown options stay. The option
    // "RecentItems" takes the process-wide list's text first.
    void DoSaveItems(TVQLOptionsItems& vItems) override;
    void InitGroup() override;
};

// An option edited in the framework edit.
class TprmEditOption : public TprmCustomOptionEx<TprmCustomEdit> {
public:
    using TprmCustomOptionEx<TprmCustomEdit>::TprmCustomOptionEx;
    std::string ClassName() const override { return "TprmEditOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    // Label width ("LabelWidth", 90 when 0) and button width scaled, the
    // keyboard language "LangID", the caption as label, the value as text,
    // and "Alignment" when it is not 0.
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
    TprmCustomEdit* Edit() const;
};

// A password: the control shows 15 asterisks, never the stored text; only
// another text typed there is stored, always enciphered.
class TprmPassEditOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmPassEditOption"; }
    static constexpr std::string_view Mask = "***************";
    bool UseEncryption() const override { return true; }

protected:
    void DoSave() override;
    bool IsChanged() const override;
    void DoUpdateControlValue() override;
};

// A folder, typed with a Latin keyboard layout (409).
class TprmDirEditOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmDirEditOption"; }

protected:
    void DoUpdateControlValue() override;
};

// A file name typed in the framework edit; its button asks the open dialog
// for an existing file, starting in the folder of the typed name.
class TprmFileOptionEdit : public TprmEdit {
public:
    TprmFileOptionEdit();
    std::string ClassName() const override { return "TprmFileOptionEdit"; }
    // The open dialog's "Description|*.ext" pairs.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }

protected:
    void DoButtonClick() override;

private:
    std::string FFilter;
};

// A file, typed with a Latin keyboard layout (409); the dialog's filter is
// the parameter "Filter".
class TprmFileEditOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmFileEditOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    void DoUpdateControlValue() override;
};

// A currency format text, typed or picked from the usual ones.
class TprmCurrFormatStrOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmCurrFormatStrOption"; }

protected:
    TOptionControlClass ControlClass() const override;
};

// A font family of the screen; a stored name the screen lacks stays as text.
class TprmFontNameOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmFontNameOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    void DoUpdateControlValue() override;
};

// A user-interface font family.
class TprmUIFontNameOption : public TprmFontNameOption {
public:
    using TprmFontNameOption::TprmFontNameOption;
    std::string ClassName() const override { return "TprmUIFontNameOption"; }

protected:
    TOptionControlClass ControlClass() const override;
};

// The scale percentages of the screens: an empty item, then 70, 80, 85 ...
// 140 (no 75), each captioned with its "%" and named and tagged with its
// number.
class TprmScalesBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmScalesBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// A scale percentage: the item named as the stored value is selected; a
// value no item has selects nothing and is saved empty.
class TprmScalesOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmScalesOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};

// A date system by its name; none selected saves empty.
class TprmDateSystemOption : public TprmCustomOptionEx<TprmDateSystemsBox> {
public:
    using TprmCustomOptionEx<TprmDateSystemsBox>::TprmCustomOptionEx;
    std::string ClassName() const override { return "TprmDateSystemOption"; }

protected:
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};

// A Boolean: a check box captioned with the option's caption; stored as
// "True" or "False".
class TprmCheckOption : public TprmCustomOptionEx<TprmCheckBox> {
public:
    using TprmCustomOptionEx<TprmCheckBox>::TprmCustomOptionEx;
    std::string ClassName() const override { return "TprmCheckOption"; }

protected:
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};

// A date edited in the framework date edit; stored as its day number (days
// since 1899-12-30, the fraction the time) with the user's decimal separator.
class TprmDateOption : public TprmEditOption {
public:
    using TprmEditOption::TprmEditOption;
    std::string ClassName() const override { return "TprmDateOption"; }

protected:
    TOptionControlClass ControlClass() const override;
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};

// A picture with clear, load and save buttons over it.
class TImagePanel : public TprmPanel {
public:
    TImagePanel();
    ~TImagePanel() override;
    std::string ClassName() const override { return "TImagePanel"; }

    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    // The picture's file type without the point ("png", "jpg" ...).
    const std::string& ImageType() const { return FImageType; }
    void SetImageType(const std::string& Value) { FImageType = Value; }
    TImage* Image() const { return FImage.get(); }

    // The buttons' work: Load asks the open dialog, Save the save dialog.
    void Clear() { DoClear(); }
    void Load() { DoLoad(); }
    void Save() { DoSave(); }
    // The picture from the file, its type the file's extension.
    void LoadFromFile(const std::string& vFileName);

protected:
    virtual void DoFileChanged() {}
    virtual void DoLoad();
    virtual void DoSave();
    virtual void DoClear();

    void Resize() override;
    void BiDiModeChanged() override;

private:
    std::string InitialDir() const;
    void ArrangeTop();

    std::unique_ptr<TprmPanel> FTopPanel;
    std::unique_ptr<TprmLabel> FLabel;
    std::unique_ptr<TprmButton> FClearButton;
    std::unique_ptr<TprmButton> FLoadButton;
    std::unique_ptr<TprmButton> FSaveButton;
    std::unique_ptr<TImage> FImage;
    std::string FImageType;
    std::string FFilter;
};

// A picture kept as its image text ("png:..."): a PNG or JPEG comes back,
// any other type is stored but reads back as no picture.
class TprmImageOption : public TprmCustomOptionEx<TImagePanel> {
public:
    using TprmCustomOptionEx<TImagePanel>::TprmCustomOptionEx;
    std::string ClassName() const override { return "TprmImageOption"; }

protected:
    void DoUpdateControlValue() override;
    std::string GetControlValue() const override;
};
