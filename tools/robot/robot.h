// An automatic player. It looks at what a player sees, the playfield's pixels, its own marker and
// whether it is drawing a trail, and answers each step with the cursor key to hold.
//
// Its way of playing: from claimed ground it walks to where a short trail (straight across, an
// L or a U) cuts off the most monster-free open ground for the time it takes, goes out only when
// every monster is further from that trail than the steps needed to close it, and while out it
// runs back to the nearest claimed ground as soon as a monster comes closer than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace robot {

// A cursor key held for one step, or none.
enum class Move : uint8_t { Left, Up, Right, Down, None };

// The virtual key of a move (0 for none).
int KeyFor(Move move);

class Robot {
public:
    Robot();

    // The next step's move. Called once for each step of the player.
    Move Decide();

    // Drops the plan: after a lost life or at a new level.
    void Forget();

    struct Tally {
        int64_t plans = 0;     // excursions chosen
        int64_t retreats = 0;  // excursions cut short because a monster came near
        int64_t waits = 0;     // steps spent waiting for a safe moment
    };
    const Tally& Counts() const { return tally_; }

private:
    struct Point {
        int32_t x, y;
    };
    struct Leg {
        Move move;
        int32_t length;
    };
    // A monster that moves: where it is, and how it has moved lately when that is certain.
    struct Threat {
        int32_t x, y;
        int32_t vx, vy;
        bool known;  // moved the same diagonal step several times: it will go on bouncing
    };
    // A trail, laid or planned: its first point and its straight stretches.
    struct Path {
        Point from;
        std::vector<Leg> legs;
        bool withFrom;  // the first point is part of it
    };
    struct Candidate {
        int32_t start;  // the claimed pixel it leaves from
        int32_t travel;
        int32_t length;
        Leg legs[3];
        int32_t legCount;
        int64_t estimate;
        int64_t gain;
    };

    void Look();
    bool MakePlan();
    void Enumerate(int32_t start, int32_t travel, Move out, std::vector<Candidate>& found);
    bool Safe(const Candidate& c);
    static int32_t Distance(int32_t x, int32_t y, const std::vector<Path>& paths);
    bool Endangered(const std::vector<Path>& paths, int32_t begin, int32_t end);
    const std::vector<Point>& Trajectory(size_t threat, int32_t steps);
    int64_t Gain(const Candidate& c);
    int32_t FillSide(int32_t seed, uint32_t pathStamp);
    bool Retreat();
    // Breadth first from start over the pixels enter lets in, noting each pixel's way in and
    // distance; ends at the first pixel arrive accepts (its index), or -1.
    template <typename Enter, typename Arrive>
    int32_t Search(int32_t start, Enter enter, Arrive arrive, size_t maxVisits);
    std::vector<Move> WayTo(int32_t start, int32_t end) const;
    Move FollowPlan();
    bool NearThreat(int32_t x, int32_t y, int32_t radius) const;
    std::vector<Leg> RemainingLegs() const;
    Path TrailPath() const;

    uint16_t At(int32_t index) const { return field_[(index / width_) * stride_ + index % width_]; }

    const uint16_t* field_ = nullptr;
    int32_t stride_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;

    int64_t step_ = 0;
    std::vector<int64_t> seenAt_;     // the last look that saw a monster on a pixel
    std::vector<int64_t> bouncedAt_;  // the same for bouncing monsters
    std::vector<int64_t> firstSeen_;
    std::vector<int8_t> velocityX_;  // a bouncing monster's last step, kept at its pixel
    std::vector<int8_t> velocityY_;
    std::vector<uint8_t> streak_;  // how often it made that step in a row
    std::vector<Threat> threats_;
    std::vector<uint8_t> streaks_;
    std::vector<std::vector<Point>> trajectories_;  // predicted, for this look's threats
    std::vector<int32_t> current_;                  // monsters' pixels at this look

    uint32_t stamp_ = 0;
    std::vector<uint32_t> seen_;   // stamps of a search's visited pixels
    std::vector<uint32_t> path_;   // stamps of a candidate's trail pixels
    std::vector<uint32_t> near_;   // stamps of pixels close to a monster
    std::vector<int32_t> travel_;  // walking distance over claimed ground
    std::vector<uint8_t> from_;    // the move that reached a pixel in a search
    std::vector<int32_t> queue_;

    std::vector<Move> plan_;
    size_t next_ = 0;
    Point expected_{-1, -1};
    std::vector<Point> trail_;
    int32_t cooldown_ = 0;
    int32_t failedPlans_ = 0;  // plans in a row that found nothing
    Tally tally_;
};

}  // namespace robot
