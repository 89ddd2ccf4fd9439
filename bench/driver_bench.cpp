// driver_bench.cpp -- start-up time to the main loop, and the CPU an idle main loop uses
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/driver.h"
#include "host/scripted/scripted_front_end.h"
#include "pc/bios/bios_data_area.h"
#include "pc/devices/interrupts.h"
#include "pc/front_end.h"
#include "support/temp_dir.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// From main() to the first halt of the idle loop: configuration, the 2 MiB field, the palette,
// the mode switch and the echo file.
void StartUpToMainLoop(benchmark::State &state) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        host::scripted::runProgram({"STONE.TGA"},
                                   {{host::scripted::Trigger::halt, 1, {}, [&] {
                                         seconds = std::chrono::duration<double>(
                                                       std::chrono::steady_clock::now() - start)
                                                       .count();
                                     }}});
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(StartUpToMainLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The live machine (no scripted host) left idle for five seconds: the loop must wait for an
// interrupt rather than poll. Reports the process's CPU seconds over those five seconds.
void IdleMainLoopCpu(benchmark::State &state) {
    testsupport::TempDir dir;
    testsupport::writeScene();
    for (auto _ : state) {
        host::scripted::resetSystemState();
        pc::attachFrontEnd(pc::FrontEnd{});
        pc::powerOn();
        pc::holdTickCount(1);
        char name[] = "quelbor";
        char output[] = "STONE.TGA";
        char *argv[] = {name, output, nullptr};
        std::thread system([&] { app::main(2, argv); });
        // The echo file is the last step of start-up.
        while (!std::filesystem::exists("STONE.ERR")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double before = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double used = cpuSeconds() - before;
        pc::keyboardSend(0x01); // Esc ends the run
        pc::keyboardSend(0x81);
        system.join();
        state.counters["cpu_seconds_per_5s_idle"] = used;
    }
}
BENCHMARK(IdleMainLoopCpu)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
