/* soxr's FFT callback tables (fft4g32.c and fft4g64.c) hold functions cast to the types cr.c
 * calls them through, though their parameters differ (a setup of no arguments called with a
 * length, a transform of three called with four). Native code shrugs that off; wasm checks the
 * type of every indirect call and traps. This table holds the same functions, each with exactly
 * the type it is called as. Included once per precision, with RDFT_TABLE, SAFE_RDFT,
 * CONVOLVE and PARTIAL_CONVOLVE set. */
#include <stdlib.h>

typedef void (*fn_t)(void);

static void* no_setup(int length) {
    (void)length;
    return 0;
}
static void no_delete(void* setup) {
    (void)setup;
}
static void no_reorder(int length, void* setup, void* data, void* scratch) {
    (void)length;
    (void)setup;
    (void)data;
    (void)scratch;
}
static void forward(int length, void* setup, void* data, void* scratch) {
    SAFE_RDFT(length, 1, data);
    (void)setup;
    (void)scratch;
}
static void backward(int length, void* setup, void* data, void* scratch) {
    SAFE_RDFT(length, -1, data);
    (void)setup;
    (void)scratch;
}
static void convolve(int length, void* setup, void* a, void const* b) {
    CONVOLVE(length, setup, a, b);
}
static void convolve_portion(int length, void* a, void const* b) {
    PARTIAL_CONVOLVE(length, a, b);
}
static int multiplier(void) {
    return 2;
}
static int flags(void) {
    return 0;
}
static void* allocate(size_t size) {
    return malloc(size);
}
static void* allocate_zeroed(size_t count, size_t size) {
    return calloc(count, size);
}
static void release(void* p) {
    free(p);
}

fn_t RDFT_TABLE[] = {
    (fn_t)no_setup,         (fn_t)no_setup,   (fn_t)no_delete,  (fn_t)forward,
    (fn_t)forward,          (fn_t)backward,   (fn_t)backward,   (fn_t)convolve,
    (fn_t)convolve_portion, (fn_t)multiplier, (fn_t)no_reorder, (fn_t)allocate,
    (fn_t)allocate_zeroed,  (fn_t)release,    (fn_t)flags,
};
