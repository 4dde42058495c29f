// A stand-in drawer driver with the vendors' entry points for the cash-drawer
// tests. Every call is appended as one line to the file named by
// KV_DRAWER_LOG; with KV_DRAWER_RAISE set, DrawerOpen and OpenFRIDoor raise.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

void Note(const std::string& Line) {
    if (const char* file = std::getenv("KV_DRAWER_LOG")) std::ofstream(file, std::ios::app) << Line << "\n";
}

void MaybeRaise() {
    if (std::getenv("KV_DRAWER_RAISE")) throw std::runtime_error("drawer jammed");
}

std::string Hex(int Value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(Value >> shift) & 0xF];
    return text;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SetPortOpen(uint8_t Port) {
    Note("SetPortOpen " + std::to_string(Port));
}

__attribute__((visibility("default"))) void Out32(int16_t Port, int16_t Value) {
    Note("Out32 " + Hex(static_cast<uint16_t>(Port)) + " " + Hex(static_cast<uint16_t>(Value)));
}

__attribute__((visibility("default"))) void OpenUSBcr() {
    Note("OpenUSBcr");
}

__attribute__((visibility("default"))) void DrawerOpen(int32_t Drawer) {
    Note("DrawerOpen " + std::to_string(Drawer));
    MaybeRaise();
}

__attribute__((visibility("default"))) void CloseUSBcr() {
    Note("CloseUSBcr");
}

__attribute__((visibility("default"))) void InitFRIUSBLibrary() {
    Note("InitFRIUSBLibrary");
}

__attribute__((visibility("default"))) void OpenFRIDoor() {
    Note("OpenFRIDoor");
    MaybeRaise();
}

__attribute__((visibility("default"))) void CloseFRIUSBLibrary() {
    Note("CloseFRIUSBLibrary");
}

} // extern "C"
