// interrupts.cpp -- vector table, 8259 IRQ 1 with its in-service bit, keyboard controller buffer
//
// One lock covers the vectors, the controller's byte buffer and the PIC's state, so that a byte
// sent while another thread is delivering is never stranded: either the delivering thread sees it
// or the sender becomes the deliverer. Handlers run with no lock held, since they call back into
// the ports and may end the program.
#include "pc/devices/interrupts.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "pc/devices.h"
#include "pc/front_end.h"

namespace pc {
namespace {

constexpr std::uint16_t programCodeSelector = 0x0170;
constexpr std::uint32_t programCodeBase = 0x00010000;
constexpr std::size_t codeEntries = 16;
// A PC keyboard holds a few bytes while the controller's buffer is full; more are lost.
constexpr std::size_t keyboardBufferLimit = 64;

std::mutex lock;
std::condition_variable interruptTaken;
std::array<FarPointer, 256> vectors{};
std::array<InterruptHandler, codeEntries> codeTable{};
std::deque<std::uint8_t> keyboardBuffer;
std::uint8_t keyboardData = 0;
bool irq1InService = false;
bool delivering = false;
bool interruptFlag = true;
std::uint32_t taken = 0;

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
            codeTable[slot] != nullptr) {
            return codeTable[slot];
        }
    }
    // A vector into nowhere: acknowledge and drop the byte rather than jump to it.
    return biosKeyboardInterrupt;
}

void deliverPending() {
    {
        std::lock_guard guard(lock);
        if (delivering) {
            return;
        }
        delivering = true;
    }
    // A handler may end the run by unwinding (scripted hosts); the next sender delivers then.
    struct Release {
        bool done = false;
        ~Release() {
            if (!done) {
                std::lock_guard guard(lock);
                delivering = false;
            }
        }
    } release;
    for (;;) {
        InterruptHandler handler = nullptr;
        {
            std::lock_guard guard(lock);
            if (irq1InService || !interruptFlag || keyboardBuffer.empty()) {
                // Given up under the same lock that senders take: no byte is left stranded.
                delivering = false;
                release.done = true;
                return;
            }
            keyboardData = keyboardBuffer.front();
            keyboardBuffer.pop_front();
            irq1InService = true;
            handler = handlerAt(vectors[9]);
        }
        handler();
        {
            std::lock_guard guard(lock);
            interruptFlag = true; // IRET restores the flags the interrupt pushed
            ++taken;
        }
        interruptTaken.notify_all();
    }
}

} // namespace

void resetInterrupts() {
    std::lock_guard guard(lock);
    vectors.fill(FarPointer{0, 0});
    vectors[9] = biosKeyboardHandler;
    codeTable.fill(nullptr);
    keyboardBuffer.clear();
    keyboardData = 0;
    irq1InService = false;
    delivering = false;
    interruptFlag = true;
    taken = 0;
}

FarPointer codeAddress(InterruptHandler handler) {
    std::lock_guard guard(lock);
    std::size_t slot = 0;
    while (slot < codeEntries && codeTable[slot] != nullptr && codeTable[slot] != handler) {
        ++slot;
    }
    if (slot == codeEntries) {
        return FarPointer{0, 0};
    }
    codeTable[slot] = handler;
    return FarPointer{programCodeBase + static_cast<std::uint32_t>(slot) * 0x100,
                      programCodeSelector};
}

FarPointer readVector(std::uint8_t number) {
    std::lock_guard guard(lock);
    return vectors[number];
}

void writeVector(std::uint8_t number, FarPointer address) {
    std::lock_guard guard(lock);
    vectors[number] = address;
}

void keyboardSend(std::uint8_t scanByte) {
    {
        std::lock_guard guard(lock);
        if (keyboardBuffer.size() < keyboardBufferLimit) {
            keyboardBuffer.push_back(scanByte);
        }
    }
    deliverPending();
}

int keyboardBytesWaiting() {
    std::lock_guard guard(lock);
    return static_cast<int>(keyboardBuffer.size());
}

std::uint8_t keyboardDataRead() {
    std::lock_guard guard(lock);
    return keyboardData;
}

void disableInterrupts() {
    std::lock_guard guard(lock);
    interruptFlag = false;
}

void enableInterrupts() {
    std::lock_guard guard(lock);
    interruptFlag = true;
}

void endOfInterrupt() {
    std::lock_guard guard(lock);
    irq1InService = false;
}

std::uint32_t interruptsTaken() {
    if (frontEnd().cpuEvent != nullptr) {
        frontEnd().cpuEvent(CpuEvent::poll, 0);
    }
    std::lock_guard guard(lock);
    return taken;
}

void haltUntilInterrupt(std::uint32_t seen) {
    if (frontEnd().cpuEvent != nullptr) {
        for (;;) {
            {
                std::lock_guard guard(lock);
                if (taken != seen) {
                    return;
                }
            }
            frontEnd().cpuEvent(CpuEvent::halt, 0);
        }
    }
    std::unique_lock guard(lock);
    interruptTaken.wait(guard, [seen] { return taken != seen; });
}

} // namespace pc
