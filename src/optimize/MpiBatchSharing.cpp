/*
 * Splits a batch of candidates among the ranks of a communicator and joins their results on each
 * rank. Share gives a rank its range, and Gather then collects the values in candidate order. All
 * ranks must call Gather with the same total and perCandidate, because its MPI calls are
 * collective.
 */
#include "MpiBatchSharing.h"

#include <limits>
#include <stdexcept>
#include <vector>

MpiBatchSharing::MpiBatchSharing(MPI_Comm communicator) : communicator_(communicator) {
    MPI_Comm_rank(communicator_, &rank_);
    MPI_Comm_size(communicator_, &ranks_);
}

std::pair<std::size_t, std::size_t> MpiBatchSharing::ShareOf(int rank, std::size_t total) const {
    const std::size_t ranks = static_cast<std::size_t>(ranks_);
    const std::size_t r = static_cast<std::size_t>(rank);
    const std::size_t base = total / ranks;
    const std::size_t extra = total % ranks;
    // The first `extra` ranks take one more: 10 candidates over 4 ranks give shares of 3, 3, 2 and
    // 2, starting at 0, 3, 6 and 8.
    const std::size_t first = r * base + (r < extra ? r : extra);
    return {first, base + (r < extra ? 1 : 0)};
}

std::pair<std::size_t, std::size_t> MpiBatchSharing::Share(std::size_t total) const {
    return ShareOf(rank_, total);
}

bool MpiBatchSharing::Gather(const pagmo::vector_double& mine, bool failed, std::size_t total,
                             std::size_t perCandidate, pagmo::vector_double& all) const {
    // Every rank learns whether any share failed, then all take part in the gather regardless.
    int anyFailed = failed ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &anyFailed, 1, MPI_INT, MPI_MAX, communicator_);
    // MPI takes int counts and offsets. The test uses only values common to all ranks, so either
    // all throw or none does.
    if (total * perCandidate > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("the batch is too large to gather");
    }
    std::vector<int> counts(static_cast<std::size_t>(ranks_));
    std::vector<int> offsets(static_cast<std::size_t>(ranks_));
    for (int r = 0; r < ranks_; ++r) {
        const auto [first, count] = ShareOf(r, total);
        counts[static_cast<std::size_t>(r)] = static_cast<int>(count * perCandidate);
        offsets[static_cast<std::size_t>(r)] = static_cast<int>(first * perCandidate);
    }
    all.assign(total * perCandidate, 0.0);
    // `mine` needs its share's full length even after a failure, because the counts come from
    // ShareOf alone.
    MPI_Allgatherv(mine.data(), static_cast<int>(mine.size()), MPI_DOUBLE, all.data(),
                   counts.data(), offsets.data(), MPI_DOUBLE, communicator_);
    return anyFailed == 0;
}
