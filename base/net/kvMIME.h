#pragma once

// The process-wide table of MIME types: the content type that the HTTP servers
// send with a file and that multipart bodies carry, found by a file name or
// extension, and the table entry of a content type.
//
//   kvMIME::ContentTypeOf("index.HTML")          // "text/html"
//   kvMIME::DocumentToMIME("report.pdf")->Features.Contains(TMIMEFeature::Embed)
//
// The table's first item is the default (no extension,
// "application/octet-stream"): every look-up by document that finds nothing
// answers it.

#include "base/commons/kvClasses.h"

#include "platform/rtl/rtlSet.h"

#include <memory>
#include <string>
#include <string_view>

// What kind of content a type is. Bits 0 to 7, in this order.
enum class TMIMEFeature : int { Text, Binary, Document, Embed, Hidden, Compressed, Image, Executable };
using TMIMEFeatures = TSet<TMIMEFeature, 8>;

// One type. Its name is the extension in lower case without the dot.
class TkvMIMEItem : public TkvNamedObject {
public:
    std::string ClassName() const override { return "TkvMIMEItem"; }

    TMIMEFeatures Features;
    std::string ContentType;
    std::string Description;
};

// The types in the order they were added; names (extensions) are found
// ignoring case through a name index.
class TkvMIME : public TkvNamedObjectList<TkvMIMEItem> {
public:
    TkvMIME() : TkvNamedObjectList<TkvMIMEItem>(1024) {}
    std::string ClassName() const override { return "TkvMIME"; }

    using TkvNamedObjectList<TkvMIMEItem>::Add;
    // Appends an item and answers it.
    TkvMIMEItem* Add(const std::string& Extension, const std::string& ContentType, const std::string& Description,
                     TMIMEFeatures Features);
    // The first item whose content type equals ContentType exactly; nullptr
    // when none.
    TkvMIMEItem* FindType(std::string_view ContentType) const;
};

namespace kvMIME {

// The table, made and filled on first use (the library makes it when it
// loads); it lives until the library is unloaded.
TkvMIME& MIME();

// The item for a file name, path or bare extension ("index.html", "html",
// ".html"); the default item when the extension is unknown.
TkvMIMEItem* DocumentToMIME(std::string_view Document);
// FindType of the content type in lower case.
TkvMIMEItem* ContentTypeToMIME(std::string_view ContentType);
// The content type of DocumentToMIME; "" when there is no item.
std::string ContentTypeOf(std::string_view Document);
std::string DocumentToContentType(std::string_view Document);

} // namespace kvMIME
