// The shipped decoder's plans: axis neighbours and distances, weights, column tables, row pairs.
#include "SnapshotDecoderPlans.h"

#include <algorithm>

namespace snapdecoder {

// Gives each output index its two neighbours and, for each, an index into a sorted table of the
// distinct squared distances, so that weights can be computed once per distance. Returns false
// when an array cannot be had. count must be at least 1 if padded is larger, as the padding copies
// the last entry.
bool BuildAxis(uint32_t count, size_t padded, double ratio, uint32_t stored, AxisPlan& plan) {
    const size_t both = 2 * static_cast<size_t>(count);
    plan.n0 = NewArray<uint32_t>(padded);
    plan.n1 = NewArray<uint32_t>(padded);
    plan.d0 = NewArray<uint32_t>(padded);
    plan.d1 = NewArray<uint32_t>(padded);
    plan.distances = NewArray<double>(both);
    const std::unique_ptr<double[]> squared = NewArray<double>(both);
    if (!plan.n0 || !plan.n1 || !plan.d0 || !plan.d1 || !plan.distances || !squared)
        return false;
    double* squared0 = squared.get();
    double* squared1 = squared.get() + count;
    for (uint32_t i = 0; i < count; ++i) {
        // With ratio 0.5, index 1 has s = 0.5 and neighbours 0 and 1, both at squared distance
        // 0.25. Index 2 has s = 1 and neighbour 1 twice, at distance 0.
        const AxisSample sample = SampleAxis(i, ratio, stored);
        plan.n0[i] = sample.n0;
        plan.n1[i] = sample.n1;
        const double e0 = sample.s - sample.n0;
        const double e1 = sample.s - sample.n1;
        squared0[i] = e0 * e0;
        squared1[i] = e1 * e1;
    }
    double* distances = plan.distances.get();
    // The squares are kept in index order as well, because sorting loses which index each belongs
    // to.
    std::copy(squared.get(), squared.get() + both, distances);
    std::sort(distances, distances + both);
    plan.distinct = static_cast<size_t>(std::unique(distances, distances + both) - distances);
    // Every value looked up is in the table bit for bit, so the lower bound is its exact position.
    auto indexOf = [&](double value) {
        return static_cast<uint32_t>(std::lower_bound(distances, distances + plan.distinct, value) -
                                     distances);
    };
    for (uint32_t i = 0; i < count; ++i) {
        plan.d0[i] = indexOf(squared0[i]);
        plan.d1[i] = indexOf(squared1[i]);
    }
    // The kernels read whole groups, so the entries past count repeat the last one and keep every
    // index within the stored frame and the distance table.
    for (size_t i = count; i < padded; ++i) {
        plan.n0[i] = plan.n0[count - 1];
        plan.n1[i] = plan.n1[count - 1];
        plan.d0[i] = plan.d0[count - 1];
        plan.d1[i] = plan.d1[count - 1];
    }
    return true;
}

// True when each index falls exactly on one stored pixel, as at a ratio of 1. Index 0 sits at s =
// 0 with distance 0, so a single distinct distance means that all distances are 0.
bool OnStoredPixels(const AxisPlan& axis, uint32_t count) {
    if (axis.distinct != 1)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (axis.n0[i] != axis.n1[i])
            return false;
    return true;
}

namespace {

// One column's weights into its group: the double rows keep the weights, their sum and its
// reciprocal; the single-precision rows each weight over the sum, rounded to single precision.
void StoreWeights(double* group, double w00, double w10, double w01, double w11, double sum) {
    // The pointer already includes the column's place in its group, so each quantity lies one
    // group width after the last. Numerator4 reads the weights in this order.
    group[0] = w00;
    group[GROUP_SIZE] = w10;
    group[2 * GROUP_SIZE] = w01;
    group[3 * GROUP_SIZE] = w11;
    group[4 * GROUP_SIZE] = sum;
    group[5 * GROUP_SIZE] = 1.0 / sum;
}

// The division is done in double and only its result rounded, which the error bound for
// LANE_MARGIN counts on. Four equal weights give 0.25 each.
void StoreWeights(float* group, double w00, double w10, double w01, double w11, double sum) {
    group[0] = static_cast<float>(w00 / sum);
    group[LANES] = static_cast<float>(w10 / sum);
    group[2 * LANES] = static_cast<float>(w01 / sum);
    group[3 * LANES] = static_cast<float>(w11 / sum);
}

} // namespace

// Fills the weights of one output row, whose stored rows lie at squared distances dy0 and dy1.
// upper and lower need room for columns.distinct doubles and keep the unscaled weights; block
// needs whole groups for padded columns.
template <class Value>
void ComputeWeights(const AxisPlan& columns, size_t padded, double dy0, double dy1, Value* block,
                    double* upper, double* lower) {
    for (size_t k = 0; k < columns.distinct; ++k) {
        upper[k] = NeighbourWeight(columns.distances[k], dy0);
        // Equal vertical distances give the same doubles, so the second division can be spared.
        lower[k] = dy1 == dy0 ? upper[k] : NeighbourWeight(columns.distances[k], dy1);
    }
    constexpr size_t width = Group<Value>::COLUMNS;
    for (size_t x = 0; x < padded; ++x) {
        const double w00 = upper[columns.d0[x]];
        const double w10 = upper[columns.d1[x]];
        const double w01 = lower[columns.d0[x]];
        const double w11 = lower[columns.d1[x]];
        // The order of the additions decides the last bits of the sum, which must equal the
        // reference's.
        const double sum = ((w00 + w10) + w01) + w11;
        // In groups of four, column 9 goes to group 2, place 1; in groups of eight, to group 1,
        // place 1.
        StoreWeights(block + (x / width) * Group<Value>::WEIGHTS + x % width, w00, w10, w01, w11,
                     sum);
    }
}

template void ComputeWeights<double>(const AxisPlan&, size_t, double, double, double*, double*,
                                     double*);
template void ComputeWeights<float>(const AxisPlan&, size_t, double, double, float*, double*,
                                    double*);

// Only allocates: col0 and col1 must be filled before PlanShuffles runs, and PlanShuffles needs
// the arrays that forShuffles asks for. padded has to be a multiple of the group's columns, or the
// remainder gets no group.
template <class Value> bool SampleColumns<Value>::Build(size_t padded, bool forShuffles) {
    const size_t groups = padded / Group<Value>::COLUMNS;
    col0 = NewArray<uint32_t>(padded);
    col1 = NewArray<uint32_t>(padded);
    if (!col0 || !col1)
        return false;
    if (!forShuffles)
        return true;
    reach = NewArray<size_t>(groups);
    picks = NewArray<uint8_t>(16 * groups);
    return reach && picks;
}

// Finds, for each group, whether one 16-byte load covers all its samples, and where each sample
// then lies in it.
template <class Value> void SampleColumns<Value>::PlanShuffles(size_t padded) {
    constexpr size_t width = Group<Value>::COLUMNS;
    for (size_t g = 0; g < padded / width; ++g) {
        const size_t x = g * width;
        uint32_t low = col0[x], high = col0[x];
        for (size_t lane = 0; lane < width; ++lane) {
            low = std::min({low, col0[x + lane], col1[x + lane]});
            high = std::max({high, col0[x + lane], col1[x + lane]});
        }
        // Offsets 40 to 55 fit one load and give a reach of 56, while 40 to 56 do not. SIZE_MAX
        // then exceeds the available bytes, which sends the group to the gather.
        const bool loadable = high - low < 16;
        reach[g] = loadable ? static_cast<size_t>(low) + 16 : SIZE_MAX;
        // The bytes a group of four leaves unused are zeros, as the shuffles' unwanted lanes.
        uint8_t* bytes = picks.get() + 16 * g;
        std::fill(bytes, bytes + 16, uint8_t{0});
        for (size_t lane = 0; lane < width; ++lane) {
            // Offsets from low are at most 15, so the shuffle's high bit, which would yield a
            // zero, stays clear. First neighbours come before second ones, as the widening
            // expects.
            bytes[lane] = loadable ? static_cast<uint8_t>(col0[x + lane] - low) : 0;
            bytes[width + lane] = loadable ? static_cast<uint8_t>(col1[x + lane] - low) : 0;
        }
    }
}

template struct SampleColumns<double>;
template struct SampleColumns<float>;

// Rows with the same pair of vertical distance indices take the same weights, so the distinct
// pairs are listed once and ofRow points each row to its pair. At ratio 0.5 the rows alternate
// between two pairs, however tall the picture is.
bool RowPairs::Build(const AxisPlan& rows, uint32_t height) {
    pairs = NewArray<std::pair<uint32_t, uint32_t>>(height);
    ofRow = NewArray<uint32_t>(height);
    if (!pairs || !ofRow)
        return false;
    for (uint32_t y = 0; y < height; ++y)
        pairs[y] = {rows.d0[y], rows.d1[y]};
    std::sort(pairs.get(), pairs.get() + height);
    count = static_cast<size_t>(std::unique(pairs.get(), pairs.get() + height) - pairs.get());
    for (uint32_t y = 0; y < height; ++y)
        ofRow[y] = static_cast<uint32_t>(
            std::lower_bound(pairs.get(), pairs.get() + count,
                             std::pair<uint32_t, uint32_t>(rows.d0[y], rows.d1[y])) -
            pairs.get());
    return true;
}

// Offset within a row of the pixel's first byte. In the three-byte layout that is channel 0, and
// ChannelRow's start adds the channel.
uint32_t LumaOffset(const SnapHeader& header, uint32_t xn) {
    const uint32_t step = header.wFormat == SNAP_FORMAT_I420   ? 1
                          : header.wFormat == SNAP_FORMAT_YUY2 ? 2
                                                               : 3;
    return step * xn;
}

// Two neighbouring pixels share a chroma sample. In YUY2 they also share four bytes: pixel 5 gives
// 8, and with ChannelRow's start of 1 or 3 its samples are bytes 9 and 11 of the row.
uint32_t ChromaOffset(const SnapHeader& header, uint32_t xn) {
    return header.wFormat == SNAP_FORMAT_YUY2 ? 4 * (xn / 2) : xn / 2;
}

// Start of stored row yn for one channel, to which the column offsets above are added. Channels 0,
// 1, 2 are Y, Cb, Cr, or the three bytes of a pixel in the default layout.
const uint8_t* ChannelRow(const SnapHeader& header, const uint8_t* payload, int channel,
                          size_t yn) {
    const size_t ws = header.wStoredWidth;
    const size_t n = ws * header.wStoredHeight;
    switch (header.wFormat) {
    case SNAP_FORMAT_I420:
        if (channel == 0)
            return payload + yn * ws;
        // The chroma planes follow the luma plane, each a quarter of its size. For an 8 x 4 frame,
        // row 2 of Cr starts at 32 + 8 + 1 * 4 = 44.
        return payload + n + (channel == 2 ? n / 4 : 0) + (yn / 2) * (ws / 2);
    case SNAP_FORMAT_YUY2:
        return payload + 2 * yn * ws + (channel == 0 ? 0 : channel == 1 ? 1 : 3);
    default:
        return payload + 3 * yn * ws + channel;
    }
}

} // namespace snapdecoder
