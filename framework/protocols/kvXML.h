#pragma once

// The base of the system's own XML writer and reader: the root object, the
// errors, the entity table that escapes characters and resolves references,
// the filer that writers and scanners share (active state, declaration
// settings, the stream), the attribute list of the node tree and a small
// object stack.
//
// Entities are the four predefined ones only (&amp; &lt; &gt; &quot;), matched
// left to right in one pass: no references are defined by a document, none
// are fetched and nothing a replacement puts in is scanned again, so decoding
// never makes a text longer.

#include "base/commons/kvClasses.h"
#include "base/commons/kvStreams.h"
#include "framework/objects/prmClassesEntities.h" // TEntityRenderWay
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvXMLObject : public TObject {
public:
    std::string ClassName() const override { return "TkvXMLObject"; }
};

class EkvXMLException : public Exception {
public:
    explicit EkvXMLException(std::string Msg) : Exception(std::move(Msg)) {}
    // Msg + "\rLine Number <Line>, Column <Column>".
    EkvXMLException(const std::string& Msg, Integer ALine, Integer AColumn);
    const char* ClassName() const noexcept override { return "EkvXMLException"; }

    Integer Line() const { return FLine; }
    void SetLine(Integer Value) { FLine = Value; }
    Integer Column() const { return FColumn; }
    void SetColumn(Integer Value) { FColumn = Value; }
    Cardinal Code() const { return FCode; }
    void SetCode(Cardinal Value) { FCode = Value; }

private:
    Integer FLine = 0;
    Integer FColumn = 0;
    Cardinal FCode = 0;
};

// Malformed input found by the scanner.
class EkvXMLParserException : public EkvXMLException {
public:
    using EkvXMLException::EkvXMLException;
    const char* ClassName() const noexcept override { return "EkvXMLParserException"; }
};

// A scoped enumeration: the member names are too common to stand alone.
enum class TkvBoolean : int { Default, Yes, No };

// Value is what the entity stands for, Name the reference as written ("&amp;").
class TkvXMLEntity : public TObject {
public:
    TkvXMLEntity() = default;
    TkvXMLEntity(std::string AName, std::string AValue) : FName(std::move(AName)), FValue(std::move(AValue)) {}
    std::string ClassName() const override { return "TkvXMLEntity"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& AValue) { FName = AValue; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& AValue) { FValue = AValue; }
    // Length of Name minus length of Value, in UTF-16 units.
    Integer DiffLen() const;

private:
    std::string FName;
    std::string FValue;
};

// One match of a rendering: the entity's index in the table and the byte
// offset of the match in the rendered text.
struct TkveReplaceRec {
    Integer Index = 0;
    size_t Pos = 0;
};
using TkveReplaceArr = std::vector<TkveReplaceRec>;

// The entity table, in insertion order; a new table holds the four
// predefined entities (&amp; &lt; &gt; &quot;, no apostrophe).
class TkvXMLEntities : public TObject {
public:
    TkvXMLEntities();
    std::string ClassName() const override { return "TkvXMLEntities"; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TkvXMLEntity* Items(Integer Index) const;
    void SetItems(Integer Index, std::unique_ptr<TkvXMLEntity> Item);
    TkvXMLEntity* Entity(std::string_view Name) const { return Find(Name); }

    TkvXMLEntity* Add();
    TkvXMLEntity* Add(const std::string& Name, const std::string& Value);
    void Clear() { FItems.clear(); }
    // The four predefined entities, appended in table order.
    void AddPredefined();

    // First entry whose Name equals Name exactly, nullptr when none.
    TkvXMLEntity* Find(std::string_view Name) const;
    // Raise EkvXMLException "Entity <argument> not found" when nothing matches.
    std::string Decode(std::string_view Name) const;
    std::string Encode(std::string_view Value) const;

    // The matches of one left-to-right pass: at each position the first entry
    // in table order whose Value (encoding) or Name (decoding) stands there
    // wins; matches never overlap. Entries with an empty text never match.
    TkveReplaceArr CreateReplaceArr(std::string_view Value, TEntityRenderWay vWay) const;
    // The text with every match replaced by the other form of its entry.
    std::string RenderText(std::string_view vText, TEntityRenderWay vWay) const;
    // The same into Rendered; False, and Rendered untouched, when nothing
    // matched (the text stays as it is).
    bool RenderTo(std::string_view vText, TEntityRenderWay vWay, std::string& Rendered) const;

    // Decodes what a reader meets in one left-to-right pass: the table's
    // references and, beside them, "&apos;" and character references
    // ("&#9;", "&#x41;") of characters that XML allows. Any other "&" stays
    // as it is. A table holding a name that does not begin with "&" decodes
    // as RenderTo does. False, and Decoded untouched, when nothing changed.
    bool DecodeReferencesTo(std::string_view Text, std::string& Decoded) const;
    std::string DecodeReferences(std::string_view Text) const;

private:
    std::vector<std::unique_ptr<TkvXMLEntity>> FItems;
};

// Common base of the writers and the scanners: active state, declaration
// settings and the stream (owned or not).
class TkvXMLFiler : public TkvXMLObject {
public:
    TkvXMLFiler();
    // Raises EkvXMLException "Stream is nil" for a missing stream.
    TkvXMLFiler(TkvWrapperStream* Stream, bool Owned);
    explicit TkvXMLFiler(std::unique_ptr<TkvWrapperStream> Stream);
    // Reads the file (opened read-only, failures as the file stream raises them).
    explicit TkvXMLFiler(const std::string& FileName);
    ~TkvXMLFiler() override;
    TkvXMLFiler(const TkvXMLFiler&) = delete;
    TkvXMLFiler& operator=(const TkvXMLFiler&) = delete;
    std::string ClassName() const override { return "TkvXMLFiler"; }

    // Raises "File already opened" when active; clears the entity table,
    // DeclareEntities, then DoStart.
    void Start();
    // Raises "File already closed" when inactive; DoStop, then inactive.
    void Stop();
    bool Active() const { return FActive; }
    // Starts or stops when the state changes.
    void SetActive(bool Value);

    std::string EntityEncode(std::string_view Text) const { return FEntities->RenderText(Text, erwEncode); }
    std::string EntityDecode(std::string_view Text) const { return FEntities->RenderText(Text, erwDecode); }
    // The entities and character references of read text decoded (DecodeReferences).
    std::string ReferencesDecode(std::string_view Text) const { return FEntities->DecodeReferences(Text); }

    const std::string& Version() const { return FVersion; }
    void SetVersion(const std::string& Value) { FVersion = Value; }
    TkvWrapperStream* Stream() const { return FStream; }
    TStringList& Header() { return *FHeader; }
    const TStringList& Header() const { return *FHeader; }
    const std::string& Charset() const { return FCharset; }
    void SetCharset(const std::string& Value) { FCharset = Value; }
    TkvXMLEntities& Entities() { return *FEntities; }
    const TkvXMLEntities& Entities() const { return *FEntities; }
    TkvBoolean Standalone() const { return FStandalone; }
    void SetStandalone(TkvBoolean Value) { FStandalone = Value; }

protected:
    virtual void DeclareEntities() { FEntities->AddPredefined(); }
    virtual void DoStart() {}
    virtual void DoStop() {}

private:
    bool FActive = false;
    std::string FVersion = "1.0";
    TkvWrapperStream* FStream = nullptr;
    std::unique_ptr<TkvWrapperStream> FOwnedStream;
    std::unique_ptr<TStringList> FHeader;
    std::string FCharset = "UTF-8";
    std::unique_ptr<TkvXMLEntities> FEntities;
    TkvBoolean FStandalone = TkvBoolean::Default;
};

class TkvXMLAttribute : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvXMLAttribute"; }

    const std::string& NameSpace() const { return FNameSpace; }
    void SetNameSpace(const std::string& Value) { FNameSpace = Value; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& AValue) { FValue = AValue; }
    // The value of an attribute that may be missing: empty for nullptr.
    static std::string ValueOf(const TkvXMLAttribute* Attribute) { return Attribute ? Attribute->FValue : ""; }

private:
    std::string FNameSpace;
    std::string FValue;
};

// An element's attributes, owned; look-up by name ignores case and the last
// attribute added under a name answers.
class TkvXMLAttributes : public TkvNamedObjectList<TkvXMLAttribute> {
    using Inherited = TkvNamedObjectList<TkvXMLAttribute>;

public:
    TkvXMLAttributes();
    explicit TkvXMLAttributes(std::string_view vAttributes);
    std::string ClassName() const override { return "TkvXMLAttributes"; }

    using Inherited::Add;
    TkvXMLAttribute* Add(const std::string& vNameSpace, const std::string& vName, const std::string& vValue);
    TkvXMLAttribute* Add(const std::string& vName, const std::string& vValue) { return Add("", vName, vValue); }
    // One "name=value" piece: the value dequoted; without "=", the whole piece
    // names an attribute with an empty value.
    TkvXMLAttribute* Add(std::string_view S);

    // Attributes as a start tag holds them: name = value pairs apart by XML
    // white space (blank, TAB, LF, CR; #0 too), with white space allowed
    // around "="; a value in quotes (" or ') runs to the same quote, across
    // blanks and line breaks. A piece without "=" names an attribute with an
    // empty value.
    void Append(std::string_view vAttributes);
    void AssignFrom(std::string_view vAttributes);
    // Clears, then reads the text as the node reader does: as Append, but a
    // piece without "=" becomes an attribute with an empty name whose value
    // is the piece, dequoted.
    void SetText(std::string_view Value);

    std::string Values(std::string_view Name) const;
    void SetValues(const std::string& Name, const std::string& Value);
};

// A stack of owned objects; Pop hands the top one back, Delete frees it. What
// is left when the stack goes is freed with it.
class TkvXMLStack : public TObject {
public:
    std::string ClassName() const override { return "TkvXMLStack"; }

    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    void Push(std::unique_ptr<TObject> Instance);
    // The four raise EkvXMLException "Stack is empty" on an empty stack.
    std::unique_ptr<TObject> Pop();
    void Delete();
    TObject* Peek() const;
    TObject* Current() const { return Peek(); }
    // Replaces the top object and hands the old one back.
    std::unique_ptr<TObject> SetCurrent(std::unique_ptr<TObject> Instance);

private:
    void CheckNotEmpty() const;
    std::vector<std::unique_ptr<TObject>> FItems;
};
