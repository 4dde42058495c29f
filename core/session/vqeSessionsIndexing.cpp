// The text extractors of the attachments' text search.

#include "core/session/vqeSessionsIndexing.h"

#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

std::string TvqrIndexer::ExtractText(const std::string& /*vName*/, TStream& /*vStream*/) {
    return {};
}

std::string TvqrIndexer::FixText(std::string_view vText) {
    std::string text(vText);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

std::string TvqrIndexing::NormalExtension(std::string_view vExtension) {
    std::string extension = rtl::LowerCase(rtl::Trim(vExtension));
    if (extension.empty() || extension == ".") return {};
    return extension.front() == '.' ? extension : "." + extension;
}

void TvqrIndexing::RegisterIndexer(const std::string& vExtension, TvqrIndexerClass vClass) {
    const std::string extension = NormalExtension(vExtension);
    if (extension.empty() || !vClass) return;
    const std::lock_guard lock(FLock);
    for (auto& [name, made] : FItems)
        if (name == extension) {
            made = std::move(vClass);
            return;
        }
    FItems.emplace_back(extension, std::move(vClass));
}

void TvqrIndexing::UnregisterIndexer(const std::string& vExtension) {
    const std::string extension = NormalExtension(vExtension);
    const std::lock_guard lock(FLock);
    std::erase_if(FItems, [&](const auto& Item) { return Item.first == extension; });
}

TvqrIndexerClass TvqrIndexing::GetIndexer(const std::string& vExtension) const {
    const std::string extension = NormalExtension(vExtension);
    const std::lock_guard lock(FLock);
    for (const auto& [name, made] : FItems)
        if (name == extension) return made;
    return {};
}

std::string TvqrIndexing::ExtractText(const std::string& vName, const std::string& vExtension,
                                      TStream& vStream) const {
    const TvqrIndexerClass made = GetIndexer(vExtension);
    if (!made) return {};
    std::string text;
    try {
        vStream.SetPosition(0);
        const std::unique_ptr<TvqrIndexer> indexer = made(NormalExtension(vExtension));
        if (indexer) text = TvqrIndexer::FixText(indexer->ExtractText(vName, vStream));
    } catch (const std::exception& e) {
        prmClasses::LogWrite("Cannot extract the text of \"" + vName + NormalExtension(vExtension) +
                             "\": " + e.what());
        text.clear();
    } catch (...) {
        prmClasses::LogWrite("Cannot extract the text of \"" + vName + NormalExtension(vExtension) + "\"");
        text.clear();
    }
    vStream.SetPosition(0);
    return text;
}

TvqrIndexing& vqrIndexing() {
    static TvqrIndexing indexing;
    return indexing;
}
