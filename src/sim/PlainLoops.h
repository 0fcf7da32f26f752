#pragma once

// The plain loops, compiled once (at the end of VectorKernels.cpp) for the plain form and for
// whatever a vector form leaves to them. Arithmetic on two operands that are both not a number
// returns one of them, and which one depends on the order in which the compiler put that
// operation's operands, so only the same machine code is sure to give the same bits there.
// Every lane in which a value that is not a number appears is therefore handed to these.

#include "VectorKernels.h"

namespace plain_loops {
void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY, int begin, int end);
void ProposeLinks(const LinkArrays& links, const float* pos, const ProposalArrays& out, int begin,
                  int end);
void FinishPoints(const PointArrays& p, const LinkArrays& links, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end);
} // namespace plain_loops
