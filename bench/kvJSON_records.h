#pragma once

// A record-dense JSON document for the JSON benchmarks: an array of business
// records (invoices) as an export or a web service sends them, with no long
// free text. Each record holds short Latin and Arabic texts, integers, amounts
// with 4 decimal places, Booleans, nulls and nested arrays of invoice lines, so
// the work is nodes, names and numbers rather than the copying of long strings.
// The same document on every run: the generator draws from a fixed seed.

#include <cstdio>
#include <string>

namespace kvJSONBench {

inline std::string MakeRecordsDocument(int Records) {
    static const char* const customers[] = {
        "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD9\x84\xD9\x8A",                                 // a name
        "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x86\xD9\x88\xD8\xB1",                 // a company
        "Northwind Traders", "Al Safa Foods", "Fatima Hassan",
        "\xD9\x85\xD8\xA4\xD8\xB3\xD8\xB3\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xAE\xD9\x84\xD9\x8A\xD8\xAC"}; // an est.
    static const char* const cities[] = {"\xD8\xA7\xD9\x84\xD8\xB1\xD9\x8A\xD8\xA7\xD8\xB6", "Jeddah",
                                         "\xD8\xAF\xD8\xA8\xD9\x8A", "Amman", "Cairo"};
    static const char* const states[] = {"open", "paid", "void", "draft"};
    std::string text;
    text.reserve(static_cast<size_t>(Records) * 240);
    text += "{\"version\":3,\"records\":[";
    unsigned seed = 2026;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    char buffer[96];
    for (int i = 0; i < Records; ++i) {
        if (i > 0) text += ',';
        const unsigned r = next();
        std::snprintf(buffer, sizeof buffer, "{\"id\":%d,\"no\":\"%06d\",\"date\":\"2026-%02u-%02u\"", 500000 + i,
                      i, 1 + r % 12, 1 + (r >> 4) % 28);
        text += buffer;
        text += ",\"customer\":\"";
        text += customers[(r >> 9) % 6];
        text += "\",\"city\":\"";
        text += cities[(r >> 12) % 5];
        std::snprintf(buffer, sizeof buffer, "\",\"total\":%u.%04u,\"tax\":%u.%04u", next() % 100000, next() % 10000,
                      next() % 15000, next() % 10000);
        text += buffer;
        text += ",\"state\":\"";
        text += states[(r >> 15) % 4];
        text += (r & 1) ? "\",\"posted\":true" : "\",\"posted\":false";
        text += ",\"ref\":null,\"lines\":[";
        const int lines = 1 + static_cast<int>((r >> 17) % 2);
        for (int l = 0; l < lines; ++l) {
            std::snprintf(buffer, sizeof buffer, "%s[%u,%u,%u.%04u,%s]", l > 0 ? "," : "", 1 + next() % 20,
                          1000 + next() % 9000, next() % 500, next() % 10000, (next() & 1) ? "true" : "null");
            text += buffer;
        }
        text += "]}";
    }
    text += "]}";
    return text;
}

} // namespace kvJSONBench
