/*
 * Converts stereo float audio between rates with libsoxr. Resampler interleaves input, feeds it
 * and drains the output in 4096-frame chunks, and takes a single flush once its input is done.
 * ResamplingSource pulls 4096-frame blocks from another source, queues the converted frames and
 * hands them out. After the source ends, it caps the real frames at round(source frames × ratio).
 * ResamplingSink converts each block and forwards it at once. finish() flushes and pads or cuts so
 * an exact total goes out.
 */
#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <soxr.h>

namespace render {

namespace {

// Serves both as the drain size per soxr_process call and as the read size from a wrapped source.
constexpr std::size_t kChunkFrames = 4096;

}  // namespace

Resampler::Resampler(double from, double to) : from_(from), to_(to) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    // Two interleaved channels and one thread.
    soxr_ = soxr_create(from, to, 2, &error, &io, &quality, &runtime);
    if (error || !soxr_)
        throw std::runtime_error("cannot resample from " + std::to_string(std::lround(from)) + " to " +
                                 std::to_string(std::lround(to)) + " Hz: " + (error ? error : "libsoxr failed"));
}

Resampler::~Resampler() { soxr_delete(soxr_); }

void Resampler::process(const float* left, const float* right, int frames, std::vector<float>& out) {
    in_.resize(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        in_[2 * static_cast<std::size_t>(i)] = left[i];
        in_[2 * static_cast<std::size_t>(i) + 1] = right[i];
    }
    run(in_.data(), static_cast<std::size_t>(frames), out);
}

// Null input with no frames tells libsoxr the input has ended, so it releases what its filter
// still holds.
void Resampler::flush(std::vector<float>& out) { run(nullptr, 0, out); }

// Feeds the frames (none: the end of the input) and collects every frame
// that comes out, chunk by chunk.
void Resampler::run(const float* interleaved, std::size_t frames, std::vector<float>& out) {
    chunk_.resize(2 * kChunkFrames);
    std::size_t fed = 0;
    for (;;) {
        std::size_t used = 0, made = 0;
        const soxr_error_t error = soxr_process(soxr_, interleaved ? interleaved + 2 * fed : nullptr, frames - fed,
                                                interleaved ? &used : nullptr, chunk_.data(), kChunkFrames, &made);
        if (error) throw std::runtime_error(std::string("resampling failed: ") + error);
        fed += used;
        out.insert(out.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(2 * made));
        // A full chunk means more output may be waiting, so the loop stops only when all input is
        // taken and a drain comes back short.
        if (fed == frames && made < kChunkFrames) return;
    }
}

ResamplingSource::ResamplingSource(AudioSource& source, double from, double to)
    : source_(source), resampler_(from, to), left_(kChunkFrames), right_(kChunkFrames) {}

std::int64_t ResamplingSource::convertedFrames() const noexcept {
    return std::llround(static_cast<double>(sourceFrames_) * resampler_.ratio());
}

int ResamplingSource::read(float* left, float* right, int frames) {
    // Converts more of the source until the frames asked for are there or the source has ended.
    while (!ended_ && ready_.size() / 2 - readyAt_ < static_cast<std::size_t>(frames)) {
        // Delivered frames are dropped before more are appended, so the queue holds only pending
        // frames rather than the whole render.
        ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(2 * readyAt_));
        readyAt_ = 0;
        const int asked = static_cast<int>(kChunkFrames);
        const int real = source_.read(left_.data(), right_.data(), asked);
        sourceFrames_ += real;
        resampler_.process(left_.data(), right_.data(), real, ready_);
        // A short read means the source has ended; the filter is flushed once and ended_ stops
        // further reads.
        if (real < asked) {
            resampler_.flush(ready_);
            ended_ = true;
        }
    }
    // Real frames up to the converted length, silence after it.
    const std::int64_t limit = ended_ ? convertedFrames() : std::numeric_limits<std::int64_t>::max();
    const std::size_t available = ready_.size() / 2 - readyAt_;
    const int real = static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(available), limit - delivered_), 0, frames));
    for (int i = 0; i < real; ++i) {
        left[i] = ready_[2 * (readyAt_ + static_cast<std::size_t>(i))];
        right[i] = ready_[2 * (readyAt_ + static_cast<std::size_t>(i)) + 1];
    }
    std::fill(left + real, left + frames, 0.0f);
    std::fill(right + real, right + frames, 0.0f);
    readyAt_ += static_cast<std::size_t>(real);
    delivered_ += real;
    return real;
}

ResamplingSink::ResamplingSink(const BlockSink& sink, double from, double to) : sink_(sink), resampler_(from, to) {}

void ResamplingSink::operator()(const float* left, const float* right, int frames) {
    out_.clear();
    resampler_.process(left, right, frames, out_);
    // No limit while blocks are streaming; only finish() enforces the total.
    pass(out_, std::numeric_limits<std::int64_t>::max());
}

void ResamplingSink::finish(std::int64_t total) {
    out_.clear();
    resampler_.flush(out_);
    // A short count is padded with zeros up to total; a long one is cut by pass's limit.
    if (passed_ + static_cast<std::int64_t>(out_.size() / 2) < total)
        out_.resize(2 * static_cast<std::size_t>(total - passed_), 0.0f);
    pass(out_, total);
}

void ResamplingSink::pass(const std::vector<float>& interleaved, std::int64_t limit) {
    const std::int64_t frames = std::min(static_cast<std::int64_t>(interleaved.size() / 2), limit - passed_);
    // Nothing is sent once the limit has been reached.
    if (frames <= 0) return;
    left_.resize(static_cast<std::size_t>(frames));
    right_.resize(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < left_.size(); ++i) left_[i] = interleaved[2 * i], right_[i] = interleaved[2 * i + 1];
    sink_(left_.data(), right_.data(), static_cast<int>(frames));
    passed_ += frames;
}

}  // namespace render
