// qsort and bsearch with a comparison function of the script, named by a
// text. The comparison gets references to the array's own elements through
// one argument list kept for the whole call. qsort orders element numbers
// and moves the elements once at the end, only when no error occurred;
// arrays of rows, which cannot be moved as units, are sorted as copies.
#include <cstdlib>
#include "eval/calls.h"
#include "reports/errors.h"
#include "frontend/functiontable.h"
#include "host/signals.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"
#include "values/conversions.h"
#include "values/operandstack.h"

namespace {

struct SortJob {
    Interpreter* frame;
    FunctionRecord* compare;
    VarRef* array;
    uint32_t count;
    bool failed;         // once set, every comparison gives 0 without a call
    OperandStack args;   // two borrowed cells, re-aimed before each call
    VarRef* left;        // element references, moved along the array
    VarRef* right;
};

// What the comparison gave, whether it ran as a script function or a
// built-in: its number, or the value it produced (null for none).
struct Answer {
    ImmediateResult number;
    VarRef* result;
    bool pushed;   // the value lies on job->args
};

// A script function is called with the two references directly (no
// argument stack), held by this call as the caller's arguments are.
Answer Ask(SortJob* job, VarRef* left, VarRef* right) {
    Answer answer{{0, 0, 0.0}, nullptr, false};
    if (job->compare->kind == FUNCTION_SCRIPT) {
        VarRef* refs[2] = {left, right};
        bool raisedLeft = RaiseHolders(left);
        bool raisedRight = RaiseHolders(right);
        answer.result = CallScript(job->frame, job->compare, refs, 2, &answer.number);
        if (raisedRight) right->flags--;
        if (raisedLeft) left->flags--;
        return answer;
    }
    job->args.top->next->cell->operand.ref = left;
    job->args.top->cell->operand.ref = right;
    bool produced = CallFunctionFor(job->frame, job->compare, &job->args, 2, &answer.number);
    answer.pushed = produced && !answer.number.kind;
    if (answer.pushed) answer.result = ItemRef(job->args.top);
    return answer;
}

// The function must give a defined numeric scalar; anything else raises
// 5111 once. A number the function computes comes back without being made
// into a value (the commonest answer, on every step of a sort).
int32_t Compare(SortJob* job, VarRef* left, VarRef* right) {
    // Ctrl+C or termination ends the work as an error would: a built-in
    // comparison never reaches the statement executor that polls the flags.
    if (job->failed || (job->failed = StopRequested())) return 0;
    Answer answer = Ask(job, left, right);
    VarRef* result = answer.result;
    int32_t order = 0;
    if (job->frame->status != STATUS_RUNNING) {
        job->failed = true;
    } else if (answer.number.kind) {
        order = answer.number.kind == 1 ? answer.number.integer : DoubleToLong(answer.number.number);
    } else if (result == nullptr || !IsScalarRef(result) || !IsNumeric(result)) {
        ReportError(job->frame, MSG_5111);
        job->failed = true;
    } else {
        order = GetLong(result);
    }
    if (answer.pushed) RemoveItems(&job->args, 1, 1);
    else if (result) FreeVar(result);
    return order;
}

// Preparation shared by both: false when the call ends here (an error, or
// an explicit count of 0, which sets `empty`). `arrayIndex` is the array's
// argument number.
bool Prepare(Interpreter* frame, uint32_t arrayIndex, SortJob* job, bool* empty) {
    *job = SortJob{frame, nullptr, nullptr, 0, false, {}, nullptr, nullptr};
    InitStack(&job->args);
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
    if (job->count == 0) return true;
    // Element references grow the array over any gap below its stored
    // span, as taking each element would.
    job->left = NewElementRef(job->array, 0);
    job->right = NewElementRef(job->array, (int32_t)job->count - 1);
    PushArg(&job->args, job->left, false);
    PushArg(&job->args, job->right, false);
    return true;
}

void Finish(SortJob* job) {
    ClearStack(&job->args);
    FreeVar(job->left);
    FreeVar(job->right);
}

// Element i of the sorted part, as a reference the comparison can be given.
VarRef* Aim(VarRef* ref, int32_t first, uint32_t i) {
    ref->index = first + (int32_t)i;
    return ref;
}

// A merge sort: it stays within bounds whatever a comparison function
// answers, which a quicksort trusting the answers need not.
template <typename Item, typename Less>
void MergeSort(Item* items, Item* scratch, uint32_t n, Less less) {
    if (n < 2) return;
    uint32_t half = n / 2;
    MergeSort(items, scratch, half, less);
    MergeSort(items + half, scratch, n - half, less);
    uint32_t i = 0, j = half, k = 0;
    while (i < half && j < n) {
        if (less(items[j], items[i])) scratch[k++] = items[j++];
        else scratch[k++] = items[i++];
    }
    while (i < half) scratch[k++] = items[i++];
    while (j < n) scratch[k++] = items[j++];
    for (k = 0; k < n; k++) items[k] = scratch[k];
}

// Elements that are scalars: their numbers are sorted, then the elements
// move once.
void SortInPlace(SortJob* job) {
    int32_t first = job->left->index;
    uint32_t n = job->count;
    uint32_t* order = static_cast<uint32_t*>(CheckedAlloc(sizeof(uint32_t) * n));
    uint32_t* scratch = static_cast<uint32_t*>(CheckedAlloc(sizeof(uint32_t) * n));
    for (uint32_t i = 0; i < n; i++) order[i] = i;
    MergeSort(order, scratch, n, [job, first](uint32_t a, uint32_t b) {
        return Compare(job, Aim(job->left, first, a), Aim(job->right, first, b)) < 0;
    });
    free(scratch);
    // A comparison that reshaped the array leaves it as it made it.
    if (!job->failed && job->frame->status == STATUS_RUNNING) {
        job->left->index = first;
        PermuteElements(job->left, order, n);
    }
    free(order);
}

// Rows of a deeper array: sorted as copies, written back in order.
void SortCopies(SortJob* job) {
    uint32_t n = job->count;
    Interpreter* frame = job->frame;
    VarRef** copies = static_cast<VarRef**>(CheckedCalloc(n, sizeof(VarRef*)));
    bool copied = true;
    for (uint32_t i = 0; i < n; i++) {
        copies[i] = NewVar(KRO_UNKNOWN, 0);
        VarRef* element = NewElementRef(job->array, (int32_t)i);
        if (copied && !Assign(copies[i], frame, element)) copied = false;
        FreeVar(element);
    }
    if (copied) {
        VarRef** scratch = static_cast<VarRef**>(CheckedCalloc(n, sizeof(VarRef*)));
        MergeSort(copies, scratch, n,
                  [job](VarRef* a, VarRef* b) { return Compare(job, a, b) < 0; });
        free(scratch);
    }
    for (uint32_t i = 0; copied && i < n && !job->failed && frame->status == STATUS_RUNNING;
         i++) {
        VarRef* element = NewElementRef(job->array, (int32_t)i);
        bool ok = Assign(element, frame, copies[i]) != 0;
        FreeVar(element);
        if (!ok) break;
    }
    for (uint32_t i = 0; i < n; i++) FreeVar(copies[i]);
    free(copies);
}

}  // namespace

void LibQsort(Interpreter* frame) {
    SortJob job;
    bool empty;
    if (!Prepare(frame, 0, &job, &empty)) return Finish(&job);
    if (job.count > 0) {
        if (RemainingDims(job.left) == 0) SortInPlace(&job);
        else SortCopies(&job);
    }
    Finish(&job);
}

// The array must already be in the order the function defines. A count of
// 0 finds nothing: the result is 0 rather than no value at all.
void LibBsearch(Interpreter* frame) {
    SortJob job;
    bool empty;
    if (!Prepare(frame, 1, &job, &empty)) {
        Finish(&job);
        if (empty) ReturnLong(frame, 0);
        return;
    }
    VarRef* key = GetArgRaw(frame, 0);
    int32_t first = job.left ? job.left->index : 0;
    int64_t found = -1;
    uint32_t low = 0, high = job.count;
    while (key != nullptr && low < high && !job.failed) {
        uint32_t middle = low + (high - low) / 2;
        int32_t order = Compare(&job, key, Aim(job.right, first, middle));
        if (job.failed) break;
        if (order == 0) {
            found = middle;
            break;
        }
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    Finish(&job);
    if (job.failed || frame->status != STATUS_RUNNING) return;
    if (found < 0) ReturnLong(frame, 0);
    else ReturnReference(frame, job.array, (int32_t)found);
}
