// image_hashes.cpp -- quelbor_image_hashes: fixed scenes' images hashed, checked against the table
//
// The renders are defined to the last byte, so the same scenes must give the same files on every
// machine, processor and library. Without arguments the program prints one line per hash,
// "<name> <kind> <FNV-1a 64>", in the layout of expected_hashes.txt: first the renders' own
// exponential, sines and cosines over fixed arguments, then each scene's saved files. With --check
// it compares them with that table (built into the program, or --table FILE) and ends with status
// 1 on any difference. --narrow renders with the narrow kernels and the scalar exponential only,
// as on a processor without AVX2 and FMA; --keep FOLDER also writes the scenes' files there as
// <scene>-<kind>.TGA / .ERR, to look at or to compare.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "embedded_files.h"
#include "fnv1a.h"
#include "function_hashes.h"
#include "hash_scenes.h"
#include "synth/sample_kernels.h"
#include "synth/stone_exp.h"

namespace imagehashes {
namespace {

constexpr const char *usage =
    "Usage: quelbor_image_hashes [--check [--table FILE]] [--narrow] [--keep FOLDER]\n";

std::string hex(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// "<scene> <kind>" to the hash, from the built-in table or the file given; lines starting with '#'
// are comments.
std::map<std::string, std::string> expectedHashes(const char *tableFile) {
    std::string text;
    if (tableFile == nullptr) {
        text = embeddedFile("tools/image_hashes/expected_hashes.txt");
    } else {
        std::ifstream in(tableFile, std::ios::binary);
        if (!in) {
            throw std::runtime_error(std::string("cannot read ") + tableFile);
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::map<std::string, std::string> table;
    std::istringstream lines{text};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string scene, kind, hash;
        if (line.empty() || line[0] == '#' || !(words >> scene >> kind >> hash)) {
            continue;
        }
        table[scene + " " + kind] = hash;
    }
    return table;
}

// The hash itself against its published test values, so that a broken build cannot agree with a
// broken table.
bool hashWorks() {
    return fnv1a64("") == 0xcbf29ce484222325u && fnv1a64("a") == 0xaf63dc4c8601ec8cu &&
           fnv1a64("foobar") == 0x85944171f73967e8u;
}

const char *machineName() {
#if defined(__x86_64__) && defined(_WIN32)
    return "x86-64 Windows";
#elif defined(__x86_64__)
    return "x86-64 Linux";
#elif defined(__aarch64__)
    return "aarch64 Linux";
#else
    return "another machine";
#endif
}

void keep(const std::filesystem::path &folder, const std::string &name, const std::string &bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

// Which exponential the platform's library gives, for the record: glibc's FMA and SSE2 builds
// differ in the last bit at this argument.
std::string platformExp() {
    volatile double probe = -0x1.77cc793fe94dp+6;
    char text[64];
    std::snprintf(text, sizeof text, "the platform's exp at the probe: %a", std::exp(probe));
    return text;
}

int run(bool check, bool narrow, const char *tableFile, const char *keepFolder) {
    if (!hashWorks()) {
        std::printf("FNV-1a gives wrong values on this build\n");
        return 2;
    }
    const auto expected = check ? expectedHashes(tableFile) : std::map<std::string, std::string>{};
    int compared = 0, differing = 0;
    const auto report = [&](const std::string &name, const std::string &kind,
                            const std::string &got) {
        if (!check) {
            std::printf("%-14s %-8s %s\n", name.c_str(), kind.c_str(), got.c_str());
            return;
        }
        ++compared;
        const std::string key = name + " " + kind;
        const auto want = expected.find(key);
        if (want == expected.end() || want->second != got) {
            ++differing;
            std::printf("differs: %s: expected %s, got %s\n", key.c_str(),
                        want == expected.end() ? "(none)" : want->second.c_str(), got.c_str());
        }
    };
    for (const FunctionHash &f : functionHashes(narrow)) {
        report(f.name, f.kind, f.hash);
    }
    for (const HashScene &scene : hashScenes()) {
        const SceneFiles files = runScene(scene);
        for (const auto &[kind, bytes] :
             {std::pair{"full", &files.full}, {"preview", &files.preview}, {"echo", &files.echo}}) {
            if (keepFolder != nullptr) {
                const bool echo = std::strcmp(kind, "echo") == 0;
                keep(std::filesystem::absolute(keepFolder),
                     std::string(scene.name) + "-" + kind + (echo ? ".ERR" : ".TGA"), *bytes);
            }
            report(scene.name, kind, hex(fnv1a64(*bytes)));
        }
        std::fflush(stdout);
    }
    if (check) {
        if (compared != static_cast<int>(expected.size())) {
            std::printf("the table holds %zu hashes, this program gives %d\n", expected.size(),
                        compared);
            differing += compared > static_cast<int>(expected.size()) ? 0 : 1;
        }
        std::printf("%s (%s): %d of %d hashes as expected\n", machineName(), platformExp().c_str(),
                    compared - differing, compared);
    }
    return differing == 0 ? 0 : 1;
}

} // namespace
} // namespace imagehashes

int main(int argc, char **argv) {
    bool check = false;
    bool narrow = false;
    const char *keepFolder = nullptr;
    const char *tableFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--narrow") == 0) {
            narrow = true;
            synth::useWideKernels(false);
            synth::useExpLanes(false);
        } else if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
            tableFile = argv[++i];
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keepFolder = argv[++i];
        } else {
            std::fputs(imagehashes::usage, stderr);
            return 2;
        }
    }
    try {
        return imagehashes::run(check, narrow, tableFile, keepFolder);
    } catch (const std::exception &error) {
        std::printf("quelbor_image_hashes: %s\n", error.what());
        return 2;
    }
}
