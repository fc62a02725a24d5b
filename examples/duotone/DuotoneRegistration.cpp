// Duotone's descriptor: who it is and how instances are made. Exactly one is
// made during static initialisation; the framework's plugMain answers with it.
#include "Duotone.h"
#include "framework/PluginDescriptor.h"

namespace {

CFFGLPluginDescriptor duotoneDescriptor(
    Duotone::Create,
    "QXDT",      // unique four-character identifier
    "Duotone",   // name (at most 16 characters)
    2, 1,        // host interface version the module speaks
    1, 0,        // the plug-in's own version
    0,           // an effect (1 would be a source)
    "Luminance between two colours, with contrast and inversion", "Quorvalentix example",
    0, nullptr,         // no extended data
    nullptr, nullptr);  // no initialise or deinitialise hook

}  // namespace
