// The steady player's play (steady_player.h), step by step in the order it tries them.
#include "tests/players/steady_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/world_grids.h"
#include "tests/players/play_trace.h"
#include "tests/players/world_reading.h"

namespace players {

SteadyPlayer::SteadyPlayer(PlayerHands& hands, const MissionPlan& plan) : ScriptedPlayer(hands, plan) {
    for (const char* c = plan.mix; *c; ++c)
        mix_.push_back(Type(*c == 'K' ? "TANK" : *c == 'G' ? "GUNSHIP" : "TROOPER"));
}

bool SteadyPlayer::Step() {
    static const NamedStep<SteadyPlayer> kSteps[] = {{"harvest", &SteadyPlayer::SendIdleHarvesters},
                                                     {"defend", &SteadyPlayer::Defend},
                                                     {"power", &SteadyPlayer::KeepPower},
                                                     {"factory", &SteadyPlayer::BuildFactory},
                                                     {"hire", &SteadyPlayer::HireHarvesters},
                                                     {"rally", &SteadyPlayer::SetRallyPoints},
                                                     {"turret", &SteadyPlayer::BuildTurrets},
                                                     {"attack", &SteadyPlayer::Attack},
                                                     {"produce", &SteadyPlayer::Produce},
                                                     {"regroup", &SteadyPlayer::Regroup}};
    return FirstThatActs(this, kSteps);
}

std::string SteadyPlayer::Summary() const {
    char line[200];
    std::snprintf(line, sizeof line,
                  "$%d (earned %ld) power %d harvesters %d soldiers %d (home %d) attacks %d, last %s",
                  mission.player_account.amount, hands_.income_, mission.player_account.power, Harvesters(),
                  Soldiers(false), Soldiers(true), attacks_, last_step_);
    return line;
}

bool SteadyPlayer::InWave(uint32_t id) const {
    for (const Wave& w : waves_)
        if (std::find(w.members.begin(), w.members.end(), id) != w.members.end()) return true;
    return false;
}

// A soldier at home: not sent out with a wave, and by the staging point or the base.
bool SteadyPlayer::AtHome(const Entity& e) const {
    if (!Soldier(e) || InWave(e.id)) return false;
    if (Distance2(e.x, e.y, plan_.staging_x, plan_.staging_y) < 300L * 300) return true;
    for (const Entity* b = mission.entity_list; b; b = b->next)
        if (Mine(*b) && b->isbuilding && Distance2(e.x, e.y, b->x, b->y) < 200L * 200) return true;
    return false;
}

int SteadyPlayer::Soldiers(bool home_only) const {
    int n = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) n += home_only ? AtHome(*e) : Soldier(*e);
    return n;
}

// The soldiers at home one drag can take: the drag box around the home soldier that has the most home
// soldiers and no harvester in it (the nearest to a point when one is given). The number selected.
int SteadyPlayer::DragHomeCluster(int near_x, int near_y) {
    static const int kHalves[][2] = {{95, 85}, {70, 60}, {45, 40}};
    const Entity* best = nullptr;
    long best_score = 0;
    int best_half = 0;
    for (int h = 0; h < 3; ++h) {
        const int half_x = kHalves[h][0] - 4, half_y = kHalves[h][1] - 4;
        for (const Entity* c = mission.entity_list; c; c = c->next) {
            if (!AtHome(*c)) continue;
            int n = 0;
            bool harvester = false;
            for (const Entity* e = mission.entity_list; e && !harvester; e = e->next) {
                if (std::abs(e->x - c->x) > half_x || std::abs(e->y - e->z - (c->y - c->z)) > half_y)
                    continue;
                n += AtHome(*e);
                harvester = Mine(*e) && e->cangather;
            }
            if (harvester || n < 3) continue;
            long score = 1000L * n;
            if (near_x >= 0) score -= static_cast<long>(std::sqrt(Distance2(c->x, c->y, near_x, near_y)));
            if (!best || score > best_score) best = c, best_score = score, best_half = h;
        }
        if (best) break;
    }
    if (!best) return 0;
    const int bx = best->x, by = best->y - best->z + GroundHeight(best->x, best->y) / 4;
    return hands_.DragAround(bx, by, kHalves[best_half][0], kHalves[best_half][1]);
}

// 1. A harvester without work goes to the nearest field that is neither crowded nor by the enemy.
bool SteadyPlayer::SendIdleHarvesters() {
    for (Entity* h = mission.entity_list; h; h = h->next) {
        if (!Mine(*h) || h->type != harvester_) continue;
        // What the panel shows: its status and what it has mined; one that has mined nothing for long
        // (crowded out at its field) is idle too.
        Progress& p = harvested_[h->id];
        if (h->load != p.load) p.load = h->load, p.since = hands_.ticks_;
        const bool crowded_out = hands_.ticks_ - p.since > 40 * TICKS_PER_SECOND && h->harvest_x != -1;
        bool field_left = false;
        if (h->harvest_x != -1)
            for (const Entity* f = mission.entity_list; f && !field_left; f = f->next)
                field_left = f->type == R0MINERAL && f->hit_points > 0 &&
                             Distance2(f->x, f->y, h->harvest_x, h->harvest_y) < 30 * 30;
        // Idle: standing with nothing to mine, just made or sent away from its field by an order.
        const bool idle = !h->harvesting && (h->load <= 0 || h->harvest_x == -1) && h->x == h->waypoint_x &&
                          h->y == h->waypoint_y;
        if (!idle && !crowded_out && (field_left || !h->harvesting)) continue;
        // One try every ten seconds for each (a field may be out of reach for a while).
        if (hands_.ticks_ - p.tried < 10 * TICKS_PER_SECOND) continue;
        const Entity* field = FieldFor(*h, crowded_out);
        if (!field) continue;
        const uint32_t id = h->id;
        const int field_x = field->x, field_y = field->y;
        p.since = p.tried = hands_.ticks_;
        if (hands_.Select(id)) hands_.OrderOntoField(field_x, field_y);
        return true;
    }
    return false;
}

// The nearest field to the refinery with fewer than two other harvesters at it, not by the enemy (and
// not the one it has, when it was crowded out there).
const Entity* SteadyPlayer::FieldFor(const Entity& h, bool other_than_its_own) const {
    const Entity* home = Command();
    const int hx = home ? home->x : h.x, hy = home ? home->y : h.y;
    const Entity* best = nullptr;
    long best_d = 0;
    for (const Entity* f = mission.entity_list; f; f = f->next) {
        if (f->type != R0MINERAL || f->hit_points < 100) continue;
        if (other_than_its_own && f->x == h.harvest_x && f->y == h.harvest_y) continue;
        // A field the units standing on it hide cannot be tapped.
        int sx, sy;
        if (!PlayerHands::PointOn(*f, &sx, &sy, false)) continue;
        bool enemy_near = false;
        for (const Entity* e = mission.entity_list; e && !enemy_near; e = e->next)
            enemy_near = Theirs(*e) && e->isbuilding && Distance2(e->x, e->y, f->x, f->y) < 260L * 260;
        if (enemy_near) continue;
        int crowd = 0;
        for (const Entity* o = mission.entity_list; o; o = o->next)
            crowd +=
                Mine(*o) && o->type == harvester_ && o != &h && o->harvest_x == f->x && o->harvest_y == f->y;
        if (crowd >= 2) continue;
        const long d = Distance2(f->x, f->y, hx, hy) + crowd * 150L * 150;
        if (!best || d < best_d) best = f, best_d = d;
    }
    return best;
}

// 2. Raiders by the base: the soldiers at home nearest to them go at the nearest of them.
const Entity* SteadyPlayer::Threat() const {
    const Entity* threat = nullptr;
    long best = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (!Fighter(*e) || !Seen(*e)) continue;
        for (const Entity* b = mission.entity_list; b; b = b->next) {
            if (!Mine(*b) || !b->isbuilding) continue;
            const long d = Distance2(e->x, e->y, b->x, b->y);
            if (d < static_cast<long>(plan_.defend_radius) * plan_.defend_radius && (!threat || d < best))
                threat = e, best = d;
        }
    }
    return threat;
}

bool SteadyPlayer::Defend() {
    const Entity* threat = Threat();
    if (!threat) {
        defending_ = 0;
        return false;
    }
    if (defending_ == threat->id) return false;
    const uint32_t id = threat->id;
    const int tx = threat->x, ty = threat->y;
    defending_ = id;
    if (Soldiers(true) > 0 && DragHomeCluster(tx, ty) > 0) {
        bool harvester = false;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            harvester = harvester || (e->selected && e->cangather);
        if (!harvester) hands_.OrderTo(tx, ty);
        return true;
    }
    // Nobody at home: the nearest wave out comes back.
    Wave* nearest = nullptr;
    long best = 0;
    for (Wave& w : waves_)
        for (uint32_t m : w.members)
            if (const Entity* e = ById(m))
                if (Soldier(*e) && (!nearest || Distance2(e->x, e->y, tx, ty) < best))
                    nearest = &w, best = Distance2(e->x, e->y, tx, ty);
    if (!nearest || hands_.RecallGroup(nearest->group) == 0) return false;
    hands_.OrderTo(tx, ty);
    nearest->mode = WAVE_FIGHTING;
    nearest->ordered_at = nearest->progress_at = hands_.ticks_;
    nearest->recalled = true;
    return true;
}

// 3. Power and buildings from the command centre.
bool SteadyPlayer::BuildFactory() {
    if (Own(factory_) || !Available(factory_)) return false;
    Entity* c = Command();
    if (c && Queued(*c, factory_)) return false;
    return BuyAtCommand(factory_);
}

bool SteadyPlayer::BuildTurrets() {
    const int turret = Type("TURRET");
    Entity* c = Command();
    if (!c || Harvesters() < plan_.harvesters) return false;
    int turrets = Queued(*c, turret);
    for (const Entity* e = mission.entity_list; e; e = e->next) turrets += Mine(*e) && e->type == turret;
    return turrets < plan_.turrets && BuyAtCommand(turret);
}

bool SteadyPlayer::HireHarvesters() {
    Entity* c = Command();
    if (!c || !Available(harvester_) || Queued(*c, harvester_) || Harvesters() >= plan_.harvesters)
        return false;
    return BuyAtCommand(harvester_);
}

// 4. Every factory sends what it makes to the staging point; it makes a few units at a time.
bool SteadyPlayer::SetRallyPoints() {
    for (Entity* f = mission.entity_list; f; f = f->next) {
        if (!Mine(*f) || f->type != factory_ || !f->production) continue;
        if (std::find(rallied_.begin(), rallied_.end(), f->id) != rallied_.end()) continue;
        rallied_.push_back(f->id);
        hands_.SetRally(f->id, plan_.staging_x, plan_.staging_y);
        return true;
    }
    return false;
}

bool SteadyPlayer::Produce() {
    Entity* f = Own(factory_);
    if (!f || QueuedItems(*f) >= 2 || mix_.empty()) return false;
    // The harvesters come first.
    if (Harvesters() < plan_.harvesters && Command() && Available(harvester_)) return false;
    int type = mix_[next_ % mix_.size()];
    for (size_t k = 0; k < mix_.size() && !Available(type); ++k) type = mix_[++next_ % mix_.size()];
    if (!Available(type) || !Afford(type)) return false;
    // Now and then with the action key held, as the briefing teaches.
    if (hands_.Buy(f->id, type, next_ % 5 == 4)) ++next_;
    return true;
}

// 5. The army goes out once it is big enough, and is sent at the next building when its target falls
//    (NextTarget).
// The nearest enemy fighter in sight within a distance of a point, null when none.
const Entity* SteadyPlayer::FighterNear(int x, int y, int within) {
    const Entity* best = nullptr;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (Fighter(*e) && Seen(*e) && Distance2(e->x, e->y, x, y) < static_cast<long>(within) * within &&
            (!best || Distance2(e->x, e->y, x, y) < Distance2(best->x, best->y, x, y)))
            best = e;
    return best;
}

// Each wave out, the first that needs an order gets it: enemy fighters near it are met by walking at them
// (on the way everything in reach is shot); with none about, its building is attacked once it is in
// sight and near, else the wave walks toward it. A wave whose building fell takes the next one.
bool SteadyPlayer::LeadWave(Wave& w) {
    int members = 0, moving = 0;
    long cx = 0, cy = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        for (uint32_t id : w.members)
            if (id == e->id && Soldier(*e)) {
                ++members, cx += e->x, cy += e->y;
                moving += e->x != e->waypoint_x || e->y != e->waypoint_y;
            }
    if (members == 0) return false;
    // A wave called back home stays there while the base is threatened.
    if (w.recalled) {
        if (Threat()) return false;
        w.recalled = false;
    }
    const int x = static_cast<int>(cx / members), y = static_cast<int>(cy / members);
    const long since = hands_.ticks_ - w.ordered_at;
    // A wave that has not got on for a while (a crowd in a gap, a foe it cannot reach) is given its way
    // again.
    if (Distance2(x, y, w.last_x, w.last_y) > 40L * 40)
        w.last_x = x, w.last_y = y, w.progress_at = hands_.ticks_;
    const bool stalled = hands_.ticks_ - w.progress_at > 20 * TICKS_PER_SECOND;
    if (stalled && w.mode == WAVE_FIGHTING) {
        // Walking at the foes did not reach them: at the building for a while instead.
        w.fighters_ignored_until = hands_.ticks_ + 30 * TICKS_PER_SECOND;
        w.progress_at = hands_.ticks_;
        w.mode = WAVE_NEW;
    }
    const Entity* f = hands_.ticks_ < w.fighters_ignored_until ? nullptr : FighterNear(x, y, 200);
    if (f) {
        if (w.mode == WAVE_FIGHTING && (moving > 0 || since < 5 * TICKS_PER_SECOND)) return false;
        const int fx = f->x, fy = f->y;
        if (hands_.RecallGroup(w.group) == 0) return false;
        hands_.OrderTo(fx, fy);
        w.mode = WAVE_FIGHTING, w.ordered_at = w.progress_at = hands_.ticks_;
        return true;
    }
    const Entity* target = ById(w.target);
    if (!target) target = NextTarget(x, y);
    if (!target) return false;
    const bool changed = target->id != w.target;
    w.target = target->id;
    const bool close = Seen(*target) && Distance2(target->x, target->y, x, y) < 260L * 260;
    if (close) {
        if (w.mode == WAVE_HOLDING && !changed && !stalled && (moving > 0 || since < 10 * TICKS_PER_SECOND))
            return false;
        const uint32_t id = target->id;
        if (hands_.RecallGroup(w.group) == 0) return false;
        hands_.OrderOnto(id);
        w.mode = WAVE_HOLDING, w.ordered_at = w.progress_at = hands_.ticks_;
        return true;
    }
    if (plan_.via_x >= 0 && !w.via_passed &&
        Distance2(x, y, plan_.via_x, plan_.via_y) < (stalled ? 220L * 220 : 90L * 90))
        w.via_passed = true;
    if (w.mode == WAVE_WALKING && !changed && !stalled && (moving > 0 || since < 5 * TICKS_PER_SECOND))
        return false;
    // Out by the plan's way, then toward the building: a point short of it on the line from the wave. A
    // stalled wave tries a way beside the last one.
    if (stalled) ++w.detours;
    const int side = (w.detours % 3 == 1 ? 1 : w.detours % 3 == 2 ? -1 : 0) * 80;
    int gx, gy;
    if (plan_.via_x >= 0 && !w.via_passed) {
        gx = plan_.via_x, gy = plan_.via_y;
    } else {
        gx = target->x, gy = target->y;
    }
    const double dx = x - gx, dy = y - gy, d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    if (gx == target->x && gy == target->y) {
        const double k = std::min(1.0, 110 / d);
        gx += static_cast<int>(dx * k), gy += static_cast<int>(dy * k);
    }
    gx += static_cast<int>(-dy / d * side), gy += static_cast<int>(dx / d * side);
    if (hands_.RecallGroup(w.group) == 0) return false;
    hands_.OrderTo(gx, gy);
    w.mode = WAVE_WALKING, w.ordered_at = w.progress_at = hands_.ticks_;
    return true;
}

bool SteadyPlayer::Attack() {
    // 1. The waves out.
    for (Wave& w : waves_)
        if (LeadWave(w)) return true;
    // 2. A new attack: the home army, a drag at a time, while nothing threatens the base; while a wave is
    //    out, what has gathered at home since follows it in smaller groups.
    int out = 0;
    for (const Wave& w : waves_)
        for (uint32_t id : w.members)
            if (const Entity* e = ById(id)) out += Soldier(*e);
    // A player whose fields have run dry (nothing earned for two minutes) goes with half the army after
    // three minutes of waiting, with what there is after six.
    if (hands_.income_ != last_income_) last_income_ = hands_.income_, earned_at_ = hands_.ticks_;
    const bool dry = hands_.ticks_ - earned_at_ > 2 * 60 * TICKS_PER_SECOND;
    const long waited = dry ? hands_.ticks_ - next_attack_ticks_ : 0;
    // An enemy whose army the last attack left in pieces (a handful of fighters) is finished by a third.
    int fighters = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) fighters += Fighter(*e);
    const int wanted = out > 0 || (attacks_ > 0 && fighters <= 5) ? plan_.attack_size / 3
                       : waited > 6 * 60 * TICKS_PER_SECOND       ? 6
                       : waited > 3 * 60 * TICKS_PER_SECOND       ? plan_.attack_size / 2
                                                                  : plan_.attack_size;
    if (Soldiers(true) < wanted || hands_.ticks_ < next_attack_ticks_ || Threat()) return false;
    const Entity* target = nullptr;
    if (out > 0 && !waves_.empty()) target = ById(waves_.back().target);
    if (!target) target = NextTarget(plan_.staging_x, plan_.staging_y);
    if (!target) return false;
    const uint32_t target_id = target->id;
    for (int drag = 0; drag < 3 && Soldiers(true) >= 3; ++drag) {
        if (DragHomeCluster() < 3) break;
        // A harvester that came by as the pen went down is no soldier: no attack this time.
        bool harvester = false;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            harvester = harvester || (e->selected && e->cangather);
        if (harvester) break;
        Wave w;
        w.group = 2 + launched_ % 4;
        w.target = target_id;
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (e->selected) w.members.push_back(e->id);
        hands_.AssignToGroup(w.group);
        waves_.erase(
            std::remove_if(waves_.begin(), waves_.end(), [&](const Wave& o) { return o.group == w.group; }),
            waves_.end());
        waves_.push_back(w);
        ++launched_;
        LeadWave(waves_.back());
    }
    ++attacks_;
    next_attack_ticks_ = hands_.ticks_ + 30 * TICKS_PER_SECOND;
    if (attacks_ == 2) Shot(std::string("campaign-10-") + plan_.label + "-attack");
    return true;
}

// 6. A soldier left standing away from the staging point (after a defence, or stuck on the way) walks
//    there, one at a time and each at most every half minute.
bool SteadyPlayer::Regroup() {
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (!AtHome(*e) || e->target_id != 0 || e->x != e->waypoint_x || e->y != e->waypoint_y ||
            Distance2(e->x, e->y, plan_.staging_x, plan_.staging_y) < 120L * 120)
            continue;
        auto& last = regrouped_[e->id];
        if (last && hands_.ticks_ - last < 30 * TICKS_PER_SECOND) continue;
        last = hands_.ticks_;
        const uint32_t id = e->id;
        if (hands_.Select(id)) hands_.OrderTo(plan_.staging_x, plan_.staging_y);
        return true;
    }
    return false;
}

} // namespace players
