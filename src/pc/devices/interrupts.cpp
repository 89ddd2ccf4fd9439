// interrupts.cpp -- vector table, 8259 IRQ 1 with its in-service bit, keyboard controller buffer
//
// One lock covers the vectors, the controller's byte buffer and the PIC's state, so that a byte
// sent while another thread is delivering is never stranded: either the delivering thread sees it
// or the sender becomes the deliverer. Handlers run with no lock held, since they call back into
// the ports and may end the program.
#include "pc/devices/interrupts.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>

#include "pc/front_end.h"

namespace pc {
namespace {

constexpr std::uint16_t programCodeSelector = 0x0170;
constexpr std::uint32_t programCodeBase = 0x00010000;
constexpr std::size_t codeEntries = 16;
// A PC keyboard holds a few bytes while the controller's buffer is full; more are lost.
constexpr std::size_t keyboardBufferLimit = 64;

struct InterruptsRecord {
    std::mutex lock;
    std::condition_variable interruptTaken;
    // The vector table and the code segment's entry points.
    std::array<FarPointer, 256> vectors{};
    std::array<InterruptHandler, codeEntries> codeTable{};
    // The keyboard controller: bytes sent and not yet delivered, and the byte port 0x60 reads.
    std::deque<std::uint8_t> keyboardBuffer;
    std::uint8_t keyboardData = 0;
    // The 8259's IRQ 1 and the processor's side of it.
    bool irq1InService = false;
    bool delivering = false; // a thread is running the delivery loop
    bool interruptFlag = true;
    std::uint32_t taken = 0;
};

// Built in place and never destroyed: the process may end (exit handlers on another thread) while
// the system thread sleeps in the halt, and destroying a condition variable that has a waiter
// blocks for ever.
alignas(InterruptsRecord) unsigned char interruptsStorage[sizeof(InterruptsRecord)];
InterruptsRecord &Interrupts = *new (interruptsStorage) InterruptsRecord;

// The BIOS's own handler: takes the byte and acknowledges it. No BIOS keyboard buffer is kept,
// since nothing here reads one.
void biosKeyboardInterrupt() {
    (void)keyboardDataRead();
    endOfInterrupt();
}

InterruptHandler handlerAt(FarPointer address) {
    if (address == biosKeyboardHandler) {
        return biosKeyboardInterrupt;
    }
    if (address.selector == programCodeSelector && address.offset >= programCodeBase) {
        const std::uint32_t slot = (address.offset - programCodeBase) / 0x100;
        if (slot < codeEntries && (address.offset - programCodeBase) % 0x100 == 0 &&
            Interrupts.codeTable[slot] != nullptr) {
            return Interrupts.codeTable[slot];
        }
    }
    // A vector into nowhere: acknowledge and drop the byte rather than jump to it.
    return biosKeyboardInterrupt;
}

void deliverPending() {
    {
        std::lock_guard guard(Interrupts.lock);
        if (Interrupts.delivering) {
            return;
        }
        Interrupts.delivering = true;
    }
    // A handler may end the run by unwinding (scripted hosts); the next sender delivers then.
    struct Release {
        bool done = false;
        ~Release() {
            if (!done) {
                std::lock_guard guard(Interrupts.lock);
                Interrupts.delivering = false;
            }
        }
    } release;
    for (;;) {
        InterruptHandler handler = nullptr;
        {
            std::lock_guard guard(Interrupts.lock);
            if (Interrupts.irq1InService || !Interrupts.interruptFlag ||
                Interrupts.keyboardBuffer.empty()) {
                // Given up under the same lock that senders take: no byte is left stranded.
                Interrupts.delivering = false;
                release.done = true;
                return;
            }
            Interrupts.keyboardData = Interrupts.keyboardBuffer.front();
            Interrupts.keyboardBuffer.pop_front();
            Interrupts.irq1InService = true;
            handler = handlerAt(Interrupts.vectors[9]);
        }
        handler();
        {
            std::lock_guard guard(Interrupts.lock);
            Interrupts.interruptFlag = true; // IRET restores the flags the interrupt pushed
            ++Interrupts.taken;
        }
        Interrupts.interruptTaken.notify_all();
    }
}

} // namespace

void resetInterrupts() {
    std::lock_guard guard(Interrupts.lock);
    Interrupts.vectors.fill(FarPointer{0, 0});
    Interrupts.vectors[9] = biosKeyboardHandler;
    Interrupts.codeTable.fill(nullptr);
    Interrupts.keyboardBuffer.clear();
    Interrupts.keyboardData = 0;
    Interrupts.irq1InService = false;
    Interrupts.delivering = false;
    Interrupts.interruptFlag = true;
    Interrupts.taken = 0;
}

FarPointer codeAddress(InterruptHandler handler) {
    std::lock_guard guard(Interrupts.lock);
    std::size_t slot = 0;
    while (slot < codeEntries && Interrupts.codeTable[slot] != nullptr &&
           Interrupts.codeTable[slot] != handler) {
        ++slot;
    }
    if (slot == codeEntries) {
        return FarPointer{0, 0};
    }
    Interrupts.codeTable[slot] = handler;
    return FarPointer{programCodeBase + static_cast<std::uint32_t>(slot) * 0x100,
                      programCodeSelector};
}

FarPointer readVector(std::uint8_t number) {
    std::lock_guard guard(Interrupts.lock);
    return Interrupts.vectors[number];
}

void writeVector(std::uint8_t number, FarPointer address) {
    std::lock_guard guard(Interrupts.lock);
    Interrupts.vectors[number] = address;
}

void keyboardSend(std::uint8_t scanByte) {
    {
        std::lock_guard guard(Interrupts.lock);
        if (Interrupts.keyboardBuffer.size() < keyboardBufferLimit) {
            Interrupts.keyboardBuffer.push_back(scanByte);
        }
    }
    deliverPending();
}

int keyboardBytesWaiting() {
    std::lock_guard guard(Interrupts.lock);
    return static_cast<int>(Interrupts.keyboardBuffer.size());
}

std::uint8_t keyboardDataRead() {
    std::lock_guard guard(Interrupts.lock);
    return Interrupts.keyboardData;
}

void disableInterrupts() {
    std::lock_guard guard(Interrupts.lock);
    Interrupts.interruptFlag = false;
}

void enableInterrupts() {
    std::lock_guard guard(Interrupts.lock);
    Interrupts.interruptFlag = true;
}

void endOfInterrupt() {
    std::lock_guard guard(Interrupts.lock);
    Interrupts.irq1InService = false;
}

std::uint32_t interruptsTaken() {
    if (frontEnd().cpuEvent != nullptr) {
        frontEnd().cpuEvent(CpuEvent::poll, 0);
    }
    std::lock_guard guard(Interrupts.lock);
    return Interrupts.taken;
}

void haltUntilInterrupt(std::uint32_t seen, std::uint32_t maxMs) {
    const auto interrupted = [seen] { return Interrupts.taken != seen; };
    if (frontEnd().cpuEvent != nullptr) {
        for (;;) {
            {
                std::lock_guard guard(Interrupts.lock);
                if (interrupted()) {
                    return;
                }
            }
            // A bounded halt ends when the host comes back: it has let the time pass or sent a
            // byte; either way the caller looks again.
            frontEnd().cpuEvent(CpuEvent::halt, maxMs);
            if (maxMs != 0) {
                return;
            }
        }
    }
    std::unique_lock guard(Interrupts.lock);
    if (maxMs == 0) {
        Interrupts.interruptTaken.wait(guard, interrupted);
    } else {
        Interrupts.interruptTaken.wait_for(guard, std::chrono::milliseconds(maxMs), interrupted);
    }
}

} // namespace pc
