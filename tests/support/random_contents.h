// Random contents that a controller can hold, for the round-trip tests:
// configuration blocks of every type and model, and the property values of a
// trend log as a controller serves them. Values are mostly ones that a
// configuration file gives and often any value of the field's width; texts
// come in every character set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <vector>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::test {

using ValueOctets = std::vector<uint8_t>;

class RandomContents {
public:
    explicit RandomContents(uint32_t seed) : rng_(seed) {}

    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
    uint32_t Word() { return static_cast<uint32_t>(rng_()); }
    bool Wild() { return Pick(4) == 0; }

    // A whole block (U type, U index, U 0, the fields) made by the block
    // encoder (on `ctx`, as for its controller type) from a random record;
    // empty when the encoder refuses it.
    // A general block is of `model`.
    ValueOctets Block(command::CommandState& ctx, config::BlockType type, uint8_t index, uint16_t model);
    // General blocks from now on carry this trend-log layout word.
    void FixLayout(uint32_t layout) { layout_ = static_cast<int64_t>(layout); }

    // The encoded values of every settable property of a trend log, as a
    // controller would serve them: property identifier -> values.
    // `specified_times` false leaves start and stop time open.
    std::map<uint32_t, ValueOctets> TrendLog(bool specified_times);

    // An application CharacterString of random length and characters in a
    // random character set (0, 1, 3, 4 or 5).
    ValueOctets Text(uint32_t max_chars);

private:
    uint32_t Of(std::initializer_list<uint32_t> usual);
    float Real();
    template <size_t N>
    void FillText(char (&field)[N]);
    template <class H>
    void Head(H* h, std::initializer_list<uint32_t> object_types);
    template <class S>
    void Scale(S* s);
    template <class G>
    void Upload(G* g);
    ValueOctets Typed();
    ValueOctets LoggedProperty();

    std::mt19937 rng_;
    int64_t layout_ = -1;
};

}  // namespace tw::test
