// keyboard_decoder_test.cpp -- byte streams through interrupt 9 into the held-key slots and flags
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/keyboard_harness.h"
#include "machine/display.h"
#include "pc/devices/timer.h"

namespace {

using keytest::Snapshot;
using Bytes = std::vector<std::uint8_t>;

// Packs the five fields into one line, so a failed comparison prints the whole state on both
// sides. The byte fields are promoted to int when passed, which is why plain %u and %02X fit.
std::string describe(const Snapshot &s) {
    char text[96];
    std::snprintf(text, sizeof text, "prefix %u occupancy %u slotA %02X slotB %02X modifiers %u",
                  s.prefixState, s.slotOccupancy, s.slotA, s.slotB, s.modifierBits);
    return text;
}

// Each test starts from zeroed records with the handler on interrupt 9. Detaching afterwards puts
// an empty front end in place, so the throwing exit callback does not outlive the test.
class Decoder : public ::testing::Test {
  protected:
    void SetUp() override { keytest::installHandler(); }
    void TearDown() override { keytest::detach(); }
};

// A key sent after E0 is stored as its make code plus 0x80, so E0 48 appears as C8 while a plain
// 48 stays 48. Occupancy counts slotA as 1 and slotB as 2. The modifier bits are 1 for Ctrl, 2 for
// Alt and 4 for Delete.
struct StreamCase {
    const char *name;
    Bytes bytes;
    Snapshot after; // prefix, occupancy, slotA, slotB, modifiers
};

TEST_F(Decoder, StreamsLeaveTheSlotsAndBitsOfTheTable) {
    // Two rules explain the less obvious rows. A code already present in either slot is dropped
    // before a free slot is looked for, even if the slot holding it is free: after 44 1C C4 the
    // repeated 1C stays in slotB and slotA remains empty. The modifier bits are kept apart from
    // the slots, so a third key that finds no room still sets and clears its bit.
    const StreamCase cases[] = {
        {"F10 down", {0x44}, {0, 1, 0x44, 0, 0}},
        {"F10 down and up", {0x44, 0xC4}, {0, 0, 0, 0, 0}},
        {"typematic repeats take one slot", {0x44, 0x44, 0x44, 0x44}, {0, 1, 0x44, 0, 0}},
        {"grey Up", {0xE0, 0x48}, {0, 1, 0xC8, 0, 0}},
        {"keypad Up is another key", {0x48}, {0, 1, 0x48, 0, 0}},
        {"keypad Enter is not Enter", {0xE0, 0x1C}, {0, 1, 0x9C, 0, 0}},
        {"left Ctrl then grey Up", {0x1D, 0xE0, 0x48}, {0, 3, 0x1D, 0xC8, 1}},
        {"left Ctrl released: slotB stays", {0x1D, 0xE0, 0x48, 0x9D}, {0, 2, 0, 0xC8, 0}},
        {"next key after that goes to slotA",
         {0x1D, 0xE0, 0x48, 0x9D, 0x44},
         {0, 3, 0x44, 0xC8, 0}},
        {"third key dropped, bits still follow", {0x44, 0x1C, 0x1D}, {0, 3, 0x44, 0x1C, 1}},
        {"dropped key's release changes no slot", {0x44, 0x1C, 0x1D, 0x9D}, {0, 3, 0x44, 0x1C, 0}},
        {"third key fills a freed slot on its next repeat",
         {0x44, 0x1C, 0x01, 0xC4, 0x01},
         {0, 3, 0x01, 0x1C, 0}},
        {"a repeat of the key in slotB is dropped when slotA is free",
         {0x44, 0x1C, 0xC4, 0x1C},
         {0, 2, 0, 0x1C, 0}},
        {"Num Lock fake shift around grey Up", {0xE0, 0x2A, 0xE0, 0x48}, {0, 1, 0xC8, 0, 0}},
        {"and its break frees it",
         {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA},
         {0, 0, 0, 0, 0}},
        {"after E0 2A one byte is dropped, the next follows E0",
         {0xE0, 0x2A, 0x1C, 0x48},
         {0, 1, 0xC8, 0, 0}},
        {"after E0 2A, whatever comes: state 2 then 1", {0xE0, 0x2A}, {2, 0, 0, 0, 0}},
        {"E0 2A and a dropped byte leave state 1", {0xE0, 0x2A, 0x44}, {1, 0, 0, 0, 0}},
        {"E0 AA and E0 C6 are no keys", {0x44, 0xE0, 0xAA, 0xE0, 0xC6}, {0, 1, 0x44, 0, 0}},
        {"E0 then a release byte releases that code", {0xE0, 0x60, 0xE0, 0xE0}, {0, 0, 0, 0, 0}},
        {"E0 E0 takes the second as a release, the next byte is plain",
         {0xE0, 0xE0, 0x48},
         {0, 1, 0x48, 0, 0}},
        {"right Ctrl sets the Ctrl bit", {0xE0, 0x1D}, {0, 1, 0x9D, 0, 1}},
        {"right Alt sets the Alt bit", {0xE0, 0x38}, {0, 1, 0xB8, 0, 2}},
        {"grey Delete sets the Delete bit", {0xE0, 0x53}, {0, 1, 0xD3, 0, 4}},
        {"keypad Delete sets the Delete bit", {0x53}, {0, 1, 0x53, 0, 4}},
        {"left Ctrl held, right Ctrl down and up: bit clear",
         {0x1D, 0xE0, 0x1D, 0xE0, 0x9D},
         {0, 1, 0x1D, 0, 0}},
        {"left Alt held, right Alt up: bit clear", {0x38, 0xE0, 0xB8}, {0, 1, 0x38, 0, 0}},
        {"Ctrl and Alt down, no Delete", {0x1D, 0x38}, {0, 3, 0x1D, 0x38, 3}},
        {"Pause: stored and freed at once",
         {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
         {0, 0, 0xC6, 0, 0}},
        {"Pause with left Ctrl held: its 1D and 9D change no bit",
         {0x1D, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5},
         {0, 1, 0x1D, 0xC6, 1}},
        {"Ctrl+Break: E0 46 stores, E0 C6 is ignored",
         {0x1D, 0xE0, 0x46, 0xE0, 0xC6},
         {0, 1, 0x1D, 0xC6, 1}},
        {"a key after Pause takes slotA over",
         {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x44},
         {0, 1, 0x44, 0, 0}},
        {"Pause again while its code sits in a free slotB is dropped",
         {0x44, 0xE0, 0x46, 0xE0, 0xC6, 0xC4, 0xE0, 0x46, 0xE0, 0xC6},
         {0, 0, 0, 0xC6, 0}},
        {"Pause in slotA, a key over it, then Break into slotB",
         {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x44, 0xE0, 0x46, 0xE0, 0xC6},
         {0, 1, 0x44, 0xC6, 0}},
    };
    for (const StreamCase &c : cases) {
        // Reinstalling zeroes the slots and the prefix state, so a row cannot pass or fail because
        // of what the row before it left behind.
        keytest::installHandler();
        // No row here has Ctrl, Alt and Delete down together, so an exit means the decoding went
        // wrong and the snapshot would be of a stopped stream.
        ASSERT_FALSE(keytest::sendBytes(c.bytes)) << c.name;
        EXPECT_EQ(describe(keytest::snapshot()), describe(c.after)) << c.name;
    }
}

// The bytes go in singly because the states between them are what is tested: E1 gives 4, then each
// expected byte moves one state on, and C5 brings the decoder back to 0.
TEST_F(Decoder, PauseSequenceWalksStatesFourToEight) {
    const Bytes pause = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
    const std::uint8_t states[] = {4, 5, 6, 7, 8, 0};
    // Raised beforehand so that its clearing is visible: it must survive E1 and drop on the second
    // byte, when C6 enters slotA.
    input::LoopFlags.previewPending = 1;
    for (std::size_t i = 0; i < pause.size(); ++i) {
        keytest::sendBytes({pause[i]});
        EXPECT_EQ(input::KeyState.prefixState, states[i]) << "after byte " << i + 1;
        // The key is stored from the second byte on, and its slot freed on the same interrupt.
        EXPECT_EQ(input::KeyState.slotA, i >= 1 ? 0xC6 : 0) << "after byte " << i + 1;
        EXPECT_EQ(input::LoopFlags.previewPending, i >= 1 ? 0 : 1) << "after byte " << i + 1;
        // The code stays in slotA while its occupancy bit is clear, so the next key can overwrite
        // it.
        EXPECT_EQ(input::KeyState.slotOccupancy, 0);
        // The 1D and 9D inside the sequence are also left Ctrl's make and break codes; here they
        // must not reach the Ctrl bit.
        EXPECT_EQ(input::KeyState.modifierBits, 0);
    }
}

// Previews are cancelled by the C6 code itself, whether or not its slot is held. Here C8 fills
// slotA, so C6 lands in slotB and remains there after being freed.
TEST_F(Decoder, PauseCodeLeftInASlotCancelsPreviewsUntilAKeyTakesTheSlot) {
    keytest::sendBytes({0xE0, 0x48, 0xE0, 0x46, 0xE0, 0xC6}); // grey Up held, Ctrl+Break
    EXPECT_EQ(input::KeyState.slotB, 0xC6);
    EXPECT_EQ(input::KeyState.slotOccupancy, 1);
    input::LoopFlags.previewPending = 1;
    // The repeat changes no slot, yet its interrupt still finds C6 in slotB and clears the flag.
    keytest::sendBytes({0xE0, 0x48}); // Up's typematic repeat: another interrupt
    EXPECT_EQ(input::LoopFlags.previewPending, 0);
    keytest::sendBytes({0x44}); // F10 takes slotB over
    // Set after F10's interrupt, so the check below concerns just the repeat that follows, with 44
    // now where C6 was.
    input::LoopFlags.previewPending = 1;
    keytest::sendBytes({0xE0, 0x48});
    EXPECT_EQ(input::LoopFlags.previewPending, 1);
}

// The quit request depends on which slot Esc occupies, not on Esc being down. With F10 in slotA,
// Esc goes to slotB and requests nothing.
TEST_F(Decoder, EscEndsOnlyFromSlotA) {
    keytest::sendBytes({0x44, 0x01});
    EXPECT_EQ(input::KeyState.slotB, 0x01);
    EXPECT_EQ(input::LoopFlags.quitRequested, 0);
    keytest::sendBytes({0xC4, 0x01, 0x01}); // F10 up; Esc repeats but stays in slotB
    EXPECT_EQ(input::KeyState.slotA, 0);
    EXPECT_EQ(input::KeyState.slotB, 0x01);
    EXPECT_EQ(input::LoopFlags.quitRequested, 0);
    // Releasing Esc removes its code from slotB, so the next press is no longer a duplicate and
    // takes slotA, the first free slot.
    keytest::sendBytes({0x81, 0x01});
    EXPECT_EQ(input::KeyState.slotA, 0x01);
    EXPECT_EQ(input::LoopFlags.quitRequested, 1);
    keytest::sendBytes({0x81}); // the request outlives the key
    EXPECT_EQ(input::LoopFlags.quitRequested, 1);
}

// The decoder's states are 0, 1, 2 and 4 to 8. The values tried are the gap at 3, the first one
// past the end, and two far outside; they are written directly into the record.
TEST_F(Decoder, ValuesOutsideTheStateListActAsNoPrefix) {
    for (const std::uint8_t bad : {3, 9, 0x7F, 0xFF}) {
        keytest::installHandler();
        input::KeyState.prefixState = bad;
        keytest::sendBytes({0x44});
        EXPECT_EQ(input::KeyState.slotA, 0x44) << int(bad);
        EXPECT_EQ(input::KeyState.prefixState, 0) << int(bad);
        // Planted again because the F10 byte reset the state to 0. E0 must then start a prefix
        // just as it does from 0.
        input::KeyState.prefixState = bad;
        keytest::sendBytes({0xE0});
        EXPECT_EQ(input::KeyState.prefixState, 1) << int(bad);
    }
}

TEST_F(Decoder, EveryByteIsAcknowledgedAndInterruptsComeBack) {
    // The PIC delivers the next byte only after the end of interrupt: a missed one strands the
    // rest in the controller's buffer.
    const Bytes stream = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0xE0, 0x2A, 0xE0, 0x48,
                          0xE0, 0xC8, 0xE0, 0xAA, 0x44, 0xC4, 0xE0, 0xC6, 0x80, 0xFF};
    keytest::sendBytes(stream);
    EXPECT_EQ(pc::keyboardBytesWaiting(), 0);
    // One interrupt per byte, 20 in total, including prefixes, the byte dropped after E0 2A and
    // releases of keys that were not down.
    EXPECT_EQ(machine::interruptsTaken(), stream.size());
}

struct ExitCase {
    const char *name;
    Bytes bytes;
};

TEST_F(Decoder, CtrlAltDeleteEitherSideEitherDeleteExitsFromTheHandler) {
    // Any order works, since the exit depends on the bits reaching 1 + 2 + 4 = 7. In the last row
    // 44 and 1C fill both slots, so the three keys are not stored, but their bits still add up.
    const ExitCase cases[] = {
        {"left Ctrl, left Alt, keypad Delete", {0x1D, 0x38, 0x53}},
        {"left Ctrl, left Alt, grey Delete", {0x1D, 0x38, 0xE0, 0x53}},
        {"right Ctrl, right Alt, grey Delete", {0xE0, 0x1D, 0xE0, 0x38, 0xE0, 0x53}},
        {"right Ctrl, left Alt, keypad Delete", {0xE0, 0x1D, 0x38, 0x53}},
        {"left Ctrl, right Alt, grey Delete with fake shift",
         {0x1D, 0xE0, 0x38, 0xE0, 0x2A, 0xE0, 0x53}},
        {"Delete first, then Alt, then Ctrl", {0x53, 0x38, 0x1D}},
        {"all three with both slots full before", {0x44, 0x1C, 0x1D, 0x38, 0x53}},
    };
    for (const ExitCase &c : cases) {
        keytest::installHandler();
        const auto saved = input::savedKeyboardVector;
        // Graphics mode and a sounding tone give the exit something to undo; without them the
        // speaker and display checks below would prove little.
        machine::enterGraphicsMode();
        machine::toneOn(200);
        ASSERT_TRUE(keytest::sendBytes(c.bytes)) << c.name;
        EXPECT_EQ(machine::getInterruptVector(9), saved) << c.name;
        // The low two bits of port B gate the timer channel and pass its output to the speaker;
        // with both clear it is silent.
        EXPECT_EQ(pc::speakerState().portB & 0x03, 0) << c.name;
        // Must be an ASSERT, because calling back() on an empty vector is undefined.
        ASSERT_FALSE(keytest::videoModes.empty()) << c.name << ": display not put back";
        EXPECT_NE(keytest::videoModes.back(), 0x101) << c.name;
    }
}

TEST_F(Decoder, NoExitWithoutAllThreeDown) {
    // The rows end with modifier bits 6, 6, 6, 3 and 6. In the second, both Ctrl keys share one
    // bit, so releasing the right one clears it while the left is still down, and Alt and Delete
    // add up to 6.
    const ExitCase cases[] = {
        {"Ctrl released before Delete", {0x1D, 0x38, 0x9D, 0x53}},
        {"right Ctrl up clears left Ctrl's bit", {0x1D, 0xE0, 0x1D, 0xE0, 0x9D, 0x38, 0x53}},
        {"Pause's 1D is no Ctrl", {0x38, 0x53, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
        {"fake shift's dropped byte is no Delete", {0x1D, 0x38, 0xE0, 0x2A, 0x53}},
        {"Shift, Alt, Delete", {0x2A, 0x38, 0x53}},
    };
    for (const ExitCase &c : cases) {
        keytest::installHandler();
        EXPECT_FALSE(keytest::sendBytes(c.bytes)) << c.name;
        EXPECT_NE(input::KeyState.modifierBits, 7) << c.name;
    }
}

} // namespace
