#pragma once

// The stock menu of the main window ("المخزون"), beside the accounting menu:
// its groups of cards, documents, tools and reports, and the entries of each
// group, listed once in stockplugMenu.cpp. The bill kinds' screens sit in the
// documents group, so that every stock and services kind the firm has shows
// there under its own name.

#include <string>

class TSeedItem;
class TSeedItems;

namespace stockplugMenu {

inline constexpr const char* StockMenu = "StcMenu";
inline constexpr const char* CardsMenu = "StcCards";
inline constexpr const char* DocumentsMenu = "StcDocuments";
inline constexpr const char* ToolsMenu = "StcTools";
inline constexpr const char* ReportsMenu = "StcReports";

// The menu, its groups and their entries, each added when vSeeds holds no
// seed of its name (a step of the stock agent's seeds, run again when the
// client starts again in the same process).
void RegisterSeeds(TSeedItems* vSeeds);

// vSeed, the screen of a group of kinds, placed in the documents group under
// vCaption: internal, so that its kinds' entries show there under their own
// names, for users granted "Cards".
void PlaceDocumentSeed(TSeedItem& vSeed, const std::string& vCaption);

} // namespace stockplugMenu
