#pragma once

// Shares every batch among the ranks of an MPI communicator (built with BRUSVIT_MPI only): rank r
// of n plays a contiguous run of the candidates, the first `total % n` ranks one more than the
// rest, and the fitnesses reach every rank in candidate order through MPI_Allgatherv. Each
// candidate plays the same bits on any rank, so the search finds what one process finds.

#include "OrderedBatchEvaluator.h"

#include <mpi.h>

class MpiBatchSharing final : public BatchSharing {
  public:
    // MPI must be initialised and stay so while the sharing is used.
    explicit MpiBatchSharing(MPI_Comm communicator = MPI_COMM_WORLD);

    std::pair<std::size_t, std::size_t> Share(std::size_t total) const override;
    bool Gather(const pagmo::vector_double& mine, bool failed, std::size_t total,
                std::size_t perCandidate, pagmo::vector_double& all) const override;

    int Rank() const { return rank_; }
    int Ranks() const { return ranks_; }

  private:
    // The share of rank `rank`, as in Share.
    std::pair<std::size_t, std::size_t> ShareOf(int rank, std::size_t total) const;

    MPI_Comm communicator_;
    int rank_ = 0;
    int ranks_ = 1;
};
