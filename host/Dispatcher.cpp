#include "host/Dispatcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "framework/Plugin.h"
#include "framework/PluginDescriptor.h"
#include "framework/ThumbnailImage.h"
#include "host/InstanceLifecycle.h"
#include "host/Prototype.h"
#include "interface/FunctionCodes.h"
#include "interface/HostRecords.h"

namespace qvx {
namespace {

uint64_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

uint64_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

template <typename Record>
Record* RecordAt(uint64_t input) {
  return reinterpret_cast<Record*>(static_cast<uintptr_t>(input));
}

uint32_t Low32(uint64_t input) { return static_cast<uint32_t>(input); }

// Codes 8 and 9 take the parameter's type from the prototype; -1 (numeric)
// when it cannot be made.
int32_t TypeFromPrototype(uint32_t index) {
  const CFFGLPlugin* prototype = PrototypeOrNull();
  return prototype != nullptr ? prototype->GetParameterType(index) : -1;
}

uint64_t SetParameter(CFFGLPlugin& instance, const ParameterAssignment& assignment) {
  if (IsTextValued(TypeFromPrototype(assignment.parameterIndex)))
    return instance.SetParameterText(assignment.parameterIndex, assignment.value.textValue);
  return instance.SetParameterFloat(assignment.parameterIndex, assignment.value.floatValue);
}

uint64_t GetParameter(CFFGLPlugin& instance, uint32_t index) {
  if (IsTextValued(TypeFromPrototype(index))) return Address(instance.GetParameterText(index));
  return FloatBits(instance.GetParameterFloat(index));
}

uint64_t Capability(const CFFGLPlugin& prototype, uint32_t capability) {
  switch (capability) {
    case kCapability5:
      return prototype.HasCapability5() ? 1 : 0;
    case kCapabilityMinimumInputs:
      return static_cast<uint32_t>(std::max(prototype.GetMinimumInputs(), 0));
    case kCapabilityMaximumInputs:
      return static_cast<uint32_t>(std::max(prototype.GetMaximumInputs(), 0));
    case kCapability16:
      return prototype.HasCapability16() ? 1 : 0;
    default:
      return 0;
  }
}

uint64_t CopyThumbnail(ThumbnailQuery& query) {
  const ThumbnailImage* thumbnail = GetThumbnail();
  if (thumbnail == nullptr) {
    query.width = 0;
    query.height = 0;
    return kFailure;
  }
  query.width = thumbnail->GetWidth();
  query.height = thumbnail->GetHeight();
  if (query.pixels != nullptr) {
    const uint32_t bytes = thumbnail->GetWidth() * thumbnail->GetHeight() * 4u;
    std::memcpy(query.pixels, thumbnail->GetPixelData(), bytes);
  }
  return kSuccess;
}

uint64_t CollectPendingEvents(CFFGLPlugin& instance, PendingEventQuery& query) {
  const uint32_t pending = instance.GetPendingEventCount();
  if (query.reports == nullptr) {
    query.count = pending;
  } else {
    query.count = instance.TakePendingEvents(query.reports, query.count);
  }
  return kSuccess;
}

// Copies without a terminator: a shorter text leaves the rest of the buffer
// as the host left it; a longer one fills it completely.
uint64_t CopyText(const std::string& text, TextCopyRequest& request) {
  const size_t length = std::min<size_t>(text.size(), request.bufferSize);
  std::memcpy(request.buffer, text.data(), length);
  return kSuccess;
}

uint64_t EnableCapability16(CFFGLPlugin& instance) {
  const CFFGLPlugin* prototype = PrototypeOrNull();
  if (prototype != nullptr && prototype->HasCapability16()) instance.EnableCapability16();
  return kFailure;  // this code answers failure in every case
}

// What the contract table says is refused before anyone is asked: a null
// record, and for code 49 any value but 16. Reads nothing behind the input.
// The kind is a compile-time constant, so a code that takes a plain value pays nothing.
constexpr bool InputPresent(Input kind, uint64_t input) {
  if (kind == Input::kCapability16Value) return Low32(input) == kCapability16;
  return !IsRecord(kind) || input != 0;
}

// InputPresent, and a text buffer of size 0 refused: this reads the record,
// so a request about an instance checks its handle before.
constexpr bool InputUsable(Input kind, uint64_t input) {
  if (!InputPresent(kind, input)) return false;
  return kind != Input::kTextCopyRequest || RecordAt<TextCopyRequest>(input)->bufferSize != 0;
}

// What each answerer does per code. Each is instantiated only for the codes
// the table routes to it, and the switch folds to the one case.

template <uint32_t kCode>
uint64_t FromDescriptor(const CFFGLPluginDescriptor& descriptor) {
  static_assert(kCode == kGetIdentity || kCode == kGetDetails);
  return kCode == kGetIdentity ? Address(descriptor.GetIdentity()) : Address(descriptor.GetDetails());
}

template <uint32_t kCode>
uint64_t FromModule(uint64_t input) {
  switch (kCode) {
    case kInitialise:
      return EnsurePrototype();
    case kDeinitialise:
      return Deinitialise();
    case kCreateInstance:
      return CreateInstance(RecordAt<Viewport>(input));
    default:
      return kFailure;
  }
}

// Codes 31, 35, 36 and 45: the named instance's registry, else the prototype's.
template <uint32_t kCode>
uint64_t FromRegistry(uint64_t input, const CFFGLPluginManager& registry) {
  switch (kCode) {
    case kGetElementCount:
      return registry.GetElementCount(Low32(input));
    case kGetParameterVisibility:
      return static_cast<uint32_t>(registry.GetParameterVisibility(Low32(input)));
    case kGetElementName: {
      const IndexPair& pair = *RecordAt<IndexPair>(input);
      return Address(registry.GetElementName(pair.parameterIndex, pair.position));
    }
    case kGetElementValue: {
      const IndexPair& pair = *RecordAt<IndexPair>(input);
      return registry.GetElementValue(pair.parameterIndex, pair.position);
    }
    default:
      return kFailure;
  }
}

// The codes the prototype alone answers, even when the host names an instance.
template <uint32_t kCode>
uint64_t FromPrototype(uint64_t input, const CFFGLPlugin& prototype) {
  const uint32_t index = Low32(input);
  switch (kCode) {
    case kGetParameterCount:
      return static_cast<uint32_t>(prototype.GetParameterCount());
    case kGetParameterName:
      return Address(prototype.GetParameterName(index));
    case kGetParameterDefault:
      return prototype.GetParameterDefault(index);
    case kGetCapability:
      return Capability(prototype, index);
    case kGetParameterType:
      return static_cast<uint32_t>(prototype.GetParameterType(index));
    case kGetParameterUsage:
      return static_cast<uint32_t>(prototype.GetParameterUsage(index));
    case kGetAuxiliaryText:
      return Address(const_cast<CFFGLPlugin&>(prototype).GetAuxiliaryText());
    case kGetParameterRange: {
      RangeQuery& range = *RecordAt<RangeQuery>(input);
      const auto [minimum, maximum] = prototype.GetParameterRange(range.parameterIndex);
      range.minimum = minimum;
      range.maximum = maximum;
      return kSuccess;
    }
    case kGetFileExtensionCount:
      return prototype.GetFileExtensionCount(index);
    case kGetFileExtension: {
      const IndexPair& pair = *RecordAt<IndexPair>(input);
      return Address(prototype.GetFileExtension(pair.parameterIndex, pair.position));
    }
    case kGetSeparatorCount:
      return prototype.GetSeparatorCount(index);
    case kGetSeparator: {
      const IndexPair& pair = *RecordAt<IndexPair>(input);
      return prototype.GetSeparator(pair.parameterIndex, pair.position);
    }
    case kGetParameterGroup: {
      TextCopyRequest& request = *RecordAt<TextCopyRequest>(input);
      return CopyText(prototype.GetParameterGroup(request.parameterIndex), request);
    }
    default:
      return kFailure;
  }
}

// Codes answered by the live instance the host names (17 has its own path).
template <uint32_t kCode>
uint64_t FromInstance(uint64_t input, CFFGLPlugin& instance) {
  switch (kCode) {
    case kGetParameterDisplay:
      return Address(instance.FormatParameterDisplay(Low32(input)));
    case kSetParameter:
      return SetParameter(instance, *RecordAt<ParameterAssignment>(input));
    case kGetParameter:
      return GetParameter(instance, Low32(input));
    case kGetInputStatus:
      return instance.QueryInputStatus(Low32(input));
    case kDestroyInstance:
      return DestroyInstance(&instance);
    case kSetHostTime:
      return instance.SetHostTime(*RecordAt<double>(input));
    case kConnect: {
      const uint32_t answer = instance.OnConnect();
      if (answer == kSuccess) instance.connected = true;
      return answer;
    }
    case kDisconnect: {
      const uint32_t answer = instance.OnDisconnect();
      if (answer == kSuccess) instance.connected = false;
      return answer;
    }
    case kResize:
      return instance.OnResize(RecordAt<Viewport>(input));
    case kSetElementValue: {
      const ElementAssignment& assignment = *RecordAt<ElementAssignment>(input);
      return instance.SetElementValue(assignment.parameterIndex, assignment.elementPosition, assignment.value);
    }
    case kSetBeat: {
      const BeatInfo& beat = *RecordAt<BeatInfo>(input);
      instance.SetBeat(beat.beatsPerMinute, beat.barPhase);
      return kSuccess;
    }
    case kSetHostInfo: {
      const HostInfo& info = *RecordAt<HostInfo>(input);
      instance.SetHostIdentity(info.hostName, info.hostVersion);
      return kSuccess;
    }
    case kSetSampleRate:
      instance.SetAudioSampleRate(static_cast<int32_t>(Low32(input)));
      return kSuccess;
    case kCollectPendingEvents:
      return CollectPendingEvents(instance, *RecordAt<PendingEventQuery>(input));
    case kEnableCapability16:
      return EnableCapability16(instance);
    case kGetParameterDisplayName: {
      TextCopyRequest& request = *RecordAt<TextCopyRequest>(input);
      return CopyText(instance.GetParameterDisplayName(request.parameterIndex), request);
    }
    default:
      return kFailure;
  }
}

// Code 17, once per frame per instance: the live-handle check, a connect on
// the first frame, and the effect's own frame; nothing else.
constexpr FunctionContract kFrame = ContractOf(kRenderFrame);
static_assert(kFrame.answeredBy == AnsweredBy::kInstance && kFrame.input == Input::kFrameRenderRequest,
              "code 17 is answered by the named instance, from a FrameRenderRequest");

uint64_t RenderFrame(uint64_t input, void* handle) {
  CFFGLPlugin* instance = FindLiveInstance(handle);
  const FrameRenderRequest* request = RecordAt<FrameRenderRequest>(input);
  if (instance == nullptr || request == nullptr) return kFrame.failure;
  if (!instance->connected) {
    instance->OnConnect();
    instance->connected = true;
  }
  return instance->RenderFrame(request);
}

// One request of code kCode, as its contract line says: refuse an unusable
// input, find who answers, ask it; the line's failure answer when the
// answerer is missing. The line is read at compile time. Code 17 has its own
// path, RenderFrame.
template <uint32_t kCode>
uint64_t Answer(uint64_t input, [[maybe_unused]] void* handle) {
  static_assert(kCode != kRenderFrame, "code 17 goes to RenderFrame");
  constexpr FunctionContract kContract = ContractOf(kCode);
  if (!InputPresent(kContract.input, input)) {
    return kContract.failure;
  } else if constexpr (kContract.answeredBy == AnsweredBy::kInstance) {
    // The handle before the record is read: what a host sends with a stale
    // or foreign handle may be anything.
    CFFGLPlugin* instance = FindLiveInstance(handle);
    if (instance == nullptr || !InputUsable(kContract.input, input)) return kContract.failure;
    return FromInstance<kCode>(input, *instance);
  } else if constexpr (kContract.answeredBy == AnsweredBy::kInstanceElsePrototype) {
    const CFFGLPluginManager* registry = handle != nullptr ? FindLiveInstance(handle) : PrototypeOrNull();
    if (registry == nullptr || !InputUsable(kContract.input, input)) return kContract.failure;
    return FromRegistry<kCode>(input, *registry);
  } else if (!InputUsable(kContract.input, input)) {
    return kContract.failure;
  } else if constexpr (kContract.answeredBy == AnsweredBy::kDescriptor) {
    const CFFGLPluginDescriptor* descriptor = GetRegisteredDescriptor();
    return descriptor != nullptr ? FromDescriptor<kCode>(*descriptor) : kContract.failure;
  } else if constexpr (kContract.answeredBy == AnsweredBy::kModule) {
    return FromModule<kCode>(input);
  } else if constexpr (kContract.answeredBy == AnsweredBy::kThumbnail) {
    return CopyThumbnail(*RecordAt<ThumbnailQuery>(input));
  } else {
    static_assert(kContract.answeredBy == AnsweredBy::kPrototype, "every handled code has an answerer");
    const CFFGLPlugin* prototype = PrototypeOrNull();
    return prototype != nullptr ? FromPrototype<kCode>(input, *prototype) : kContract.failure;
  }
}

uint64_t Unhandled(uint64_t, void*) { return kFailure; }  // nothing done, no prototype made

// The routing table, made from the contract table at compile time: per code
// its own Answer (code 17 its RenderFrame, though Dispatch takes that path
// before the look-up), every other code Unhandled. A look-up is an index and
// one indirect jump, like the switch it replaces.
using Handler = uint64_t (*)(uint64_t input, void* handle);

template <uint32_t kCode>
constexpr Handler HandlerOf() {
  if constexpr (kCode == kRenderFrame) {
    return &RenderFrame;
  } else {
    return &Answer<kCode>;
  }
}

template <size_t... kRow>
constexpr std::array<Handler, kCodeLimit + 1> MakeHandlers(std::index_sequence<kRow...>) {
  std::array<Handler, kCodeLimit + 1> handlers{};
  for (Handler& handler : handlers) handler = &Unhandled;
  ((handlers[kFunctionContracts[kRow].code] = HandlerOf<kFunctionContracts[kRow].code>()), ...);
  return handlers;
}

constexpr std::array<Handler, kCodeLimit + 1> kHandlers =
    MakeHandlers(std::make_index_sequence<std::size(kFunctionContracts)>());

}  // namespace

uint64_t FailureAnswer(uint32_t functionCode) { return ContractOf(functionCode).failure; }

uint64_t Dispatch(uint32_t functionCode, uint64_t input, void* instance) {
  if (functionCode == kRenderFrame) return RenderFrame(input, instance);  // the per-frame path
  return kHandlers[functionCode < kCodeLimit ? functionCode : kCodeLimit](input, instance);
}

}  // namespace qvx
