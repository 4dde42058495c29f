#pragma once

// The system's own XML parser: a line-driven state machine that cuts XML text
// into tokens (declaration, start-tag name, attribute text, character data,
// comment, CDATA content, closing tag) and hands each to a virtual operation.
// It builds nothing; descendants override the Read... operations.
//
// It takes one line at a time and scans each line once; only the current
// token is buffered. Closing tags are not matched against start tags here.
// Markup declarations (DOCTYPE) are skipped up to their first ">": nothing is
// ever fetched, and a document cannot define entities, so the four predefined
// entities are the only references resolved.
//
// Sound behaviour kept on purpose: text that follows a closing tag inside an
// element is delivered as character data; a UTF-8 byte-order mark at the very
// start is skipped; an element that ends right at the end of the input is
// delivered at once; a quoted attribute value may span lines. MaxDepth (0:
// none) bounds the nesting of elements.

#include "framework/protocols/kvXML.h"

#include <string>
#include <string_view>

enum TkvScanState : int {
    ssNone,
    ssHeader,
    ssProlog,
    ssText,
    ssReady,
    ssOpenTag,
    ssAttributes,
    ssCloseEmptyTag,
    ssCloseTag,
    ssPI,
    ssEscape,
    ssComment,
    ssBracket,
    ssCDATA,
    ssDeclare,
    ssScanStricted
};

enum TkvDeclarePhases : int { dpELEMENT, dpENTITY, dpATTLIST, dpDOCTYPE };

class TkvXMLScanner : public TkvXMLFiler {
public:
    TkvXMLScanner() = default;
    TkvXMLScanner(TkvWrapperStream* Stream, bool Owned) : TkvXMLFiler(Stream, Owned) {}
    explicit TkvXMLScanner(std::unique_ptr<TkvWrapperStream> Stream) : TkvXMLFiler(std::move(Stream)) {}
    explicit TkvXMLScanner(const std::string& FileName) : TkvXMLFiler(FileName) {}
    std::string ClassName() const override { return "TkvXMLScanner"; }

    // Raises EkvXMLException "Scanner not started" while inactive. State and
    // buffer carry over to the next line, so a token may span lines.
    void ParseLine(std::string_view vText, Integer vLine);
    // Splits the text at CR, LF or CR LF and parses the lines, numbered from
    // 1, each with its line end read as LF (as XML reads line ends), so that
    // texts keep their line breaks. Ill-formed UTF-8 reads as U+FFFD.
    void Parse(std::string_view vText);

    // Raises EkvXMLParserException when the text read so far ends inside
    // markup (a declaration, tag, comment, CDATA section, instruction) or
    // with elements still open: a document cut short is never taken whole.
    void CheckEnded() const;

    TkvScanState State() const { return FState; }
    Integer GetDepth() const { return FDepthIn - FDepthOut; }
    // The outermost element of a document that began with a declaration has closed.
    bool Completed() const { return FCompleted; }
    // The text began with an XML declaration.
    bool Started() const { return FStarted; }
    // Elements nested deeper than this raise EkvXMLParserException; 0 for no bound.
    Integer MaxDepth() const { return FMaxDepth; }
    void SetMaxDepth(Integer Value) { FMaxDepth = Value; }

protected:
    void DoStop() override;

    virtual void ReadHeader(const std::string& Text);
    virtual void ReadOpenTag(const std::string& /*Name*/) {}
    // Everything between the element name and its ">" or "/>".
    virtual void ReadAttributes(const std::string& /*Text*/) {}
    // Passes the text to ReadText with its entities decoded.
    virtual void PlainReadText(const std::string& Text);
    virtual void ReadText(const std::string& /*Text*/) {}
    virtual void ReadComment(const std::string& /*Text*/) {}
    // The content, not decoded.
    virtual void ReadCDATA(const std::string& /*Text*/) {}
    virtual void ReadCloseTag(const std::string& /*Name*/) {}

private:
    // One handler per state; each advances Column (a byte offset in Text).
    void Dispatch(std::string_view Text, Integer Line, size_t& Column);
    void ScanNone(std::string_view Text, size_t& Column);
    void ScanReady(std::string_view Text, size_t& Column);
    void ScanOpenTag(std::string_view Text, size_t& Column);
    void ScanAttributes(std::string_view Text, Integer Line, size_t& Column);
    void ScanCloseEmptyTag();
    void ScanText(std::string_view Text, size_t& Column);
    void ScanCloseTag(std::string_view Text, size_t& Column);
    void ScanEscape(std::string_view Text, Integer Line, size_t& Column);
    void ScanBracket(std::string_view Text, Integer Line, size_t& Column);
    void ScanDeclare(std::string_view Text, size_t& Column);
    // Collects up to Terminator (which must stand whole on one line), then
    // changes to Target.
    void BodyScan(std::string_view Text, size_t& Column, TkvScanState Target, std::string_view Terminator);
    // Skips white space; every other character must be the next one of Expected.
    void StrictScan(std::string_view Text, Integer Line, size_t& Column, TkvScanState Target,
                    std::string_view Expected);

    void AddBuffer(std::string_view Text, TkvScanState NewState);
    // Leaving a state delivers its buffer; staying keeps collecting.
    void ChangeState(TkvScanState NewState);
    void Deliver(TkvScanState Left, const std::string& Text);
    // After an element has closed: text follows inside an element, the
    // prolog rules outside it.
    void ElementClosed();
    void CheckDepth(std::string_view Text, Integer Line, size_t Column);
    [[noreturn]] void RaiseAt(const std::string& Message, std::string_view Text, Integer Line, size_t Column) const;

    std::string FBuffer;
    std::string FCurrentTag;
    TkvScanState FState = ssNone;
    TkvDeclarePhases FDeclareState = dpELEMENT;
    Integer FDepthIn = 0;
    Integer FDepthOut = 0;
    TkvScanState FSection = ssProlog;
    std::string FNextScan;
    size_t FNextScanMatched = 0;
    TkvScanState FNextState = ssNone;
    bool FCompleted = false;
    bool FStarted = false;
    bool FAtStart = true;
    // The quote open in a start tag's attributes; a value may hold line breaks.
    char FAttributeQuote = 0;
    Integer FMaxDepth = 0;
};
