#include "robot/robot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "display/display.h"
#include "game/player.h"
#include "game/playfield.h"
#include "platform/win_api.h"

namespace robot {

namespace {

constexpr int32_t StepX[4] = {-1, 0, 1, 0};
constexpr int32_t StepY[4] = {0, -1, 0, 1};

// A snake's pixel counts as its moving head for this many steps after it appeared; older ones
// are body that lies still.
constexpr int64_t SnakeHeadAge = 24;
// A planned trail keeps this far (in pixels, either axis) from every monster.
constexpr int32_t NearRadius = 3;
// Steps to spare between a monster's distance to the trail and the steps needed to close it.
constexpr int32_t SafetyMargin = 6;
// Boundary pixels tried as starting points of one plan.
constexpr size_t MaxStarts = 160;
constexpr int32_t MaxStraight = 480;
constexpr int32_t MaxAcross = 420;
// Fills that would claim more than this are taken as not monster-free: not worth the time.
constexpr int32_t FillCap = 200000;
// Candidates whose capture is worked out exactly, of those that look best.
constexpr size_t Evaluated = 24;

// Where a trail may turn: this many steps out, and this many across before it turns back.
constexpr int32_t Depths[] = {4, 8, 16, 32, 64, 128, 200};
constexpr int32_t Widths[] = {8, 16, 32, 64, 128, 256};

template <size_t N>
bool IsOneOf(const int32_t (&list)[N], int32_t value) {
    return std::find(list, list + N, value) != list + N;
}

bool IsOpen(uint16_t v) { return v == OpenCode; }
bool IsMonster(uint16_t v) { return v == BouncerCode || v == SnakeCode; }
bool IsClaimed(uint16_t v) { return v != OpenCode && v != TrailCode && !IsMonster(v); }

Move Opposite(Move m) { return static_cast<Move>((static_cast<int>(m) + 2) % 4); }
Move Turned(Move m, int side) {
    return static_cast<Move>((static_cast<int>(m) + (side ? 1 : 3)) % 4);
}

int32_t Chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return std::max(std::abs(ax - bx), std::abs(ay - by));
}

}  // namespace

int KeyFor(Move move) {
    switch (move) {
    case Move::Left: return VK_LEFT;
    case Move::Up: return VK_UP;
    case Move::Right: return VK_RIGHT;
    case Move::Down: return VK_DOWN;
    case Move::None: break;
    }
    return 0;
}

Robot::Robot() = default;

void Robot::Forget() {
    plan_.clear();
    next_ = 0;
    trail_.clear();
    cooldown_ = 0;
    failedPlans_ = 0;
    // A new level's field, or a new start: nothing seen before counts.
    step_ += 2;
    expected_ = Point{-1, -1};
}

void Robot::Look() {
    field_ = PlayfieldSurface->Pixels();
    stride_ = PlayfieldSurface->Pitch() / 2;
    width_ = ScreenWidth;
    height_ = ScreenHeight;
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if (seenAt_.size() != size) {
        seenAt_.assign(size, -10);
        bouncedAt_.assign(size, -10);
        firstSeen_.assign(size, 0);
        velocityX_.assign(size, 0);
        velocityY_.assign(size, 0);
        streak_.assign(size, 0);
        seen_.assign(size, 0);
        path_.assign(size, 0);
        near_.assign(size, 0);
        travel_.assign(size, 0);
        from_.assign(size, 0);
    }
    step_ += 1;
    // One read of every pixel; only monsters' pixels are remembered.
    current_.clear();
    for (int32_t y = 0; y < height_; ++y) {
        const uint16_t* row = field_ + y * stride_;
        for (int32_t x = 0; x < width_; ++x)
            if (IsMonster(row[x])) current_.push_back(y * width_ + x);
    }
    threats_.clear();
    streaks_.clear();
    for (const int32_t index : current_) {
        const size_t u = static_cast<size_t>(index);
        if (seenAt_[u] != step_ - 1) firstSeen_[u] = step_;
        const int32_t x = index % width_, y = index / width_;
        Threat t{x, y, 0, 0, false};
        uint8_t streak = 0;
        if (At(index) == BouncerCode) {
            // Where it came from: the one bouncing monster of the last look beside it.
            int matches = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const size_t q = static_cast<size_t>((y - dy) * width_ + x - dx);
                    if (bouncedAt_[q] != step_ - 1) continue;
                    matches += 1;
                    t.vx = dx;
                    t.vy = dy;
                    const bool same = velocityX_[q] == dx && velocityY_[q] == dy;
                    streak = same ? static_cast<uint8_t>(std::min(streak_[q] + 1, 200)) : 1;
                }
            if (matches != 1 || t.vx == 0 || t.vy == 0) {
                t = Threat{x, y, 0, 0, false};
                streak = 0;
            }
            t.known = streak >= 3;
            threats_.push_back(t);
            streaks_.push_back(streak);
        } else if (step_ - firstSeen_[u] < SnakeHeadAge) {
            threats_.push_back(t);
            streaks_.push_back(0);
        }
    }
    // Written after all are read: one monster's new pixel may be another's old one.
    for (const int32_t index : current_) seenAt_[static_cast<size_t>(index)] = step_;
    for (size_t i = 0; i < threats_.size(); ++i) {
        const size_t u = static_cast<size_t>(threats_[i].y * width_ + threats_[i].x);
        if (At(static_cast<int32_t>(u)) != BouncerCode) continue;
        bouncedAt_[u] = step_;
        velocityX_[u] = static_cast<int8_t>(threats_[i].vx);
        velocityY_[u] = static_cast<int8_t>(threats_[i].vy);
        streak_[u] = streaks_[i];
    }
    trajectories_.assign(threats_.size(), {});
}

bool Robot::NearThreat(int32_t x, int32_t y, int32_t radius) const {
    for (const Threat& t : threats_)
        if (Chebyshev(t.x, t.y, x, y) <= radius) return true;
    return false;
}

int32_t Robot::Distance(int32_t x, int32_t y, const std::vector<Path>& paths) {
    int32_t best = 1 << 30;
    for (const Path& path : paths) {
        Point at = path.from;
        if (path.withFrom) best = std::min(best, Chebyshev(at.x, at.y, x, y));
        for (const Leg& leg : path.legs) {
            const int m = static_cast<int>(leg.move);
            const Point last{at.x + StepX[m] * leg.length, at.y + StepY[m] * leg.length};
            const int32_t x0 = std::min(at.x + StepX[m], last.x),
                          x1 = std::max(at.x + StepX[m], last.x);
            const int32_t y0 = std::min(at.y + StepY[m], last.y),
                          y1 = std::max(at.y + StepY[m], last.y);
            best = std::min(best,
                            std::max(std::max({0, x0 - x, x - x1}), std::max({0, y0 - y, y - y1})));
            at = last;
        }
    }
    return best;
}

bool Robot::Endangered(const std::vector<Path>& paths, int32_t begin, int32_t end) {
    // Steps from now: the trail exists from begin to end. A monster whose way is known must keep
    // clear of it all that time; any other may head straight for it at one pixel a step.
    const int32_t until = end + SafetyMargin;
    for (size_t i = 0; i < threats_.size(); ++i) {
        const Threat& t = threats_[i];
        const int32_t now = Distance(t.x, t.y, paths);
        if (!t.known) {
            if (now <= end - begin + SafetyMargin) return true;
            continue;
        }
        if (now > until) continue;
        const std::vector<Point>& way = Trajectory(i, until);
        for (int32_t s = begin; s <= until; ++s)
            if (Distance(way[static_cast<size_t>(s)].x, way[static_cast<size_t>(s)].y, paths) <=
                3 + s / 12)
                return true;
    }
    return false;
}

const std::vector<Robot::Point>& Robot::Trajectory(size_t threat, int32_t steps) {
    std::vector<Point>& way = trajectories_[threat];
    if (static_cast<int32_t>(way.size()) > steps) return way;
    const Threat& t = threats_[threat];
    int32_t x = t.x, y = t.y, vx = t.vx, vy = t.vy;
    way.assign(1, Point{x, y});
    // It bounces as the field stands now: off anything that is not open ground.
    for (int32_t s = 1; s <= steps; ++s) {
        if (IsOpen(field_[(y + vy) * stride_ + x + vx])) {
            x += vx;
            y += vy;
        } else if (!IsOpen(field_[y * stride_ + x + vx])) {
            vx = -vx;
        } else {
            vy = -vy;
        }
        way.push_back(Point{x, y});
    }
    return way;
}

std::vector<Robot::Leg> Robot::RemainingLegs() const {
    std::vector<Leg> legs;
    for (size_t i = next_; i < plan_.size(); ++i) {
        if (!legs.empty() && legs.back().move == plan_[i])
            legs.back().length += 1;
        else
            legs.push_back(Leg{plan_[i], 1});
    }
    return legs;
}

Move Robot::Decide() {
    Look();
    const Point p{PlayerX, PlayerY};
    // Anywhere but where the last move leads: a life was lost and the player starts again.
    if (expected_.x >= 0 && (p.x != expected_.x || p.y != expected_.y)) Forget();
    if (!Drawing)
        trail_.clear();
    else if (trail_.empty() || trail_.back().x != p.x || trail_.back().y != p.y)
        trail_.push_back(p);

    Move move = Move::None;
    if (!Drawing && cooldown_ > 0) {
        cooldown_ -= 1;
        tally_.waits += 1;
    } else {
        move = FollowPlan();
    }
    expected_ = p;
    if (move != Move::None) {
        const int m = static_cast<int>(move);
        expected_.x = std::clamp(p.x + StepX[m], 1, width_ - 2);
        expected_.y = std::clamp(p.y + StepY[m], 1, height_ - 2);
    }
    return move;
}

Move Robot::FollowPlan() {
    const Point p{PlayerX, PlayerY};
    if (!Drawing) {
        if (next_ >= plan_.size() && !MakePlan()) {
            // Nothing safe to do: look again a little later, less often the longer it lasts.
            failedPlans_ += 1;
            cooldown_ = std::min(6 * failedPlans_, 60);
            tally_.waits += 1;
            return Move::None;
        }
        const int m = static_cast<int>(plan_[next_]);
        const uint16_t target = field_[(p.y + StepY[m]) * stride_ + p.x + StepX[m]];
        if (IsOpen(target)) {
            // Leaving claimed ground: only when the trail can still be closed before any
            // monster reaches it.
            const std::vector<Leg> legs = RemainingLegs();
            int32_t length = 0;
            for (const Leg& leg : legs) length += leg.length;
            bool clear = !Endangered({Path{p, legs, false}}, 0, length);
            Point at = p;
            for (size_t i = next_; clear && i < plan_.size(); ++i) {
                const int k = static_cast<int>(plan_[i]);
                at = Point{at.x + StepX[k], at.y + StepY[k]};
                const uint16_t v = field_[at.y * stride_ + at.x];
                clear = i + 1 == plan_.size() ? IsClaimed(v) : IsOpen(v);
            }
            if (!clear) {
                plan_.clear();
                next_ = 0;
                cooldown_ = 3;
                tally_.waits += 1;
                return Move::None;
            }
        }
        failedPlans_ = 0;
        return plan_[next_++];
    }

    // Out on open ground with a trail behind.
    bool retreat = next_ >= plan_.size();
    if (!retreat) {
        const int m = static_cast<int>(plan_[next_]);
        const int32_t tx = p.x + StepX[m], ty = p.y + StepY[m];
        const uint16_t target = field_[ty * stride_ + tx];
        retreat =
            target == TrailCode || IsMonster(target) || (IsOpen(target) && NearThreat(tx, ty, 1));
    }
    if (!retreat) {
        const std::vector<Leg> legs = RemainingLegs();
        int32_t remaining = 0;
        for (const Leg& leg : legs) remaining += leg.length;
        std::vector<Path> paths{Path{p, legs, false}, TrailPath()};
        if (Endangered(paths, 0, remaining + 2)) {
            const std::vector<Move> kept = plan_;
            const size_t keptNext = next_;
            if (!Retreat() || plan_.size() >= kept.size() - keptNext) {
                plan_ = kept;
                next_ = keptNext;
            } else {
                tally_.retreats += 1;
            }
        }
    } else if (Retreat()) {
        tally_.retreats += 1;
    } else {
        plan_.clear();
        next_ = 0;
        return Move::None;
    }
    return plan_[next_++];
}

template <typename Enter, typename Arrive>
int32_t Robot::Search(int32_t start, Enter enter, Arrive arrive, size_t maxVisits) {
    stamp_ += 1;
    queue_.clear();
    queue_.push_back(start);
    seen_[static_cast<size_t>(start)] = stamp_;
    travel_[static_cast<size_t>(start)] = 0;
    for (size_t head = 0; head < queue_.size() && head < maxVisits; ++head) {
        const int32_t index = queue_[head];
        const int32_t x = index % width_, y = index / width_;
        for (int m = 0; m < 4; ++m) {
            const int32_t nx = x + StepX[m], ny = y + StepY[m];
            if (nx < 1 || ny < 1 || nx > width_ - 2 || ny > height_ - 2) continue;
            const int32_t n = ny * width_ + nx;
            const size_t u = static_cast<size_t>(n);
            if (seen_[u] == stamp_) continue;
            const uint16_t v = field_[ny * stride_ + nx];
            const bool arrived = arrive(v);
            if (!arrived && !enter(v, nx, ny)) continue;
            seen_[u] = stamp_;
            from_[u] = static_cast<uint8_t>(m);
            travel_[u] = travel_[static_cast<size_t>(index)] + 1;
            if (arrived) return n;
            queue_.push_back(n);
        }
    }
    return -1;
}

std::vector<Move> Robot::WayTo(int32_t start, int32_t end) const {
    std::vector<Move> way;
    for (int32_t at = end; at != start;) {
        const int k = from_[static_cast<size_t>(at)];
        way.push_back(static_cast<Move>(k));
        at -= StepY[k] * width_ + StepX[k];
    }
    std::reverse(way.begin(), way.end());
    return way;
}

bool Robot::Retreat() {
    // The shortest way over open ground that is not close to a monster to any claimed pixel.
    const int32_t start = PlayerY * width_ + PlayerX;
    const int32_t end = Search(
        start, [&](uint16_t v, int32_t x, int32_t y) { return IsOpen(v) && !NearThreat(x, y, 1); },
        IsClaimed, 60000);
    if (end < 0) return false;
    plan_ = WayTo(start, end);
    next_ = 0;
    return true;
}

bool Robot::MakePlan() {
    // Walking distances over claimed ground, where the player is safe.
    const int32_t start = PlayerY * width_ + PlayerX;
    Search(
        start, [](uint16_t v, int32_t, int32_t) { return IsClaimed(v); },
        [](uint16_t) { return false; }, SIZE_MAX);
    const uint32_t walked = stamp_;

    // Ground close to a monster, where no trail goes.
    for (const Threat& t : threats_)
        for (int32_t y = std::max(0, t.y - NearRadius);
             y <= std::min(height_ - 1, t.y + NearRadius); ++y)
            for (int32_t x = std::max(0, t.x - NearRadius);
                 x <= std::min(width_ - 1, t.x + NearRadius); ++x)
                near_[static_cast<size_t>(y * width_ + x)] = walked;

    // Claimed pixels beside open ground, nearest first.
    struct Start {
        int32_t index;
        Move out;
    };
    std::vector<Start> starts;
    for (const int32_t index : queue_) {
        const int32_t x = index % width_, y = index / width_;
        for (int m = 0; m < 4; ++m) {
            const int32_t n = (y + StepY[m]) * width_ + x + StepX[m];
            if (IsOpen(At(n)) && near_[static_cast<size_t>(n)] != walked)
                starts.push_back(Start{index, static_cast<Move>(m)});
        }
    }
    if (starts.empty()) return false;
    std::vector<Candidate> candidates;
    const size_t stride = std::max<size_t>(1, starts.size() / MaxStarts);
    // An offset that moves on with every look, so that every boundary pixel gets its turn.
    const size_t offset = static_cast<size_t>(step_) % stride;
    for (size_t i = offset; i < starts.size(); i += stride)
        Enumerate(starts[i].index, travel_[static_cast<size_t>(starts[i].index)], starts[i].out,
                  candidates);
    std::erase_if(candidates, [&](const Candidate& c) { return !Safe(c); });
    if (candidates.empty()) return false;

    auto rate = [](const Candidate& c, int64_t value) {
        return value * 1024 / (c.travel + c.length + 40);
    };
    const size_t keep = std::min(candidates.size(), Evaluated);
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<ptrdiff_t>(keep),
                      candidates.end(), [&](const Candidate& a, const Candidate& b) {
                          return rate(a, a.estimate) > rate(b, b.estimate);
                      });
    const Candidate* best = nullptr;
    for (size_t i = 0; i < keep; ++i) {
        Candidate& c = candidates[i];
        c.gain = Gain(c);
        if (c.gain > 0 && (best == nullptr || rate(c, c.gain) > rate(*best, best->gain))) best = &c;
    }
    if (best == nullptr) return false;

    // The walk to the starting point, then the trail.
    plan_ = WayTo(start, best->start);
    next_ = 0;
    for (int32_t i = 0; i < best->legCount; ++i)
        plan_.insert(plan_.end(), static_cast<size_t>(best->legs[i].length), best->legs[i].move);
    tally_.plans += 1;
    return true;
}

void Robot::Enumerate(int32_t start, int32_t travel, Move out, std::vector<Candidate>& found) {
    const uint32_t near = stamp_;
    auto step = [&](int32_t& x, int32_t& y, Move m) {
        x += StepX[static_cast<int>(m)];
        y += StepY[static_cast<int>(m)];
        const uint16_t v = field_[y * stride_ + x];
        if (IsClaimed(v)) return 1;  // arrived
        if (!IsOpen(v) || near_[static_cast<size_t>(y * width_ + x)] == near) return -1;
        return 0;
    };
    auto add = [&](std::initializer_list<Leg> legs, int64_t estimate) {
        Candidate c{start, travel, 0, {}, 0, estimate, 0};
        for (const Leg& leg : legs) {
            c.legs[c.legCount++] = leg;
            c.length += leg.length;
        }
        found.push_back(c);
    };
    int32_t x = start % width_, y = start / width_;
    for (int32_t depth = 1; depth <= MaxStraight; ++depth) {
        const int r = step(x, y, out);
        if (r > 0) {
            if (depth > 1) add({Leg{out, depth}}, int64_t{depth} * depth / 2);
            return;
        }
        if (r < 0) return;
        if (!IsOneOf(Depths, depth)) continue;
        for (int side = 0; side < 2; ++side) {
            const Move across = Turned(out, side);
            int32_t ax = x, ay = y;
            for (int32_t length = 1; length <= MaxAcross; ++length) {
                const int a = step(ax, ay, across);
                if (a > 0) {
                    add({Leg{out, depth}, Leg{across, length}}, int64_t{depth} * length / 2);
                    break;
                }
                if (a < 0) break;
                if (!IsOneOf(Widths, length)) continue;
                int32_t bx = ax, by = ay;
                for (int32_t back = 1; back <= depth + 24; ++back) {
                    const int b = step(bx, by, Opposite(out));
                    if (b > 0) {
                        add({Leg{out, depth}, Leg{across, length}, Leg{Opposite(out), back}},
                            int64_t{depth} * length);
                        break;
                    }
                    if (b < 0) break;
                }
            }
        }
    }
}

bool Robot::Safe(const Candidate& c) {
    const Point from{c.start % width_, c.start / width_};
    const std::vector<Path> paths{Path{from, std::vector<Leg>(c.legs, c.legs + c.legCount), false}};
    return !Endangered(paths, c.travel, c.travel + c.length);
}

Robot::Path Robot::TrailPath() const {
    Path path{trail_.empty() ? Point{PlayerX, PlayerY} : trail_.front(), {}, true};
    for (size_t i = 1; i < trail_.size(); ++i) {
        const int32_t dx = trail_[i].x - trail_[i - 1].x, dy = trail_[i].y - trail_[i - 1].y;
        const Move m = dx < 0 ? Move::Left : dx > 0 ? Move::Right : dy < 0 ? Move::Up : Move::Down;
        if (!path.legs.empty() && path.legs.back().move == m)
            path.legs.back().length += 1;
        else
            path.legs.push_back(Leg{m, 1});
    }
    return path;
}

int64_t Robot::Gain(const Candidate& c) {
    const uint32_t pathStamp = ++stamp_;
    int32_t x = c.start % width_, y = c.start / width_;
    int32_t firstX = -1, firstY = -1;
    for (int32_t i = 0; i < c.legCount; ++i)
        for (int32_t k = 0; k < c.legs[i].length; ++k) {
            x += StepX[static_cast<int>(c.legs[i].move)];
            y += StepY[static_cast<int>(c.legs[i].move)];
            if (firstX < 0) {
                firstX = x;
                firstY = y;
            }
            path_[static_cast<size_t>(y * width_ + x)] = pathStamp;
        }
    // Where the game looks for regions to claim: beside the trail's first pixel, and on the
    // diagonals of the claimed pixel it ends on.
    const Point seeds[8] = {{firstX - 1, firstY}, {firstX + 1, firstY}, {firstX, firstY - 1},
                            {firstX, firstY + 1}, {x - 1, y - 1},       {x + 1, y - 1},
                            {x + 1, y + 1},       {x - 1, y + 1}};
    int64_t gain = 0;
    for (const Point& s : seeds) {
        if (s.x < 0 || s.y < 0 || s.x >= width_ || s.y >= height_) continue;
        gain += FillSide(s.y * width_ + s.x, pathStamp);
    }
    return gain;
}

int32_t Robot::FillSide(int32_t seed, uint32_t pathStamp) {
    // Every fill of one candidate has a stamp of its own, newer than its trail's: meeting an
    // earlier fill's pixel means meeting a region already counted or found to hold a monster.
    const size_t s = static_cast<size_t>(seed);
    if (seen_[s] > pathStamp || path_[s] == pathStamp || !IsOpen(At(seed))) return 0;
    const uint32_t fill = ++stamp_;
    queue_.clear();
    queue_.push_back(seed);
    seen_[s] = fill;
    for (size_t head = 0; head < queue_.size(); ++head) {
        if (queue_.size() > static_cast<size_t>(FillCap)) return 0;
        const int32_t index = queue_[head];
        const int32_t x = index % width_, y = index / width_;
        for (int m = 0; m < 4; ++m) {
            const int32_t n = (y + StepY[m]) * width_ + x + StepX[m];
            const size_t u = static_cast<size_t>(n);
            if (path_[u] == pathStamp) continue;
            const uint16_t v = At(n);
            // As the game's fill finds monsters: only where a row's run of open ground ends.
            if (IsMonster(v) && m % 2 == 0) return 0;
            if (!IsOpen(v) || seen_[u] == fill) continue;
            if (seen_[u] > pathStamp) return 0;
            seen_[u] = fill;
            queue_.push_back(n);
        }
    }
    return static_cast<int32_t>(queue_.size());
}

}  // namespace robot
