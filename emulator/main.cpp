// t65-printer: the T65 at the other end of a port.
//   t65-printer --socket PATH [--state KEY=VALUE]... [--out DIR]
//   t65-printer --decode FILE [--out DIR]
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "panel_png.h"
#include "printer.h"
#include "socket_server.h"
#include "stream_decoder.h"

namespace {

constexpr const char* kUsage =
    "usage: t65-printer --socket PATH [--state KEY=VALUE]... [--out DIR]\n"
    "       t65-printer --decode FILE [--out DIR]\n";

void PrintErrors(const std::vector<t65emu::DecodeError>& errors) {
    for (const auto& e : errors) std::fprintf(stderr, "t65-printer: offset %zu: %s\n", e.offset, e.message.c_str());
}

void PrintCards(const std::vector<t65emu::Card>& cards) {
    for (std::size_t c = 0; c < cards.size(); ++c) {
        std::printf("card %zu:", c + 1);
        for (const auto& cmd : cards[c].commands) std::printf(" %s", cmd.c_str());
        std::printf("\n");
        for (const auto& t : cards[c].tracks)
            std::printf("  track %c at %d bpi: %s\n", t.track, t.density, t.text ? t.text->c_str() : "(not readable)");
    }
}

// The pictures' folder is made on demand, as a person expects of --out.
bool MakeOutDir(const std::string& out) {
    std::error_code ec;
    if (out.empty() || std::filesystem::is_directory(out, ec) || std::filesystem::create_directories(out, ec)) return true;
    std::fprintf(stderr, "t65-printer: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return false;
}

int Decode(const std::string& file, const std::string& out) {
    if (!MakeOutDir(out)) return 2;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "t65-printer: cannot read %s\n", file.c_str());
        return 2;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    t65emu::DecodedStream d = t65emu::DecodeCardJobStream(bytes);
    PrintCards(d.cards);
    if (!out.empty()) {
        std::string error;
        for (auto* write : {&t65emu::WritePanelPngs, &t65emu::WriteCardPreviews})
            for (const auto& path : write(d, out, "", &error)) std::printf("wrote %s\n", path.c_str());
        if (!error.empty()) std::fprintf(stderr, "t65-printer: %s\n", error.c_str());
    }
    PrintErrors(d.errors);
    return d.ok() ? 0 : 1;
}

int Serve(const std::string& socket, const std::vector<std::string>& items, const std::string& out) {
    if (!MakeOutDir(out)) return 2;
    t65emu::PrinterState state;
    for (const auto& item : items)
        if (std::string error = t65emu::ApplyStateItem(state, item); !error.empty()) {
            std::fprintf(stderr, "t65-printer: --state %s: %s\n", item.c_str(), error.c_str());
            return 2;
        }
    t65emu::Printer printer(state);
    if (!out.empty()) printer.SetPictureDir(out);

    // Signals are taken by sigwait below, not by the server thread.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    t65emu::SocketServer server(printer, socket);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "t65-printer: %s\n", error.c_str());
        return 2;
    }
    std::printf("t65-printer: listening on %s\n", socket.c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    server.Stop();
    PrintCards(printer.Cards());
    PrintErrors(printer.Errors());
    return printer.Errors().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string socket, decode, out;
    std::vector<std::string> items;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if ((arg == "--socket" || arg == "--decode" || arg == "--out" || arg == "--state") && !(v = value())) {
            std::fprintf(stderr, "t65-printer: %s needs a value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (arg == "--socket") socket = v;
        else if (arg == "--decode") decode = v;
        else if (arg == "--out") out = v;
        else if (arg == "--state") items.push_back(v);
        else {
            std::fprintf(stderr, "t65-printer: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (socket.empty() == decode.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return decode.empty() ? Serve(socket, items, out) : Decode(decode, out);
}
