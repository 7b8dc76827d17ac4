// A plug-in for the loader's test: one entry that answers a fixed number.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int tavrin_test_answer()
{
    return 42;
}
