// The log settings file (".log.ini"): any text applies what it can, or is refused by
// the documented exception, and the run goes on.
#include <climits>
#include <sstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "k/exception.h"
#include "k/log.h"
#include "k/log_file.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("levels.ini", "[korvo.io]\nerror=3\nwarning = -1\n; comment\n[default]\ninfo=+2\n");
    seeds.add("escapes.ini", "[a\\]b]\nerror=1\n[\"quoted name\"]\nwarning=2\n# line\n");
    seeds.add("not-implemented.ini", "[x]\nerror+=1\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        load_log_settings(in);
    } catch (const std::exception&) {
        // "NOT IMPLEMENTED" for a sign right before '='.
    }
    // The run stays quiet whatever the settings asked for.
    set_log_levels(log_kind_error | log_kind_warning | log_kind_info, INT_MIN + 1);
    return 0;
}
