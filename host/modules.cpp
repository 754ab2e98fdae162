// Modules through the dynamic loader and calls through libffi, so that any
// signature built at run time is called without hand-written thunks.
#include "host/modules.h"
#include "host/sandbox.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Zero slots added after the given ones: enough to fill every argument
// register of both kinds and a few stack slots beyond them.
constexpr uint32_t kPaddingIntegers = 8;
constexpr uint32_t kPaddingDoubles = 8;

void* OpenModule(const char* name, int extra = 0) {
    return dlopen(name, RTLD_NOW | RTLD_LOCAL | extra);
}

void CopyReason(const char* text, char* reason, uint32_t size) {
    if (!reason || !size) return;
    snprintf(reason, size, "%s", text ? text : "unknown reason");
}

ffi_type* SlotType(uint8_t kind) {
    switch (kind) {
    case SLOT_DOUBLE: return &ffi_type_double;
    case SLOT_POINTER: return &ffi_type_pointer;
    default: return &ffi_type_sint64;
    }
}

}  // namespace

void* ModuleLoad(const char* name) {
    // A loaded library's code could do anything: a confined run loads none.
    if (!name || !*name || Sandboxed()) return nullptr;
    void* module = OpenModule(name);
    if (module || strchr(name, '/')) return module;
    std::string library = std::string("lib") + name + ".so";
    return OpenModule(library.c_str());
}

void* ModuleLoadKept(const char* name, char* reason, uint32_t size) {
    if (Sandboxed()) {
        CopyReason("not allowed in a confined run", reason, size);
        return nullptr;
    }
    if (!name) return dlopen(nullptr, RTLD_NOW);
    void* module = *name ? OpenModule(name, RTLD_NODELETE) : nullptr;
    if (module) return module;
    // The first failure names the file as given, which says most.
    const char* first = dlerror();
    std::string why = first ? first : "empty name";
    if (*name && !strchr(name, '/')) {
        std::string library = std::string("lib") + name + ".so";
        module = OpenModule(library.c_str(), RTLD_NODELETE);
        if (module) return module;
        dlerror();
    }
    CopyReason(why.c_str(), reason, size);
    return nullptr;
}

void ModuleFree(void* module) {
    if (module) dlclose(module);
}

void* ModuleProcedure(void* module, const char* name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

uint64_t CallProcedure(void* procedure, const uint64_t* values, const uint8_t* kinds,
                       uint32_t count) {
    uint32_t total = count + kPaddingIntegers + kPaddingDoubles;
    std::vector<ffi_type*> types(total);
    std::vector<void*> arguments(total);
    static const uint64_t zero = 0;
    static const double zeroDouble = 0.0;
    for (uint32_t i = 0; i < count; i++) {
        types[i] = SlotType(kinds[i]);
        arguments[i] = const_cast<uint64_t*>(&values[i]);
    }
    for (uint32_t i = count; i < count + kPaddingIntegers; i++) {
        types[i] = &ffi_type_sint64;
        arguments[i] = const_cast<uint64_t*>(&zero);
    }
    for (uint32_t i = count + kPaddingIntegers; i < total; i++) {
        types[i] = &ffi_type_double;
        arguments[i] = const_cast<double*>(&zeroDouble);
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, total, &ffi_type_sint64, types.data()) != FFI_OK)
        return 0;
    ffi_arg result = 0;
    ffi_call(&cif, reinterpret_cast<void (*)()>(procedure), &result, arguments.data());
    return static_cast<uint64_t>(result);
}
