/* soxr's fft4g32.c with its callback table typed for wasm (rdft_table.h). */
#include <stdlib.h>

/* filter.h first: its aliases give fft4g.c's functions soxr's names. */
/* clang-format off */
#include "filter.h"
#define FFT4G_FLOAT
#include "fft4g.c"
/* clang-format on */

void lsx_ordered_partial_convolve_f(int n, float* a, const float* b);
#define RDFT_TABLE _soxr_rdft32_cb
#define SAFE_RDFT lsx_safe_rdft_f
#define CONVOLVE lsx_ordered_convolve_f
#define PARTIAL_CONVOLVE lsx_ordered_partial_convolve_f
#include "rdft_table.h"
