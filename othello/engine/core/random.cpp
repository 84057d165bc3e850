// The additive lagged-Fibonacci generator, in unsigned 32-bit arithmetic.
#include "othello/engine/core/random.h"

namespace {

constexpr int DEFAULT_TYPE = 3;
constexpr int DEGREES[5] = {0, 7, 15, 31, 63};
constexpr int SEPARATIONS[5] = {0, 3, 1, 3, 1};

// The default state array: a tag word, then the 31 words of a type-3 generator.
uint32_t default_array[32];

int rand_type = DEFAULT_TYPE;
int rand_degree = 31;
int rand_separation = 3;
uint32_t* rand_array = default_array; // the tag word; the state words follow it
uint32_t* rand_state = default_array + 1;
int rand_front = 3;
int rand_rear = 0;

// The initial content: the state the generator has after SeedRandom (1).
struct InitialState {
    InitialState() { SeedRandom(1); }
} initial_state;

// Writes the tag word of the array being left: the type, plus 5 x the rear position for types 1-4.
void TagCurrentArray() {
    rand_array[0] = rand_type == 0 ? 0u : static_cast<uint32_t>(rand_type + 5 * rand_rear);
}

} // namespace

void SeedRandom(uint32_t seed) {
    rand_state[0] = seed;
    if (rand_type == 0) return;
    for (int i = 1; i < rand_degree; ++i) rand_state[i] = rand_state[i - 1] * 1103515245u + 12345u;
    rand_front = rand_separation;
    rand_rear = 0;
    for (int i = 0; i < 10 * rand_degree; ++i) NextRandom();
}

int NextRandom() {
    if (rand_type == 0) {
        uint32_t word = (rand_state[0] * 1103515245u + 12345u) & 0x7FFFFFFFu;
        rand_state[0] = word;
        return static_cast<int>(word);
    }
    uint32_t word = rand_state[rand_front] + rand_state[rand_rear];
    rand_state[rand_front] = word;
    int result = static_cast<int>((word >> 1) & 0x7FFFFFFFu);
    if (++rand_front >= rand_degree) {
        rand_front = 0;
        ++rand_rear;
    } else if (++rand_rear >= rand_degree) {
        rand_rear = 0;
    }
    return result;
}

uint32_t* InitRandomState(uint32_t seed, uint32_t* buffer, size_t size) {
    uint32_t* previous = rand_array;
    TagCurrentArray();
    int type;
    if (size < 8) return nullptr;
    if (size < 32)
        type = 0;
    else if (size < 64)
        type = 1;
    else if (size < 128)
        type = 2;
    else if (size < 256)
        type = 3;
    else
        type = 4;
    rand_type = type;
    rand_degree = DEGREES[type];
    rand_separation = SEPARATIONS[type];
    rand_array = buffer;
    rand_state = buffer + 1;
    rand_front = rand_separation;
    rand_rear = 0;
    SeedRandom(seed);
    TagCurrentArray();
    return previous;
}

uint32_t* SetRandomState(uint32_t* buffer) {
    uint32_t* previous = rand_array;
    TagCurrentArray();
    uint32_t tag = buffer[0];
    int type = static_cast<int>(tag % 5);
    rand_type = type;
    rand_degree = DEGREES[type];
    rand_separation = SEPARATIONS[type];
    rand_array = buffer;
    rand_state = buffer + 1;
    if (type != 0) {
        rand_rear = static_cast<int>(tag / 5) % rand_degree;
        rand_front = (rand_rear + rand_separation) % rand_degree;
    }
    return previous;
}
