/*
 * Holds one constant row per register command, in the order of cmd::Id, and hands a row out by its
 * id. The exchange reads the row's echo and reply waits, reply shape, attempt rule, purge policy
 * and pause without knowing the command. Some commands share a code and differ only in frame
 * length and waits, such as AnswerOnPLU with a 26-byte frame and a 200 ms echo wait beside
 * AnswerOnPLUMK with 27 bytes and 500 ms.
 */
#include "CommandTable.h"

#include <array>

namespace {

using R = TReplyKind;
using Try = TAttemptRule;
// Abort/Clear fill PurgeAbort and Each/Once fill PurgeEachAttempt. Abort and Each are both true,
// so swapping those two columns in a row still compiles and silently changes the purge.
constexpr bool Abort = true, Clear = false, Each = true, Once = false;

// Indexed by cmd::Id.
constexpr std::array<TCommandSpec, cmd::Count> kCommands = {{
    //  name                     code  frame ack  reply     verified ms    attempts   abort  each   pause fromM  min
    {"ReadOZU",                  0x06, 6,    150, R::Sized, true,    300,  Try::Link,  Abort, Once,  10,   false, 0},
    {"LockRegister",             0x0A, 4,    150, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"UnlockRegister",           0x0A, 4,    150, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"ReturnPLU",                0x0B, 15,   200, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"GetKKMStatus",             0x0E, 3,    200, R::Open,  false,   200,  Try::One,   Clear, Once,  0,    false, 0},
    {"SanctionOfWork",           0x0F, 3,    250, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"AnswerOnPLU",              0x10, 26,   200, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"AnswerOnPLUMK",            0x10, 27,   500, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"TransitPLU",               0x11, 3,    150, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"TransitPLUWithKey",        0x11, 4,    150, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"TransitPLUWithKeyPair",    0x11, 5,    150, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"SetLinkMode",              0x12, 4,    150, R::None,  false,   0,    Try::Link,  Abort, Each,  10,   false, 0},
    {"AnswerOnPLUQTY",           0x13, 31,   200, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"AnswerOnPLUQTYMK",         0x13, 33,   500, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"ReadPZU",                  0x14, 6,    150, R::Sized, true,    300,  Try::Three, Abort, Once,  10,   true,  0},
    {"ReadClock",                0x15, 5,    150, R::Sized, true,    300,  Try::Link,  Abort, Once,  10,   false, 0},
    {"ReadRPZU",                 0x16, 6,    150, R::Sized, true,    300,  Try::Link,  Abort, Once,  10,   false, 0},
    {"CloseCreditCheck",         0x19, 3,    150, R::Three, true,    150,  Try::Link,  Abort, Each,  10,   false, 3},
    {"CloseCreditCheckMK",       0x19, 28,   250, R::Three, true,    250,  Try::Link,  Abort, Each,  10,   false, 3},
    {"SendDiscount",             0x20, 5,    200, R::Three, false,   200,  Try::Link,  Clear, Each,  0,    false, 3},
    {"SendTitleBottom",          0x21, 0,    200, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"SendTitleBottomMK",        0x21, 0,    200, R::None,  false,   0,    Try::Link,  Clear, Each,  0,    false, 0},
    {"Print",                    0xA1, 0,    500, R::Three, false,   3000, Try::One,   Abort, Once,  0,    false, 1},
}};

}  // namespace

// The enum value is the index as is, so a new command's row must sit at the same position as its
// id. For example, GetKKMStatus is id 4 and row 4: code 0x0E with an open reply.
const TCommandSpec& Command(cmd::Id id) { return kCommands[static_cast<std::size_t>(id)]; }
