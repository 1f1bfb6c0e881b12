// qel-engine-load MODEL: creates an engine from a ggml model file through the
// engine library's C interface, as the application does, and frees it.
#include "qel_core.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qel-engine-load MODEL\n");
        return 2;
    }
    qel_engine* engine = qel_engine_new(argv[1], "auto");
    if (!engine) {
        const char* error = qel_last_error();
        std::fprintf(stderr, "qel-engine-load: %s\n", error ? error : "unknown error");
        return 1;
    }
    qel_engine_free(engine);
    return 0;
}
