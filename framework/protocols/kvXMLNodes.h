#pragma once

// A small in-memory XML tree: TkvXMLNodes with its TkvXMLNode elements, the
// reader that builds it from the scanner's tokens, saving through a writer,
// and FormatXML, which re-indents an XML text (the e-invoice information
// screen shows stored invoices through it).
//
// The node reader bounds the nesting of what it reads (MaxNodeDepth), so
// that outside documents cannot make the tree deeper than saving and freeing
// it can follow.

#include "framework/protocols/kvXML.h"
#include "framework/protocols/kvXMLReader.h"
#include "framework/protocols/kvXMLWriter.h"
#include "platform/rtl/rtlSet.h"

#include <memory>
#include <string>
#include <string_view>

enum TkvXMLNodeKind : int { xmlnText, xmlnCDATA, xmlnComment };
enum TkvXMLNodeState : int { xmlsOpened, xmlsClosed };
enum TkvXMLNodeOption : int { xnoCDATA, xnoText, xnoComment, xnoNameSpace, xnoTrimValue };
using TkvXMLNodeOptions = TSet<TkvXMLNodeOption, 5>;

class TkvXMLNodes;
class TkvXMLNode;

class TkvCustomNode : public TkvXMLObject {
public:
    std::string ClassName() const override { return "TkvCustomNode"; }
};

// An owning list of nodes, in document order.
class TkvXMLNodesList : public TkvObjectList<TkvXMLNode> {
public:
    TkvXMLNodesList() : TkvObjectList<TkvXMLNode>(true) {}
    std::string ClassName() const override { return "TkvXMLNodesList"; }
    // The first node whose Name equals Name ignoring case, nullptr when none.
    TkvXMLNode* Find(std::string_view Name) const;
};

class TkvXMLNode : public TkvCustomNode {
public:
    TkvXMLNode(TkvXMLNodes* Nodes, TkvXMLNode* Parent);
    ~TkvXMLNode() override;
    std::string ClassName() const override { return "TkvXMLNode"; }

    const std::string& NameSpace() const { return FNameSpace; }
    void SetNameSpace(const std::string& Value) { FNameSpace = Value; }
    TkvXMLNodes* Nodes() const { return FNodes; }
    TkvXMLNode* Parent() const { return FParent; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }
    // Appends in place: an element whose text comes in many pieces costs
    // time linear in its length.
    void AppendValue(std::string_view Text) { FValue.append(Text); }
    TkvXMLAttributes& Attributes() { return *FAttributes; }
    const TkvXMLAttributes& Attributes() const { return *FAttributes; }
    const std::string& Name() const { return FName; }
    // With the tree's xnoNameSpace, a name holding ":" is split at the first
    // one into NameSpace and Name.
    virtual void SetName(const std::string& Name);
    TkvXMLNodeKind Kind() const { return FKind; }
    void SetKind(TkvXMLNodeKind Value) { FKind = Value; }
    TkvXMLNodeState State() const { return FState; }
    const TkvXMLNodesList& Items() const { return *FItems; }

    Integer Count() const { return static_cast<Integer>(FItems->Count()); }
    TkvXMLNode* Item(Integer Index) const { return FItems->Items(Index); }
    bool Empty() const { return FItems->Count() == 0; }

    // Raises "You can not add child nodes to CDATA or Comment node" on such a node.
    TkvXMLNode* Add(std::unique_ptr<TkvXMLNode> Node);
    void Close() { FState = xmlsClosed; }

    auto begin() const { return FItems->begin(); }
    auto end() const { return FItems->end(); }

private:
    std::string FNameSpace;
    TkvXMLNodes* FNodes;
    TkvXMLNode* FParent;
    std::string FValue;
    std::unique_ptr<TkvXMLAttributes> FAttributes;
    std::string FName;
    TkvXMLNodeKind FKind = xmlnText;
    TkvXMLNodeState FState = xmlsOpened;
    std::unique_ptr<TkvXMLNodesList> FItems;
};

class TkvXMLNodes : public TkvCustomNode {
public:
    TkvXMLNodes();
    ~TkvXMLNodes() override;
    std::string ClassName() const override { return "TkvXMLNodes"; }

    TkvXMLNodeOptions Options() const { return FOptions; }
    void SetOptions(TkvXMLNodeOptions Value) { FOptions = Value; }
    TkvXMLNode* Root() const { return FRoot.get(); }
    // No root, or a root without children.
    bool Empty() const { return !FRoot || FRoot->Empty(); }
    // The root when its name is Name (ignoring case), else the root's first
    // child of that name; nullptr when none.
    TkvXMLNode* Items(std::string_view Name) const;
    // The attribute of the node named Name (the root when its name equals Name
    // exactly, else Items(Name)), or Default.
    std::string GetAttribute(std::string_view Name, std::string_view Attribute, const std::string& Default) const;

    void Clear();
    // Loading fills an empty tree: call Clear first on a tree that has a root.
    // A text that ends inside markup or with an element still open raises
    // EkvXMLParserException (what was read stays in the tree).
    void LoadFromString(std::string_view S);
    void LoadFromStream(TStream& AStream);
    void LoadFromFile(const std::string& AFileName);
    void SaveToStream(TStream& AStream) const;
    void SaveToFile(const std::string& AFileName) const;

    auto begin() const { return FRoot ? FRoot->begin() : EmptyList().begin(); }
    auto end() const { return FRoot ? FRoot->end() : EmptyList().end(); }

private:
    friend class TkvXMLNodeReader;
    static const TkvXMLNodesList& EmptyList();

    TkvXMLNodeOptions FOptions;
    std::unique_ptr<TkvXMLNode> FRoot;
};

// Builds a tree from the scanner's tokens.
class TkvXMLNodeReader : public TkvXMLReader {
public:
    // The deepest nesting the reader accepts.
    static constexpr Integer MaxNodeDepth = 256;

    TkvXMLNodeReader();
    TkvXMLNodeReader(TkvWrapperStream* Stream, bool Owned);
    std::string ClassName() const override { return "TkvXMLNodeReader"; }

    TkvXMLNode* Current() const { return FCurrent; }
    // The scanner's check, naming the innermost element still open.
    void CheckEnded() const;
    TkvXMLNodes* Nodes() const { return FNodes; }
    void SetNodes(TkvXMLNodes* Value) { FNodes = Value; }

protected:
    void ReadOpenTag(const std::string& Name) override;
    void ReadAttributes(const std::string& Text) override;
    void ReadText(const std::string& Text) override;
    void ReadComment(const std::string& Text) override;
    void ReadCDATA(const std::string& Text) override;
    void ReadCloseTag(const std::string& Name) override;

private:
    // Raises "There is not tag opened" without a current node and
    // "<name> is already close tag" when it is closed.
    void CheckCurrent() const;
    TkvXMLNode* AddChild(TkvXMLNodeKind Kind, const std::string& Value);

    TkvXMLNode* FCurrent = nullptr;
    TkvXMLNodes* FNodes = nullptr;
};

class TkvXMLNodeWriter : public TkvXMLWriter {
public:
    using TkvXMLWriter::TkvXMLWriter;
    std::string ClassName() const override { return "TkvXMLNodeWriter"; }
    TkvXMLNodes* Nodes() const { return FNodes; }
    void SetNodes(TkvXMLNodes* Value) { FNodes = Value; }

private:
    TkvXMLNodes* FNodes = nullptr;
};

namespace kvXMLNodes {

// The declaration, then the root and its subtree in smart mode.
void XMLNodeSaveToStream(const TkvXMLNodes& Nodes, TStream& Stream,
                         const TkvCustomXMLWriterClass& WriterClass = TkvXMLWriter::New);
// The text re-indented: the writer's declaration, one element per line, two
// blanks per level, texts trimmed, comments and instructions gone.
std::string FormatXML(std::string_view S);

} // namespace kvXMLNodes
