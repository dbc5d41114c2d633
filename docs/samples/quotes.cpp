// Checks that the guide quotes every sample whole: the code block after the line "<!-- sample NAME.cpp -->"
// must equal the file NAME.cpp beside this one, line by line.
//
//     vorl_guide_quotes GUIDE NAME...

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line ends as they are on disk. A file that cannot be opened and an empty one
// both give an empty string, which main reports as unreadable.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// The quoted blocks of the guide, by the file they name.
std::map<std::string, std::string> Quotes(const std::string& guide) {
    std::map<std::string, std::string> quotes;
    std::istringstream in(guide);
    std::string line, name, block;
    enum { prose, opening, code } state = prose;
    while (std::getline(in, line)) {
        // The prefix has 12 characters and the closing " -->" has 4, hence 16. For "<!-- sample
        // open.cpp -->", 24 long, substr(12, 8) gives "open.cpp".
        if (state == prose && line.rfind("<!-- sample ", 0) == 0 && line.size() > 16) {
            name = line.substr(12, line.size() - 16);
            state = opening;
        } else if (state == opening) {
            // The fence must be the very next line. With anything else there, the marker is
            // dropped and no quote is recorded.
            state = line.rfind("```", 0) == 0 ? code : prose;
            block.clear();
        } else if (state == code && line == "```") {
            // A second quote of the same name replaces the first, so the last one is compared.
            quotes[name] = block;
            state = prose;
        } else if (state == code) {
            // getline strips the line end, so it is put back; the sample must therefore end in a
            // newline to match.
            block += line + "\n";
        }
    }
    return quotes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GUIDE NAME...\n", argv[0]);
        return 2;
    }
    const std::string guidePath = argv[1];
    // Without a slash, npos + 1 wraps to 0 and the folder is plain "samples/".
    const std::string folder = guidePath.substr(0, guidePath.find_last_of('/') + 1) + "samples/";
    const auto quotes = Quotes(Read(guidePath));
    int faults = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string file = std::string(argv[i]) + ".cpp";
        const std::string text = Read(folder + file);
        const auto quote = quotes.find(file);
        if (text.empty()) {
            std::printf("%s: cannot be read\n", file.c_str());
            ++faults;
        } else if (quote == quotes.end()) {
            std::printf("%s: the guide does not quote it\n", file.c_str());
            ++faults;
        } else if (quote->second != text) {
            std::printf("%s: the guide quotes another text; copy the file into it again\n", file.c_str());
            ++faults;
        }
    }
    return faults ? 1 : 0;
}
