#pragma once

// The log list (unit prmCtrlsLogList): a list box that shows
// the process's log, each line in its colour. The list made last becomes the
// sink of the framework's logger (which hands it lines on the main thread);
// freeing it removes it. Main thread only.

#include "framework/controls/prmCtrlsList.h"
#include "framework/objects/prmInterfaces.h"

#include <functional>
#include <memory>
#include <string>

// A line of the log: its own text and back colours, clNone for the list's.
class TprmLogListItem : public TprmListItem {
public:
    std::string ClassName() const override { return "TprmLogListItem"; }
    // Made and appended to vItems with the text and tag; answers the item.
    static TprmLogListItem* Create(TprmListItems& vItems, const std::string& vText, TColor vItemColor,
                                   TColor vFontColor, Int64 vTag);

    TColor ItemFontColor() const { return FItemFontColor; }
    void SetItemFontColor(TColor Value) { FItemFontColor = Value; }
    TColor ItemColor() const { return FItemColor; }
    void SetItemColor(TColor Value) { FItemColor = Value; }

    TColor Color() const override;
    // The text; past MaxShownLength characters its first 509 and "***".
    std::string DisplayText() const override;
    TColor GetFontColor() const override;

    static constexpr Integer MaxShownLength = 512;

private:
    TColor FItemFontColor = clNone;
    TColor FItemColor = clNone;
};

class TprmLogListBox;
using TOnLog = std::function<void(TprmLogListBox* Sender, const std::string& Message)>;

class TprmLogListBox : public TprmListBox, public ILogger {
public:
    TprmLogListBox();
    // Removes itself as the logger's sink when it is the installed one.
    ~TprmLogListBox() override;
    std::string ClassName() const override { return "TprmLogListBox"; }

    // Continues the last line with the message's first line; every further
    // line of the message becomes an item of its own (empty ones too).
    void LogWrite(const std::string& S, Integer vColor) override;
    // Each non-empty line of the message becomes an item; an empty message
    // one blank line.
    void LogWriteLn(const std::string& S, Integer vColor) override;

    // After each write, with the whole message.
    TOnLog OnLog;

protected:
    // Installs the list as the logger's sink.
    void Created() override;

private:
    void AddLine(const std::string& Text, Integer vColor);
    // Selects the last item, repaints at once and fires OnLog.
    void Written(const std::string& Message, bool SelectLast);

    // What the logger holds (weakly): it forwards to this list.
    std::shared_ptr<ILogger> FSink;
};
