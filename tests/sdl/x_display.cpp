// x_display.cpp -- Xvfb, Xlib watching, screenshots and child processes for the live tests
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

// Under AddressSanitizer, leak checking is off for these tests and the binaries they start: what
// it finds at exit lies inside the system libraries SDL loads (D-Bus, and the GL and sound modules
// unloaded again by SDL_Quit), which this code can neither free nor name in a suppression.
extern "C" const char *__lsan_default_options() {
    // This reaches only the process it is linked into; startQuelbor passes the same setting to its
    // child through ASAN_OPTIONS.
    return "detect_leaks=0";
}

namespace sdltest {
namespace {

using Clock = std::chrono::steady_clock;

bool onPath(const char *program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

Display *asDisplay(void *p) {
    return static_cast<Display *>(p);
}

// Xlib's default handler ends the process. A window may vanish between being listed and being
// queried, so the error is swallowed and the failed call just returns zero.
int ignoreXErrors(Display *, XErrorEvent *) {
    return 0;
}

// Walks the tree depth first and appends matches to found. It descends below a match too, so
// nested windows with the same title are counted separately.
void collectTitled(Display *display, Window window, const char *title,
                   std::vector<unsigned long> &found) {
    char *name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        // The program's title goes on after its name: "quelbor - stone ...".
        const std::string named = name;
        // The separator is part of the prefix: "quelbor - stone" matches "quelbor", but "quelbor2"
        // does not.
        const bool titled = named == title || named.rfind(std::string(title) + " - ", 0) == 0;
        // IsViewable also requires every ancestor to be mapped, so a window that exists but is not
        // yet shown does not count.
        if (titled && XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found.push_back(window);
        }
        XFree(name);
    }
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; ++i) {
            collectTitled(display, children[i], title, found);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
}

} // namespace

bool xvfbInstalled() {
    return onPath("Xvfb");
}

XServer::XServer() {
    // The handler is global to the process, so it also covers the short-lived connections opened
    // by the other methods.
    XSetErrorHandler(ignoreXErrors);
    // The server picks a free display number itself and writes it to a pipe (-displayfd):
    // looking for a free number here would race with tests started at the same moment.
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        error_ = "no pipe for Xvfb's display number";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(numberPipe[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(numberPipe[1]);
        // The write end of the pipe stays open across exec, and its number is passed as text. With
        // -noreset the server keeps its state when its last client disconnects.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
               "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and stream buffers inherited
        // from the test process.
        _exit(127);
    }
    // The parent must drop its copy of the write end: otherwise, if Xvfb died early, read would
    // never see end of file and poll would wait out its timeout.
    close(numberPipe[1]);
    std::string number;
    pollfd ready{numberPipe[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on until the newline. The 10 s limit
    // applies to each wait, not to their sum.
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0) {
        char bytes[16];
        const ssize_t got = read(numberPipe[0], bytes, sizeof bytes);
        if (got <= 0) {
            break;
        }
        number.append(bytes, static_cast<std::size_t>(got));
    }
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb gave no display number within 10 s";
        return;
    }
    // "99\n" becomes ":99", the form that XOpenDisplay and DISPLAY expect.
    number.resize(number.find('\n'));
    number.insert(number.begin(), ':');
    name_ = std::move(number);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        Display *display = XOpenDisplay(name_.c_str());
        if (display != nullptr) {
            // Asks for notice of windows created directly under the root. The sync makes the
            // server handle the request before the constructor returns, so windows created later
            // are counted.
            XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
            XSync(display, False);
            watcher_ = display;
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped here; clearing the pid keeps the destructor from
            // signalling a process that may have reused it.
            pid_ = -1;
            error_ = std::string("Xvfb ") + name_ + " ended at once";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = std::string("Xvfb ") + name_ + " did not answer within 10 s";
}

XServer::~XServer() {
    // The connection goes first: Xlib treats a lost server as a fatal I/O error and would end the
    // test process.
    if (watcher_ != nullptr) {
        XCloseDisplay(asDisplay(watcher_));
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

std::vector<unsigned long> XServer::windowsTitled(const char *title) {
    std::vector<unsigned long> found;
    // A separate connection leaves the watcher's queued events alone.
    Display *display = XOpenDisplay(name_.c_str());
    if (display == nullptr) {
        return found;
    }
    collectTitled(display, DefaultRootWindow(display), title, found);
    XCloseDisplay(display);
    return found;
}

unsigned long XServer::waitForWindow(const char *title, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        const std::vector<unsigned long> found = windowsTitled(title);
        // Only a single match is accepted; with none or several the search continues until the
        // deadline. The do loop looks at least once, even with a zero timeout.
        if (found.size() == 1) {
            return found.front();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return 0;
}

int XServer::windowsCreated() {
    Display *display = asDisplay(watcher_);
    // The round trip brings in events the server has already sent. The total runs from the
    // server's start, so callers compare two readings. Needs a constructor that succeeded.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            ++created_;
        }
    }
    return created_;
}

void XServer::sendClose(unsigned long window) {
    Display *display = XOpenDisplay(name_.c_str());
    if (display == nullptr) {
        return;
    }
    XEvent event{};
    // Builds the message a window manager sends for its close button: a request the program
    // handles itself, not a forced kill.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

Picture screenshot(const std::string &display, unsigned long window,
                   const std::filesystem::path &file) {
    Picture picture;
    const std::string command = std::string("import -silent -window ") + std::to_string(window) +
                                " ppm:'" + file.string() + "' 2>/dev/null";
    if (runWithDisplay(display, command) != 0) {
        return picture;
    }
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like spaces or newlines.
    in.get();
    if (magic != "P6" || (maxValue != 255 && maxValue != 65535) || picture.width <= 0 ||
        picture.height <= 0) {
        return Picture{};
    }
    // 16-bit samples are big-endian, an 8-bit level v stored as v * 257: its high byte is v.
    const std::size_t bytesPerSample = maxValue == 255 ? 1 : 2;
    const std::size_t samples = static_cast<std::size_t>(picture.width) * picture.height * 3;
    std::vector<std::uint8_t> raw(samples * bytesPerSample);
    in.read(reinterpret_cast<char *>(raw.data()), static_cast<std::streamsize>(raw.size()));
    // A file shorter than its header promises sets the fail bit, and no partial picture is
    // returned.
    if (!in) {
        return Picture{};
    }
    picture.rgb.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        // The stride picks the first byte of each sample: with two bytes, 0xAB 0xAB gives 0xAB.
        picture.rgb[i] = raw[i * bytesPerSample];
    }
    return picture;
}

Child startQuelbor(const std::vector<std::string> &args, const std::vector<std::string> &env,
                   const std::vector<std::string> &unset, const std::filesystem::path &output) {
    Child child;
    child.output = output;
    child.pid = fork();
    if (child.pid == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        // Removal comes before the additions, so a name in both lists ends up with the value from
        // env.
        for (const std::string &name : unset) {
            unsetenv(name.c_str());
        }
        putenv(const_cast<char *>("ASAN_OPTIONS=detect_leaks=0"));
        for (const std::string &entry : env) {
            // putenv stores the pointer rather than a copy; the strings in env outlive it because
            // exec follows in the same scope.
            putenv(const_cast<char *>(entry.c_str()));
        }
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(QUELBOR_BINARY));
        for (const std::string &arg : args) {
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(QUELBOR_BINARY, argv.data());
        // A binary that cannot be started shows up in waitFor as status 127.
        _exit(127);
    }
    return child;
}

// Returns the exit status, or -1 when the child was killed by a signal or ran past the timeout.
// The child is reaped either way, and its pid becomes -1 so that it is not waited for twice. Call
// it only with a live pid, since waitpid(-1) would take any child.
int waitFor(Child &child, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            child.pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runWithDisplay(const std::string &display, const std::string &command) {
    // DISPLAY is set for this command alone. The command sits inside double quotes, so it may hold
    // single quotes but no double ones.
    const std::string full =
        std::string("DISPLAY=") + display + " timeout 20 " + "sh -c \"" + command + "\"";
    const int status = std::system(full.c_str());
    // system returns a wait status, not an exit code: exit 1 arrives as 256 on Linux and is
    // decoded to 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sdltest
