// machine_services_test.cpp -- the machine services as the ports, DOS and BIOS see them
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "pc/bios/bios_data_area.h"
#include "pc/bios/clock.h"
#include "pc/devices/interrupts.h"
#include "pc/devices/io_ports.h"
#include "pc/devices/timer.h"
#include "pc/front_end.h"

namespace {

using pc::PortAccess;

// Exercises the machine services for sound, interrupts, waiting, clocks and program end, and
// checks them by their effect on the emulated ports, BIOS and DOS. Tests that need exact port
// order record a trace; interrupt tests install a handler on vector 9 and push bytes through
// pc::keyboardSend. Such a handler has to read the keyboard port and send an end of interrupt, or
// later bytes stay queued. The fixture powers the machine on before each test but has no
// tear-down, so tests that attach a front end or a clean-up remove it themselves.
class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::attachFrontEnd(pc::FrontEnd{});
        pc::powerOn();
    }
};

// Takes a plain function pointer, so only lambdas without captures fit. A test that needs a local
// variable starts and stops the trace itself.
std::vector<PortAccess> traceOf(void (*action)()) {
    pc::startPortTrace();
    action();
    return pc::stopPortTrace();
}

TEST_F(MachineTest, ToneOnFromSilenceSetsGateThenControlWordThenDivisor) {
    pc::outPort(0x61, 0x30); // other bits of port B must survive
    const auto trace = traceOf([] { machine::toneOn(200); });
    // The read of 0x30 becomes a write of 0x33, which keeps the upper bits and sets both gate
    // bits. The divisor is 1193180 / 200 = 5965 after truncation, or 0x174D, sent as 0x4D and then
    // 0x17, because control word 0xB6 makes the timer expect the low byte first.
    const std::vector<PortAccess> expected = {{0x61, 0x30, false},
                                              {0x61, 0x33, true},
                                              {0x43, 0xB6, true},
                                              {0x42, 5965 & 0xFF, true},
                                              {0x42, 5965 >> 8, true}};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(pc::speakerState().divisor, 5965);
}

TEST_F(MachineTest, ToneOnWhileAGateBitIsSetOnlyReloadsTheDivisor) {
    // Either gate bit alone counts as a tone already sounding, hence the cases 0x01 and 0x02
    // beside 0x03.
    for (const std::uint8_t gate : {0x01, 0x02, 0x03}) {
        pc::outPort(0x61, gate);
        const auto trace = traceOf([] { machine::toneOn(1000); });
        // Neither port 0x61 nor the control port 0x43 is written. The divisor 1193 is 0x04A9, so
        // 0xA9 goes out before 0x04.
        const std::vector<PortAccess> expected = {
            {0x61, gate, false}, {0x42, 1193 & 0xFF, true}, {0x42, 1193 >> 8, true}};
        EXPECT_EQ(trace, expected) << "gate bits " << int{gate};
    }
}

TEST_F(MachineTest, ToneOnAt18HzOrBelowTouchesNoPort) {
    // At 18 Hz the divisor would be 66287, too large for 16 bits, and 0 Hz would divide by zero.
    for (const std::uint32_t hz : {0u, 1u, 18u}) {
        const std::uint32_t frequency = hz;
        pc::startPortTrace();
        machine::toneOn(frequency);
        EXPECT_TRUE(pc::stopPortTrace().empty()) << hz << " Hz";
    }
    // 19 Hz is the lowest whose divisor fits 16 bits: 1193180 / 19 = 62798, truncated.
    machine::toneOn(19);
    EXPECT_EQ(pc::speakerState().divisor, 62798);
}

TEST_F(MachineTest, ToneOffClearsOnlyTheTwoGateBits) {
    pc::outPort(0x61, 0xFF);
    machine::toneOff();
    EXPECT_EQ(pc::inPort(0x61), 0xFC);
}

TEST_F(MachineTest, InterruptVectorsRoundTripThroughDos) {
    const machine::FarPointer bios = machine::getInterruptVector(9);
    EXPECT_EQ(bios, pc::biosKeyboardHandler);
    // Static because the handler is a lambda without captures; it is set to zero again below,
    // since a static outlives one run of the test.
    static std::atomic<int> calls{0};
    calls = 0;
    machine::setInterruptVector(9, [] {
        (void)machine::readKeyboardPort();
        ++calls;
        machine::sendEndOfInterrupt();
    });
    EXPECT_NE(machine::getInterruptVector(9), bios);
    pc::keyboardSend(0x1C);
    // The count is checked straight after the send, so the handler has to have run before
    // keyboardSend returned.
    EXPECT_EQ(calls, 1);
    // The value returned by getInterruptVector can be put back as it is, which is how a program
    // restores the handler it replaced.
    machine::setInterruptVector(9, bios);
    EXPECT_EQ(machine::getInterruptVector(9), bios);
    pc::keyboardSend(0x9C); // the BIOS handler takes it now
    EXPECT_EQ(calls, 1);
}

TEST_F(MachineTest, Irq1WaitsForTheEndOfInterrupt) {
    // A handler that does not acknowledge holds back every later byte, as an 8259 would.
    static std::vector<std::uint8_t> seen;
    static bool acknowledge = false;
    seen.clear();
    acknowledge = false;
    machine::setInterruptVector(9, [] {
        seen.push_back(machine::readKeyboardPort());
        if (acknowledge) {
            machine::sendEndOfInterrupt();
        }
    });
    pc::keyboardSend(0x10);
    pc::keyboardSend(0x11);
    pc::keyboardSend(0x12);
    // 0x10 was delivered but never acknowledged, so 0x11 and 0x12 wait in the queue, which makes
    // two.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x10}));
    EXPECT_EQ(pc::keyboardBytesWaiting(), 2);
    // Must be set before the next send; otherwise the handler would take one more byte and block
    // the rest again.
    acknowledge = true;
    // Sent from outside the handler, this closes the interrupt still open for 0x10.
    machine::sendEndOfInterrupt();
    pc::keyboardSend(0x13); // the next IRQ carries the bytes in the order they were sent
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x10, 0x11, 0x12, 0x13}));
}

TEST_F(MachineTest, HandlersFromSeveralThreadsNeverOverlap) {
    static std::atomic<int> inside{0};
    static std::atomic<int> overlaps{0};
    static std::atomic<int> calls{0};
    inside = overlaps = calls = 0;
    machine::setInterruptVector(9, [] {
        // The counter goes up on entry and down before leaving, so a value above 1 means that two
        // handlers were inside at the same time.
        if (++inside > 1) {
            ++overlaps;
        }
        (void)machine::readKeyboardPort();
        // Has to come before the end of interrupt. Once that is sent the next handler may start,
        // and a late decrement would be counted as an overlap.
        --inside;
        ++calls;
        machine::sendEndOfInterrupt();
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                pc::keyboardSend(0x20);
                // Holds a sender back while more than 32 bytes wait, so that four threads do not
                // outrun the handler and overfill the queue.
                while (pc::keyboardBytesWaiting() > 32) {
                    std::this_thread::yield();
                }
            }
        });
    }
    for (auto &s : senders) {
        s.join();
    }
    pc::keyboardSend(0x21); // flushes anything left waiting
    EXPECT_EQ(overlaps, 0);
    // Four threads send 2000 bytes each and the flush adds one, so 8001 calls mean that no byte
    // was lost or delivered twice.
    EXPECT_EQ(calls, 8001);
    EXPECT_EQ(machine::interruptsTaken(), 8001u);
}

TEST_F(MachineTest, WaitForInterruptReturnsOnTheNextInterruptOrAtOnce) {
    machine::setInterruptVector(9, [] {
        (void)machine::readKeyboardPort();
        machine::sendEndOfInterrupt();
    });
    // The count is read before the interrupt is sent. The wait compares against it, so an
    // interrupt arriving between the reading and the wait is not missed.
    const std::uint32_t before = machine::interruptsTaken();
    pc::keyboardSend(0x01);
    machine::waitForInterrupt(before); // one came since: no wait

    const std::uint32_t now = machine::interruptsTaken();
    std::thread host([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pc::keyboardSend(0x81);
    });
    const auto start = std::chrono::steady_clock::now();
    machine::waitForInterrupt(now);
    // The bound is below the 30 ms of the sleep because the thread may have begun sleeping before
    // start was read.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    host.join();
}

TEST_F(MachineTest, AWaitWithADeadlineEndsAtItOrAtTheNextInterrupt) {
    machine::setInterruptVector(9, [] {
        (void)machine::readKeyboardPort();
        machine::sendEndOfInterrupt();
    });
    // No interrupt: the wait lasts until DOS's clock reaches the deadline.
    std::uint32_t seen = machine::interruptsTaken();
    std::uint64_t start = machine::readClockMs();
    // The deadline is an absolute time on the clock of readClockMs, not a duration.
    machine::waitForInterrupt(seen, start + 40);
    EXPECT_GE(machine::readClockMs(), start + 40);
    // A deadline already passed returns at once, and an interrupt ends the wait long before it.
    machine::waitForInterrupt(seen, start);
    std::thread host([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pc::keyboardSend(0x81);
    });
    start = machine::readClockMs();
    machine::waitForInterrupt(seen, start + 60000);
    // With a deadline a full minute away, the changed count shows that the interrupt ended the
    // wait.
    EXPECT_NE(machine::interruptsTaken(), seen);
    host.join();

    // A held clock reads what the host holds.
    pc::holdClock(123456);
    EXPECT_EQ(machine::readClockMs(), 123456u);
    pc::resetClock();
    EXPECT_LT(machine::readClockMs(), 1000u);
}

TEST_F(MachineTest, DelayWaitsOnTheMonotonicClock) {
    const auto start = std::chrono::steady_clock::now();
    machine::delayMs(10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));

    // A wait of 0 returns at once: it never reaches the clock (a scripted host would see it).
    static int waits = 0;
    waits = 0;
    // Counts only delay events, so other CPU events the host may hear of do not disturb the
    // result.
    pc::attachFrontEnd(pc::FrontEnd{.cpuEvent = [](pc::CpuEvent event, std::uint32_t) {
        waits += event == pc::CpuEvent::delay ? 1 : 0;
    }});
    machine::delayMs(0);
    EXPECT_EQ(waits, 0);
    machine::delayMs(1);
    EXPECT_EQ(waits, 1);
    pc::attachFrontEnd(pc::FrontEnd{});
}

TEST_F(MachineTest, TickCountIsTheBiosDataAreaDword) {
    pc::holdTickCount(0x12345678);
    EXPECT_EQ(machine::readTickCount(), 0x12345678u);
    EXPECT_EQ(pc::readLinear32(0x46C), 0x12345678u);
    // Memory from 0x46C holds 78 56 34 12. Reading one byte further on gives 56 34 12 and then the
    // byte at 0x470, which has to be zero.
    EXPECT_EQ(pc::readLinear32(0x46D), 0x00123456u); // little-endian bytes in low memory
    pc::releaseTickCount();
    EXPECT_LT(machine::readTickCount(), pc::ticksPerDay);
}

TEST_F(MachineTest, ExitRunsTheCleanUpThenEndsThroughDos) {
    struct Ended {
        int status;
    };
    static bool cleanedUp = false;
    cleanedUp = false;
    machine::atProgramEnd([] { cleanedUp = true; });
    // The hook throws so that control leaves machine::exit without ending the test process; the
    // exception carries the status to the catch below.
    pc::attachFrontEnd(pc::FrontEnd{.terminate = [](int status) { throw Ended{status}; }});
    try {
        machine::exit(3);
        FAIL() << "exit came back";
    } catch (const Ended &ended) {
        EXPECT_EQ(ended.status, 3);
    }
    EXPECT_TRUE(cleanedUp);
    // Takes the clean-up out again, so that it does not stay registered for whatever runs next.
    machine::atProgramEnd(nullptr);
    pc::attachFrontEnd(pc::FrontEnd{});
}

TEST(BiosTicks, TicksSinceMidnightFollowTheBiosRate) {
    EXPECT_EQ(pc::ticksForMilliseconds(0), 0u);
    // Fractions of a tick are dropped: 18.2065 becomes 18, and an hour's 65543.3 becomes 65543.
    EXPECT_EQ(pc::ticksForMilliseconds(1000), 18u); // 18.2065 a second
    EXPECT_EQ(pc::ticksForMilliseconds(3'600'000), 65543u);
    // The last millisecond of the day still belongs to the last tick, and one millisecond later
    // the count wraps to zero.
    EXPECT_EQ(pc::ticksForMilliseconds(86'399'999), pc::ticksPerDay - 1);
    EXPECT_EQ(pc::ticksForMilliseconds(86'400'000), 0u); // midnight starts the count again
}

} // namespace
