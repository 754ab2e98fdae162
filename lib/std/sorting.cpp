// qsort and bsearch with a comparison function of the script, named by a
// text. Both work on copies of the elements; qsort writes them back only
// when no error occurred.
#include <cstdlib>
#include "eval/calls.h"
#include "frontend/errors.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"

namespace {

struct SortJob {
    Interpreter* frame;
    FunctionRecord* compare;
    VarRef* array;
    VarRef** copies;
    uint32_t count;
    bool failed;   // once set, every comparison gives 0 without a call
};

// The function must give a defined numeric scalar; anything else raises
// 5111 once.
int32_t Compare(SortJob* job, VarRef* left, VarRef* right) {
    if (job->failed) return 0;
    OperandStack* args = NewArgList();
    PushArg(args, left, false);
    PushArg(args, right, false);
    VarRef* result = nullptr;
    int32_t order = 0;
    if (!CallWithResult(job->frame, job->compare, args, &result)) {
        job->failed = true;
    } else if (result == nullptr || !IsScalarRef(result) || !IsNumeric(result)) {
        ReportError(job->frame, MSG_5111);
        job->failed = true;
    } else {
        order = GetLong(result);
    }
    FreeArgList(args);
    return order;
}

// Preparation shared by both: false when the call ends here (an error, or
// an explicit count of 0, which sets `empty`). `arrayIndex` is the array's
// argument number.
bool Prepare(Interpreter* frame, uint32_t arrayIndex, SortJob* job, bool* empty) {
    *job = SortJob{frame, nullptr, nullptr, nullptr, 0, false};
    *empty = false;
    uint32_t last = ArgCount(frame) - 1;
    bool counted = last == arrayIndex + 2;
    int32_t count = 0;
    if (counted) {
        VarRef* n = GetArg(frame, arrayIndex + 1, CHECK_NUMERIC);
        if (n == nullptr) return false;
        count = GetLong(n);
        if (count == 0) {
            *empty = true;
            return false;
        }
    }
    job->array = GetArg(frame, arrayIndex, CHECK_ARRAY);
    if (job->array == nullptr) return false;
    VarRef* name = GetArg(frame, last, CHECK_TEXT);
    if (name == nullptr) return false;
    job->compare = FindFunction(frame, TextOf(BytesFrom(name)), true);
    if (job->compare == nullptr) return false;
    int32_t highest = GetSpan(job->array, nullptr);
    uint32_t available = highest < 0 ? 0 : (uint32_t)highest + 1;
    if (!counted) count = (int32_t)available;
    if ((uint32_t)count > available) {   // a negative count is too big as well
        ReportError(frame, MSG_5112);
        return false;
    }
    job->count = (uint32_t)count;
    job->copies = static_cast<VarRef**>(CheckedCalloc(job->count ? job->count : 1, sizeof(VarRef*)));
    for (uint32_t i = 0; i < job->count; i++) {
        job->copies[i] = NewVar(KRO_UNKNOWN, 0);
        VarRef* element = NewElementRef(job->array, (int32_t)i);
        Assign(job->copies[i], frame, element);
        FreeVar(element);
    }
    return true;
}

void FreeCopies(SortJob* job) {
    for (uint32_t i = 0; i < job->count; i++) FreeVar(job->copies[i]);
    free(job->copies);
}

// A merge sort: it stays within bounds whatever a comparison function
// answers, which a quicksort trusting the answers need not.
void MergeSort(SortJob* job, VarRef** items, VarRef** scratch, uint32_t n) {
    if (n < 2) return;
    uint32_t half = n / 2;
    MergeSort(job, items, scratch, half);
    MergeSort(job, items + half, scratch, n - half);
    uint32_t i = 0, j = half, k = 0;
    while (i < half && j < n) {
        if (Compare(job, items[j], items[i]) < 0) scratch[k++] = items[j++];
        else scratch[k++] = items[i++];
    }
    while (i < half) scratch[k++] = items[i++];
    while (j < n) scratch[k++] = items[j++];
    for (k = 0; k < n; k++) items[k] = scratch[k];
}

}  // namespace

void LibQsort(Interpreter* frame) {
    SortJob job;
    bool empty;
    if (!Prepare(frame, 0, &job, &empty)) return;
    VarRef** scratch = static_cast<VarRef**>(CheckedCalloc(job.count ? job.count : 1, sizeof(VarRef*)));
    MergeSort(&job, job.copies, scratch, job.count);
    free(scratch);
    for (uint32_t i = 0; i < job.count && !job.failed && frame->status == STATUS_RUNNING; i++) {
        VarRef* element = NewElementRef(job.array, (int32_t)i);
        bool ok = Assign(element, frame, job.copies[i]) != 0;
        FreeVar(element);
        if (!ok) break;
    }
    FreeCopies(&job);
}

// The array must already be in the order the function defines. A count of
// 0 finds nothing: the result is 0 rather than no value at all.
void LibBsearch(Interpreter* frame) {
    SortJob job;
    bool empty;
    if (!Prepare(frame, 1, &job, &empty)) {
        if (empty) ReturnLong(frame, 0);
        return;
    }
    VarRef* key = GetArgRaw(frame, 0);
    int64_t found = -1;
    uint32_t low = 0, high = job.count;
    while (key != nullptr && low < high && !job.failed) {
        uint32_t middle = low + (high - low) / 2;
        int32_t order = Compare(&job, key, job.copies[middle]);
        if (job.failed) break;
        if (order == 0) {
            found = middle;
            break;
        }
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    FreeCopies(&job);
    if (job.failed || frame->status != STATUS_RUNNING) return;
    if (found < 0) ReturnLong(frame, 0);
    else ReturnReference(frame, job.array, (int32_t)found);
}
