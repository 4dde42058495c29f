#pragma once

// The agenda's small controls: the attachment list of the e-mail compose form
// and the base of the module's grids. Main thread only.
//
// TagnAttathemtsList holds a message's attachments as items: the caption is
// the file name without folder and extension, the item's Name the full value
// (a path on disk or the stored file name of an attachment) and its Tag the
// attachment's id (0 for a file added from disk; ids are 64-bit). It reads
// and gives them as the attachment list lines of the e-mail store
// ("<id>=<value>", agnClassesEmail.h). The item's check box is its remove
// button: ticking it removes the item at once; where the application has an
// icon named "Delete" it is drawn over the check box.

#include "modules/documents/vqrCtrls.h"

#include "framework/controls/prmCtrlsList.h"

#include <string>

class TStrings;

class TagnAttathemtsList : public TprmListBox {
public:
    std::string ClassName() const override { return "TagnAttathemtsList"; }

    // One item per line: caption the file name without folder and extension,
    // Name the line, id 0.
    void RegisterFileAttachments(const TStrings& vFiles);
    void RegisterFileAttachments(const std::string& vFiles);
    // One item per "<id>=<value>" line whose id reads as an integer other than
    // 0 and whose value is not empty: caption from the value, Name the
    // value, Tag the id. Other lines are skipped without a message.
    void RegisterDataAttachments(const TStrings& vAtt);
    void RegisterDataAttachments(const std::string& vAtt);
    // The same, of the lines whose value begins with "<" (a message's inline images).
    void RegisterInlineAttachments(const TStrings& vAtt);
    void RegisterInlineAttachments(const std::string& vAtt);
    // "<id>=<value>" per item in list order, joined by line breaks; "" for none.
    std::string EnumAttachments() const;

    // The item's id and its value.
    static Int64 AttID(const TprmListItem& vItem) { return vItem.Tag(); }
    static const std::string& AttValue(const TprmListItem& vItem) { return vItem.Name(); }
    // The caption of a value: its file name without folder ("/" or "\") and extension.
    static std::string AttCaption(const std::string& vValue);

protected:
    // Check boxes on; the list starts empty.
    void Created() override;
    // The inherited drawing, then the icon "Delete" over the check box.
    void DrawItem(Integer Index, TCanvas& Canvas, const TRect& Rect, TDrawStates State) override;
    // A ticked item is removed (and freed once the click is over).
    void DoItemChecked(TprmListItem* Item) override;

private:
    void AddAttachment(const std::string& vValue, Int64 vID);
};

// The base of the agenda's grids: a documents grid (the session's
// transaction, the grid menu, the properties rule) in the application's
// reading direction.
class TagnGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TagnGrid"; }

protected:
    // Reads in the application's direction from the start (the language's).
    void Created() override;
};
