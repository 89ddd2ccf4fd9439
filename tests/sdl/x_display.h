// x_display.h -- a private X server for live window tests, and what a user sees on it
//
// XServer starts Xvfb on a free display number and stops it again; Xlib watches the windows
// created on it, sends the window manager's close message and reads the screen through
// ImageMagick's import. Tests skip when Xvfb is not installed.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sdltest {

bool xvfbInstalled();

class XServer {
  public:
    XServer(); // started and ready, or failed() with the reason in error()
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    bool failed() const { return !error_.empty(); }
    const std::string &error() const { return error_; }
    const std::string &name() const { return name_; } // ":N"

    // Windows on the screen (mapped and viewable) titled exactly title, as the X server holds them.
    std::vector<unsigned long> windowsTitled(const char *title);
    // Waits up to timeout for exactly one window of that title; 0 when none came.
    unsigned long waitForWindow(const char *title, std::chrono::milliseconds timeout);
    // How many windows were created on the root since the watcher began (counts every client).
    int windowsCreated();
    // A window manager's close button: WM_PROTOCOLS / WM_DELETE_WINDOW to the window.
    void sendClose(unsigned long window);

  private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
    void *watcher_ = nullptr; // Display* selecting substructure events on the root
    int created_ = 0;
};

// An RGB image read by ImageMagick.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t *at(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};
// The window's contents as `import -window` reads them off the X server; empty on failure.
Picture screenshot(const std::string &display, unsigned long window,
                   const std::filesystem::path &file);

// A child process of the quelbor binary with its standard output in a file.
struct Child {
    pid_t pid = -1;
    std::filesystem::path output;
};
// env entries "NAME=value" are added; names listed in unset are removed.
Child startQuelbor(const std::vector<std::string> &args, const std::vector<std::string> &env,
                   const std::vector<std::string> &unset, const std::filesystem::path &output);
// Exit status, or -1 if it did not end within timeout (it is killed then).
int waitFor(Child &child, std::chrono::milliseconds timeout);

// Runs a shell command with DISPLAY set; its exit status.
int runWithDisplay(const std::string &display, const std::string &command);

// A test with an X server of its own, skipped where Xvfb is not installed.
class XServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xvfbInstalled()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        }
        xserver_ = std::make_unique<XServer>();
        ASSERT_FALSE(xserver_->failed()) << xserver_->error();
    }
    std::unique_ptr<XServer> xserver_;
};

} // namespace sdltest
