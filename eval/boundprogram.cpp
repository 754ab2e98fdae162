// Binding: the executable copied with its record filled in and the token
// code appended; loading: that code read back from the running file.
#include "eval/boundprogram.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "eval/boundcode.h"
#include "eval/boundrecord.h"
#include "reports/errors.h"
#include "host/files_mode.h"

namespace {

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string* out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) out->append(block, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The offset of the last unbound record in the image, or npos.
size_t FindUnboundRecord(const std::string& image) {
    uint8_t pattern[kBindRecordSize];
    UnboundRecordPattern(pattern);
    std::string key(reinterpret_cast<const char*>(pattern), kBindRecordSize);
    return image.rfind(key);
}

void PutLittleEndian(std::string* image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) (*image)[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Written in one piece: a failed write removes what was written, so no
// half-bound program is left to be started.
void WriteTarget(const char* target, const std::string& image) {
    FILE* f = fopen(target, "wbx");
    if (!f) FatalError(MSG_0102, target);
    bool ok = fwrite(image.data(), 1, image.size(), f) == image.size();
    ok = (fclose(f) == 0) && ok;
    if (!ok) {
        remove(target);
        FatalError(MSG_0104, target);
    }
    MarkExecutable(target);
}

}  // namespace

bool HasBoundProgram() { return BoundDataOffset() != 0; }

void WriteBoundProgram(Interpreter* interp, const char* executable, const char* target) {
    if (FILE* existing = fopen(target, "rb")) {
        fclose(existing);
        FatalError(MSG_0101, target);
    }
    std::string image;
    if (!ReadWholeFile(executable, &image)) FatalError(MSG_0100, executable);
    size_t record = FindUnboundRecord(image);
    if (record == std::string::npos) FatalError(MSG_0103, executable);
    size_t headSize = image.size();
    if (!EncodeProgram(interp, &image)) FatalError(MSG_0104, target);
    size_t dataSize = image.size() - headSize;
    if (headSize > UINT32_MAX || dataSize > UINT32_MAX) FatalError(MSG_0104, target);
    PutLittleEndian(&image, record, uint32_t(headSize));
    PutLittleEndian(&image, record + 4, uint32_t(dataSize));
    WriteTarget(target, image);
}

// Only the bound data is read, after its place is checked against the size
// of the file.
void LoadBoundProgram(Interpreter* interp, const char* executable) {
    FILE* f = fopen(executable, "rb");
    if (!f) FatalError(MSG_0100, executable);
    uint64_t offset = BoundDataOffset(), length = BoundDataLength();
    long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    bool ok = size >= 0 && offset + length <= uint64_t(size);
    std::string data(ok ? size_t(length) : 0, '\0');
    ok = ok && fseek(f, long(offset), SEEK_SET) == 0 &&
         fread(data.data(), 1, data.size(), f) == data.size();
    fclose(f);
    if (!ok || !DecodeProgram(interp, reinterpret_cast<const uint8_t*>(data.data()), data.size()))
        FatalError(MSG_0103, executable);
}
