// The function codes of plugMain, each with its contract line, and the values
// every answer is made of. kFunctionContracts is the one place that says, per
// code, what the input is, who answers, what the answer is, what the code
// answers when it cannot, and what a host asks it for. The dispatcher routes
// by it and takes its failure answers from it; the fuzz host and fxhost
// validate derive their requests and expectations from it. The dispatch tests
// keep their own literal values, so a wrong line here is caught there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvx {

// Result codes, in the low 32 bits of an answer.
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kFailure = 0xFFFFFFFFu;
// The answer of a code that answers an address and has none.
constexpr uint64_t kNullAnswer = 0;

// Parameter type codes.
enum ParameterType : int32_t {
  kTypeBoolean = 0,
  kTypeStandard = 10,
  kTypeOption = 11,
  kTypeFile = 14,
  kTypeText = 100,
};

constexpr bool IsTextValued(int32_t type) { return type == kTypeText || type == kTypeFile; }

// Every code plugMain handles; any other code is answered with kFailure and
// changes nothing. What each one does: its line in kFunctionContracts.
enum FunctionCode : uint32_t {
  kGetIdentity = 0,
  kDeinitialise = 2,
  kGetParameterCount = 4,
  kGetParameterName = 5,
  kGetParameterDefault = 6,
  kGetParameterDisplay = 7,
  kSetParameter = 8,
  kGetParameter = 9,
  kGetCapability = 10,
  kGetDetails = 13,
  kGetParameterType = 15,
  kGetInputStatus = 16,
  kRenderFrame = 17,
  kCreateInstance = 18,
  kDestroyInstance = 19,
  kSetHostTime = 20,
  kConnect = 21,
  kDisconnect = 22,
  kResize = 23,
  kGetElementCount = 31,
  kGetParameterUsage = 32,
  kGetAuxiliaryText = 33,
  kInitialise = 34,
  kGetElementName = 35,
  kGetElementValue = 36,
  kSetElementValue = 37,
  kSetBeat = 38,
  kSetHostInfo = 39,
  kSetSampleRate = 40,
  kGetParameterRange = 41,
  kGetThumbnail = 42,
  kGetFileExtensionCount = 43,
  kGetFileExtension = 44,
  kGetParameterVisibility = 45,
  kCollectPendingEvents = 46,
  kGetSeparatorCount = 47,
  kGetSeparator = 48,
  // Switches capability 16 on for one instance, when the prototype reports
  // it; the code answers failure in every case, so a host learns the outcome
  // only from code 10. This effect reports no, so it changes nothing here.
  kEnableCapability16 = 49,
  kGetParameterGroup = 50,
  kGetParameterDisplayName = 51,
};

// Every code from here on is unhandled.
constexpr uint32_t kCodeLimit = 52;

// Capability numbers of code 10. A host asks them before it relies on what
// they stand for; the module only reports the registry's flags and counts.
enum Capability : uint32_t {
  // A yes/no feature flag the host checks by number; the registry's flag is
  // always set, so every plug-in on this framework says yes. fxhost info shows it.
  kCapability5 = 5,
  kCapabilityMinimumInputs = 10,  // the fewest input textures a frame needs
  kCapabilityMaximumInputs = 11,  // the most input textures a frame uses
  // A feature a host may switch on per instance with code 49, offered only
  // when the plug-in says yes here; this effect says no.
  kCapability16 = 16,
};

// What a code's 64-bit input is.
enum class Input : uint8_t {
  kNothing,            // ignored
  kParameterIndex,     // low 32 bits
  kCapabilityNumber,   // low 32 bits, a Capability
  kInputIndex,         // low 32 bits, which input texture
  kSampleRate,         // low 32 bits, signed
  kCapability16Value,  // low 32 bits, must be 16
  // From here on: the address of a host record (HostRecords.h). A null
  // address is refused with the code's failure answer, before anyone is asked.
  kViewport,
  kFrameRenderRequest,
  kParameterAssignment,
  kHostTime,  // a 64-bit float
  kIndexPair,
  kElementAssignment,
  kBeatInfo,
  kHostInfo,
  kRangeQuery,
  kThumbnailQuery,
  kPendingEventQuery,
  kTextCopyRequest,  // also refused when its buffer size is 0
};

constexpr bool IsRecord(Input input) { return input >= Input::kViewport; }

// Who answers a code.
enum class AnsweredBy : uint8_t {
  kNobody,      // an unhandled code
  kDescriptor,  // the registered descriptor's records
  kModule,      // module set-up and tear-down, instance creation
  kPrototype,   // the prototype's registry, made on first need, even when an instance is named
  kInstanceElsePrototype,  // the named live instance's registry; the prototype's when none is named
  kInstance,    // the named instance; a handle that is not live gets the failure answer
  kThumbnail,   // the registered thumbnail
};

// What a code answers when it can.
enum class Answer : uint8_t {
  kResultCode,       // 0 success, 0xFFFFFFFF failure, in the low 32 bits
  kNumber,           // a count, type, flag or list entry in the low 32 bits
  kFloatBits,        // a 32-bit float's bits in the low 32 bits
  kText,             // the address of a NUL-terminated text of the module's own
  kTextOrFloatBits,  // a text's address for a text-valued parameter, float bits otherwise
  kRecordAddress,    // the address of a record the module keeps for its life
  kHandle,           // a new instance's address: the handle of later requests
};

// Whether an unregistered parameter index, or a position beyond a parameter's
// list, also gets the failure answer (other codes answer those normally).
enum class Unregistered : uint8_t { kAnswered, kRefused };

struct FunctionContract {
  uint32_t code = 0;
  Input input = Input::kNothing;
  AnsweredBy answeredBy = AnsweredBy::kNobody;
  Answer answer = Answer::kResultCode;
  // The answer when the answerer is missing (no descriptor, no live instance,
  // no prototype), the input is refused, or, with Unregistered::kRefused, the
  // index is: 0xFFFFFFFF, or 0 (null) for the codes that say so.
  uint64_t failure = kFailure;
  Unregistered unregistered = Unregistered::kAnswered;
  const char* purpose = "not handled";  // what a host asks the code for
};

// clang-format off
inline constexpr FunctionContract kFunctionContracts[] = {
  {kGetIdentity, Input::kNothing, AnsweredBy::kDescriptor, Answer::kRecordAddress, kNullAnswer, Unregistered::kAnswered,
   "what the plug-in is (id, name, type), to list it and find it again"},
  {kDeinitialise, Input::kNothing, AnsweredBy::kModule, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "the host is done with the plug-in: the prototype goes"},
  {kGetParameterCount, Input::kNothing, AnsweredBy::kPrototype, Answer::kNumber, kFailure, Unregistered::kAnswered,
   "how many parameters to read definitions for"},
  {kGetParameterName, Input::kParameterIndex, AnsweredBy::kPrototype, Answer::kText, kNullAnswer, Unregistered::kRefused,
   "the label of a parameter's control"},
  {kGetParameterDefault, Input::kParameterIndex, AnsweredBy::kPrototype, Answer::kTextOrFloatBits, kFailure,
   Unregistered::kRefused, "a parameter's starting value, and the value a reset goes back to"},
  {kGetParameterDisplay, Input::kParameterIndex, AnsweredBy::kInstance, Answer::kText, kFailure, Unregistered::kAnswered,
   "an instance's value as at most 15 characters, shown beside the control"},
  {kSetParameter, Input::kParameterAssignment, AnsweredBy::kInstance, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "hand an instance a new value, numeric or text by the parameter's type"},
  {kGetParameter, Input::kParameterIndex, AnsweredBy::kInstance, Answer::kTextOrFloatBits, kFailure,
   Unregistered::kAnswered, "read an instance's value back, to show or save it"},
  {kGetCapability, Input::kCapabilityNumber, AnsweredBy::kPrototype, Answer::kNumber, kFailure, Unregistered::kAnswered,
   "what the plug-in supports (Capability), asked before relying on it"},
  {kGetDetails, Input::kNothing, AnsweredBy::kDescriptor, Answer::kRecordAddress, kNullAnswer, Unregistered::kAnswered,
   "versions, description and about text, for the host's information pane"},
  {kGetParameterType, Input::kParameterIndex, AnsweredBy::kPrototype, Answer::kNumber, kFailure, Unregistered::kRefused,
   "which control to draw, and whether codes 6, 8 and 9 carry text"},
  {kGetInputStatus, Input::kInputIndex, AnsweredBy::kInstance, Answer::kNumber, kFailure, Unregistered::kAnswered,
   "whether an instance uses an input texture, so the host can skip preparing it"},
  {kRenderFrame, Input::kFrameRenderRequest, AnsweredBy::kInstance, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "draw one frame into the host's framebuffer, once per frame per instance"},
  {kCreateInstance, Input::kViewport, AnsweredBy::kModule, Answer::kHandle, kFailure, Unregistered::kAnswered,
   "make an instance to render with, the host's GL context current"},
  {kDestroyInstance, Input::kNothing, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "end an instance and free its GL objects, the host's GL context current"},
  {kSetHostTime, Input::kHostTime, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "the host's clock in seconds, stored with the instance"},
  {kConnect, Input::kNothing, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "tell an instance it is about to render; a frame does it on its own otherwise"},
  {kDisconnect, Input::kNothing, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "tell an instance it will not render for a while"},
  {kResize, Input::kViewport, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "the host's viewport changed"},
  {kGetElementCount, Input::kParameterIndex, AnsweredBy::kInstanceElsePrototype, Answer::kNumber, kFailure,
   Unregistered::kRefused, "how many choices an option parameter offers"},
  {kGetParameterUsage, Input::kParameterIndex, AnsweredBy::kPrototype, Answer::kNumber, kFailure,
   Unregistered::kRefused, "a hint of what a parameter stands for (0: nothing special)"},
  {kGetAuxiliaryText, Input::kNothing, AnsweredBy::kPrototype, Answer::kText, kNullAnswer, Unregistered::kAnswered,
   "an extra plug-in text for the host to show; null when there is none"},
  {kInitialise, Input::kNothing, AnsweredBy::kModule, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "get the plug-in ready to answer definitions: makes the prototype"},
  {kGetElementName, Input::kIndexPair, AnsweredBy::kInstanceElsePrototype, Answer::kText, kNullAnswer,
   Unregistered::kRefused, "the label of one choice of an option parameter"},
  {kGetElementValue, Input::kIndexPair, AnsweredBy::kInstanceElsePrototype, Answer::kFloatBits, kFailure,
   Unregistered::kRefused, "the value code 8 sets to pick that choice"},
  {kSetElementValue, Input::kElementAssignment, AnsweredBy::kInstance, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "change the value behind one choice, for that instance only"},
  {kSetBeat, Input::kBeatInfo, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "the host's tempo and bar phase"},
  {kSetHostInfo, Input::kHostInfo, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "the host's name and version"},
  {kSetSampleRate, Input::kSampleRate, AnsweredBy::kInstance, Answer::kResultCode, kFailure, Unregistered::kAnswered,
   "the host's audio sample rate"},
  {kGetParameterRange, Input::kRangeQuery, AnsweredBy::kPrototype, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "the minimum and maximum of a parameter's slider"},
  {kGetThumbnail, Input::kThumbnailQuery, AnsweredBy::kThumbnail, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "the plug-in's picture for the host's browser: size first, then pixels"},
  {kGetFileExtensionCount, Input::kParameterIndex, AnsweredBy::kPrototype, Answer::kNumber, kFailure,
   Unregistered::kAnswered, "how many file extensions a file parameter accepts"},
  {kGetFileExtension, Input::kIndexPair, AnsweredBy::kPrototype, Answer::kText, kNullAnswer, Unregistered::kRefused,
   "one of them, to filter the host's file chooser"},
  {kGetParameterVisibility, Input::kParameterIndex, AnsweredBy::kInstanceElsePrototype, Answer::kNumber, kFailure,
   Unregistered::kRefused, "whether to show a parameter's control"},
  {kCollectPendingEvents, Input::kPendingEventQuery, AnsweredBy::kInstance, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "which parameter definitions changed since the host last asked"},
  // 0 (a count of none), not 0xFFFFFFFF, when no prototype can be made.
  {kGetSeparatorCount, Input::kParameterIndex, AnsweredBy::kPrototype, Answer::kNumber, 0, Unregistered::kAnswered,
   "how many separators split an option parameter's list"},
  {kGetSeparator, Input::kIndexPair, AnsweredBy::kPrototype, Answer::kNumber, kFailure, Unregistered::kRefused,
   "the position of one of them in the list"},
  {kEnableCapability16, Input::kCapability16Value, AnsweredBy::kInstance, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "switch capability 16 on for an instance; answers failure in every case"},
  {kGetParameterGroup, Input::kTextCopyRequest, AnsweredBy::kPrototype, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "the group a parameter's control is shown in, copied into the host's buffer"},
  {kGetParameterDisplayName, Input::kTextCopyRequest, AnsweredBy::kInstance, Answer::kResultCode, kFailure,
   Unregistered::kAnswered, "an instance's own label for a parameter, copied into the host's buffer"},
};
// clang-format on

namespace detail {

constexpr bool ContractsAscendBelowTheLimit() {
  uint32_t next = 0;
  for (const FunctionContract& contract : kFunctionContracts) {
    if (contract.code < next || contract.code >= kCodeLimit) return false;
    if (contract.answeredBy == AnsweredBy::kNobody) return false;
    if (contract.failure != kFailure && contract.failure != 0) return false;
    next = contract.code + 1;
  }
  return true;
}

// One entry per code below the limit, and one last for every code beyond:
// a look-up is an index, as cheap as the switch it replaces.
constexpr std::array<FunctionContract, kCodeLimit + 1> ContractsByCode() {
  std::array<FunctionContract, kCodeLimit + 1> byCode{};
  for (uint32_t code = 0; code <= kCodeLimit; ++code) byCode[code].code = code;
  for (const FunctionContract& contract : kFunctionContracts) byCode[contract.code] = contract;
  return byCode;
}

inline constexpr std::array<FunctionContract, kCodeLimit + 1> kContractsByCode = ContractsByCode();

}  // namespace detail

static_assert(std::size(kFunctionContracts) == 40, "plugMain handles 40 function codes");
static_assert(detail::ContractsAscendBelowTheLimit(),
              "one line per code, in ascending order, below kCodeLimit, each answered by someone, "
              "each failing with 0xFFFFFFFF or 0");

// The contract of any code; an unhandled one's says nobody answers and the
// answer is 0xFFFFFFFF (its `code` is kCodeLimit for every code beyond).
constexpr const FunctionContract& ContractOf(uint32_t code) {
  return detail::kContractsByCode[code < kCodeLimit ? code : kCodeLimit];
}

constexpr bool IsHandled(uint32_t code) { return ContractOf(code).answeredBy != AnsweredBy::kNobody; }

}  // namespace qvx
