/*
 * Turns a sequence of calls into a document on a stream. The base class checks names and text and
 * decides on order and layout, while its descendants write the tokens as XML, as lines of calls or
 * as braces and pairs. An element goes through StartTag, its attributes, StopTag, its content and
 * CloseTag; the composite operations run that sequence for the caller. In smart mode the names of
 * open elements are kept in a list, which supplies both the indent level and the check on closing
 * tags. FTaging remembers whether a tag or text came last, so that line breaks stay out of text.
 */
#include "framework/protocols/kvXMLWriter.h"

#include "base/commons/kvUtils.h"
#include "framework/protocols/kvXMLUtils.h"
#include "platform/rtl/rtlUnicode.h"

#include <cstdio>

namespace {

// Two empty arguments give an empty name, which CloseOpened takes to mean the innermost open
// element.
std::string Qualified(const std::string& NameSpace, const std::string& Name) {
    return NameSpace.empty() ? Name : NameSpace + ":" + Name;
}

} // namespace

// --- output -------------------------------------------------------------------

void TkvCustomXMLWriter::WriteString(std::string_view S) {
    Stream()->WriteUTF8String(S);
}

void TkvCustomXMLWriter::WriteLine(std::string_view S) {
    Stream()->WriteUTF8Line(S);
}

// The line end comes first and the indent after it. With empty FTabs the line end alone is
// written, whatever the level.
void TkvCustomXMLWriter::Break(Integer Level) {
    std::string text = Stream()->EndOfLine();
    for (Integer i = 0; i < Level; ++i)
        text += FTabs;
    WriteString(text);
}

std::string TkvCustomXMLWriter::GetIndents(Integer Count) const {
    return kvUtils::RepeatString(FTabs, Count);
}

void TkvCustomXMLWriter::SetSmart(bool Value) {
    // FOpenedTags is filled only in smart mode, so a switch between two tags would leave the list
    // out of step with the elements really open.
    if (Active()) throw EkvXMLException("Can not change smart value white opened");
    FSmart = Value;
}

// --- declaration and end -------------------------------------------------------

void TkvCustomXMLWriter::DoStart() {
    TStringList& header = Header();
    // The quotes belong to the stored value because the loop below writes each header entry as it
    // stands. An empty version or charset sets no entry, nor does a Standalone that is neither Yes
    // nor No.
    if (!Version().empty()) header.SetValue("version", "\"" + Version() + "\"");
    if (!Charset().empty()) header.SetValue("encoding", "\"" + Charset() + "\"");
    if (Standalone() == TkvBoolean::Yes)
        header.SetValue("standalone", "\"yes\"");
    else if (Standalone() == TkvBoolean::No)
        header.SetValue("standalone", "\"no\"");
    std::string declaration = "<?xml ";
    for (Integer i = 0; i < header.Count(); ++i) {
        if (i > 0) declaration += ' ';
        declaration += header.Strings(i);
    }
    declaration += " ?>";
    WriteLine(declaration);
}

void TkvCustomXMLWriter::DoStop() {
    if (!FSmart) return;
    // Each pass takes the last name off the list, so elements close from the innermost outwards.
    // Outside smart mode no names are recorded, and closing the elements is left to the caller.
    while (OpenedCount() > 0)
        CloseTag();
}

// --- building blocks -------------------------------------------------------------

void TkvCustomXMLWriter::StartTag(const std::string& NameSpace, const std::string& Name) {
    const std::string name = Qualified(NameSpace, Name);
    // Checked before anything is written, so a refused name leaves no half-written tag on the
    // stream.
    CheckName(name);
    FAttributesCount = 0;
    // Must run before the name is added to the list: a root is written at level 0, its child at
    // level 1. After text FTaging is false and no break is made, since it would become part of the
    // character data.
    if (FSmart && FTaging && !FTabs.empty()) Break(OpenedCount());
    DoWriteStartTag(name);
    FTaging = true;
    FTagStarted = true;
    if (FSmart) FOpenedTags.Add(name);
}

void TkvCustomXMLWriter::AddAttribute(const std::string& Name, const std::string& Value) {
    if (!FTagStarted) throw EkvXMLException("There is no tag started");
    CheckName(Name);
    CheckText(Value);
    // The element itself is already in the list, so an attribute on a new line is indented one
    // level deeper than its tag. Without FBreaks only a value longer than FMaxLine UTF-16 units
    // moves down, and the first attribute stays on the tag's line whatever its length.
    if (!FSmart)
        WriteString(" ");
    else if (FBreaks)
        Break(OpenedCount());
    else if (FAttributesCount > 0 && static_cast<Integer>(rtl::Utf16Length(Value)) > FMaxLine)
        Break(OpenedCount());
    else
        WriteString(" ");
    DoWriteAttribute(Name, Value);
    ++FAttributesCount;
}

void TkvCustomXMLWriter::AddAttributes(const TNames& AttNames, const TNames& AttValues) {
    // The shorter list decides: a name without a value is left out here, whereas OpenTag writes it
    // with an empty value.
    for (size_t i = 0; i < AttNames.size() && i < AttValues.size(); ++i)
        AddAttribute(AttNames[i], AttValues[i]);
}

void TkvCustomXMLWriter::AddXMLNS(const std::string& NameSpace, const std::string& Value) {
    AddAttribute(NameSpace.empty() ? "xmlns" : "xmlns:" + NameSpace, Value);
}

void TkvCustomXMLWriter::StopTag(const std::string& NameSpace, const std::string& Name, bool CloseIt) {
    const std::string name = Qualified(NameSpace, Name);
    if (!FTagStarted) throw EkvXMLException("Tag not started");
    DoWriteStopTag(name, CloseIt);
    // From here on AddAttribute raises until the next StartTag.
    FTagStarted = false;
    FAttributesCount = 0;
    if (!CloseIt) return;
    // An element ended here gets no CloseTag, so its name has to leave the list now; otherwise the
    // parent's CloseTag would meet the wrong name.
    if (FSmart) CloseOpened(name);
    FTaging = true;
}

void TkvCustomXMLWriter::StopTag(const std::string& NameSpace, const std::string& Name, const TCallback& vCallback) {
    // The element stays open while the callback writes its content. An exception from the callback
    // passes through and the closing tag is not written.
    StopTag(NameSpace, Name, false);
    if (vCallback) vCallback();
    CloseTag(NameSpace, Name);
}

// Returns the name to write in the closing tag. An empty Name takes the innermost element; any
// other must equal it exactly, prefix included. With a and then x:b open, closing either a or b
// raises and leaves the list as it was.
std::string TkvCustomXMLWriter::CloseOpened(const std::string& Name) {
    if (Name.empty()) {
        // An empty list fails with the list's own index error.
        const std::string last = FOpenedTags.Strings(OpenedCount() - 1);
        FOpenedTags.Delete(OpenedCount() - 1);
        return last;
    }
    if (OpenedCount() == 0) throw EkvXMLException("Tag name not opened");
    const std::string last = FOpenedTags.Strings(OpenedCount() - 1);
    if (last != Name) throw EkvXMLException("Tag name \"" + Name + "\" is not \"" + last + "\"");
    FOpenedTags.Delete(OpenedCount() - 1);
    return Name;
}

void TkvCustomXMLWriter::CloseTag(const std::string& NameSpace, const std::string& Name) {
    std::string name = Qualified(NameSpace, Name);
    // In smart mode the name is one that StartTag checked.
    if (!FSmart) CheckName(name);
    if (FSmart) {
        // The name leaves the list before the break, so the closing tag is indented like its start
        // tag. When a holds b and b holds text, b closes right behind the text; FTaging, set again
        // below, then lets a close on a new line.
        name = CloseOpened(name);
        if (FTaging && !FTabs.empty()) Break(OpenedCount());
    }
    DoWriteCloseTag(name);
    FTaging = true;
}

// --- composite operations ----------------------------------------------------------

void TkvCustomXMLWriter::OpenTag(const std::string& NameSpace, const std::string& Name, const TNames& AttNames,
                                 const TNames& AttValues, bool CloseIt) {
    StartTag(NameSpace, Name);
    static const std::string empty;
    // The names set the count: a missing value is written as empty, and surplus values are
    // ignored.
    for (size_t i = 0; i < AttNames.size(); ++i)
        AddAttribute(AttNames[i], i < AttValues.size() ? AttValues[i] : empty);
    StopTag(NameSpace, Name, CloseIt);
}

void TkvCustomXMLWriter::AddTag(const std::string& NameSpace, const std::string& Name, const TNames& AttNames,
                                const TNames& AttValues, const TCallback& vCallback) {
    // Without a callback the element ends in its start tag. With one it gets a separate closing
    // tag, even if the callback writes nothing.
    if (!vCallback) {
        OpenTag(NameSpace, Name, AttNames, AttValues, true);
        return;
    }
    OpenTag(NameSpace, Name, AttNames, AttValues, false);
    vCallback();
    CloseTag(NameSpace, Name);
}

void TkvCustomXMLWriter::AddTag(const std::string& NameSpace, const std::string& Name, const std::string& xNameSpace,
                                const std::string& xName, const std::string& xText, const TNames& xAttNames,
                                const TNames& xAttValues) {
    // AddText writes nothing for an empty xText, so the outer element then stands without a child.
    // Capturing by reference is enough because AddTag calls the lambda before it returns.
    AddTag(NameSpace, Name, [&] { AddText(xNameSpace, xName, xText, xAttNames, xAttValues); });
}

void TkvCustomXMLWriter::AddText(const std::string& Value) {
    // Returning here leaves FTaging as it was, so empty text does not suppress the next line
    // break.
    if (Value.empty()) return;
    CheckText(Value);
    DoWriteText(Value);
    FTaging = false;
}

void TkvCustomXMLWriter::AddTextKeepingSpaces(const std::string& Value) {
    // The cast matters where char is signed: the bytes of a non-ASCII character would be negative
    // and would count as white space.
    const auto space = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    // Only the two ends decide: "a b" goes out as ordinary text, " a" takes the other path.
    if (Value.empty() || (!space(Value.front()) && !space(Value.back()))) {
        AddText(Value);
        return;
    }
    CheckText(Value);
    DoWriteTextKeepingSpaces(Value);
    FTaging = false;
}

void TkvCustomXMLWriter::AddText(const std::string& NameSpace, const std::string& TagName, const std::string& Text,
                                 const TNames& AttNames, const TNames& AttValues) {
    // Empty text drops the whole element, its attributes included.
    if (Text.empty()) return;
    OpenTag(NameSpace, TagName, AttNames, AttValues, false);
    AddText(Text);
    CloseTag(NameSpace, TagName);
}

void TkvCustomXMLWriter::AddComment(const std::string& Value) {
    CheckText(Value);
    if (FSmart) WriteString(" ");
    DoWriteComment(Value);
}

void TkvCustomXMLWriter::AddCommentLine(const std::string& Value) {
    CheckText(Value);
    if (FSmart && !FTabs.empty()) {
        WriteLine("");
        WriteString(GetIndents());
    }
    DoWriteComment(Value);
}

void TkvCustomXMLWriter::AddCDATA(const std::string& Value) {
    CheckText(Value);
    if (FSmart && !FTabs.empty()) WriteString(GetIndents());
    DoWriteCDATA(Value);
}

// --- TkvXMLWriter -----------------------------------------------------------------

namespace {

// Comment text as XML allows it: no "--" inside and no "-" at the end.
std::string SafeComment(std::string Text) {
    // The search resumes on the second hyphen, now behind the inserted blank, so a longer run is
    // split as well: "---" becomes "- --", then "- - -", and the check below adds a blank at the
    // end.
    for (size_t pos = Text.find("--"); pos != std::string::npos; pos = Text.find("--", pos + 2))
        Text.insert(pos + 1, " ");
    if (!Text.empty() && Text.back() == '-') Text += ' ';
    return Text;
}

// CDATA content written raw; a "]]>" inside ends one section and starts the next.
std::string CDATASections(const std::string& Text) {
    std::string result = "<![CDATA[";
    size_t done = 0;
    for (size_t pos = Text.find("]]>"); pos != std::string::npos; pos = Text.find("]]>", done)) {
        // The cut falls between "]]" and ">". For a]]>b the first section holds a]] and the second
        // >b: neither contains the terminator, and the two contents joined give the text back.
        result.append(Text, done, pos + 2 - done);
        result += "]]><![CDATA[";
        done = pos + 2;
    }
    result.append(Text, done, std::string::npos);
    result += "]]>";
    return result;
}

std::string CodeText(char32_t Code) {
    char text[16];
    // Pads to four digits, so 1 reads U+0001. The longest code point, U+10FFFF, takes nine bytes
    // with its terminating zero.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(Code));
    return text;
}

// The white space a parser would not keep as it is: all of it in an
// attribute value (normalised to blanks), CR in text (line ends become LF).
std::string ReferWhiteSpace(std::string Text, bool InAttribute) {
    const char* const white = InAttribute ? "\t\n\r" : "\r";
    size_t pos = Text.find_first_of(white);
    if (pos == std::string::npos) return Text;
    std::string result(Text, 0, pos);
    // The loop visits all that follows the first hit, so in text it also meets tabs and LFs and
    // has to pass them on: CR LF becomes the reference for 13 and a plain LF.
    for (; pos < Text.size(); ++pos) {
        switch (Text[pos]) {
        case '\t':
            result += InAttribute ? "&#9;" : "\t";
            break;
        case '\n':
            result += InAttribute ? "&#10;" : "\n";
            break;
        case '\r':
            result += "&#13;";
            break;
        default:
            result += Text[pos];
        }
    }
    return result;
}

} // namespace

void TkvXMLWriter::CheckName(const std::string& Name) const {
    if (!kvXMLUtils::IsXmlName(Name)) throw EkvXMLException("Cannot write XML: \"" + Name + "\" is not an XML name");
}

void TkvXMLWriter::CheckText(std::string_view Text) const {
    char32_t code = 0;
    if (kvXMLUtils::FindNonXmlChar(Text, code) == std::string_view::npos) return;
    // FindNonXmlChar reports U+FFFD only for an ill-formed sequence, so this message cannot hit
    // text that holds the character itself.
    if (code == 0xFFFD) throw EkvXMLException("Cannot write XML: the text is not well-formed UTF-8");
    throw EkvXMLException("Cannot write XML: the text holds " + CodeText(code) + ", which XML does not allow");
}

void TkvXMLWriter::DoWriteStartTag(const std::string& Name) {
    WriteString("<" + Name);
}

// The value is encoded first and its white space replaced second: in the other order the
// ampersands of the new references would themselves pass through the encoder.
void TkvXMLWriter::DoWriteAttribute(const std::string& Name, const std::string& Value) {
    // Always in double quotes: the escaped value holds none, whatever it begins with.
    WriteString(Name + "=\"" + ReferWhiteSpace(EntityEncode(Value), true) + "\"");
}

void TkvXMLWriter::DoWriteStopTag(const std::string&, bool CloseIt) {
    WriteString(CloseIt ? "/>" : ">");
}

void TkvXMLWriter::DoWriteCloseTag(const std::string& Name) {
    WriteString("</" + Name + ">");
}

void TkvXMLWriter::DoWriteText(const std::string& Value) {
    std::string encoded;
    // RenderTo tells whether it changed anything; if not, Value itself is written and encoded is
    // ignored.
    const bool changed = Entities().RenderTo(Value, erwEncode, encoded);
    if (Value.find('\r') != std::string::npos)
        WriteString(ReferWhiteSpace(changed ? encoded : Value, false));
    else
        WriteString(changed ? encoded : Value);
}

void TkvXMLWriter::DoWriteComment(const std::string& Value) {
    WriteString("<!--" + SafeComment(EntityEncode(Value)) + "-->");
}

void TkvXMLWriter::DoWriteCDATA(const std::string& Value) {
    WriteString(CDATASections(Value));
}

void TkvXMLWriter::DoWriteTextKeepingSpaces(const std::string& Value) {
    // A CR in CDATA would be read back as a line end: such text keeps its references.
    if (Value.find('\r') != std::string::npos)
        DoWriteText(Value);
    else
        WriteString(CDATASections(Value));
}

// --- TkvCodelineWriter ------------------------------------------------------------

namespace {

// q and Q differ only in case: q asks for single quotes, for the code lines, and Q for double
// quotes, for the JSON writer.
std::string q(const std::string& S) {
    return kvUtils::QuoteStr(S, "'");
}

std::string Q(const std::string& S) {
    return kvUtils::QuoteStr(S, "\"");
}

} // namespace

// Each operation of this writer writes one statement complete with its semicolon and keeps no
// state for the next. Blanks and line breaks between statements come from the base class.
void TkvCodelineWriter::DoWriteStartTag(const std::string& Name) {
    WriteString("AddStartTag(" + q(Name) + ");");
}

void TkvCodelineWriter::DoWriteAttribute(const std::string& Name, const std::string& Value) {
    WriteString("AddAttribute(" + q(Name) + ", " + q(Value) + ");");
}

void TkvCodelineWriter::DoWriteStopTag(const std::string& Name, bool) {
    WriteString("StopTag(" + q(Name) + ");");
}

void TkvCodelineWriter::DoWriteCloseTag(const std::string& Name) {
    WriteString("CloseTag(" + q(Name) + ");");
}

void TkvCodelineWriter::DoWriteText(const std::string& Value) {
    WriteString("AddText(" + q(Value) + ");");
}

void TkvCodelineWriter::DoWriteComment(const std::string& Value) {
    WriteString("AddComment(" + q(Value) + ");");
}

void TkvCodelineWriter::DoWriteCDATA(const std::string& Value) {
    WriteString("AddCDATA(" + q(Value) + ");");
}

// --- TkvJSONWriter -----------------------------------------------------------------

void TkvJSONWriter::DoWriteStartTag(const std::string& Name) {
    WriteString(Q(Name) + " = {");
}

void TkvJSONWriter::DoWriteAttribute(const std::string& Name, const std::string& Value) {
    WriteString(Q(Name) + " = " + Q(Value));
}

// The opening brace went out with the start tag, so a plain stop has nothing to add. An element
// that ends here gets its closing brace now, as no CloseTag follows.
void TkvJSONWriter::DoWriteStopTag(const std::string&, bool CloseIt) {
    if (CloseIt) WriteString("}");
}

void TkvJSONWriter::DoWriteCloseTag(const std::string&) {
    WriteString("}");
}

// Text has no name of its own, so it goes out as a pair under the fixed name "Value", in the same
// form as an attribute.
void TkvJSONWriter::DoWriteText(const std::string& Value) {
    DoWriteAttribute("Value", Value);
}

// The comment's text is dropped, but AddComment has by then written its blank in smart mode.
void TkvJSONWriter::DoWriteComment(const std::string&) {}

void TkvJSONWriter::DoWriteCDATA(const std::string&) {}
