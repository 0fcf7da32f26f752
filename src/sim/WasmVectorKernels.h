#pragma once

// The vector form of the passes for WebAssembly's 128-bit SIMD (WasmVectorKernels.cpp), the
// same bits as the plain loops; declared only where the compiler targets that SIMD.

#include "VectorKernels.h"

#if defined(__wasm_simd128__)
namespace wasm_kernels {
void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY, int begin, int end);
void ProposeLinks(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                  int end);
void FinishPoints(const PointArrays& p, const LinkArrays& links, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end);
} // namespace wasm_kernels
#endif
