// Bands of output rows decoded at once, on the caller's thread and on threads kept for it.
#pragma once

#include "SnapshotDecoder.h"

#include <cstddef>
#include <cstdint>

namespace snapdecoder {

// Calls run(context, band) once for each band in [0, bands), band 0 on this thread and the
// others wherever a thread is free; returns when all are done.
void RunEachBand(unsigned bands, void (*run)(const void*, unsigned), const void* context);

// Runs work(band, firstRow, endRow) for `bands` contiguous bands of `count` rows, at once on
// the kept threads and this one.
template <class Work> void RunBands(unsigned bands, size_t count, const Work& work) {
    auto run = [&](unsigned band) { work(band, count * band / bands, count * (band + 1) / bands); };
    RunEachBand(
        bands,
        [](const void* context, unsigned band) {
            (*static_cast<const decltype(run)*>(context))(band);
        },
        &run);
}

// The number of bands for a picture of `pixels` pixels in `rows` rows.
unsigned BandsFor(const SnapDecodeOptions& options, uint64_t pixels, uint32_t rows);

} // namespace snapdecoder
