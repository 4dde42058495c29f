#pragma once

// The news ticker of the queue display (TRealTimeMarquee): items scrolled
// along one line, one pixel a step, each separated from the next by Spacing
// percent of the control's width and a gap of one control width between two
// passes; towards the left, or towards the right with RightToLeft. OnWrap
// comes after every full pass, once the last item has left the view. The
// items are plain texts (msPlainText; the other styles draw as plain text).
//
// The scrolling model (items, offset, steps) is apart from the control, so
// that a test steps it without a display; the control advances it from a
// 10 ms timer of the window's thread and paints it.

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TMarqueeStyle : int { msPlainText, msHTML, msOwnerDraw };

struct TMarqueeItem {
    std::string Text;
    TMarqueeStyle Style = msPlainText;
};

class TMarqueeItems {
public:
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate() {
        if (FUpdating > 0) --FUpdating;
    }
    bool Updating() const { return FUpdating > 0; }
    void Clear() { FItems.clear(); }
    void Add(const std::string& vText, TMarqueeStyle vStyle) { FItems.push_back({vText, vStyle}); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TMarqueeItem& Items(Integer vIndex) const { return FItems.at(static_cast<size_t>(vIndex)); }

private:
    std::vector<TMarqueeItem> FItems;
    Integer FUpdating = 0;
};

// Holds the items' update (and the ticker's steps) for a scope: an error in
// between still ends it.
class TMarqueeUpdate {
public:
    explicit TMarqueeUpdate(TMarqueeItems& vItems) : FItems(vItems) { FItems.BeginUpdate(); }
    ~TMarqueeUpdate() { FItems.EndUpdate(); }
    TMarqueeUpdate(const TMarqueeUpdate&) = delete;
    TMarqueeUpdate& operator=(const TMarqueeUpdate&) = delete;

private:
    TMarqueeItems& FItems;
};

class TRealTimeMarquee : public TCustomControl {
public:
    TRealTimeMarquee();
    ~TRealTimeMarquee() override;
    std::string ClassName() const override { return "TRealTimeMarquee"; }

    TMarqueeItems& Items() { return FItems; }
    bool Active() const { return FActive; }
    void SetActive(bool vValue);
    // Percent of the width between two items.
    Integer Spacing() const { return FSpacing; }
    void SetSpacing(Integer vValue) { FSpacing = vValue; }
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool vValue) { FRightToLeft = vValue; }
    std::function<void()> OnWrap;

    // One pixel on (nothing while updating); raises OnWrap at a pass's end.
    void Step();
    // The pixels scrolled in the current pass.
    Integer Offset() const { return FOffset; }
    // The x of each item's left edge now, in item order.
    std::vector<Integer> ItemPositions();

protected:
    void Paint() override;

private:
    // The width of the item's text and of the whole line of items.
    Integer TextWidthOf(const std::string& vText);
    Integer LineWidth();

    TMarqueeItems FItems;
    bool FActive = false;
    Integer FSpacing = 10;
    bool FRightToLeft = false;
    Integer FOffset = 0;
    std::unique_ptr<TTimer> FTimer;
};
