#pragma once

// The stock menu of the main window ("المخزون"), beside the accounting menu:
// its groups of cards, documents, tools and reports, and the entries of each
// group, listed once in stockplugMenu.cpp. The bill kinds' screens sit in the
// documents group, so that every stock and services kind the firm has shows
// there under its own name.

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

} // namespace stockplugMenu
