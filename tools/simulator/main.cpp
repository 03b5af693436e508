// velmora-sim: a virtual instrument on a pseudo-terminal or a TCP port. See README.md.

#include "Description.h"
#include "InstrumentHost.h"
#include "ModelTable.h"
#include "SimServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velsim;

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after an unknown option.
void Usage(FILE* out)
{
    std::fputs("usage: velmora-sim [options]\n"
               "  --type ID              device type id of the model table (default 1)\n"
               "  --description FILE     instrument description file (README.md)\n"
               "  --address N            Modbus address 1..247\n"
               "  --serial               serve on a pseudo-terminal; prints its path\n"
               "  --ascii                Modbus ASCII on the pseudo-terminal (default RTU)\n"
               "  --modem                AT-command modem front on the pseudo-terminal\n"
               "  --modem-connect TEXT   result of a dial (default \"CONNECT 9600\")\n"
               "  --modem-dial RESULT    connect, busy, no-carrier or no-answer\n"
               "  --modem-guard MS       guard time of the +++ escape (default 1000)\n"
               "  --link PATH            also make PATH a symbolic link to the pseudo-terminal\n"
               "  --tcp PORT             Modbus-IP on 127.0.0.1:PORT (0 = a free port)\n"
               "  --baud N               pace answers at N baud (10 bits a character)\n"
               "  --fault SPEC           inject a fault, repeatable; SPEC is\n"
               "                         KIND[:VALUE][,from=N][,times=N][,fn=F][,startfn=S] with KIND one of\n"
               "                         silence, delay:MS, badcrc, busy, exception:CODE, drop:BYTES, boot\n"
               "  --boot                 start in the boot code\n"
               "  --link-password TEXT   put a telemetry link (address 247) in front, with this password\n"
               "  --list-types           print the model table and exit\n"
               "  --help\n",
               out);
}

// Tests only that another argument follows, not what it looks like: in "--link --boot" the text
// "--boot" becomes the path. With "--type" as the last argument, i + 1 equals argc and the call
// fails.
bool NeedArg(int i, int argc, const char* opt)
{
    if (i + 1 >= argc) {
        std::fprintf(stderr, "velmora-sim: %s needs a value\n", opt);
        return false;
    }
    return true;
}

} // namespace

// Reads the options, builds one instrument description from them, installs it in a host and starts
// a server for each requested line, then sleeps until a signal ends the run. The exit code is 2
// for a bad command line, 1 when loading, installing or starting fails, and 0 otherwise.
int main(int argc, char** argv)
{
    std::string descriptionPath;
    // A value of -1 means the option was not given, here and for the address and the TCP port, so
    // that defaults and the description file stay in force.
    long type = -1;
    long address = -1;
    bool serial = false;
    bool ascii = false;
    bool modem = false;
    bool boot = false;
    long tcpPort = -1;
    uint32_t baud = 0;
    std::string link;
    std::string linkPassword;
    // Kept apart from the password, so that an empty password still switches the link on.
    bool linkFront = false;
    ModemOptions modemOptions;
    std::vector<FaultRule> faults;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so it may be called only once per option and only after NeedArg
        // has succeeded.
        auto value = [&]() -> std::string { return argv[++i]; };
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--list-types") {
            for (uint16_t id : AllDeviceTypes()) {
                std::printf("%5u  %s\n", id, ModelName(id));
            }
            return 0;
        } else if (a == "--serial") {
            serial = true;
        } else if (a == "--ascii") {
            ascii = true;
        } else if (a == "--modem") {
            modem = true;
        } else if (a == "--boot") {
            boot = true;
        } else if (a == "--type" || a == "--description" || a == "--address" || a == "--tcp" ||
                   a == "--baud" || a == "--fault" || a == "--link" || a == "--modem-connect" ||
                   a == "--modem-dial" || a == "--modem-guard" || a == "--link-password") {
            if (!NeedArg(i, argc, a.c_str())) {
                return 2;
            }
            std::string v = value();
            char* end = nullptr;
            // Base 0 accepts decimal, hexadecimal and octal: "0x10" gives 16 and "010" gives 8.
            // The conversion runs for text options too, where its result is ignored.
            long n = std::strtol(v.c_str(), &end, 0);
            // An empty argument needs its own test, because strtol then stops at the terminating
            // zero and would look like a valid 0.
            bool numeric = !v.empty() && *end == 0;
            if (a == "--description") {
                descriptionPath = v;
            } else if (a == "--link") {
                link = v;
            } else if (a == "--link-password") {
                linkPassword = v;
                linkFront = true;
            } else if (a == "--modem-connect") {
                modemOptions.connectText = v;
            } else if (a == "--modem-dial") {
                // The two results with a hyphen are turned into the spelling with a space; other
                // text goes through unchanged.
                modemOptions.dialResult = v == "no-carrier"  ? "no carrier"
                                          : v == "no-answer" ? "no answer"
                                                             : v;
            } else if (a == "--fault") {
                FaultRule rule;
                std::string error;
                if (!FaultPlan::Parse(v, rule, error)) {
                    std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
                    return 2;
                }
                // Rules are only collected here, as the host that takes them does not exist yet.
                faults.push_back(rule);
            } else if (!numeric) {
                // Options that take text are handled above this test, so it applies just to the
                // numeric ones below. A new text option has to go before it.
                std::fprintf(stderr, "velmora-sim: %s needs a number\n", a.c_str());
                return 2;
            } else if (a == "--type") {
                type = n;
            } else if (a == "--address") {
                address = n;
            } else if (a == "--tcp") {
                tcpPort = n;
            } else if (a == "--baud") {
                baud = static_cast<uint32_t>(n);
            } else if (a == "--modem-guard") {
                modemOptions.guardMs = static_cast<uint32_t>(n);
            }
        } else {
            std::fprintf(stderr, "velmora-sim: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if ((ascii || modem || !link.empty()) && !serial) {
        std::fprintf(stderr, "velmora-sim: --ascii, --modem and --link need --serial\n");
        return 2;
    }
    if (tcpPort > 65535 || (type >= 0 && type > 0xFFFF) || (address >= 0 && (address < 1 || address > 247))) {
        std::fprintf(stderr, "velmora-sim: value out of range\n");
        return 2;
    }
    // With neither --serial nor --tcp the instrument is served on a free TCP port. With --serial
    // alone tcpPort stays at -1 and no TCP server starts.
    if (!serial && tcpPort < 0) {
        tcpPort = 0;
    }

    InstrumentDescription desc = InstrumentDescription::Defaults(type >= 0 ? static_cast<uint16_t>(type) : 1);
    if (!descriptionPath.empty()) {
        std::string error;
        // The type is set before the load, so that LoadDescription starts from it, and again
        // afterwards, so that the command line wins over the file.
        if (type >= 0) {
            desc.device.typeId = static_cast<uint16_t>(type);
        }
        if (!LoadDescription(descriptionPath, desc, error)) {
            std::fprintf(stderr, "velmora-sim: %s: %s\n", descriptionPath.c_str(), error.c_str());
            return 1;
        }
        if (type >= 0) {
            desc.device.typeId = static_cast<uint16_t>(type);
        }
    }
    // Applied after the load for the same reason: an address on the command line overrides the
    // file.
    if (address >= 0) {
        desc.device.address = static_cast<uint16_t>(address);
    }
    if (boot) {
        desc.device.bootMode = true;
    }

    // Signals are taken by sigwait below; the server threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Must come before the first server starts. A thread with these signals unblocked could take
    // one, and the default action would end the process without stopping the servers or removing
    // the symbolic link.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with EPIPE instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    SystemClock clock;
    InstrumentHost host(clock);
    std::string error;
    if (!host.Install(desc, error)) {
        std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
        return 1;
    }
    // Faults and link are set up before a server starts, so the very first request already meets
    // them.
    for (const FaultRule& rule : faults) {
        host.Faults().Add(rule);
    }
    if (linkFront) {
        host.EnableLink(linkPassword);
    }

    // SimServer can be neither copied nor moved, hence the pointers. The servers refer to the
    // host, which is declared earlier and therefore destroyed after them.
    std::vector<std::unique_ptr<SimServer>> servers;
    if (serial) {
        ServerOptions o;
        o.line = ServerOptions::Line::Pty;
        o.framing = ascii ? Framing::Ascii : Framing::Rtu;
        o.modem = modem;
        o.modemOptions = modemOptions;
        o.baud = baud;
        servers.push_back(std::make_unique<SimServer>(host));
        if (!servers.back()->Start(o, error)) {
            std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
            return 1;
        }
        // symlink fails if the path exists, so a link left by an earlier run is removed first.
        if (!link.empty()) {
            ::unlink(link.c_str());
            if (::symlink(servers.back()->PtyPath().c_str(), link.c_str()) != 0) {
                std::fprintf(stderr, "velmora-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
                return 1;
            }
        }
    }
    // Not an alternative to the block above: with --serial and --tcp both given, two servers share
    // one host and so one instrument.
    if (tcpPort >= 0) {
        ServerOptions o;
        o.line = ServerOptions::Line::Tcp;
        o.framing = Framing::Ip;
        o.port = static_cast<uint16_t>(tcpPort);
        o.baud = baud;
        servers.push_back(std::make_unique<SimServer>(host));
        if (!servers.back()->Start(o, error)) {
            std::fprintf(stderr, "velmora-sim: %s\n", error.c_str());
            return 1;
        }
    }

    // The firmware number holds the version times 100: 507 is printed as 5.07.
    const DeviceDescription& d = desc.device;
    std::printf("velmora-sim: %s (type %u), address %u, serial %u, firmware %u.%02u, register map %u%s\n",
                ModelName(d.typeId), d.typeId, d.address, d.serial, d.firmware / 100, d.firmware % 100,
                d.registerMap, d.bootMode ? ", boot code" : "");
    // Printed only after all servers have started, so a program that reads a READY line can
    // connect at once.
    for (const auto& server : servers) {
        std::string extra;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (server->Endpoint().rfind("pty", 0) == 0) {
            extra = std::string(" ") + (ascii ? "ascii" : "rtu") + (modem ? " modem" : "");
        }
        std::printf("READY %s%s\n", server->Endpoint().c_str(), extra.c_str());
    }
    // Output to a pipe is buffered, and the process now blocks; without the flush a waiting parent
    // would not see the READY lines.
    std::fflush(stdout);

    int sig = 0;
    // Blocks the main thread while the server threads work. Which of the three signals arrives
    // makes no difference.
    sigwait(&signals, &sig);
    for (auto& server : servers) {
        server->Stop();
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
    }
    return 0;
}
