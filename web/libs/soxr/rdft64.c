/* soxr's fft4g64.c with its callback table typed for wasm (rdft_table.h). */
#include <stdlib.h>

/* filter.h first: its aliases give fft4g.c's functions soxr's names. */
/* clang-format off */
#include "filter.h"
#include "fft4g.c"
/* clang-format on */

void lsx_ordered_partial_convolve(int n, double* a, const double* b);
#define RDFT_TABLE _soxr_rdft64_cb
#define SAFE_RDFT lsx_safe_rdft
#define CONVOLVE lsx_ordered_convolve
#define PARTIAL_CONVOLVE lsx_ordered_partial_convolve
#include "rdft_table.h"
