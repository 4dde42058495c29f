#pragma once

// A small code editor over QPlainTextEdit: a gutter of line numbers, a
// keyword highlighter (QSyntaxHighlighter) and a completion list shown in the
// toolkit's drop-down (TWinControl::MakeDropDown, never a popup that grabs the
// keyboard: the editor keeps the focus and passes the list keys on).
//
// TCodeCompletion is the list's model and stays free of widgets: its entries
// (kind, description, inserted text), the token before the caret and the
// entries that match it. TCodeEdit shows it: Ctrl+Space or a trigger
// character opens it, typing narrows it, Up and Down move in it, Enter or Tab
// insert the chosen entry in place of the token, an end-of-token character
// inserts it and then itself, Escape closes it.
//
// Positions count UTF-16 code units; the caret column CaretX starts at 1.
// Main thread only.

#include "platform/toolkit/tkControls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;
class QTreeWidget;
class TCodeEditWidget;
class TCodeHighlighter;

struct TCodeCompletionItem {
    std::string Kind;        // first column ("function", "cell" ...)
    std::string Description; // second column, bold
    std::string Insert;      // what replaces the token
};

class TCodeCompletion {
public:
    void Clear() { FItems.clear(); }
    void Add(const std::string& Kind, const std::string& Description, const std::string& Insert);
    const std::vector<TCodeCompletionItem>& Items() const { return FItems; }
    Integer Count() const { return Integer(FItems.size()); }

    // The characters that end a token and insert the chosen entry when the
    // list is open; the characters that open the list after they are typed.
    const std::string& EndOfTokenChars() const { return FEndOfTokenChars; }
    void SetEndOfTokenChars(const std::string& Value) { FEndOfTokenChars = Value; }
    const std::string& TriggerChars() const { return FTriggerChars; }
    void SetTriggerChars(const std::string& Value) { FTriggerChars = Value; }

    // The token that ends at the UTF-16 position Column (0-based) of Line:
    // the letters, digits and underscores (any non-ASCII character counts as
    // a letter) just before it.
    static std::string TokenBefore(std::string_view Line, Integer Column);
    // The indexes of the entries whose inserted text begins with Prefix
    // (ASCII case ignored), in order; every entry for an empty prefix.
    std::vector<Integer> Matches(std::string_view Prefix) const;

private:
    std::vector<TCodeCompletionItem> FItems;
    std::string FEndOfTokenChars = "()[]. ";
    std::string FTriggerChars = ".";
};

// The colours of the highlighter's token kinds (TColor, BGR).
struct TCodeColors {
    TColor Comment = 0x5F5FAF; // RGB 175, 95, 95
    TColor Keyword = 0xC46200; // RGB 0, 98, 196
    TColor Symbol = 0xC46200;
    TColor Number = 0x408000; // RGB 0, 128, 64
    TColor String = 0x008000; // green
    // Words of the function list, and the other words; clNone: plain text.
    TColor Function = clNone;
    TColor Identifier = clNone;
    // Which of those kinds are drawn bold besides the keywords.
    bool BoldIdentifiers = false;
    bool BoldNumbers = false;
    bool BoldStrings = false;
};

class TCodeEdit : public TWinControl {
public:
    TCodeEdit();
    ~TCodeEdit() override;
    std::string ClassName() const override { return "TCodeEdit"; }

    // Lines end in LF.
    std::string Text() const;
    void SetText(const std::string& Value);
    std::vector<std::string> Lines() const;
    bool ReadOnly() const;
    void SetReadOnly(bool Value);

    // The caret: its line (CaretY) and column (CaretX), both from 1.
    Integer CaretX() const;
    Integer CaretY() const;
    // Moves the caret inside its line, kept within the line.
    void SetCaretX(Integer Value);
    void SetCaretXY(Integer X, Integer Y);
    std::string SelText() const;
    // Replaces the selection (or inserts at the caret); the caret ends after it.
    void SetSelText(const std::string& Value);

    Integer TabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer Value);
    // Whether Tab inserts a tab (else it moves the focus on).
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value);
    // The column of the right margin line; 0 draws none.
    Integer RightEdge() const { return FRightEdge; }
    void SetRightEdge(Integer Value);
    // The gutter's font (the editor's font is Font()).
    TFont& GutterFont() { return FGutterFont; }
    void ApplyGutterFont();
    // The editor's own font (not the parent's) and the gutter's, of one name
    // and their two heights.
    void SetCodeFonts(const std::string& Name, Integer Height, Integer GutterHeight);
    Integer GutterWidth() const;
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool Value);

    // ---- highlighting: keywords compared with ASCII case ignored
    void SetKeywords(const std::vector<std::string>& Value);
    void AddKeyword(const std::string& Value);
    const std::vector<std::string>& Keywords() const { return FKeywords; }
    bool IsKeyword(std::string_view Word) const;
    // Words coloured as functions (Colors().Function), ASCII case ignored.
    void SetFunctions(const std::vector<std::string>& Value);
    bool IsFunction(std::string_view Word) const;
    const TCodeColors& Colors() const { return FColors; }
    void SetColors(const TCodeColors& Value);
    // The line comment mark and the block comment marks ("--", "--[[", "]]").
    void SetCommentMarks(const std::string& Line, const std::string& BlockOpen, const std::string& BlockClose);
    // The colour the highlighter gave the character at the UTF-16 position
    // Column (0-based) of line Line (from 1); clNone for plain text.
    TColor HighlightAt(Integer Line, Integer Column) const;

    // ---- completion
    TCodeCompletion& Completion() { return FCompletion; }
    // The completion's font (the editor's unless set).
    TFont& CompletionFont() { return FCompletionFont; }
    // Opens the list under the caret with the entries that match the token;
    // nothing when none does.
    void ShowCompletion();
    void CloseCompletion();
    bool CompletionVisible() const;
    // The shown entries (indexes into Completion().Items()) and the chosen one.
    const std::vector<Integer>& CompletionShown() const { return FShown; }
    Integer CompletionIndex() const;
    void SetCompletionIndex(Integer Value);
    // Replaces the token before the caret with the chosen entry and closes the list.
    void CompleteSelected();
    // The list's control (the drop-down).
    TWinControl& CompletionList() { return *FCompletionList; }

    std::function<void()> OnChange;

    QPlainTextEdit* Editor() const;
    // The editor's key handling; answers true when the key was taken (the
    // editor's widget calls it first).
    bool HandleKey(int QtKey, Qt::KeyboardModifiers Modifiers, const std::string& Text);
    // After the editor handled a key itself: an open list follows the token.
    void AfterKey();

protected:
    void FontChanged() override;
    void BiDiModeChanged() override;

private:
    void Rehighlight();
    void RefreshCompletion();
    void TextTyped(const std::string& Text);
    std::string CurrentLine() const;
    Integer CaretColumn0() const;

    TFont FGutterFont;
    TFont FCompletionFont;
    Integer FTabWidth = 4;
    bool FWantTabs = true;
    Integer FRightEdge = 80;
    bool FShowBorder = true;
    std::vector<std::string> FKeywords;
    std::vector<std::string> FFunctions;
    TCodeColors FColors;
    TCodeCompletion FCompletion;
    std::vector<Integer> FShown;
    std::unique_ptr<TWinControl> FCompletionList;
    QTreeWidget* FCompletionTree = nullptr;
    TCodeHighlighter* FHighlighter = nullptr; // owned by the document
    TCodeEditWidget* FEditor = nullptr;       // the control's widget
    bool FCompleting = false;
};
