// function_hashes.h -- the renders' own exponential, sines and cosines over fixed arguments, hashed
//
// An image shows a changed last bit of an exponential only rarely, so the functions are checked
// on their own as well: every machine must give the same bits for every argument.
#pragma once
#include <string>
#include <vector>

namespace imagehashes {

struct FunctionHash {
    std::string name, kind, hash;
};

// "exp lanes" (the form the kernels take, lanes where the processor has them unless narrow),
// "exp scalar" (one by one, as on a processor without AVX2 and FMA), "trig sin" and "trig cos".
std::vector<FunctionHash> functionHashes(bool narrow);

} // namespace imagehashes
