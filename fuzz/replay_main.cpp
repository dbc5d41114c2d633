// Runs a fuzz target over the files of its kept corpus, as an ordinary test.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Takes the place of the fuzzer's own driver: main hands the bytes of each file in the directories
// named as arguments to the target linked in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        DIR* dir = opendir(argv[i]);
        if (!dir) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::ifstream in(std::string(argv[i]) + "/" + name, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++files;
        }
        closedir(dir);
    }
    std::printf("replayed %d inputs\n", files);
    // Replaying nothing counts as failure, so an empty corpus or a missing argument cannot pass.
    return files > 0 ? 0 : 1;
}
