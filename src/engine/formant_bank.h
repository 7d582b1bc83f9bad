// The block engine: the vowel morph and the five formant filters over a run
// of frames, fused with the bank sum, the mix, the clip and the store to the
// host's buffers. It computes the same bits as Engine::processSample does one
// frame at a time, only faster:
//   - the five filters run side by side in vector lanes, so that their five
//     dependency chains overlap; the frame loop that does so comes in an SSE2
//     and an AVX2 path (frame_path.h), fixed when the bank is made;
//   - the history is a run buffer written forwards, the newest outputs kept
//     in registers, instead of an array moved one place per frame;
//   - each frame's bank sum and mix come two frames after its filter step,
//     off the filters' critical path (formant_bank_loop.h);
//   - parameters and morph end points are read once per run, and the caller
//     prepares each frame's filter input and dry values ahead (voice, input
//     fold), so that the loop does only the morph, the bank and the mix.
// Each lane performs exactly the scalar operations in the scalar order, so
// the lanes and the paths change the speed and not the result.
#pragma once

#include <cstdint>

#include "engine/formant_coeffs.h"
#include "engine/frame_path.h"

class FormantBank {
public:
    static constexpr int kMaxFrames = 128;  // frames per run
    // Values per history row: one lane per vowel a, e, i, o, u, and one that
    // no vowel uses, so that a row fills whole registers of either path.
    static constexpr int kLanes = 6;

    // The mix of one block: out = gain x (dry x dryWet + wetShare x wet).
    struct Mix {
        double dryWet;
        double wetShare;  // 1 - dryWet
        double gain;      // outputGain(volume)
    };

    // The morph over a run: in its first `frames` frames the gains are
    // (1 - t) x from + t x to, each rounded to float, with t = (position + n)
    // / length rounded to float on the run's n-th frame (from 1); the frames
    // after them take `to`.
    struct Morph {
        int frames;
        std::int64_t position;  // the morph counter before the run
        double length;
        float from[kNumVowels];
        float to[kNumVowels];
    };

    // A run's frames through the filters, morph, bank sum, mix and clip:
    // the frame loop of one path (formant_bank_paths.h).
    using FrameLoop = void (*)(FormantBank& bank, int frames, const Morph& morph, const Mix& mix, float* left,
                               float* right);

    // A bank on `path`, or on SSE2 where this machine cannot run `path`.
    explicit FormantBank(FramePath path = framePathForNewInstances());
    FramePath path() const { return path_; }

    // ---- Filled by the caller before each run ------------------------------
    float input[kMaxFrames];   // the filter input of each frame
    float dry[kMaxFrames][2];  // left and right before the mix

    // Moves the instance's histories (entry 0 newest) into the run buffer and
    // back; a block starts and ends with them.
    void loadHistory(const double (&memory)[kNumVowels][kFilterOrder]);
    void storeHistory(double (&memory)[kNumVowels][kFilterOrder]) const;

    // Runs `frames` (1 to kMaxFrames) frames and writes each frame's output
    // to left[i] and right[i].
    void run(int frames, const Morph& morph, const Mix& mix, float* left, float* right);

    // ---- The frame loops' working memory -----------------------------------
    // history[kFilterOrder + i] holds the five outputs of frame i of the run;
    // rows 0 to kFilterOrder - 1 the ten frames before it, oldest first.
    double history[kFilterOrder + kMaxFrames][kLanes] = {};

    // After frame `frame` of the run gave a bank sum that is not finite:
    // clears the history of every filter whose output was not finite, so
    // that one bad input frame cannot stick.
    void clearNonFinite(int frame);

private:
    FramePath path_;
    FrameLoop frameLoop_;
};
