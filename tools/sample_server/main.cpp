// SPDX-License-Identifier: MIT
// varkon-sample-server: serves a saved status response for GET /status/ on 127.0.0.1.
//
//   varkon-sample-server [--port N] [--seconds S] [--connections C] [--modes LIST] [RESPONSE_FILE...]
//
// Prints "127.0.0.1:PORT" on the first line of its output once it listens, so a script
// can hand that to the program as VARKON_STATUS_SERVER; stops on SIGINT or SIGTERM, or
// after S seconds (600) or C connections (1000). --modes answers the connections in turn
// as listed, from "page" (the response), "reset" (half of it, then a reset) and "silent"
// (nothing until the client closes); "page" by default. After each connection it prints
// "served N". Several response files are sent in turn, one per connection.

#include "sample_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void RequestStop(int) {
    g_stop = 1;
}

bool StopRequested() {
    return g_stop != 0;
}

void ShowServed(int count) {
    std::cout << "served " << count << std::endl;
}

bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

int Usage() {
    std::cerr << "usage: varkon-sample-server [--port N] [--seconds S] [--connections C] [--modes LIST] "
                 "[RESPONSE_FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    long port = 0;
    long seconds = 600;
    long connections = 1000;
    std::vector<varkon::sampleserver::Mode> modes{varkon::sampleserver::Mode::Page};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--port" && hasValue) {
            if (!ParseNumber(argv[++i], 0, 65535, port)) return Usage();
        } else if (option == "--seconds" && hasValue) {
            if (!ParseNumber(argv[++i], 1, 86400, seconds)) return Usage();
        } else if (option == "--connections" && hasValue) {
            if (!ParseNumber(argv[++i], 1, 1000000, connections)) return Usage();
        } else if (option == "--modes" && hasValue) {
            modes = varkon::sampleserver::ParseModes(argv[++i]);
            if (modes.empty()) return Usage();
        } else if (!option.starts_with("-")) {
            files.push_back(option);
        } else {
            return Usage();
        }
    }
    if (files.empty()) files.push_back(VARKON_SAMPLE_RESPONSE);
    std::vector<std::string> responses;
    for (const std::string& file : files) {
        std::ifstream input(file, std::ios::binary);
        if (!input) {
            std::cerr << "varkon-sample-server: cannot read " << file << "\n";
            return 1;
        }
        responses.emplace_back(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    varkon::sampleserver::SampleServer server(responses.front(), static_cast<std::uint16_t>(port),
                                              {std::chrono::seconds(seconds), static_cast<int>(connections)});
    if (!server.listening()) {
        std::cerr << "varkon-sample-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    server.setModes(std::move(modes));
    server.setResponses(std::move(responses));
    std::cout << "127.0.0.1:" << server.port() << std::endl;
    server.run(StopRequested, ShowServed);
    return 0;
}
