#include "VectorKernels.h"

// Until the vector forms exist, every form runs the plain loops.

KernelForm BestKernelForm() {
    return KernelForm::Scalar;
}

const char* VectorTargetName() {
    return "none";
}

void IntegratePoints(KernelForm, const PointArrays& p, int held, float dragX, float dragY,
                     int begin, int end) {
    scalar_kernels::IntegratePoints(p, held, dragX, dragY, begin, end);
}

void ProposeLinks(KernelForm, const LinkArrays& links, const float* posX, const float* posY,
                  const ProposalArrays& out, int begin, int end) {
    scalar_kernels::ProposeLinks(links, posX, posY, out, begin, end);
}

void FinishPoints(KernelForm, const PointArrays& p, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end) {
    scalar_kernels::FinishPoints(p, proposals, adjacency, input, begin, end);
}
