#pragma once

// Two linked pseudo-terminals made by socat for serial-port tests: what is
// written to one end is read from the other. socat passes bytes only: it
// ignores speed, parity, stop bits and the modem lines of its ends.
//
//   kvtest::SocatPair pair;
//   if (!pair.Start()) GTEST_SKIP() << pair.Why();
//   ... open pair.A() and pair.B() ...
//
// Tests that use it link the os library (platform/os osProcess starts socat).

#include "platform/os/osProcess.h"
#include "testing/kvTempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace kvtest {

class SocatPair {
public:
    // Starts socat and waits until both ends exist and it relays; false (with
    // Why()) when socat is missing or never got ready.
    bool Start() {
        if (::access("/usr/bin/socat", X_OK) != 0) {
            FWhy = "socat is not installed";
            return false;
        }
        osProcess::TCommand command;
        command.Args = {"/usr/bin/socat", "-d", "-d", "-lf", FDir.File("socat.log"),
                        "pty,raw,echo=0,link=" + A(), "pty,raw,echo=0,link=" + B()};
        command.StdOut = osProcess::TOutput::Discard;
        command.StdErr = osProcess::TOutput::Discard;
        if (!FChild.Start(command)) {
            FWhy = FChild.StartResult().StartErrorText;
            return false;
        }
        // socat notes in its log when both ends are made and it relays; wait
        // for that line (a start-up handshake, not a timed assertion).
        for (int i = 0; i < 3000; ++i) {
            if (Log().find("starting data transfer loop") != std::string::npos) return true;
            if (FChild.WaitFor(0)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FWhy = "socat did not start: " + Log();
        return false;
    }
    const std::string& Why() const { return FWhy; }
    std::string A() const { return FDir.File("ttyA"); }
    std::string B() const { return FDir.File("ttyB"); }
    std::string Log() const {
        std::ifstream file(FDir.File("socat.log"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    TempDir FDir;
    osProcess::TChild FChild; // killed and reaped when the pair goes
    std::string FWhy;
};

} // namespace kvtest
