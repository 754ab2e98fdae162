// Confinement for runs of untrusted, machine-made scripts (the fuzzing
// harness): one switch that the host services consult before they reach
// outside the process. Ordinary runs never turn it on.
#pragma once
#include <cstddef>

// True once EnterSandbox has run; it stays on for the life of the process.
bool Sandboxed();

// Turns confinement on. The working directory becomes `scratch`, standard
// input the null device, and where the kernel supports it the process loses
// for good every write outside `scratch` and `writable` (null-ended list),
// every program start but those below `executableDir` (may be null), network
// connections and signals to other processes. False (and nothing changed)
// when `scratch` cannot be entered.
bool EnterSandbox(const char* scratch, const char* const* writable, const char* executableDir);
// Whether the kernel-level part of EnterSandbox took hold.
bool SandboxKernelConfined();

// Whether a script may open, remove or rename this file. Outside the
// sandbox always; inside only a relative name without ".." steps, so that it
// stays in the scratch directory.
bool SandboxAllowsPath(const char* name);
// The check itself, for any mode (tests).
bool IsConfinedPath(const char* name);

// Empties the scratch directory and returns to it (after each script).
void ResetScratch();

// The run budget: after `milliseconds` of wall time `expired` is called
// from a signal handler (it may only set flags). Disarmed by StopRunBudget.
void StartRunBudget(unsigned milliseconds, void (*expired)());
void StopRunBudget();

// Script-visible storage beyond `bytes` calls `exceeded` (once per crossing)
// so that the run can be stopped before it exhausts the machine.
void SetMemoryBudget(size_t bytes, void (*exceeded)());
void ChargeMemory(size_t bytes);
void RefundMemory(size_t bytes);
size_t MemoryInUse();

// The number the next opened file would get: one that grows across runs
// means a run left a file open.
int LowestFreeFile();

// A fatal error calls `escape` instead of ending the process when one is
// set; it must not return (the harness jumps back to its loop).
void SetFatalEscape(void (*escape)());
void (*FatalEscape())();
