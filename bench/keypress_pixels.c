/* Key press to changed pixels, as an X client sees it: presses the mouse button over a point of the screen
 * (XTest), then reads the screen area around the point until any pixel differs from what it showed before the
 * press, and prints the milliseconds it took; then releases the button and waits until the area has settled
 * before the next press. The median and the spread of all presses are printed at the end.
 *
 *   keypress_pixels X Y PRESSES HOLD_MS   (run under the X display of the program being measured)
 *
 * Built and run by bench/keypress_latency.sh. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { AREA = 60, TIMEOUT_MS = 2000, SETTLE_MS = 400 };

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static void SleepMs(int ms) {
    struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
}

/* The area's pixels as one block of bytes (caller frees). */
static char* Grab(Display* display, Window root, int x, int y, size_t* size) {
    XImage* image = XGetImage(display, root, x, y, AREA, AREA, AllPlanes, ZPixmap);
    if (!image) return NULL;
    *size = (size_t)image->bytes_per_line * (size_t)image->height;
    char* copy = malloc(*size);
    if (copy) memcpy(copy, image->data, *size);
    XDestroyImage(image);
    return copy;
}

/* Polls the area until it differs from before; the milliseconds since start, or -1 after the time-out. */
static double WaitForChange(Display* display, Window root, int x, int y, const char* before, size_t size,
                            double start) {
    while (NowMs() - start < TIMEOUT_MS) {
        size_t now_size = 0;
        char* now = Grab(display, root, x, y, &now_size);
        const int changed = now && now_size == size && memcmp(now, before, size) != 0;
        free(now);
        if (changed) return NowMs() - start;
    }
    return -1;
}

/* Waits until the area has shown the same pixels for SETTLE_MS. */
static void WaitUntilSettled(Display* display, Window root, int x, int y) {
    size_t size = 0;
    char* last = Grab(display, root, x, y, &size);
    double stable_since = NowMs();
    while (NowMs() - stable_since < SETTLE_MS) {
        SleepMs(20);
        size_t now_size = 0;
        char* now = Grab(display, root, x, y, &now_size);
        if (!now || !last || now_size != size || memcmp(now, last, size) != 0) stable_since = NowMs();
        free(last);
        last = now;
        size = now_size;
    }
    free(last);
}

static int CompareDoubles(const void* a, const void* b) {
    const double da = *(const double*)a, db = *(const double*)b;
    return (da > db) - (da < db);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s X Y PRESSES HOLD_MS\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), presses = atoi(argv[3]), hold_ms = atoi(argv[4]);
    Display* display = XOpenDisplay(NULL);
    if (!display || presses < 1) return 1;
    const Window root = DefaultRootWindow(display);
    const int left = x - AREA / 2, top = y - AREA / 2;
    double* times = calloc((size_t)presses, sizeof(double));
    int measured = 0;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    WaitUntilSettled(display, root, left, top);
    for (int i = 0; i < presses; ++i) {
        size_t size = 0;
        char* before = Grab(display, root, left, top, &size);
        const double start = NowMs();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        const double took = before ? WaitForChange(display, root, left, top, before, size, start) : -1;
        free(before);
        const double held = NowMs() - start;
        if (held < hold_ms) SleepMs(hold_ms - (int)held);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        WaitUntilSettled(display, root, left, top);
        if (took >= 0) times[measured++] = took;
    }
    XCloseDisplay(display);
    if (measured == 0) {
        printf("no press changed the screen\n");
        return 1;
    }
    qsort(times, (size_t)measured, sizeof(double), CompareDoubles);
    printf("key press to changed pixels: median %.1f ms, min %.1f ms, max %.1f ms over %d presses (%d without "
           "change)\n",
           times[measured / 2], times[0], times[measured - 1], measured, presses - measured);
    free(times);
    return 0;
}
