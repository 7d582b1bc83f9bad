/*
 * Drives the plug-in's parameter and program interface through host calls: names, displays and
 * labels for valid and out-of-range indices, clamping of set values, values and names kept per
 * program, rejection of program selections outside the range, and program names cut to fit the
 * host's 24-byte buffer. Each test starts from its own openInstance call and checks only what the
 * dispatcher and the parameter calls answer.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "guarded_buffer.h"
#include "host_fixture.h"

namespace {

TEST(HostParameters, NamesDisplaysAndLabels) {
    auto plugin = openInstance();
    const char* names[kParamCount] = {"waveform",    "release time", "glide",   "morph time",
                                      "attack time", "vowel",        "dry/wet", "volume"};
    // The displays of a newly opened instance, each value shown with two decimals.
    const char* displays[kParamCount] = {"0.00", "0.90", "0.90", "0.30", "0.90", "0.00", "0.00", "0.33"};
    for (VstInt32 i = 0; i < kParamCount; ++i) {
        EXPECT_EQ(plugin->text(effGetParamName, i), names[i]);
        EXPECT_EQ(plugin->text(effGetParamDisplay, i), displays[i]);
        EXPECT_EQ(plugin->text(effGetParamLabel, i), "%");
    }
    // Indices past the end and negative ones answer fixed texts and a value of 0.
    for (VstInt32 i : {8, -1, 1000}) {
        EXPECT_EQ(plugin->text(effGetParamName, i), "unknown");
        EXPECT_EQ(plugin->text(effGetParamDisplay, i), "0.00");
        EXPECT_EQ(plugin->text(effGetParamLabel, i), "%");
        EXPECT_EQ(plugin->getParameter(i), 0.0f);
    }
    // Names fit 13 bytes, displays of values in 0..1 five, the label two.
    EXPECT_EQ(plugin->text(effGetParamName, kRelease, 0, 13), "release time");
    plugin->setParameter(kVolume, 1.0f);
    EXPECT_EQ(plugin->text(effGetParamDisplay, kVolume, 0, 5), "1.00");
    // 0.125 lies exactly halfway between two displays, and must show as 0.13 within the 5 bytes.
    plugin->setParameter(kVolume, 0.125f);
    EXPECT_EQ(plugin->text(effGetParamDisplay, kVolume, 0, 5), "0.13");
    EXPECT_EQ(plugin->text(effGetParamLabel, 0, 0, 2), "%");
}

TEST(HostParameters, SetAndGetWithClamp) {
    auto plugin = openInstance();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float given, stored;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {nan, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
        for (VstInt32 i = 0; i < kParamCount; ++i) {
            plugin->setParameter(i, c.given);
            EXPECT_EQ(plugin->getParameter(i), c.stored);
        }
    plugin->setParameter(kVowel, 0.4f);
    EXPECT_EQ(plugin->getParameter(kVowel), 0.4f);
    // Minus zero is stored with its sign, yet its display must not read "-0.00".
    plugin->setParameter(kDryWet, -0.0f);
    EXPECT_TRUE(std::signbit(plugin->getParameter(kDryWet)));
    EXPECT_EQ(plugin->text(effGetParamDisplay, kDryWet), "0.00");
}

TEST(HostParameters, ProgramsKeepValuesAndNames) {
    auto plugin = openInstance();
    for (VstInt32 p = 0; p < kProgramCount; ++p) {
        EXPECT_EQ(plugin->text(effGetProgramNameIndexed, p, -1), "Init Preset 0" + std::to_string(p + 1));
        // A null buffer is answered with 0.
        EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, p, 0, nullptr), 0);
    }
    EXPECT_EQ(plugin->text(effGetProgramName), "Init Preset 01");

    // Give every program its own values and name, then read all back the
    // way a host without chunk support saves a plug-in's state.
    for (VstInt32 p = 0; p < kProgramCount; ++p) {
        plugin->dispatch(effSetProgram, 0, p);
        // Every program and parameter gets its own value: program 2, parameter 3 stores 19/64.
        for (VstInt32 i = 0; i < kParamCount; ++i) plugin->setParameter(i, static_cast<float>(p * 8 + i) / 64.0f);
        std::string name = "Program " + std::to_string(p);
        plugin->dispatch(effSetProgramName, 0, 0, name.data());
    }
    // Reading back in reverse selects a different program each time, so that a value left over
    // from the last program set would show.
    for (VstInt32 p = kProgramCount - 1; p >= 0; --p) {
        plugin->dispatch(effSetProgram, 0, p);
        EXPECT_EQ(plugin->dispatch(effGetProgram), p);
        EXPECT_EQ(plugin->text(effGetProgramName), "Program " + std::to_string(p));
        for (VstInt32 i = 0; i < kParamCount; ++i)
            EXPECT_EQ(plugin->getParameter(i), static_cast<float>(p * 8 + i) / 64.0f);
    }
    // The indexed request reads program 5 without selecting it.
    EXPECT_EQ(plugin->text(effGetProgramNameIndexed, 5, 0), "Program 5");
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 8, 0, nullptr), 0);
}

TEST(HostParameters, ProgramSelectionOutsideRangeIsIgnored) {
    auto plugin = openInstance();
    plugin->dispatch(effSetProgram, 0, 3);
    std::vector<VstIntPtr> values = {8, -1, 100, INT32_MIN, INT32_MAX};
    // The wider values exist only where VstIntPtr has 64 bits.
    if (sizeof(VstIntPtr) == 8) {
        // Compared before narrowing: 2^32 + 2 must not select program 2.
        const auto wide = static_cast<VstIntPtr>(static_cast<std::int64_t>(1) << 32);
        values.push_back(wide);
        values.push_back(wide + 2);
        // -2^32 + 2 also narrows to 2 and must not select program 2.
        values.push_back(-wide + 2);
    }
    for (VstIntPtr value : values) {
        plugin->dispatch(effSetProgram, 0, value);
        EXPECT_EQ(plugin->dispatch(effGetProgram), 3) << "value " << value;
    }
}

// A program keeps up to 48 characters, but the interface sizes a program
// name at 24 bytes: hosts read at most 23 characters and the zero, cut before
// a character that does not fit whole, into a buffer of exactly 24 bytes.
TEST(HostParameters, ProgramNamesFitTheHostsBuffer) {
    // 22 letters and two 2-byte letters make 26 bytes; a cut at 23 would split the first 2-byte
    // letter, so the host reads only the 22 letters.
    const std::string umlauts = std::string(22, 'u') + "\xC3\xBC\xC3\xBC";  // 22 letters, then two of 2 bytes
    struct Case {
        std::string set, read;
    } cases[] = {
        {"", ""},
        {"Init", "Init"},
        {std::string(23, 'n'), std::string(23, 'n')},
        {std::string(39, 'n'), std::string(23, 'n')},
        {std::string(1000, 'n'), std::string(23, 'n')},
        {umlauts, std::string(22, 'u')},
        {std::string(21, 'u') + "\xE2\x82\xAC!", std::string(21, 'u')},  // a 3-byte letter across the cut
    };
    auto plugin = openInstance();
    for (Case& c : cases) {
        plugin->dispatch(effSetProgramName, 0, 0, c.set.data());
        for (VstInt32 opcode : {effGetProgramName, effGetProgramNameIndexed}) {
            // The 24 bytes are filled with 'x' between guards, so a missing zero or a write past
            // the end shows.
            host::GuardedBuffer buffer(kVstMaxProgNameLen, 'x');
            plugin->dispatch(opcode, 0, 0, buffer.data());
            EXPECT_TRUE(buffer.intact()) << "wrote past 24 bytes, name of " << c.set.size();
            EXPECT_EQ(std::string(buffer.data()), c.read) << "name of " << c.set.size();
        }
    }
}

}  // namespace
