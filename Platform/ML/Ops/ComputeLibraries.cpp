#include "Platform/ML/Ops/ComputeLibraries.h"

#include <dlfcn.h>
#include <sched.h>
#include <string>

namespace Platform::ML {
namespace {

// Opened privately and never closed: its functions are called for as long as
// the process runs.
class Library {
public:
    explicit Library(const char* path) : path_(path), handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle_)
            throw ComputeLibraryError(std::string("Cannot load ") + path + ": " + dlerror());
    }

    template <typename Function>
    void resolve(Function& function, const char* name) const
    {
        function = reinterpret_cast<Function>(dlsym(handle_, name));
        if (!function)
            throw ComputeLibraryError(std::string(path_) + " lacks " + name);
    }

private:
    const char* path_;
    void* handle_;
};

// Keeps the calling thread on one of its processors while it lives.
class OneProcessor {
public:
    OneProcessor()
    {
        pinned_ = sched_getaffinity(0, sizeof original_, &original_) == 0;
        if (!pinned_)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &original_)) {
                CPU_SET(cpu, &one);
                break;
            }
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessor()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof original_, &original_);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t original_;
    bool pinned_ = false;
};

} // namespace

const Blas& blas()
{
    static const Blas functions = [] {
        // The threaded build, by its path: the serial one shares its buffers
        // between calls from several threads at once, and the system's
        // default may be either. It starts a thread for each processor the
        // loading thread may run on, and never more than that many later,
        // whatever the environment says: loaded from a thread kept on one
        // processor, it starts none.
        const Library library = [] {
            const OneProcessor pinned;
            return Library(QEL_OPENBLAS_LIBRARY);
        }();
        Blas loaded;
        library.resolve(loaded.sgemm, "cblas_sgemm");
        library.resolve(loaded.sgemv, "cblas_sgemv");
        library.resolve(loaded.coreName, "openblas_get_corename");
        return loaded;
    }();
    return functions;
}

const Fft& fft()
{
    static const Fft functions = [] {
        const Library library(QEL_FFTW_LIBRARY);
        Fft loaded;
        library.resolve(loaded.planRealForward, "fftwf_plan_dft_r2c_1d");
        library.resolve(loaded.executeRealForward, "fftwf_execute_dft_r2c");
        library.resolve(loaded.allocateReals, "fftwf_alloc_real");
        library.resolve(loaded.allocateComplexes, "fftwf_alloc_complex");
        library.resolve(loaded.release, "fftwf_free");
        return loaded;
    }();
    return functions;
}

} // namespace Platform::ML
