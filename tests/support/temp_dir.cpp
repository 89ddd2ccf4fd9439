// temp_dir.cpp -- scratch directories and scene fixtures for tests
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

// Gives a test its own current directory and fills it with a scene. The constructor remembers the
// old directory and enters the new one, so the relative names in writeScene land there and vanish
// with the object. The current directory belongs to the whole process, so nested objects must end
// in reverse order.
TempDir::TempDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelbor-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // The error_code overloads keep the destructor from throwing.
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
}

void writeFile(const std::filesystem::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {
// Longer text is cut, so a column can't shift those after it.
std::string padded(const std::string &text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}
} // namespace

std::string configText(const ConfigValues &v) {
    const auto line = [](const std::string &a, const std::string &b, const std::string &c) {
        // 8 + 8 + 9 makes 25 characters; "000.500" gets one trailing space in the first two
        // columns, two in the last.
        return padded(a, 8) + padded(b, 8) + padded(c, 9) + "\r\n";
    };
    return line(v.X, v.Y, v.Z) + line(v.Phi, v.The, v.Zoom) + padded(v.Palette, 25) + "\r\n" +
           line(v.RX, v.RY, v.RZ) + line(v.Neu, v.Dot, v.Crack);
}

std::string rampPalette() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        // Entry 70 is (6, 17, 57); each component stays within 0 to 63.
        bytes += static_cast<char>(i % 64);
        bytes += static_cast<char>((i / 4) % 64);
        bytes += static_cast<char>(63 - i % 64);
    }
    return bytes;
}

void writeScene(const ConfigValues &values) {
    writeFile("STONE.CFG", configText(values));
    writeFile(values.Palette, rampPalette());
}

} // namespace testsupport
