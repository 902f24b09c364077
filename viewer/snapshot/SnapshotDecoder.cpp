// The shipped decoder: which path and vector unit decode a picture, and its rows in bands.
//
// It gives exactly the reference's bytes but does each piece of work once: column and row
// terms are precomputed; the weights are computed once per distinct pair of distances and
// shared by all channels and by every row with the same vertical distances; each stored row
// is widened once for all the output rows that use it (with byte shuffles where the processor
// has them); several output columns go through the blend together (SSE2 halves, or one AVX2
// register where the processor has it); and bands of output rows are decoded on threads of
// their own. BGR24 computes the reference's operations in double precision, with a reciprocal
// of the weight sum checked against its error bound; the YCbCr layouts compute blends and
// colour in single precision, checked against theirs, and compute again the reference's way
// the few pixels that check leaves undecided. Pictures whose every pixel sits on one stored
// pixel take their blend from a table of the 256 byte values instead.
#include "SnapshotDecoder.h"

#include "SnapshotBands.h"
#include "SnapshotDecoderKernels.h"

#include <algorithm>
#include <type_traits>

using namespace snapdecoder;

namespace {

// The two stored rows an output row blends, per channel. Chroma rows shared by two luma
// rows, and stored rows shared by consecutive output rows, are expanded once.
template <class Value> class RowCache {
public:
    bool Allocate(size_t values) {
        for (Row& row : m_rows) {
            row.values = NewArray<Value>(values);
            if (!row.values)
                return false;
        }
        return true;
    }

    // The expanded row of `source`, never evicting the row of `keep`.
    const Value* Get(const uint8_t* source, const uint8_t* keep, RowFiller<Value> fill,
                     const SampleColumns<Value>& columns, size_t groups, const uint8_t* end) {
        for (Row& row : m_rows)
            if (row.source == source)
                return row.values.get();
        Row& victim = m_rows[0].source == keep ? m_rows[1] : m_rows[0];
        victim.source = source;
        fill(columns, groups, source, static_cast<size_t>(end - source), victim.values.get());
        return victim.values.get();
    }

private:
    struct Row {
        const uint8_t* source = nullptr;
        std::unique_ptr<Value[]> values;
    };
    Row m_rows[2];
};

RowDecoder RowDecoderFor(SnapSimd simd) {
#if defined(__GNUC__)
    if (simd == SnapSimd::Avx2)
        return DecodeRowAvx2;
#endif
    return DecodeRowSse2;
}

LaneDecoder LaneDecoderFor(SnapSimd simd) {
#if defined(__GNUC__)
    if (simd == SnapSimd::Avx2)
        return DecodeLanesAvx2;
#endif
    return DecodeLanesSse2;
}

// The filler of either element type.
template <class Value> RowFiller<Value> RowFillerFor(SnapSimd simd) {
#if defined(__GNUC__)
    if (simd == SnapSimd::Avx2)
        return FillAvx2<Value>;
    if (simd == SnapSimd::Ssse3)
        return FillSsse3<Value>;
#endif
    return FillSse2<Value>;
}

// The weights that an output row takes: its group weights and the double weights of its
// upper and lower stored row per distinct horizontal distance.
template <class Value> struct RowWeights {
    const Value* block;
    const double* upper;
    const double* lower;
};

// The rows of one element type: `columns` are the horizontal plan, `samples` each channel's
// column tables and `padded` their number of columns. prepare(in, y, weights) completes the
// kernel's inputs for output row y and returns where its pixels go.
template <class Value, class Inputs, class Prepare>
bool DecodeRows(const SnapDecodeOptions& options, const SnapHeader& header, const uint8_t* payload,
                const AxisPlan& columns, const AxisPlan& rows, const RowPairs& pairs, size_t padded,
                const SampleColumns<Value>* const samples[3],
                void (*decodeRow)(const Inputs&, uint32_t*, size_t), const Prepare& prepare) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const size_t groups = padded / Group<Value>::COLUMNS;
    const uint8_t* end = payload + header.dwDataSize;

    // Every pair's weights are computed first when they fit in a modest cache; otherwise each
    // band reuses only the weights of its row before.
    const size_t blockSize = groups * Group<Value>::WEIGHTS;
    const size_t distinct = columns.distinct;
    const bool keepAll = pairs.count <= (32u << 20) / sizeof(Value) / blockSize;
    // The single-precision rows compute their undecided pixels again from the double weights
    // per distance, which are then kept with the shared weights; the double rows need them
    // only while a pair's weights are computed.
    constexpr bool keepDistances = std::is_same<Inputs, LaneRowInputs>::value;
    const bool sharedDistances = keepAll && keepDistances;
    const size_t kept = keepAll ? pairs.count : 0;
    const size_t keptDistances = sharedDistances ? pairs.count * distinct : 0;
    const std::unique_ptr<Value[]> sharedBlocks = NewArray<Value>(kept * blockSize);
    const std::unique_ptr<double[]> sharedUpper = NewArray<double>(keptDistances);
    const std::unique_ptr<double[]> sharedLower = NewArray<double>(keptDistances);
    const unsigned bands = BandsFor(options, static_cast<uint64_t>(width) * height, height);
    // What each band owns: its expanded rows and, without the shared cache, its weights (the
    // weights per distance, unless they are shared).
    struct Band {
        RowCache<Value> rows[3];
        std::unique_ptr<Value[]> block;
        std::unique_ptr<double[]> upper, lower;
    };
    const std::unique_ptr<Band[]> band = NewArray<Band>(bands);
    if (!sharedBlocks || !sharedUpper || !sharedLower || !band)
        return false;
    for (unsigned b = 0; b < bands; ++b) {
        for (RowCache<Value>& cache : band[b].rows)
            if (!cache.Allocate(groups * Group<Value>::SAMPLES))
                return false;
        if (!keepAll) {
            band[b].block = NewArray<Value>(blockSize);
            if (!band[b].block)
                return false;
        }
        if (!sharedDistances) {
            band[b].upper = NewArray<double>(distinct);
            band[b].lower = NewArray<double>(distinct);
            if (!band[b].upper || !band[b].lower)
                return false;
        }
    }
    auto computePair = [&](size_t p, Value* block, double* upper, double* lower) {
        ComputeWeights(columns, padded, rows.distances[pairs.pairs[p].first],
                       rows.distances[pairs.pairs[p].second], block, upper, lower);
    };
    if (keepAll)
        RunBands(std::min<size_t>(bands, pairs.count), pairs.count,
                 [&](unsigned b, size_t first, size_t last) {
                     for (size_t p = first; p < last; ++p)
                         computePair(p, sharedBlocks.get() + p * blockSize,
                                     sharedDistances ? sharedUpper.get() + p * distinct
                                                     : band[b].upper.get(),
                                     sharedDistances ? sharedLower.get() + p * distinct
                                                     : band[b].lower.get());
                 });

    const RowFiller<Value> fill = RowFillerFor<Value>(options.simd);
    RunBands(bands, height, [&](unsigned b, size_t first, size_t last) {
        Band& mine = band[b];
        size_t lastPair = SIZE_MAX;
        for (size_t y = first; y < last; ++y) {
            const size_t pair = pairs.ofRow[y];
            RowWeights<Value> weights;
            if (keepAll) {
                // The double rows' weights per distance are not kept: they are not read.
                weights = {sharedBlocks.get() + pair * blockSize,
                           sharedDistances ? sharedUpper.get() + pair * distinct : nullptr,
                           sharedDistances ? sharedLower.get() + pair * distinct : nullptr};
            } else {
                if (pair != lastPair)
                    computePair(pair, mine.block.get(), mine.upper.get(), mine.lower.get());
                lastPair = pair;
                weights = {mine.block.get(), mine.upper.get(), mine.lower.get()};
            }
            Inputs in;
            in.weights = weights.block;
            uint32_t* const out = prepare(in, y, weights);
            for (int c = 0; c < 3; ++c) {
                const uint8_t* row0 = ChannelRow(header, payload, c, rows.n0[y]);
                const uint8_t* row1 = ChannelRow(header, payload, c, rows.n1[y]);
                in.upper[c] = mine.rows[c].Get(row0, row1, fill, *samples[c], groups, end);
                in.lower[c] = mine.rows[c].Get(row1, row0, fill, *samples[c], groups, end);
            }
            decodeRow(in, out, width);
        }
    });
    return true;
}

// The YCbCr layouts take each group of output pixels through the blends and the colour in
// single precision, eight columns at once, and keep the result wherever its error bound
// decides every truncation; the few pixels it leaves undecided are computed again with the
// reference's arithmetic.
bool DecodeLanes(const SnapDecodeOptions& options, const SnapHeader& header, const uint8_t* payload,
                 uint32_t* picture, const AxisPlan& columns, const AxisPlan& rows,
                 const RowPairs& pairs) {
    const uint32_t width = header.wWidth;
    const size_t padded = (width + LANES - 1) / LANES * LANES;
    SampleColumns<float> luma, chroma;
    if (!luma.Build(padded, true) || !chroma.Build(padded, true))
        return false;
    for (size_t x = 0; x < padded; ++x) {
        luma.col0[x] = LumaOffset(header, columns.n0[x]);
        luma.col1[x] = LumaOffset(header, columns.n1[x]);
        chroma.col0[x] = ChromaOffset(header, columns.n0[x]);
        chroma.col1[x] = ChromaOffset(header, columns.n1[x]);
    }
    luma.PlanShuffles(padded);
    chroma.PlanShuffles(padded);
    const SampleColumns<float>* const samples[3] = {&luma, &chroma, &chroma};
    return DecodeRows(options, header, payload, columns, rows, pairs, padded, samples,
                      LaneDecoderFor(options.simd),
                      [&](LaneRowInputs& in, size_t y, const RowWeights<float>& weights) {
                          in.upperWeights = weights.upper;
                          in.lowerWeights = weights.lower;
                          in.d0 = columns.d0.get();
                          in.d1 = columns.d1.get();
                          return picture + y * width;
                      });
}

// BGR24 computes the reference's operations in double precision, four columns at once.
bool DecodeBgr(const SnapDecodeOptions& options, const SnapHeader& header, const uint8_t* payload,
               uint32_t* picture, const AxisPlan& columns, const AxisPlan& rows,
               const RowPairs& pairs) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const size_t padded = (width + GROUP_SIZE - 1) / GROUP_SIZE * GROUP_SIZE;
    const size_t groups = padded / GROUP_SIZE;

    // Column offsets of the samples within their row, the same for the three BGR channels.
    const bool shuffles = options.simd != SnapSimd::Sse2;
    SampleColumns<double> pixelColumns;
    if (!pixelColumns.Build(padded, shuffles))
        return false;
    for (size_t x = 0; x < padded; ++x) {
        pixelColumns.col0[x] = LumaOffset(header, columns.n0[x]);
        pixelColumns.col1[x] = LumaOffset(header, columns.n1[x]);
    }
    if (shuffles)
        pixelColumns.PlanShuffles(padded);

    // Groups with a column on one stored column; their pixels in rows on one stored row are
    // on one stored pixel.
    const std::unique_ptr<bool[]> divide = NewArray<bool>(groups);
    if (!divide)
        return false;
    for (size_t g = 0; g < groups; ++g) {
        divide[g] = false;
        for (size_t lane = 0; lane < GROUP_SIZE; ++lane)
            divide[g] =
                divide[g] || columns.n0[g * GROUP_SIZE + lane] == columns.n1[g * GROUP_SIZE + lane];
    }

    const SampleColumns<double>* const samples[3] = {&pixelColumns, &pixelColumns, &pixelColumns};
    return DecodeRows(options, header, payload, columns, rows, pairs, padded, samples,
                      RowDecoderFor(options.simd),
                      [&](RowInputs& in, size_t y, const RowWeights<double>&) {
                          in.divide = rows.n0[y] == rows.n1[y] ? divide.get() : nullptr;
                          // The bottom-up layout is written straight into its reversed row.
                          return picture + (height - 1 - y) * width;
                      });
}

bool DecodeFast(const SnapDecodeOptions& options, const SnapHeader& header, const uint8_t* payload,
                uint32_t* picture) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry =
        static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);

    // Columns padded for either path.
    AxisPlan columns, rows;
    if (!BuildAxis(width, (width + LANES - 1) / LANES * LANES, rx, header.wStoredWidth, columns) ||
        !BuildAxis(height, height, ry, header.wStoredHeight, rows))
        return false;
    if (OnStoredPixels(columns, width) && OnStoredPixels(rows, height))
        return DecodeOnStoredPixels(options, header, payload, picture, columns, rows);
    RowPairs pairs;
    if (!pairs.Build(rows, height))
        return false;
    if (header.wFormat != SNAP_FORMAT_BGR24)
        return DecodeLanes(options, header, payload, picture, columns, rows, pairs);
    return DecodeBgr(options, header, payload, picture, columns, rows, pairs);
}

} // namespace

bool SnapSimdAvailable(SnapSimd simd) {
    if (simd == SnapSimd::Sse2)
        return true;
#if defined(__GNUC__)
    __builtin_cpu_init();
    if (simd == SnapSimd::Avx2)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

SnapSimd SnapBestSimd() {
    static const SnapSimd best = SnapSimdAvailable(SnapSimd::Avx2)    ? SnapSimd::Avx2
                                 : SnapSimdAvailable(SnapSimd::Ssse3) ? SnapSimd::Ssse3
                                                                      : SnapSimd::Sse2;
    return best;
}

void DecodeSnapshot(const SnapHeader& header, const uint8_t* payload, uint32_t* picture) {
    SnapDecodeOptions options;
    options.simd = SnapBestSimd();
    DecodeSnapshotWith(options, header, payload, picture);
}

void DecodeSnapshotWith(const SnapDecodeOptions& options, const SnapHeader& header,
                        const uint8_t* payload, uint32_t* picture) {
    if (!SnapshotDecodable(header) || !SnapSimdAvailable(options.simd))
        return;
    if (!DecodeFast(options, header, payload, picture))
        DecodeSnapshotReference(header, payload, picture);
}
