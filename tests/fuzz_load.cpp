// libFuzzer target over the loading of "sat-id.dat" and "keps.dat": the input
// up to its first NUL byte is the list, the rest the element file (with no
// NUL, the whole input is both).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/catalogue.h"

static FILE *stream(const uint8_t *data, size_t size)
{
    // fmemopen wants a buffer of at least one byte.
    return size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : fopen("/dev/null", "r");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FILE *quiet = fopen("/dev/null", "w");
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(data, 0, size));
    size_t list_size = nul ? (size_t)(nul - data) : size;
    const uint8_t *keps = nul ? nul + 1 : data;
    size_t keps_size = nul ? size - list_size - 1 : size;

    FILE *sat_id = stream(data, list_size);
    FILE *keps_data = stream(keps, keps_size);
    load_catalogue(sat_id, keps_data, quiet);
    fclose(sat_id);
    fclose(keps_data);

    // Every kept satellite has a loaded set inside the model's domain and a
    // padded name.
    if (birds < 0 || birds > max_birds)
        __builtin_trap();
    for (int k = 0; k < birds; k++) {
        if (bird[k].id != 0 || strlen(bird[k].name) != name_length)
            __builtin_trap();
        const double elements[] = {kdays[k], xmos[k], xnodeos[k], omegaos[k], eos[k],
                                   xincls[k], xnos[k], xndt2os[k], xndt6os[k]};
        for (double e : elements)
            if (!std::isfinite(e))
                __builtin_trap();
        if (!(xnos[k] > 0) || !(eos[k] < 1))
            __builtin_trap();
    }
    return 0;
}
