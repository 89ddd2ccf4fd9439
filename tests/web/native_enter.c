/* native_enter.c -- Enter to screen in the native window: taps Enter and times the window's pixels
 *
 * Built and run by speed.js (cc native_enter.c -lX11): native_enter WINDOW-ID. The key goes
 * through xdotool (the focused window gets it, as from the keyboard); the clock starts when the key
 * has gone to the X server. The window's pixels are read about every half millisecond; once they
 * have stayed the same for a second and a half, the time of their last change is printed in
 * milliseconds. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static pid_t xdotool(const char *action) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("xdotool", "xdotool", action, "Return", (char *)NULL);
        _exit(127);
    }
    return pid;
}

/* The window's pixels into a buffer of its own size; 0 when they cannot be read. */
static int grab(Display *display, Window window, int width, int height, char *into) {
    XImage *image =
        XGetImage(display, window, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (image == NULL) {
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        memcpy(into + (size_t)y * (size_t)width * 4,
               image->data + (size_t)y * image->bytes_per_line, (size_t)width * 4);
    }
    XDestroyImage(image);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: native_enter WINDOW-ID\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "native_enter: cannot open the display\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.depth < 24) {
        fprintf(stderr, "native_enter: no window %s of 24 or 32 bits\n", argv[1]);
        return 1;
    }
    const int width = attributes.width;
    const int height = attributes.height;
    const size_t bytes = (size_t)width * (size_t)height * 4;
    char *last = malloc(bytes);
    char *shot = malloc(bytes);
    if (last == NULL || shot == NULL || !grab(display, window, width, height, last)) {
        fprintf(stderr, "native_enter: the window's pixels cannot be read\n");
        return 1;
    }

    int status = 0;
    waitpid(xdotool("keydown"), &status, 0);
    const double pressed = nowMs();
    pid_t release = -1;
    double changed = -1;
    const double quietMs = 1500;
    const double patienceMs = 30000;
    const struct timespec pause = {0, 500000};
    for (;;) {
        const double now = nowMs();
        if (release < 0 && now - pressed >= 20) {
            release = xdotool("keyup");
        }
        if (changed >= 0 ? now - changed > quietMs : now - pressed > patienceMs) {
            break;
        }
        if (grab(display, window, width, height, shot) && memcmp(shot, last, bytes) != 0) {
            char *swap = last;
            last = shot;
            shot = swap;
            changed = nowMs();
        }
        nanosleep(&pause, NULL);
    }
    if (release > 0) {
        waitpid(release, &status, 0);
    }
    XCloseDisplay(display);
    if (changed < 0) {
        fprintf(stderr, "native_enter: the window did not change\n");
        return 1;
    }
    printf("%.1f\n", changed - pressed);
    return 0;
}
