// config_file.cpp -- reading STONE.CFG into SceneParams
#include "params/config_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "machine/machine.h"
#include "params/printable.h"
#include "params/scene_params.h"
#include "params/whole_file.h"

namespace params {

// The parameter file is copied into one fixed buffer, and the scene's fields are then picked out
// of it by byte offset. readConfig and readConfigFile share that path, loadConfigText first and
// readFields second, and differ only in failure: the first ends the program, the second returns
// the error. The digit readers work on the shared buffer, so their results mean something only
// after a load.
std::array<char, configTextSize> configText{};

namespace {

constexpr const char *configFileName = "STONE.CFG";

std::string currentDirectory() {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

// Without its parameters the program has nothing to show: say which file, where and why, and end
// before the screen or the keyboard are touched.
[[noreturn]] void configUnreadable(int error) {
    std::printf("Cannot read %s in %s: %s\n", configFileName, printable(currentDirectory()).c_str(),
                fileErrorText(error));
    machine::exit(1);
}

// On failure this returns before the copy, leaving configText as it was. On success only the bytes
// read are replaced; the rest of the buffer keeps its earlier content, zero on a first load.
int loadConfigText(const char *path) {
    std::string bytes;
    if (const int error = readFileStart(path, bytes, configText.size()); error != 0) {
        return error;
    }
    std::memcpy(configText.data(), bytes.data(), bytes.size());
    return 0;
}

void readFields() {
    SceneParamsRecord &p = SceneParams;
    p.X = static_cast<float>(readReal(0));
    p.Y = static_cast<float>(readReal(8));
    p.Z = static_cast<float>(readReal(16));
    p.Phi = static_cast<float>(readReal(27));
    p.The = static_cast<float>(readReal(35));
    p.Zoom = static_cast<float>(readReal(43));
    std::memcpy(p.Palette, configText.data() + 54, 12);
    p.Palette[12] = '\0';
    p.RX = static_cast<float>(readReal(81));
    p.RY = static_cast<float>(readReal(89));
    p.RZ = static_cast<float>(readReal(97));
    // The three integers are narrowed to 8 bits: a column of 256 is stored as 0.
    p.Neu = static_cast<std::uint8_t>(readInteger(108));
    p.Dot = static_cast<std::uint8_t>(readInteger(116));
    p.Crack = static_cast<std::uint8_t>(readInteger(124));
}

} // namespace

float readDigit(int offset) {
    const char c = configText[static_cast<std::size_t>(offset)];
    // A blank, a sign or a line end counts as 0, so no column can give a negative value.
    return (c >= '0' && c <= '9') ? static_cast<float>(c - '0') : 0.0f;
}

// Reads seven columns, three digits, a skipped one and three decimals: "007.250" gives 7.25. The
// point's place is fixed, so "2.500" set flush left reads as 205, from 2 in the hundreds and 5 in
// the units.
double readReal(int offset) {
    // Whole part in single precision (exact); the decimals added in double, one rounding each.
    float whole = 100.0f * readDigit(offset);
    whole = whole + 10.0f * readDigit(offset + 1);
    whole = whole + readDigit(offset + 2);
    double s = whole;
    s = s + readDigit(offset + 4) * 0.1;
    s = s + readDigit(offset + 5) * 0.01;
    s = s + readDigit(offset + 6) * 0.001;
    return s;
}

std::int32_t readInteger(int offset) {
    const float sum =
        100.0f * readDigit(offset) + 10.0f * readDigit(offset + 1) + readDigit(offset + 2);
    // The sum is a whole number from 0 to 999, exact in single precision, so the cast loses
    // nothing.
    return static_cast<std::int32_t>(sum);
}

void readConfig() {
    if (const int error = loadConfigText(configFileName); error != 0) {
        // This call does not return, so readFields runs only on text that was loaded.
        configUnreadable(error);
    }
    readFields();
}

int readConfigFile(const char *path) {
    if (const int error = loadConfigText(path); error != 0) {
        return error;
    }
    readFields();
    return 0;
}

void resetConfigText() {
    configText.fill(0);
}

} // namespace params
