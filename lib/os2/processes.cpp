// processlist, Info and somMethod: the system's processes and this
// process's identity as Kro structures.
#include <cstring>
#include <vector>
#include "reports/errors.h"
#include "host/process_list.h"
#include "host/signals.h"
#include "lib/core/library.h"
#include "lib/os2/os2lib.h"

namespace {

// Six question marks stand for a process whose name came back empty.
const char kUnknownModule[] = "??????";

void FillThreads(VarRef* process, const std::vector<ThreadInfo>& threads) {
    // Each thread becomes one element of the process's Threads member, indexed from 0 in the order
    // listed.
    VarRef* list = FindMember(GetMembers(process), "Threads", 1, KRO_STRUCT, 1);
    for (size_t i = 0; i < threads.size(); i++) {
        VarRef* element = NewElementRef(list, int32_t(i));
        SetLongMember(element, "ProcID", threads[i].id);
        SetLongMember(element, "SysID", threads[i].slot);
        // Only the low 16 bits of the priority are kept, e.g. 0x00020010 gives 0x10.
        SetLongMember(element, "Priority", threads[i].priority & 0xFFFF);
        SetLongMember(element, "Status", threads[i].state);
        // Each element reference is freed once its members are set.
        FreeVar(element);
    }
}

void FillProcess(VarRef* element, const ProcessInfo& info, bool withThreads) {
    SetLongMember(element, "id", info.id);
    SetLongMember(element, "parent", info.parent);
    // The conditional yields a temporary whose lifetime is extended by the reference, so name
    // stays valid until the member is set.
    const std::string& name = info.name.empty() ? std::string(kUnknownModule) : info.name;
    SetTextMember(element, "name", name.data(), int32_t(name.size()));
    if (withThreads) FillThreads(element, info.threads);
}

}  // namespace

void LibProcessList(Interpreter* frame) {
    int withThreads = 0;
    // Threads are listed only when the one optional argument is true; with no argument they are
    // left out.
    if (ArgCount(frame) == 1) {
        VarRef* flag = GetArgRaw(frame, 0);
        if (!flag || !GetBool(flag, frame, &withThreads)) return;
    }
    std::vector<ProcessInfo> processes;
    if (!ListProcesses(withThreads != 0, &processes)) {
        RuntimeError(frame, MSG_6202, 2);
        return;
    }
    // A list cut short by Ctrl+C or termination is no answer.
    if (StopRequested()) return;
    // No processes gives the number 0 rather than an empty array.
    if (processes.empty()) {
        ReturnLong(frame, 0);
        return;
    }
    VarRef* array = NewVar(KRO_STRUCT, 1);
    for (size_t i = 0; i < processes.size(); i++) {
        VarRef* element = NewElementRef(array, int32_t(i));
        FillProcess(element, processes[i], withThreads != 0);
        FreeVar(element);
    }
    ReturnVar(frame, array, RESULT_HANDED);
}

// There are no switch-list entries or anchor blocks on this system; those
// members stay 0, as for a process without a switch entry.
void LibInfo(Interpreter* frame) {
    VarRef* info = NewVar(KRO_STRUCT, 0);
    SetLongMember(info, "Process", OwnProcessId());
    // The thread is always reported as 1 and the three handle members as 0.
    SetLongMember(info, "Thread", 1);
    SetLongMember(info, "Session", OwnSessionId());
    SetLongMember(info, "WinHandle", 0);
    SetLongMember(info, "SwitchHandle", 0);
    SetLongMember(info, "hab", 0);
    ReturnVar(frame, info, RESULT_HANDED);
}

// Every call raises 6201, whatever its arguments.
void LibSomMethod(Interpreter* frame) { RuntimeError(frame, MSG_6201); }
