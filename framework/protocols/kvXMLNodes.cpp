/*
 * Turns XML text into a tree of owned nodes and writes such a tree out again. A load creates a
 * TkvXMLNodeReader, and the scanner calls its Read methods token by token. FCurrent marks the
 * element being filled: an open tag moves it down, a close tag moves it up to the parent. The
 * tree's options are consulted while tokens arrive, so they have to be set before loading. Saving
 * walks recursively from the root, writing an element's children before its own text.
 */
#include "framework/protocols/kvXMLNodes.h"

#include "base/commons/kvUtils.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlStrings.h"

// --- TkvXMLNodesList and TkvXMLNode ------------------------------------------------

TkvXMLNode* TkvXMLNodesList::Find(std::string_view Name) const {
    // Looks at direct children only and compares names without their namespace. The result stays
    // owned by the list.
    for (TkvXMLNode* node : *this)
        if (rtl::SameText(node->Name(), Name)) return node;
    return nullptr;
}

// Parent is only recorded here; the node joins the tree when Add is called on that parent.
// Attributes and items are allocated at once because their accessors dereference without a null
// test.
TkvXMLNode::TkvXMLNode(TkvXMLNodes* Nodes, TkvXMLNode* Parent)
    : FNodes(Nodes), FParent(Parent), FAttributes(std::make_unique<TkvXMLAttributes>()),
      FItems(std::make_unique<TkvXMLNodesList>()) {}

TkvXMLNode::~TkvXMLNode() = default;

void TkvXMLNode::SetName(const std::string& Name) {
    // The option is read at this moment, so changing it later does not split names already set. A
    // name that is not split leaves FNameSpace as it was.
    if (FNodes != nullptr && FNodes->Options().Contains(xnoNameSpace) && Name.find(':') != std::string::npos) {
        kvUtils::SplitStr(Name, ":", FNameSpace, FName);
        return;
    }
    FName = Name;
}

TkvXMLNode* TkvXMLNode::Add(std::unique_ptr<TkvXMLNode> Node) {
    if (FKind == xmlnCDATA || FKind == xmlnComment)
        throw EkvXMLException("You can not add child nodes to CDATA or Comment node");
    // The raw pointer is taken before the move, which leaves Node empty. The list owns the node
    // from then on.
    TkvXMLNode* added = Node.get();
    FItems->Add(std::move(Node));
    return added;
}

// --- TkvXMLNodes ------------------------------------------------------------------------

TkvXMLNodes::TkvXMLNodes() = default;
TkvXMLNodes::~TkvXMLNodes() = default;

const TkvXMLNodesList& TkvXMLNodes::EmptyList() {
    // begin() and end() of a tree without a root must come from one and the same list, which this
    // shared instance guarantees.
    static const TkvXMLNodesList empty;
    return empty;
}

void TkvXMLNodes::Clear() {
    // Frees the whole subtree, so node pointers taken earlier dangle. The options stay.
    FRoot.reset();
}

TkvXMLNode* TkvXMLNodes::Items(std::string_view Name) const {
    if (!FRoot) return nullptr;
    if (rtl::SameText(FRoot->Name(), Name)) return FRoot.get();
    // Goes one level down and no further: in <a><b><c/></b></a>, "B" finds b but "c" gives
    // nullptr.
    return FRoot->Items().Find(Name);
}

std::string TkvXMLNodes::GetAttribute(std::string_view Name, std::string_view Attribute,
                                      const std::string& Default) const {
    if (!FRoot) return Default;
    const TkvXMLNode* node = FRoot->Name() == Name ? FRoot.get() : Items(Name);
    if (node == nullptr) return Default;
    const TkvXMLAttribute* attribute = node->Attributes().Find(Attribute);
    // Default stands in for a missing attribute only; one that is present with an empty value
    // returns the empty text.
    return attribute == nullptr ? Default : attribute->Value();
}

void TkvXMLNodes::LoadFromString(std::string_view S) {
    TkvXMLNodeReader reader;
    // The handlers write through FNodes, so it must be set before the first token. Start must come
    // before Parse, since ParseLine raises on a scanner that is not active.
    reader.SetNodes(this);
    reader.Start();
    reader.Parse(S);
    reader.CheckEnded();
}

void TkvXMLNodes::LoadFromStream(TStream& AStream) {
    TkvWrapperStream wrapper(&AStream, "\n");
    wrapper.SetReadBufferSize(64 * 1024);
    // The reader does not own the wrapper, which is declared first and so outlives it. The parsing
    // itself happens inside Start, through DoStart.
    TkvXMLNodeReader reader(&wrapper, false);
    reader.SetNodes(this);
    reader.Start();
    reader.CheckEnded();
}

void TkvXMLNodes::LoadFromFile(const std::string& AFileName) {
    TFileStream file(AFileName, fmOpenRead);
    LoadFromStream(file);
}

void TkvXMLNodes::SaveToStream(TStream& AStream) const {
    kvXMLNodes::XMLNodeSaveToStream(*this, AStream, TkvXMLWriter::New);
}

void TkvXMLNodes::SaveToFile(const std::string& AFileName) const {
    TFileStream file(AFileName, fmCreate);
    SaveToStream(file);
}

// --- TkvXMLNodeReader -----------------------------------------------------------------

TkvXMLNodeReader::TkvXMLNodeReader() {
    SetMaxDepth(MaxNodeDepth);
}

TkvXMLNodeReader::TkvXMLNodeReader(TkvWrapperStream* Stream, bool Owned) : TkvXMLReader(Stream, Owned) {
    SetMaxDepth(MaxNodeDepth);
}

void TkvXMLNodeReader::CheckEnded() const {
    // With the scanner in ssText, the name of the open element says more than a count: <a><b>
    // reports "b". In other states the scanner's check tells which markup was cut off.
    if (FCurrent != nullptr && FCurrent->State() != xmlsClosed && State() == ssText)
        throw EkvXMLParserException("The XML text ends with the element \"" + FCurrent->Name() + "\" still open");
    TkvXMLScanner::CheckEnded();
}

void TkvXMLNodeReader::CheckCurrent() const {
    // FCurrent is null until this reader has made a root, so an open tag read into a tree that
    // already has one ends here.
    if (FCurrent == nullptr) throw EkvXMLException("There is not tag opened");
    // Only the root can be current and closed, so this refuses a second root: <a/><b/> raises "a
    // is already close tag".
    if (FCurrent->State() == xmlsClosed) throw EkvXMLException(FCurrent->Name() + " is already close tag");
}

// Callers make sure that FCurrent is set. It is not moved, so the new node stays a leaf.
TkvXMLNode* TkvXMLNodeReader::AddChild(TkvXMLNodeKind Kind, const std::string& Value) {
    auto node = std::make_unique<TkvXMLNode>(FNodes, FCurrent);
    node->SetKind(Kind);
    node->SetValue(Value);
    return FCurrent->Add(std::move(node));
}

void TkvXMLNodeReader::ReadOpenTag(const std::string& Name) {
    auto node = std::make_unique<TkvXMLNode>(FNodes, FCurrent);
    node->SetName(Name);
    if (!FNodes->FRoot) {
        // FCurrent is set before the move empties node.
        FCurrent = node.get();
        FNodes->FRoot = std::move(node);
        return;
    }
    CheckCurrent();
    FCurrent = FCurrent->Add(std::move(node));
}

void TkvXMLNodeReader::ReadAttributes(const std::string& Text) {
    CheckCurrent();
    TkvXMLAttributes& attributes = FCurrent->Attributes();
    attributes.SetText(Text);
    // References are decoded after the text is split into attributes, so a quote written as &quot;
    // cannot end a value early.
    for (TkvXMLAttribute* attribute : attributes)
        attribute->SetValue(ReferencesDecode(attribute->Value()));
}

void TkvXMLNodeReader::ReadText(const std::string& Text) {
    CheckCurrent();
    const std::string text = FNodes->Options().Contains(xnoTrimValue) ? rtl::Trim(Text) : Text;
    if (FNodes->Options().Contains(xnoText))
        AddChild(xmlnText, text);
    else
        FCurrent->AppendValue(text);
}

void TkvXMLNodeReader::ReadCDATA(const std::string& Text) {
    CheckCurrent();
    // CDATA content is neither trimmed nor decoded, whichever way it is stored.
    if (FNodes->Options().Contains(xnoCDATA))
        AddChild(xmlnCDATA, Text);
    else
        FCurrent->AppendValue(Text);
}

void TkvXMLNodeReader::ReadComment(const std::string& Text) {
    // Comments before the root are dropped; one after the root has closed
    // still becomes its last child.
    if (!FNodes->Options().Contains(xnoComment) || FCurrent == nullptr) return;
    AddChild(xmlnComment, Text);
}

void TkvXMLNodeReader::ReadCloseTag(const std::string&) {
    CheckCurrent();
    FCurrent->Close();
    // FCurrent stays on the root once that is closed; CheckCurrent relies on this to refuse later
    // content.
    if (FCurrent->Parent() != nullptr) FCurrent = FCurrent->Parent();
}

// --- saving and FormatXML ------------------------------------------------------------

namespace kvXMLNodes {

namespace {

void WriteNode(TkvCustomXMLWriter& Writer, const TkvXMLNode& Node) {
    switch (Node.Kind()) {
    case xmlnComment:
        Writer.AddComment(Node.Value());
        return;
    case xmlnCDATA:
        Writer.AddCDATA(Node.Value());
        return;
    case xmlnText:
        // Elements have the kind xmlnText too, so the name and the children decide below which of
        // the two this is.
        break;
    }
    // A text node of the xnoText option has no name: it is written as text.
    if (Node.Name().empty() && Node.Empty()) {
        Writer.AddTextKeepingSpaces(Node.Value());
        return;
    }
    Writer.StartTag(Node.NameSpace(), Node.Name());
    for (const TkvXMLAttribute* attribute : Node.Attributes())
        Writer.AddAttribute(attribute->Name(), attribute->Value());
    Writer.StopTag(Node.NameSpace(), Node.Name(), false);
    for (const TkvXMLNode* child : Node)
        WriteNode(Writer, *child);
    // A text that begins or ends with white space (CDATA content read into
    // it) is kept whole when the result is read again with trimming.
    Writer.AddTextKeepingSpaces(Node.Value());
    Writer.CloseTag(Node.NameSpace(), Node.Name());
}

} // namespace

void XMLNodeSaveToStream(const TkvXMLNodes& Nodes, TStream& Stream, const TkvCustomXMLWriterClass& WriterClass) {
    TkvWrapperStream wrapper(&Stream, "\n");
    // The writer only borrows the wrapper and, being declared after it, is destroyed first.
    std::unique_ptr<TkvCustomXMLWriter> writer = WriterClass(&wrapper, false);
    writer->SetSmart(true);
    writer->Start();
    if (Nodes.Root() != nullptr) WriteNode(*writer, *Nodes.Root());
}

std::string FormatXML(std::string_view S) {
    TkvXMLNodes nodes;
    // Leaving out xnoComment drops comments, and leaving out xnoCDATA merges CDATA into the
    // element's text. Errors raised while loading pass to the caller.
    nodes.SetOptions(TkvXMLNodeOptions{xnoNameSpace, xnoTrimValue});
    nodes.LoadFromString(S);
    TStringStream output;
    nodes.SaveToStream(output);
    return output.DataString();
}

} // namespace kvXMLNodes
