/*
 * Gives all callers one shared Random, built on the first call.
 */
#include "k/random.h"

namespace korvo {

Random& Random::global()
{
    static Random instance;
    return instance;
}

} // namespace korvo
