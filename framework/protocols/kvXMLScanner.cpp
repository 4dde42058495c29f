/*
 * Splits XML text into tokens with a state machine that can pause at the end of a line and resume
 * on the next. Parse cuts text into lines, ParseLine passes each to Dispatch, and the handler for
 * FState consumes part of it, gathers characters in FBuffer and chooses the next state. Leaving a
 * state through ChangeState hands the buffer to the Read method belonging to that state. Depth is
 * counted when a start tag ends and when an element closes, and it decides whether text or a new
 * prolog follows.
 */
#include "framework/protocols/kvXMLScanner.h"

#include "framework/protocols/kvXMLUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstring>

namespace {

// The trailing blank keeps instructions such as <?xml-stylesheet from being taken for the
// declaration.
constexpr std::string_view Declaration = "<?xml ";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsSkippedWhite(char C) {
    return C == '\0' || C == '\t' || C == '\n' || C == '\r' || C == ' ';
}

} // namespace

// --- entry points ----------------------------------------------------------------

void TkvXMLScanner::ParseLine(std::string_view vText, Integer vLine) {
    if (!Active()) throw EkvXMLException("Scanner not started");
    size_t column = 0;
    // An empty element's close consumes nothing, so it runs also at the end of the line.
    while (column < vText.size() || FState == ssCloseEmptyTag)
        Dispatch(vText, vLine, column);
}

void TkvXMLScanner::Parse(std::string_view vText) {
    // Ill-formed UTF-8 reads as U+FFFD here too, as it does from a stream.
    if (!rtl::IsValidUtf8(vText)) {
        const std::string valid = rtl::ValidUtf8(vText);
        // Runs once more at most, since the repaired text passes the test.
        Parse(valid);
        return;
    }
    Integer line = 1;
    size_t start = 0;
    std::string withLF;
    while (start < vText.size()) {
        size_t end = start;
        while (end < vText.size() && vText[end] != '\r' && vText[end] != '\n')
            ++end;
        // Each line keeps its end, read as LF (a CR LF or a lone CR too), so
        // that text and attribute values keep their line breaks.
        if (end == vText.size()) {
            ParseLine(vText.substr(start), line++);
        } else if (vText[end] == '\n') {
            ParseLine(vText.substr(start, end + 1 - start), line++);
        } else {
            withLF.assign(vText.substr(start, end - start));
            withLF += '\n';
            ParseLine(withLF, line++);
            if (end + 1 < vText.size() && vText[end + 1] == '\n') ++end;
        }
        start = end + 1;
    }
}

void TkvXMLScanner::DoStop() {
    // Text is normally delivered when the next markup begins, so what follows the last markup is
    // still waiting here. FState is left unchanged.
    Deliver(FState, FBuffer);
    FBuffer.clear();
}

// Unfinished markup is reported first. The states left to the default case, such as ssText and
// ssProlog, are judged by depth alone.
void TkvXMLScanner::CheckEnded() const {
    const char* inside = nullptr;
    switch (FState) {
    case ssHeader:
        inside = "the XML declaration";
        break;
    case ssReady:
    case ssOpenTag:
    case ssAttributes:
        inside = "a start tag";
        break;
    case ssCloseTag:
    case ssScanStricted:
        inside = "a closing tag";
        break;
    case ssPI:
        inside = "a processing instruction";
        break;
    case ssComment:
        inside = "a comment";
        break;
    case ssCDATA:
        inside = "a CDATA section";
        break;
    case ssEscape:
    case ssBracket:
    case ssDeclare:
        inside = "a markup declaration";
        break;
    default:
        break;
    }
    if (inside != nullptr) throw EkvXMLParserException(std::string("The XML text ends inside ") + inside);
    if (GetDepth() > 0)
        throw EkvXMLParserException("The XML text ends with " + std::to_string(GetDepth()) + " element" +
                                    (GetDepth() == 1 ? "" : "s") + " still open");
}

void TkvXMLScanner::PlainReadText(const std::string& Text) {
    std::string decoded;
    // The text goes on as it was read when the decoder returns false.
    if (Entities().DecodeReferencesTo(Text, decoded))
        ReadText(decoded);
    else
        ReadText(Text);
}

void TkvXMLScanner::ReadHeader(const std::string& Text) {
    // Pieces between blanks and line breaks; a quoted part is never split and keeps its quotes.
    size_t pos = 0;
    while (pos < Text.size()) {
        const size_t start = pos;
        char quote = 0;
        while (pos < Text.size()) {
            const char c = Text[pos];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ' ' || c == '\r' || c == '\n' || c == '\0') {
                break;
            }
            ++pos;
        }
        // version="1.0" encoding="UTF-8" gives two pieces, each with its quotes. The test skips
        // the empty pieces between neighbouring blanks.
        if (pos > start) Header().Add(Text.substr(start, pos - start));
        ++pos;
    }
}

// --- tokens ------------------------------------------------------------------------

void TkvXMLScanner::Deliver(TkvScanState Left, const std::string& Text) {
    // Left is the state being left, which tells what the buffer holds. Processing instructions and
    // markup declarations are collected like comments but have no case here, so they reach no
    // handler.
    switch (Left) {
    case ssHeader:
        ReadHeader(Text);
        break;
    case ssText:
        PlainReadText(Text);
        break;
    case ssOpenTag:
        ReadOpenTag(Text);
        break;
    case ssAttributes:
        ReadAttributes(Text);
        break;
    case ssCloseEmptyTag:
    case ssCloseTag:
        ReadCloseTag(Text);
        break;
    case ssComment:
        ReadComment(Text);
        break;
    case ssCDATA:
        ReadCDATA(Text);
        break;
    default:
        break; // the buffer is dropped
    }
}

void TkvXMLScanner::ChangeState(TkvScanState NewState) {
    // Staying in the same state delivers nothing and keeps the buffer.
    if (NewState == FState) return;
    const TkvScanState left = FState;
    // The new state is set before delivery, so a handler that asks for the state sees the one
    // being entered.
    FState = NewState;
    Deliver(left, FBuffer);
    FBuffer.clear();
}

// Appends the last piece of a token and delivers it together with what earlier lines left in the
// buffer.
void TkvXMLScanner::AddBuffer(std::string_view Text, TkvScanState NewState) {
    FBuffer.append(Text);
    ChangeState(NewState);
}

void TkvXMLScanner::RaiseAt(const std::string& Message, std::string_view Text, Integer Line, size_t Column) const {
    // Turns a byte offset counted from 0 into a UTF-16 column counted from 1: for "<" after "é",
    // offset 2 becomes 1 and column 2 is reported.
    const auto column = static_cast<Integer>(rtl::ByteToUtf16Offset(Text, Column) + 1);
    throw EkvXMLParserException(Message, Line, column);
}

void TkvXMLScanner::CheckDepth(std::string_view Text, Integer Line, size_t Column) {
    // A limit of 0 switches the check off. Callers count the new element first, so with a limit of
    // 256 the 256th level passes and the 257th raises.
    if (FMaxDepth > 0 && GetDepth() > FMaxDepth)
        RaiseAt("Elements nested deeper than " + std::to_string(FMaxDepth), Text, Line, Column);
}

void TkvXMLScanner::ElementClosed() {
    FDepthOut += 1;
    // Without a declaration FStarted is not set here, and closing the outermost element then does
    // not complete the document.
    if (FStarted && GetDepth() == 0) FCompleted = true;
    // Callers read FNextState afterwards: text goes on inside a parent, while after the outermost
    // element a new document may begin.
    FNextState = GetDepth() > 0 ? ssText : ssNone;
}

// --- scans -----------------------------------------------------------------------------

void TkvXMLScanner::BodyScan(std::string_view Text, size_t& Column, TkvScanState Target, std::string_view Terminator) {
    // The terminator is found only when it lies whole within Text. Parse and ParseStream cut at
    // line ends, so they never split one; a direct caller of ParseLine must not either.
    const size_t found = Text.find(Terminator, Column);
    if (found == std::string_view::npos) {
        FBuffer.append(Text.substr(Column));
        Column = Text.size();
        return;
    }
    // Both values are measured from the old Column, so the body is taken before Column moves.
    const std::string_view body = Text.substr(Column, found - Column);
    Column = found + Terminator.size();
    AddBuffer(body, Target);
}

// Accepts nothing but Expected, with white space skipped around it. The prolog uses it to reach
// "<" and a closing tag to reach ">".
void TkvXMLScanner::StrictScan(std::string_view Text, Integer Line, size_t& Column, TkvScanState Target,
                               std::string_view Expected) {
    const size_t began = Column;
    while (Column < Text.size()) {
        const char c = Text[Column];
        if (IsSkippedWhite(c)) {
            ++Column;
            continue;
        }
        if (FNextScanMatched >= Expected.size() || c != Expected[FNextScanMatched])
            RaiseAt("syntax error", Text, Line, began);
        ++Column;
        // The match count is a member, so a scan cut by a line end resumes where it was. It
        // returns to 0 for the next scan.
        if (++FNextScanMatched == Expected.size()) {
            FNextScanMatched = 0;
            ChangeState(Target);
            return;
        }
    }
}

// --- state handlers ------------------------------------------------------------------

void TkvXMLScanner::Dispatch(std::string_view Text, Integer Line, size_t& Column) {
    switch (FState) {
    case ssNone:
        ScanNone(Text, Column);
        break;
    case ssHeader:
        BodyScan(Text, Column, ssProlog, "?>");
        break;
    case ssProlog:
        StrictScan(Text, Line, Column, ssReady, "<");
        break;
    case ssReady:
        ScanReady(Text, Column);
        break;
    case ssOpenTag:
        ScanOpenTag(Text, Column);
        break;
    case ssAttributes:
        ScanAttributes(Text, Line, Column);
        break;
    case ssCloseEmptyTag:
        ScanCloseEmptyTag();
        break;
    case ssText:
        ScanText(Text, Column);
        break;
    case ssCloseTag:
        ScanCloseTag(Text, Column);
        break;
    case ssScanStricted:
        StrictScan(Text, Line, Column, FNextState, FNextScan);
        break;
    case ssPI:
        // Instructions and comments return to the section they stood in: the prolog before the
        // first start tag, character data after it.
        BodyScan(Text, Column, FSection, "?>");
        break;
    case ssEscape:
        ScanEscape(Text, Line, Column);
        break;
    case ssComment:
        BodyScan(Text, Column, FSection, "-->");
        break;
    case ssBracket:
        ScanBracket(Text, Line, Column);
        break;
    case ssCDATA:
        BodyScan(Text, Column, ssText, "]]>");
        break;
    case ssDeclare:
        ScanDeclare(Text, Column);
        break;
    default:
        throw EkvXMLException("Parser state not assigned");
    }
}

void TkvXMLScanner::ScanNone(std::string_view Text, size_t& Column) {
    if (FAtStart) {
        // A byte order mark is skipped only at the very start, although this state returns after
        // each outermost element.
        FAtStart = false;
        if (Text.substr(Column).starts_with(ByteOrderMark)) Column += ByteOrderMark.size();
    }
    if (Text.substr(Column).starts_with(Declaration)) {
        FStarted = true;
        FCompleted = false;
        Column += Declaration.size();
        ChangeState(ssHeader);
    } else {
        // Nothing is consumed here, so the prolog scan sees the same "<". An instruction that is
        // not the declaration is then recognised in ScanReady.
        ChangeState(ssProlog);
    }
}

void TkvXMLScanner::ScanReady(std::string_view Text, size_t& Column) {
    switch (Text[Column]) {
    case '!':
        ++Column;
        ChangeState(ssEscape);
        break;
    case '/':
        if (FSection == ssProlog) throw EkvXMLParserException("Can not close tag in prolog section");
        ++Column;
        ChangeState(ssCloseTag);
        break;
    case '?':
        ++Column;
        ChangeState(ssPI);
        break;
    default:
        // The character already belongs to the tag name, so Column stays. From this first start
        // tag on, FSection is no longer the prolog.
        FSection = ssText;
        ChangeState(ssOpenTag);
        break;
    }
}

void TkvXMLScanner::ScanOpenTag(std::string_view Text, size_t& Column) {
    const size_t last = kvXMLUtils::ScanIdentifierBytes(Text, Column);
    // Kept apart from the buffer, which is cleared on delivery, because an empty element needs its
    // name again for its close.
    FCurrentTag = std::string(Text.substr(Column, last + 1 - Column));
    Column = last + 1;
    FAttributeQuote = 0;
    AddBuffer(FCurrentTag, ssAttributes);
}

void TkvXMLScanner::ScanAttributes(std::string_view Text, Integer Line, size_t& Column) {
    const size_t began = Column;
    // The open quote is kept in a member, so a value may run over several lines. Inside quotes "/"
    // and ">" are data, as in <a t="x>y">.
    char& quote = FAttributeQuote;
    for (size_t pos = Column; pos < Text.size(); ++pos) {
        const char c = Text[pos];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/') {
            if (pos + 1 >= Text.size() || Text[pos + 1] != '>') RaiseAt("Tag not well-formed", Text, Line, began);
            // Depth is counted at the end of the start tag, when ReadOpenTag has already run. A
            // tag beyond the limit raises before its attributes are delivered.
            FDepthIn += 1;
            CheckDepth(Text, Line, pos);
            const std::string_view attributes = Text.substr(Column, pos - Column);
            Column = pos + 2;
            // Delivers the attributes now; ParseLine then runs the close as a step of its own,
            // even when the line has ended.
            AddBuffer(attributes, ssCloseEmptyTag);
            return;
        } else if (c == '>') {
            FDepthIn += 1;
            CheckDepth(Text, Line, pos);
            const std::string_view attributes = Text.substr(Column, pos - Column);
            Column = pos + 1;
            AddBuffer(attributes, ssText);
            return;
        }
    }
    FBuffer.append(Text.substr(Column));
    Column = Text.size();
}

void TkvXMLScanner::ScanCloseEmptyTag() {
    // ChangeState delivers the buffer, so the name is put there for ReadCloseTag. In <a><b/></a>
    // the close of b takes the depth from 2 to 1 and text goes on.
    FBuffer = FCurrentTag;
    FCurrentTag.clear();
    ElementClosed();
    // Inside an element the next text is character data; after the outermost
    // one the prolog rules apply again.
    ChangeState(FNextState == ssText ? ssText : ssNone);
}

void TkvXMLScanner::ScanText(std::string_view Text, size_t& Column) {
    const void* found = std::memchr(Text.data() + Column, '<', Text.size() - Column);
    if (found == nullptr) {
        FBuffer.append(Text.substr(Column));
        Column = Text.size();
        return;
    }
    const size_t pos = static_cast<size_t>(static_cast<const char*>(found) - Text.data());
    const std::string_view text = Text.substr(Column, pos - Column);
    Column = pos + 1;
    // Text over several lines arrives as one piece. It is delivered even when empty, as between
    // the tags of <a><b>, so ReadText must accept an empty string.
    AddBuffer(text, ssReady);
}

void TkvXMLScanner::ScanCloseTag(std::string_view Text, size_t& Column) {
    FCurrentTag.clear();
    const size_t last = kvXMLUtils::ScanIdentifierBytes(Text, Column);
    const std::string_view name = Text.substr(Column, last + 1 - Column);
    FNextScan = ">";
    FNextScanMatched = 0;
    Column = last + 1;
    // Must come before the ">" is scanned, because StrictScan takes FNextState as its target.
    // ReadCloseTag likewise runs before the ">" is seen.
    ElementClosed();
    AddBuffer(name, ssScanStricted);
}

void TkvXMLScanner::ScanEscape(std::string_view Text, Integer Line, size_t& Column) {
    const char c = Text[Column];
    if (c == '-') {
        if (Text.substr(Column, 2) != "--") RaiseAt("Comment not well-formed", Text, Line, Column);
        Column += 2;
        ChangeState(ssComment);
    } else if (c == '[') {
        ++Column;
        // The buffer has been empty since this state was entered and ssEscape has no handler, so
        // nothing is lost by setting the state directly.
        FState = ssBracket;
    } else {
        const size_t last = kvXMLUtils::ScanIdentifierBytes(Text, Column);
        if (Text.substr(Column, last + 1 - Column) == "DOCTYPE") {
            FDeclareState = dpDOCTYPE;
            // FDepthIn counts start tags and is not lowered when an element closes, so a DOCTYPE
            // after the root is refused as well.
            if (FDepthIn > 0) RaiseAt("Cannot have a DOCTYPE declaration outside of a prolog", Text, Line, Column);
        }
        Column = std::min(last + 2, Text.size());
        ChangeState(ssDeclare);
    }
}

void TkvXMLScanner::ScanBracket(std::string_view Text, Integer Line, size_t& Column) {
    const size_t last = kvXMLUtils::ScanIdentifierBytes(Text, Column);
    // Takes the identifier and one character more: for "CDATA[" last is 4 bytes past Column, which
    // gives 6 bytes. All of them must stand on one line.
    const std::string_view read = Text.substr(Column, last + 2 - Column);
    if (read != "CDATA[") RaiseAt("CDATA expected but " + std::string(read) + " found", Text, Line, Column);
    Column += read.size();
    ChangeState(ssCDATA);
}

void TkvXMLScanner::ScanDeclare(std::string_view Text, size_t& Column) {
    switch (FDeclareState) {
    case dpELEMENT:
    case dpDOCTYPE:
        // The body is collected up to ">" only to be passed over, since Deliver drops it.
        BodyScan(Text, Column, FSection, ">");
        break;
    default:
        throw EkvXMLException("Declare state not assigned");
    }
}
