#pragma once

// Recorded pages and the pager of a printed or previewed document.
//
// A page (TpmrMetaPage) is a QPicture recorded through its canvas
// (TpmrMetaPageCanvas) at the pager's virtual resolution, and played back on
// the screen, a printer or a PDF writer. Drawing on a page is in page units
// (1/PageDPI inch); the canvas maps them to the picture's virtual pixels
// (1/VirtualDPI inch) with its world transform, which QPicture replays on top
// of the player's own transform.
//
// TPages owns its pages (or, for page selections, only lists them) and
// reads and writes page files: records of the page's class name, its FID and
// the length of its picture data, each in the typed binary value encoding,
// then that many bytes of picture data. A page file is outside input: a class
// that is not a registered page class, or a length that runs past the end of
// the file, is refused before anything is allocated for it.
//
// TpmrPager keeps the pages of one document with its paper and print
// information, makes pages on demand through DoGetNewPage (its producers
// override it), navigates among them, saves and merges page files, and puts
// the pages out: Print and Print1 on the process-wide printer (pmrPrinters),
// PrintPDF through QPdfWriter (pages stay text and vectors), PrintImage as one
// JPEG file per page.
//
// Main thread only. Generating and printing let pending events run between
// pages, so that DoBreak and a cancel can arrive.

#include "framework/reports/pmrPrinters.h"

#include "framework/graphics/prmControlsCustom.h"

#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlClasses.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <QByteArray>
#include <QPainter>
#include <QPicture>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TpmrMetaPage;
class TpmrPager;

// Paints on one page while it records; ends the recording when freed.
class TpmrMetaPageCanvasHolder {
protected:
    QPainter FRecorder;
};

class TpmrMetaPageCanvas : private TpmrMetaPageCanvasHolder, public TCanvas {
public:
    // Records on Picture, Width x Height virtual pixels; Scale is the number of
    // virtual pixels per drawing unit.
    TpmrMetaPageCanvas(QPicture& Picture, Integer Width, Integer Height, double Scale);
    ~TpmrMetaPageCanvas();
    QPainter& Recorder() { return FRecorder; }
};

class TpmrMetaPage : public TObject {
public:
    TpmrMetaPage();
    ~TpmrMetaPage() override;
    std::string ClassName() const override { return "TpmrMetaPage"; }

    Integer PageIndex() const { return FPageIndex; }
    void SetPageIndex(Integer Value) { FPageIndex = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    Integer DetailID() const { return FDetailID; }
    void SetDetailID(Integer Value) { FDetailID = Value; }

    // The page's size in virtual pixels, and the drawing units' scale.
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    void SetSize(Integer AWidth, Integer AHeight, double AScale = 1.0);

    // The recording canvas, made on first use (a new recording clears the page).
    TpmrMetaPageCanvas& Canvas();
    bool CanvasAvailable() const { return FCanvas != nullptr; }
    // Ends the recording; the page becomes playable.
    void EndPage();

    // The recorded picture (unpacked from the ended page).
    QPicture Picture() const;
    // Plays the page so that its virtual size fills Target (in Painter's units).
    void Play(QPainter& Painter, const QRectF& Target) const;
    // The page played onto a white image of that size.
    QImage Render(Integer AWidth, Integer AHeight) const;

    // The picture data of a page file record.
    TBytes SaveData() const;
    void LoadData(const TBytes& Data);

private:
    // The packed picture of the ended page: kept, read back, let go.
    void KeepPacked(const QByteArray& Packed);
    QByteArray Packed() const;
    bool IsPacked() const { return !FPacked.isEmpty() || FSpillSize > 0; }
    void DropPacked();

    Integer FPageIndex = -1;
    Integer FID = 0;
    Integer FDetailID = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
    double FScale = 1.0;
    // The picture while it records; once the page ends it is kept packed and
    // FPicture is empty: a page of report rows records some 300 KB that pack
    // to a thirtieth, and a report of a year holds tens of thousands of
    // pages. The packed bytes stay in memory (FPacked) while the process's
    // packed pages fit a budget; past it they lie in the page spill file
    // (FSpillSize bytes at FSpillOffset; see the source).
    QPicture FPicture;
    QByteArray FPacked;
    Int64 FSpillOffset = 0;
    Int64 FSpillSize = 0;
    std::unique_ptr<TpmrMetaPageCanvas> FCanvas;
};

// Page classes by name, for reading page files (TpmrMetaPage is registered).
using TpmrMetaPageRegistry = TClassRegistry<TpmrMetaPage>;

class TPages {
public:
    explicit TPages(bool AOwnsPages = true) : FOwnsPages(AOwnsPages) {}
    ~TPages();
    TPages(const TPages&) = delete;
    TPages& operator=(const TPages&) = delete;

    bool OwnsPages() const { return FOwnsPages; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // The page at Index; nullptr out of range.
    TpmrMetaPage* GetItem(Integer Index) const;
    TpmrMetaPage* Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    // Appends; a page with index -1 takes the previous page's index + 1 (0 for
    // the first). An owning list takes the page over. Returns its position.
    Integer Add(std::unique_ptr<TpmrMetaPage> Page);
    Integer Add(TpmrMetaPage* Page);
    // Inserts into an owning list, which takes the page over.
    void Insert(Integer Index, std::unique_ptr<TpmrMetaPage> Page);
    Integer IndexOf(const TpmrMetaPage* Page) const;
    // Hands the pages over to the caller (the list is left empty and not owning).
    std::vector<std::unique_ptr<TpmrMetaPage>> ExtractAll();
    void Clear();

    void SaveToStream(TStream& Stream) const;
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const std::string& FileName) const;
    void LoadFromFile(const std::string& FileName);

private:
    bool FOwnsPages;
    std::vector<TpmrMetaPage*> FItems;
};

using TpmrNewPageEvent = std::function<void(TpmrPager* Sender, TpmrMetaPage* Page, Integer Index)>;
using TpmrGetNewPageEvent = std::function<TpmrMetaPage*(TpmrPager* Sender, TpmrMetaPage* Prior, Integer Index)>;
using TpmrPageEvent = std::function<void(TpmrPager* Sender, TpmrMetaPage* Page)>;

class TpmrPager : public TComponent {
public:
    TpmrPager();
    ~TpmrPager() override;
    std::string ClassName() const override { return "TpmrPager"; }

    TPrintInfo PrintInfo;
    IMiscParams* PagerParams() const { return FPagerParams.get(); }
    const std::shared_ptr<IMiscParams>& PagerParamsRef() const { return FPagerParams; }

    Integer VirtualDPI() const { return FVirtualDPI; }
    void SetVirtualDPI(Integer Value) { FVirtualDPI = Value; }
    Integer PageDPI() const { return FPageDPI; }
    void SetPageDPI(Integer Value) { FPageDPI = Value; }
    Integer ToVirtualScale(Integer Value) const;
    Integer ToPageScale(Integer Value) const;

    void SetPaperWidth(Integer Value) { PrintInfo.PaperWidth = Value; }
    void SetPaperHeight(Integer Value) { PrintInfo.PaperHeight = Value; }
    void SetMarginLeft(Integer Value) { PrintInfo.MarginLeft = Value; }
    void SetMarginTop(Integer Value) { PrintInfo.MarginTop = Value; }
    void SetMarginRight(Integer Value) { PrintInfo.MarginRight = Value; }
    void SetMarginBottom(Integer Value) { PrintInfo.MarginBottom = Value; }
    // Margins in page units.
    Integer MarginLeft() const { return ToPageScale(PrintInfo.MarginLeft); }
    Integer MarginTop() const { return ToPageScale(PrintInfo.MarginTop); }
    Integer MarginRight() const { return ToPageScale(PrintInfo.MarginRight); }
    Integer MarginBottom() const { return ToPageScale(PrintInfo.MarginBottom); }
    Integer VirtualWidth() const;
    Integer VirtualHeight() const;
    Integer PageWidth() const;
    Integer PageHeight() const;
    Integer PreviewWidth() const;
    Integer PreviewHeight() const;

    TPages& Pages() { return *FPages; }
    Integer Count() const { return FPages->Count(); }
    TpmrMetaPage* Current() const { return FCurrent; }
    void SetCurrent(TpmrMetaPage* Page);
    bool Eof() const { return FEOF; }
    bool Busy() const { return FBusy; }
    bool Merged() const { return FMerged; }
    bool Cancelled() const { return FCancel; }
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    // Stores the direction, drops the pages and makes the first one again.
    void SetBiDiMode(TBiDiMode Value);
    // The direction alone: the pages made so far stay as they are.
    void TakeBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
    bool UseRightToLeft() const { return FBiDiMode != bdLeftToRight; }

    // A new page of the pager's size, appended (see the source for its canvas).
    TpmrMetaPage* NewPage();
    void Clear();
    TpmrMetaPage* FirstPage() { return ForcePage(0); }
    TpmrMetaPage* NextPage();
    TpmrMetaPage* PriorPage();
    TpmrMetaPage* LastPage();
    TpmrMetaPage* ForcePage(Integer Index);
    void DoBreak() { ++FBreak; }
    // "Title", else "pmr Document"; " : " and "Extent" appended when set.
    std::string Title() const;

    void SavePages(const std::string& FileName);
    void MergePages(const std::string& FileName);

    // Output (the pages selected by PrintInfo.PrintPages).
    virtual void Print();
    virtual void Print1();
    virtual void PrintPDF(const std::string& FileName);
    virtual void PrintImage(const std::string& FileName);
    virtual bool Calibrate() { return false; }
    // A new non-owning list of the selected pages; nullptr when none is selected.
    std::unique_ptr<TPages> BuildPages();
    // The print progress window's cancel handler.
    void OnCancel(TObject* /*Sender*/) { FCancel = true; }

    TpmrNewPageEvent OnNewPage;
    std::function<void(TObject*)> OnEndPrinting;
    std::function<void(TObject*)> OnNewPrinting;
    TpmrGetNewPageEvent OnGetNewPage;
    TpmrPageEvent OnCurrentPageChanged;

protected:
    virtual std::unique_ptr<TpmrMetaPage> CreatePage();
    virtual TpmrMetaPage* DoGetNewPage(TpmrMetaPage* Prior, Integer Index);
    virtual void DoCurrentPageChanged(TpmrMetaPage* Page);
    virtual void DoClear() {}
    virtual void DoPrinted() {}
    virtual bool DoAllowPrint() { return true; }
    virtual void DoNewPage(TpmrMetaPage* Page, Integer Index);
    virtual void NewPrinting(TObject* Sender);
    virtual void EndPrinting(TObject* Sender);

private:
    Integer PaperLength(bool Across) const;
    // The page at Index, generating pages up to it; nullptr past the end.
    TpmrMetaPage* FetchPage(Integer Index);
    std::unique_ptr<TPages> SelectPages(bool FetchBeforeRangeTest);
    void PrintPages(bool Second);
    void PrintCopy(TPages& Selection, Integer Copy, bool Second, IPrintProgress* Progress);
    void DrawPageNumber(TCanvas& Canvas, TpmrMetaPage* Page, Integer Position, Integer Copy, Integer Total,
                        bool Second);
    void CheckCancel();
    std::string ParamText(std::string_view Name) const;

    std::unique_ptr<TPages> FPages;
    Integer FVirtualDPI = 600;
    Integer FPageDPI = 360;
    TpmrMetaPage* FCurrent = nullptr;
    bool FEOF = false;
    bool FBusy = false;
    Integer FBreak = 0;
    bool FCancel = false;
    std::shared_ptr<IMiscParams> FPagerParams;
    bool FMerged = false;
    TBiDiMode FBiDiMode = bdLeftToRight;
};

namespace pmrPreview {
// Lets pending events and queued calls run (between generated and printed pages).
void ProcessMessages();
// The file of page Number (1-based) of PrintImage: folder/name-001.ext.
std::string ImageFileName(const std::string& FileName, Integer Number);
// How many bytes of packed pages the process keeps in memory (32 MiB)
// before it writes the pages ended after to its temporary page file; answers
// the bound it replaces.
Int64 SetPackedPagesInMemory(Int64 Bytes);
} // namespace pmrPreview

// --- the preview control --------------------------------------------------------------------------

class TpmrPreview;
using TpmrPageChangeEvent = std::function<void(Integer PageNumber)>;
using TpmrZoomEvent = std::function<void(TObject* Sender, Integer Zoom)>;

// Shows the current page of a pager zoomed in a white work area, framed,
// with millimetre rulers along the top and left edges. The mouse buttons and
// the keypad's plus and minus zoom, the left button drags the page, the bars
// and the wheel scroll. The scroll origin is in pixels; the bars are 16-bit,
// so past 32766 pixels a bar stands for the area at a scale. Main thread only.
class TpmrPreview : public TprmCustomScrollControl {
public:
    static constexpr Integer RulerSize = 20;
    static constexpr Integer MaxZoom = 100000;

    TpmrPreview();
    ~TpmrPreview() override;
    std::string ClassName() const override { return "TpmrPreview"; }

    TpmrPager* Pager() const { return FPager; }
    // Takes the pager's events (one preview per pager) and fits its page.
    void SetPager(TpmrPager* Value);
    TpmrMetaPage* CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TpmrMetaPage* Value);
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();

    Integer Zoom() const { return FZoom; }
    // About the centre of the work area.
    void SetZoom(Integer Value);
    void ZoomToFit();
    TScrollStyle PreviewScrollBars() const { return FScrollBars; }
    void SetPreviewScrollBars(TScrollStyle Value);

    Integer OriginX() const { return FOriginX; }
    Integer OriginY() const { return FOriginY; }
    void SetOriginX(Integer Value) { static_cast<void>(SetOrigin(Value, FOriginY)); }
    void SetOriginY(Integer Value) { static_cast<void>(SetOrigin(FOriginX, Value)); }
    // Clamped to the virtual client; false when nothing moved.
    bool SetOrigin(Integer X, Integer Y);
    void DoCenter(Integer X, Integer Y);

    // Geometry in control pixels.
    TRect WorkRect() const;
    Integer ZoomedWidth() const;
    Integer ZoomedHeight() const;
    Integer SafeMargin() const;
    TRect VirtualClient() const;
    TRect PreviewRect() const;
    Integer VirtualHeight() override { return VirtualClient().Height(); }
    Integer VirtualWidth() override { return VirtualClient().Width(); }
    // The scroll bars' range, page and position from the origin, and back.
    TScrollInfo BarInfo(TScrollBarKind Kind) const;
    Integer OriginOf(TScrollBarKind Kind, Integer Position) const;
    bool Moving() const { return FMoving; }

    // Dotted margin lines and a shadow; not part of the regular painting.
    void DrawMargins(TCanvas& Canvas);
    void DrawShadow(TCanvas& Canvas);

    TpmrPageChangeEvent OnPageChange;
    TpmrZoomEvent OnZoom;

    // ---- toolkit events
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // Keypad plus and minus zoom by 10; KeyUp restores the cursor.
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Scroll(TScrollBarKind Kind, TScrollCode Code, Integer Pos) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;
    void Resize() override;
    void ShowingChanged(bool Showing) override;

protected:
    virtual void PagerEndPrinting(TObject* Sender);
    virtual void PagerNewPrinting(TObject* /*Sender*/) {}
    virtual void DoPageChanged(Integer Index);
    virtual void DoZoomChanged(Integer Value);
    // Zooms about the control point (X, Y).
    virtual void DoZoom(Integer X, Integer Y, Integer Value);
    void SetUpdateState(bool Updating) override;
    void BiDiModeChanged() override;
    void PagerNewPage(TpmrPager* Sender, TpmrMetaPage* Page, Integer Index);

private:
    void UpdatePreviewScrollBars();
    void ApplyScrollStyle();
    bool CanSetBars() const;
    void ScrollPainted(Integer DX, Integer DY);
    void DrawRulers(TCanvas& Canvas, const TRect& Page);
    void SetDragCursor(bool Hand);
    bool OnRuler(Integer X, Integer Y) const;

    TpmrPager* FPager = nullptr;
    TpmrMetaPage* FCurrentPage = nullptr;
    Integer FZoom = 25;
    TScrollStyle FScrollBars = ssBoth;
    Integer FOriginX = 0;
    Integer FOriginY = 0;
    TPoint FPressPoint;
    bool FMoving = false;
    bool FPressed = false;
    std::unique_ptr<QObject> FKeyFilter;
};

// A preview with a pager of its own.
class TpmrPagerPreview : public TpmrPreview {
public:
    TpmrPagerPreview();
    ~TpmrPagerPreview() override;
    std::string ClassName() const override { return "TpmrPagerPreview"; }
    TpmrPager& PreviewPager() { return *FPreviewPager; }

private:
    std::unique_ptr<TpmrPager> FPreviewPager;
};
