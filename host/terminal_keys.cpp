// Keys from the bytes of standard input: the ANSI escape sequences of the
// special keys come back as the PC's extended keys (a scan code), the way
// scripts written for the PC keyboard expect them.
#include <cstring>
#include "host/terminal.h"

namespace {

constexpr int ESC = 27;
// How long the bytes of one sequence may lag behind its ESC; a lone ESC key
// is told from a sequence by this pause alone.
constexpr int kSequenceWaitMs = 60;
constexpr int kLongestSequence = 12;

// PC scan codes of the extended keys.
enum ScanCode {
    SCAN_CTRL_AT = 3, SCAN_SHIFT_TAB = 15,
    SCAN_F1 = 59, SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75,
    SCAN_RIGHT = 77, SCAN_END = 79, SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INSERT = 82,
    SCAN_DELETE = 83, SCAN_F11 = 133, SCAN_F12 = 134
};

// The final letter of "ESC [ ... x" or "ESC O x"; 0 when unknown.
int ScanOfLetter(uint8_t letter) {
    switch (letter) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    case 'P': case 'Q': case 'R': case 'S': return SCAN_F1 + (letter - 'P');
    case 'Z': return SCAN_SHIFT_TAB;
    default: return 0;
    }
}

// The number of "ESC [ n ~" (modifiers after ';' are ignored); 0 when unknown.
int ScanOfNumber(int n) {
    switch (n) {
    case 1: case 7: return SCAN_HOME;
    case 2: return SCAN_INSERT;
    case 3: return SCAN_DELETE;
    case 4: case 8: return SCAN_END;
    case 5: return SCAN_PGUP;
    case 6: return SCAN_PGDN;
    case 11: case 12: case 13: case 14: case 15: return SCAN_F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return SCAN_F1 + 5 + (n - 17);
    case 23: return SCAN_F11;
    case 24: return SCAN_F12;
    default: return 0;
    }
}

SequenceState Known(int scan, int* scanCode) {
    if (scan == 0) return SEQUENCE_UNKNOWN;
    *scanCode = scan;
    return SEQUENCE_KEY;
}

// "[" parameters final: parameters are digits and ';', the final a letter
// or '~'. The Linux console writes F1 to F5 as "[[A" to "[[E".
SequenceState DecodeCsi(const uint8_t* b, int count, int* scanCode) {
    if (count < 2) return SEQUENCE_PARTIAL;
    if (b[1] == '[') {
        if (count < 3) return SEQUENCE_PARTIAL;
        return b[2] >= 'A' && b[2] <= 'E' ? Known(SCAN_F1 + (b[2] - 'A'), scanCode)
                                          : SEQUENCE_UNKNOWN;
    }
    int number = 0;
    bool inFirst = true;
    for (int i = 1; i < count; i++) {
        uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (inFirst && number < 1000) number = number * 10 + (c - '0');
        } else if (c == ';') {
            inFirst = false;
        } else if (c == '~') {
            return Known(ScanOfNumber(number), scanCode);
        } else if (c >= 0x40 && c <= 0x7E) {
            return Known(ScanOfLetter(c), scanCode);
        } else {
            return SEQUENCE_UNKNOWN;
        }
    }
    return SEQUENCE_PARTIAL;
}

}  // namespace

SequenceState DecodeEscapeSequence(const uint8_t* bytes, int count, int* scanCode) {
    if (count < 1) return SEQUENCE_PARTIAL;
    if (bytes[0] == '[') return DecodeCsi(bytes, count, scanCode);
    if (bytes[0] != 'O') return SEQUENCE_UNKNOWN;
    if (count < 2) return SEQUENCE_PARTIAL;
    return Known(ScanOfLetter(bytes[1]), scanCode);
}

namespace {

// After an ESC: the key the sequence names, or ESC itself with the bytes
// looked at given back, so that nothing typed is lost.
Key AfterEscape() {
    uint8_t seq[kLongestSequence];
    int count = 0;
    while (count < kLongestSequence) {
        int b = ReadInputByte(kSequenceWaitMs);
        if (b < 0) break;
        seq[count++] = static_cast<uint8_t>(b);
        int scan = 0;
        SequenceState state = DecodeEscapeSequence(seq, count, &scan);
        if (state == SEQUENCE_KEY) return Key{scan, true};
        if (state == SEQUENCE_UNKNOWN) break;
    }
    UnreadInputBytes(seq, count);
    return Key{ESC, false};
}

}  // namespace

Key ReadKey(int timeoutMs) {
    int b = ReadInputByte(timeoutMs);
    if (b < 0) return Key{b, false};
    if (b == ESC) return AfterEscape();
    // Terminals send DEL for the Backspace key; the PC sends BS.
    if (b == 127) return Key{8, false};
    // A NUL byte is Ctrl+@, which the PC keyboard reports as extended 3.
    if (b == 0) return Key{SCAN_CTRL_AT, true};
    return Key{b, false};
}
