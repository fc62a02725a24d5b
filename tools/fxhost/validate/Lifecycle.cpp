// Group "lifecycle": module set-up and tear-down and instances' lives,
// repeated more often the stricter the run; several instances at once.
#include <algorithm>
#include <vector>

#include "glcontext/GLState.h"
#include "interface/FunctionCodes.h"
#include "tools/fxhost/validate/Groups.h"
#include "tools/fxhost/validate/Host.h"

namespace fxhost {

using qvx::glcontext::GLObjectCensus;

namespace {

// Names above this are not looked at by the GL object census; the module's
// objects of a few hundred cycles stay far below it.
constexpr GLuint kCensusNames = 4096;

// Each round deinitialises and initialises again, then asks for the parameter count once more. It
// must equal the count read when the host loaded the module, so set-up has to rebuild the same
// definitions.
void InitialiseAndDeinitialise(ValidateHost& host) {
  const int rounds = Repetitions(host, 4);
  Check check(host.Report(), "initialise and deinitialise (codes 34, 2) " + std::to_string(rounds) + " times");
  for (int round = 0; round < rounds; ++round) {
    const std::string when = " in round " + std::to_string(round + 1);
    const uint64_t deinitialised = host.Call(check, "code 2" + when, qvx::kDeinitialise);
    check.Expect(deinitialised == 0, "code 2" + when + " answered " + Hex(deinitialised));
    const uint64_t initialised = host.Call(check, "code 34" + when, qvx::kInitialise);
    check.Expect(initialised == 0, "code 34" + when + " answered " + Hex(initialised));
    const uint64_t count = host.Call(check, "code 4" + when, qvx::kGetParameterCount);
    check.Expect(count == host.ParameterCount(), "code 4" + when + " answered " + Hex(count));
  }
}

// Each cycle makes one instance, renders it twice and destroys it; the cycles alternate between
// framebuffers 0 and 1 through cycle % 2.
void CreateRenderDestroy(ValidateHost& host) {
  const int cycles = Repetitions(host, 10);
  Check check(host.Report(), "create, render and destroy (codes 18, 17, 19) " + std::to_string(cycles) + " times");
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const std::string when = " in cycle " + std::to_string(cycle + 1);
    void* instance = host.Create(check, "code 18" + when);
    if (instance == nullptr) return;  // a module that cannot create fails here once, not every cycle
    host.Render(check, "code 17" + when, instance, cycle % 2);
    host.Render(check, "a second code 17" + when, instance, cycle % 2);
    host.Destroy(check, "code 19" + when, instance);
  }
}

// Framebuffer 1 is filled with the host's clear colour and read back. After one successful frame
// the bytes must differ somewhere, and a single changed byte is enough.
void FrameDraws(ValidateHost& host) {
  Check check(host.Report(), "a frame draws into the framebuffer the host names");
  void* instance = host.Create(check, "code 18");
  if (instance == nullptr) return;
  host.FillFramebuffer(1);
  const std::vector<uint8_t> before = host.ReadFramebuffer(1);
  host.Render(check, "code 17", instance, 1);
  check.Expect(host.ReadFramebuffer(1) != before, "the host's framebuffer is unchanged after a successful frame");
  host.Destroy(check, "code 19", instance);
}

// Two rounds of connect, frame, disconnect, frame, each code 21 and 22 expected to answer 0; the
// instance is destroyed after the second disconnect.
void ConnectAndDisconnect(ValidateHost& host) {
  Check check(host.Report(), "connect and disconnect (codes 21, 22) between frames");
  void* instance = host.Create(check, "code 18");
  if (instance == nullptr) return;
  for (int round = 0; round < 2; ++round) {
    const uint64_t connected = host.Call(check, "code 21", qvx::kConnect, 0, instance);
    check.Expect(connected == 0, "code 21 answered " + Hex(connected));
    host.Render(check, "code 17 when connected", instance);
    const uint64_t disconnected = host.Call(check, "code 22", qvx::kDisconnect, 0, instance);
    check.Expect(disconnected == 0, "code 22 answered " + Hex(disconnected));
    host.Render(check, "code 17 after disconnecting", instance);
  }
  host.Destroy(check, "code 19 of a connected instance", instance);
}

enum class Order { kFirstToLast, kLastToFirst, kMiddleOut };

// Returns the indices 0 to count - 1 in the chosen order. Middle-out starts at count / 2 and
// alternates right and left, so 5 gives 2, 1, 3, 0, 4 and 4 gives 2, 1, 3, 0, covering each index
// once.
std::vector<size_t> DestructionOrder(size_t count, Order order) {
  std::vector<size_t> indices(count);
  for (size_t index = 0; index < count; ++index) indices[index] = index;
  if (order == Order::kLastToFirst) std::reverse(indices.begin(), indices.end());
  if (order == Order::kMiddleOut) {
    std::vector<size_t> middleOut;
    for (size_t step = 0; step < count; ++step) {
      const size_t middle = count / 2;
      middleOut.push_back(step % 2 == 0 ? middle + step / 2 : middle - 1 - step / 2);
    }
    indices = middleOut;
  }
  return indices;
}

void SeveralAtOnce(ValidateHost& host, Order order, const char* orderName) {
  // The instance count grows with strictness: 2 + 5 / 2 = 4 at strictness 5, and 7 at strictness
  // 10.
  const int count = 2 + host.Settings().strictness / 2;
  const int rounds = Repetitions(host, 2);
  Check check(host.Report(), std::to_string(count) + " instances at once, rendered interleaved " +
                                 std::to_string(rounds) + " times, destroyed " + orderName);
  std::vector<void*> instances;
  for (int made = 0; made < count; ++made) {
    void* instance = host.Create(check, "code 18 for instance " + std::to_string(made + 1));
    // A refusal stops creation; the rest of the check works with the instances already made,
    // possibly none.
    if (instance == nullptr) break;
    check.Expect(std::find(instances.begin(), instances.end(), instance) == instances.end(),
                 "code 18 answered a handle that is still alive");
    instances.push_back(instance);
  }
  for (int round = 0; round < rounds; ++round)
    for (size_t index = 0; index < instances.size(); ++index) {
      // A different instance first each round, and the two framebuffers in turn.
      const size_t which = (index + static_cast<size_t>(round)) % instances.size();
      // With 4 instances, round 1 renders instances 2, 3, 4, 1 into framebuffers 1, 0, 1, 0.
      host.Render(check, "code 17 for instance " + std::to_string(which + 1), instances[which],
                  static_cast<int>((index + static_cast<size_t>(round)) % 2));
    }
  // Each slot is set to null after its destruction, so the render that follows goes to the first
  // other instance still alive; the last destruction finds none and renders nothing.
  for (size_t which : DestructionOrder(instances.size(), order)) {
    host.Destroy(check, "code 19 for instance " + std::to_string(which + 1), instances[which]);
    // The others still render after one is gone.
    for (size_t other = 0; other < instances.size(); ++other)
      if (instances[other] != nullptr && other != which) {
        host.Render(check, "code 17 for instance " + std::to_string(other + 1) + " after one was destroyed",
                    instances[other]);
        break;
      }
    instances[which] = nullptr;
  }
}

}  // namespace

// The census is taken after the initialise and deinitialise rounds, so only GL objects from the
// instance checks that follow are compared; MoreThan names what grew and answers empty when
// nothing did.
void RunLifecycleGroup(ValidateHost& host) {
  InitialiseAndDeinitialise(host);
  const GLObjectCensus before = GLObjectCensus::Take(kCensusNames);
  CreateRenderDestroy(host);
  FrameDraws(host);
  ConnectAndDisconnect(host);
  SeveralAtOnce(host, Order::kFirstToLast, "first to last");
  SeveralAtOnce(host, Order::kLastToFirst, "last to first");
  SeveralAtOnce(host, Order::kMiddleOut, "from the middle out");
  Check check(host.Report(), "every instance destroyed leaves no GL object behind");
  const std::string more = GLObjectCensus::Take(kCensusNames).MoreThan(before);
  check.Expect(more.empty(), more);
}

}  // namespace fxhost
