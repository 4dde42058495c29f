/*
 * Builds .ico files byte by byte, with directory and images in separate strings because each
 * directory entry needs its image's size and offset.
 */
#pragma once

// Icon files for the application's icon lists in tests.

#include <QColor>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>

namespace prmIconsTesting {

// Low byte first, whatever the host's byte order.
inline void Put16(std::string& Out, uint16_t V) {
    Out.append({char(V & 0xFF), char(V >> 8)});
}
inline void Put32(std::string& Out, uint32_t V) {
    Put16(Out, uint16_t(V & 0xFFFF)), Put16(Out, uint16_t(V >> 16));
}

// An .ico file holding one 32-bit icon of each list's size, filled with Colour.
inline void WriteIco(const std::string& File, QColor Colour) {
    const std::initializer_list<int> sizes{16, 24};
    std::string header, images;
    Put16(header, 0), Put16(header, 1), Put16(header, uint16_t(sizes.size()));
    // The first image follows the directory: 6 + 16 * 2 = 38.
    uint32_t offset = 6 + 16 * uint32_t(sizes.size());
    for (int size : sizes) {
        std::string image;
        // The height is doubled because it covers the colour rows and the mask rows.
        Put32(image, 40), Put32(image, uint32_t(size)), Put32(image, uint32_t(size * 2));
        Put16(image, 1), Put16(image, 32);
        for (int i = 0; i < 6; ++i)
            Put32(image, 0);
        for (int p = 0; p < size * size; ++p)
            image.append({char(Colour.blue()), char(Colour.green()), char(Colour.red()), char(0xFF)});
        // The mask has one bit per pixel in rows padded to 32 bits: 4 * 16 = 64 bytes for size 16,
        // 96 for size 24.
        image.append(size_t(((size + 31) / 32) * 4 * size), '\0');
        header.append({char(size), char(size), 0, 0});
        Put16(header, 1), Put16(header, 32), Put32(header, uint32_t(image.size())), Put32(header, offset);
        offset += uint32_t(image.size());
        images += image;
    }
    std::ofstream(File, std::ios::binary) << header << images;
}

} // namespace prmIconsTesting
