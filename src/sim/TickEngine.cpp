#include "TickEngine.h"

#include "PieceWaves.h"
#include "SpatialOrder.h"

#include <algorithm>
#include <chrono>

namespace {

// Sub-steps of a tick, as RunTickReference counts them: one, and one more for each step of the
// counter from its value up to the setting.
int SubStepsOf(int setting, std::int16_t subStep) {
    setting = std::min(setting, kMaxSubStepSetting);
    return setting > subStep ? setting - subStep + 1 : 1;
}

// Pieces in a pass at the most, so that even the finest split of a large scene stays cheap
// to hand out.
constexpr int kMostPieces = 4096;
constexpr int kPiecesPerMember = 2;
// Runs of points start at multiples of this: the vector point pass takes four of the
// adjacency's groups at a time.
constexpr int kPointsAligned = 4 * kLaneGroup;

} // namespace

// What every piece of a tick reads: the records, the input, and the kernels' views of the
// arrays.
struct TickEngine::Tick {
    SimulationState& sim;
    const TickInput& input;
    int subSteps;
    int held;              // the point PullHeldPoint pulls, or -1
    PointArrays points[2]; // the positions read from buffer 0 and written to 1, and the reverse
    LinkArrays links;
    ProposalArrays proposals;
    Adjacency adjacency;
};

TickEngine::TickEngine(int threads, int linksPerThread, Pace pace, KernelForm form)
    : threads_(std::max(threads, 1)), linksPerThread_(std::max(linksPerThread, 1)), pace_(pace),
      form_(form) {}

TickEngine::~TickEngine() = default;

int TickEngine::ThreadsFor(int links) const {
    return std::clamp(links / linksPerThread_, 1, threads_);
}

bool TickEngine::Matches(const SimulationState& sim) const {
    return sim.Points.count() == pointCount_ && sim.Links.count() == linkCount_ &&
           DigestOfLinks(sim.Links.begin(), linkCount_) == linkDigest_;
}

void TickEngine::Rebuild(const SimulationState& sim) {
    pointCount_ = sim.Points.count();
    linkCount_ = sim.Links.count();
    const int linkCount = linkCount_;
    const unsigned pointCount = static_cast<unsigned>(pointCount_);
    const SceneLink* links = sim.Links.begin();
    const std::size_t points = static_cast<std::size_t>(pointCount_);
    const std::size_t linkSize = static_cast<std::size_t>(linkCount);

    pointOrder_ = LocalOrder(sim.Points.begin(), pointCount_, links, linkCount);
    pointPlace_.resize(points);
    for (int i = 0; i < pointCount_; ++i) {
        pointPlace_[static_cast<std::size_t>(pointOrder_[i])] = i;
    }
    // Each link's ends in the arrays' order, kNoPoint for a point that does not exist (a file not
    // written by this program), and the links placed by their lower end, a counting sort that
    // keeps the records' order among links of one lower end. A link with a missing end adds
    // nothing to any point; it is placed first, and its quotients are computed from point 0
    // and never read. The ends are first held in the records' order, in end1_ and end2_
    // themselves, for the adjacency, which sums each point's slots in that order; then they are
    // moved to their places where they lie, so that building costs no second copy of them.
    std::vector<std::uint32_t> linksBefore(points + 1, 0);
    linkDigest_ = DigestOfLinks(links, linkCount);
    end1_.resize(linkSize);
    end2_.resize(linkSize);
    for (int l = 0; l < linkCount; ++l) {
        const SceneLink& link = links[l];
        const unsigned p1 = static_cast<unsigned>(link.P1);
        const unsigned p2 = static_cast<unsigned>(link.P2);
        const bool joins = p1 < pointCount && p2 < pointCount;
        end1_[l] = joins ? static_cast<PointIndex>(pointPlace_[p1]) : kNoPoint;
        end2_[l] = joins ? static_cast<PointIndex>(pointPlace_[p2]) : kNoPoint;
        ++linksBefore[joins ? static_cast<std::size_t>(std::min(end1_[l], end2_[l])) + 1 : 0];
    }
    for (std::size_t i = 0; i < points; ++i) {
        linksBefore[i + 1] += linksBefore[i];
    }
    linkOrder_.resize(linkSize);
    std::vector<std::int32_t> linkPlace(linkSize);
    {
        std::vector<std::uint32_t> next(linksBefore.begin(), linksBefore.end() - 1);
        std::uint32_t missing = 0;
        for (int l = 0; l < linkCount; ++l) {
            const std::uint32_t place =
                end1_[l] == kNoPoint
                    ? missing++
                    : next[static_cast<std::size_t>(std::min(end1_[l], end2_[l]))]++;
            linkOrder_[place] = l;
            linkPlace[static_cast<std::size_t>(l)] = static_cast<std::int32_t>(place);
        }
    }
    BuildAdjacency(end1_.data(), end2_.data(), linkPlace.data(), linkCount, pointCount_,
                   adjacency_);
    // The ends to their places, cycle by cycle of the placing: place p takes the ends of record
    // linkOrder_[p]. A place is done once its record's linkPlace entry is cleared to -1.
    for (std::size_t start = 0; start < linkSize; ++start) {
        if (linkPlace[static_cast<std::size_t>(linkOrder_[start])] < 0) {
            continue;
        }
        const PointIndex first1 = end1_[start], first2 = end2_[start];
        std::size_t place = start;
        for (;;) {
            const std::size_t from = static_cast<std::size_t>(linkOrder_[place]);
            linkPlace[from] = -1;
            if (from == start) {
                end1_[place] = first1;
                end2_[place] = first2;
                break;
            }
            end1_[place] = end1_[from];
            end2_[place] = end2_[from];
            place = from;
        }
    }
    // Freed before the link arrays below are made, so that it adds nothing to the peak.
    std::vector<std::int32_t>().swap(linkPlace);
    muscles_.clear();
    for (std::size_t place = 0; place < linkSize; ++place) {
        if (end1_[place] == kNoPoint) {
            end1_[place] = 0;
            end2_[place] = 0;
        }
        if (links[linkOrder_[place]].IsMuscle == kTrue) {
            muscles_.push_back(static_cast<std::int32_t>(place));
        }
    }

    for (std::vector<float>* field : {&velX_, &velY_, &goalX_, &goalY_}) {
        field->resize(points);
    }
    pos_[0].resize(2 * points);
    pos_[1].resize(2 * points);
    goalCount_.resize(points);
    target_.resize(linkSize);
    stiffness_.resize(linkSize);
    quotients_.resize(2 * linkSize);

    // The pieces: runs of points of about equal work, a point costing about as much as four of
    // its proposals (its mean, the arena and its integration), and with each the links whose
    // lower end is among its points. Runs of points start at whole runs of the adjacency's
    // groups, which the vector form takes together.
    std::vector<std::uint64_t> entriesBefore(points + 1, 0);
    for (std::size_t i = 0; i < points; ++i) {
        entriesBefore[i + 1] = entriesBefore[i] + adjacency_.counts[i];
    }
    const int members = ThreadsFor(linkCount);
    // Two pieces for each member: a member whose core is taken for a while leaves the other
    // one to the rest, while every further piece would cost each phase another claim and more
    // waits for neighbours. No more pieces than runs of points, though: a piece without points
    // has no links either.
    const int runs = (pointCount_ + kPointsAligned - 1) / kPointsAligned;
    const int perMember = std::clamp(std::min(kPiecesPerMember, (runs + members - 1) / members), 1,
                                     kMostPieces / members);
    const int count = members * perMember;
    auto pointWeight = [&](int i) {
        return entriesBefore[static_cast<std::size_t>(i)] + 4 * static_cast<std::uint64_t>(i);
    };
    const std::uint64_t totalWeight = pointWeight(pointCount_);
    pieces_.assign(static_cast<std::size_t>(count), Piece{});
    blendReciprocals_.assign(static_cast<std::size_t>(count), 0.0);
    std::vector<std::int32_t> pieceOf(points, 0);
    int pointBegin = 0;
    for (int k = 0; k < count; ++k) {
        Piece& piece = pieces_[k];
        // The first point whose weight reaches this piece's share ends its run.
        const std::uint64_t share =
            totalWeight * static_cast<std::uint64_t>(k + 1) / static_cast<std::uint64_t>(count);
        int pointEnd = pointBegin;
        int hi = pointCount_;
        while (pointEnd < hi) {
            const int mid = pointEnd + (hi - pointEnd) / 2;
            if (pointWeight(mid) < share) {
                pointEnd = mid + 1;
            } else {
                hi = mid;
            }
        }
        constexpr int kAligned = kPointsAligned;
        pointEnd = std::min(pointCount_, (pointEnd + kAligned - 1) / kAligned * kAligned);
        if (k == count - 1) {
            pointEnd = pointCount_;
        }
        piece.pointBegin = pointBegin;
        piece.pointEnd = pointEnd;
        piece.linkBegin = k == 0 ? 0 : static_cast<int>(linksBefore[pointBegin]);
        piece.linkEnd = k == count - 1 ? linkCount : static_cast<int>(linksBefore[pointEnd]);
        piece.muscleBegin = static_cast<int>(
            std::lower_bound(muscles_.begin(), muscles_.end(), piece.linkBegin) - muscles_.begin());
        piece.muscleEnd = static_cast<int>(
            std::lower_bound(muscles_.begin(), muscles_.end(), piece.linkEnd) - muscles_.begin());
        for (int i = pointBegin; i < pointEnd; ++i) {
            pieceOf[static_cast<std::size_t>(i)] = k;
        }
        pointBegin = pointEnd;
    }
    // A link pass reads the positions of its links' ends and writes the quotients the point
    // passes of those ends read, so each waits for the other's pass before it.
    std::vector<std::vector<std::int32_t>> linkDeps(static_cast<std::size_t>(count));
    std::vector<std::vector<std::int32_t>> pointDeps(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        for (int l = pieces_[k].linkBegin; l < pieces_[k].linkEnd; ++l) {
            for (const PointIndex end : {end1_[l], end2_[l]}) {
                const std::int32_t other = pieceOf[static_cast<std::size_t>(end)];
                if (other != k) {
                    linkDeps[k].push_back(other);
                    pointDeps[static_cast<std::size_t>(other)].push_back(k);
                }
            }
        }
    }
    for (auto* deps : {&linkDeps, &pointDeps}) {
        for (std::vector<std::int32_t>& d : *deps) {
            std::sort(d.begin(), d.end());
            d.erase(std::unique(d.begin(), d.end()), d.end());
        }
    }
    if (!waves_) {
        waves_ = std::make_unique<PieceWaves>();
    }
    waves_->Build(linkDeps, pointDeps);
    valid_ = true;
}

// Phase 0 opens the tick: the points' fields are copied in and integrated for the first
// sub-step. Then each sub-step s has two phases: 1 + 2 s, the link pass (after the links'
// target lengths for it), and 2 + 2 s, the point pass. Sub-step s reads the positions of
// buffer s % 2, and its point pass writes the next ones to the other. The last sub-step's
// passes write the results back to the records.
void TickEngine::RunPiece(const Tick& tick, int phase, int k) {
    const Piece& piece = pieces_[k];
    const TickInput& input = tick.input;
    if (phase == 0) {
        const ScenePoint* records = tick.sim.Points.begin();
        for (int i = piece.pointBegin; i < piece.pointEnd; ++i) {
            const ScenePoint& r = records[pointOrder_[i]];
            pos_[0][2 * i] = r.PosX;
            pos_[0][2 * i + 1] = r.PosY;
            velX_[i] = r.VelX;
            velY_[i] = r.VelY;
            goalX_[i] = r.GoalX;
            goalY_[i] = r.GoalY;
        }
        IntegratePoints(form_, tick.points[0], tick.held, input.DragTargetX, input.DragTargetY,
                        piece.pointBegin, piece.pointEnd);
        return;
    }
    const int step = (phase - 1) / 2;
    const bool last = step + 1 == tick.subSteps;
    const PointArrays& points = tick.points[step % 2];
    if (phase % 2 == 1) {
        SceneLink* records = tick.sim.Links.begin();
        const float simTime = times_[static_cast<std::size_t>(step)];
        // DriveMuscles: the first sub-step gives every link its target length, which for all
        // but the muscles is the rest length and stays so for the tick.
        if (step == 0) {
            for (int l = piece.linkBegin; l < piece.linkEnd; ++l) {
                const SceneLink& record = records[linkOrder_[l]];
                target_[l] = MuscleTargetLength(record, simTime);
                stiffness_[l] = record.Stiffness;
            }
            blendReciprocals_[k] =
                BlendReciprocal(stiffness_.data(), piece.linkBegin, piece.linkEnd);
        } else {
            for (int m = piece.muscleBegin; m < piece.muscleEnd; ++m) {
                const int l = muscles_[m];
                target_[l] = MuscleTargetLength(records[linkOrder_[l]], simTime);
            }
        }
        if (pointCount_ > 0) {
            LinkArrays links = tick.links;
            links.blendReciprocal = blendReciprocals_[k];
            ProposeLinks(form_, links, points.pos, tick.proposals, piece.linkBegin, piece.linkEnd);
        }
        if (last) {
            for (int l = piece.linkBegin; l < piece.linkEnd; ++l) {
                records[linkOrder_[l]].TargetLength = target_[l];
            }
        }
        return;
    }
    const PointPassInput pass{input.Gravity,     input.Friction,    !last,      tick.held,
                              input.DragTargetX, input.DragTargetY, input.Track};
    FinishPoints(form_, points, tick.links, tick.proposals, tick.adjacency, pass, piece.pointBegin,
                 piece.pointEnd);
    if (last) {
        ScenePoint* records = tick.sim.Points.begin();
        for (int i = piece.pointBegin; i < piece.pointEnd; ++i) {
            ScenePoint& r = records[pointOrder_[i]];
            r.PosX = points.next[2 * i];
            r.PosY = points.next[2 * i + 1];
            r.VelX = velX_[i];
            r.VelY = velY_[i];
            r.GoalX = goalX_[i];
            r.GoalY = goalY_[i];
            r.GoalCount = goalCount_[i];
        }
    }
}

void TickEngine::Run(SimulationState& sim, const TickInput& input) {
    if (sim.Points.count() > kMaxPoints) {
        // More points than the arrays can name: no file, editor or test makes such a scene.
        RunTickReference(sim, input);
        return;
    }
    const bool rebuilt = !valid_ || !Matches(sim);
    if (rebuilt) {
        Rebuild(sim);
    }
    const int subSteps = SubStepsOf(input.SubStepSetting, sim.SubStep);
    times_.resize(static_cast<std::size_t>(subSteps) + 1);
    times_[0] = sim.SimTime;
    for (int step = 0; step < subSteps; ++step) {
        times_[step + 1] = static_cast<float>(static_cast<double>(times_[step]) + input.MuscleRate);
    }
    const int held = input.Holding == kTrue && sim.Points.contains(input.HeldPoint)
                         ? pointPlace_[static_cast<std::size_t>(input.HeldPoint)]
                         : -1;
    auto pointsFrom = [&](int from) {
        const int to = 1 - from;
        return PointArrays{pos_[from].data(), velX_.data(),      velY_.data(),   goalX_.data(),
                           goalY_.data(),     goalCount_.data(), pos_[to].data()};
    };
    const Tick tick{sim,
                    input,
                    subSteps,
                    held,
                    {pointsFrom(0), pointsFrom(1)},
                    {end1_.data(), end2_.data(), target_.data(), stiffness_.data(),
                     static_cast<int>(end1_.size())},
                    {quotients_.data()},
                    adjacency_.View()};
    const int phases = 1 + 2 * subSteps;
    const int pieceCount = static_cast<int>(pieces_.size());

    const int members = ThreadsFor(sim.Links.count());
    const bool adaptive = pace_ == Pace::Adaptive && members > 1;
    const bool team = members > 1 && (!adaptive || chooser_.UseTeam());
    const auto started = std::chrono::steady_clock::now();
    if (team) {
        if (!pool_) {
            pool_ = std::make_unique<WorkerPool>(threads_);
        }
        waves_->Reset();
        struct Context {
            TickEngine* engine;
            const Tick* tick;
        } context{this, &tick};
        const auto runPiece = [](void* c, int phase, int k) {
            const Context& self = *static_cast<Context*>(c);
            self.engine->RunPiece(*self.tick, phase, k);
        };
        // One piece of the pool's job for each member's share of the waves.
        auto count = [&](int) { return members; };
        auto share = [&](int, int member) {
            waves_->RunMember(member, members, phases, runPiece, &context);
        };
        pool_->Run(members, 1, count, share);
    } else {
        for (int phase = 0; phase < phases; ++phase) {
            for (int k = 0; k < pieceCount; ++k) {
                RunPiece(tick, phase, k);
            }
        }
    }
    if (adaptive && !rebuilt) {
        // The cost per link and sub-step, so that ticks of different sub-step counts compare.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        chooser_.Record(seconds / (static_cast<double>(sim.Links.count()) * subSteps));
    }
    sim.SimTime = times_[static_cast<std::size_t>(subSteps)];
    sim.SubStep = 0;
}
