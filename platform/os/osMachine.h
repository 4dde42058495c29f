#pragma once

// The machine and the session the process runs in: names, address, whether the
// user sits at a remote session, the serial ports, and the face names of a
// font file.

#include <cstdint>
#include <string>
#include <vector>

namespace osMachine {

// The host name as uname() gives it (the kernel's node name); "" on failure.
std::string ComputerName();
// The name of the effective user in the password database; "" when it has none.
std::string UserName();
// The first IPv4 address the host name resolves to, dotted; "" when any step fails.
std::string CurrentIP();

// A remote session: one reached over SSH (SSH_CONNECTION, SSH_CLIENT or
// SSH_TTY set) or showing on a remote X display (DISPLAY names a host, as
// "pc7:0" or the "localhost:10.0" of a forwarded display).
bool IsRemoteSession();
// In a remote session, the login session's number: XDG_SESSION_ID when it is
// a number, else the kernel's audit session id; 0 outside remote sessions or
// when neither is known.
uint32_t RemoteSessionID();

// The serial ports, as device paths ("/dev/ttyS0", "/dev/ttyUSB0"), in the
// order the folder lists them: every entry of <SysRoot>/class/tty with a
// "device" link, leaving out the placeholder UART ports that the kernel lists
// without hardware (their "type" file reads 0).
std::vector<std::string> SerialPorts();
// "/sys"; tests point it at a tree of their own. Answers the folder before.
std::string SysRoot();
std::string SetSysRoot(const std::string& Folder);

// The family names of the faces in a font file, in the file's order, at most
// 16 (a collection holds several); as fc-scan's "%{family[0]}" gives them. An
// empty list for a file that is missing or holds no font.
std::vector<std::string> FontNames(const std::string& FontFile);

} // namespace osMachine
