#pragma once

// The multi-line edit over QPlainTextEdit: text with line breaks, caret and
// selection, read-only state and word wrap. Like the single-line edit it
// keeps a frame inside the widget (NCInsets): the text is inset by it and
// PaintNC paints over the frame's strip.

#include "platform/toolkit/tkControls.h"

#include <functional>
#include <string>

class QPlainTextEdit;

class TCustomMemo : public TWinControl {
public:
    TCustomMemo();
    ~TCustomMemo() override;
    std::string ClassName() const override { return "TCustomMemo"; }

    // Lines end in LF.
    std::string Text() const;
    void SetText(const std::string& Value);
    // Positions count UTF-16 code units from the start of the text.
    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    void SelectAll();
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    bool WordWrap() const;
    void SetWordWrap(bool Value);

    std::function<void()> OnChange;

    QPlainTextEdit* Memo() const;

protected:
    void ClientAreaChanged() override;
    void BiDiModeChanged() override;
};

class TMemo : public TCustomMemo {
public:
    std::string ClassName() const override { return "TMemo"; }
};
