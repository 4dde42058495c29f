#pragma once

// The streaming XML writer. Every call writes its text to the filer's stream
// at once; only the names of the open elements are kept (smart mode), so a
// document of any size is written in constant memory. Output is UTF-8 bytes
// whatever the declared charset says.
//
// TkvCustomXMLWriter holds the writing interface; its three descendants turn
// the seven primitive events into text: TkvXMLWriter (XML), TkvCodelineWriter
// (code statements) and TkvJSONWriter (a brace notation).
//
// Smart mode breaks lines and indents with Tabs, keeps the open elements and
// checks each closing name against the innermost one. The e-invoices are
// written in smart mode, so the exact text here (declaration with " ?>",
// breaks, indentation, quoting, escaping, empty elements) is what the tax
// authority receives.

#include "framework/protocols/kvXML.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvCustomXMLWriter : public TkvXMLFiler {
public:
    using TCallback = std::function<void()>;
    using TNames = std::vector<std::string>;

    TkvCustomXMLWriter() = default;
    TkvCustomXMLWriter(TkvWrapperStream* Stream, bool Owned) : TkvXMLFiler(Stream, Owned) {}
    explicit TkvCustomXMLWriter(std::unique_ptr<TkvWrapperStream> Stream) : TkvXMLFiler(std::move(Stream)) {}
    std::string ClassName() const override { return "TkvCustomXMLWriter"; }

    // --- building blocks
    void StartTag(const std::string& NameSpace, const std::string& Name);
    void StartTag(const std::string& Name) { StartTag("", Name); }
    // Raises "There is no tag started" outside a start tag.
    void AddAttribute(const std::string& Name, const std::string& Value);
    // Pairs of the two arrays; names without a value are skipped.
    void AddAttributes(const TNames& AttNames, const TNames& AttValues);
    void AddXMLNS(const std::string& NameSpace, const std::string& Value);
    // Raises "Tag not started" outside a start tag; CloseIt ends an empty element.
    void StopTag(const std::string& NameSpace, const std::string& Name, bool CloseIt);
    void StopTag(const std::string& Name) { StopTag("", Name, false); }
    void StopTag() { StopTag("", "", false); }
    void StopTag(const std::string& NameSpace, const std::string& Name, const TCallback& vCallback);
    // Smart mode: an empty name closes the innermost element; another name must
    // be the innermost one.
    void CloseTag(const std::string& NameSpace, const std::string& Name);
    void CloseTag(const std::string& Name) { CloseTag("", Name); }
    void CloseTag() { CloseTag("", ""); }

    // --- composite operations
    // Every name is written; a name without a value gets an empty value.
    void OpenTag(const std::string& NameSpace, const std::string& Name, const TNames& AttNames, const TNames& AttValues,
                 bool CloseIt);
    void OpenTag(const std::string& Name) { OpenTag("", Name, TNames{}, TNames{}, false); }
    void OpenTag(const std::string& NameSpace, const std::string& Name) {
        OpenTag(NameSpace, Name, TNames{}, TNames{}, false);
    }
    void OpenTag(const std::string& Name, const TNames& AttNames, const TNames& AttValues) {
        OpenTag("", Name, AttNames, AttValues, false);
    }
    void OpenTag(const std::string& Name, const std::string& AttName, const std::string& AttValue) {
        OpenTag("", Name, TNames{AttName}, TNames{AttValue}, false);
    }
    void OpenTag(const std::string& NameSpace, const std::string& Name, const std::string& AttName,
                 const std::string& AttValue) {
        OpenTag(NameSpace, Name, TNames{AttName}, TNames{AttValue}, false);
    }
    // With a callback: the element around what the callback writes; without
    // one: an empty element.
    void AddTag(const std::string& NameSpace, const std::string& Name, const TNames& AttNames, const TNames& AttValues,
                const TCallback& vCallback);
    void AddTag(const std::string& Name, const TCallback& vCallback) {
        AddTag("", Name, TNames{}, TNames{}, vCallback);
    }
    void AddTag(const std::string& NameSpace, const std::string& Name, const TCallback& vCallback) {
        AddTag(NameSpace, Name, TNames{}, TNames{}, vCallback);
    }
    void AddTag(const std::string& NameSpace, const std::string& Name, const std::string& AttName,
                const std::string& AttValue, const TCallback& vCallback) {
        AddTag(NameSpace, Name, TNames{AttName}, TNames{AttValue}, vCallback);
    }
    // A wrapper element holding one text element.
    void AddTag(const std::string& NameSpace, const std::string& Name, const std::string& xNameSpace,
                const std::string& xName, const std::string& xText, const TNames& xAttNames, const TNames& xAttValues);
    // Character data; nothing for an empty value.
    void AddText(const std::string& Value);
    // A complete text element; nothing at all, not even the element, for an
    // empty text.
    void AddText(const std::string& NameSpace, const std::string& TagName, const std::string& Text,
                 const TNames& AttNames, const TNames& AttValues);
    void AddText(const std::string& TagName, const std::string& Text) {
        AddText("", TagName, Text, TNames{}, TNames{});
    }
    void AddComment(const std::string& Value);
    void AddCommentLine(const std::string& Value);
    void AddCDATA(const std::string& Value);
    // Character data that a reader trimming text would change (its first or
    // last character is white space) in a form no reader trims: CDATA in the
    // XML form, plain text in the others; any other value as AddText.
    void AddTextKeepingSpaces(const std::string& Value);

    // --- other operations
    std::string GetIndents(Integer Count) const;
    std::string GetIndents() const { return GetIndents(OpenedCount()); }
    std::string CharsetEncode(const std::string& S) const { return S; }

    bool Smart() const { return FSmart; }
    // Raises "Can not change smart value white opened" while active.
    void SetSmart(bool Value);
    bool Breaks() const { return FBreaks; }
    void SetBreaks(bool Value) { FBreaks = Value; }
    const std::string& Tabs() const { return FTabs; }
    void SetTabs(const std::string& Value) { FTabs = Value; }
    bool Encoding() const { return FEncoding; }
    void SetEncoding(bool Value) { FEncoding = Value; }
    bool TagStarted() const { return FTagStarted; }
    Integer AttributesCount() const { return FAttributesCount; }
    void SetAttributesCount(Integer Value) { FAttributesCount = Value; }
    Integer MaxLine() const { return FMaxLine; }
    void SetMaxLine(Integer Value) { FMaxLine = Value; }
    // Qualified names of the open elements, innermost last (smart mode).
    const TStringList& OpenedTags() const { return FOpenedTags; }

protected:
    // Writes the declaration.
    void DoStart() override;
    // Smart mode: closes every open element, innermost first.
    void DoStop() override;

    virtual void DoWriteStartTag(const std::string& Name) = 0;
    virtual void DoWriteAttribute(const std::string& Name, const std::string& Value) = 0;
    virtual void DoWriteStopTag(const std::string& Name, bool CloseIt) = 0;
    virtual void DoWriteCloseTag(const std::string& Name) = 0;
    virtual void DoWriteText(const std::string& Value) = 0;
    virtual void DoWriteComment(const std::string& Value) = 0;
    virtual void DoWriteCDATA(const std::string& Value) = 0;
    virtual void DoWriteTextKeepingSpaces(const std::string& Value) { DoWriteText(Value); }
    // Checks of what a call is about to write, made before it writes
    // anything (a separator or a line break included); nothing by default.
    virtual void CheckName(const std::string& /*Name*/) const {}
    virtual void CheckText(std::string_view /*Text*/) const {}

    // The UTF-8 bytes of the text; the text and the stream's end of line.
    void WriteString(std::string_view S);
    void WriteLine(std::string_view S);

private:
    Integer OpenedCount() const { return FOpenedTags.Count(); }
    void Break(Integer Level);
    // Smart mode: takes the innermost open element off the list after
    // checking the name; returns the name to write.
    std::string CloseOpened(const std::string& Name);

    bool FBreaks = false;
    TStringList FOpenedTags;
    bool FSmart = false;
    std::string FTabs = "  ";
    bool FEncoding = true;
    bool FTaging = false;
    bool FTagStarted = false;
    Integer FAttributesCount = 0;
    Integer FMaxLine = 40;
};

using TkvCustomXMLWriterClass =
    std::function<std::unique_ptr<TkvCustomXMLWriter>(TkvWrapperStream* Stream, bool Owned)>;

// XML text. Attribute values are always written in double quotes with the
// four entities escaped; CDATA content is written raw, a "]]>" inside split
// over two sections; a comment never holds "--" or ends with "-".
// XML text. Names must be XML names and every text XML characters (else
// EkvXMLException, before anything of that call is written), so that what it
// writes always parses. TAB, LF and CR in attribute values, and CR in text,
// are written as character references, which a parser keeps as they are.
class TkvXMLWriter : public TkvCustomXMLWriter {
public:
    using TkvCustomXMLWriter::TkvCustomXMLWriter;
    std::string ClassName() const override { return "TkvXMLWriter"; }
    static std::unique_ptr<TkvCustomXMLWriter> New(TkvWrapperStream* Stream, bool Owned) {
        return std::make_unique<TkvXMLWriter>(Stream, Owned);
    }

protected:
    void DoWriteStartTag(const std::string& Name) override;
    void DoWriteAttribute(const std::string& Name, const std::string& Value) override;
    void DoWriteStopTag(const std::string& Name, bool CloseIt) override;
    void DoWriteCloseTag(const std::string& Name) override;
    void DoWriteText(const std::string& Value) override;
    void DoWriteComment(const std::string& Value) override;
    void DoWriteCDATA(const std::string& Value) override;
    void DoWriteTextKeepingSpaces(const std::string& Value) override;
    void CheckName(const std::string& Name) const override;
    void CheckText(std::string_view Text) const override;
};

// The events as code statements: AddStartTag('name'); AddAttribute('n', 'v'); ...
class TkvCodelineWriter : public TkvCustomXMLWriter {
public:
    using TkvCustomXMLWriter::TkvCustomXMLWriter;
    std::string ClassName() const override { return "TkvCodelineWriter"; }

protected:
    void DoWriteStartTag(const std::string& Name) override;
    void DoWriteAttribute(const std::string& Name, const std::string& Value) override;
    void DoWriteStopTag(const std::string& Name, bool CloseIt) override;
    void DoWriteCloseTag(const std::string& Name) override;
    void DoWriteText(const std::string& Value) override;
    void DoWriteComment(const std::string& Value) override;
    void DoWriteCDATA(const std::string& Value) override;
};

// A brace notation: "name" = { "attribute" = "value" ... }; text becomes an
// attribute named "Value"; comments and CDATA vanish.
class TkvJSONWriter : public TkvCustomXMLWriter {
public:
    using TkvCustomXMLWriter::TkvCustomXMLWriter;
    std::string ClassName() const override { return "TkvJSONWriter"; }

protected:
    void DoWriteStartTag(const std::string& Name) override;
    void DoWriteAttribute(const std::string& Name, const std::string& Value) override;
    void DoWriteStopTag(const std::string& Name, bool CloseIt) override;
    void DoWriteCloseTag(const std::string& Name) override;
    void DoWriteText(const std::string& Value) override;
    void DoWriteComment(const std::string& Value) override;
    void DoWriteCDATA(const std::string& Value) override;
};
