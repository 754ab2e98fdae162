// Shared regions as sparse memory files and event semaphores as
// process-shared POSIX semaphores placed in them.
#include "host/sharedmem.h"

#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

static_assert(sizeof(sem_t) <= kEventSemSize, "an event semaphore must fit its room");

uint8_t* SharedRegionCreate(uint32_t size, int* fd, int* error) {
    *fd = memfd_create("zintu2-shared", MFD_CLOEXEC);
    if (*fd < 0) {
        *error = errno;
        return nullptr;
    }
    // The file is sparse: pages cost memory only once used.
    if (ftruncate(*fd, size) != 0) {
        *error = errno;
        close(*fd);
        return nullptr;
    }
    // Below 2 GiB, so that every address in it is a 32-bit script number.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_32BIT, *fd, 0);
    if (p == MAP_FAILED) {
        *error = errno;
        close(*fd);
        return nullptr;
    }
    return static_cast<uint8_t*>(p);
}

uint8_t* SharedRegionAttach(int fd, uintptr_t base, uint32_t size) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(size)) return nullptr;
    void* p = mmap(reinterpret_cast<void*>(base), size, PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_FIXED_NOREPLACE, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    if (p != reinterpret_cast<void*>(base)) {   // a kernel that took the address as a hint
        munmap(p, size);
        return nullptr;
    }
    return static_cast<uint8_t*>(p);
}

void SharedRegionClose(uint8_t* base, uint32_t size, int fd) {
    if (base) munmap(base, size);
    if (fd >= 0) close(fd);
}

bool EventSemCreate(void* at) {
    return sem_init(static_cast<sem_t*>(at), 1, 0) == 0;
}

void EventSemClose(void* at) {
    sem_destroy(static_cast<sem_t*>(at));
}

int EventSemPost(void* at) {
    sem_t* sem = static_cast<sem_t*>(at);
    // An event stays posted however often it is posted. The look and the
    // post are not one step; a count that two posters raise to 2 is drained
    // by the waiter's reset.
    int value = 0;
    if (sem_getvalue(sem, &value) == 0 && value > 0) return 0;
    return sem_post(sem) == 0 ? 0 : errno;
}

int EventSemReset(void* at) {
    sem_t* sem = static_cast<sem_t*>(at);
    while (sem_trywait(sem) == 0) {
    }
    return errno == EAGAIN ? 0 : errno;
}

int EventSemWait(void* at, int timeoutMs) {
    sem_t* sem = static_cast<sem_t*>(at);
    if (timeoutMs < 0) {
        while (sem_wait(sem) != 0)
            if (errno != EINTR) return errno;
        return 0;
    }
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += timeoutMs / 1000;
    until.tv_nsec += long(timeoutMs % 1000) * 1000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec++;
        until.tv_nsec -= 1000000000;
    }
    while (sem_timedwait(sem, &until) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

bool CopyMemoryChecked(uintptr_t destination, uintptr_t source, size_t size) {
    // Read through the kernel into a bounce buffer, then write the same way:
    // an address the process does not own gives false instead of a fault.
    uint8_t buffer[4096];
    while (size > 0) {
        size_t n = size < sizeof buffer ? size : sizeof buffer;
        iovec local{buffer, n};
        iovec from{reinterpret_cast<void*>(source), n};
        if (process_vm_readv(getpid(), &local, 1, &from, 1, 0) != ssize_t(n)) return false;
        iovec to{reinterpret_cast<void*>(destination), n};
        if (process_vm_writev(getpid(), &local, 1, &to, 1, 0) != ssize_t(n)) return false;
        source += n;
        destination += n;
        size -= n;
    }
    return true;
}
