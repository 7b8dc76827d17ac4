// Puts the bells' audio output linked into this program in place of the
// plug-in, for programs that ring without the plug-in beside them: the tests
// and the benchmarks of the bell channels.
#include "belloutput.h"
#include "plugins.h"

namespace {

[[maybe_unused]] const bool provided = [] {
    plugins::provide(bells::Plugin, bells::OpenEntry, reinterpret_cast<QFunctionPointer>(&tavrin_bells_open));
    return true;
}();

} // namespace
