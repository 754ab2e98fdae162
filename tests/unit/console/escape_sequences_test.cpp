// The decoding of the bytes after ESC into PC scan codes.
#include <gtest/gtest.h>
#include <cstring>
#include "host/terminal.h"

namespace {

struct Case {
    const char* bytes;   // after the ESC
    SequenceState state;
    int scan;            // when state is SEQUENCE_KEY
};

// Each row gives the bytes after the ESC and the outcome expected from them. SEQUENCE_KEY means a
// whole sequence with a scan code, SEQUENCE_PARTIAL means more bytes may still complete it (the
// empty input, "[" and "[15;" all do), and SEQUENCE_UNKNOWN means no sequence can follow (a stray
// letter, a control byte, or a number too long to read, as in "[99999999999~").
TEST(EscapeSequences, DecodesKnownPartialAndUnknown) {
    const Case cases[] = {
        {"[A", SEQUENCE_KEY, 72},      {"OB", SEQUENCE_KEY, 80},
        {"[3~", SEQUENCE_KEY, 83},     {"[1;5D", SEQUENCE_KEY, 75},
        {"[7~", SEQUENCE_KEY, 71},     {"[8~", SEQUENCE_KEY, 79},
        {"[17~", SEQUENCE_KEY, 64},    {"[24~", SEQUENCE_KEY, 134},
        {"[1;2P", SEQUENCE_KEY, 59},   {"[[E", SEQUENCE_KEY, 63},
        {"[Z", SEQUENCE_KEY, 15},      {"OS", SEQUENCE_KEY, 62},
        {"", SEQUENCE_PARTIAL, 0},     {"[", SEQUENCE_PARTIAL, 0},
        {"[1", SEQUENCE_PARTIAL, 0},   {"[15;", SEQUENCE_PARTIAL, 0},
        {"O", SEQUENCE_PARTIAL, 0},    {"[[", SEQUENCE_PARTIAL, 0},
        {"x", SEQUENCE_UNKNOWN, 0},    {"[9~", SEQUENCE_UNKNOWN, 0},
        {"[99999999999~", SEQUENCE_UNKNOWN, 0}, {"[31m", SEQUENCE_UNKNOWN, 0},
        {"Oz", SEQUENCE_UNKNOWN, 0},   {"[\x01", SEQUENCE_UNKNOWN, 0},
        {"[[Z", SEQUENCE_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        int scan = 0;
        SequenceState state = DecodeEscapeSequence(reinterpret_cast<const uint8_t*>(c.bytes),
                                                   static_cast<int>(strlen(c.bytes)), &scan);
        EXPECT_EQ(state, c.state) << c.bytes;
        // The scan value is only compared for whole keys. For the other two outcomes, whatever the
        // decoder leaves in scan is not part of the expectation.
        if (c.state == SEQUENCE_KEY) {
            EXPECT_EQ(scan, c.scan) << c.bytes;
        }
    }
}

}  // namespace
