// The dispatcher behind plugMain. It routes each code by its line in the
// contract table (FunctionCodes.h) to who answers it (descriptor, module,
// prototype, named instance or thumbnail), refuses what the line says is
// refused with the line's failure answer, and turns the answer into the
// 64-bit result. Code 17, once per frame, goes straight to the instance.
#pragma once

#include <cstdint>

namespace qvx {

// Answers one request. May throw (out of memory inside a factory or an
// instance operation); plugMain turns that into the code's failure answer.
uint64_t Dispatch(uint32_t functionCode, uint64_t input, void* instance);

// The answer a code gives when it cannot answer: its contract line's failure
// answer; 0xFFFFFFFF for an unhandled code.
uint64_t FailureAnswer(uint32_t functionCode);

}  // namespace qvx
