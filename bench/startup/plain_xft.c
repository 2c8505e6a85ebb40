/* The plain X11 reference of the start-up benchmark: what a small program
 * without a toolkit pays to show the tool's window - a 695 x 408 window with
 * the caption, and the count label "新增台數：" drawn with Xft in the window's
 * font (WenQuanYi Micro Hei, 13 pixels), found through fontconfig.
 *
 * It reports as the Qt programs' first-paint probe does (FirstPaintProbe.h):
 * "first_paint_ns=… max_rss_kib=…" once the label is drawn and the server has
 * taken it, counted from the launch time the harness passes in
 * "--launch-ns=<CLOCK_MONOTONIC ns>". With "--until-idle" it goes on until no
 * event is left to handle and says "idle" then. Either way it ends there. */
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

static const char Caption[] = "網咖介面_場地佈置";
static const char Label[] = "新增台數：";

static long long monotonicNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long maxRssKib(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int main(int argc, char **argv)
{
    long long launchNs = -1;
    int untilIdle = 0;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--launch-ns=", 12) == 0)
            launchNs = strtoll(argv[i] + 12, NULL, 10);
        else if (strcmp(argv[i], "--until-idle") == 0)
            untilIdle = 1;
    }
    if (launchNs < 0) {
        fprintf(stderr, "missing --launch-ns=<CLOCK_MONOTONIC ns>; run through bench_startup\n");
        return 2;
    }

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "plain_xft: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual *visual = DefaultVisual(display, screen);
    const Colormap colormap = DefaultColormap(display, screen);
    const unsigned long face = 0xf0f0f0; /* the panel's colour, as a 24-bit TrueColor pixel */
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 209, 105, 695, 408, 0, 0, face);
    XStoreName(display, window, Caption);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, (const unsigned char *)Caption,
                    (int)strlen(Caption));
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);

    XftFont *font = XftFontOpenName(display, screen, "WenQuanYi Micro Hei:pixelsize=13");
    XftDraw *draw = XftDrawCreate(display, window, visual, colormap);
    XftColor black;
    XRenderColor opaqueBlack = {0, 0, 0, 0xffff};
    XftColorAllocValue(display, visual, colormap, &opaqueBlack, &black);

    int painted = 0;
    for (;;) {
        if (painted && untilIdle && XPending(display) == 0) {
            printf("idle_ns=%lld\n", monotonicNs() - launchNs);
            break;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != Expose || event.xexpose.count != 0)
            continue;
        XftDrawStringUtf8(draw, &black, font, 8, 16 + font->ascent, (const FcChar8 *)Label, (int)strlen(Label));
        XSync(display, False);
        if (!painted) {
            painted = 1;
            printf("first_paint_ns=%lld max_rss_kib=%ld\n", monotonicNs() - launchNs, maxRssKib());
            if (!untilIdle)
                break;
        }
    }
    fflush(stdout);
    _Exit(0); /* nothing after the measured moment is counted; tearing down is skipped */
}
