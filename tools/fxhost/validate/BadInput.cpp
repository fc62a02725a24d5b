// Group "bad input": requests a host should not make but sometimes does.
// Each must be answered with the code's failure value and change nothing:
// neither the module's definitions nor a live instance's values, nor the
// host's framebuffer. Which codes take a record, which need an instance and
// what each answers on failure come from the contract table (interface/FunctionCodes.h).
#include <cstring>
#include <string>
#include <vector>

#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"
#include "tools/fxhost/validate/Groups.h"
#include "tools/fxhost/validate/Host.h"

namespace fxhost {
namespace {

using qvx::AnsweredBy;
using qvx::ContractOf;
using qvx::FunctionContract;
using qvx::Input;
using qvx::kFailure;

// What the host can read back; equal before and after when nothing changed.
struct Snapshot {
  uint64_t count = 0;
  std::vector<std::string> answers;

  bool operator==(const Snapshot& other) const { return count == other.count && answers == other.answers; }
};

std::string TextOrBits(uint64_t answer, bool text) {
  if (!text) return Hex(static_cast<uint32_t>(answer));
  const char* value = ModuleLoader::AsText(answer);
  return value != nullptr ? std::string(value) : "(none)";
}

Snapshot Take(ValidateHost& host, void* instance) {
  Snapshot snapshot;
  const ModuleLoader& module = host.Module();
  snapshot.count = module.Call(qvx::kGetParameterCount);
  for (uint32_t index = 0; index < host.ParameterCount(); ++index) {
    const bool text = host.TextValued(index);
    const char* name = ModuleLoader::AsText(module.Call(qvx::kGetParameterName, index));
    snapshot.answers.push_back(name != nullptr ? name : "(none)");
    snapshot.answers.push_back(TextOrBits(module.Call(qvx::kGetParameterDefault, index), text));
    snapshot.answers.push_back(TextOrBits(module.Call(qvx::kGetParameter, index, instance), text));
  }
  return snapshot;
}

std::string CodeList(const std::vector<uint32_t>& codes) {
  std::string list;
  for (uint32_t code : codes) list += (list.empty() ? "" : ", ") + std::to_string(code);
  return list;
}

// A complete, well-formed input of every kind, so that a request with it is
// wrong only in what the check makes wrong.
struct WellFormedInputs {
  explicit WellFormedInputs(ValidateHost& host) : inputs{host.Input()}, frame{1, 0, inputs, host.Framebuffer(0), 0} {
    assignment.value.floatValue = 0.5f;
    if (host.TextValued(0)) assignment.value.textValue = "x";
  }
  WellFormedInputs(const WellFormedInputs&) = delete;  // the frame points into it
  WellFormedInputs& operator=(const WellFormedInputs&) = delete;

  uint64_t For(Input kind) {
    switch (kind) {
      case Input::kNothing:
      case Input::kParameterIndex:
      case Input::kCapabilityNumber:
      case Input::kInputIndex:
        return 0;
      case Input::kSampleRate:
        return 44100;
      case Input::kCapability16Value:
        return qvx::kCapability16;
      case Input::kViewport:
        return Address(&viewport);
      case Input::kFrameRenderRequest:
        return Address(&frame);
      case Input::kParameterAssignment:
        return Address(&assignment);
      case Input::kHostTime:
        return Address(&time);
      case Input::kIndexPair:
        return Address(&pair);
      case Input::kElementAssignment:
        return Address(&element);
      case Input::kBeatInfo:
        return Address(&beat);
      case Input::kHostInfo:
        return Address(&info);
      case Input::kRangeQuery:
        return Address(&range);
      case Input::kThumbnailQuery:
        return Address(&thumbnail);
      case Input::kPendingEventQuery:
        return Address(&events);
      case Input::kTextCopyRequest:
        return Address(&copy);
    }
    return 0;
  }

 private:
  static uint64_t Address(const void* record) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record)); }

  ParameterAssignment assignment{};
  double time = 1.0;
  Viewport viewport{0, 0, kHostSide, kHostSide};
  IndexPair pair{0, 0};
  ElementAssignment element{0, 0, 1.0f};
  BeatInfo beat{120.0f, 0.0f};
  HostInfo info{"fxhost", "validate"};
  RangeQuery range{0, 0.0f, 0.0f};
  ThumbnailQuery thumbnail{0, 0, nullptr};  // asks for the size only
  PendingEventQuery events{0, 0, nullptr};
  char buffer[16] = {};
  TextCopyRequest copy{0, 0, buffer, sizeof buffer, 0};
  TextureDescriptor* inputs[1];
  FrameRenderRequest frame;
};

void UnknownCodes(ValidateHost& host, void* instance) {
  // Every gap below the last handled code and the two codes past it, then a
  // few far beyond.
  std::vector<uint32_t> codes;
  for (uint32_t code = 0; code < qvx::kCodeLimit + 2; ++code)
    if (!qvx::IsHandled(code)) codes.push_back(code);
  for (uint32_t code : {100u, 255u, 256u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) codes.push_back(code);
  for (int extra = 0; extra < Repetitions(host, 10); ++extra)
    codes.push_back(qvx::kCodeLimit + static_cast<uint32_t>(host.Random()() % 0xFFFFFFB0u));
  Check check(host.Report(), std::to_string(codes.size()) + " unknown function codes answer 0xFFFFFFFF");
  for (size_t which = 0; which < codes.size(); ++which) {
    // Whatever the input and handle: an unknown code must look at neither.
    const uint64_t input = which % 2 ? host.Random()() : 0;
    const uint64_t answer = host.Call(check, "code " + std::to_string(codes[which]), codes[which], input,
                                      which % 3 == 0 ? instance : nullptr);
    check.Expect(answer == kFailure, "code " + std::to_string(codes[which]) + " answered " + Hex(answer));
  }
}

// Every code that takes a record, given none; with the live instance when
// the code needs one, so that only the record is missing.
void NullRecords(ValidateHost& host, void* instance) {
  std::vector<FunctionContract> cases;
  for (const FunctionContract& contract : qvx::kFunctionContracts)
    if (IsRecord(contract.input)) cases.push_back(contract);
  Check check(host.Report(),
              "null records are refused with the code's failure value (" + std::to_string(cases.size()) + " codes)");
  for (const FunctionContract& contract : cases) {
    const std::string what = "code " + std::to_string(contract.code) + " with a null record";
    const bool withInstance = contract.answeredBy == AnsweredBy::kInstance;
    const uint64_t answer = host.Call(check, what, contract.code, 0, withInstance ? instance : nullptr);
    check.Expect(answer == contract.failure, what + " answered " + Hex(answer));
  }
}

void UnregisteredIndices(ValidateHost& host, void* instance) {
  const uint32_t count = host.ParameterCount();
  const uint32_t indices[] = {count, count + 1, 0x7FFFFFFF, 0xFFFFFFFF};
  Check check(host.Report(), "unregistered parameter indices and list positions are refused");
  for (uint32_t index : indices) {
    const std::string of = " for the unregistered index " + std::to_string(index);
    // The codes whose contract refuses an unregistered index, by index or in an IndexPair.
    IndexPair pair{index, 0};
    for (const FunctionContract& contract : qvx::kFunctionContracts) {
      if (contract.unregistered != qvx::Unregistered::kRefused) continue;
      const std::string what = "code " + std::to_string(contract.code) + of;
      const uint64_t answer = contract.input == Input::kIndexPair ? host.CallWith(check, what, contract.code, &pair)
                                                                  : host.Call(check, what, contract.code, index);
      check.Expect(answer == contract.failure, what + " answered " + Hex(answer));
    }
    ParameterAssignment assignment{};
    assignment.parameterIndex = index;
    assignment.value.floatValue = 0.5f;
    const uint64_t set = host.CallWith(check, "code 8" + of, qvx::kSetParameter, &assignment, instance);
    check.Expect(set == kFailure, "code 8" + of + " answered " + Hex(set));
  }
  // Positions past each registered parameter's element list.
  for (uint32_t index = 0; index < count; ++index) {
    const auto elements = static_cast<uint32_t>(host.Module().Call(qvx::kGetElementCount, index));
    for (uint32_t position : {elements, elements + 1, 0xFFFFFFFFu}) {
      IndexPair pair{index, position};
      const std::string at = " for parameter " + std::to_string(index) + " position " + std::to_string(position);
      const uint64_t name = host.CallWith(check, "code 35" + at, qvx::kGetElementName, &pair);
      check.Expect(name == ContractOf(qvx::kGetElementName).failure, "code 35" + at + " answered " + Hex(name));
      const uint64_t value = host.CallWith(check, "code 36" + at, qvx::kGetElementValue, &pair);
      check.Expect(value == ContractOf(qvx::kGetElementValue).failure, "code 36" + at + " answered " + Hex(value));
    }
  }
}

// Every code the named instance answers, each with a well-formed input, so
// that only the handle is wrong. Code 19 goes last: should the module take
// the handle for live, every other code has met it first.
void CallEveryInstanceCode(ValidateHost& host, Check& check, void* handle, const std::string& which) {
  WellFormedInputs inputs(host);
  std::vector<FunctionContract> requests;
  for (const FunctionContract& contract : qvx::kFunctionContracts)
    if (contract.answeredBy == AnsweredBy::kInstance && contract.code != qvx::kDestroyInstance)
      requests.push_back(contract);
  requests.push_back(ContractOf(qvx::kDestroyInstance));
  for (const FunctionContract& request : requests) {
    const std::string what = "code " + std::to_string(request.code) + " with " + which;
    const uint64_t answer = host.Call(check, what, request.code, inputs.For(request.input), handle);
    check.Expect(answer == request.failure, what + " answered " + Hex(answer));
  }
}

void StaleAndForeignHandles(ValidateHost& host) {
  {
    // A host that lost track of an instance passes null; the module must not
    // take that for "no instance needed" and answer as if for one.
    Check check(host.Report(), "a null instance handle is refused by every instance code");
    CallEveryInstanceCode(host, check, nullptr, "a null handle");
  }
  {
    Check check(host.Report(), "a destroyed instance's handle is refused by every instance code, twice");
    void* instance = host.Create(check, "code 18");
    if (instance != nullptr) {
      host.Render(check, "code 17", instance);
      host.Destroy(check, "code 19", instance);
      CallEveryInstanceCode(host, check, instance, "a destroyed handle");
      CallEveryInstanceCode(host, check, instance, "a destroyed handle, again");
    }
  }
  {
    const int randomHandles = host.Settings().strictness;
    Check check(host.Report(), "handles never issued (host memory, " + std::to_string(randomHandles) +
                                   " random addresses) are refused by every instance code");
    std::vector<uint8_t> hostMemory(4096, 0);
    CallEveryInstanceCode(host, check, hostMemory.data(), "a handle into host memory");
    CallEveryInstanceCode(host, check, host.Input(), "the address of a host record as handle");
    for (int which = 0; which < randomHandles; ++which) {
      void* handle = reinterpret_cast<void*>(static_cast<uintptr_t>(host.Random()() | 1));
      CallEveryInstanceCode(host, check, handle, "the random handle " + Hex(reinterpret_cast<uintptr_t>(handle)));
    }
  }
}

void ZeroSizeBuffers(ValidateHost& host, void* instance) {
  std::vector<uint32_t> codes;
  for (const FunctionContract& contract : qvx::kFunctionContracts)
    if (contract.input == Input::kTextCopyRequest) codes.push_back(contract.code);
  Check check(host.Report(), "zero-size text buffers (codes " + CodeList(codes) + ") are refused and left untouched");
  for (uint32_t code : codes) {
    const FunctionContract& contract = ContractOf(code);
    for (bool nullBuffer : {false, true}) {
      char buffer[8];
      std::memset(buffer, 0x5A, sizeof buffer);
      TextCopyRequest request{0, 0, nullBuffer ? nullptr : buffer, 0, 0};
      const std::string what =
          "code " + std::to_string(code) + " with a zero-size " + (nullBuffer ? "null buffer" : "buffer");
      const uint64_t answer =
          host.CallWith(check, what, code, &request, contract.answeredBy == AnsweredBy::kInstance ? instance : nullptr);
      check.Expect(answer == contract.failure, what + " answered " + Hex(answer));
      bool untouched = true;
      for (char c : buffer) untouched = untouched && c == 0x5A;
      check.Expect(untouched, what + " wrote into the buffer");
    }
  }
}

void UnusableFrames(ValidateHost& host, void* instance) {
  TextureDescriptor* valid[2] = {host.Input(), host.Input()};
  TextureDescriptor* firstNull[2] = {nullptr, host.Input()};
  struct Case {
    const char* what;
    FrameRenderRequest request;
  };
  Case cases[] = {{"a frame with input count 0 and no array", {0, 0, nullptr, 0, 0}},
                  {"a frame with input count 0 and an array", {0, 0, valid, 0, 0}},
                  {"a frame whose first input entry is null", {1, 0, firstNull, 0, 0}},
                  {"a frame of two inputs whose first entry is null", {2, 0, firstNull, 0, 0}},
                  {"a frame with input count 1 and no array", {1, 0, nullptr, 0, 0}}};
  Check check(host.Report(), "frame requests without a first input are refused and draw nothing");
  for (Case& frameCase : cases) {
    frameCase.request.hostFramebuffer = host.Framebuffer(0);
    host.FillFramebuffer(0);
    const std::vector<uint8_t> before = host.ReadFramebuffer(0);
    glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer(1));  // the host's own binding, to be kept
    const uint64_t answer = host.RenderRequest(check, frameCase.what, instance, &frameCase.request);
    check.Expect(answer == kFailure, std::string(frameCase.what) + " answered " + Hex(answer));
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    check.Expect(bound == static_cast<GLint>(host.Framebuffer(1)),
                 std::string(frameCase.what) + " changed the host's framebuffer binding");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    check.Expect(host.ReadFramebuffer(0) == before, std::string(frameCase.what) + " drew into the framebuffer");
  }
}

}  // namespace

void RunBadInputGroup(ValidateHost& host) {
  void* instance = nullptr;
  {
    Check check(host.Report(), "an instance to work on (code 18)");
    instance = host.Create(check, "code 18");
  }
  if (instance == nullptr) return;
  const Snapshot before = Take(host, instance);
  const size_t requestsBefore = host.Requests();
  UnknownCodes(host, instance);
  NullRecords(host, instance);
  UnregisteredIndices(host, instance);
  StaleAndForeignHandles(host);
  ZeroSizeBuffers(host, instance);
  UnusableFrames(host, instance);
  // Nearly all of them bad: the few good ones make and end the instance whose handle goes stale.
  const size_t requests = host.Requests() - requestsBefore;
  Check check(host.Report(), "after those " + std::to_string(requests) +
                                 " requests nothing changed: definitions, values, and a frame still renders");
  check.Expect(Take(host, instance) == before, "a definition or a parameter value answers differently than before");
  host.Render(check, "code 17", instance);
  host.Destroy(check, "code 19", instance);
}

}  // namespace fxhost
