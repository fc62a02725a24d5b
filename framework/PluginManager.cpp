/*
 * Keeps a plugin's parameter definitions in one vector of records, which the Add calls append in
 * registration order. Every query goes through FindParameter or FindElement. Each is a linear scan
 * that takes the first record with the matching index and turns a miss into the fixed answer its
 * caller chose. Float values reach the host as raw bit patterns through FloatBits. Pending event
 * flags stay on each record until TakePendingEvents reports and clears them.
 */
#include "framework/PluginManager.h"

#include <algorithm>
#include <cstring>

#include "interface/FunctionCodes.h"

namespace {

// memcpy copies the float's representation without breaking aliasing rules; 1.0f gives 0x3F800000
// and 0.5f gives 0x3F000000.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

CFFGLPluginManager::CFFGLPluginManager(bool capability16Supported_)
    : capability16Supported(capability16Supported_) {}

CFFGLPluginManager::~CFFGLPluginManager() = default;

// Only index, name and type are set; every other field keeps the ParameterRecord defaults, such as
// the 0..1 range, visible, usage 0 and no pending events.
ParameterRecord CFFGLPluginManager::MakeRecord(uint32_t index, const char* name, int32_t type) const {
  ParameterRecord record;
  record.index = index;
  record.name = name;
  record.type = type;
  return record;
}

void CFFGLPluginManager::AddParameter(uint32_t index, const char* name, int32_t type, float defaultValue) {
  ParameterRecord record = MakeRecord(index, name, type);
  // One unnamed element with value 0, so GetElementCount answers 1 for a plain parameter.
  record.elements.resize(1);
  // Example: a standard default of 1.5 becomes 1.0 and -0.2 becomes 0.0; a NaN also ends as 1.0,
  // since std::min(1.0f, NaN) returns 1.0f. Other types keep the value as given.
  record.defaultValue =
      type == qvx::kTypeStandard ? std::max(0.0f, std::min(1.0f, defaultValue)) : defaultValue;
  parameters.push_back(std::move(record));
}

void CFFGLPluginManager::AddOptionParameter(uint32_t index, const char* name, uint32_t elementCount,
                                            float defaultValue) {
  ParameterRecord record = MakeRecord(index, name, qvx::kTypeOption);
  // An elementCount of 0 leaves the list empty, so every SetOptionElement on it is ignored and
  // GetElementCount answers 0.
  record.elements.resize(elementCount);
  record.defaultValue = defaultValue;
  parameters.push_back(std::move(record));
}

void CFFGLPluginManager::SetOptionElement(uint32_t index, uint32_t position, const char* elementName,
                                          float elementValue) {
  ParameterRecord* record = FindParameter(index);
  if (record == nullptr || position >= record->elements.size()) return;
  record->elements[position].name = elementName;
  record->elements[position].value = elementValue;
}

ParameterRecord* CFFGLPluginManager::FindParameter(uint32_t index) {
  // Duplicate indices can be registered, so returning on the first match is what makes the
  // earliest registration win.
  for (ParameterRecord& record : parameters)
    if (record.index == index) return &record;
  return nullptr;
}

const ParameterRecord* CFFGLPluginManager::FindParameter(uint32_t index) const {
  for (const ParameterRecord& record : parameters)
    if (record.index == index) return &record;
  return nullptr;
}

const ParameterElement* CFFGLPluginManager::FindElement(uint32_t index, uint32_t position) const {
  const ParameterRecord* record = FindParameter(index);
  if (record == nullptr || position >= record->elements.size()) return nullptr;
  return &record->elements[position];
}

const char* CFFGLPluginManager::GetParameterName(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  return record ? record->name.c_str() : nullptr;
}

uint64_t CFFGLPluginManager::GetParameterDefault(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  if (record == nullptr) return qvx::kFailure;
  // Text-valued types answer the address of the record's defaultText inside the integer, not a
  // copy of the text.
  if (qvx::IsTextValued(record->type)) return reinterpret_cast<uintptr_t>(record->defaultText.c_str());
  // Numeric defaults come back as their 32-bit pattern in the low half, e.g. 0.5f as 0x3F000000.
  return FloatBits(record->defaultValue);
}

int32_t CFFGLPluginManager::GetParameterType(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  return record ? record->type : -1;
}

std::pair<float, float> CFFGLPluginManager::GetParameterRange(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  if (record == nullptr) return {0.0f, 1.0f};
  return {record->rangeMin, record->rangeMax};
}

int32_t CFFGLPluginManager::GetParameterUsage(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  return record ? record->usage : -1;
}

int32_t CFFGLPluginManager::GetParameterVisibility(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  if (record == nullptr) return -1;
  return record->visible ? 1 : 0;
}

uint32_t CFFGLPluginManager::GetElementCount(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  return record ? static_cast<uint32_t>(record->elements.size()) : qvx::kFailure;
}

const char* CFFGLPluginManager::GetElementName(uint32_t index, uint32_t position) const {
  const ParameterElement* element = FindElement(index, position);
  return element ? element->name.c_str() : nullptr;
}

uint32_t CFFGLPluginManager::GetElementValue(uint32_t index, uint32_t position) const {
  const ParameterElement* element = FindElement(index, position);
  // Uses the same bit-pattern answer as the defaults: an element value of 2.0f answers 0x40000000.
  return element ? FloatBits(element->value) : qvx::kFailure;
}

uint32_t CFFGLPluginManager::SetElementValue(uint32_t index, uint32_t position, float value) {
  ParameterRecord* record = FindParameter(index);
  if (record == nullptr || position >= record->elements.size()) return qvx::kFailure;
  record->elements[position].value = value;
  return qvx::kSuccess;
}

uint32_t CFFGLPluginManager::GetFileExtensionCount(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  // An unregistered index and a parameter without extensions both answer 0.
  return record ? static_cast<uint32_t>(record->fileExtensions.size()) : 0;
}

const char* CFFGLPluginManager::GetFileExtension(uint32_t index, uint32_t position) const {
  const ParameterRecord* record = FindParameter(index);
  if (record == nullptr || position >= record->fileExtensions.size()) return nullptr;
  return record->fileExtensions[position].c_str();
}

uint32_t CFFGLPluginManager::GetSeparatorCount(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  return record ? static_cast<uint32_t>(record->separators.size()) : 0;
}

uint32_t CFFGLPluginManager::GetSeparator(uint32_t index, uint32_t position) const {
  const ParameterRecord* record = FindParameter(index);
  if (record == nullptr || position >= record->separators.size()) return qvx::kFailure;
  return record->separators[position];
}

std::string CFFGLPluginManager::GetParameterGroup(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  // Returns a copy rather than a pointer, so the caller's text is unaffected by later
  // registrations.
  return record ? record->group : std::string();
}

std::string CFFGLPluginManager::GetParameterDisplayName(uint32_t index) const {
  const ParameterRecord* record = FindParameter(index);
  return record ? record->displayName : std::string();
}

uint32_t CFFGLPluginManager::GetPendingEventCount() const {
  // Counts records, not flags: a record with three event bits set counts once.
  return static_cast<uint32_t>(std::count_if(parameters.begin(), parameters.end(),
                                             [](const ParameterRecord& r) { return r.pendingEvents != 0; }));
}

uint32_t CFFGLPluginManager::TakePendingEvents(ParameterEventReport* reports, uint32_t capacity) {
  uint32_t written = 0;
  for (ParameterRecord& record : parameters) {
    // Checking capacity first leaves later records' flags in place for the next call. With three
    // pending and capacity 2, two are reported and cleared and the third stays, so
    // GetPendingEventCount then answers 1. Capacity 0 writes and clears nothing.
    if (written >= capacity) break;
    if (record.pendingEvents == 0) continue;
    reports[written].parameterIndex = record.index;  // bytes 4..7 are left as the host had them
    reports[written].eventFlags = record.pendingEvents;
    record.pendingEvents = 0;
    ++written;
  }
  return written;
}
