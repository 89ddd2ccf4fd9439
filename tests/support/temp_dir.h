// temp_dir.h -- a fresh current directory for a test, removed afterwards
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Makes a new empty directory, changes into it, and on destruction changes back and removes it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path &path, const std::string &bytes);
std::string readFile(const std::filesystem::path &path);

// A STONE.CFG in the fixed columns: five lines of 25 characters ended by CR LF.
struct ConfigValues {
    const char *X = "000.500";
    const char *Y = "000.500";
    const char *Z = "000.500";
    const char *Phi = "000.300";
    const char *The = "001.200";
    const char *Zoom = "000.400";
    const char *Palette = "STONE.PAL";
    const char *RX = "000.120";
    const char *RY = "000.080";
    const char *RZ = "000.100";
    const char *Neu = "200";
    const char *Dot = "040";
    const char *Crack = "000";
};
std::string configText(const ConfigValues &values);

// A 768-byte palette: entry i = (i % 64, (i / 4) % 64, 63 - i % 64).
std::string rampPalette();

// Writes STONE.CFG and its palette into the current directory.
void writeScene(const ConfigValues &values = {});

} // namespace testsupport
