#pragma once

// The compute libraries the runtime calls, BLAS and FFTW, loaded into the
// process the first time a computation needs them rather than with the
// runtime: a process that only loads a model, or starts without ever
// transcribing, maps and sets up neither.

#include <cblas.h>
#include <fftw3.h>

#include <stdexcept>

namespace Platform::ML {

// A compute library that cannot be loaded; what() names it and the reason.
class ComputeLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// OpenBLAS, loaded so that it starts no thread of its own: each call runs
// on the thread that makes it, and the runtime's own threads do all the
// work. Calls from several threads at once are safe.
struct Blas {
    decltype(&cblas_sgemm) sgemm;
    decltype(&cblas_sgemv) sgemv;
    decltype(&openblas_get_corename) coreName;
};

struct Fft {
    decltype(&fftwf_plan_dft_r2c_1d) planRealForward;
    decltype(&fftwf_execute_dft_r2c) executeRealForward;
    decltype(&fftwf_alloc_real) allocateReals;
    decltype(&fftwf_alloc_complex) allocateComplexes;
    decltype(&fftwf_free) release;
};

// Each loads its library on the first call, from any thread. Throw
// ComputeLibraryError where it cannot be loaded: call them before handing
// work to other threads, whose work must not throw.
const Blas& blas();
const Fft& fft();

} // namespace Platform::ML
