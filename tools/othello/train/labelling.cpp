// A game's positions are collected first, the side to move of each being the side that actually moves
// (after a pass the other one), so that every label is the value for a side with a legal move.
#include "tools/othello/train/labelling.h"

#include "othello/engine/core/board.h"
#include "tools/othello/train/board_bits.h"
#include "tools/othello/train/exact_solve.h"

namespace {

struct GamePosition {
    BitPosition position; // the side to move first
    int side;
};

GamePosition PositionOf(const GameReplay& replay) {
    uint64_t black, white;
    CellsToBits(replay.cells, &black, &white);
    int side = replay.side;
    if (!ReplaySideCanMove(replay, side)) side = OpponentOf(side);
    return side == SQ_BLACK ? GamePosition{{black, white}, side} : GamePosition{{white, black}, side};
}

int Empties(const BitPosition& position) {
    return 64 - __builtin_popcountll(position.own | position.opp);
}

} // namespace

void LabelGame(const StoredGame& game, uint32_t number, int solve_empties, std::vector<TrainingRecord>* out,
               LabelCounts* counts) {
    counts->games++;
    // 1. Replay: every position before a move, and the last one unless the game is over there.
    std::vector<GamePosition> positions;
    GameReplay replay;
    StartGameReplay(&replay);
    bool faulty = false;
    for (int i = 0; i < GAME_MOVE_BYTES && game.moves[i] != 0 && !ReplayGameOver(replay); i++) {
        const GamePosition before = PositionOf(replay);
        const int check = PlayReplayMove(&replay, game.moves[i]);
        if (check != MOVE_PLAYED && check != MOVE_AFTER_PASS) {
            faulty = true;
            break;
        }
        positions.push_back(before);
    }
    const bool over = ReplayGameOver(replay);
    if (!over) positions.push_back(PositionOf(replay));
    // 2. The first position to solve.
    size_t first = 0;
    while (first < positions.size() && Empties(positions[first].position) > solve_empties) first++;
    int anchor_value, anchor_side, anchor_empties;
    if (first < positions.size()) {
        anchor_value = ExactValue(positions[first].position, &counts->nodes);
        anchor_side = positions[first].side;
        anchor_empties = Empties(positions[first].position);
    } else if (over && !faulty) {
        // The game ended earlier: its final result, for the side that moved last.
        GamePosition end = PositionOf(replay);
        anchor_value = FinalScore(end.position);
        anchor_side = end.side;
        anchor_empties = Empties(end.position);
    } else {
        counts->dropped++;
        return;
    }
    // 3. The labels.
    for (size_t i = 0; i < positions.size(); i++) {
        const GamePosition& p = positions[i];
        TrainingRecord record{};
        record.black = p.side == SQ_BLACK ? p.position.own : p.position.opp;
        record.white = p.side == SQ_BLACK ? p.position.opp : p.position.own;
        record.game = number;
        record.side = static_cast<uint8_t>(p.side);
        if (i > first) {
            record.score = static_cast<int8_t>(ExactValue(p.position, &counts->nodes));
            record.kind = LABEL_SOLVED;
            record.solved_empties = static_cast<uint8_t>(Empties(p.position));
        } else {
            record.score = static_cast<int8_t>(p.side == anchor_side ? anchor_value : -anchor_value);
            record.kind = i == first ? LABEL_SOLVED : LABEL_REACHED;
            record.solved_empties = static_cast<uint8_t>(anchor_empties);
        }
        out->push_back(record);
        counts->positions++;
        counts->solved += record.kind == LABEL_SOLVED;
    }
}
